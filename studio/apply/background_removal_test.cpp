// Which sources need a background-removal worker, and with which labels.
#include <gtest/gtest.h>

#include "studio/apply/background_removal.hpp"
#include "studio/testing/stage_testing.hpp"

namespace corvalith::studio {
namespace {

using testing::parse;

// One scene collection goes through background_removal_assignments, and the result is a map from
// source name to the labels of the filters that need a worker there. The collection mixes filters
// on scene items with filters on the sources themselves, and adds an item that isn't visible, a
// disabled filter and a clone, so the checks cover both who gets an entry and how each label is
// built.
TEST(BackgroundRemoval, GoesWhereASourceIsShown) {
  const auto assigned = background_removal_assignments(parse(R"({"sources":[
      {"id":"scene","name":"Scene A","settings":{"items":[
        {"id":3,"name":"Cam","corvalith_filters":[{"id":"corvalith_remove_background","name":"Cut"}]},
        {"id":2.5,"name":"Cam","corvalith_filters":[{"id":"corvalith_remove_background"}]},
        {"id":4,"name":"Hidden","visible":false},{"id":5,"name":"Clone"}]}},
      {"id":"scene","name":"Scene B","settings":{"items":[
        {"id":7,"name":"Cam","corvalith_filters":[{"id":"corvalith_remove_background","name":"Cut"}]}]}},
      {"id":"dshow_input","name":"Cam","filters":[{"id":"corvalith_remove_background","name":"Own"},
                                                 {"id":"corvalith_remove_background","name":"Off","enabled":false}]},
      {"id":"dshow_input","name":"Hidden","filters":[{"id":"corvalith_remove_background","name":"Own"}]},
      {"id":"corvalith_clone","name":"Clone","settings":{"clone":"Far"}},
      {"id":"dshow_input","name":"Far","filters":[{"id":"corvalith_remove_background","name":"F"}]}]})"));
  // Cam and Far are the two keys. Hidden has an enabled filter of its own, but its one item is not
  // visible. Far is in no scene itself and counts because the visible Clone points to it.
  ASSERT_EQ(assigned.size(), 2U);
  // Labels from scene items come first, in scene order, then the source's own. The id 2.5 is not a
  // whole number and reads as 0, a filter without a name goes by its id, and the disabled "Off"
  // adds nothing.
  EXPECT_EQ(assigned.at("Cam"),
            (std::vector<std::string>{"Scene A#3: Cut", "Scene A#0: corvalith_remove_background", "Scene B#7: Cut",
                                      "Cam: Own"}));
  // The entry and its label carry the clone's target, not the clone.
  EXPECT_EQ(assigned.at("Far"), (std::vector<std::string>{"Far: F"}));
}

}  // namespace
}  // namespace corvalith::studio

// Guests on a real collection document, with connections that note when they end.
#include "studio/host/guests/guest_tasks.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "studio/document/document_reading.hpp"
#include "studio/testing/stage_testing.hpp"

namespace corvalith::studio {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// The names of the ended calls, in the order their connections were destroyed.
struct Ended {
  std::vector<std::string> calls;
};

class NotedConnection final : public GuestConnection {
 public:
  NotedConnection(std::shared_ptr<Ended> ended, std::string call) : ended_(std::move(ended)), call_(std::move(call)) {}
  // A connection ends by being destroyed, so this is where the tests see that a link or a refused
  // offer was dropped.
  ~NotedConnection() override { ended_->calls.push_back(call_); }

 private:
  std::shared_ptr<Ended> ended_;
  std::string call_;
};

constexpr std::string_view kCollection = R"({"current_program_scene":"Main","current_scene":"Main","sources":[
  {"id":"scene","versioned_id":"scene","name":"Main","settings":{"id_counter":0,"items":[]}}]})";

struct Fixture {
  StudioState state;
  // Destroyed before `state`, as the later member. The connections left in the links still write
  // to it then, so each holds a share of its own.
  std::shared_ptr<Ended> ended = std::make_shared<Ended>();

  // A stage built from the collection text, with no collection path set, so admissions save
  // nothing to disk.
  Fixture() { state.stage = testing::stage_of(kCollection); }

  // A guest whose media last arrived `silent` ago (none: never), joined 10 s ago.
  std::pair<GuestOffer, std::shared_ptr<GuestFlags>> offer(std::string name, std::string call,
                                                           std::optional<std::chrono::milliseconds> silent = 0ms) {
    auto flags = std::make_shared<GuestFlags>();
    const auto joined = Clock::now() - 10s;
    // Counted from the moment of joining, 10 s ago: silent for 0 ms gives 10000, silent for 2 s
    // gives 8000. Without a value the field keeps its default.
    if (silent) flags->last_seen_ms = static_cast<std::uint64_t>((10s - *silent) / 1ms);
    GuestOffer o{.name = std::move(name),
                 .sdp_file = "/tmp/" + call + ".sdp",
                 .connection = std::make_unique<NotedConnection>(ended, call),
                 .joined_at = joined,
                 .flags = flags,
                 .answer = "answer of " + call};
    // The flags also go back in changeable form, because the offer and its link only hold them as
    // const.
    return {std::move(o), flags};
  }

  std::expected<std::string, std::string> admit(std::string name, std::string call,
                                                std::optional<std::chrono::milliseconds> silent = 0ms) {
    return answer_guest_offer(state, offer(std::move(name), std::move(call), silent).first);
  }

  std::vector<std::string> sources() const {
    std::vector<std::string> out;
    for (const auto& l : state.guest_links) out.push_back(l.source);
    return out;
  }

  // Returned by value, since the document is only read until this function ends. Null stands for a
  // missing source as well as for one without settings.
  json::Value source_settings(std::string_view name) {
    auto doc = state.stage->document.read();
    const json::Value* s = find_source_in(**doc, name);
    return s != nullptr && s->contains("settings") ? (*s)["settings"] : json::Value();
  }
};

TEST(GuestTasks, AGuestIsAdmittedHiddenInTheSceneOnAirAndListed) {
  // A state with no stage, so the offer is refused before anything else is looked at.
  StudioState closed;
  Fixture f;
  EXPECT_EQ(answer_guest_offer(closed, f.offer("Ann", "a0").first).error(), "Start the Studio first.");
  EXPECT_EQ(f.ended->calls, std::vector<std::string>{"a0"}) << "a refused offer's call ends";
  // The refused offer went to the other state, so this list is still empty.
  EXPECT_EQ(testing::text_of(guests_task(f.state)), "[]");

  auto answered = f.admit("Ann", "a1");
  ASSERT_TRUE(answered) << answered.error();
  EXPECT_EQ(*answered, "answer of a1");
  EXPECT_EQ(f.source_settings("Guest: Ann")["input"], "/tmp/a1.sdp");
  EXPECT_EQ(f.source_settings("Guest: Ann")["input_format"], "sdp");
  {
    auto doc = f.state.stage->document.read();
    const json::Value* main = find_source_in(**doc, "Main");
    ASSERT_NE(main, nullptr);
    const auto& items = (*main)["settings"]["items"];
    ASSERT_EQ(items.size(), 1U);
    EXPECT_EQ(items[0]["name"], "Guest: Ann");
    EXPECT_EQ(items[0]["visible"], false) << "not on air until the streamer shows it";
  }
  // The offer set only the time of the last media, so the three flags are still false.
  EXPECT_EQ(testing::text_of(guests_task(f.state)),
            R"([{"audio":false,"connected":false,"name":"Ann","source":"Guest: Ann","video":false}])");
}

TEST(GuestTasks, ANameHeldByAnActiveGuestIsNumberedAndASilentOneGivesItUp) {
  Fixture f;
  ASSERT_TRUE(f.admit("Ann", "a1"));
  ASSERT_TRUE(f.admit("Ann", "a2"));
  ASSERT_TRUE(f.admit("Ann", "a3"));
  // Media arrived just now for all of them, so each earlier name is held and the number goes up by
  // one per admission.
  EXPECT_EQ(f.sources(), (std::vector<std::string>{"Guest: Ann", "Guest: Ann 2", "Guest: Ann 3"}));

  // The first Ann goes silent for 2 s; a returning Ann takes her name and source.
  f.state.guest_links[0].flags = [] {
    // A link can't change its flags through a pointer to const, so the test gives it a new object.
    auto quiet = std::make_shared<GuestFlags>();
    quiet->last_seen_ms = 8000;  // joined 10 s ago
    return quiet;
  }();
  ASSERT_TRUE(f.admit("Ann", "a4"));
  // The freed name comes back at the end of the list, because the old link is erased and the new
  // one appended.
  EXPECT_EQ(f.sources(), (std::vector<std::string>{"Guest: Ann 2", "Guest: Ann 3", "Guest: Ann"}));
  EXPECT_EQ(f.ended->calls, std::vector<std::string>{"a1"}) << "the silent link ends";
  EXPECT_EQ(f.source_settings("Guest: Ann")["input"], "/tmp/a4.sdp") << "the source takes the new call";

  // Media that never came holds no name.
  Fixture g;
  // Its last-seen time is never set, so the link doesn't count as active although the call isn't
  // closed.
  ASSERT_TRUE(g.admit("Bo", "b1", std::nullopt));
  ASSERT_TRUE(g.admit("Bo", "b2"));
  // One entry and not two: the second Bo got the same source name, and that erased the first one's
  // link.
  EXPECT_EQ(g.sources(), std::vector<std::string>{"Guest: Bo"});
}

TEST(GuestTasks, EightGuestsAtMostAndClosedCallsGoFirst) {
  Fixture f;
  std::vector<std::shared_ptr<GuestFlags>> flags;
  // Eight different names, so none is numbered and the limit alone decides about the ninth.
  for (int i = 0; i < 8; ++i) {
    auto [o, fl] = f.offer("G" + std::to_string(i), "c" + std::to_string(i));
    ASSERT_TRUE(answer_guest_offer(f.state, std::move(o)));
    flags.push_back(fl);
  }
  auto ninth = f.admit("Late", "late");
  ASSERT_FALSE(ninth);
  EXPECT_EQ(ninth.error(), "The Studio has 8 guests already. Ask the streamer to hang up on one first.");
  // Only the refused call has ended; the eight admitted ones still run.
  EXPECT_EQ(f.ended->calls, std::vector<std::string>{"late"});

  // This only marks the call. The link goes with the pruning in the next admission, which brings
  // the list from 8 to 7 before the limit is checked.
  flags[3]->closed = true;
  ASSERT_TRUE(f.admit("Late", "late2"));
  EXPECT_EQ(f.state.guest_links.size(), 8U);
  EXPECT_EQ(f.state.guest_links.back().name, "Late");
  // The closed call comes second, as its connection was kept until that admission.
  EXPECT_EQ(f.ended->calls, (std::vector<std::string>{"late", "c3"}));
}

TEST(GuestTasks, RemovingTakesTheSourceNameBeforeTheGuestName) {
  Fixture f;
  // The source name becomes "Guest: Guest: Cy", so "Guest: Cy" is this guest's name and the next
  // guest's source.
  ASSERT_TRUE(f.admit("Guest: Cy", "cy"));  // a guest whose name is another guest's source name
  ASSERT_TRUE(f.admit("Cy", "c"));
  EXPECT_EQ(f.sources(), (std::vector<std::string>{"Guest: Guest: Cy", "Guest: Cy"}));

  // Both guests match the key, but the source is looked up first, so only the second one goes.
  ASSERT_TRUE(remove_guest(f.state, "Guest: Cy"));
  EXPECT_EQ(f.sources(), std::vector<std::string>{"Guest: Guest: Cy"});
  EXPECT_EQ(f.ended->calls, std::vector<std::string>{"c"});
  EXPECT_FALSE(f.source_settings("Guest: Cy").is_null()) << "the source stays in the collection";

  // No link has that source any more, so the same key now falls through to the guest name.
  ASSERT_TRUE(remove_guest(f.state, "Guest: Cy")) << "now the guest of that name";
  EXPECT_TRUE(f.state.guest_links.empty());
  EXPECT_EQ(remove_guest(f.state, "Nobody").error(), "Nobody isn't here.");
}

}  // namespace
}  // namespace corvalith::studio

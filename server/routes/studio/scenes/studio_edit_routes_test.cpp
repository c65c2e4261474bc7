// The scene, item and source edit routes through the real server: what each
// request becomes for the Studio, and the refusals made before it is asked.
#include "server/routes/studio/scenes/studio_edit_routes.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/studio_host/studio_host_slot.hpp"
#include "server/routes/core/core_routes_fixture.hpp"
#include "server/testing/schema_check.hpp"
#include "studio/host/studio_host.hpp"

namespace corvalith::server {
namespace {

namespace c = studio::command;
using studio::StudioCommand;

// A Studio that keeps the command it was given and answers `answer`, or `refuse`.
class RecordingStudio final : public studio::StudioHost {
 public:
  std::string debug_form() const override { return "recording Studio"; }
  studio::HostOutputFlags output_flags() const override { return {}; }
  std::optional<studio::HostOutputStats> output_stats() const override { return std::nullopt; }
  async::Task<void> stop_output_workers() override { co_return; }
  // Keeps the command before deciding on the answer, so a test can see it even when the call is
  // refused. The lock lasts for the whole body, which has no co_await in it and so never waits
  // while holding it.
  studio::HostTask<json::Value> run_command(StudioCommand command) override {
    std::lock_guard lock(mutex);
    last = std::move(command);
    // The exchange clears the refusal as it is used: it serves one call, and the next one gets the
    // answer again.
    if (refuse) co_return std::unexpected(*std::exchange(refuse, std::nullopt));
    co_return answer;
  }
  // Guards the three members below, which the test thread writes and reads while server threads
  // run commands.
  std::mutex mutex;
  // The latest command only, with nullopt meaning that none came since the test last took it.
  std::optional<StudioCommand> last;
  std::optional<std::string> refuse;
  // Stays in force for every later call until a test sets another, unlike a refusal.
  json::Value answer;
};

// A full item as the Studio would give it. One test sends it through the routes and also checks it
// against the served schema, so a member added to or dropped from StudioItemView may need the same
// change here.
const json::Value kView = json::Value{{"id", 7}, {"name", "Red"}, {"kind", "color_source"}, {"visible", true},
                                      {"show", "both"}, {"locked", false}, {"audio", false}, {"group", false},
                                      {"blend", "normal"}, {"scale_filter", "off"}, {"srgb_off", false},
                                      {"frame", json::Value::array({100, 0, 0, 50, 10, 20})},
                                      {"children", json::Value::array()}, {"show_transition", nullptr},
                                      {"hide_transition", nullptr}, {"deinterlace", nullptr},
                                      {"top_field_first", false}, {"media", false}, {"own_filters", false}};

class StudioEditRoutesTest : public CoreRoutesTest {
 protected:
  void SetUp() override {
    CoreRoutesTest::SetUp();
    // Puts the recording Studio into the engine after the base set-up, so the routes find it where
    // they would find the real one.
    engine::set_studio_host(*engine_, studio_);
  }
  // Hands over the last command and forgets it, so a second call without a request in between
  // gives nullopt.
  std::optional<StudioCommand> take() {
    std::lock_guard lock(studio_->mutex);
    return std::exchange(studio_->last, std::nullopt);
  }
  // Under the Studio's lock too: the server's threads read them while the test runs.
  void answer_with(json::Value answer) {
    std::lock_guard lock(studio_->mutex);
    studio_->answer = std::move(answer);
  }
  void refuse_with(std::string refusal) {
    std::lock_guard lock(studio_->mutex);
    studio_->refuse = std::move(refusal);
  }
  // The test keeps its own share of the pointer, so it can look inside the same object that the
  // engine was given.
  std::shared_ptr<RecordingStudio> studio_ = std::make_shared<RecordingStudio>();
};

// Gives the sent command as type T. On a missing or different command it records a failure and
// returns an empty T, so the checks that follow compare against defaults where std::get would
// throw. Otherwise the reference points into sent, so it must not outlive that optional. T has to
// be default constructible.
template <class T>
const T& as(const std::optional<StudioCommand>& sent) {
  EXPECT_TRUE(sent && std::holds_alternative<T>(*sent)) << "the Studio got another command, or none";
  static const T none{};
  return sent && std::holds_alternative<T>(*sent) ? std::get<T>(*sent) : none;
}

struct Case {
  // One request and all that is expected of it. An empty message isn't compared at all, which
  // suits the rows that succeed.
  std::string method, path, body;
  int status;
  std::string message;  // the error's message, or its start when it ends in "…"
  std::function<void(const std::optional<StudioCommand>&)> sent;  // none: the Studio isn't asked
};

constexpr const char* kScene = "/studio/engine/scenes/Main";

// Compares the error's message, or the raw text when the body has no error member. A wanted text
// that ends in "…" is only a required start, for messages whose tail depends on the reader.
void expect_message(const Answer& a, const std::string& want) {
  if (want.empty()) return;
  const auto got = a.body.contains("error") ? a.body["error"]["message"].get<std::string>() : a.text;
  if (want.ends_with("…")) {
    // The "…" takes 3 bytes in UTF-8, so that many are cut off: "Invalid URL: …" is compared as
    // the 13 bytes of "Invalid URL: ".
    EXPECT_TRUE(got.starts_with(want.substr(0, want.size() - 3))) << got;
  } else {
    EXPECT_EQ(got, want);
  }
}

// Each row goes through the whole path from HTTP to the Studio. Rows with a check on the command
// must reach the Studio, and rows without one must be stopped before it. Limits are mostly tested
// in pairs, such as an order of 10000 accepted and 10001 refused, so moving a limit by one shows
// up here.
TEST_F(StudioEditRoutesTest, EachRequestBecomesItsCommandOrIsRefusedBeforeTheStudio) {
  const std::string s = kScene;
  // Shared by scenes, sources and filters. The rows break it with a leading space (%20Main) and
  // with names of 101 letters.
  const std::string name_rule = "name: 1 to 100 letters on one line.";
  // What the JSON reader answers for a missing or wrongly typed field. Only the start is compared,
  // as the rest depends on the field.
  const std::string unreadable = "A field is missing or wrong: …";
  const std::vector<Case> cases = {
      // Adding items: the first rule that applies picks the command.
      {"POST", s + "/items", "{}", 400, "kind and name for a new source, or existing for one already made.", nullptr},
      {"POST", s + "/items", R"({"kind":"color_source","name":7})", 400,
       "kind and name for a new source, or existing for one already made.", nullptr},
      {"POST", s + "/items", R"({"items":[1]})", 400,
       "kind and name for a new source, or existing for one already made.", nullptr},
      {"POST", s + "/items", R"({"kind":"color_source","name":"Red","settings":null,"fit":true})", 201, "",
       [](auto& sent) {
         // The body sent settings as null and fit as true: the first must arrive as an empty
         // object, the second as flag.
         const auto& add = as<c::AddNewSource>(sent);
         EXPECT_EQ(add.scene, "Main");
         EXPECT_EQ(add.settings, json::Value::object());
         EXPECT_TRUE(add.flag);
       }},
      {"POST", s + "/items", R"({"group":"G","existing":"Cam"})", 201, "",
       [](auto& sent) { EXPECT_EQ(as<c::AddGroup>(sent).group, "G"); }},
      {"POST", s + "/items", R"({"group":"G","items":null})", 201, "", [](auto& sent) { as<c::AddGroup>(sent); }},
      {"POST", s + "/items", R"({"group":"G","items":[3,1]})", 201, "",
       [](auto& sent) { EXPECT_EQ(as<c::GroupItems>(sent).items, (std::vector<std::int64_t>{3, 1})); }},
      {"POST", s + "/items", R"({"existing":"Cam","kind":"color_source","name":"Red"})", 201, "",
       [](auto& sent) { EXPECT_EQ(as<c::AddExistingSource>(sent).source, "Cam"); }},
      {"POST", s + "/items", R"({"existing":"Cam","copy":true})", 201, "", [](auto& sent) { as<c::AddSourceCopy>(sent); }},
      {"POST", s + "/items", R"({"group":"G","items":[]})", 400, "ids: the sources to group, 1 to 500.", nullptr},
      {"POST", s + "/items", R"({"copy":"yes"})", 400, unreadable, nullptr},
      {"POST", s + "/items", R"({"group":"G","items":[1.5]})", 400, unreadable, nullptr},
      {"POST", s + "/items", R"({"kind":"color_source","name":"Red","settings":[]})", 400,
       "settings: an object of OBS setting keys and values.", nullptr},
      {"POST", s + "/items", R"({"kind":"a/b","name":"Red"})", 400,
       "kind: an OBS source or filter id, like color_source.", nullptr},
      {"POST", s + "/items", R"({"kind":")" + std::string(129, 'k') + R"(","name":"Red"})", 400,
       "kind: an OBS source or filter id, like color_source.", nullptr},
      {"POST", "/studio/engine/scenes/%20Main/items", R"({"existing":"Cam"})", 400, name_rule, nullptr},
      {"POST", s + "/items", R"({"existing":")" + std::string(101, 'n') + R"("})", 400, name_rule, nullptr},
      // Placing: one box, several, a crop, the whole transform.
      {"PUT", s + "/items/7/box", R"({"x":-100000,"y":100000,"w":1,"h":1})", 200, "", [](auto& sent) {
         // x and y lie on the two ends of the range, -100000 and 100000, with the smallest size of
         // 1 by 1. No save was sent, so gesture_end must be false; the next row sends it as true,
         // and writes the id as +7, which is read as 7.
         const auto& box = as<c::SetItemBox>(sent);
         EXPECT_EQ(box.item, 7);
         EXPECT_FALSE(box.gesture_end);
       }},
      {"PUT", s + "/items/+7/box", R"({"x":0,"y":0,"w":10,"h":10,"save":true})", 200, "",
       [](auto& sent) { EXPECT_TRUE(as<c::SetItemBox>(sent).gesture_end); }},
      {"PUT", s + "/items/7/box", R"({"x":0,"y":0,"w":0.5,"h":10})", 400, "w, h: at least 1 pixel.", nullptr},
      {"PUT", s + "/items/7/box", R"({"x":-100000.5,"y":0,"w":10,"h":10})", 400,
       "x, y, w, h: numbers from -100000 to 100000.", nullptr},
      {"PUT", s + "/items/7/box", R"({"x":1e39,"y":0,"w":10,"h":10})", 400,
       "x, y, w, h: numbers from -100000 to 100000.", nullptr},
      {"PUT", s + "/items/seven/box", R"({"x":0,"y":0,"w":10,"h":10})", 400, "Invalid URL: …", nullptr},
      {"PUT", s + "/items/boxes", R"({"items":[]})", 400, "items: 1 to 500 boxes.", nullptr},
      {"PUT", s + "/items/boxes",
       R"({"items":[{"id":3,"x":0,"y":0,"w":0,"h":1},{"id":3,"x":0,"y":0,"w":5,"h":5}]})", 400,
       "w, h: at least 1 pixel.", nullptr},
      {"PUT", s + "/items/boxes",
       R"({"items":[{"id":3,"x":0,"y":0,"w":5,"h":5},{"id":3,"x":0,"y":0,"w":0,"h":5}]})", 400,
       "items: item 3 twice.", nullptr},
      {"PUT", s + "/items/boxes", R"({"items":[{"id":3,"x":0,"y":0,"w":5,"h":5}],"reason":"Move"})", 400, unreadable,
       nullptr},
      {"PUT", s + "/items/boxes", R"({"items":[{"id":3,"x":0,"y":0,"w":5,"h":5}],"reason":"align"})", 200, "",
       [](auto& sent) { EXPECT_EQ(as<c::SetItemBoxes>(sent).operation, 1); }},
      {"PUT", s + "/items/7/crop", R"({"left":-1,"top":0,"right":0,"bottom":0})", 400,
       "crop: left, top, right, bottom, 0 to 100000 pixels.", nullptr},
      {"PUT", s + "/items/7/crop", R"({"left":2.5,"top":0,"right":0,"bottom":0})", 400, unreadable, nullptr},
      {"PUT", s + "/items/7/crop", R"({"left":0,"right":0,"bottom":0})", 400, unreadable, nullptr},
      {"PUT", s + "/items/7/crop", R"({"left":0,"top":100000,"right":0,"bottom":0})", 200, "",
       [](auto& sent) { EXPECT_EQ(as<c::SetItemCrop>(sent).top, 100000); }},
      {"PUT", s + "/items/7/transform",
       R"({"x":1,"y":2,"rotation":0,"scale_x":-2,"scale_y":1,"alignment":5,"bounds":"none","bounds_alignment":0,)"
       R"("bounds_width":0,"bounds_height":0,"crop_left":0,"crop_top":0,"crop_right":0,"crop_bottom":0})",
       200, "", [](auto& sent) { EXPECT_EQ(as<c::SetItemTransform>(sent).transform.scale_x, -2.0F); }},
      {"PUT", s + "/items/7/transform", R"({"x":1,"y":2})", 400, unreadable, nullptr},
      {"PUT", s + "/items/7/transform",
       R"({"x":1,"y":2,"rotation":0,"scale_x":0,"scale_y":1,"alignment":5,"bounds":"none","bounds_alignment":0,)"
       R"("bounds_width":0,"bounds_height":0,"crop_left":0,"crop_top":0,"crop_right":0,"crop_bottom":0})",
       400, "scale_x, scale_y: from 0.0001 to 1000, either sign (minus flips).", nullptr},
      {"PUT", s + "/items/7/transform",
       R"({"x":1,"y":2,"rotation":0,"scale_x":1,"scale_y":1,"alignment":3,"bounds":"none","bounds_alignment":0,)"
       R"("bounds_width":0,"bounds_height":0,"crop_left":0,"crop_top":0,"crop_right":0,"crop_bottom":0})",
       400, "alignment, bounds_alignment: OBS's bits (0 middle; 1 left, 2 right, 4 top, 8 bottom).", nullptr},
      {"PUT", s + "/items/7/transform",
       R"({"x":1,"y":2,"rotation":0,"scale_x":1,"scale_y":1,"alignment":5,"bounds":"Fit","bounds_alignment":0,)"
       R"("bounds_width":0,"bounds_height":0,"crop_left":0,"crop_top":0,"crop_right":0,"crop_bottom":0})",
       400, "bounds: none, stretch, fit, fill, width, height or max.", nullptr},
      // One-word edits, groups, order, scene moves.
      {"POST", s + "/items/7/edit", R"({"do":"Show"})", 400, unreadable, nullptr},
      {"POST", s + "/items/7/edit", R"(["fit"])", 204, "",
       [](auto& sent) { EXPECT_EQ(as<c::EditSceneItem>(sent).action, studio::ItemAction::Fit); }},
      {"POST", s + "/items/7/edit", R"({"do":"scale_off","x":1})", 204, "",
       [](auto& sent) { EXPECT_EQ(as<c::EditSceneItem>(sent).action, studio::ItemAction::ScaleOff); }},
      {"PUT", s + "/items/7/group", "{}", 204, "", [](auto& sent) { EXPECT_FALSE(as<c::SetItemGroup>(sent).group); }},
      {"PUT", s + "/items/7/group", R"({"group":4})", 204, "",
       [](auto& sent) { EXPECT_EQ(as<c::SetItemGroup>(sent).group, 4); }},
      {"PUT", s + "/items/7/order", R"({"to":10000})", 204, "",
       [](auto& sent) { EXPECT_EQ(as<c::MoveItem>(sent).to, 10000u); }},
      {"PUT", s + "/items/7/order", R"({"to":10001})", 400, "to: a place in the list, 0 to 10000.", nullptr},
      {"PUT", s + "/items/7/order", R"({"to":-1})", 400, unreadable, nullptr},
      {"POST", s + "/move", "[2]", 204, "", [](auto& sent) { EXPECT_EQ(as<c::MoveScene>(sent).to, 2u); }},
      {"POST", s + "/move", R"(["2"])", 400, unreadable, nullptr},
      {"POST", s + "/move", R"({"to":1000000})", 204, "", [](auto& sent) { as<c::MoveScene>(sent); }},
      {"POST", s + "/duplicate", R"({"name":"Main 2","vertical":true})", 200, "", [](auto& sent) {
         // Only the new name is compared here; the vertical member of the body just has to be
         // accepted.
         EXPECT_EQ(as<c::DuplicateScene>(sent).new_name, "Main 2");
       }},
      {"POST", s + "/duplicate", R"({"name":")" + std::string(101, 'w') + "\"}", 400, name_rule, nullptr},
      {"POST", s + "/duplicate", "{}", 400, unreadable, nullptr},
      // A source's audio.
      {"PUT", "/studio/engine/sources/Mic/audio", "{}", 204, "", [](auto& sent) {
         // An empty body is a valid change that changes nothing. The picture falls back to Main,
         // and a volume that wasn't sent stays absent, so it can't be mistaken for a volume of 0.
         const auto& audio = as<c::SetSourceAudio>(sent);
         EXPECT_EQ(audio.patch.picture, studio::PictureChoice::Main);
         EXPECT_FALSE(audio.patch.volume_db);
       }},
      {"PUT", "/studio/engine/sources/Mic/audio", R"({"monitor":"me_and_stream","tracks":[1,6],"sync_ms":-950})", 204,
       "", [](auto& sent) {
         // The sync of -950 is the lowest allowed, and a row further down is refused at -951. The
         // tracks must arrive as sent, 1 and 6 being the two ends of their range.
         const auto& audio = as<c::SetSourceAudio>(sent);
         EXPECT_EQ(audio.patch.monitor, "me_and_stream");
         EXPECT_EQ(audio.patch.tracks, (std::vector<std::uint32_t>{1, 6}));
       }},
      {"PUT", "/studio/engine/sources/Mic/audio", R"({"vertical_linked":false})", 400,
       "vertical_linked: only with canvas \"vertical\".", nullptr},
      {"PUT", "/studio/engine/sources/Mic/audio", R"({"canvas":"vertical","vertical_linked":true,"volume_db":0})", 400,
       "vertical_linked true links to the main fader and mute: send no volume_db or muted with it.", nullptr},
      {"PUT", "/studio/engine/sources/Mic/audio", R"({"canvas":"vertical","mono":true})", 400,
       "canvas \"vertical\": only volume_db, muted and vertical_linked can differ from the main mix.", nullptr},
      {"PUT", "/studio/engine/sources/Mic/audio", R"({"volume_db":26.5})", 400, "volume_db: -100 to 26.", nullptr},
      {"PUT", "/studio/engine/sources/Mic/audio", R"({"balance":1.5})", 400, "balance: 0 (left) to 1 (right).", nullptr},
      {"PUT", "/studio/engine/sources/Mic/audio", R"({"sync_ms":-951})", 400, "sync_ms: -950 to 20000 ms.", nullptr},
      {"PUT", "/studio/engine/sources/Mic/audio", R"({"tracks":[7]})", 400, "tracks: numbers 1 to 6.", nullptr},
      {"PUT", "/studio/engine/sources/Mic/audio", R"({"tracks":[1,1,1,1,1,1,1]})", 400, "tracks: numbers 1 to 6.",
       nullptr},
      {"PUT", "/studio/engine/sources/Mic/audio", R"({"push_to_talk_ms":5001})", 400,
       "push_to_talk_ms, push_to_mute_ms: 0 to 5000 ms.", nullptr},
      {"PUT", "/studio/engine/sources/Mic/audio", R"({"monitor":"loud"})", 400, unreadable, nullptr},
      // A new filter.
      {"POST", "/studio/engine/sources/Cam/filters", R"({"kind":"color_filter","name":"Warm"})", 200, "",
       [](auto& sent) {
         // The filter's target is the source named in the path, with no item set. The body has no
         // settings, which must arrive as an empty object, just like a null for a new source.
         const auto& add = as<c::AddFilter>(sent);
         EXPECT_EQ(add.target.name, "Cam");
         EXPECT_FALSE(add.target.item);
         EXPECT_EQ(add.settings, json::Value::object());
       }},
      {"POST", "/studio/engine/sources/Cam/filters", R"({"kind":"color_filter","name":"Warm","settings":5})", 400,
       "settings: an object of OBS setting keys and values.", nullptr},
      {"POST", "/studio/engine/sources/Cam/filters", R"({"kind":"color filter","name":"Warm"})", 400,
       "kind: an OBS source or filter id, like color_source.", nullptr},
      {"POST", "/studio/engine/sources/Cam/filters", R"({"kind":"color_filter","name":")" + std::string(101, 'w') + "\"}",
       400, name_rule, nullptr},
      {"POST", "/studio/engine/sources/Cam/filters", R"({"kind":"color_filter"})", 400, unreadable, nullptr},
  };
  for (const auto& k : cases) {
    // Names the request in any failure below, as all rows share the same lines of checks.
    SCOPED_TRACE(k.method + " " + k.path + " " + k.body);
    const auto a = call(k.method, k.path, k.body);
    EXPECT_EQ(a.status, k.status) << a.text;
    expect_message(a, k.message);
    // Taken on every round, also where nothing is expected, so a command left by one row can't
    // pass for the next row's.
    const auto sent = take();
    if (k.sent) {
      k.sent(sent);
    } else {
      // The status alone wouldn't show this: a refusal could also come after the Studio had
      // already been given the command.
      EXPECT_FALSE(sent) << "the Studio was asked";
    }
  }
}

// Follows values the other way, from the Studio to the client: its JSON comes back as the body
// where the route has one, and its refusals, which are plain sentences, come back with a status
// and a code.
TEST_F(StudioEditRoutesTest, AnswersCarryTheStudiosValueAndItsFailuresTheirCodes) {
  answer_with(kView);
  const auto added = call("POST", std::string(kScene) + "/items", R"({"existing":"Cam","copy":true})");
  EXPECT_EQ(added.status, 201);
  EXPECT_EQ(added.body, kView);
  // The Studio now answers with a list, and it keeps doing so for both requests that follow.
  answer_with(json::Value::array({kView}));
  const auto placed = call("PUT", std::string(kScene) + "/items/boxes", R"({"items":[{"id":7,"x":0,"y":0,"w":5,"h":5}]})");
  EXPECT_EQ(placed.status, 200);
  const auto edited = call("POST", std::string(kScene) + "/items/7/edit", R"({"do":"hide"})");
  // The Studio still answers with the list, but the edit route drops it: status 204 and an empty
  // text.
  EXPECT_EQ(edited.status, 204);
  EXPECT_EQ(edited.text, "");
  answer_with(nullptr);
  // A null from the Studio is sent as the JSON text null and not as an empty body.
  EXPECT_EQ(call("POST", "/studio/engine/sources/Cam/filters", R"({"kind":"k","name":"n"})").text, "null");

  // The first text is what the Studio says, and the rest is what the client must get for it.
  struct Refusal {
    std::string text;
    int status;
    std::string code, message;
  };
  // The same valid request is sent each time, so only the sentence can account for the differing
  // status and code. "has no item" leads to 404 and "is taken" to 409, while the last sentence
  // ends in 422. The second row also shows the first letter being made a capital: "a group"
  // arrives as "A group".
  for (const auto& r : std::vector<Refusal>{
           {"\"Main\" has no item 9.", 404, "studio_no_source", "\"Main\" has no item 9."},
           {"a group and a source inside it can't be moved together.", 400, "invalid",
            "A group and a source inside it can't be moved together."},
           {"\"G\" is taken: pick another name.", 409, "studio_name_taken", "\"G\" is taken: pick another name."},
           {"It isn't in a group.", 422, "studio_failed", "It isn't in a group."},
       }) {
    // Set anew on each round, as the recording Studio uses up a refusal with the call it answers.
    refuse_with(r.text);
    const auto a = call("PUT", std::string(kScene) + "/items/7/group", "{}");
    EXPECT_EQ(a.status, r.status) << r.text;
    EXPECT_EQ(code(a), r.code);
    EXPECT_EQ(message(a), r.message);
  }

  // The schema is fetched from the running server, so the sample bodies are held against what
  // clients are really told.
  const auto doc = testing::served_openapi(base_, session());
  // Each pair is a schema name and a body that must fit it. The same item is checked alone, in a
  // list, and wrapped with and without the members of an added source.
  const auto verdicts = testing::check_bodies(
      doc, {{"StudioItemView", json::value_to_text(kView)},
            {"StudioItemViews", json::value_to_text(json::Value::array({kView}))},
            {"StudioAddedSource", json::value_to_text(json::Value{{"item", kView}, {"settings", json::Value::object()},
                                                                  {"reused", false}})},
            {"StudioAddedItem", json::value_to_text(json::Value{{"item", kView}})}});
  // Any other verdict is printed by the failed comparison, so it shows what didn't fit.
  for (const auto& v : verdicts) EXPECT_EQ(v, "ok");
}

// Sends one valid request with two keys. ReadOnly gets 403 and leaves no command behind, while
// StudioControl gets 204, so the scope alone makes the difference.
TEST_F(StudioEditRoutesTest, AKeyWithoutStudioControlIsRefused) {
  const auto path = std::string(kScene) + "/items/7/order";
  EXPECT_EQ(call("PUT", path, R"({"to":1})", api_key({core::ApiKeyScope::ReadOnly})).status, 403);
  // Nothing was recorded, so the key was refused before the Studio was asked.
  EXPECT_FALSE(take());
  EXPECT_EQ(call("PUT", path, R"({"to":1})", api_key({core::ApiKeyScope::StudioControl})).status, 204);
}

// Leaves out the set-up that installs the recording Studio, so the routes here find no host.
class StudioEditRoutesWithoutStudio : public CoreRoutesTest {};

TEST_F(StudioEditRoutesWithoutStudio, ChecksComeFirstThenTheStudioIsMissing) {
  // 10001 is one past the limit and gets its own sentence even without a Studio. The valid place 1
  // below gets past that check and is answered with 422 and studio_unavailable.
  EXPECT_EQ(message(call("PUT", std::string(kScene) + "/items/7/order", R"({"to":10001})")),
            "to: a place in the list, 0 to 10000.");
  const auto a = call("PUT", std::string(kScene) + "/items/7/order", R"({"to":1})");
  EXPECT_EQ(a.status, 422);
  EXPECT_EQ(code(a), "studio_unavailable");
}

}  // namespace
}  // namespace corvalith::server

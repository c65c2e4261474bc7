/*
 * Drives the collection routes through the core fixture's server with a fake Studio host in the
 * engine's slot. A test scripts the listing, the answer or a refusal, sends requests, and then
 * compares the replies and the ordered list of collection calls the fake kept. That list shows how
 * far a request got: an empty one means it was refused before the host's collections were touched.
 * The last test runs without the fake to see what the routes answer when there is no Studio.
 */
#include "server/routes/studio/library/collection_import_routes.hpp"

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/json/json.hpp"
#include "engine/studio_host/studio_host_slot.hpp"
#include "server/routes/core/core_routes_fixture.hpp"
#include "studio/host/studio_host.hpp"

namespace corvalith::server {
namespace {

// Only for JSON known to be valid: the result is dereferenced without a look at whether parsing
// worked.
json::Value parse(std::string_view text) { return *json::parse_value(text); }

// Lists what the test sets, answers previews and imports, and keeps what it was
// asked; the server's threads reach it under its lock.
class CollectionsStudio final : public studio::StudioHost {
 public:
  // The server's threads read these fields while requests run, so tests change them through
  // script, which holds the mutex.
  json::Value listing = json::Value::array();
  json::Value answer = json::Value::object();
  std::optional<std::string> refuse;
  bool streaming = false;

  // The change runs with the mutex held, so it mustn't call script or asked itself: that would
  // lock the same mutex twice on one thread.
  template <class F>
  void script(F&& change) {
    std::lock_guard lock(mutex_);
    change(*this);
  }
  // Returns a copy made under the lock, so the caller can compare it without holding the mutex.
  std::vector<std::string> asked() {
    std::lock_guard lock(mutex_);
    return calls_;
  }

  std::string debug_form() const override { return "collections Studio"; }
  studio::HostOutputFlags output_flags() const override { return {}; }
  std::optional<studio::HostOutputStats> output_stats() const override { return std::nullopt; }
  async::Task<void> stop_output_workers() override { co_return; }
  // The status calls leave no entry in calls_, so asked() shows the collection calls alone even
  // when an import looks at the Studio's state first.
  studio::HostTask<studio::StudioStatus> status() override {
    co_return studio::StudioStatus{.available = true, .open = true};
  }
  // The streaming field surfaces here as active; setting it is how a test makes the Studio busy.
  studio::HostTask<json::Value> group_status() override {
    std::lock_guard lock(mutex_);
    co_return json::Value{{"active", streaming}};
  }
  studio::HostTask<json::Value> recording_status() override { co_return json::Value{{"active", false}}; }
  studio::HostTask<json::Value> stats() override { co_return json::Value::object(); }

  studio::HostTask<json::Value> obs_collections() override { co_return list("obs_collections"); }
  studio::HostTask<json::Value> streamlabs_collections() override { co_return list("streamlabs_collections"); }
  studio::HostTask<json::Value> preview_obs_collection(std::string id) override { co_return reply("preview_obs " + id); }
  studio::HostTask<json::Value> import_obs_collection(std::string id) override { co_return reply("import_obs " + id); }
  studio::HostTask<json::Value> preview_streamlabs_collection(std::string id) override {
    co_return reply("preview_streamlabs " + id);
  }
  studio::HostTask<json::Value> import_streamlabs_collection(std::string id) override {
    co_return reply("import_streamlabs " + id);
  }

 private:
  // Ignores refuse, so an import can get past its look at the list and meet the scripted refusal
  // in the import call itself.
  studio::HostResult<json::Value> list(std::string call) {
    std::lock_guard lock(mutex_);
    calls_.push_back(std::move(call));
    return listing;
  }
  // The call is recorded before the refusal is looked at, so refused calls appear in asked() too.
  studio::HostResult<json::Value> reply(std::string call) {
    std::lock_guard lock(mutex_);
    calls_.push_back(std::move(call));
    if (refuse) return std::unexpected(*refuse);
    return answer;
  }
  std::mutex mutex_;
  std::vector<std::string> calls_;
};

class CollectionImportRoutesTest : public CoreRoutesTest {
 protected:
  void SetUp() override {
    // engine_ comes from the base fixture, so its set-up runs before the fake is put into the
    // engine's slot.
    CoreRoutesTest::SetUp();
    engine::set_studio_host(*engine_, studio_);
  }
  // Goes through the JSON writer, so quotes, tabs and backslashes in an id arrive escaped and
  // don't break the body.
  static std::string id_body(const std::string& id) { return json::to_text(json::Value{{"id", id}}); }
  std::shared_ptr<CollectionsStudio> studio_ = std::make_shared<CollectionsStudio>();
};

constexpr std::string_view kObsRule = "id: one of OBS's scene collections, as listed.";
constexpr std::string_view kStreamlabsRule = "id: one of Streamlabs' scene collections, as listed.";

// Both sources and both steps apply the same rule. 128 characters pass and 129 don't. The empty
// id, a leading dot, either slash, a colon, a tab and a quote are refused, while spaces, accented
// letters and inner dots are allowed.
TEST_F(CollectionImportRoutesTest, AnIdOutsideTheRuleIsRefusedBeforeTheStudioIsAsked) {
  struct Case {
    std::string id;
    bool valid;
  };
  const Case cases[] = {
      {std::string(128, 'a'), true}, {std::string(129, 'a'), false}, {"", false},
      {".hidden", false},            {"a/b", false},                 {"a\\b", false},
      {"C:x", false},                {"Scènes du soir 2", true},     {"my-show_v1.2", true},
      {"tab\there", false},          {"quote\"d", false},
  };
  for (const auto& c : cases) {
    for (const auto* base : {"/studio/engine/obs-collections", "/studio/engine/streamlabs-collections"}) {
      const bool obs = std::string_view(base).find("obs-") != std::string_view::npos;
      for (const auto* step : {"/preview", "/import"}) {
        const auto a = call("POST", std::string(base) + step, id_body(c.id));
        if (c.valid) {
          // A valid id needn't succeed: the listing is empty, so an import of it ends in an error
          // other than 400. Only the id rule is judged here.
          EXPECT_NE(a.status, 400) << base << step << " " << c.id << " -> " << a.text;
          continue;
        }
        EXPECT_EQ(a.status, 400) << base << step << " " << c.id;
        EXPECT_EQ(code(a), "invalid") << c.id;
        EXPECT_EQ(message(a), obs ? kObsRule : kStreamlabsRule) << c.id;
        // The hint may be left out or null; the check fails only when one is given.
        EXPECT_FALSE(a.body["error"].contains("hint") && !a.body["error"]["hint"].is_null()) << a.text;
      }
    }
  }
  // Only the valid ids reached the Studio: two previews and two listings per source each.
  EXPECT_EQ(studio_->asked().size(), 3u * 2u * 2u) << json::to_text(json::Value(studio_->asked()));
}

// Both sources share one scripted listing and one answer, so the bodies show that the JSON passes
// through unchanged, and asked() shows which host method each path led to.
TEST_F(CollectionImportRoutesTest, TheListsAndThePreviewsAreTheStudiosAnswersAsTheyAre) {
  const auto listing = parse(R"([{"id":"a","name":"A","scenes":2,"sources":5}])");
  const auto preview = parse(R"({"source":"obs","id":"a","name":"A","scenes":2})");
  studio_->script([&](CollectionsStudio& s) {
    s.listing = listing;
    s.answer = preview;
  });
  for (const auto* path : {"/studio/engine/obs-collections", "/studio/engine/streamlabs-collections"}) {
    const auto a = call("GET", path);
    EXPECT_EQ(a.status, 200) << a.text;
    EXPECT_EQ(a.body, listing);
  }
  // A preview doesn't look at the list first: an id OBS doesn't list still reaches the Studio.
  const auto p = call("POST", "/studio/engine/obs-collections/preview", R"({"id":"not listed","other":1})");
  EXPECT_EQ(p.status, 200) << p.text;
  EXPECT_EQ(p.body, preview);
  // The body may also be an array whose items fill the fields in order, so this one reads as the
  // id a.
  EXPECT_EQ(call("POST", "/studio/engine/streamlabs-collections/preview", R"(["a"])").status, 200);
  EXPECT_EQ(studio_->asked(), (std::vector<std::string>{"obs_collections", "streamlabs_collections",
                                                        "preview_obs not listed", "preview_streamlabs a"}));
}

TEST_F(CollectionImportRoutesTest, AnImportTakesOnlyAnIdTheListHolds) {
  studio_->script([](CollectionsStudio& s) {
    // Entries without a text id are passed over: one has none, one has the number 7, and one is a
    // bare string. Only the last entry can be found, so asking for "7" gives 404 and doesn't match
    // the number.
    s.listing = parse(R"([{"name":"no id"},{"id":7},"Show",{"id":"Show","name":"Show"}])");
    s.answer = parse(R"({"id":"c-show","name":"Show"})");
  });
  struct Case {
    std::string path, id;
    int status;
    std::string message;
  };
  // Asking for show when the list holds Show proves that case counts. The OBS message quotes the
  // id, and the Streamlabs one doesn't.
  const Case cases[] = {
      {"/studio/engine/obs-collections/import", "show", 404, "OBS has no scene collection \"show\"."},
      {"/studio/engine/obs-collections/import", "7", 404, "OBS has no scene collection \"7\"."},
      {"/studio/engine/streamlabs-collections/import", "Other", 404, "Streamlabs has no such scene collection."},
      {"/studio/engine/obs-collections/import", "Show", 200, ""},
      {"/studio/engine/streamlabs-collections/import", "Show", 200, ""},
  };
  for (const auto& c : cases) {
    const auto a = call("POST", c.path, id_body(c.id));
    EXPECT_EQ(a.status, c.status) << c.path << " " << c.id << " -> " << a.text;
    if (c.status == 404) {
      EXPECT_EQ(code(a), "studio_no_obs_collection");
      EXPECT_EQ(message(a), c.message);
      EXPECT_EQ(a.body["error"]["hint"], "Pick one from the list.");
    } else {
      EXPECT_EQ(a.body, parse(R"({"id":"c-show","name":"Show"})"));
    }
  }
  // Each import reads the listing afresh. The three that fail leave that one call, and the two
  // that succeed leave it followed by the import.
  EXPECT_EQ(studio_->asked(),
            (std::vector<std::string>{"obs_collections", "obs_collections", "streamlabs_collections", "obs_collections",
                                      "import_obs Show", "streamlabs_collections", "import_streamlabs Show"}));
}

// The id is in the listing, so the refusal can only come from the streaming flag. No call is
// recorded, because the busy check comes before the list is read.
TEST_F(CollectionImportRoutesTest, NothingIsImportedWhileTheStudioStreams) {
  studio_->script([](CollectionsStudio& s) {
    s.listing = parse(R"([{"id":"Show"}])");
    s.streaming = true;
  });
  const auto a = call("POST", "/studio/engine/obs-collections/import", id_body("Show"));
  EXPECT_EQ(a.status, 409) << a.text;
  EXPECT_EQ(code(a), "studio_busy");
  EXPECT_EQ(message(a), "Stop streaming and recording before changing scene collections.");
  EXPECT_TRUE(studio_->asked().empty());
}

// The host refuses in plain sentences, and the wording leads to the status and the code. The
// sentence itself goes out unchanged as the message, for a preview as for an import.
TEST_F(CollectionImportRoutesTest, TheStudiosSentencesBecomeTheirErrors) {
  struct Case {
    std::string refusal;
    int status;
    std::string code;
  };
  const Case cases[] = {
      {"OBS's scene collections aren't on this computer.", 404, "studio_no_obs_collection"},
      {"Streamlabs' scene collections aren't on this computer.", 404, "studio_no_obs_collection"},
      {"OBS's scene collection \"a\" isn't there any more.", 404, "studio_no_obs_collection"},
      {"OBS's scene collection \"a\" couldn't be read because the JSON is damaged.", 422, "studio_collection_broken"},
      {"OBS's scene collection \"a\" is too large to import.", 413, "studio_collection_too_large"},
  };
  studio_->script([](CollectionsStudio& s) { s.listing = parse(R"([{"id":"a"}])"); });
  for (const auto& c : cases) {
    // Only the refusal changes between cases. The listing with the id a stays, because an import
    // needs it to get as far as the host's refusal.
    studio_->script([&](CollectionsStudio& s) { s.refuse = c.refusal; });
    for (const auto* path : {"/studio/engine/obs-collections/preview", "/studio/engine/obs-collections/import"}) {
      const auto a = call("POST", path, id_body("a"));
      EXPECT_EQ(a.status, c.status) << path << " " << c.refusal << " -> " << a.text;
      EXPECT_EQ(code(a), c.code) << c.refusal;
      EXPECT_EQ(message(a), c.refusal);
    }
  }
}

// A key with all six scopes named here is still turned away with 403, on a read as well as an
// import, and the host isn't asked.
TEST_F(CollectionImportRoutesTest, OnlyThisComputersPageReachesTheCollections) {
  const auto every = api_key({core::ApiKeyScope::ReadOnly, core::ApiKeyScope::Chat, core::ApiKeyScope::Alerts,
                              core::ApiKeyScope::StudioControl, core::ApiKeyScope::GoLive, core::ApiKeyScope::Settings});
  EXPECT_EQ(call("GET", "/studio/engine/obs-collections", "", every).status, 403);
  EXPECT_EQ(call("POST", "/studio/engine/streamlabs-collections/import", id_body("a"), every).status, 403);
  EXPECT_TRUE(studio_->asked().empty());
}

// Uses the core fixture directly, so the fake is never put into the engine's slot and a
// well-formed request ends in 422.
TEST_F(CoreRoutesTest, EveryCollectionRouteNeedsTheDesktopStudio) {
  for (const auto* base : {"/studio/engine/obs-collections", "/studio/engine/streamlabs-collections"}) {
    EXPECT_EQ(call("GET", base).status, 422);
    for (const auto* step : {"/preview", "/import"}) {
      const auto a = call("POST", std::string(base) + step, R"({"id":"Show"})");
      EXPECT_EQ(a.status, 422) << base << step << " " << a.text;
      EXPECT_EQ(code(a), "studio_unavailable");
      // The id is checked first.
      EXPECT_EQ(call("POST", std::string(base) + step, R"({"id":"../x"})").status, 400);
      // The number fails as a body before any id rule applies, and it too gets 400 ahead of the
      // 422.
      EXPECT_EQ(call("POST", std::string(base) + step, R"({"id":7})").status, 400);
    }
  }
}

}  // namespace
}  // namespace corvalith::server

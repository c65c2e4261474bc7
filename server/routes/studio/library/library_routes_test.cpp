/*
 * Sends requests to the library routes and compares the replies, the listings and the stored
 * library file. The fixture's helpers list, create and read back the file, waiting for the save
 * queue first so that a check doesn't see an older version. Five tests work on the stored library
 * alone; the last installs ShelfStudio, which runs the same operations on the same data folder
 * while the test decides whether it is streaming. Steps inside a test build on one another, and
 * list positions follow the order in which entries were added.
 */
#include "server/routes/studio/library/library_routes.hpp"

#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/json/json.hpp"
#include "engine/jobs/library_job.hpp"
#include "engine/studio_host/studio_host_slot.hpp"
#include "server/routes/core/core_routes_fixture.hpp"
#include "server/testing/schema_check.hpp"
#include "store/durable/save_queue.hpp"
#include "store/studio/library.hpp"
#include "studio/host/studio_host.hpp"

namespace corvalith::server {
namespace {

// Dereferences the result unchecked, so it is only for literals known to be valid JSON.
json::Value parse(std::string_view text) { return *json::parse_value(text); }

constexpr std::string_view kLib = "/studio/engine/library/";

class LibraryRoutesTest : public CoreRoutesTest {
 protected:
  std::filesystem::path data() const { return engine_->store().data_folder(); }
  json::Value listing(std::string_view kind) {
    const auto a = call("GET", std::string(kLib) + std::string(kind));
    // EXPECT rather than ASSERT, because a fatal assertion can't be used in a function that
    // returns a value; a failed listing still returns its body.
    EXPECT_EQ(a.status, 200) << a.text;
    return a.body;
  }
  std::string current(std::string_view kind) { return listing(kind)["current"].get<std::string>(); }
  // The library file as the save queue leaves it.
  std::string stored_library() {
    // Saves are queued, so a request can be answered before its change is on disk. Without this
    // wait the read below could find the previous text or no file.
    store::wait_for_queued_save(store::studio_library_path(data()));
    std::ifstream in(store::studio_library_path(data()));
    return {std::istreambuf_iterator<char>(in), {}};
  }
  std::string created(std::string_view kind, std::string_view body) {
    const auto a = call("POST", std::string(kLib) + std::string(kind), std::string(body));
    EXPECT_EQ(a.status, 201) << a.text;
    // A refused create gives an empty id after the failed status check, instead of a failing
    // lookup inside the helper.
    return a.body.contains("id") ? a.body["id"].get<std::string>() : std::string();
  }
  testing::SchemaSource openapi() { return testing::served_openapi(base_, session()); }
};

TEST_F(LibraryRoutesTest, CreateSwitchRenameAndExportOnTheStoredLibrary) {
  const auto fresh = listing("collections");
  // Fatal, since later steps index into the list and count on exactly one entry at the start.
  ASSERT_EQ(fresh["list"].size(), 1u) << json::to_text(fresh);
  const std::string first = fresh["current"].get<std::string>();
  EXPECT_TRUE(testing::body_matches_schema(openapi(), "LibraryListing", json::to_text(fresh)));

  // The spaces around the name are trimmed before it is stored, so the listing below expects
  // "Evening" without them.
  const auto made = call("POST", std::string(kLib) + "collections", R"({"name":"  Evening  "})");
  ASSERT_EQ(made.status, 201) << made.text;
  EXPECT_TRUE(testing::body_matches_schema(openapi(), "LibraryEntryId", made.text));
  const std::string evening = made.body["id"].get<std::string>();
  // A new entry joins the list; the one in use stays in use.
  const auto after = listing("collections");
  EXPECT_EQ(after["current"], first);
  EXPECT_EQ(after["list"][1], (json::Value{{"id", evening}, {"name", "Evening"}}));
  EXPECT_TRUE(testing::body_matches_schema(openapi(), "LibraryListing", json::to_text(after)));

  // A copy starts from the current collection's document under its own name.
  const auto sources = parse(R"([{"id":"color_source","name":"Backdrop","settings":{}}])");
  // Importing also makes the new collection the current one. The copy made next depends on that:
  // it must carry the sources of "Main show", not those of the collection that was current at the
  // start.
  const auto imported = call("POST", std::string(kLib) + "collections/import",
                             json::to_text(json::Value{{"name", "Main show"}, {"doc", {{"sources", sources}}}}));
  ASSERT_EQ(imported.status, 201) << imported.text;
  const std::string copy = created("collections", R"({"name":"Copy of main","copy":true})");
  const auto copied = call("GET", std::string(kLib) + "collections/" + copy + "/export");
  ASSERT_EQ(copied.status, 200);
  // The name inside the exported document is the copy's own, though everything under sources came
  // from "Main show".
  EXPECT_EQ(copied.body["name"], "Copy of main");
  EXPECT_EQ(copied.body["sources"], sources);
  // A profile created but never saved exports as {}.
  const std::string profile = created("profiles", R"({"name":"Loud"})");
  EXPECT_EQ(call("GET", std::string(kLib) + "profiles/" + profile + "/export").body, json::Value::object());

  const auto switched = call("PUT", std::string(kLib) + "collections/current", json::to_text(json::Value{{"id", evening}}));
  EXPECT_EQ(switched.status, 200) << switched.text;
  EXPECT_EQ(switched.body, (json::Value{{"id", evening}}));
  EXPECT_EQ(current("collections"), evening);
  // Looks for the exact text as it is written to disk, with one space after the colon, so a change
  // in how the file is formatted fails this check even if the value is right.
  EXPECT_NE(stored_library().find("\"current\": \"" + evening + "\""), std::string::npos) << stored_library();

  // A rename answers 204 with nothing in it, whatever `vertical` says; its own name in capitals is fine.
  const auto renamed =
      call("POST", std::string(kLib) + "collections/" + evening + "/rename", R"({"name":"EVENING","vertical":true})");
  EXPECT_EQ(renamed.status, 204);
  EXPECT_TRUE(renamed.text.empty()) << renamed.text;
  EXPECT_EQ(listing("collections")["list"][1]["name"], "EVENING");
  // Names are compared without regard to case, and only against other entries: "evening" clashes
  // with "EVENING" when the copy asks for it, while "Evening" could become "EVENING" just above
  // because it was the same entry.
  const auto taken = call("POST", std::string(kLib) + "collections/" + copy + "/rename", R"({"name":"evening"})");
  EXPECT_EQ(taken.status, 409) << taken.text;
  EXPECT_EQ(code(taken), "studio_name_taken");
  EXPECT_EQ(message(taken), "There's already a scene collection called \"evening\".");
  // The list now holds the first collection, "EVENING", "Main show" and the copy, so index 3 is
  // the copy, still under its old name after the refusal.
  EXPECT_EQ(listing("collections")["list"][3]["name"], "Copy of main");
}

TEST_F(LibraryRoutesTest, DeletingLeavesTheEntryInUseAndTheLastOne) {
  const std::string main = current("collections");
  const std::string other = created("collections", R"({"name":"Other"})");
  // Moves the use from the first collection to the new one, which makes the first deletable and
  // the new one protected.
  EXPECT_EQ(call("PUT", std::string(kLib) + "collections/current", json::to_text(json::Value{{"id", other}})).status, 200);
  const auto in_use = call("DELETE", std::string(kLib) + "collections/" + other);
  EXPECT_EQ(in_use.status, 409) << in_use.text;
  EXPECT_EQ(code(in_use), "studio_in_use");
  EXPECT_EQ(message(in_use), "\"Other\" is in use now.");
  EXPECT_EQ(listing("collections")["list"].size(), 2u);

  // The same request that was refused for the entry in use succeeds for the one no longer in use,
  // leaving a single entry.
  EXPECT_EQ(call("DELETE", std::string(kLib) + "collections/" + main).status, 204);
  const auto left = listing("collections");
  EXPECT_EQ(left["list"], (json::Value::array({json::Value{{"id", other}, {"name", "Other"}}})));
  // Its document goes with it.
  const std::string third = created("collections", R"({"name":"Third"})");
  const auto third_file = store::studio_file_path(data(), store::LibraryKind::Collections, third);
  // The new document is written through the queue, so its existence can be checked only after that
  // save has finished. Otherwise the later check that it is gone could pass for a file that was
  // never written.
  store::wait_for_queued_save(third_file);
  ASSERT_TRUE(std::filesystem::exists(third_file));
  EXPECT_EQ(call("DELETE", std::string(kLib) + "collections/" + third).status, 204);
  // There is no wait here: the file must already be gone when the 204 arrives.
  EXPECT_FALSE(std::filesystem::exists(third_file));

  // The only profile is the one in use.
  const std::string profile = current("profiles");
  EXPECT_EQ(call("DELETE", std::string(kLib) + "profiles/" + profile).status, 409);
  EXPECT_EQ(listing("profiles")["list"].size(), 1u);

  // Deletes the first collection a second time. A repeated delete is an error that names the id,
  // not a silent success.
  const auto gone = call("DELETE", std::string(kLib) + "collections/" + main);
  EXPECT_EQ(gone.status, 404);
  EXPECT_EQ(code(gone), "studio_no_such");
  EXPECT_EQ(message(gone), "There's no scene collection with the id \"" + main + "\".");
  EXPECT_EQ(gone.body["error"]["hint"], "Refresh the list.");
}

TEST_F(LibraryRoutesTest, AnExportedCollectionComesBackUnderAFreeName) {
  const std::string main = current("collections");
  const std::string main_name = listing("collections")["list"][0]["name"].get<std::string>();
  auto doc = call("GET", std::string(kLib) + "collections/" + main + "/export").body;
  ASSERT_TRUE(doc.is_object());
  // Gives the document a source that can be recognised, so the export at the end shows that the
  // imported content was kept, not just its name.
  doc["sources"] = parse(R"([{"id":"color_source","name":"Backdrop","settings":{}}])");

  std::string upper;
  // The cast to unsigned char matters because toupper has undefined behaviour for negative values,
  // which a plain char can hold for bytes outside ASCII.
  for (char c : main_name) upper += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  const auto imported = call("POST", std::string(kLib) + "collections/import",
                             json::to_text(json::Value{{"name", " " + upper + " "}, {"doc", doc}}));
  ASSERT_EQ(imported.status, 201) << imported.text;
  EXPECT_TRUE(testing::body_matches_schema(openapi(), "LibraryImported", imported.text));
  // The import is trimmed, found to clash with the existing name despite the different case, and
  // numbered instead of refused. A collection called "Show" would be imported as " SHOW " and
  // stored as "SHOW 2".
  EXPECT_EQ(imported.body["name"], upper + " 2");
  // Reports which collection was in use before the import took its place, so a caller can switch
  // back.
  EXPECT_EQ(imported.body["previous_id"], main);
  const std::string id = imported.body["id"].get<std::string>();
  EXPECT_EQ(current("collections"), id);

  const auto back = call("GET", std::string(kLib) + "collections/" + id + "/export");
  // The document still carried the old name when it was sent; the export shows the name the
  // library settled on.
  EXPECT_EQ(back.body["name"], upper + " 2");
  EXPECT_EQ(back.body["sources"], doc["sources"]);

  // The body reader's limit comes before everything else.
  const auto big = std::filesystem::path(data()) / "big.json";
  // The padding alone is 1,048,576 bytes, exactly 1 MiB, so the JSON around it takes the body just
  // past that size. The temporary stream is closed at the end of this statement, so the file is
  // complete before curl reads it.
  std::ofstream(big) << R"({"name":"Big","doc":{"sources":[],"pad":")" << std::string(1'048'576, 'x') << "\"}}";
  // Has curl read the body from the file, which keeps a megabyte off the command line, and print
  // nothing but the status code.
  const auto too_big = testing::run_command(
      "curl -s -o /dev/null -w '%{http_code}' --max-time 30 -X POST -H 'Content-Type: application/json' -H " +
      shell_quoted("Authorization: Bearer " + session()) + " --data-binary @" + shell_quoted(big.string()) + " " +
      shell_quoted(base_ + "/api/v1" + std::string(kLib) + "collections/import"));
  EXPECT_EQ(too_big.output, "413");
  // Two entries: the original and the earlier import. The oversized one added nothing.
  EXPECT_EQ(listing("collections")["list"].size(), 2u);
}

TEST_F(LibraryRoutesTest, ChecksComeBeforeTheLibraryIsTouched) {
  const std::string main = current("collections");
  // Taken before any request that changes something, and compared with the file's full text at the
  // end.
  const std::string before = stored_library();
  // Made of letters alone, which ids may contain, so it is the length that gets it refused.
  const std::string id65(65, 'a');
  struct Case {
    std::string method, path, body, message;
  };
  const std::string kKind = "kind: collections or profiles.";
  const std::string kId = "id: one from the list.";
  const std::string kName = "name: 1 to 100 characters.";
  const std::string kDoc = "doc: a scene collection file (OBS's, with a sources list).";
  // Several rows are wrong in more than one way to fix the order of the checks.
  // "collection/import" has a bad kind, an empty name and a doc without sources, and must report
  // the kind. "profiles/import" has a good kind with the same body, and must say that profiles
  // can't be imported before it mentions the name. Kinds are case-sensitive, so "Collections"
  // fails. In "tab\there" the JSON escape puts a real tab inside the name, where trimming can't
  // remove it.
  const Case cases[] = {
      {"GET", "Collections", "", kKind},
      {"POST", "scenes", R"({"name":"A"})", kKind},
      {"PUT", "profile/current", R"({"id":"a"})", kKind},
      {"POST", "collection/import", R"({"name":"","doc":{}})", kKind},
      {"POST", "Profiles/" + main + "/rename", R"({"name":"A"})", kKind},
      {"DELETE", "collection/" + main, "", kKind},
      {"GET", "profile/" + main + "/export", "", kKind},
      {"POST", "profiles/import", R"({"name":"","doc":{}})", "Only scene collections can be imported."},
      {"PUT", "collections/current", json::to_text(json::Value{{"id", id65}}), kId},
      {"PUT", "collections/current", R"({"id":"a_b"})", kId},
      {"PUT", "collections/current", R"({"id":""})", kId},
      {"DELETE", "collections/a.b", "", kId},
      {"GET", "collections/a%20b/export", "", kId},
      {"POST", "collections/" + main + "/rename", R"({"name":"   "})", kName},
      {"POST", "collections", R"({"name":"tab\there"})", kName},
      {"POST", "collections", json::to_text(json::Value{{"name", std::string(101, 'n')}}), kName},
      {"POST", "collections/import", R"({"name":"A","doc":{"sources":{}}})", kDoc},
      {"POST", "collections/import", R"({"name":"A","doc":{"scenes":[]}})", kDoc},
      {"POST", "collections/import", R"({"name":"A","doc":[]})", kDoc},
  };
  for (const auto& c : cases) {
    const auto a = call(c.method, std::string(kLib) + c.path, c.body);
    EXPECT_EQ(a.status, 400) << c.method << " " << c.path << " -> " << a.text;
    EXPECT_EQ(code(a), "invalid") << c.path;
    EXPECT_EQ(message(a), c.message) << c.method << " " << c.path;
    // These messages already say what is accepted, so the hint is present but null, unlike the
    // refusal for an unknown id, which suggests refreshing the list.
    EXPECT_TRUE(a.body["error"]["hint"].is_null()) << a.text;
  }
  // A well-formed id that no entry has, and a bad body, are refused too.
  const auto unknown = call("PUT", std::string(kLib) + "collections/current", R"({"id":"nope"})");
  EXPECT_EQ(unknown.status, 404);
  EXPECT_EQ(message(unknown), "There's no scene collection with the id \"nope\".");
  // Here the body reader refuses the request, because copy must be a boolean and "yes" is a
  // string.
  EXPECT_EQ(call("POST", std::string(kLib) + "collections", R"({"name":"A","copy":"yes"})").status, 400);
  // 100 characters inside white space pass, trimmed.
  const std::string hundred(100, 'h');
  // The longest name allowed: 104 characters are sent, and 100 remain once the leading space and
  // tab and the two trailing spaces are gone. The table above has the other side of the limit,
  // with 101.
  const std::string kept = created("profiles", json::to_text(json::Value{{"name", " \t" + hundred + "  "}}));
  EXPECT_EQ(listing("profiles")["list"][1]["name"], hundred);
  EXPECT_EQ(listing("collections")["list"].size(), 1u);
  // The one profile that was really created has to go again, or the comparison of the stored file
  // below would fail.
  EXPECT_EQ(call("DELETE", std::string(kLib) + "profiles/" + kept).status, 204);
  EXPECT_EQ(stored_library(), before);
}

TEST_F(LibraryRoutesTest, NoApiKeyScopeReachesTheLibrary) {
  const std::string main = current("collections");
  const std::string before = stored_library();
  // One key holding six scopes together, so a single call per route covers all of them at once.
  const auto every = api_key({core::ApiKeyScope::ReadOnly, core::ApiKeyScope::Chat, core::ApiKeyScope::Alerts,
                              core::ApiKeyScope::StudioControl, core::ApiKeyScope::GoLive, core::ApiKeyScope::Settings});
  struct Case {
    std::string method, path, body;
  };
  // Paths and bodies are well formed and use an existing id where one is needed, so a 403 comes
  // from the key and not from a mistake in the request.
  const Case cases[] = {
      {"GET", "collections", ""},
      {"POST", "profiles", R"({"name":"Keyed"})"},
      {"PUT", "collections/current", json::to_text(json::Value{{"id", main}})},
      {"POST", "collections/import", R"({"name":"A","doc":{"sources":[]}})"},
      {"POST", "collections/" + main + "/rename", R"({"name":"Keyed"})"},
      {"DELETE", "collections/" + main, ""},
      {"GET", "collections/" + main + "/export", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(call(c.method, std::string(kLib) + c.path, c.body, every).status, 403) << c.method << " " << c.path;
  }
  // The refused calls include creating, renaming, importing and deleting, and none of them may
  // leave a mark in the file.
  EXPECT_EQ(stored_library(), before);
}

// A desktop Studio's library request done on the library files, as the desktop
// does it, while its outputs are as the test sets them.
class ShelfStudio final : public studio::StudioHost {
 public:
  explicit ShelfStudio(std::filesystem::path data) : data_(std::move(data)) {}
  // Atomic because the test body changes these while the host's methods may be reading them on
  // another thread.
  std::atomic<bool> streaming{false};
  std::atomic<bool> list_fails{false};
  // Counts library requests, so the test can tell that they went through this host and not
  // straight to the stored files.
  std::atomic<int> requests{0};

  std::string debug_form() const override { return "shelf Studio"; }
  studio::HostTask<studio::StudioStatus> status() override {
    co_return studio::StudioStatus{.available = true, .open = true};
  }
  studio::HostOutputFlags output_flags() const override { return {}; }
  std::optional<studio::HostOutputStats> output_stats() const override { return std::nullopt; }
  async::Task<void> stop_output_workers() override { co_return; }
  // Follows the streaming flag, while recording_status stays inactive, so streaming is the only
  // thing in this test that makes the outputs busy.
  studio::HostTask<json::Value> group_status() override { co_return json::Value{{"active", streaming.load()}}; }
  studio::HostTask<json::Value> recording_status() override { co_return json::Value{{"active", false}}; }
  studio::HostTask<json::Value> stats() override { co_return json::Value::object(); }
  studio::HostTask<json::Value> library_request(std::string kind, studio::ShelfOp request) override {
    ++requests;
    // Only listing fails. Other operations still work, so a refused rename under this flag comes
    // from not knowing which entry is in use.
    if (list_fails && std::holds_alternative<studio::shelf_op::List>(request)) {
      co_return std::unexpected(std::string("Couldn't read the scene collection file cleanly."));
    }
    // Works on the data folder given to the constructor, so entries made before the host was
    // installed are found here as well.
    auto answer = engine::library_answer_json(
        engine::run_library_operation(data_, engine::library_operation_of(std::move(kind), std::move(request))));
    if (!answer) co_return std::unexpected(std::move(answer.error()));
    co_return std::move(*answer);
  }

 private:
  std::filesystem::path data_;
};

TEST_F(LibraryRoutesTest, WithTheStudioASwitchWaitsForItsOutputsToStop) {
  const std::string main = current("collections");
  // Created before the host is installed and the stream starts, so there is a second collection to
  // switch to and to rename.
  const std::string other = created("collections", R"({"name":"Other"})");
  auto studio = std::make_shared<ShelfStudio>(data());
  engine::set_studio_host(*engine_, studio);
  studio->streaming = true;

  const auto refused = call("PUT", std::string(kLib) + "collections/current", json::to_text(json::Value{{"id", other}}));
  EXPECT_EQ(refused.status, 409) << refused.text;
  EXPECT_EQ(code(refused), "studio_busy");
  EXPECT_EQ(message(refused), "Stop streaming and recording before changing scene collections.");
  // Asks for the profile that is already in use. Even a switch that would change nothing is
  // refused while streaming, with the message worded for profiles.
  const auto profile = call("PUT", std::string(kLib) + "profiles/current",
                            json::to_text(json::Value{{"id", current("profiles")}}));
  EXPECT_EQ(message(profile), "Stop streaming and recording before changing profiles.");
  // The one in use can't be renamed on air; another one can.
  EXPECT_EQ(call("POST", std::string(kLib) + "collections/" + main + "/rename", R"({"name":"On air"})").status, 409);
  EXPECT_EQ(call("POST", std::string(kLib) + "collections/" + other + "/rename", R"({"name":"Later"})").status, 204);
  EXPECT_EQ(current("collections"), main);
  // When the Studio can't tell which one is in use, every one counts as in use.
  studio->list_fails = true;
  EXPECT_EQ(call("POST", std::string(kLib) + "collections/" + other + "/rename", R"({"name":"Later still"})").status,
            409);
  // Must be reset before the listing below, which goes through the same host and would fail too.
  // The name is still "Later", so the refused "Later still" was not stored.
  studio->list_fails = false;
  EXPECT_EQ(listing("collections")["list"][1]["name"], "Later");

  studio->streaming = false;
  // The same switch that was refused at the start now succeeds; stopping the stream is the only
  // thing that had to change.
  EXPECT_EQ(call("PUT", std::string(kLib) + "collections/current", json::to_text(json::Value{{"id", other}})).status, 200);
  EXPECT_EQ(listing("collections")["current"], other);
  EXPECT_GT(studio->requests.load(), 0);
}

}  // namespace
}  // namespace corvalith::server

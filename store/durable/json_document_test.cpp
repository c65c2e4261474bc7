/*
 * Tests the fallback reader against real files in temporary folders and against the save queue. A
 * table of main and .bak contents checks both the value returned and the exact run of warnings;
 * another test holds the save worker so that queued jobs can be told from what is on disk; the
 * last reads the plug-in off list through its stages. The queue is shared by the process, so the
 * held worker is let go before anything waits for it.
 */
#include "store/durable/json_document.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <future>

#include "base/json/form.hpp"
#include "base/testing/log_capture.hpp"
#include "store/testing/file_text.hpp"
#include "store/testing/temp_folder.hpp"

namespace corvalith::store {
namespace {

using testing::write_plain;

using namespace std::chrono_literals;

// The 0 default doesn't stand in for a missing `v`: the "wrong shape" case below expects a refusal
// naming the field.
struct Doc {
  int v = 0;
};
CORVALITH_JSON_RECORD(Doc);
CORVALITH_JSON_RECORD_FORM(Doc, "Doc", json::field("v", &Doc::v))

bool positive(const Doc& d) { return d.v > 0; }

TEST(JsonDocument, ReadsTheFileElseItsBakAndSaysWhy) {
  struct Case {
    const char* name;
    std::optional<std::string_view> main;
    std::optional<std::string_view> bak;
    std::optional<int> want;
    std::vector<std::string_view> warnings;  // parts of the lines written, in order
  };
  const Case cases[] = {
      {"good file", "{\"v\":1}", "{\"v\":2}", 1, {}},
      {"nothing at all", std::nullopt, std::nullopt, std::nullopt, {}},
      {"only the bak", std::nullopt, "{\"v\":2}", 2, {"loaded JSON fallback from .bak"}},
      {"empty file", "", "{\"v\":2}", 2, {"JSON file is empty", "loaded JSON fallback from .bak"}},
      {"truncated", "{", "{\"v\":2}", 2, {"JSON file is unreadable or truncated", "loaded JSON fallback"}},
      {"wrong shape", "{\"w\":1}", std::nullopt, std::nullopt, {"missing field `v`"}},
      {"trailing text", "{\"v\":1} x", "{\"v\":2}", 2, {"unreadable or truncated", "loaded JSON fallback"}},
      {"fails validation", "{\"v\":-1}", "{\"v\":2}", 2, {"JSON file failed validation", "loaded JSON fallback"}},
      {"both fail", "{\"v\":-1}", "{\"v\":0}", std::nullopt,
       {"JSON file failed validation", "JSON file failed validation"}},
  };
  for (const auto& c : cases) {
    // A new folder and capture per case, so no file or warning carries over.
    testing::TempFolder dir;
    base::testing::LogCapture log("corvalith_store::durable");
    const auto p = dir.path() / "doc.json";
    if (c.main) write_plain(p, *c.main);
    if (c.bak) write_plain(bak_path(p), *c.bak);
    auto got = read_json_with_fallback<Doc>(p, positive);
    // Fatal on a mismatch, since the next check dereferences c.want whenever there is a result.
    ASSERT_EQ(got.has_value(), c.want.has_value()) << c.name;
    if (got) {
      EXPECT_EQ(got->v, *c.want) << c.name;
    }
    const auto lines = log.lines();
    // The counts must agree before the loop, which indexes the expected warnings by line.
    ASSERT_EQ(lines.size(), c.warnings.size()) << c.name;
    for (std::size_t i = 0; i < lines.size(); ++i) {
      EXPECT_NE(lines[i].find(c.warnings[i]), std::string::npos) << c.name << ": " << lines[i];
      EXPECT_TRUE(lines[i].starts_with("warning ")) << lines[i];
    }
    // The reader never rewrites the main file.
    EXPECT_EQ(std::filesystem::exists(p), c.main.has_value()) << c.name;
  }
}

TEST(JsonDocument, QueuedBytesAndQueuedRemovalsWinOverTheDisk) {
  testing::TempFolder dir;
  const auto p = dir.path() / "doc.json";
  const auto q = dir.path() / "queued.json";
  write_plain(p, "{\"v\":1}");
  write_plain(bak_path(p), "{\"v\":2}");

  // Hold the worker so both jobs stay queued while we read.
  auto entered = std::make_shared<std::promise<void>>();
  std::promise<void> release;
  auto released = release.get_future().share();
  auto in = entered->get_future();
  // The writer goes into a std::function, which must be copyable, hence the shared promise and
  // shared future.
  enqueue_save(dir.path() / "hold.json",
               SaveJob{SaveJob::Save{"{}", [entered, released](const auto&, std::string_view) -> IoStatus {
                                       entered->set_value();
                                       released.wait();
                                       return {};
                                     }}});
  // From here the worker is inside the hold's writer and can't take the next jobs.
  in.wait();
  enqueue_save(q, SaveJob{SaveJob::Save{"{\"v\":7}", default_save_writer()}});
  enqueue_save(p, SaveJob{SaveJob::Remove{}});
  // queued.json isn't on disk, so 7 can only come from the queue.
  EXPECT_EQ(read_json_with_fallback<Doc>(q, positive)->v, 7);
  EXPECT_FALSE(read_json_with_fallback<Doc>(p, positive));  // on its way out: not brought back from .bak
  release.set_value();
  ASSERT_TRUE(wait_for_saves(10s));
  EXPECT_FALSE(std::filesystem::exists(p));
  EXPECT_FALSE(std::filesystem::exists(bak_path(p)));
}

TEST(JsonDocument, PluginOffList) {
  testing::TempFolder dir;
  EXPECT_TRUE(read_plugin_off_list(dir.path()).empty());
  // The 3 isn't a string, so the list is refused whole, and with no .bak yet the result is empty.
  write_plain(dir.path() / "off.json", "[\"a.b\", 3]");
  EXPECT_TRUE(read_plugin_off_list(dir.path()).empty());
  write_plain(bak_path(dir.path() / "off.json"), "[\"a.b\", \"c\"]");
  EXPECT_EQ(read_plugin_off_list(dir.path()), (std::vector<std::string>{"a.b", "c"}));
}

}  // namespace
}  // namespace corvalith::store

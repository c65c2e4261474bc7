/*
 * Tests two inputs of the live destination checks: the upload worked out again for a proposed
 * list, and which destinations count as sending when one is turned off. The measurement, the pause
 * and the live flag are written straight into the engine's state, so no stream or upload check has
 * to run first. Each test then varies the destination list or one setting and compares the
 * outcome.
 */
#include "engine/golive_tasks/changes/destination_change_check.hpp"

#include <gtest/gtest.h>

#include "engine/golive/golive_model.hpp"
#include "engine/golive/golive_state.hpp"
#include "engine/golive/live_flag.hpp"
#include "engine/golive_tasks/reach/proposed_upload.hpp"
#include "engine/testing/test_engine.hpp"
#include "golive/hub/media_hub.hpp"

namespace corvalith::engine {
namespace {

using golive::DestinationCanvas;
using golive::DestinationConfig;

// The address is built from the id, so server("a", true) has the host a.example, the one named in
// the stored measurement below.
DestinationConfig server(std::string id, bool enabled, DestinationCanvas canvas = DestinationCanvas::Main) {
  DestinationConfig d;
  d.id = id;
  d.kind = golive::DestinationKind::Custom;
  d.name = "Server " + id;
  d.url = "rtmp://" + id + ".example/live";
  d.enabled = enabled;
  d.canvas = canvas;
  return d;
}

// Keeps the order of the rows, so the comparisons below also hold the rows to the order of the
// configuration's list.
std::vector<std::string> row_ids(const golive::UploadMeasurement& m) {
  std::vector<std::string> ids;
  for (const auto& r : m.rows) ids.push_back(r.id);
  return ids;
}

class DestinationChangeCheck : public testing::EngineTest {};

TEST_F(DestinationChangeCheck, TheUploadIsWorkedOutAgainForTheProposedList) {
  golive::GoLiveConfig config = golive::go_live_config_default();
  config.vertical_source = golive::VerticalSource::Canvas;
  config.destinations = {server("a", true), server("p", true), server("s", true), server("n", true),
                         server("v", true, DestinationCanvas::Vertical), server("off", false)};
  // Makes s the backup of a. While a is on, s stands by and gets no row, although it is enabled
  // itself.
  config.advanced.per["a"].backup = "s";
  EXPECT_FALSE(upload_check_for_config(*engine_, config)) << "no upload check yet: nothing to judge by";

  golive::UploadMeasurement stored{.at = 1234, .measured_by = "cloudflare", .rows = {}, .verdict = {}};
  stored.verdict.upload_kbps = 10000;
  // The 3000 for a differs from the 6160 worked out for a main destination without a row, which
  // shows that a measured row is kept and not worked out anew. The problem on p keeps its 2000 out
  // of the sum.
  stored.rows = {{.id = "a", .name = "Server a", .server = "a.example", .delay_ms = 20, .need_kbps = 3000},
                 {.id = "p", .name = "Server p", .server = "p.example", .need_kbps = 2000, .problem = "Couldn't reach it."}};
  engine_->golive().upload_measurement.set(stored);

  const auto m = upload_check_for_config(*engine_, config);
  ASSERT_TRUE(m);
  EXPECT_EQ(m->at, 1234u);
  EXPECT_EQ(row_ids(*m), (std::vector<std::string>{"a", "p", "n", "v"})) << "a standby backup sends nothing yet";
  EXPECT_EQ(m->rows[0], stored.rows[0]) << "a measured row keeps its figures";
  EXPECT_EQ(m->rows[1].problem, "Couldn't reach it.");
  // n and v have no stored row, so their need comes from the configuration: 6160 for a main
  // destination and 4660 for a vertical one.
  EXPECT_EQ(m->rows[2].need_kbps, 6160u);
  EXPECT_FALSE(m->rows[2].server) << "a destination added since wasn't probed";
  EXPECT_EQ(m->rows[3].need_kbps, 4660u);
  EXPECT_EQ(m->verdict.upload_kbps, 10000u);
  // 3000 + 6160 + 4660 is 13,820 kbps against a measured 10,000, so the list doesn't fit even
  // before any share is kept free.
  EXPECT_EQ(m->verdict.need_kbps, 3000u + 6160 + 4660) << "the unreachable server isn't counted";
  EXPECT_FALSE(m->verdict.fits);

  // With a off, its row goes and s appears between p and n, at its own place in the list.
  config.destinations[0].enabled = false;
  EXPECT_EQ(row_ids(*upload_check_for_config(*engine_, config)), (std::vector<std::string>{"p", "s", "n", "v"}))
      << "with its primary off, the backup is counted";

  config.advanced.keep_free_pct = 90;
  const auto ninety = upload_check_for_config(*engine_, config);
  config.advanced.keep_free_pct = 95;
  EXPECT_EQ(upload_check_for_config(*engine_, config)->verdict, ninety->verdict) << "at most 90 % is kept free";
}

TEST_F(DestinationChangeCheck, APausedDestinationDoesntCountAsSending) {
  engine_->live_flag().set(true);
  golive::GoLiveConfig current = golive::go_live_config_default();
  current.destinations = {server("a", true), server("b", true), server("v", true, DestinationCanvas::Vertical)};
  engine_->golive().paused.update([&](auto& paused) { paused.emplace("b", current.destinations[1]); });
  // Passes an empty `changed`, which leaves out the join, group and upload checks. A refusal here
  // can thus come only from the last-destination check, and `confirmed` is that check's own flag.
  const auto check = [&](std::vector<DestinationConfig> proposed, bool confirmed) -> std::string {
    const auto refused =
        check_live_destination_changes(*engine_, {current, std::move(proposed), {}, false, confirmed});
    if (!refused) return "allowed";
    const auto* record = std::get_if<EngineError::Record>(&refused->value);
    return record ? record->record.code : "another error";
  };
  EXPECT_EQ(check({server("a", false), server("b", true), current.destinations[2]}, false), "golive_last_destination")
      << "only a sends: b is paused";
  EXPECT_EQ(check({server("a", false), server("b", true), current.destinations[2]}, true), "allowed");
  // Turning off b loses nothing, as it was paused already and a goes on sending.
  EXPECT_EQ(check({server("a", true), server("b", false), current.destinations[2]}, false), "allowed");
  EXPECT_EQ(check({server("a", true), server("b", true), server("v", false, DestinationCanvas::Vertical)}, false),
            "allowed")
      << "the vertical picture isn't streaming: nothing is lost";
  // Starting a stream on the vertical hub makes that picture live. The proposal that was allowed
  // just above is now refused, with nothing else changed.
  auto vertical = get_or_create_hub(engine_->golive(), "vertical", true);
  golive::hub_begin_stream(*vertical);
  EXPECT_EQ(check({server("a", true), server("b", true), server("v", false, DestinationCanvas::Vertical)}, false),
            "golive_last_destination")
      << "now it is";
  // Ends the stream begun above, so that the hub isn't left streaming when the test finishes.
  golive::hub_end_stream(*vertical);
}

}  // namespace
}  // namespace corvalith::engine

// Frames the engine really sends, checked by ajv against the messages of the
// AsyncAPI document that describe them.
#include <gtest/gtest.h>

#include <fstream>

#include "base/json/json.hpp"
#include "base/json/value.hpp"
#include "engine/bus/frames.hpp"
#include "engine/bus/notice.hpp"
#include "engine/bus/typed_frames.hpp"
#include "server/spec/asyncapi_document.hpp"
#include "server/testing/schema_check.hpp"
#include "store/testing/temp_folder.hpp"

namespace corvalith::server::spec {
namespace {

TEST(FrameEnvelopes, SentFramesMatchTheirMessages) {
  const json::Value doc = build_asyncapi_document();
  // Each message's payload becomes a named schema beside the document's own.
  json::Value wrapper = json::Value::object();
  // The same `components.schemas` path as in the document is kept, so references of the form
  // `#/components/schemas/Name` still resolve inside the wrapper.
  json::Value& schemas = wrapper["components"]["schemas"];
  // This copy has to come before the loops: the assignment replaces the whole object and would
  // wipe out payloads added earlier.
  schemas = doc["components"]["schemas"];
  // The prefix keeps the channels apart. Both have an `event` message, and without `Live_` and
  // `Overlay_` the second would overwrite the first.
  for (const auto& [key, message] : doc["channels"]["live"]["messages"].items()) schemas["Live_" + key] = message["payload"];
  for (const auto& [key, message] : doc["channels"]["overlay"]["messages"].items()) {
    schemas["Overlay_" + key] = message["payload"];
  }
  store::testing::TempFolder folder;
  const auto file = folder.path() / "frames.json";
  // The stream is a temporary, so it is flushed and closed at the end of this statement, before
  // the checker reads the file.
  std::ofstream(file) << json::value_to_text(wrapper);

  engine::Notice notice;
  notice.message = "The microphone came back.";
  notice.key = "mic-link";
  engine::LiveAlert live_alert;
  live_alert.id = "auto_quality";
  live_alert.message = "Lower quality for a while.";
  core::Event event;
  event.id = "ev-1";
  event.platform = core::Platform::Kick;
  const json::Value goals = json::Value::array({json::Value::object()});
  json::Value viewers = json::Value::object();
  viewers["viewers"] = 12;

  // Pairs a schema name from the wrapper with the text of a built frame. Default-built values such
  // as `engine::Notice{}` cover frames with hardly anything filled in.
  const std::vector<std::pair<std::string, std::string>> frames = {
      {"Live_notice", *engine::build_notice_frame(notice)},
      {"Live_notice", *engine::build_notice_frame(engine::Notice{})},
      {"Live_queue", *engine::build_typed_frame("queue", core::AlertQueue{})},
      {"Live_live_alert", *engine::build_live_alert_frame(live_alert)},
      {"Live_smart_mod", *engine::build_smart_mod_frame(core::SmartSuggestion{})},
      {"Live_event", *engine::build_event_record_frame(std::nullopt, event)},
      {"Live_goals", *engine::build_event_frame(7, "goals", goals)},
      {"Overlay_event", *engine::build_event_record_frame(3, event)},
      {"Overlay_state", *engine::build_state_frame(engine::overlay_target::All{}, 9, viewers).frame},
  };
  // Verdicts are matched to frames by position. `EXPECT_EQ` doesn't stop the test, so one run
  // reports each frame that fails, with its text.
  const auto verdicts = testing::check_bodies({file.string(), ""}, frames);
  for (std::size_t i = 0; i < frames.size(); ++i) {
    EXPECT_EQ(verdicts[i], "ok") << frames[i].first << " " << frames[i].second;
  }
}

}  // namespace
}  // namespace corvalith::server::spec

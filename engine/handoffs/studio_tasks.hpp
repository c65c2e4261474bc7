// What the event pipeline hands to the Studio tools: markers for moments, the
// moments lane, chapters after a YouTube stream, the scene for an ad break and
// the scene of an event rule. Each reports its own failures.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "base/async/task.hpp"
#include "core/model/event.hpp"
#include "core/model/moment_kind.hpp"
#include "core/model/platform.hpp"
#include "core/moments/big_moments.hpp"
#include "core/moments/scenes_config.hpp"
#include "engine/engine.hpp"

namespace corvalith::engine {

// One moment of the stream as the moments list keeps it.
struct StreamMoment {
  std::string id;
  std::int64_t at_ms = 0;
  std::string title;
  std::string details;
  // What the moments lane shows beside the text.
  core::MomentKind kind = core::MomentKind::Manual;
  core::Platform platform = core::Platform::Corvalith;
  std::string event_id;
};

class StudioTasks {
 public:
  virtual ~StudioTasks() = default;
  virtual void lane_item_view(EngineRef engine, const StreamMoment& moment) = 0;
  // A big moment the pipeline detected: its marker, and the clip and stream
  // marker the settings ask for.
  virtual async::Task<void> add_moment_marker(EngineRef engine, std::string title, core::MomentKind kind,
                                              core::Platform platform) = 0;
  // The BRB scene on for the break (seconds already clamped to 15..600).
  virtual void brb_on_ads(EngineRef engine, std::uint32_t seconds) = 0;
  // The fired rule (a copy, found at this position of `event_rules`) runs; its
  // run tells `event_rule_finished` (engine/studio/studio_tools.hpp) when it
  // is over, whatever happened.
  virtual void run_event_rule(EngineRef engine, std::size_t position, core::EventRule rule) = 0;
};

// The chapters after a YouTube stream have an owner of their own (the show's
// markers), so that filling it claims none of the tasks above.
class YoutubeChaptersTask {
 public:
  virtual ~YoutubeChaptersTask() = default;
  virtual void add_youtube_chapters_after_stream(EngineRef engine, std::int64_t period_start_ms) = 0;
};

void lane_item_view(EngineRef engine, const StreamMoment& moment);
[[nodiscard]] async::Task<void> add_moment_marker(EngineRef engine, std::string title, core::MomentKind kind,
                                                  core::Platform platform);
void add_youtube_chapters_after_stream(EngineRef engine, std::int64_t period_start_ms);
void brb_on_ads(EngineRef engine, std::uint32_t seconds);
// A live ad break hands its length, clamped, to brb_on_ads; any other event is left alone.
void note_ad_break(EngineRef engine, const core::Event& event);
// False when nobody can run the rule; its running mark is the caller's then.
[[nodiscard]] bool run_event_rule(EngineRef engine, std::size_t position, core::EventRule rule);

}  // namespace corvalith::engine

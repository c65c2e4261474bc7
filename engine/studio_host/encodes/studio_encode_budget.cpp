/*
 * Works out how much encoding going live would need and how much the computer can give, and adds
 * the figures to the JSON the Studio answers. studio_encode_budget checks any settings it was
 * handed, refreshes the cached output report, asks the Studio for its verdict, then estimates a
 * budget from the report and plans the encode groups against it. refresh_studio_output_info keeps
 * the report in the engine's go-live state, so a report read earlier still serves when the Studio
 * gives none. With no report at all, the Studio's answer goes out unchanged.
 */
#include "engine/studio_host/encodes/studio_encode_budget.hpp"

#include <cmath>
#include <utility>

#include "base/json/finite_number.hpp"
#include "base/json/json.hpp"
#include "engine/engine.hpp"
#include "engine/golive/encode_plan_input.hpp"
#include "engine/golive/golive_model.hpp"
#include "engine/studio/studio_tools.hpp"
#include "engine/studio_host/encodes/encode_budget_estimate.hpp"
#include "engine/studio_host/encodes/golive_plan_state.hpp"
#include "engine/studio_host/studio_host_errors.hpp"
#include "engine/studio_host/studio_host_slot.hpp"
#include "golive/direct/direct_target.hpp"
#include "golive/plan/encode_plan.hpp"
#include "golive/plan/encoder_family.hpp"
#include "studio/settings/video_settings_limits.hpp"

namespace corvalith::engine {

BudgetStreams budget_streams(const golive::GoLiveConfig& config) {
  BudgetStreams out;
  for (const auto& d : config.destinations) {
    if (!d.enabled) continue;
    if (d.enhanced) out.enhanced = true;
    // SRT, RIST and WHIP destinations get their own encodes, never the lighter RTMP stream.
    const bool rtmp = !d.url || !golive::direct_kind_of(*d.url);
    // A destination without an address counts as RTMP, so a platform destination with light set
    // asks for the lighter stream, while one on the vertical canvas doesn't.
    if (d.light && d.canvas != golive::DestinationCanvas::Vertical && rtmp) out.light = true;
  }
  return out;
}

namespace {

using json::finite_or_null;

std::string_view status_text(golive::BudgetStatus s) {
  switch (s) {
    case golive::BudgetStatus::Ok: return "ok";
    case golive::BudgetStatus::Limit: return "limit";
    case golive::BudgetStatus::Over: return "over";
    // With no default case, a compiler that checks enum switches can point at a status added
    // later; until then it reads "unknown".
    case golive::BudgetStatus::Unknown: break;
  }
  return "unknown";
}

std::string_view source_text(golive::BudgetSource s) {
  switch (s) {
    case golive::BudgetSource::AppleSilicon: return "apple_silicon";
    case golive::BudgetSource::Bench: return "bench";
    case golive::BudgetSource::NvencDefault: return "nvenc_default";
    case golive::BudgetSource::HwDefault: return "hw_default";
    case golive::BudgetSource::CpuDefault: return "cpu_default";
    case golive::BudgetSource::Unknown: break;
  }
  return "unknown";
}

// Lays unsaved settings over the reported machine: the encoder they choose and the load of
// recording and replay beside the stream.
StudioMachineInfo what_if_machine(const studio::StreamOutputInfo& info, const studio::StudioSettings& settings, bool shared,
                                  std::optional<bool> replay) {
  StudioMachineInfo m = machine_info_of(info);
  // A named encoder wins over the general "software" choice; with neither, the reported encoder
  // stays.
  if (settings.video_encoder) {
    m.encoder = *settings.video_encoder;
  } else if (settings.encoder == "software") {
    m.encoder = "obs_x264";
  }
  // A lossless recording beside a hardware stream runs on the processor, outside this budget.
  const bool counted = golive::encoder_class(m.encoder) || settings.record_quality != "lossless";
  // Megapixels per second: 1280 x 720 at 30 gives 27.6. The cast comes first, so the product is
  // never taken in integers, where it could overflow.
  const double mpx = static_cast<double>(settings.width) * settings.height * settings.fps / 1'000'000.0;
  // Cleared first, so extras already in the reported machine don't add to those of these settings.
  m.extra_mpx_s = 0;
  m.extra_sessions = 0;
  if (counted && !shared && settings.record_when_streaming) {
    m.extra_mpx_s += mpx;
    ++m.extra_sessions;
  }
  // The Studio's word on replay goes before the settings. Recording and replay both on, unshared
  // at 1280 x 720 and 30 fps, make 55.3 megapixels per second and two sessions.
  if (counted && replay.value_or(settings.replay_when_streaming)) {
    m.extra_mpx_s += mpx;
    ++m.extra_sessions;
  }
  // A recording that shares the stream's encode costs no pixels or session, so it is only flagged.
  m.extra_shared = counted && shared && settings.record_when_streaming;
  return m;
}

// Writes into the Studio's answer in place: members not set here stay. The answer must be a JSON
// object, which the caller checks.
void add_plan_figures(json::Value& answer, const EncodeBudget& budget, const golive::EncodePlan& plan) {
  const auto& check = plan.budget;
  const bool known = budget.source != golive::BudgetSource::Unknown;
  // With an unknown budget source the Studio's own level and budget_mpx stay; budget_status is
  // written either way.
  if (known) {
    answer["level"] = std::string(status_text(check.status));
    // JSON has no infinity, so an unlimited budget becomes null, as a missing one does.
    answer["budget_mpx"] = budget.limit_mpx_s && std::isfinite(*budget.limit_mpx_s)
                               ? json::Value(std::round(*budget.limit_mpx_s))
                               : json::Value();
  }
  // One 1080 x 1920 group at 30 fps is 62.208, which goes out as 62.
  double vertical = 0;
  for (const auto& g : plan.groups) {
    if (g.quality.canvas != golive::DestinationCanvas::Vertical) continue;
    vertical += static_cast<double>(g.quality.width) * g.quality.height * g.quality.fps / 1'000'000.0;
  }
  answer["vertical_mpx"] = finite_or_null(std::round(vertical));
  answer["used_mpx_s"] = finite_or_null(check.used_mpx_s);
  answer["limit_mpx_s"] = budget.limit_mpx_s ? finite_or_null(*budget.limit_mpx_s) : json::Value();
  answer["used_sessions"] = check.used_sessions;
  answer["max_sessions"] = budget.max_sessions ? json::Value(*budget.max_sessions) : json::Value();
  answer["budget_source"] = std::string(source_text(budget.source));
  answer["budget_status"] = std::string(status_text(check.status));
  answer["budget_note"] = budget.note ? json::Value(*budget.note) : json::Value();
  answer["group_count"] = plan.groups.size();
}

}  // namespace

async::Task<std::optional<studio::StreamOutputInfo>> refresh_studio_output_info(const Engine& engine) {
  GoLiveState& state = engine.golive();
  auto host = studio_host_or_unavailable(engine);
  if (!host) co_return state.output_info.get();
  auto reporting = (*host)->stream_output_info();
  auto reported = co_await std::move(reporting);
  // A Studio that gives no report leaves the cached one, which is the answer then.
  if (!reported || !*reported) co_return state.output_info.get();
  // Stored as a copy before the next line moves the report out.
  state.output_info.set(**reported);
  co_return std::move(**reported);
}

async::Task<EngineResult<json::Value>> studio_encode_budget(const Engine& engine, std::optional<json::Value> settings) {
  std::optional<studio::StudioSettings> what_if;
  if (settings) {
    auto read = json::from_value<studio::StudioSettings>(*settings);
    if (!read) co_return std::unexpected(EngineError::invalid("settings: " + json::to_text(read.error())));
    // For example, 29 fps is refused here, before the Studio is asked.
    if (auto limits = studio::video_settings_limits(*read); !limits)
      co_return std::unexpected(EngineError::invalid(to_text(limits.error())));
    what_if = std::move(*read);
  }
  // Cloned once, so the flags sent to the Studio and the plan made after the waits come from the
  // same destinations.
  const auto config = golive_config_clone(engine.golive());
  const auto streams = budget_streams(config);
  auto host = studio_host_or_unavailable(engine);
  if (!host) co_return std::unexpected(std::move(host.error()));
  // Named before their waits: g++ 12 mishandles a temporary in a full expression that also suspends.
  auto reporting = refresh_studio_output_info(engine);
  const std::optional<studio::StreamOutputInfo> info = co_await std::move(reporting);
  // This gives the raw settings away; from here on what_if holds the parsed ones.
  auto asking = (*host)->encode_budget(std::move(settings), streams.enhanced, streams.light);
  auto asked = from_host(co_await std::move(asking));
  if (!asked) co_return std::unexpected(std::move(asked.error()));
  json::Value answer = std::move(*asked);
  if (!info) co_return answer;

  bool shared = false;
  std::optional<bool> replay;
  if (answer.is_object()) {
    // The contains check keeps the lookup from adding an empty member to the answer. A missing or
    // non-boolean "shared" counts as false; a missing "replay" stays empty, so the settings
    // decide.
    shared = answer.contains("shared") && answer["shared"].is_boolean() && answer["shared"].get<bool>();
    if (answer.contains("replay") && answer["replay"].is_boolean()) replay = answer["replay"].get<bool>();
  }
  const auto bench = engine.studio().bench();
  const auto machine = what_if ? what_if_machine(*info, *what_if, shared, replay) : machine_info_of(*info);
  const auto budget = estimate_encode_budget(machine, bench, config.auto_quality);
  auto input = plan_input_for_config(engine, config, plan_budget_of(budget));
  // The plan input starts from the engine's own profile, so the unsaved settings are laid over it
  // before planning. The vertical size is passed only while the report has that canvas on.
  if (what_if) {
    apply_settings_profile(input, *what_if,
                           info->vertical_on ? std::optional(std::pair{info->vertical_width, info->vertical_height})
                                             : std::nullopt);
  }
  if (answer.is_object()) add_plan_figures(answer, budget, golive::plan_encode_groups(input));
  co_return answer;
}

}  // namespace corvalith::engine

/*
 * Starts encodes that feed a go-live hub and later retunes them or reports their plan. Opening a
 * group checks the request, drops an entry of the same name that can't be kept, then either shares
 * the running recording's encode or starts an engine output of its own. Only a successful start is
 * stored in state.encode_groups, and that entry owns the output. Bitrate changes and queries find
 * the group there by name, so a group must be open before they have an effect.
 */
#include "studio/host/outputs/encode_group_tasks.hpp"

#include <algorithm>
#include <optional>
#include <string>
#include <utility>

#include "base/log.hpp"
#include "studio/canvas/vertical_canvas.hpp"
#include "studio/document/lookups.hpp"
#include "studio/host/outputs/shared_encode_tasks.hpp"
#include "studio/host/outputs/stream_start_task.hpp"
#include "studio/kinds/encoder_settings.hpp"
#include "studio/lifecycle/encoder_choice.hpp"
#include "studio/lifecycle/studio_texts.hpp"
#include "studio/outputs/own_push.hpp"
#include "studio/own_engine/output_encoder.hpp"
#include "studio/own_engine/output_size.hpp"
#include "studio/own_engine/own_engine.hpp"
#include "ziroraraz/engine/media_engine.hpp"

namespace corvalith::studio {

namespace {

constexpr base::LogTarget kTarget{"corvalith::studio"};

// What a group's encode shows: the program on the main canvas, or the vertical
// canvas's current scene at its own size with its own mix.
struct GroupPicture {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::optional<std::string> vertical_scene;
};

// The encode of the group's picture, its tags into the hub.
std::expected<StudioOutput, std::string> start_group_output(Stage& stage, const golive::EncodeGroup& group,
                                                            const StreamRequest& request,
                                                            std::shared_ptr<golive::MediaHub> hub,
                                                            const GroupPicture& picture) {
  auto engine = running_engine(stage);
  if (!engine) return std::unexpected(to_text(engine.error()));
  const auto canvas = stage.canvas;
  std::uint32_t divisor = 1;
  // An fps of 0 asks for no rate of its own, so the divisor stays 1 and the group runs at the
  // canvas's rate. A rate that yields no divisor is only logged, and the group starts all the
  // same.
  if (group.quality.fps != 0) {
    if (auto d = live_rate_divisor(canvas.frame_rate, group.quality.fps)) {
      divisor = *d;
    } else {
      base::log_warn(kTarget, "an encode group went out at the canvas's frame rate error={} group={} fps={}", d.error(),
                     group.name, group.quality.fps);
    }
  }
  // The header must describe the group's picture, which for a vertical group is not the stage's
  // canvas. The rate stays the canvas's, with the divisor passed beside it.
  const Canvas shown{picture.width, picture.height, canvas.frame_rate};
  // The feed comes before the output because the target needs its sink. It is moved into the
  // StudioOutput once the engine has accepted the start; on a refusal it goes away with this call.
  auto feed = feed_hub(std::move(hub), stream_header(shown, request.encoder, divisor));
  ziroraraz::OutputTarget target{.kind = ziroraraz::OutputTarget::Kind::Stream};
  target.sink = feed->sink();
  ziroraraz::OutputRequest output_request;
  output_request.rate_divisor = divisor;
  apply_output_size(output_request, request.encoder, picture.width, picture.height);
  output_request.sound_kbps = output_sound_kbps(request.encoder);
  if (picture.vertical_scene) {
    // The scene is where the encode begins; with follows_vertical it then moves along when the
    // vertical canvas changes its current scene.
    output_request.scene = picture.vertical_scene;
    output_request.follows_vertical = true;
    output_request.main_track = kVerticalMix;
  } else {
    output_request.extra_qualities = request.qualities;
  }
  auto id = (*engine)->start_output(target, output_request);
  if (!id) return std::unexpected(std::string(kOwnEngineCouldNotStart) + ziroraraz::to_text(id.error()));
  StudioOutput output(*engine, *id, std::move(feed));
  // The output already runs here, so a refused bitrate is worth a warning but doesn't undo the
  // start.
  if (auto set = output.set_bitrate(request.encoder.video_kbps); !set) {
    base::log_warn(kTarget, "an encode group kept the engine's bitrate error={} group={} kbps={}", set.error(),
                   group.name, request.encoder.video_kbps);
  }
  return output;
}

}  // namespace

// The early return for 100 and more keeps auto quality from lifting a group above its plan. Below
// that, 6000 at 50 gives 3000, and 2000 at 10 would be 200 but is raised to 300.
std::uint32_t group_bitrate(std::uint32_t base, std::uint8_t pct) {
  return pct >= 100 ? base : stepped_down_kbps(base, pct);
}

GroupFit group_fit(const golive::EncodeGroup& group, std::uint32_t studio_kbps) {
  if (group.name != golive::kMainEncodeGroup) return {};
  // A fit_kbps that is set counts as fitted even when it equals the Studio's rate: 6000 against
  // 6000 gives fitted with 6000. Without it, only a planned rate strictly below the Studio's does.
  return {.fitted = group.fit_kbps.has_value() || group.quality.kbps < studio_kbps,
          .kbps = group.fit_kbps.value_or(group.quality.kbps)};
}

std::expected<bool, std::string> open_encode_group(StudioState& state, golive::EncodeGroup group,
                                                   std::shared_ptr<golive::MediaHub> hub) {
  // These two refusals come before the map is touched, so a running group of the name survives
  // them.
  if (!state.stage) return std::unexpected(std::string(texts::kStartStudioFirst));
  if (!hub) return std::unexpected(std::string(texts::kGroupWithoutHub));
  auto old = state.encode_groups.find(group.name);
  // An unchanged plan passes over a running group without restarting its encoder;
  // it keeps the hub it was opened with.
  if (old != state.encode_groups.end() && old->second.spec == group && old->second.output.active()) return true;
  // Erasing destroys the old output before a new one starts, so the two never run side by side. It
  // also means that each refusal below leaves nothing under the name.
  if (old != state.encode_groups.end()) state.encode_groups.erase(old);

  const auto settings = state.settings.value_or(studio_settings_default());
  auto request = group_encoder_settings(settings, group);
  GroupPicture picture{state.stage->canvas.width, state.stage->canvas.height, std::nullopt};
  if (golive::vertical_group(group)) {
    const auto vertical = vertical_canvas_view(*state.stage);
    if (!vertical || vertical->current_scene.empty()) return false;
    picture = {vertical->width, vertical->height, vertical->current_scene};
    // The optional holds the reason for a refusal, so a value means the encoder can't be used.
    if (auto refused = check_encoder_support(request.encoder.encoder)) return std::unexpected(std::move(*refused));
  }
  // As for the main stream: going out at once would show what the user holds back.
  if (request.delay_s != 0) return std::unexpected(std::string(texts::kNoStreamDelayYet));

  // Two layers: an empty optional means no way of encoding was chosen yet, while the expected
  // inside tells whether the chosen one started. A failed ride on the recording therefore returns
  // its error and isn't retried with a separate encoder.
  std::optional<std::expected<StudioOutput, std::string>> output;
  // A group of the program at the recording's picture rides on the recording's encode.
  if (!picture.vertical_scene && state.recording && state.recording->active()) {
    const auto fps = group.quality.fps != 0 ? group.quality.fps : state.stage->canvas.frame_rate;
    // A returned text is the reason the recording's encode can't be shared; the output then stays
    // empty and the group gets its own below.
    if (auto apart = recording_apart_now(state, settings, request, fps)) {
      base::log_info(kTarget, "the encode group has its own encoder: {} group={}", *apart, group.name);
    } else {
      output = stream_on_recording_encoder(*state.stage, *state.recording, hub, request.encoder);
    }
  }
  if (!output) output = start_group_output(*state.stage, group, request, std::move(hub), picture);
  if (!*output) return std::unexpected(std::move(output->error()));
  const auto& q = group.quality;
  base::log_info(kTarget, "started encode group directly into Hub group={} width={} height={} fps={} kbps={}",
                 group.name, q.width, q.height, q.fps, q.kbps);
  const auto fit = group_fit(group, settings.video_kbps);
  // The name is copied first because the group itself is moved into the entry's spec in the same
  // call.
  auto name = group.name;
  state.encode_groups.insert_or_assign(std::move(name), RunningGroup{.output = std::move(**output),
                                                                     .spec = std::move(group),
                                                                     .profile = std::move(request),
                                                                     .fitted = fit.fitted,
                                                                     .fitted_kbps = fit.kbps});
  return true;
}

bool set_group_bitrate(StudioState& state, std::string_view name, std::uint8_t pct) {
  auto it = state.encode_groups.find(std::string(name));
  if (it == state.encode_groups.end()) return false;
  auto& group = it->second;
  group.reduced = pct < 100;
  group.quality_pct = pct;
  // Each step starts from the planned rate, which is never overwritten, so steps don't add up:
  // 6000 at 50 gives 3000, and a following 100 gives 6000 again. The untouched spec also lets
  // open_encode_group recognise an unchanged plan after a step.
  const auto kbps = group_bitrate(group.spec.quality.kbps, pct);
  if (auto set = group.output.set_bitrate(kbps); !set) {
    base::log_warn(kTarget, "the engine kept the group's bitrate error={} group={} kbps={}", set.error(), name, kbps);
  } else if (!*set) {
    base::log_info(kTarget, "the group's encoder keeps a fixed quality group={} kbps={}", name, kbps);
  }
  group.profile.encoder.video_kbps = kbps;
  base::log_info(kTarget, "auto quality: group bitrate updated group={} pct={} kbps={}", name, pct, kbps);
  return true;
}

std::optional<golive::EncodeGroupInfo> encode_group_info(const StudioState& state, std::string_view name) {
  auto it = state.encode_groups.find(std::string(name));
  if (it == state.encode_groups.end()) return std::nullopt;
  // This is the quality as planned; a stepped-down bitrate shows only in the entry's profile.
  return it->second.spec.quality;
}

}  // namespace corvalith::studio

/*
 * Lets the recording and the stream use one encode: it works out why the two would need encoders
 * of their own, and starts either one on the engine output the other already has. Both directions
 * return a second StudioOutput built from the running one. The two entry points that take a Stage
 * first compare the output's engine with the stage's, while start_shared_stream makes no such
 * comparison and takes its canvas from the caller. A stream's push is set up before the engine is
 * asked to attach it, so a bad address is refused with the recording untouched.
 */
#include "studio/host/outputs/shared_encode_tasks.hpp"

#include <utility>
#include <variant>

#include "base/log.hpp"
#include "studio/document/lookups.hpp"
#include "studio/host/outputs/encode_budget_answer.hpp"
#include "studio/host/outputs/stream_start_task.hpp"
#include "studio/lifecycle/encoder_choice.hpp"
#include "studio/services/delay_drain.hpp"
#include "ziroraraz/engine/media_engine.hpp"

namespace corvalith::studio {

namespace {

constexpr base::LogTarget kTarget{"corvalith::studio"};
constexpr std::string_view kNotARunningRecording = "Only a running recording's encoder can be shared with a stream.";

// Whether the record's engine output runs in the engine the stage holds now; a
// collection switched since holds another.
bool runs_in_stage_engine(Stage& stage, const StudioOutput& output) {
  if (!output.engine()) return false;
  // The read can come back empty and so can the engine it holds; both count as not running here.
  // The last test compares the engine handles themselves, so a stage of the same collection text
  // but with another engine doesn't match.
  auto engine = stage.engine.read();
  return engine && **engine && **engine == output.engine();
}

}  // namespace

std::optional<std::string> recording_apart_now(StudioState& state, const StudioSettings& settings,
                                               const StreamRequest& stream, std::uint32_t stream_fps) {
  const bool split = state.stage && stream_and_recording_differ(*state.stage);
  const auto recording = stream_output_params(settings, state.stream_adjustments);
  // Only this copy gets stream_fps. With a canvas at 60 and a stream asked for at 30, the
  // comparison sees 30 in the settings and 60 as the picture rate.
  auto stream_settings = settings;
  stream_settings.fps = stream_fps;
  const auto picture_fps = state.stage ? state.stage->canvas.frame_rate : settings.fps;
  return recording_apart_for(stream_settings, stream.encoder, recording, split, !stream.qualities.empty(), stream.vod,
                             picture_fps);
}

std::expected<StudioOutput, std::string> start_shared_stream(StudioOutput& recording,
                                                             SharedStreamDestination destination,
                                                             const EncoderSettings& encoder, const Canvas& canvas) {
  // The part is tested as well as the file and the activity, because a stream record on the very
  // same engine output must not pass as a recording.
  if (!recording.engine() || recording.engine_part() != StudioOutput::EnginePart::Recording ||
      recording.file().empty() || !recording.active()) {
    return std::unexpected(std::string(kNotARunningRecording));
  }
  auto header = stream_header(canvas, encoder, 1);
  std::unique_ptr<OwnPush> push;
  // The server branch can fail on its settings and returns before anything is attached; the hub
  // branch has no failure of its own.
  if (auto* server = std::get_if<PushSettings>(&destination)) {
    auto started = start_own_push(*server, std::move(header));
    if (!started) return std::unexpected(std::move(started.error()));
    push = std::move(*started);
  } else {
    // Moving the hub pointer out leaves the variant on the same alternative, so the later
    // holds_alternative test still tells a server from a hub.
    push = feed_hub(std::move(std::get<std::shared_ptr<golive::MediaHub>>(destination)), std::move(header));
  }
  const auto& engine = recording.engine();
  // A push that goes here ends the hub's stream it began.
  if (auto attached = engine->attach_stream(recording.id(), push->sink()); !attached) {
    return std::unexpected(std::string(kOwnEngineCouldNotStart) + ziroraraz::to_text(attached.error()));
  }
  // An older stream's delayed tail would reach the server behind this one's start.
  if (std::holds_alternative<PushSettings>(destination)) cut_draining_delays();
  auto stream = StudioOutput::stream_on(recording, std::move(push));
  // The stream is already attached here, so a refused bitrate is only logged and the stream is
  // returned running at the rate in use.
  if (auto set = stream.set_bitrate(encoder.video_kbps); !set) {
    base::log_warn(kTarget, "the shared encode kept the recording's bitrate error={} kbps={}", set.error(),
                   encoder.video_kbps);
  }
  base::log_info(kTarget, "the stream shares the recording's encoder");
  return stream;
}

std::expected<StudioOutput, std::string> stream_on_recording_encoder(Stage& stage, StudioOutput& recording,
                                                                     SharedStreamDestination destination,
                                                                     const EncoderSettings& encoder) {
  if (!runs_in_stage_engine(stage, recording)) {
    return std::unexpected(std::string("The recording runs in another collection."));
  }
  return start_shared_stream(recording, std::move(destination), encoder, stage.canvas);
}

std::expected<StudioOutput, std::string> record_on_stream_encoder(Stage& stage, StudioOutput& stream,
                                                                  const std::filesystem::path& file) {
  // The engine is compared before the part, so a plain recording from another stage is answered
  // with the collection sentence, not the one about streams.
  if (!runs_in_stage_engine(stage, stream))
    return std::unexpected(std::string("The stream runs in another collection."));
  if (stream.engine_part() != StudioOutput::EnginePart::Stream) {
    return std::unexpected(std::string("Only a running stream's encoder can be shared with a recording."));
  }
  if (auto started = stream.engine()->share_recording_encoder(stream.id(), file.string()); !started) {
    return std::unexpected(ziroraraz::to_text(started.error()));
  }
  base::log_info(kTarget, "the recording shares the stream's encoder file={}", file.string());
  return StudioOutput::recording_on(stream, file);
}

}  // namespace corvalith::studio

// The operations on a running output: the engine finds the output by id under its
// lock, hands the outputs what the frame has waiting when the change needs it, then
// runs the change on the output's own thread (after the pictures already queued for
// it) with the lock released, so a slow encoder or disk never holds up a frame. The
// engine's record of the output, the status board and the keep-awake mark follow.
#include <algorithm>
#include <chrono>
#include <future>

#include "base/log.hpp"
#include "ziroraraz/encode/bitrate_step.hpp"
#include "ziroraraz/encode/output_hub.hpp"
#include "ziroraraz/encode/recording/recording_lifecycle.hpp"
#include "ziroraraz/encode/video_encoder_open.hpp"
#include "ziroraraz/engine/sound/audio_lists.hpp"
#include "ziroraraz/engine/frame/engine_frame.hpp"
#include "ziroraraz/engine/media_engine.hpp"
#include "ziroraraz/power/keep_awake.hpp"

namespace corvalith::ziroraraz {
namespace {

constexpr base::LogTarget kTarget{"ziroraraz::engine"};

using Outcome = std::expected<void, EngineError>;

EngineError not_found(OutputId id, bool short_text) {
  return message_error(short_text ? std::string("no such output") : "there's no output " + std::to_string(id));
}

std::string no_scene(const std::string& name) { return "there's no scene called \"" + name + "\""; }

// The output's taps: its picture's, then its extra qualities'.
template <typename F>
void for_each_tap(EngineState& state, OutputId id, F&& f) {
  for (auto& tap : state.frame_taps) {
    if (tap.id == id) f(tap);
  }
}

}  // namespace

struct MediaEngine::OutputWork {
  bool drain = false;
  bool short_not_found = false;  // "no such output" in place of "there's no output N"
  bool refresh = true;
  bool keep_awake = false;
  // Checked on the engine's record under the lock, before the work.
  std::function<Outcome(const OutputRecord&)> check;
  // Runs on the output's thread with a copy of the engine's record; what it leaves
  // in the record is kept.
  std::function<Outcome(OutputPipeline&, PacketSink&, OutputRecord&)> work;
};

void MediaEngine::apply_keep_awake(std::optional<KeepAwakeMark> mark) {
  if (!mark) return;
  std::lock_guard guard(shared_->keep_awake_lock);
  // Two operations can release the engine's lock in one order and get here in the
  // other: the older mark is the stale one.
  if (mark->epoch <= shared_->keep_awake_applied) return;
  shared_->keep_awake_applied = mark->epoch;
  keep_awake_->update(mark->active);
  if (shared_->services.keep_awake) shared_->services.keep_awake(mark->epoch, mark->active);
}

Outcome MediaEngine::on_running_output(OutputId id, const OutputWork& how) {
  OutputRecord record;
  {
    std::lock_guard guard(shared_->lock);
    if (how.drain) drain_frame_jobs(*shared_);
    const auto it = shared_->state.outputs.find(id);
    if (it == shared_->state.outputs.end()) return std::unexpected(not_found(id, how.short_not_found));
    if (how.check) {
      if (auto ok = how.check(it->second); !ok) return ok;
    }
    record = it->second;
  }
  auto output = outputs_->find(id);
  if (!output) return std::unexpected(not_found(id, how.short_not_found));
  Outcome result = std::unexpected(not_found(id, how.short_not_found));
  const bool ran = output->on_output([&](OutputPipeline& p, PacketSink& sink) {
    result = how.work(p, sink, record);
    record.records_file = records_a_file(p);
  });
  if (!ran) return std::unexpected(not_found(id, how.short_not_found));

  std::optional<KeepAwakeMark> mark;
  {
    std::lock_guard guard(shared_->lock);
    auto& st = shared_->state;
    if (auto it = st.outputs.find(id); it != st.outputs.end()) {
      record.canvas.audience = record.role;
      it->second = record;
      for_each_tap(st, id, [&](FrameTap& tap) { tap.spec.audience = record.role; });
    }
    if (how.refresh) refresh_status_board(*shared_);
    if (how.keep_awake) mark = update_keep_awake_mark(st);
  }
  apply_keep_awake(mark);
  return result;
}

EngineResult<ReplaySnapshot> MediaEngine::save_replay(OutputId id) {
  std::optional<ReplaySnapshot> snapshot;
  OutputWork how;
  how.work = [&](OutputPipeline& p, PacketSink&, OutputRecord&) -> Outcome {
    snapshot = snapshot_replay(p);
    if (!snapshot) return std::unexpected(message_error("the replay buffer has nothing kept yet"));
    return {};
  };
  if (auto done = on_running_output(id, how); !done) return std::unexpected(done.error());
  return std::move(*snapshot);
}

Outcome MediaEngine::split_recording(OutputId id, const std::string& next_path) {
  OutputWork how{.drain = true, .keep_awake = true};
  how.work = [&](OutputPipeline& p, PacketSink&, OutputRecord&) { return queue_next_file(p, next_path); };
  return on_running_output(id, how);
}

Outcome MediaEngine::add_chapter_mark(OutputId id, const std::string& title) {
  OutputWork how{.drain = true, .keep_awake = true};
  how.work = [&](OutputPipeline& p, PacketSink&, OutputRecord&) { return add_recording_chapter(p, title); };
  return on_running_output(id, how);
}

Outcome MediaEngine::pause_recording(OutputId id, bool pause) {
  OutputWork how{.drain = true, .short_not_found = true};
  how.work = [&](OutputPipeline& p, PacketSink&, OutputRecord& r) -> Outcome {
    pause_output(p, pause, r.kind == OutputKind::Stream, shared_->clock->now_ns());
    return {};
  };
  return on_running_output(id, how);
}

EngineResult<bool> MediaEngine::set_output_bitrate(OutputId id, std::uint32_t kbps) {
  bool taken = false;
  OutputWork how;
  how.work = [&](OutputPipeline& p, PacketSink&, OutputRecord&) -> Outcome {
    auto asked = request_encoder_bitrate(p.video, kbps);
    if (!asked) return std::unexpected(asked.error());
    taken = *asked;
    return {};
  };
  if (auto done = on_running_output(id, how); !done) return std::unexpected(done.error());
  return taken;
}

Outcome MediaEngine::end_output_recording(OutputId id) {
  OutputWork how{.drain = true, .keep_awake = true};
  how.work = [](OutputPipeline& p, PacketSink&, OutputRecord&) { return stop_pipeline_recording(p); };
  return on_running_output(id, how);
}

Outcome MediaEngine::end_output_stream(OutputId id) {
  OutputWork how{.drain = true, .short_not_found = true, .refresh = false, .keep_awake = true};
  how.work = [](OutputPipeline& p, PacketSink& sink, OutputRecord& r) -> Outcome {
    // The sink goes even when nothing is left to record: the caller stops the output.
    sink = {};
    r.kind = OutputKind::Record;
    r.role = 2;
    if (!records_a_file(p)) return std::unexpected(message_error("the output had no recording left to go on with"));
    return {};
  };
  return on_running_output(id, how);
}

Outcome MediaEngine::share_recording_encoder(OutputId id, const std::string& path) {
  OutputWork how{.drain = true, .keep_awake = true};
  how.work = [&](OutputPipeline& p, PacketSink&, OutputRecord&) { return start_recording_on_output(p, path); };
  return on_running_output(id, how);
}

Outcome MediaEngine::attach_stream(OutputId id, PacketSink sink) {
  OutputWork how{.drain = true, .short_not_found = true, .refresh = false, .keep_awake = true};
  how.check = [](const OutputRecord& r) -> Outcome {
    if (r.kind != OutputKind::Record) return std::unexpected(message_error("only a recording can take a stream on"));
    return {};
  };
  how.work = [&](OutputPipeline& p, PacketSink& current, OutputRecord& r) -> Outcome {
    if (!p.extra_sound.empty() || !p.extra_qualities.empty()) {
      return std::unexpected(message_error("a stream joins only an output with one sound track and one picture"));
    }
    // The stream's time line starts at its first key frame; the file goes on.
    join_stream(p);
    current = std::move(sink);
    r.kind = OutputKind::Stream;
    r.role = 1;
    return {};
  };
  return on_running_output(id, how);
}

void MediaEngine::set_vertical_scene(std::optional<std::string> scene) {
  std::lock_guard guard(shared_->lock);
  auto& st = shared_->state;
  if (st.vertical_scene == scene) return;
  st.vertical_scene = std::move(scene);
  // The outputs of the vertical canvas show its new scene from the next frame; with
  // the canvas off they keep the last one until they are stopped.
  if (st.vertical_scene && st.scenes.contains(*st.vertical_scene)) {
    const bool any = std::ranges::any_of(st.outputs, [](const auto& o) { return o.second.follows_vertical; });
    if (any) drain_frame_jobs(*shared_);
    for (auto& [id, record] : st.outputs) {
      if (!record.follows_vertical) continue;
      record.canvas.scene = st.vertical_scene;
      for_each_tap(st, id, [&](FrameTap& tap) { tap.spec.scene = st.vertical_scene; });
    }
  }
  sync_audio_lists(*shared_);
}

Outcome MediaEngine::set_output_scene(OutputId id, std::optional<std::string> scene) {
  std::lock_guard guard(shared_->lock);
  auto& st = shared_->state;
  if (scene && !st.scenes.contains(*scene)) return std::unexpected(message_error(no_scene(*scene)));
  auto it = st.outputs.find(id);
  if (it != st.outputs.end() && it->second.canvas.scene == scene) return {};
  drain_frame_jobs(*shared_);
  it = st.outputs.find(id);
  if (it == st.outputs.end()) return std::unexpected(not_found(id, false));
  it->second.canvas.scene = scene;
  for_each_tap(st, id, [&](FrameTap& tap) { tap.spec.scene = scene; });
  sync_audio_lists(*shared_);
  return {};
}

Outcome MediaEngine::change_stream_picture(OutputId id, std::uint32_t width, std::uint32_t height,
                                           std::uint32_t rate_divisor, const VideoEncoderSettings& video) {
  if (width == 0 || height == 0 || width % 2 != 0 || height % 2 != 0 || rate_divisor == 0) {
    return std::unexpected(message_error("a stream's picture needs even sides and a rate divisor of 1 or more"));
  }
  auto check = [&](const EngineState& st) -> Outcome {
    const auto it = st.outputs.find(id);
    if (it == st.outputs.end()) return std::unexpected(not_found(id, true));
    if (it->second.kind != OutputKind::Stream) {
      return std::unexpected(message_error("only a stream's picture can change while it runs"));
    }
    if (it->second.extra_qualities != 0 || !it->second.canvas.extra_qualities.empty()) {
      return std::unexpected(message_error(
          "a stream sending several qualities (Twitch Enhanced Broadcasting) can't change its picture while live"));
    }
    return {};
  };
  CanvasRate canvas;
  {
    std::lock_guard guard(shared_->lock);
    if (auto ok = check(shared_->state); !ok) return ok;
    canvas = shared_->state.canvas;
  }
  // The new encoder can take seconds to start: the engine goes on meanwhile.
  const auto settings = output_video_settings(video, width, height, canvas, rate_divisor);
  auto next = open_output_video_encoder(settings);
  if (!next) return std::unexpected(next.error());
  auto output = outputs_->find(id);
  if (!output) return std::unexpected(not_found(id, true));
  Outcome swapped = std::unexpected(not_found(id, true));
  auto slot = std::make_shared<EncoderSlot>(std::move(*next));
  CanvasSpec before;
  OutputScaling scaling_before;
  std::optional<std::future<void>> done;
  {
    // The swap is queued and the tap changed under one hold of the lock: every picture
    // of the old size reaches the old encoder, every one of the new size the new one.
    std::lock_guard guard(shared_->lock);
    auto& st = shared_->state;
    if (auto ok = check(st); !ok) return ok;
    drain_frame_jobs(*shared_);
    done = output->post([&swapped, slot](OutputPipeline& p, PacketSink& sink) {
      auto last = replace_output_encoder(p, std::move(*slot));
      if (!last) {
        swapped = std::unexpected(last.error());
        return;
      }
      if (sink) {
        for (const auto& tag : *last) sink(tag);
      }
      swapped = {};
    });
    if (!done) return swapped;
    auto& record = st.outputs.at(id);
    before = record.canvas;
    scaling_before = record.scaling;
    record.scaling = scaling_after_picture_change(record, st.params.width, st.params.height, width, height);
    record.canvas.width = width;
    record.canvas.height = height;
    record.canvas.rate_divisor = rate_divisor;
    for_each_tap(st, id, [&](FrameTap& tap) { tap.spec = record.canvas; });
  }
  done->wait();
  if (!swapped) {
    std::lock_guard guard(shared_->lock);
    auto& st = shared_->state;
    if (auto it = st.outputs.find(id); it != st.outputs.end()) {
      it->second.canvas = before;
      it->second.scaling = scaling_before;
    }
    for_each_tap(st, id, [&](FrameTap& tap) { tap.spec = before; });
    return swapped;
  }
  base::log_info(kTarget, "a stream's picture changed while live width={} height={} every={} kbps={}", width, height,
                 rate_divisor, settings.kbps);
  return {};
}

std::optional<std::string> MediaEngine::output_failure_text(OutputId id) {
  auto output = outputs_->find(id);
  if (!output) return std::nullopt;
  return output->failure_text();
}

std::optional<RecordingProgress> MediaEngine::recording_progress(OutputId id) {
  auto output = outputs_->find(id);
  if (!output) return std::nullopt;
  return output->recording_progress();
}

std::optional<float> MediaEngine::output_encode_ms(OutputId id) {
  auto output = outputs_->find(id);
  if (!output) return std::nullopt;
  return output->last_encode_ms();
}

}  // namespace corvalith::ziroraraz

/*
 * Moves pictures and sound offered by other threads onto one thread per output, which alone drives
 * the pipeline from `start` until `finish` has joined it. Callers copy their data into queues
 * under `lock` and wake the thread; `run` takes due jobs first, then the earlier of the front
 * picture and the front sound block, and hands the resulting tags to the sink. A main picture that
 * fails goes through the retry bookkeeping in `failures`, while a sound error ends the encoding at
 * once. A stop refuses new pictures and sound, but what is queued is still worked off before the
 * pipeline is finished.
 */
#include "ziroraraz/encode/engine_output.hpp"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <future>
#include <mutex>
#include <string>
#include <vector>

#include "base/async/thread_name.hpp"
#include "base/log.hpp"
#include "ziroraraz/clock.hpp"
#include "ziroraraz/encode/encode_skips.hpp"
#include "ziroraraz/encode/output_failures.hpp"
#include "ziroraraz/encode/recording/recording_lifecycle.hpp"
#include "ziroraraz/encode/vst_filter_settings.hpp"

namespace corvalith::ziroraraz {
namespace {

constexpr base::LogTarget kTarget{"ziroraraz::encode"};

std::string upper(std::string s) {
  // The unsigned char parameter matters: std::toupper is undefined for negative values, which a
  // plain char can hold.
  std::ranges::transform(s, s.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return s;
}

// Position of a name in a fixed table, matched exactly; an unknown name gives none, so the setting
// stays unset.
template <std::size_t N>
std::optional<std::uint8_t> index_of(const std::string_view (&names)[N], const std::string& name) {
  for (std::size_t i = 0; i < N; ++i) {
    if (names[i] == name) return static_cast<std::uint8_t>(i);
  }
  return std::nullopt;
}

struct QueuedPicture {
  Nv12Frame frame;
  std::uint64_t time_ns = 0;
  std::size_t quality = 0;  // 0 the main picture, n the n-th extra quality's
};
struct PipelineJob {
  std::function<void(OutputPipeline&, PacketSink&)> work;
  // The value `pictures_taken` must reach before the job may run, which puts the job behind the
  // pictures queued ahead of it.
  std::uint64_t after_pictures = 0;
  std::promise<void> done;
};
struct QueuedSound {
  std::size_t track = 0;
  std::vector<float> samples;
  std::uint64_t time_ns = 0;
};

}  // namespace

VideoEncodeSettings output_video_settings(const VideoEncoderSettings& engine, std::uint32_t width, std::uint32_t height,
                                          CanvasRate canvas, std::uint32_t rate_divisor) {
  VideoEncodeSettings v;
  const auto mode = upper(engine.rate_control);
  // Any other text, an empty one included, ends up as constant bitrate.
  v.rate_control = mode == "VBR"                                        ? RateControl::Vbr
                   : mode == "CRF"                                      ? RateControl::Crf
                   : mode == "CQP" || mode == "CQ" || mode == "QUALITY" ? RateControl::Quality
                                                                        : RateControl::Cbr;
  v.kbps = engine.bitrate_kbps;
  // One engine number feeds two scales that run in opposite directions: 0 gives crf 0 and quality
  // 1.0, 51 or more gives crf 51 and quality 0.0.
  const auto level = std::min<std::uint32_t>(engine.quality, 51);
  v.crf = static_cast<std::uint8_t>(level);
  v.quality = 1.0F - static_cast<float>(level) / 51.0F;
  v.software = engine.software;
  v.keyframe_s = engine.keyframe_s;
  v.profile = static_cast<std::uint8_t>(parse_video_profile(engine.profile));
  v.preset = index_of(kX264Presets, engine.preset);
  v.tune = index_of(kX264Tunes, engine.tune);
  v.width = width;
  v.height = height;
  // Only the numerator is divided: 60/1 with divisor 2 becomes 30/1. A divisor of 0 counts as 1.
  v.fps_num = std::max<std::uint32_t>(canvas.rate_num / std::max<std::uint32_t>(rate_divisor, 1), 1);
  v.fps_den = canvas.rate_den;
  return v;
}

SoundEncodeSettings output_sound_settings(const AudioEncoderSettings& engine, std::optional<std::uint32_t> kbps) {
  SoundEncodeSettings s;
  s.rate = engine.sample_rate_hz;
  // Without a bitrate of its own the output keeps the default that SoundEncodeSettings starts
  // with.
  if (kbps) s.kbps = *kbps;
  return s;
}

// Shared by the RunningOutput and its thread. `lock` guards the queues, `spare`, `pictures_taken`
// and the two end flags; the atomics are read without it.
struct RunningOutput::State {
  std::mutex lock;
  std::condition_variable wake;
  std::deque<QueuedPicture> pictures;
  std::deque<QueuedSound> sound;
  std::vector<Nv12Frame> spare;  // picture buffers back from the encoder, reused
  std::deque<PipelineJob> jobs;
  // Counts pictures taken off the queue, even those then left out or dropped after a failure, so a
  // job waiting for a position is always reached.
  std::uint64_t pictures_taken = 0;
  // `stopping` closes the output to pictures and sound; `ended` is set later by the thread and
  // closes it to jobs, so jobs posted in between still run.
  bool stopping = false;
  bool ended = false;
  std::atomic<bool> failed{false};
  std::atomic<std::uint64_t> queue_left_out{0};
  std::atomic<std::uint64_t> encoder_left_out{0};
  std::atomic<std::uint64_t> fed{0};
  std::atomic<float> encode_ms{0};
  std::optional<std::string> failure_text;    // under `lock`
  std::optional<RecordingProgress> progress;  // under `lock`

  // The thread's own, until it is joined.
  OutputPipeline pipeline;
  PacketSink sink;
  std::optional<EngineError> failure;
  OutputFailures failures;
  std::atomic<OutputId> id{0};
  std::vector<bool> quality_failed;  // the thread's own
  std::size_t picture_room = kOutputPictureQueue;
  std::uint64_t dropped_frame_time = 0;  // a frame whose main picture was left out, under `lock`

  // Read by the Studio between pictures, so it never waits on the encoder.
  void publish_progress() {
    // Worked out before the lock is taken, so a reader of `progress` waits for no more than the
    // move.
    auto now = ziroraraz::recording_progress(pipeline);
    std::lock_guard g(lock);
    progress = std::move(now);
  }

  // A sink that throws loses that one tag and the rest still go out; an exception leaving the
  // thread would end the process.
  void hand_on(const std::vector<StreamTag>& tags) {
    if (!sink) return;
    for (const auto& tag : tags) {
      try {
        sink(tag);
      } catch (...) {
        base::log_error(kTarget, "an output's stream sink failed kind={} ms={}", tag.kind, tag.timestamp_ms);
      }
    }
  }

  // Final for this output: `run` keeps emptying its queues but encodes nothing more. The text is
  // stored before the flag is raised, so whoever sees `failed` finds a reason.
  void fail(EngineError error) {
    base::log_error(kTarget, "an output stopped encoding error={}", engine_error_text(error));
    {
      std::lock_guard g(lock);
      failure_text = engine_error_text(error);
    }
    failure = std::move(error);
    failed.store(true);
  }

  // One more failure of the encoder: made again after a wait, or the output is given up.
  void note_failure(const EngineError& error) {
    // A returned text means the output is given up; otherwise the next picture comes back through
    // `encode` and its check of `retry_at`.
    if (auto gone = record_output_failure(failures, id.load(), monotonic_now_ns(), engine_error_text(error))) {
      fail(message_error(*gone));
    }
  }

  void encode(const QueuedPicture& q) {
    if (failures.retry_at) {
      // Pictures that come while the encoder waits to be made again are left out.
      if (monotonic_now_ns() < *failures.retry_at) {
        queue_left_out++;
        count_encode_skips(1);
        return;
      }
      // The new encoder is made when a picture arrives after the wait, not by a timer, and that
      // same picture is then encoded. A failed attempt counts as one more failure.
      if (auto again = rebuild_output_encoder(pipeline); !again) return note_failure(again.error());
      failures.retry_at.reset();
      base::log_info(kTarget, "an output's encoder was made again; it goes on output={}", id.load());
    }
    const Nv12PictureView view{q.frame.y, q.frame.uv, q.frame.width, q.frame.width};
    if (q.quality != 0) return encode_quality(q, view);
    auto tags = encode_pipeline_frame(pipeline, view, q.time_ns);
    // FFmpeg's own pace, smoothed by its input writer: handing it a picture never waits.
    if (pipeline.video.encoder) encode_ms.store(encoder_input_ms(pipeline.video.encoder->main));
    if (!tags) return note_failure(tags.error());
    fed++;
    // The encoder's count is a running total, so only its growth goes to the process-wide counter:
    // from 3 to 5 adds 2. The comparison keeps the unsigned difference from wrapping.
    const std::uint64_t skipped = pipeline.video.encoder ? pipeline.video.encoder->skipped : 0;
    if (const auto before_skipped = encoder_left_out.exchange(skipped); skipped > before_skipped) {
      count_encode_skips(skipped - before_skipped);
    }
    hand_on(*tags);
  }

  // An extra quality's picture, at its main picture's time; a quality whose encoder
  // fails is left out of the stream from then on, the others go on.
  void encode_quality(const QueuedPicture& q, const Nv12PictureView& view) {
    // Quality 1 is the first extra one, at index 0; numbers beyond the pipeline's extra qualities
    // are ignored.
    const auto index = q.quality - 1;
    if (index >= quality_failed.size() || quality_failed[index]) return;
    auto tags = encode_quality_frame(pipeline, index, view, q.time_ns);
    if (!tags) {
      quality_failed[index] = true;
      base::log_warn(kTarget, "a quality left out of the stream output={} quality={} error={}", id.load(), q.quality,
                     engine_error_text(tags.error()));
      return;
    }
    hand_on(*tags);
  }

  // Track 0 is the main sound and track 2 is extra track 1. There is no retry here, and sound is
  // still fed while the picture encoder waits to be made again.
  void feed(const QueuedSound& q) {
    auto tags = q.track == 0 ? feed_main_sound(pipeline, q.samples, q.time_ns)
                             : feed_track_sound(pipeline, q.track - 1, q.samples, q.time_ns);
    if (!tags) return fail(tags.error());
    hand_on(*tags);
  }

  void run() {
    for (;;) {
      std::optional<QueuedPicture> picture;
      std::optional<QueuedSound> block;
      std::optional<PipelineJob> job;
      {
        std::unique_lock g(lock);
        // Sound waits for the first picture, which sets the output's time origin: the
        // mix runs ahead of the card's read-backs, and sound fed before it would be lost.
        wake.wait(g, [&] {
          return stopping || !pictures.empty() || (!sound.empty() && pictures_taken > 0) || !jobs.empty();
        });
        // With nothing queued, only `stopping` can have ended the wait. `ended` is set under the
        // lock that `post` checks it under, so a job is either queued in time to run or refused.
        if (pictures.empty() && sound.empty() && jobs.empty()) {
          ended = true;
          break;
        }
        // Looking at the front job is enough: positions never decrease from one job to the next,
        // since pictures leave the queue only by being taken.
        if (!jobs.empty() && jobs.front().after_pictures <= pictures_taken) {
          job = std::move(jobs.front());
          jobs.pop_front();
        }
      }
      if (job) {
        // Runs without the lock, so callers can go on offering while the job works. Progress is
        // published before the promise is kept, so a waiting caller reads the state its job left.
        job->work(pipeline, sink);
        publish_progress();
        job->done.set_value();
        continue;
      }
      {
        std::unique_lock g(lock);
        // Before the first picture sound is held back, but once stopping it is taken anyway, or
        // the loop could never empty its queues and end.
        if (pictures.empty() && (sound.empty() || (pictures_taken == 0 && !stopping))) continue;
        // The earlier of the two goes first, so both reach the pipeline in time order.
        const bool take_picture =
            !pictures.empty() && (sound.empty() || pictures.front().time_ns <= sound.front().time_ns);
        // A block at 990 ms goes before a picture at 1000 ms; at equal times the picture goes
        // first.
        if (take_picture) {
          picture = std::move(pictures.front());
          pictures.pop_front();
          ++pictures_taken;
        } else {
          block = std::move(sound.front());
          sound.pop_front();
        }
      }
      // After a failure items are still taken and dropped, so waiting jobs get their turn and
      // `finish` can return.
      if (!failed.load()) {
        if (picture) encode(*picture);
        if (block) feed(*block);
        if (picture) publish_progress();
      }
      if (picture) {
        std::lock_guard g(lock);
        // Returned buffers keep their capacity, which saves `offer_picture` an allocation; the cap
        // bounds the memory held.
        if (spare.size() < picture_room) spare.push_back(std::move(picture->frame));
      }
    }
    // Done after a failure too, so the encoders and the file are closed either way.
    auto last = finish_output_pipeline(std::move(pipeline));
    if (!last) {
      // An earlier failure is kept, as it is the one `finish` reports.
      if (!failure) failure = last.error();
      {
        std::lock_guard g(lock);
        if (!failure_text) failure_text = engine_error_text(last.error());
      }
      base::log_error(kTarget, "an output couldn't be finished error={}", engine_error_text(last.error()));
      return;
    }
    hand_on(*last);
  }
};

EngineResult<std::unique_ptr<RunningOutput>> RunningOutput::start(OutputPipeline pipeline, PacketSink sink) {
  std::unique_ptr<RunningOutput> out(new RunningOutput());
  out->state_ = std::make_shared<State>();
  // The extra qualities must be counted before the pipeline is moved into the state below.
  out->state_->quality_failed.assign(pipeline.extra_qualities.size(), false);
  // Each quality adds a full queue's worth of room: with two extra ones, 8 * 3 = 24 pictures.
  out->state_->picture_room = kOutputPictureQueue * (1 + pipeline.extra_qualities.size());
  out->state_->pipeline = std::move(pipeline);
  out->state_->sink = std::move(sink);
  try {
    // The thread holds its own reference to the state and none to the RunningOutput.
    out->thread_ = std::thread([state = out->state_] {
      async::name_current_thread("corvalith-output");
      state->run();
    });
  } catch (const std::system_error& e) {
    // The pipeline is still the state's: finish it here so no encoder is left behind.
    (void)finish_output_pipeline(std::move(out->state_->pipeline));
    return std::unexpected(message_error(std::string("the output's thread didn't start (") + e.what() + ")"));
  }
  return out;
}

RunningOutput::~RunningOutput() {
  // Destroying a std::thread that is still joinable would end the process. The result is dropped
  // here, so call `finish` first to learn of a failure.
  if (thread_.joinable()) (void)finish();
}

void RunningOutput::offer_picture(const Nv12Frame& picture, std::uint64_t frame_time_ns, std::size_t quality) {
  auto& s = *state_;
  std::unique_lock g(s.lock);
  if (s.stopping || s.failed.load()) return;
  // A frame's extra qualities go with its main picture, or not at all.
  if (quality != 0 && s.dropped_frame_time == frame_time_ns) return;
  // Only a main picture is counted when it is left out; its time is remembered so that the frame's
  // extra qualities are turned away as well.
  if (s.pictures.size() >= s.picture_room) {
    if (quality == 0) {
      s.queue_left_out++;
      count_encode_skips(1);
      s.dropped_frame_time = frame_time_ns;
    }
    return;
  }
  QueuedPicture q;
  if (!s.spare.empty()) {
    q.frame = std::move(s.spare.back());
    s.spare.pop_back();
  }
  g.unlock();
  // The copy is made outside the output's lock; the engine's lock is the caller's.
  q.frame.y.assign(picture.y.begin(), picture.y.end());
  q.frame.uv.assign(picture.uv.begin(), picture.uv.end());
  q.frame.width = picture.width;
  q.frame.height = picture.height;
  q.time_ns = frame_time_ns;
  q.quality = quality;
  g.lock();
  s.pictures.push_back(std::move(q));
  g.unlock();
  // One wake-up is enough, as the output's thread is the only one that waits on `wake`.
  s.wake.notify_one();
}

void RunningOutput::offer_sound(std::size_t track, std::span<const float> samples, std::uint64_t block_time_ns) {
  auto& s = *state_;
  {
    std::lock_guard g(s.lock);
    if (s.stopping || s.failed.load()) return;
    if (s.sound.size() >= kOutputSoundQueue) {
      // Before the first picture the newest sound is the one its time origin keeps.
      if (s.pictures_taken > 0 || !s.pictures.empty()) return;
      s.sound.pop_front();
    }
    s.sound.push_back(QueuedSound{track, std::vector<float>(samples.begin(), samples.end()), block_time_ns});
  }
  s.wake.notify_one();
}

bool RunningOutput::on_pipeline(std::function<void(OutputPipeline&)> work) {
  return on_output([work = std::move(work)](OutputPipeline& p, PacketSink&) { work(p); });
}

bool RunningOutput::on_output(std::function<void(OutputPipeline&, PacketSink&)> work) {
  auto done = post(std::move(work));
  if (!done) return false;
  // Must not be called from the output's own thread: the job it waits for could then never run.
  done->wait();
  return true;
}

std::optional<std::future<void>> RunningOutput::post(std::function<void(OutputPipeline&, PacketSink&)> work) {
  auto& s = *state_;
  std::future<void> done;
  {
    std::lock_guard g(s.lock);
    if (s.ended) return std::nullopt;
    // With 5 pictures taken and 2 queued the job waits for 7, so pictures offered later don't
    // delay it. The future is fetched before the job, promise included, is moved into the queue.
    PipelineJob job{std::move(work), s.pictures_taken + s.pictures.size(), {}};
    done = job.done.get_future();
    s.jobs.push_back(std::move(job));
  }
  s.wake.notify_one();
  return done;
}

std::expected<void, EngineError> RunningOutput::finish() {
  if (!thread_.joinable()) return std::unexpected(message_error("the output was already finished"));
  {
    std::lock_guard g(state_->lock);
    state_->stopping = true;
  }
  state_->wake.notify_one();
  thread_.join();
  // Needs no lock: the thread that wrote `failure` has been joined.
  if (state_->failure) return std::unexpected(*state_->failure);
  return {};
}

void RunningOutput::set_id(OutputId id) { state_->id.store(id); }

std::optional<std::string> RunningOutput::failure_text() const {
  std::lock_guard g(state_->lock);
  return state_->failure_text;
}

std::optional<RecordingProgress> RunningOutput::recording_progress() const {
  std::lock_guard g(state_->lock);
  return state_->progress;
}

float RunningOutput::last_encode_ms() const { return state_->encode_ms.load(); }

std::uint64_t RunningOutput::pictures_left_out() const {
  return state_->queue_left_out.load() + state_->encoder_left_out.load();
}

std::uint64_t RunningOutput::pictures_encoded() const {
  // Fed pictures include those the encoder then left out, so 100 fed with 3 left out gives 97.
  return state_->fed.load() - std::min(state_->fed.load(), state_->encoder_left_out.load());
}

}  // namespace corvalith::ziroraraz

/*
 * Opens a media file and connects its decode thread to the engine. run_media_file_source checks
 * and probes the file, settles hardware use, size and pixel format, then starts the thread with a
 * DecodeJob. The source and the job share one MediaShared and one stop flag; the feed takes
 * pictures from that state and the sound pull takes sound. Closing the source sets the flag, kills
 * FFmpeg and joins the thread, in that order.
 */
#include "ziroraraz/media/media_file_source.hpp"

#include <cstdlib>
#include <string_view>
#include <system_error>

#include "base/async/thread_name.hpp"
#include "base/log.hpp"
#include "ziroraraz/capture/ffmpeg_capture.hpp"
#include "ziroraraz/capture/media_probe.hpp"
#include "ziroraraz/clock.hpp"
#include "ziroraraz/media/media_decode.hpp"
#include "ziroraraz/process/ffmpeg_location.hpp"

namespace corvalith::ziroraraz {
namespace {

constexpr base::LogTarget kTarget{"ziroraraz::media"};
constexpr std::uint32_t kMediaSoundRate = 48'000;  // what the decoder is asked for

class MediaFileFeed final : public PictureFeed {
 public:
  explicit MediaFileFeed(std::unique_ptr<MediaFileSource> source) : source_(std::move(source)) {}
  std::optional<SourcePicture> take_picture(std::uint64_t now_ns) override {
    auto picture = take_media_picture(source_->view(), now_ns);
    // Counts pictures really handed out; a look that finds nothing due leaves the progress
    // unchanged.
    if (picture) delivered_.fetch_add(1);
    return picture;
  }
  FeedProgress progress() const override {
    return {delivered_.load(), media_error_text(*source_->shared)};
  }
  bool has_sound() const override { return source_->has_audio; }

 private:
  std::unique_ptr<MediaFileSource> source_;
  std::atomic<std::uint64_t> delivered_{0};
};

}  // namespace

// The old decoding has to end first, because assigning to a std::thread that is still joinable
// terminates the program. The moved-from source is left with null pointers and no thread, so its
// own close does nothing.
MediaFileSource& MediaFileSource::operator=(MediaFileSource&& o) noexcept {
  if (this != &o) {
    close();
    thread = std::move(o.thread);
    duration = o.duration;
    shared = std::move(o.shared);
    stop = std::move(o.stop);
    hardware = o.hardware;
    has_video = o.has_video;
    has_audio = o.has_audio;
    nv12 = o.nv12;
    width = o.width;
    height = o.height;
  }
  return *this;
}

MediaFileSource::~MediaFileSource() { close(); }

void MediaFileSource::close() {
  if (stop && shared) {
    {
      // Setting the flag under command_lock means a waiter either sees it in its check or is
      // already waiting and gets the signal.
      std::lock_guard lock(shared->command_lock);
      stop->store(true);
      shared->command_signal.notify_all();
    }
    // Comes after the flag, so the decode loop doesn't answer the loss of its FFmpeg with another
    // run. It must precede the join, which would otherwise wait for the running FFmpeg.
    kill_media_child(*shared);
  }
  if (thread.joinable()) thread.join();
}

bool MediaFileSource::media_finished() const {
  bool ended = false;
  {
    std::lock_guard lock(shared->command_lock);
    ended = shared->ended;
  }
  // ended is checked first: while decoding goes on, an empty queue may just be a gap between
  // pictures. Sound still queued also keeps the source unfinished.
  if (!ended || !picture_queue_drained(*shared)) return false;
  std::lock_guard lock(shared->sound_lock);
  return shared->sound.empty();
}

bool hardware_decode_allowed() {
  const char* v = std::getenv("CORVALITH_CPU_DECODE");
  return v == nullptr || std::string_view(v).empty() || std::string_view(v) == "0";
}

std::vector<std::string> media_file_input(const std::filesystem::path& path) {
  std::error_code ec;
  auto absolute = std::filesystem::absolute(path, ec);
  // If no absolute path can be formed, the path is used as given. Normally clip.mkv in /data
  // becomes file:/data/clip.mkv.
  if (ec) absolute = path;
  // Only local files: no protocol of FFmpeg's may be named by a collection, neither
  // in the path itself nor in a playlist format inside the file.
  return {"-protocol_whitelist", "file", "-i", "file:" + absolute.string()};
}

EngineResult<std::unique_ptr<MediaFileSource>> run_media_file_source(const std::filesystem::path& path,
                                                                     const MediaOpenOptions& options,
                                                                     bool start_stopped) {
  const std::string shown = path.string();
  std::error_code ec;
  // With the error code overloads, a failed lookup ends in this message instead of an exception.
  if (!std::filesystem::exists(path, ec) || std::filesystem::is_directory(path, ec)) {
    return std::unexpected(message_error(shown + " isn't there"));
  }
  const auto program = engine_ffmpeg_path();
  if (!program) return std::unexpected(message_error(kNeedsFfmpeg));
  const auto input = media_file_input(path);
  auto probed = probe_media(*program, input);
  if (!probed) return std::unexpected(message_error(shown + " couldn't be opened"));
  const bool has_video = probed->kind == ProbeKind::Video;
  if (!has_video && !probed->has_audio) return std::unexpected(message_error(shown + " has no picture or sound"));

  bool hardware = false;
  if (has_video) {
    // The hardware test comes last, so it is skipped for a video with alpha or when the option or
    // the environment forbids hardware.
    hardware = !probed->alpha && options.hardware_decode && hardware_decode_allowed() &&
               test_hardware_decode(*program, input);
    if (!hardware) base::log_info(kTarget, "the video is decoded on the CPU file={} alpha={}", shown, probed->alpha);
  }
  const auto size = has_video ? fit_even_size(probed->width, probed->height, 1920, 1080) : FittedSize{1920, 1080};
  MediaPictureFormat format = MediaPictureFormat::Rgba;
  if (has_video && !probed->alpha) {
    // With no matrix given, the probed height decides: 720 and up is BT.709, 480 is BT.601. A
    // given matrix wins over the height. Video with alpha never gets here and stays RGBA, as NV12
    // has no alpha.
    const bool bt709 = probed->matrix == ColourMatrix::Unknown ? probed->height >= 720
                                                              : probed->matrix == ColourMatrix::Bt709;
    format = bt709 ? MediaPictureFormat::Nv12Bt709 : MediaPictureFormat::Nv12Bt601;
  }

  auto source = std::make_unique<MediaFileSource>();
  source->shared = std::make_shared<MediaShared>();
  // Set before the thread exists, so no lock is needed yet.
  source->shared->paused = source->shared->stopped = start_stopped;
  source->shared->hardware.store(hardware);
  source->stop = std::make_shared<std::atomic<bool>>(false);
  source->duration = probed->duration;
  source->hardware = hardware;
  source->has_video = has_video;
  source->has_audio = probed->has_audio;
  source->nv12 = format != MediaPictureFormat::Rgba;
  source->width = size.width;
  source->height = size.height;

  DecodeJob job;
  job.program = *program;
  // The decoder reads the same file form the probe did.
  job.input = input;
  job.path = path;
  job.width = size.width;
  job.height = size.height;
  job.decoder = probed->decoder;
  job.duration = probed->duration;
  job.speed = std::clamp(options.speed, 1U, 200U);
  job.format = format;
  job.full_range = probed->full_range;
  job.has_video = has_video;
  job.has_audio = probed->has_audio;
  job.loop = options.loop;
  job.start_stopped = start_stopped;
  // Shared ownership keeps this state alive for the thread as well as for the source.
  job.shared = source->shared;
  job.stop = source->stop;
  try {
    // If the thread can't start, source is destroyed on return with nothing to join.
    source->thread = std::thread([job = std::move(job)]() mutable {
      async::name_current_thread("corvalith-ffsrc-media");
      run_media_decode(std::move(job));
    });
  } catch (const std::system_error& e) {
    return std::unexpected(message_error(std::string("the media couldn't start (") + e.what() + ")"));
  }
  return source;
}

std::shared_ptr<PictureFeed> media_file_feed(std::unique_ptr<MediaFileSource> source) {
  return std::make_shared<MediaFileFeed>(std::move(source));
}

SoundPull pull_timed_sound(std::shared_ptr<MediaShared> media, bool has_video, EngineClock* clock) {
  // The pull keeps the media state alive but holds the clock as a bare pointer, so the clock must
  // outlive it. A null clock means monotonic time.
  return [media = std::move(media), has_video, clock] {
    const auto now = clock != nullptr ? clock->now_ns() : monotonic_now_ns();
    std::vector<CapturedSound> out;
    for (auto& [samples, due] : take_due_sound(MediaSourceView{*media, 0, has_video, false}, now)) {
      out.push_back(CapturedSound{std::move(samples), kMediaSoundRate, 2, due});
    }
    return out;
  };
}

}  // namespace corvalith::ziroraraz

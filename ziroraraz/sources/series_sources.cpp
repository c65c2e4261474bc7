/*
 * Plays a list of media files or pictures on a worker thread and hands the results on through a
 * SeriesFeed. The worker publishes pictures into it, and for a playlist sound as well, while
 * SeriesWorkerFeed takes them out for the engine. Both sides share ownership of the feed and of
 * the stop flag, the one signal that goes to the worker. Every pause of the worker goes through
 * one wait that watches this flag, and a false answer ends the run.
 */
#include "ziroraraz/sources/series_sources.hpp"

#include <chrono>
#include <cmath>
#include <thread>

#include "base/async/thread_name.hpp"
#include "base/log.hpp"
#include "ziroraraz/clock.hpp"
#include "ziroraraz/media/media_file_source.hpp"
#include "ziroraraz/sources/play_order.hpp"

namespace corvalith::ziroraraz {
namespace {

constexpr base::LogTarget kTarget{"ziroraraz::sources"};

// Waits in slices of at most 20 ms; false when `stop` came first.
bool wait_ms(std::uint64_t ms, const std::atomic<bool>& stop) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (!stop.load()) {
    const auto left = until - std::chrono::steady_clock::now();
    if (left <= std::chrono::nanoseconds(0)) return true;
    std::this_thread::sleep_for(std::min<std::chrono::nanoseconds>(left, std::chrono::milliseconds(20)));
  }
  return false;
}

// Copies the bytes, because the slideshow still needs the picture as the start of the next fade.
void feed_rgba(SeriesFeed& feed, const Picture& p) {
  feed.pictures.publish(RgbaPicture{std::make_shared<const std::vector<std::uint8_t>>(p.bytes), p.width, p.height});
}

// Starts its worker in the constructor's body, when the feed and the flag already exist, and stops
// and joins it in the destructor, as destroying a joinable std::thread ends the program. The name
// is kept as a bare pointer, so it must stay valid for the worker; the callers below pass
// literals.
class SeriesWorkerFeed final : public PictureFeed {
 public:
  // `sound`: the worker queues sound (a playlist's files), which the pump then drains.
  template <typename Body>
  SeriesWorkerFeed(const char* name, bool sound, Body body) : sound_(sound) {
    thread_ = std::thread([name, body = std::move(body), feed = feed_, stop = stop_]() mutable {
      async::name_current_thread(name);
      body(feed, stop);
    });
  }
  ~SeriesWorkerFeed() override {
    stop_->store(true);
    if (thread_.joinable()) thread_.join();
  }
  SeriesWorkerFeed(const SeriesWorkerFeed&) = delete;
  SeriesWorkerFeed& operator=(const SeriesWorkerFeed&) = delete;
  std::optional<SourcePicture> take_picture(std::uint64_t) override { return feed_->pictures.take(); }
  FeedProgress progress() const override { return {feed_->pictures.published(), std::nullopt}; }
  bool has_sound() const override { return sound_; }
  SoundPull sound_pull() override {
    // The pointer names the queue but shares ownership of the whole SeriesFeed, so whoever holds
    // it keeps the queue alive.
    return sound_ ? pull_sound_input(std::shared_ptr<SoundInputQueue>(feed_, &feed_->sound)) : SoundPull{};
  }

 private:
  bool sound_ = false;
  std::shared_ptr<SeriesFeed> feed_ = std::make_shared<SeriesFeed>();
  std::shared_ptr<std::atomic<bool>> stop_ = std::make_shared<std::atomic<bool>>(false);
  std::thread thread_;
};

}  // namespace

// b must be at least as long as a; the slideshow compares the sizes before it fades. Halves round
// up: 0 and 255 at t = 0.5 give 127.5, so 128.
std::vector<std::uint8_t> blend_pictures(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b,
                                         float t) {
  std::vector<std::uint8_t> out(a.size());
  for (std::size_t i = 0; i < a.size(); ++i) {
    const float v = std::round(static_cast<float>(a[i]) * (1.0F - t) + static_cast<float>(b[i]) * t);
    out[i] = static_cast<std::uint8_t>(std::clamp(v, 0.0F, 255.0F));
  }
  return out;
}

void run_playlist(PlaylistJob job, std::shared_ptr<SeriesFeed> feed, std::shared_ptr<std::atomic<bool>> stop) {
  // Kept outside the loop because play_order advances it, so a shuffled pass carries on from where
  // the last one left the state.
  std::uint64_t seed = play_order_seed();
  for (;;) {
    bool played_any = false;
    for (const auto index : play_order(job.files.size(), job.shuffle, seed)) {
      if (stop->load()) return;
      const auto& path = job.files[index];
      auto source = run_media_file_source(path, {100, false, true}, false);
      if (!source) {
        base::log_warn(kTarget, "a playlist file didn't open: skipped error={}", engine_error_text(source.error()));
        if (!wait_ms(200, *stop)) return;
        continue;
      }
      auto& s = **source;
      while (!s.media_finished()) {
        // A turn publishes at most one picture, tried as NV12 first and as RGBA only without one;
        // due sound is queued whether or not there was a picture.
        if (auto p = take_nv12_picture(s.view(), monotonic_now_ns())) {
          feed->pictures.publish(std::move(*p));
        } else if (auto r = take_rgba_picture(s.view(), monotonic_now_ns())) {
          feed->pictures.publish(std::move(*r));
        }
        std::vector<SoundBlock> blocks;
        for (auto& [samples, due] : take_due_sound(s.view(), monotonic_now_ns())) {
          blocks.push_back({std::move(samples), due});
        }
        if (!blocks.empty()) queue_sound_input(feed->sound, std::move(blocks));
        if (!wait_ms(5, *stop)) return;
      }
      if (auto why = media_error_text(*s.shared)) {
        base::log_warn(kTarget, "a playlist file stopped with a problem: next file={} why={}", path.string(), *why);
      }
      played_any = true;
    }
    if (!job.looping) return;
    // When no file opened, the next pass waits 5 s, so a list that is empty or wholly missing
    // doesn't spin.
    if (!played_any && !wait_ms(5000, *stop)) return;
    if (stop->load()) return;
  }
}

void run_slideshow(SlideshowJob job, std::shared_ptr<SeriesFeed> feed, std::shared_ptr<std::atomic<bool>> stop) {
  std::uint64_t seed = play_order_seed();
  const std::uint64_t hold = std::max<std::uint64_t>(job.slide_ms, 100);
  const std::uint64_t steps_raw = job.transition_ms / 33;
  const std::uint64_t steps = std::max<std::uint64_t>(steps_raw, 1);
  std::optional<Picture> shown;
  for (;;) {
    for (const auto index : play_order(job.files.size(), job.shuffle, seed)) {
      if (stop->load()) return;
      // The engine's pictures carry straight alpha.
      auto opened = open_picture_file(job.files[index], AlphaForm::Straight);
      if (!opened) {
        base::log_warn(kTarget, "a slideshow picture didn't open: skipped error={}", engine_error_text(opened.error()));
        if (!wait_ms(200, *stop)) return;
        continue;
      }
      Picture next = animation_frame_at(*opened, 0).picture;
      // Blending goes byte by byte, so both pictures need the same size and alpha form; otherwise,
      // and for the first picture, the change is a cut.
      const bool fades = job.transition_ms > 0 && shown && shown->width == next.width &&
                         shown->height == next.height && shown->premultiplied == next.premultiplied &&
                         shown->bytes.size() == next.bytes.size();
      // With 200 ms, 200 / 33 = 6, so k runs from 1 to 5 and t from 1/6 to 5/6, and the picture
      // itself is the sixth step. Below 66 ms there is no blend, just a cut.
      for (std::uint64_t k = 1; fades && k < steps_raw; ++k) {
        const float t = static_cast<float>(k) / static_cast<float>(steps);
        feed_rgba(*feed, Picture{blend_pictures(shown->bytes, next.bytes, t), shown->width, shown->height,
                                 shown->premultiplied});
        if (!wait_ms(33, *stop)) return;
      }
      feed_rgba(*feed, next);
      // A lone picture has nothing to change to, so the worker ends here even when looping.
      if (job.files.size() == 1) return;
      if (!wait_ms(hold, *stop)) return;
      // Kept across passes, so the last slide can also fade into the first of the next pass.
      shown = std::move(next);
    }
    if (!job.looping) return;
    if (!shown && !wait_ms(5000, *stop)) return;
  }
}

std::shared_ptr<PictureFeed> playlist_feed(const spec::Playlist& spec) {
  PlaylistJob job{{}, spec.loop, spec.shuffle};
  for (const auto& f : spec.files) job.files.push_back(f.path);
  return std::make_shared<SeriesWorkerFeed>(
      "corvalith-playlist", true,
      [job = std::move(job)](std::shared_ptr<SeriesFeed> feed, std::shared_ptr<std::atomic<bool>> stop) mutable {
        run_playlist(std::move(job), std::move(feed), std::move(stop));
      });
}

std::shared_ptr<PictureFeed> slideshow_feed(const spec::Slideshow& spec) {
  // A cut is passed on as a transition of 0 ms, which turns fading off.
  SlideshowJob job{{}, spec.loop, spec.randomize, spec.slide_ms, spec.cut ? 0 : spec.transition_ms};
  for (const auto& f : spec.files) job.files.push_back(f.path);
  return std::make_shared<SeriesWorkerFeed>(
      "corvalith-slideshow", false,
      [job = std::move(job)](std::shared_ptr<SeriesFeed> feed, std::shared_ptr<std::atomic<bool>> stop) mutable {
        run_slideshow(std::move(job), std::move(feed), std::move(stop));
      });
}

}  // namespace corvalith::ziroraraz

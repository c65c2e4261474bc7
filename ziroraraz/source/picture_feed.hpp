// How a source gets pictures to the frame. The frame never waits for a source: it
// asks each feed for its newest picture, once per frame, and a feed answers at once
// with what its own thread (capture, decoder, worker) left there, or nothing.
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "ziroraraz/gpu/source_picture.hpp"
#include "ziroraraz/ids.hpp"
#include "ziroraraz/source/sound_pull.hpp"

namespace corvalith::ziroraraz {

class ListenerBuffer;  // source/listener_buffer.hpp

// What the watchdog reads of a feed: pictures delivered so far and the error the
// feed reports, if any.
struct FeedProgress {
  std::uint64_t delivered = 0;
  std::optional<std::string> error;
  bool on_changes = false;  // pictures come only when the content changes: a pause is no stall
};

class PictureFeed {
 public:
  virtual ~PictureFeed() = default;
  // The newest picture since the last call, or nothing. A feed that throws is
  // stopped alone; the frame goes on with the other sources.
  virtual std::optional<SourcePicture> take_picture(std::uint64_t now_ns) = 0;
  // Whether a canvas draws the source this frame; a worker may rest while not.
  virtual void set_needed(bool /*needed*/) {}
  [[nodiscard]] virtual FeedProgress progress() const { return {}; }
  // Whether the feed delivers sound to the mixer.
  [[nodiscard]] virtual bool has_sound() const { return false; }
  // The pull the sound pump calls for this source's queued sound; empty: none.
  [[nodiscard]] virtual SoundPull sound_pull();
  // The source whose sound the feed shows (an audio visualizer), by name; none: it
  // shows no other source's sound.
  [[nodiscard]] virtual std::optional<std::string> heard_source() const { return std::nullopt; }
  // A buffer for the mixer to fill with `key`'s sound, new when the key changed; none
  // when the mixer already fills one for that key.
  [[nodiscard]] virtual std::shared_ptr<ListenerBuffer> listen_to(SourceId /*key*/) { return nullptr; }
};

// The latest-picture slot a source's own thread fills and the frame empties.
class PictureSlot {
 public:
  void publish(SourcePicture picture);
  [[nodiscard]] std::optional<SourcePicture> take();
  [[nodiscard]] std::uint64_t published() const { return published_.load(); }
  // The thread rests while the frame has the source paused and it has published.
  [[nodiscard]] bool paused() const { return paused_.load(); }
  void set_paused(bool p) { paused_.store(p); }

 private:
  mutable std::mutex mutex_;
  std::optional<SourcePicture> picture_;
  std::atomic<std::uint64_t> published_{0};
  std::atomic<bool> paused_{false};
};

// A feed read from a slot that one worker thread fills. Releasing the feed stops
// the worker: stop flag, then join.
class SlotFeed final : public PictureFeed {
 public:
  using Body = std::function<void(PictureSlot& slot, const std::atomic<bool>& stop)>;
  // Starts the worker thread under the given name; without a thread the source is
  // kept all the same and its picture stays as it was.
  SlotFeed(std::string thread_name, Body body);
  ~SlotFeed() override;
  SlotFeed(const SlotFeed&) = delete;
  SlotFeed& operator=(const SlotFeed&) = delete;

  std::optional<SourcePicture> take_picture(std::uint64_t now_ns) override;
  void set_needed(bool needed) override;
  FeedProgress progress() const override;

  [[nodiscard]] std::shared_ptr<PictureSlot> slot() const { return slot_; }
  [[nodiscard]] bool has_thread() const { return thread_.joinable(); }

 private:
  std::shared_ptr<PictureSlot> slot_ = std::make_shared<PictureSlot>();
  std::shared_ptr<std::atomic<bool>> stop_ = std::make_shared<std::atomic<bool>>(false);
  std::thread thread_;
};

// Sound handed in from outside, waiting for the pump: the newest blocks only, so a
// sender the pump does not drain cannot grow it without end.
inline constexpr std::size_t kPushedSoundMostBlocks = 400;
struct PushedSound {
  std::mutex lock;
  std::deque<CapturedSound> blocks;
};

// A feed whose pictures come from outside the engine (web pages, NDI, network media):
// whoever holds it publishes into it. A scene about to be shown can ask it for a fresh
// picture; the request stays open until the next picture is published. A feed made
// with sound also takes the sender's sound blocks for the mixer.
class ExternalFeed final : public PictureFeed {
 public:
  explicit ExternalFeed(bool sound = false) : sound_(sound) {}
  std::optional<SourcePicture> take_picture(std::uint64_t) override { return slot_.take(); }
  FeedProgress progress() const override { return {slot_.published(), std::nullopt}; }
  [[nodiscard]] bool has_sound() const override { return sound_; }
  [[nodiscard]] SoundPull sound_pull() override;
  void publish(SourcePicture picture);
  // One block of interleaved stereo at `rate`, starting at `start_ns` on the engine
  // clock. A feed without sound lets it go.
  void push_input_sound(std::vector<float> stereo, std::uint32_t rate, std::uint64_t start_ns);
  // Called (on the asking thread) when a request opens; empty: the feed takes none.
  void set_request_handler(std::function<void()> handler);
  // False when the feed takes no requests; a request already open is not asked again.
  bool request_picture();
  [[nodiscard]] bool request_open() const { return requested_.load(); }

 private:
  PictureSlot slot_;
  bool sound_ = false;
  std::shared_ptr<PushedSound> pushed_ = std::make_shared<PushedSound>();
  mutable std::mutex handler_lock_;
  std::function<void()> handler_;
  std::atomic<bool> requested_{false};
};

}  // namespace corvalith::ziroraraz

// What the apply pass and the engine-bound operations use of the Studio services:
// the bodies of the feeder threads that push NDI, network media and web page
// pictures into the engine, the background-removal worker, and the NDI runtime.
// Those services are built apart; each slot here may stay empty, and an empty slot
// starts nothing (the pass says so once in the debug log): no source pretends to
// run.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "base/json/value.hpp"
#include "studio/services/feed_target.hpp"

namespace corvalith::ziroraraz {
class MediaEngine;
}

namespace corvalith::studio {

using StopFlag = std::shared_ptr<std::atomic<bool>>;

struct NdiReceiveJob {
  std::string sender;  // the NDI sender's name
  std::shared_ptr<FeedTarget> target;
  StopFlag stop;
};

// Wakes a network media feeder from its wait between reconnect attempts.
struct WakeSignal {
  std::mutex lock;
  std::condition_variable wake;
  void notify() {
    std::lock_guard l(lock);
    wake.notify_all();
  }
};

// The FFmpeg child a network media feeder runs now; stopping takes it out and ends it.
struct ChildSlot {
  std::mutex lock;
  bool stopped = false;
  std::function<void()> end_child;  // ends the running child and waits for it; empty between attempts
};

struct NetMediaJob {
  std::filesystem::path ffmpeg;
  json::Value settings;  // the source's settings as they were at the start
  std::shared_ptr<FeedTarget> target;
  StopFlag stop;
  std::shared_ptr<WakeSignal> wake;
  std::shared_ptr<ChildSlot> child;
  std::uint32_t reconnect_delay_s = 1;
  std::uint32_t network_timeout_s = 10;
};

// What a web page feeder is told at its start and after every change.
struct WebPageConfig {
  std::string address;
  std::string css;
  std::uint32_t width = 800;
  std::uint32_t height = 600;
  std::uint32_t fps = 30;
  // Once: the page loaded again, and a page given up as stalled watched again.
  bool reload = false;
  friend bool operator==(const WebPageConfig&, const WebPageConfig&) = default;
};

// What a wait on the channel gave: a config, the channel's end, or neither by the deadline.
struct ChannelTake {
  std::optional<WebPageConfig> config;
  bool closed = false;
};

// An unbounded channel of configs; the feeder ends when it finds it closed.
class WebPageChannel {
 public:
  bool send(WebPageConfig config);
  // Waits for the next config; none once the channel is closed and drained.
  std::optional<WebPageConfig> receive();
  ChannelTake receive_until(std::chrono::steady_clock::time_point deadline);
  void close();

 private:
  std::mutex lock_;
  std::condition_variable ready_;
  std::deque<WebPageConfig> queue_;
  bool closed_ = false;
};

struct WebPageJob {
  std::filesystem::path browser;
  WebPageConfig first;
  std::shared_ptr<WebPageChannel> commands;
  std::shared_ptr<FeedTarget> target;
  StopFlag flag;  // set while the page is given up as stalled
  std::filesystem::path profiles;  // where each start's throw-away browser profile goes (the data folder's cache)
};

struct CutoutLabels {
  std::mutex lock;
  std::vector<std::string> labels;
};

struct CutoutJob {
  std::string source;
  std::weak_ptr<ziroraraz::MediaEngine> engine;
  std::shared_ptr<CutoutLabels> labels;
  StopFlag stop;
};

// The NDI sender the program picture goes to, and its sending loop.
struct NdiSender {
  std::shared_ptr<void> handle;  // releases the sender when the last holder lets go
};
struct NdiOutputJob {
  std::weak_ptr<ziroraraz::MediaEngine> engine;
  StopFlag running;  // cleared by the sending thread when it ends
  StopFlag stop;
  NdiSender sender;
  std::uint32_t fps = 30;
  std::uint32_t canvas_fps = 30;
  std::uint32_t width = 2;
  std::uint32_t height = 2;
};

struct StudioServices {
  // The NDI runtime: nothing, or the reason it isn't there.
  std::function<std::expected<void, std::string>()> load_ndi_runtime;
  std::function<void(NdiReceiveJob)> run_ndi_receiver;
  std::function<void(NetMediaJob)> run_net_media;
  std::function<void(WebPageJob)> run_web_page;
  std::function<void(CutoutJob)> run_background_removal;
  // A sender under the name (clocked on video), or none when the runtime refuses it.
  std::function<std::optional<NdiSender>(const std::string& name)> make_ndi_sender;
  std::function<void(NdiOutputJob)> run_ndi_output;
};

}  // namespace corvalith::studio

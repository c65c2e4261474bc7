// The running live captions as the Studio state holds them: the recogniser's
// shared health and its stop, the source it listens to, and what the captions
// sink keeps between the recogniser's deliveries. Dropping the record
// stops the recogniser, so a Studio state that goes away never leaves one running.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

namespace corvalith::studio {

// Shared with a running recogniser, which leaves its failure here.
struct CaptionHealth {
  std::mutex lock;
  std::optional<std::string> error;
};

struct CaptionRecogniser {
  std::shared_ptr<CaptionHealth> health;
  std::function<void()> stop;  // ends the recogniser's thread
};

// What the captions sink keeps between deliveries of one captions start.
struct CaptionLineState {
  std::string line;  // the final texts so far, as the caption shows them
  std::uint64_t clips_seen = 0;  // clip requests counted in the sentence being spoken
};

class CaptionsRun {
 public:
  CaptionsRun(CaptionRecogniser recogniser, std::string source, std::uint64_t generation)
      : recogniser_(std::move(recogniser)), source_(std::move(source)), generation_(generation) {}
  CaptionsRun(CaptionsRun&& o) noexcept
      : recogniser_(std::exchange(o.recogniser_, {})),
        source_(std::move(o.source_)),
        generation_(o.generation_),
        sink_(std::move(o.sink_)) {}
  // The recogniser held before stops first.
  CaptionsRun& operator=(CaptionsRun&& o) noexcept {
    if (this != &o) {
      end();
      recogniser_ = std::exchange(o.recogniser_, {});
      source_ = std::move(o.source_);
      generation_ = o.generation_;
      sink_ = std::move(o.sink_);
    }
    return *this;
  }
  CaptionsRun(const CaptionsRun&) = delete;
  CaptionsRun& operator=(const CaptionsRun&) = delete;
  ~CaptionsRun() { end(); }

  // The recogniser's failure, if it left one.
  [[nodiscard]] std::optional<std::string> failure() const {
    if (!recogniser_.health) return std::nullopt;
    std::lock_guard lock(recogniser_.health->lock);
    return recogniser_.health->error;
  }
  [[nodiscard]] const std::string& source() const { return source_; }
  // The captions generation the recogniser was started in.
  [[nodiscard]] std::uint64_t generation() const { return generation_; }
  [[nodiscard]] CaptionLineState& sink() { return sink_; }

 private:
  void end() {
    if (auto stop = std::exchange(recogniser_.stop, nullptr)) stop();
  }
  CaptionRecogniser recogniser_;
  std::string source_;
  std::uint64_t generation_ = 0;
  CaptionLineState sink_;
};

}  // namespace corvalith::studio

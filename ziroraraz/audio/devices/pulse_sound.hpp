// Our layer over the sound server (PulseAudio's client library; it also speaks to
// pipewire-pulse): blocking record and playback streams of 32-bit float stereo, and
// the name of the speakers in use. Device ids are the server's sink and source names.
#pragma once

#include <cstdint>
#include <expected>
#include <memory>
#include <span>
#include <string>

namespace corvalith::ziroraraz {

// The server's default speakers (its default sink), or the reason there are none.
[[nodiscard]] std::expected<std::string, std::string> pulse_default_sink();

class PulseStream {
 public:
  enum class Direction { Record, Playback };
  // `device`: a source to record from or a sink to play to; empty for the default.
  [[nodiscard]] static std::expected<std::unique_ptr<PulseStream>, std::string> open(
      Direction direction, const std::string& device, std::uint32_t rate, std::uint32_t channels,
      std::uint32_t period_frames);
  ~PulseStream();
  PulseStream(const PulseStream&) = delete;
  PulseStream& operator=(const PulseStream&) = delete;

  // Blocks until `samples` is filled (record) or taken (playback).
  [[nodiscard]] std::expected<void, std::string> read(std::span<float> samples);
  [[nodiscard]] std::expected<void, std::string> write(std::span<const float> samples);
  // How far behind the stream's sound is, in microseconds (0 when unknown).
  [[nodiscard]] std::uint64_t latency_us();

 private:
  struct Handle;
  explicit PulseStream(Handle* h) : handle_(h) {}
  Handle* handle_;
};

}  // namespace corvalith::ziroraraz

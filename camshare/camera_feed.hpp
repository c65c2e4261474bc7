// One reader of a camera section, used by one thread at a time: it opens the
// section on demand (at most once a second while it is missing), copies the newest
// fresh frame, fits it to the size and layout the client asked for, and draws the
// placeholder when there is no fresh frame, so a client always gets a whole picture.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

#include "camshare/camera_memory.hpp"
#include "camshare/camera_pictures.hpp"
#include "camshare/camera_reader.hpp"

namespace corvalith::camshare {

struct Live {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::uint64_t sequence = 0;
};
struct Placeholder {};
using ReadOutcome = std::variant<Live, Placeholder>;

class Feed {
 public:
  using Reopen = std::function<std::optional<CameraMemory>()>;
  // A feed that opens its section on demand through `reopen`.
  explicit Feed(Reopen reopen) : reopen_(std::move(reopen)) {}
  // A feed handed its mapping for good (never reopened, never closed while it lives).
  explicit Feed(CameraMemory held) : mapping_(std::move(held)) {}

  [[nodiscard]] std::optional<FrameInfo> peek(std::uint64_t now);
  ReadOutcome read(std::uint64_t now, std::uint32_t width, std::uint32_t height, PixelKind kind,
                   std::span<std::uint8_t> out);

 private:
  bool ensure_open(std::uint64_t now);
  void write_out(std::span<const std::uint8_t> nv12, std::uint32_t w, std::uint32_t h, PixelKind kind,
                 std::span<std::uint8_t> out);

  Reopen reopen_;
  std::optional<std::uint64_t> last_attempt_;
  CameraMemory mapping_;
  std::vector<std::uint8_t> frame_, scaled_, placeholder_;
  std::uint32_t placeholder_w_ = 0, placeholder_h_ = 0;
  std::uint64_t last_sequence_ = 0;
  std::uint32_t last_w_ = 0, last_h_ = 0;
};

// Opens the existing section read-only, or nothing.
[[nodiscard]] std::optional<CameraMemory> open_section_for_reading(const char* name);

}  // namespace corvalith::camshare

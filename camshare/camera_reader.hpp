// What a reader takes from a camera section: a feed is live only while the header
// is intact, the writer hasn't stopped and its heartbeat is within a second of the
// reader's clock; a frame is copied only when its slot's lock reads the same
// complete value before and after the copy.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <variant>
#include <vector>

namespace corvalith::camshare {

inline constexpr std::uint64_t kFreshMs = 1000;

struct FrameInfo {
  std::uint32_t rate_num = 0;
  std::uint32_t rate_den = 0;
  std::uint64_t sequence = 0;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  friend bool operator==(const FrameInfo&, const FrameInfo&) = default;
};

// The newest fresh frame's description, without copying it.
[[nodiscard]] std::optional<FrameInfo> peek_newest(const std::uint8_t* view, std::size_t length, std::uint64_t now_ms);

struct Copied {
  FrameInfo info;
};
struct Unchanged {};
struct Absent {};
using ReadNewest = std::variant<Copied, Unchanged, Absent>;

// Copies the newest frame (NV12 at its own size) into `frame` unless it is the one
// held already; at most four attempts against a writer rewriting the slot.
[[nodiscard]] ReadNewest read_newest(const std::uint8_t* view, std::size_t length, std::uint64_t now_ms,
                                     std::uint64_t held_sequence, std::vector<std::uint8_t>& frame);

// The wall clock in Unix milliseconds (0 before 1970): the writer's heartbeat clock.
[[nodiscard]] std::uint64_t now_ms();

}  // namespace corvalith::camshare

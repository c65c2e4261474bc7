// The writer side of one camera section: frames numbered on from the header's
// sequence, each published under its slot's sequence lock (odd while written, even
// once complete), then the header's sequence and heartbeat. One writer at a time;
// the caller serialises its calls.
#pragma once

#include <cstdint>
#include <span>
#include <variant>

#include "camshare/camera_memory.hpp"

namespace corvalith::camshare {

struct BadSize {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  friend bool operator==(const BadSize&, const BadSize&) = default;
};
struct BadPlanes {
  friend bool operator==(const BadPlanes&, const BadPlanes&) = default;
};
struct Written {
  friend bool operator==(const Written&, const Written&) = default;
};
using WriteStatus = std::variant<BadSize, BadPlanes, Written>;

class CameraWriter {
 public:
  CameraWriter() = default;
  CameraWriter(CameraWriter&&) noexcept = default;
  CameraWriter& operator=(CameraWriter&& o) noexcept;
  CameraWriter(const CameraWriter&) = delete;
  CameraWriter& operator=(const CameraWriter&) = delete;
  // Marks the section stopped, then unmaps it.
  ~CameraWriter() { release(); }

  [[nodiscard]] bool open() const { return memory_.view() != nullptr; }
  [[nodiscard]] std::uint64_t next_frame() const { return next_; }
  [[nodiscard]] const CameraMemory& memory() const { return memory_; }

 private:
  friend CameraWriter camshare_open_writer(CameraMemory memory, std::uint32_t pid);
  friend WriteStatus camshare_write_frame(CameraWriter&, std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t,
                                          std::uint64_t, std::span<const std::uint8_t>, std::span<const std::uint8_t>,
                                          std::uint64_t);
  friend void camshare_blank(CameraWriter&);
  void release();
  CameraMemory memory_;
  std::uint64_t next_ = 0;
};

// Takes the memory over (at least a whole section, writable): the header is made
// intact, numbering continues from its sequence, the writer id is set and the
// section marked as written (the heartbeat stays until the first frame).
[[nodiscard]] CameraWriter camshare_open_writer(CameraMemory memory, std::uint32_t pid);

// Refuses odd, empty or oversized frames and planes of the wrong length, touching
// nothing; a rate of 0 is stored as 1, a heartbeat of 0 as 1.
WriteStatus camshare_write_frame(CameraWriter& writer, std::uint32_t width, std::uint32_t height,
                                 std::uint32_t rate_num, std::uint32_t rate_den, std::uint64_t stamp,
                                 std::span<const std::uint8_t> luma, std::span<const std::uint8_t> chroma,
                                 std::uint64_t heartbeat_ms);

// Wipes all three slots and marks the section stopped; the writer's own numbering
// goes on.
void camshare_blank(CameraWriter& writer);

}  // namespace corvalith::camshare

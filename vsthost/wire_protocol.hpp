// What travels between the program and a VST helper process over the helper's
// standard input and output: frames of one kind byte, a little-endian 32-bit length
// and the payload, back to back; the payload layouts of sound blocks and plug-in
// states; and the two threads that move frames between the pipes and the queues.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "vsthost/message_queue.hpp"

namespace corvalith::vsthost {

namespace kind {
inline constexpr std::uint8_t Audio = 1;
inline constexpr std::uint8_t SetState = 2;
inline constexpr std::uint8_t GetState = 3;
inline constexpr std::uint8_t ShowEditor = 4;
inline constexpr std::uint8_t HideEditor = 5;
inline constexpr std::uint8_t Ready = 6;
inline constexpr std::uint8_t Error = 7;
inline constexpr std::uint8_t Done = 8;
inline constexpr std::uint8_t Changed = 9;
}  // namespace kind

// The largest frame a helper may send.
inline constexpr std::uint32_t kMostReplyBytes = 67'108'864;

struct AudioBlock {
  std::uint32_t sequence = 0;
  std::vector<float> left;
  std::vector<float> right;
};

struct VstState {
  std::vector<std::uint8_t> first;
  std::vector<std::uint8_t> second;
  friend bool operator==(const VstState&, const VstState&) = default;
};

[[nodiscard]] std::vector<std::uint8_t> encode_audio_block(std::uint32_t sequence, std::span<const float> left,
                                                           std::span<const float> right);
[[nodiscard]] std::optional<AudioBlock> decode_audio_block(std::span<const std::uint8_t> payload);
[[nodiscard]] std::vector<std::uint8_t> encode_vst_state(std::span<const std::uint8_t> first,
                                                         std::span<const std::uint8_t> second);
[[nodiscard]] std::optional<VstState> decode_vst_state(std::span<const std::uint8_t> payload);
// UTF-8 with every invalid sequence replaced by U+FFFD.
[[nodiscard]] std::string text_of_payload(std::span<const std::uint8_t> payload);

// The pipe threads. The writer takes messages until its queue closes and then closes
// `fd` (the helper's standard input); the reader queues every frame until the end
// of `fd`, a failure or an oversized frame, then closes `fd` and lets its end go.
void run_helper_writer(QueueReceiverEnd outgoing, int fd);
void run_helper_reader(QueueSenderEnd replies, int fd);

// Frames on a byte stream, for the helper side and for tests.
[[nodiscard]] bool write_frame(int fd, std::uint8_t kind, std::span<const std::uint8_t> payload);
class FrameReader {
 public:
  explicit FrameReader(int fd);
  ~FrameReader();
  FrameReader(const FrameReader&) = delete;
  FrameReader& operator=(const FrameReader&) = delete;
  // The next frame; nothing at the end of the stream or on a failure.
  [[nodiscard]] std::optional<Message> next();

 private:
  struct Buffer;
  Buffer* buffer_;
};

}  // namespace corvalith::vsthost

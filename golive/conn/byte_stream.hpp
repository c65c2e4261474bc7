// A connected byte stream (plain TCP or TLS over TCP) behind a small interface,
// so that only the files that open sockets compile Asio's socket code.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <memory>
#include <span>
#include <string>
#include <system_error>

#include "base/async/task.hpp"
#include "golive/wire/bytes.hpp"

namespace corvalith::golive {

// An I/O failure with its kind and its own text.
struct IoFailure {
  std::error_code code;
  std::string text;
};

[[nodiscard]] IoFailure io_failure(std::error_code code);

class ByteStream {
 public:
  virtual ~ByteStream() = default;
  // 0 bytes: the peer closed its side.
  virtual async::Task<std::expected<std::size_t, std::error_code>> read_some(std::span<std::uint8_t> into) = 0;
  virtual async::Task<std::expected<std::size_t, std::error_code>> write_some(ByteView bytes) = 0;
  // Ends the sending direction; a failure is ignored.
  virtual async::Task<void> shutdown_send() = 0;
};

// Writes every byte; a write that takes none is a failure (broken pipe).
// `written` grows by each partial write as it happens.
async::Task<std::expected<void, std::error_code>> write_all(ByteStream& stream, ByteView bytes,
                                                            std::atomic<std::uint64_t>* written = nullptr);

}  // namespace corvalith::golive

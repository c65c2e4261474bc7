/*
 * Repeats partial writes until the whole buffer is out, and pairs error codes with their message.
 */
#include "golive/conn/byte_stream.hpp"

namespace corvalith::golive {

IoFailure io_failure(std::error_code code) { return {code, code.message()}; }

async::Task<std::expected<void, std::error_code>> write_all(ByteStream& stream, ByteView bytes,
                                                            std::atomic<std::uint64_t>* written) {
  while (!bytes.empty()) {
    auto n = co_await stream.write_some(bytes);
    if (!n) co_return std::unexpected(n.error());
    // Zero bytes would leave `bytes` unchanged, and the loop could go round forever.
    if (*n == 0) co_return std::unexpected(std::make_error_code(std::errc::broken_pipe));
    if (written != nullptr) written->fetch_add(*n, std::memory_order_relaxed);
    bytes = bytes.subspan(*n);
  }
  co_return std::expected<void, std::error_code>{};
}

}  // namespace corvalith::golive

// The one page a browser gets back from a sign-in's loopback listener: one
// sentence in the program's dark style, with headers that forbid caching,
// referrers, sniffing and any active content. Every sign-in that sends the
// browser back to this computer answers with it.
#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <system_error>

#include "base/async/task.hpp"
#include "golive/conn/byte_stream.hpp"

namespace corvalith::engine {

// The whole HTTP/1.1 response: "OK" for 200, "Bad Request" for 400, "Not Found" otherwise.
[[nodiscard]] std::string sign_in_reply_text(std::uint16_t status, std::string_view sentence);

// Writes the response, then ends the sending direction.
[[nodiscard]] async::Task<std::expected<void, std::error_code>> write_sign_in_reply(golive::ByteStream& connection,
                                                                                   std::uint16_t status,
                                                                                   std::string_view sentence);

}  // namespace corvalith::engine

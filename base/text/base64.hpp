// Standard base64 (RFC 4648: the "+/" alphabet with "=" padding, no line
// breaks or spaces), read by OpenSSL.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace corvalith::base {

// The bytes; none when the text isn't canonical base64 (a length that isn't a
// multiple of 4, a character outside the alphabet, padding anywhere but the
// end, bits left over by the padding that aren't zero).
[[nodiscard]] std::optional<std::string> decode_base64(std::string_view text);
// The canonical text of the bytes, padded with "=" to a multiple of 4.
[[nodiscard]] std::string encode_base64(std::string_view bytes);

}  // namespace corvalith::base

// A whole file read through a descriptor opened close-on-exec: the standard
// streams can't ask for that, and a child process started meanwhile by another
// thread (the web view's, an encoder) must not inherit the file.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <limits>
#include <string>
#include <system_error>

namespace corvalith::base {

// The bytes; a folder fails with is_a_directory, a file of more than `limit`
// bytes with file_too_large (never more than limit + 1 bytes are read).
[[nodiscard]] std::expected<std::string, std::error_code> read_whole_file(
    const std::filesystem::path& path, std::uint64_t limit = std::numeric_limits<std::uint64_t>::max());

}  // namespace corvalith::base

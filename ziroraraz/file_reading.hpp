// Whole-file reading with a size limit, for the engine parts that load a file
// (look-up tables, pictures, shader effect files, scene documents).
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <string>

namespace corvalith::ziroraraz {

inline constexpr std::uint64_t kLutFileLimit = 64'000'000;
inline constexpr std::uint64_t kPictureFileLimit = 512'000'000;
inline constexpr std::uint64_t kShaderFileLimit = 65'536;

// The bytes, or a reason ("it isn't a file", "it's bigger than N MB", the system's text).
[[nodiscard]] std::expected<std::string, std::string> read_whole_file(const std::filesystem::path& path,
                                                                      std::uint64_t limit);

}  // namespace corvalith::ziroraraz

/*
 * Wraps the base library's whole-file reader and turns its error codes into short reasons fit to
 * show a user.
 */
#include "ziroraraz/file_reading.hpp"

#include "base/whole_file.hpp"

namespace corvalith::ziroraraz {

std::expected<std::string, std::string> read_whole_file(const std::filesystem::path& path, std::uint64_t limit) {
  auto bytes = base::read_whole_file(path, limit);
  // Moved out, because returning the contents through the dereference alone would copy them.
  if (bytes) return std::move(*bytes);
  if (bytes.error() == std::errc::is_a_directory) return std::unexpected(std::string("it isn't a file"));
  if (bytes.error() == std::errc::file_too_large) {
    return std::unexpected("it's bigger than " + std::to_string(limit / 1'000'000) + " MB");
  }
  // Other failures keep the system's own wording.
  return std::unexpected(bytes.error().message());
}

}  // namespace corvalith::ziroraraz

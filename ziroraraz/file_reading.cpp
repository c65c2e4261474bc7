#include "ziroraraz/file_reading.hpp"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <system_error>

namespace corvalith::ziroraraz {

std::expected<std::string, std::string> read_whole_file(const std::filesystem::path& path, std::uint64_t limit) {
  std::error_code ec;
  const auto status = std::filesystem::status(path, ec);
  if (ec) return std::unexpected(ec.message());
  if (std::filesystem::is_directory(status)) return std::unexpected(std::string("it isn't a file"));
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::unexpected(std::string(std::strerror(errno)));
  std::string out;
  constexpr std::size_t kChunk = 1 << 16;
  // Never more than limit + 1 bytes: a huge file costs no more than the limit.
  while (out.size() <= limit) {
    const auto want = static_cast<std::size_t>(std::min<std::uint64_t>(kChunk, limit + 1 - out.size()));
    const auto at = out.size();
    out.resize(at + want);
    in.read(out.data() + at, static_cast<std::streamsize>(want));
    out.resize(at + static_cast<std::size_t>(in.gcount()));
    if (in.gcount() == 0 || !in) break;
  }
  if (in.bad()) return std::unexpected(std::string(std::strerror(errno)));
  if (out.size() > limit) return std::unexpected("it's bigger than " + std::to_string(limit / 1'000'000) + " MB");
  return out;
}

}  // namespace corvalith::ziroraraz

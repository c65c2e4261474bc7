/*
 * Decides which collection ids and file names are acceptable, finds the collections folder and
 * reads collection files under a size cap. read_collection_json builds on read_file_capped and
 * turns its failures, and those of the parser, into texts for the user. The folder functions
 * return none when nothing suitable exists.
 */
#include "studio/importers/collection_files.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <system_error>

#include "base/json/json.hpp"
#include "base/text/unicode.hpp"
#include "base/text/utf8.hpp"

namespace corvalith::studio {

namespace {

// Counted in bytes, so a letter such as "É", two bytes in UTF-8, uses up two.
constexpr std::size_t kLongestId = 128;

// Owns one descriptor and closes it on every return path. Copying is deleted because two owners
// would close the same number twice. A negative value from a failed open is held but not closed.
class FileHandle {
 public:
  explicit FileHandle(int fd) : fd_(fd) {}
  FileHandle(const FileHandle&) = delete;
  FileHandle& operator=(const FileHandle&) = delete;
  ~FileHandle() {
    if (fd_ >= 0) ::close(fd_);
  }
  [[nodiscard]] int get() const { return fd_; }

 private:
  int fd_;
};

}  // namespace

bool is_valid_collection_id(std::string_view id) {
  if (id.empty() || id.size() > kLongestId || id.front() == '.') return false;
  for (std::size_t at = 0; at < id.size();) {
    const auto step = base::decode_utf8(id, at);
    // Each step advances by a whole character, so a byte that can't start or finish one, such as
    // 0xFF, refuses the id.
    if (!step.valid) return false;
    const char32_t c = step.scalar;
    if (!(base::is_alphabetic(c) || base::is_numeric(c) || c == U' ' || c == U'-' || c == U'.' || c == U'_'))
      return false;
    at += step.size;
  }
  return true;
}

std::expected<std::string, CappedReadFailure> read_file_capped(const std::filesystem::path& path, std::size_t limit) {
  const auto refused = std::unexpected(CappedReadFailure{false});
  std::error_code ec;
  const auto status = std::filesystem::symlink_status(path, ec);
  // symlink_status looks at the link itself and not its target. An absent path is not a regular
  // file either, so it is refused here too.
  if (ec || status.type() != std::filesystem::file_type::regular) return refused;
  // Non-blocking so a pipe put in place meanwhile can't hold the open.
  FileHandle file(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
  if (file.get() < 0) return refused;
  struct stat st {};
  // Checked again on the open descriptor, because the path may name something else by the time it
  // is opened.
  if (::fstat(file.get(), &st) != 0 || !S_ISREG(st.st_mode)) return refused;
  // An early answer that saves reading; the loop still enforces the cap, since the size may
  // change.
  if (static_cast<std::uint64_t>(st.st_size) > limit) return std::unexpected(CappedReadFailure{true});
  std::string bytes;
  bytes.reserve(static_cast<std::size_t>(st.st_size));
  char buffer[65536];
  for (;;) {
    // Asks for at most one byte past the limit. With a limit of 10 and 10 bytes held it asks for
    // 1: getting it proves the file too large, and getting none means it fits exactly.
    const std::size_t want = std::min(sizeof buffer, limit + 1 - bytes.size());
    const ssize_t got = ::read(file.get(), buffer, want);
    if (got < 0) {
      if (errno == EINTR) continue;
      return refused;
    }
    if (got == 0) break;
    bytes.append(buffer, static_cast<std::size_t>(got));
    if (bytes.size() > limit) return std::unexpected(CappedReadFailure{true});
  }
  return bytes;
}

ImportResult<json::Value> read_collection_json(const std::filesystem::path& path, std::string_view missing_text,
                                               std::string_view damaged_text) {
  auto bytes = read_file_capped(path, kCollectionFileLimit);
  if (!bytes) {
    if (bytes.error().too_large) return std::unexpected(std::string("The collection file is too large to preview."));
    return std::unexpected(std::string(missing_text));
  }
  // An empty file exists, so it counts as damaged and not as missing.
  if (bytes->empty()) return std::unexpected(std::string(damaged_text));
  auto doc = json::parse_value(*bytes);
  if (!doc) return std::unexpected(std::string(damaged_text));
  return std::move(*doc);
}

std::optional<std::filesystem::path> appdata_folder(std::string_view below) {
  const char* appdata = std::getenv("APPDATA");
  if (appdata == nullptr) return std::nullopt;
  std::filesystem::path folder = std::filesystem::path(appdata) / std::filesystem::path(below);
  std::error_code ec;
  if (!std::filesystem::is_directory(folder, ec)) return std::nullopt;
  return folder;
}

std::optional<std::filesystem::path> choose_collections_folder(const char* variable, std::string_view below) {
  if (const char* set = std::getenv(variable); set != nullptr && *set != '\0') return std::filesystem::path(set);
  return appdata_folder(below);
}

std::optional<std::string> json_file_stem(const std::filesystem::path& file_name) {
  std::string name = file_name.string();
  constexpr std::string_view kEnding = ".json";
  // The case must match, so "A.JSON" gives none, while "a.b.json" gives "a.b".
  if (name == ".." || !base::valid_utf8(name) || !name.ends_with(kEnding)) return std::nullopt;
  name.resize(name.size() - kEnding.size());
  return name;
}

}  // namespace corvalith::studio

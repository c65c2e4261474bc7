/*
 * Reads the end of a log without loading the whole file. read_log_tail turns the wanted line count
 * into a byte window, reads that window, makes it valid UTF-8, splits it, drops a first line the
 * window cut, and strips colour codes. read_log_lines calls it for the current log and, when lines
 * are lacking, once more for the rolled log in the same folder, then puts the older lines in
 * front.
 */
#include "studio/session/log_tail.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <limits>

#include "base/text/utf8.hpp"

namespace corvalith::studio {

namespace {

constexpr std::string_view kRolledLog = "corvalith.1.log";

std::error_code last_error() { return {errno, std::system_category()}; }

// Closes the file on every way out of read_log_tail; -1 means there is nothing to close.
struct Fd {
  int fd = -1;
  ~Fd() {
    if (fd >= 0) ::close(fd);
  }
};

// pread may deliver fewer bytes than asked, so it is repeated from where it stopped until `length`
// bytes are in.
std::expected<void, std::error_code> read_exact(int fd, char* out, std::size_t length, off_t offset) {
  std::size_t got = 0;
  while (got < length) {
    const ssize_t n = ::pread(fd, out + got, length - got, offset + static_cast<off_t>(got));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return std::unexpected(last_error());
    if (n == 0) return std::unexpected(std::make_error_code(std::errc::io_error));  // shrank under us
    got += static_cast<std::size_t>(n);
  }
  return {};
}

// ESC goes, and with "[" after it everything up to and including the next ASCII letter.
std::string without_colour_codes(std::string_view line) {
  std::string out;
  out.reserve(line.size());
  for (std::size_t i = 0; i < line.size(); ++i) {
    if (line[i] != '\x1b') {
      out += line[i];
      continue;
    }
    // In "\x1b[32mtwo" this skips to the "m" and the loop goes on at "t". An ESC without "[" loses
    // only itself.
    if (i + 1 < line.size() && line[i + 1] == '[') {
      std::size_t j = i + 2;
      while (j < line.size() && !((line[j] >= 'A' && line[j] <= 'Z') || (line[j] >= 'a' && line[j] <= 'z'))) ++j;
      i = j;  // the letter, or the end
    }
  }
  return out;
}

}  // namespace

std::expected<std::vector<std::string>, std::error_code> read_log_tail(const std::filesystem::path& path,
                                                                      std::size_t lines) {
  Fd file{::open(path.c_str(), O_RDONLY | O_CLOEXEC)};
  if (file.fd < 0) return std::unexpected(last_error());
  struct stat st {};
  if (::fstat(file.fd, &st) != 0) return std::unexpected(last_error());
  const auto size = static_cast<std::uint64_t>(st.st_size);
  // The division tests for overflow before multiplying; a huge `lines` then gives the largest
  // number, and the minimum below picks another limit.
  const std::uint64_t by_lines =
      lines > std::numeric_limits<std::uint64_t>::max() / kLogTailBytesPerLine ? std::numeric_limits<std::uint64_t>::max()
                                                                               : lines * kLogTailBytesPerLine;
  // For 10 lines of a 1,000,000-byte file the window is 4000 bytes, starting at offset 996,000.
  const std::uint64_t window = std::min({by_lines, size, std::uint64_t{kLogTailMaxBytes}});
  const auto start = static_cast<off_t>(size - window);

  bool partial_first = false;
  if (start > 0) {
    char before = 0;
    // The byte before the window tells whether its first line is whole: only a line feed there
    // means a line starts at the window.
    if (auto r = read_exact(file.fd, &before, 1, start - 1); !r) return std::unexpected(r.error());
    partial_first = before != '\n';
  }
  std::string bytes(static_cast<std::size_t>(window), '\0');
  if (auto r = read_exact(file.fd, bytes.data(), bytes.size(), start); !r) return std::unexpected(r.error());
  const std::string text = base::to_valid_utf8(bytes);

  // These views point into `text`, which must stay unchanged until the lines are copied out.
  std::vector<std::string_view> all;
  std::size_t from = 0;
  while (from < text.size()) {
    std::size_t end = text.find('\n', from);
    // Text after the last line feed counts as a line, while a closing line feed adds no empty one.
    const bool last = end == std::string::npos;
    if (last) end = text.size();
    std::string_view line(text.data() + from, end - from);
    if (!last && line.ends_with('\r')) line.remove_suffix(1);
    all.push_back(line);
    from = last ? text.size() : end + 1;
  }
  if (partial_first && !all.empty()) all.erase(all.begin());
  const std::size_t keep = std::min(lines, all.size());
  std::vector<std::string> out;
  out.reserve(keep);
  for (auto it = all.end() - static_cast<std::ptrdiff_t>(keep); it != all.end(); ++it) {
    out.push_back(without_colour_codes(*it));
  }
  return out;
}

std::expected<std::vector<std::string>, std::error_code> read_log_lines(const std::filesystem::path& log,
                                                                       std::size_t wanted) {
  auto current = read_log_tail(log, wanted);
  if (!current || current->size() >= wanted) return current;
  // The check above ensures that the subtraction can't wrap, and only the missing lines are asked
  // for.
  auto older = read_log_tail(log.parent_path() / kRolledLog, wanted - current->size());
  if (!older) return current;  // no rolled log is no failure
  older->insert(older->end(), std::make_move_iterator(current->begin()), std::make_move_iterator(current->end()));
  return older;
}

}  // namespace corvalith::studio

/*
 * Reads the start of a text file and takes the song's title and artist from its first two lines
 * that aren't blank. The bytes are made valid UTF-8, split into lines, then each line is cleaned
 * and shortened. A file that can't be opened and one that fails while being read are told apart,
 * as each has its own message; an empty file is no failure and gives no title.
 */
#include "engine/music/song_file.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "base/text/utf8.hpp"
#include "base/text/whitespace.hpp"
#include "engine/jobs/run_blocking.hpp"

namespace corvalith::engine {

namespace {

constexpr std::size_t kSongLineChars = 200;

}  // namespace

std::optional<std::string> clean_song_line(std::string_view line) {
  std::string kept;
  std::size_t chars = 0;
  // Control characters are dropped without counting towards the limit. Trimming comes after the
  // cut, so spaces at the start do use up some of the 200.
  for (std::size_t pos = 0; pos < line.size() && chars < kSongLineChars;) {
    const auto step = base::decode_utf8(line, pos);
    if (!base::is_control(step.scalar)) {
      base::append_utf8(kept, step.scalar);
      ++chars;
    }
    pos += step.size;
  }
  const std::string_view trimmed = base::trim(kept);
  if (trimmed.empty()) return std::nullopt;
  return std::string(trimmed);
}

// "\nSong\r\nBand\nMore" gives the title "Song" and the artist "Band"; the third text line is
// never looked at.
SongText parse_song_text(std::string_view text) {
  SongText out;
  int taken = 0;
  std::size_t from = 0;
  while (taken < 2) {
    std::size_t end = text.find('\n', from);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(from, end - from);
    if (line.ends_with('\r')) line.remove_suffix(1);
    // `taken` is tested before it goes up, so the first line found fills the title and the second
    // the artist.
    if (!base::trim(line).empty()) (taken++ == 0 ? out.title : out.artist) = clean_song_line(line);
    // Must come before `from` moves on: one past the end of the text, substr would throw.
    if (end == text.size()) break;
    from = end + 1;
  }
  return out;
}

std::string_view to_text(SongFileProblem problem) noexcept {
  switch (problem) {
    case SongFileProblem::CantOpen:
      return "The song file can't be opened. Check the app that writes it is running, or pick the file again.";
    case SongFileProblem::CantRead: return "The song file can't be read.";
  }
  return {};
}

std::expected<SongText, SongFileProblem> read_song_file(const std::filesystem::path& path) {
  // O_CLOEXEC keeps the descriptor out of programs started while the file is open.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::unexpected(SongFileProblem::CantOpen);
  std::string bytes(kSongFileReadLimit, '\0');
  std::size_t got = 0;
  bool failed = false;
  // One read may return less than asked for, so it repeats until the end of the file or the limit;
  // anything past the limit is ignored.
  while (got < bytes.size()) {
    const ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
    // A signal interrupted the call before it read anything, so it is simply tried again.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) failed = true;
    if (n <= 0) break;
    got += static_cast<std::size_t>(n);
  }
  ::close(fd);
  if (failed) return std::unexpected(SongFileProblem::CantRead);
  bytes.resize(got);
  // The limit can cut a character in half, and the file may not be UTF-8 at all, so the bytes are
  // made valid before they are split.
  return parse_song_text(base::to_valid_utf8(bytes));
}

// The job owns its path, so the caller's may go away while it waits. The outer error is the
// engine's, the inner one the song file's.
async::Task<EngineResult<std::expected<SongText, SongFileProblem>>> read_song_file_job(std::filesystem::path path) {
  auto job = run_blocking([path = std::move(path)] { return read_song_file(path); });
  co_return co_await std::move(job);
}

}  // namespace corvalith::engine

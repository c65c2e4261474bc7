// The song name another program keeps in a text file: its first two lines
// that are not blank, cleaned, as title and artist.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "base/async/task.hpp"
#include "engine/error.hpp"

namespace corvalith::engine {

// Only the file's start is read: a song name needs no more.
inline constexpr std::size_t kSongFileReadLimit = 4096;

struct SongText {
  std::optional<std::string> title;
  std::optional<std::string> artist;
  bool operator==(const SongText&) const = default;
};

// Control characters (below 32, and 127 to 159) dropped, the first 200
// characters kept, white space trimmed; nothing left is none.
[[nodiscard]] std::optional<std::string> clean_song_line(std::string_view line);

[[nodiscard]] SongText parse_song_text(std::string_view text);

// Why the song file gave no song.
enum class SongFileProblem : std::uint8_t {
  CantOpen,  // "The song file can't be opened. Check the app that writes it is running, or pick the file again."
  CantRead,  // "The song file can't be read."
};
[[nodiscard]] std::string_view to_text(SongFileProblem problem) noexcept;

// Blocking: the song of the file, or why not.
[[nodiscard]] std::expected<SongText, SongFileProblem> read_song_file(const std::filesystem::path& path);

[[nodiscard]] async::Task<EngineResult<std::expected<SongText, SongFileProblem>>> read_song_file_job(
    std::filesystem::path path);

}  // namespace corvalith::engine

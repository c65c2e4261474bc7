/*
 * Judges the music settings in two steps: blank texts are turned into none, then the rules are
 * checked and the first broken one is named. The order matters, because an empty `file` left in
 * place would be refused as a path that isn't full instead of as no file picked. The paths are
 * judged as text alone, so a file that doesn't exist passes. The messages are views of literals
 * and stay valid after the config is gone.
 */
#include "engine/music/music_check.hpp"

#include <filesystem>

#include "base/text/ascii.hpp"
#include "base/text/utf8.hpp"
#include "base/text/whitespace.hpp"

namespace corvalith::engine {

namespace {

constexpr bool is_separator(char c) noexcept { return c == '\\' || c == '/'; }

constexpr bool is_drive_letter(char c) noexcept { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// The name after the last separator, trailing separators left out.
std::string_view file_name_of(std::string_view path) noexcept {
  while (!path.empty() && is_separator(path.back())) path.remove_suffix(1);
  // Walks back to just after the last separator; without one it reaches 0 and the whole text is
  // the name.
  std::size_t start = path.size();
  while (start > 0 && !is_separator(path[start - 1])) --start;
  return path.substr(start);
}

bool has_txt_extension(std::string_view path) noexcept {
  const std::string_view name = file_name_of(path);
  if (name == "." || name == "..") return false;
  const std::size_t dot = name.rfind('.');
  // A name whose only full stop comes first (".txt") has no extension.
  if (dot == std::string_view::npos || dot == 0) return false;
  // The last full stop counts and case doesn't: "NOW.TxT" passes, "now.txt.bak" has the extension
  // "bak", and "now." has an empty one.
  return base::ascii_lower(name.substr(dot + 1)) == "txt";
}

// Trimming only decides whether the text is blank; the trimmed form is never stored.
void unset_blank(std::optional<std::string>& text) {
  if (text && base::trim(*text).empty()) text.reset();
}

}  // namespace

bool is_absolute_windows_path(std::string_view path) noexcept {
  // The size is tested first so that the three characters can be read; "C:" stops there, and "C:x"
  // fails on its third.
  if (path.size() >= 3 && is_drive_letter(path[0]) && path[1] == ':' && is_separator(path[2])) return true;
  if (!path.starts_with("\\\\")) return false;
  const std::string_view rest = path.substr(2);
  // These prefixes must be let through before the share test, which would take "?" or "." for a
  // server's name.
  if (rest.starts_with("?\\") || rest.starts_with(".\\")) return true;
  // A share needs both its server's name and its own.
  std::size_t split = 0;
  while (split < rest.size() && !is_separator(rest[split])) ++split;
  // No separator at all ("\\server") or one right at the start leaves the server or the share
  // without a name.
  if (split == 0 || split == rest.size()) return false;
  const std::string_view share = rest.substr(split + 1);
  return !share.empty() && !is_separator(share.front());
}

bool is_full_song_path(std::string_view path) noexcept {
  return is_absolute_windows_path(path) || std::filesystem::path(path).is_absolute();
}

void unset_blank_music_texts(MusicConfig& config) {
  unset_blank(config.beat_input);
  unset_blank(config.file);
}

std::optional<std::string_view> validate_music_config(const MusicConfig& config) {
  // Limits count characters, not bytes, so a name in accented letters gets the same room as a
  // plain one.
  if (config.beat_input &&
      (base::count_chars(*config.beat_input) > kBeatInputMaxChars || base::has_control(*config.beat_input))) {
    return "beat_input: the name of an OBS audio source, up to 256 letters.";
  }
  // Without a file, only SongSource::File is refused; the other sources don't need one. A file
  // that is given is checked whatever the source.
  if (!config.file) {
    if (config.song == SongSource::File) return "file: pick the text file the song's name is in.";
    return std::nullopt;
  }
  const std::string& file = *config.file;
  if (base::count_chars(file) > kSongFileMaxChars || base::has_control(file) || !is_full_song_path(file)) {
    return "file: pick the text file with its full path.";
  }
  // Comes after the path check, so "now.log" is told about its missing full path first.
  if (!has_txt_extension(file)) return "file: pick a .txt file (what Snip or Tuna write).";
  return std::nullopt;
}

}  // namespace corvalith::engine

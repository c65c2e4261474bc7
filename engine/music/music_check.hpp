// The rules the music settings keep when they change: a beat input name that
// fits on one line, and a song file given as a full path to a .txt file, the
// kind that now-playing tools such as Snip or Tuna write.
#pragma once

#include <optional>
#include <string_view>

#include "engine/music/music_config.hpp"

namespace corvalith::engine {

inline constexpr std::size_t kBeatInputMaxChars = 256;
inline constexpr std::size_t kSongFileMaxChars = 1024;

// A drive letter with a colon and a separator ("C:\", "d:/"), a network share
// ("\\server\share"), or a verbatim or device path ("\\?\", "\\.\"). "C:x"
// and "\x" are not: they depend on the current folder or drive.
[[nodiscard]] bool is_absolute_windows_path(std::string_view path) noexcept;

// A Windows full path, or one of this system ("/home/me/now.txt"): the file is
// read here, so a path that only Windows would take can't be the only form.
[[nodiscard]] bool is_full_song_path(std::string_view path) noexcept;

// A blank text (empty or white space only) is none; other texts stay exactly as given.
void unset_blank_music_texts(MusicConfig& config);

// The first broken rule's message, checked in a fixed order, or none.
[[nodiscard]] std::optional<std::string_view> validate_music_config(const MusicConfig& config);

}  // namespace corvalith::engine

// The moments of a stream exported after it: a spreadsheet, a plain list,
// and YouTube chapters.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "base/json/declare.hpp"
#include "core/model/moment_kind.hpp"
#include "core/model/platform.hpp"

namespace corvalith::core {

// One stored moment (stream marker). Its JSON form is the data of the live
// "marker" frame and of the marker routes: "offset_ms" and "platform" are null
// when absent.
struct Marker {
  std::int64_t id = 0;
  std::int64_t at = 0;                   // Unix ms
  std::optional<std::int64_t> offset_ms;  // since the stream started, when known
  MomentKind kind = MomentKind::Manual;
  std::string label;
  std::optional<Platform> platform;
  bool clip = false;  // a clip was saved for it
  bool operator==(const Marker&) const = default;
};
CORVALITH_JSON_RECORD(Marker);

// "timecode,offset_seconds,kind,label,platform,clip,unix_ms" and a line per
// marker; labels quoted and safe from formula injection.
std::string markers_to_csv(std::span<const Marker> markers);

// "01:02:05  Big tip [clip saved]" per marker.
std::string markers_to_text(std::span<const Marker> markers);

// "0:00 Start" and a line per chapter, or why YouTube would refuse them.
// Too few chapters for YouTube: "YouTube needs at least 3 chapters, 10 seconds
// apart; this stream has 2. Scene changes and big moments make them."
struct TooFewChapters {
  std::size_t chapters = 0;
};
[[nodiscard]] std::string to_text(const TooFewChapters& problem);

[[nodiscard]] std::expected<std::string, TooFewChapters> youtube_chapters(std::span<const Marker> markers);

// "1:05 Title\n", or "1:02:05 Title\n" from an hour on.
std::string chapter_line(std::int64_t start_ms, std::string_view title);

// Appends "12:30 label" or "1:02:03 label" and a line feed.
void timestamp_line(std::string& out, std::int64_t offset_ms, std::string_view label);

}  // namespace corvalith::core

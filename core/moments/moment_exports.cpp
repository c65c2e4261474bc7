/*
 * Writes stored markers as CSV, as plain text and as YouTube chapters, and binds Marker to its
 * JSON fields. All three exports turn control characters in labels into spaces, so a line feed
 * cannot split a row. The CSV and the text keep the given order and include markers without an
 * offset; the chapters are sorted, filtered and merged first, and may be refused.
 */
#include "core/moments/moment_exports.hpp"

#include <algorithm>
#include <vector>

#include <fmt/format.h>

#include "base/json/codec.hpp"
#include "base/json/form.hpp"
#include "base/text/utf8.hpp"
#include "base/text/whitespace.hpp"
#include "core/model/platform.hpp"

namespace corvalith::core {

// Members in name order, as the engine writes its objects.
CORVALITH_JSON_RECORD_FORM(Marker, "Marker", json::field("at", &Marker::at), json::field("clip", &Marker::clip),
                           json::field("id", &Marker::id), json::field("kind", &Marker::kind),
                           json::field("label", &Marker::label), json::field("offset_ms", &Marker::offset_ms),
                           json::field("platform", &Marker::platform));

namespace {

std::string timecode(std::int64_t offset_ms) {
  // Offsets before the stream start show as zero. Hours are not wrapped into days: 360,000,000 ms
  // gives 100:00:00.
  const std::int64_t s = std::max<std::int64_t>(0, offset_ms) / 1000;
  return fmt::format("{:02}:{:02}:{:02}", s / 3600, s / 60 % 60, s % 60);
}

// Control characters (and `extra`) as spaces.
std::string spaced(std::string_view text, std::string_view extra = {}) {
  std::string out = base::controls_to_spaces(text);
  // `extra` is ASCII, and no byte of a longer character is.
  for (char& c : out) {
    if (extra.find(c) != std::string_view::npos) c = ' ';
  }
  return out;
}

std::string csv_label(std::string_view label) {
  std::string s = spaced(label);
  // A spreadsheet would run a cell that starts like a formula.
  if (!s.empty() && (s[0] == '+' || s[0] == '-' || s[0] == '=' || s[0] == '@')) s.insert(s.begin(), '\'');
  std::string out = "\"";
  // Quotes inside the field are doubled, so a label of say "hi" is written as "say ""hi""".
  for (char c : s) {
    if (c == '"') out.push_back('"');
    out.push_back(c);
  }
  out.push_back('"');
  return out;
}

struct Chapter {
  std::int64_t start = 0;
  std::string title;
};

std::string chapter_title(std::string_view label) {
  return std::string(base::take_chars(base::collapse_white_space(spaced(label, "<>")), 100));
}

}  // namespace

std::string chapter_line(std::int64_t start_ms, std::string_view title) {
  const std::int64_t ms = std::max<std::int64_t>(0, start_ms);
  const std::int64_t s = ms / 1000;
  // The hour appears only when needed: 3,599,999 ms gives 59:59 and 3,600,000 ms gives 1:00:00.
  if (ms < 3'600'000) return fmt::format("{}:{:02} {}\n", s / 60, s % 60, title);
  return fmt::format("{}:{:02}:{:02} {}\n", s / 3600, s / 60 % 60, s % 60, title);
}

std::string markers_to_csv(std::span<const Marker> markers) {
  std::string out = "timecode,offset_seconds,kind,label,platform,clip,unix_ms\n";
  for (const Marker& m : markers) {
    out += m.offset_ms ? timecode(*m.offset_ms) : "";
    out += ',';
    // Unlike the timecode, this keeps the sign, and the division drops the fraction toward zero:
    // -4,500 ms gives 00:00:00 and -4. An unknown offset leaves both columns empty.
    if (m.offset_ms) out += std::to_string(*m.offset_ms / 1000);
    out += ',';
    out += json::enum_name(m.kind);
    out += ',';
    out += csv_label(m.label);
    out += ',';
    if (m.platform) out += platform_label(*m.platform);
    // Carries the commas on both sides of the clip column, so the platform above adds none.
    out += m.clip ? ",yes," : ",no,";
    out += std::to_string(m.at);
    out += '\n';
  }
  return out;
}

std::string markers_to_text(std::span<const Marker> markers) {
  std::string out;
  for (const Marker& m : markers) {
    out += m.offset_ms ? timecode(*m.offset_ms) : "--:--:--";
    out += "  ";
    out += base::trim(spaced(m.label));
    if (m.clip) out += " [clip saved]";
    out += '\n';
  }
  return out;
}

std::string to_text(const TooFewChapters& problem) {
  return fmt::format(
      "YouTube needs at least 3 chapters, 10 seconds apart; this stream has {}. Scene changes and big moments make "
      "them.",
      problem.chapters);
}

std::expected<std::string, TooFewChapters> youtube_chapters(std::span<const Marker> markers) {
  std::vector<const Marker*> timed;
  // Holds pointers into the caller's span, which avoids copying labels; they are used only within
  // this call.
  for (const Marker& m : markers) {
    if (m.offset_ms) timed.push_back(&m);
  }
  // The stable sort keeps markers with equal offsets in the given order, so the later one names
  // the chapter they share.
  std::stable_sort(timed.begin(), timed.end(), [](const Marker* a, const Marker* b) { return *a->offset_ms < *b->offset_ms; });

  std::vector<Chapter> chapters;
  for (const Marker* m : timed) {
    // These kinds neither open a chapter nor rename one.
    if (m->kind == MomentKind::FirstChatter || m->kind == MomentKind::ChatSpike) continue;
    const std::int64_t start = std::max<std::int64_t>(0, *m->offset_ms);
    std::string title = chapter_title(m->label);
    if (title.empty()) continue;
    // YouTube wants chapters at least 10 seconds apart: a close one renames
    // the one before it.
    if (!chapters.empty() && start - chapters.back().start < 10'000) {
      // The start stays where it was, and later gaps are measured from it. With markers at 3, 8
      // and 15 seconds, the second renames the first, and the third, 12 seconds after 3, opens a
      // new chapter.
      chapters.back().title = std::move(title);
    } else {
      chapters.push_back({start, std::move(title)});
    }
  }
  // The list has to begin at 0:00. A first chapter under 10 seconds is moved there, which only
  // widens the gap after it; otherwise "Start" goes in front, at least 10 seconds ahead. With no
  // usable marker "Start" stands alone and the error reports 1.
  if (!chapters.empty() && chapters.front().start < 10'000) {
    chapters.front().start = 0;
  } else {
    chapters.insert(chapters.begin(), {0, "Start"});
  }
  // The limit of 50 counts "Start" too, and drops the latest chapters.
  if (chapters.size() > 50) chapters.resize(50);
  if (chapters.size() < 3) {
    return std::unexpected(TooFewChapters{chapters.size()});
  }
  std::string out;
  for (const auto& c : chapters) out += chapter_line(c.start, c.title);
  return out;
}

void timestamp_line(std::string& out, std::int64_t offset_ms, std::string_view label) {
  // Clamps and switches to hours as chapter_line does, but appends to the caller's string.
  const std::int64_t s = std::max<std::int64_t>(offset_ms, 0) / 1000;
  if (s < 3600) {
    out += fmt::format("{}:{:02} {}\n", s / 60, s % 60, label);
  } else {
    out += fmt::format("{}:{:02}:{:02} {}\n", s / 3600, s / 60 % 60, s % 60, label);
  }
}

}  // namespace corvalith::core

/*
 * Finds transcript lines by words and time in the day files. search_transcripts gathers the
 * folder, the present time and the live start, search_transcript_folder settles the window and
 * walks the files, and transcript_line_match judges each line. Matches are sorted one day at a
 * time and appended, so the overall order rests on visiting the days from latest to earliest.
 */
#include "engine/transcripts/transcript_search.hpp"

#include <algorithm>
#include <limits>

#include "base/json/form.hpp"
#include "base/json/json.hpp"
#include "base/text/utf8.hpp"
#include "base/time.hpp"
#include "engine/engine.hpp"
#include "engine/health/open_health_record.hpp"
#include "engine/settings/settings_service.hpp"
#include "engine/transcripts/transcripts.hpp"
#include "base/whole_file.hpp"
#include "core/moments/voice_commands.hpp"

namespace corvalith::engine {

namespace {

constexpr std::int64_t kDayMs = 86'400'000;

// Plain division rounds towards zero, which is wrong for times before 1970: here -1 gives day -1,
// and so does -86'400'000. Adding 1 before negating keeps the lowest int64 from overflowing.
std::int64_t day_of(std::int64_t ms) {
  return ms >= 0 ? ms / kDayMs : -((-(ms + 1)) / kDayMs) - 1;  // floor
}

// Stops at the lowest int64 instead of overflowing. `b` must not be negative, or min() + b would
// itself overflow; the callers here pass positive constants.
std::int64_t minus_saturating(std::int64_t a, std::int64_t b) {
  return a < std::numeric_limits<std::int64_t>::min() + b ? std::numeric_limits<std::int64_t>::min() : a - b;
}

}  // namespace

std::optional<TranscriptMatch> transcript_line_match(std::string_view line, const std::vector<std::string>& words,
                                                     std::int64_t since, std::int64_t until) {
  auto read = json::from_text<TranscriptLine>(line);
  if (!read || read->at < since || read->at > until) return std::nullopt;
  if (!words.empty()) {
    // The line is split the same way as the query and whole words are compared, so "raid" finds
    // "Raid incoming!" but "raids" doesn't. A query without words skips this and matches on time
    // alone.
    const auto have = core::command_words(read->text);
    for (const auto& w : words) {
      if (std::find(have.begin(), have.end(), w) == have.end()) return std::nullopt;
    }
  }
  return TranscriptMatch{std::move(read->text), read->at};
}

EngineResult<std::vector<TranscriptMatch>> search_transcript_folder(const std::optional<std::filesystem::path>& folder,
                                                                    const TranscriptSearch& search) {
  if (base::count_chars(search.query) > kTranscriptQueryMaxChars) {
    return std::unexpected(EngineError::invalid("q: 200 characters at most."));
  }
  std::int64_t since = 0;
  if (search.since) {
    if (*search.since > search.now) return std::unexpected(EngineError::invalid("since: not in the future."));
    since = *search.since;
  } else {
    since = search.live_session_start ? *search.live_session_start : minus_saturating(search.now, kDayMs);
  }
  std::vector<TranscriptMatch> out;
  // Comes after the checks, so a bad query or start is refused even when there is no folder.
  if (!folder) return out;

  const auto words = core::command_words(search.query);
  const std::int64_t oldest = std::max(since, minus_saturating(search.now, kTranscriptSearchDaysMs));
  // From today's file back to one day before the window's first day: 32 files
  // at most.
  const std::int64_t last_day = day_of(oldest) - 1;
  // The limit is tested between files, so the last file read may take the count past 200; the
  // resize after the loop then drops the oldest.
  for (std::int64_t day = day_of(search.now); day >= last_day && out.size() < kTranscriptMatchesMax; --day) {
    const auto file = base::read_whole_file(*folder / transcript_day_name(day * kDayMs));
    if (!file) continue;
    std::vector<TranscriptMatch> found;
    for (std::string_view rest = *file; !rest.empty();) {
      const auto end = rest.find('\n');
      const std::string line(rest.substr(0, end));
      // A last line without a newline is still read: substr took all that was left, and emptying
      // `rest` ends the loop.
      rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
      if (auto m = transcript_line_match(line, words, since, search.now)) found.push_back(std::move(*m));
    }
    // Puts later lines first, and the stable sort keeps that among equal times, so of two lines
    // with the same time the one written last comes first.
    std::reverse(found.begin(), found.end());
    std::stable_sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.at > b.at; });
    for (auto& m : found) out.push_back(std::move(m));
  }
  if (out.size() > kTranscriptMatchesMax) out.resize(kTranscriptMatchesMax);
  return out;
}

EngineResult<std::vector<TranscriptMatch>> search_transcripts(const Engine& engine, std::string_view query,
                                                              std::optional<std::int64_t> since) {
  // The stream's open health record is the engine's one note of when the live
  // session began; it counts only while the viewer tracking sees a platform live.
  std::optional<std::int64_t> live_start;
  const bool live = engine.settings().read([](const SettingsState& s) {
    return std::any_of(s.live.begin(), s.live.end(), [](const auto& p) { return p.second; });
  });
  if (live) live_start = engine.health().started_at();
  return search_transcript_folder(transcripts_folder(engine),
                                  TranscriptSearch{query, since, base::now_unix_ms(), live_start});
}

}  // namespace corvalith::engine

// Searching the live-caption transcripts: the day files are read from today
// backwards, at most 32 of them, and each line within the time window whose
// words hold every word of the query is a match, newest first, at most 200 in
// all. Without a start time the search covers the current live session, or
// the last day when nothing is live.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/error.hpp"

namespace corvalith::engine {

class Engine;

inline constexpr std::size_t kTranscriptQueryMaxChars = 200;
inline constexpr std::size_t kTranscriptMatchesMax = 200;
inline constexpr std::int64_t kTranscriptSearchDaysMs = 2'592'000'000;  // 30 days

struct TranscriptMatch {
  std::string text;
  std::int64_t at = 0;  // Unix ms
  bool operator==(const TranscriptMatch&) const = default;
};

// One line of a day file (`words` as core::command_words reads the query) ({"at":..,"text":..} or [at, text]) when it lies in
// [since, until] and holds every query word; a line that doesn't read is none.
[[nodiscard]] std::optional<TranscriptMatch> transcript_line_match(std::string_view line, const std::vector<std::string>& words,
                                                     std::int64_t since, std::int64_t until);

struct TranscriptSearch {
  std::string_view query;
  std::optional<std::int64_t> since;             // as asked
  std::int64_t now = 0;
  std::optional<std::int64_t> live_session_start;  // while a platform is live
};

// An invalid error for a query over 200 characters or a start in the future;
// no folder finds nothing; unreadable day files are passed over.
[[nodiscard]] EngineResult<std::vector<TranscriptMatch>> search_transcript_folder(const std::optional<std::filesystem::path>& folder,
                                                                    const TranscriptSearch& search);

// The same over the engine's transcripts folder, now.
[[nodiscard]] EngineResult<std::vector<TranscriptMatch>> search_transcripts(const Engine& engine, std::string_view query,
                                                              std::optional<std::int64_t> since);

}  // namespace corvalith::engine

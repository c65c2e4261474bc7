// The daily transcript files of live captions ("YYYY-MM-DD.jsonl" in the data
// folder's "transcripts" folder, one {"at","text"} object a line), where they
// are, their writing and their pruning after 31 days.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <system_error>

#include "base/json/declare.hpp"

namespace corvalith::engine {

class Engine;

inline constexpr std::int64_t kTranscriptKeepMs = 2'678'400'000;  // 31 days

struct TranscriptLine {
  std::int64_t at = 0;  // Unix ms
  std::string text;
};
CORVALITH_JSON_RECORD(TranscriptLine);

// The data folder's "transcripts" folder; nothing without a data folder.
[[nodiscard]] std::optional<std::filesystem::path> transcripts_folder(const Engine& engine);

// "YYYY-MM-DD.jsonl" of the UTC date of `unix_ms`.
[[nodiscard]] std::string transcript_day_name(std::int64_t unix_ms);

// Deletes the transcript files dated before the UTC date of `now_ms` less 31 days;
// other files are never touched. The number deleted; a folder that can't be
// listed deletes nothing.
[[nodiscard]] std::uint64_t prune_transcripts(const std::filesystem::path& folder, std::int64_t now_ms);

// Appends each line, in order, to the file of its UTC day (the folder is made
// when missing), then prunes the files older than 31 days before the newest line.
// Blocking; the first I/O error stops it.
[[nodiscard]] std::expected<void, std::error_code> append_transcript_lines(const std::filesystem::path& folder,
                                                                           std::span<const TranscriptLine> lines);

}  // namespace corvalith::engine

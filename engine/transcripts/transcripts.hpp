// The daily transcript files of live captions ("YYYY-MM-DD.jsonl" in the data
// folder's "transcripts" folder), where they are, and their pruning after 31
// days.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace corvalith::engine {

class Engine;

inline constexpr std::int64_t kTranscriptKeepMs = 2'678'400'000;  // 31 days

// The data folder's "transcripts" folder; nothing without a data folder.
[[nodiscard]] std::optional<std::filesystem::path> transcripts_folder(const Engine& engine);

// "YYYY-MM-DD.jsonl" of the UTC date of `unix_ms`.
[[nodiscard]] std::string transcript_day_name(std::int64_t unix_ms);

// Deletes the transcript files dated before the UTC date of `now_ms` less 31 days;
// other files are never touched. The number deleted; a folder that can't be
// listed deletes nothing.
[[nodiscard]] std::uint64_t prune_transcripts(const std::filesystem::path& folder, std::int64_t now_ms);

}  // namespace corvalith::engine

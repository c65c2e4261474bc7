/*
 * Keeps transcript lines as JSON text in one file per UTC day and removes files that have grown
 * too old. An append writes each line to the file of its own day, then prunes with the newest
 * line's time as the present, so no clock is read here. Names begin with the date, year first, so
 * comparing them as text compares the days.
 */
#include "engine/transcripts/transcripts.hpp"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <fstream>
#include <limits>

#include "base/json/form.hpp"
#include "base/json/json.hpp"
#include "base/utc_date.hpp"
#include "engine/addresses.hpp"
#include "engine/engine.hpp"

namespace corvalith::engine {

// The search reads lines through this same form, so renaming a field here would leave the lines
// already on disk unreadable.
CORVALITH_JSON_RECORD_FORM(TranscriptLine, "Line", json::field("at", &TranscriptLine::at),
                           json::field("text", &TranscriptLine::text))

namespace {

// Accepts names shaped like 2026-03-31.jsonl, so pruning leaves other files alone. The length is
// tested first because the later tests index into the name. Only digits are checked, not ranges:
// 2026-99-99.jsonl passes too.
bool is_day_file_name(const std::string& n) {
  if (n.size() != 16 || n.compare(10, 6, ".jsonl") != 0 || n[4] != '-' || n[7] != '-') return false;
  for (std::size_t i : {0, 1, 2, 3, 5, 6, 8, 9}) {
    if (n[i] < '0' || n[i] > '9') return false;
  }
  return true;
}

}  // namespace

std::optional<std::filesystem::path> transcripts_folder(const Engine& engine) {
  auto folder = engine.addresses().data_folder();
  if (!folder) return std::nullopt;
  return *folder / "transcripts";
}

std::string transcript_day_name(std::int64_t unix_ms) { return base::utc_date_text(unix_ms) + ".jsonl"; }

std::uint64_t prune_transcripts(const std::filesystem::path& folder, std::int64_t now_ms) {
  // For a time near the lowest int64 the cutoff stays at that lowest value, since the subtraction
  // would overflow.
  const std::int64_t cutoff_ms = now_ms < std::numeric_limits<std::int64_t>::min() + kTranscriptKeepMs
                                     ? std::numeric_limits<std::int64_t>::min()
                                     : now_ms - kTranscriptKeepMs;
  const std::string cutoff = transcript_day_name(cutoff_ms);
  std::error_code ec;
  std::filesystem::directory_iterator it(folder, ec);
  if (ec) return 0;
  std::uint64_t removed = 0;
  for (; it != std::filesystem::directory_iterator(); it.increment(ec)) {
    if (ec) break;
    const std::string name = it->path().filename().string();
    // Strictly smaller names go, so the file of the cutoff day itself stays.
    if (!is_day_file_name(name) || !(name < cutoff)) continue;
    std::error_code rm;
    // A file that can't be removed is passed over and not counted; a later pruning meets it again.
    if (std::filesystem::remove(it->path(), rm) && !rm) ++removed;
  }
  return removed;
}

std::expected<void, std::error_code> append_transcript_lines(const std::filesystem::path& folder,
                                                             std::span<const TranscriptLine> lines) {
  // Also guards the end of the function, where the newest line is dereferenced and an empty span
  // would have none.
  if (lines.empty()) return {};
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (ec) return std::unexpected(ec);
  for (const TranscriptLine& line : lines) {
    // Opened anew for each line, since neighbours may belong to different days, as around midnight
    // UTC. Lines written before a failure stay in their files.
    std::ofstream out(folder / transcript_day_name(line.at), std::ios::binary | std::ios::app);
    out << json::to_text(line) << '\n';
    // Flushed before the check, so a write that fails, as on a full disk, is noticed here and not
    // lost when the stream closes.
    out.flush();
    // errno may be 0 although the stream failed, and an error code of 0 would read as success, so
    // EIO takes its place.
    if (!out) return std::unexpected(std::error_code(errno != 0 ? errno : EIO, std::generic_category()));
  }
  // Looks for the largest time, because the lines needn't come in order.
  const auto newest =
      std::max_element(lines.begin(), lines.end(), [](const auto& a, const auto& b) { return a.at < b.at; });
  (void)prune_transcripts(folder, newest->at);
  return {};
}

}  // namespace corvalith::engine

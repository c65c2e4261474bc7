// What the engine has to tell the user about itself and its sources: a short list of
// engine notices (a newer one of a kind replaces the older), and per source the last
// trouble it ran into, with when it happened.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace corvalith::ziroraraz {

struct EngineState;

struct EngineNotice {
  std::string title;
  std::string body;
  std::string kind;  // one notice of a kind at a time
  friend bool operator==(const EngineNotice&, const EngineNotice&) = default;
};
inline constexpr std::size_t kMostEngineNotices = 8;

// Drops the notices of the same kind, appends this one, then keeps the newest 8.
void post_engine_notice(std::vector<EngineNotice>& notices, EngineNotice notice);

// A microphone that dropped out, or came back after `out_ns`.
[[nodiscard]] EngineNotice mic_notice(std::string name, bool reconnected, std::uint64_t out_ns);

enum class SourceNoticeKind : std::uint8_t { Faulted = 1, WontStart = 2 };

// Kept on the source's entry: the last trouble and when it was raised (engine clock).
struct SourceTrouble {
  SourceNoticeKind kind = SourceNoticeKind::Faulted;
  std::string detail;
  std::uint64_t raised_at = 0;
};

struct SourceNotice {
  std::string text;
  std::uint8_t kind = 0;
  std::uint64_t raised_at = 0;
  friend bool operator==(const SourceNotice&, const SourceNotice&) = default;
};

// With the engine's lock held: the notices of the sources the graph names.
[[nodiscard]] std::vector<SourceNotice> collect_source_notices(const EngineState& state);
// With the engine's lock held: one text per engine notice, oldest first.
[[nodiscard]] std::vector<std::string> collect_engine_notices(const EngineState& state);

// Those younger than `max_age_ns` at `now_ns`, sorted by text, then kind.
[[nodiscard]] std::vector<std::pair<std::string, std::uint8_t>> recent_notices(std::vector<SourceNotice> notices,
                                                                              std::uint64_t now_ns,
                                                                              std::uint64_t max_age_ns);

}  // namespace corvalith::ziroraraz

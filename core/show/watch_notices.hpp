// The notices the live watch gives about the Studio's recording and its web
// pages, as plain rules over what the Studio reports on each tick, each with a
// memory the caller keeps between ticks (under its own lock):
// - the recording went on in a new file, stopped with an error, or its disk
//   is running out: the stop and space notices once per file, the split once
//   per split;
// - a web source stopped drawing even after a restart (once, with a reload
//   link), and drew again.
#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "base/json/value.hpp"

namespace corvalith::core {

enum class WatchNoticeLevel : std::uint8_t { Info, Warn, Error };

struct WatchNotice {
  std::string key;
  WatchNoticeLevel level = WatchNoticeLevel::Info;
  std::string message;
  std::string detail;                 // empty: none
  std::optional<std::string> action;  // a route the page posts {"do": "reload"} to
  bool operator==(const WatchNotice&) const = default;
};

struct RecordingWatch {
  std::string last_file;
  std::uint64_t splits_seen = 0;
  bool stop_noticed = false;
  bool space_noticed = false;
};

// Plenty of room: no warning at or above this, whatever the rate.
inline constexpr double kRecordingRoomMb = 2048;
inline constexpr double kRecordingWarnMinutes = 10;
inline constexpr double kRecordingRateSeconds = 30;

[[nodiscard]] std::vector<WatchNotice> watch_recording(RecordingWatch& watch, const json::Value& status);

// "512 MB", "1.5 GB".
[[nodiscard]] std::string disk_size_text(std::uint64_t megabytes);

// The Studio's web pages as it reports them: each a name and whether it is
// stalled. `announced` holds the names whose stalled notice stands.
struct WebSourceState {
  std::string name;
  bool stalled = false;
};

// Objects {"name", "flag"}, as the Studio answers them; other elements are skipped.
[[nodiscard]] std::vector<WebSourceState> web_source_states(const json::Value& notices);
[[nodiscard]] std::vector<WatchNotice> web_source_notices(std::set<std::string>& announced,
                                                          const std::vector<WebSourceState>& sources);

}  // namespace corvalith::core

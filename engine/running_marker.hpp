// The unclean-exit marker and Safe Mode. Each run writes "running.json" in the
// data folder at start and the clean quit removes it (with the Studio's session
// marker); a start that still finds one of them knows the previous run did not
// quit cleanly. Safe Mode is on after an unclean exit or with "--safe-mode": it
// keeps installed plug-ins and VST effects off, leaves the scene collection
// waiting and starts nothing automatically, for the whole run.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "base/json/declare.hpp"

namespace corvalith::engine {

inline constexpr std::string_view kRunningMarkerFile = "running.json";
inline constexpr std::string_view kSessionMarkerFile = "session.json";  // in "studio"
inline constexpr std::string_view kUncleanExitReason = "Corvalith closed unexpectedly last time.";
inline constexpr std::string_view kSafeModeSwitchReason = "Started in Safe Mode (--safe-mode).";

struct RunningMarker {
  std::uint32_t pid = 0;
  std::int64_t started_at_ms = 0;
  std::optional<std::string> version;
  bool operator==(const RunningMarker&) const = default;
};
CORVALITH_JSON_RECORD(RunningMarker);

struct SafeModeState {
  bool unclean_exit = false;
  bool active = false;
  bool offer = false;  // on because of an unclean exit, not the switch
  bool collection_pending = false;
  bool plugins_disabled = false;
  bool vsts_disabled = false;
  bool auto_start_disabled = false;
  std::optional<std::string> reason;
  bool operator==(const SafeModeState&) const = default;
};
CORVALITH_JSON_RECORD(SafeModeState);

// Set once Safe Mode is on; never cleared during the run. Read directly by the
// Studio's scene loading, the VST host bridge and the audio threads.
extern std::atomic<bool> safe_mode_active;

// The engine's marker record, behind its own mutex held only for the copy in
// or out: the Safe Mode state, the marker folder, the previous run's marker
// and the Safe Mode switch.
class MarkerRecord {
 public:
  // Decides Safe Mode for this run from the markers left in `folder` and writes
  // this run's marker. Never fails: a marker that can't be written is logged
  // and the run goes on.
  void start(const std::filesystem::path& folder, bool safe_mode_switch);

  [[nodiscard]] SafeModeState safe_mode() const;
  [[nodiscard]] std::optional<RunningMarker> previous() const;
  // A scene collection was switched: Safe Mode no longer offers or waits for one.
  void settle_collection();

  // The clean end of a run: waits (at most `limit`) for a queued save of the
  // marker, then removes it and its ".bak" copy.
  void clear(std::chrono::milliseconds limit = std::chrono::seconds(2)) const;

 private:
  mutable std::mutex mutex_;
  SafeModeState state_;
  std::filesystem::path folder_;
  std::optional<RunningMarker> previous_;
  bool safe_mode_switch_ = false;
};

// Whether the previous run left one of its markers in `folder` (the running
// marker, the Studio's session marker, or the ".bak" copy of either): it did
// not quit cleanly. Reads file metadata only; one that can't be read is absent.
[[nodiscard]] bool check_running_marker(const std::filesystem::path& folder);

class Engine;

// The run's Safe Mode decision, kept in the engine's marker record; called
// once, right after the engine start-up.
void start_running_marker(Engine& engine, const std::filesystem::path& folder, bool safe_mode_switch);
[[nodiscard]] SafeModeState safe_mode_snapshot(const Engine& engine);
void clear_running_marker(const Engine& engine, std::chrono::milliseconds limit = std::chrono::seconds(2));

}  // namespace corvalith::engine

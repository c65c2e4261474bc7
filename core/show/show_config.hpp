// The show settings document (settings key "studio_show"): the scenes of a
// show's three phases, the countdown and what happens at zero, what the show
// switches on and off, what the pre-flight checks, and the live watch's
// thresholds; and its check before a patched document is stored.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "base/json/declare.hpp"
#include "core/show/live_watch_config.hpp"
#include "core/model/platform.hpp"
#include "core/text/template.hpp"

namespace corvalith::core {

inline constexpr std::string_view kDefaultRecap = "Thanks for hanging out! Big love to {thanks}. See you next stream.";

// What happens when the countdown reaches zero.
struct AtZero {
  bool switch_scene = true;  // "switch"
  bool unmute = false;
  bool start_stream = false;
  bool record = false;
  std::optional<std::string> chat;  // one line posted to chat
  bool marker = true;
  bool operator==(const AtZero&) const = default;
};
CORVALITH_JSON_RECORD(AtZero);

struct ShowConfig {
  std::optional<std::string> preset_id;
  std::optional<std::string> starting_scene;
  std::uint32_t countdown_s = 0;
  std::optional<std::string> live_scene;
  bool alerts_on = true;
  bool discord = true;
  bool bot_on = true;
  bool replay_buffer = false;
  bool start_stream = false;
  std::optional<std::string> ending_scene;
  bool stop_stream = false;
  std::uint32_t stop_delay_s = 30;
  std::optional<std::string> recap_message = std::string(kDefaultRecap);
  std::vector<std::string> mic_sources;
  std::vector<std::string> cam_sources;
  std::uint32_t min_disk_gb = 10;
  std::vector<Platform> platforms;
  AtZero at_zero;
  LiveWatchConfig watch;
  bool operator==(const ShowConfig&) const = default;
};
CORVALITH_JSON_RECORD(ShowConfig);

// What is wrong with show settings, by field.
namespace show_config_problem {
enum class Fixed : std::uint8_t {
  Countdown,     // "countdown_s: 10 seconds to 1 hour, or 0 for no countdown."
  AtZeroChat,    // "at_zero.chat: 1 to 400 characters on one line, or turn it off."
  RecapLength,   // "recap_message: 1 to 400 characters, or turn it off."
  SourcesCount,  // "mic_sources: 10 sources at most each."
  SourceNames,   // "mic_sources: source names are 1 to 100 characters."
  StopDelay,     // "stop_delay_s: 0 to 600 seconds."
  MinDisk,       // "min_disk_gb: up to 10000 GB."
};
struct SceneName { std::string_view field; };     // "live_scene: a scene name of 1 to 100 characters."
struct BadRecap { TemplateError error; };         // "recap_message: a '{' at character 3 is never closed"
struct WatchRange {                               // "watch.mic_silent_s: 30 to 1800 seconds, or 0 for off."
  std::string_view path;
  std::uint32_t low = 0, high = 0;
};
}  // namespace show_config_problem

struct ShowConfigProblem : std::variant<show_config_problem::Fixed, show_config_problem::SceneName,
                                        show_config_problem::BadRecap, show_config_problem::WatchRange> {
  using variant::variant;
};
[[nodiscard]] std::string to_text(const ShowConfigProblem& problem);

// Nothing, or the first problem. Names are checked as written, not trimmed.
[[nodiscard]] std::optional<ShowConfigProblem> validate_show_config(const ShowConfig& config);

}  // namespace corvalith::core

/*
 * Gives the show settings their JSON form, checks a whole settings document and words the problem
 * found. The check reads the config without changing it and stops at the first broken rule,
 * returning a small typed problem. The text for that problem is built separately, so limits that
 * vary by field travel inside it. The limits in the fixed sentences are written out by hand and
 * must be changed together with the checks.
 */
#include "core/show/show_config.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "base/json/form.hpp"
#include "base/overload.hpp"
#include "base/text/utf8.hpp"
#include "base/text/whitespace.hpp"
#include "core/text/template.hpp"

namespace corvalith::core {

// The JSON name "switch" is a C++ keyword, so the member behind it has to be called something
// else. Members absent from a document keep the defaults of the struct.
CORVALITH_JSON_RECORD_FORM(AtZero, "AtZero", json::kAllDefault, json::field("switch", &AtZero::switch_scene),
                           json::field("unmute", &AtZero::unmute), json::field("start_stream", &AtZero::start_stream),
                           json::field("record", &AtZero::record), json::field("chat", &AtZero::chat),
                           json::field("marker", &AtZero::marker))

CORVALITH_JSON_RECORD_FORM(ShowConfig, "ShowConfig", json::kAllDefault,
                           json::field("preset_id", &ShowConfig::preset_id),
                           json::field("starting_scene", &ShowConfig::starting_scene),
                           json::field("countdown_s", &ShowConfig::countdown_s),
                           json::field("live_scene", &ShowConfig::live_scene),
                           json::field("alerts_on", &ShowConfig::alerts_on), json::field("discord", &ShowConfig::discord),
                           json::field("bot_on", &ShowConfig::bot_on),
                           json::field("replay_buffer", &ShowConfig::replay_buffer),
                           json::field("start_stream", &ShowConfig::start_stream),
                           json::field("ending_scene", &ShowConfig::ending_scene),
                           json::field("stop_stream", &ShowConfig::stop_stream),
                           json::field("stop_delay_s", &ShowConfig::stop_delay_s),
                           json::field("recap_message", &ShowConfig::recap_message),
                           json::field("mic_sources", &ShowConfig::mic_sources),
                           json::field("cam_sources", &ShowConfig::cam_sources),
                           json::field("min_disk_gb", &ShowConfig::min_disk_gb),
                           json::field("platforms", &ShowConfig::platforms),
                           json::field("at_zero", &ShowConfig::at_zero), json::field("watch", &ShowConfig::watch))

namespace {

bool name_ok(std::string_view name) {
  // The limit is in characters, not bytes, so a name in a non-Latin script gets the same 100.
  // Spaces count, and a name made only of spaces passes.
  std::size_t n = base::count_chars(name);
  return n >= 1 && n <= 100 && !base::has_control(name);
}

bool blank(std::string_view text) { return base::trim(text).empty(); }

}  // namespace

std::string to_text(const ShowConfigProblem& problem) {
  using namespace show_config_problem;
  // The cast hands std::visit the plain variant base of the derived problem type. Each alternative
  // needs its own lambda here, or the call does not compile.
  return std::visit(
      base::Overload{
          [](Fixed f) -> std::string {
            // There is no default branch, so a compiler that warns about unhandled enumerators can
            // point here when one is added.
            switch (f) {
              case Fixed::Countdown: return "countdown_s: 10 seconds to 1 hour, or 0 for no countdown.";
              case Fixed::AtZeroChat: return "at_zero.chat: 1 to 400 characters on one line, or turn it off.";
              case Fixed::RecapLength: return "recap_message: 1 to 400 characters, or turn it off.";
              case Fixed::SourcesCount: return "mic_sources: 10 sources at most each.";
              case Fixed::SourceNames: return "mic_sources: source names are 1 to 100 characters.";
              case Fixed::StopDelay: return "stop_delay_s: 0 to 600 seconds.";
              case Fixed::MinDisk: return "min_disk_gb: up to 10000 GB.";
            }
            return {};
          },
          [](const SceneName& p) { return fmt::format("{}: a scene name of 1 to 100 characters.", p.field); },
          [](const BadRecap& p) { return "recap_message: " + template_error_text(p.error); },
          [](const WatchRange& p) { return fmt::format("{}: {} to {} seconds, or 0 for off.", p.path, p.low, p.high); },
      },
      static_cast<const ShowConfigProblem::variant&>(problem));
}

// The order of the checks decides which problem is reported when several exist: with an empty
// live_scene and a countdown of 5, the scene is named.
std::optional<ShowConfigProblem> validate_show_config(const ShowConfig& c) {
  using namespace show_config_problem;
  // Pointers avoid copying the three strings. The field names are literals, so the string_view
  // kept in SceneName stays valid after this returns.
  const std::pair<const char*, const std::optional<std::string>*> scenes[] = {
      {"starting_scene", &c.starting_scene}, {"live_scene", &c.live_scene}, {"ending_scene", &c.ending_scene}};
  for (auto [field, value] : scenes) {
    // An unset scene is fine; a scene set to an empty string is not.
    if (*value && !name_ok(**value)) return SceneName{field};
  }
  if (c.countdown_s != 0 && (c.countdown_s < 10 || c.countdown_s > 3600)) {
    return Fixed::Countdown;
  }
  // Leaving chat unset turns it off, so a blank text is an error and not another way to do that.
  // The control check refuses line breaks.
  if (const auto& chat = c.at_zero.chat;
      chat && (blank(*chat) || base::count_chars(*chat) > 400 || base::has_control(*chat))) {
    return Fixed::AtZeroChat;
  }
  if (const auto& recap = c.recap_message) {
    // Length is tested before parsing, so 401 opening braces report the length and not a template
    // error. Control characters are not refused here, so a recap may span lines.
    if (blank(*recap) || base::count_chars(*recap) > 400) return Fixed::RecapLength;
    if (auto parts = parse_template(*recap); !parts) return BadRecap{std::move(parts.error())};
  }
  // The limit holds for each list by itself: 10 mics and 10 cameras together pass.
  if (c.mic_sources.size() > 10 || c.cam_sources.size() > 10) return Fixed::SourcesCount;
  for (const auto* list : {&c.mic_sources, &c.cam_sources}) {
    // An empty list passes, since all_of is true on an empty range.
    if (!std::all_of(list->begin(), list->end(), name_ok)) return Fixed::SourceNames;
  }
  // The value is unsigned, so 0 needs no check of its own.
  if (c.stop_delay_s > 600) return Fixed::StopDelay;
  if (c.min_disk_gb > 10000) return Fixed::MinDisk;
  struct Bound {
    const char* path;
    std::uint32_t value, low, high;
  };
  const Bound bounds[] = {{"watch.mic_silent_s", c.watch.mic_silent_s, 30, 1800},
                          {"watch.camera_black_s", c.watch.camera_black_s, 5, 600},
                          {"watch.camera_frozen_s", c.watch.camera_frozen_s, 10, 600},
                          {"watch.destination_down_s", c.watch.destination_down_s, 10, 600}};
  for (const auto& b : bounds) {
    // Zero means off and skips the range. For mic_silent_s, 29 fails, while 30 and 1800 both pass.
    if (b.value != 0 && (b.value < b.low || b.value > b.high)) {
      // The path and both limits go into the problem, so the message cannot drift from the table.
      return WatchRange{b.path, b.low, b.high};
    }
  }
  return std::nullopt;
}

}  // namespace corvalith::core

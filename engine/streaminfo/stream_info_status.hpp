// What each platform takes of the stream info and whether the program may
// change it now, the category on one platform that matches a typed name, and
// the small text rules the stream info results are written with.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/async/task.hpp"
#include "base/json/declare.hpp"
#include "connector/connector.hpp"
#include "core/model/platform.hpp"
#include "engine/engine.hpp"
#include "engine/error.hpp"

namespace corvalith::engine {

struct StreamInfoSupports {
  bool title = false;
  bool category = false;
  bool tags = false;
  bool language = false;
  bool description = false;
  bool thumbnail = false;
  bool operator==(const StreamInfoSupports&) const = default;
};
CORVALITH_JSON_RECORD(StreamInfoSupports);

struct StreamInfoPlatformStatus {
  core::Platform platform = core::Platform::Twitch;
  bool connected = false;
  bool can_edit = false;
  std::optional<std::string> needs;  // what to do first
  StreamInfoSupports supports;
  bool operator==(const StreamInfoPlatformStatus&) const = default;
};
CORVALITH_JSON_RECORD(StreamInfoPlatformStatus);

// Twitch, YouTube and Kick, in that order; fails only when the saved accounts can't be read.
[[nodiscard]] async::Task<EngineResult<std::vector<StreamInfoPlatformStatus>>> reconnect_hint_text(const Engine& engine);

struct PlatformCategory {
  core::Platform platform = core::Platform::Twitch;
  std::optional<std::string> name;
  std::optional<std::string> note;
  bool operator==(const PlatformCategory&) const = default;
};

// Never fails: a failed or slow search (15 s) is a note.
[[nodiscard]] async::Task<PlatformCategory> find_platform_category(core::Platform platform,
                                                                   connector::ConnectorHandle connector,
                                                                   std::string name);

// The first 300 characters, an ASCII first letter upper-cased, a full stop unless it ends in . ! or ?.
[[nodiscard]] std::string as_sentence(std::string_view text);
// Runs of letters and digits, lower-cased.
[[nodiscard]] std::vector<std::string> text_words(std::string_view text);
// The hit whose words equal the asked words, else (for a significant asked
// word) the first whose words include them all; none otherwise.
[[nodiscard]] std::optional<connector::CategoryMatch> match_category(std::string_view asked,
                                                                     const std::vector<connector::CategoryMatch>& hits);

}  // namespace corvalith::engine

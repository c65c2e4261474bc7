// Voice commands: what a sentence of the live captions asks the Studio to do.
// Pure text rules: the break scene on or off, recording on or off, and a switch
// to one of the program's scenes named unambiguously.
//
//   parse_fixed_commands("brb, start recording");          // {Brb, RecordOn}
//   parse_scene_switch("switch to gaming", {"Gaming", "Gaming Cam"});   // "Gaming"
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace corvalith::core {

namespace voice {
struct Brb {
  bool operator==(const Brb&) const = default;
};
struct Back {
  bool operator==(const Back&) const = default;
};
struct RecordOn {
  bool operator==(const RecordOn&) const = default;
};
struct RecordOff {
  bool operator==(const RecordOff&) const = default;
};
struct Scene {
  std::string name;  // as the scene list spells it
  bool operator==(const Scene&) const = default;
};
}  // namespace voice

using VoiceCommand = std::variant<voice::Brb, voice::Back, voice::RecordOn, voice::RecordOff, voice::Scene>;

// "Brb", "Back", "RecordOn", "RecordOff", or Scene("name"): cooldown keys are
// built from it, so its form must not change.
[[nodiscard]] std::string debug_text(const VoiceCommand& command);

// Lower-cased words without apostrophes ("I'm" is "im"), split at everything
// that is not a Unicode letter or number.
[[nodiscard]] std::vector<std::string> command_words(std::string_view text);

// At most two: the break (Brb winning over Back), then recording (on winning over off).
[[nodiscard]] std::vector<VoiceCommand> parse_fixed_commands(std::string_view text);

// "switch to …" or "go to …": the one scene the words after it name best; none
// when no scene or two equally close ones match.
[[nodiscard]] std::optional<std::string> parse_scene_switch(std::string_view text, std::span<const std::string> scenes);

}  // namespace corvalith::core

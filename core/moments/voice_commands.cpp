/*
 * Finds commands in a spoken sentence by comparing words, not raw text. command_words cuts the
 * sentence into lower-case words; the fixed commands look for short runs of them, and
 * parse_scene_switch compares the words after "switch to" or "go to" with the scene names, cut the
 * same way. The functions keep no state, so a repeated sentence gives the same commands again.
 */
#include "core/moments/voice_commands.hpp"

#include <algorithm>
#include <cstddef>
#include <initializer_list>

#include "base/overload.hpp"
#include "base/text/unicode.hpp"
#include "base/text/utf8.hpp"

namespace corvalith::core {

namespace {

using Words = std::vector<std::string>;

constexpr char32_t kApostrophe = U'\'';
constexpr char32_t kRightQuote = U'\u2019';

// The run must stand in one piece and in order: "start the recording" does not contain {"start",
// "recording"}, so callers list both forms.
bool has_run(const Words& w, std::initializer_list<std::string_view> run) {
  if (w.size() < run.size()) return false;
  for (std::size_t i = 0; i + run.size() <= w.size(); ++i) {
    if (std::equal(run.begin(), run.end(), w.begin() + static_cast<std::ptrdiff_t>(i))) return true;
  }
  return false;
}

bool contains(const Words& w, std::string_view word) { return std::find(w.begin(), w.end(), word) != w.end(); }

std::optional<VoiceCommand> break_command(const Words& w) {
  if (has_run(w, {"be", "right", "back"}) || contains(w, "brb")) return voice::Brb{};
  if (w.size() == 1) return std::nullopt;
  if (has_run(w, {"im", "back"}) || has_run(w, {"i", "am", "back"})) return voice::Back{};
  return std::nullopt;
}

std::optional<VoiceCommand> recording_command(const Words& w) {
  if (has_run(w, {"start", "recording"}) || has_run(w, {"start", "the", "recording"})) return voice::RecordOn{};
  if (has_run(w, {"stop", "recording"}) || has_run(w, {"stop", "the", "recording"})) return voice::RecordOff{};
  return std::nullopt;
}

// The words after the first "switch to" or "go to", without "scene" and "the".
Words switch_target(const Words& w) {
  Words target;
  for (std::size_t i = 0; i + 1 < w.size(); ++i) {
    if ((w[i] == "switch" || w[i] == "go") && w[i + 1] == "to") {
      for (std::size_t k = i + 2; k < w.size(); ++k) {
        if (w[k] != "scene" && w[k] != "the") target.push_back(w[k]);
      }
      break;
    }
  }
  return target;
}

// True for an empty first list, so parse_scene_switch drops empty targets and names before
// calling. skip_the is for scene names, since switch_target has already taken "the" out of the
// target.
bool all_among(const Words& some, const Words& pool, bool skip_the) {
  return std::all_of(some.begin(), some.end(),
                     [&](const std::string& s) { return (skip_the && s == "the") || contains(pool, s); });
}

}  // namespace

std::string debug_text(const VoiceCommand& command) {
  return std::visit(base::Overload{
                        [](const voice::Brb&) { return std::string("Brb"); },
                        [](const voice::Back&) { return std::string("Back"); },
                        [](const voice::RecordOn&) { return std::string("RecordOn"); },
                        [](const voice::RecordOff&) { return std::string("RecordOff"); },
                        [](const voice::Scene& s) { return "Scene(\"" + s.name + "\")"; },
                    },
                    command);
}

std::vector<std::string> command_words(std::string_view text) {
  // Lower-cased first because a letter's byte length can change with its case; pos and step.size
  // refer to lower, not text.
  const std::string lower = base::to_lower(text);
  Words words;
  std::string word;
  for (std::size_t pos = 0; pos < lower.size();) {
    const base::Utf8Step step = base::decode_utf8(lower, pos);
    if (step.scalar == kApostrophe || step.scalar == kRightQuote) {
      // dropped, not a separator: "I'm" reads "im"
    } else if (base::is_alphanumeric(step.scalar)) {
      word.append(lower, pos, step.size);
    } else if (!word.empty()) {
      words.push_back(std::move(word));
      // A moved-from string has unspecified content, so it is emptied before the next word.
      word.clear();
    }
    pos += step.size;
  }
  if (!word.empty()) words.push_back(std::move(word));
  return words;
}

std::vector<VoiceCommand> parse_fixed_commands(std::string_view text) {
  const Words w = command_words(text);
  std::vector<VoiceCommand> out;
  if (w.empty()) return out;
  auto brb = break_command(w);
  // A lone word counts only if it is "brb"; the recording commands need at least two.
  if (!brb && w.size() == 1) return out;
  if (brb) out.push_back(std::move(*brb));
  if (w.size() >= 2) {
    if (auto rec = recording_command(w)) out.push_back(std::move(*rec));
  }
  return out;
}

std::optional<std::string> parse_scene_switch(std::string_view text, std::span<const std::string> scenes) {
  const Words target = switch_target(command_words(text));
  if (target.empty()) return std::nullopt;
  const std::string* best = nullptr;
  std::size_t best_distance = 0;
  bool ambiguous = false;
  for (const std::string& scene : scenes) {
    const Words name = command_words(scene);
    if (name.empty()) continue;
    // Either side may have extra words: "gaming now" fits "Gaming", and "gaming" fits "Gaming
    // Cam".
    if (!all_among(name, target, true) && !all_among(target, name, false)) continue;
    const std::size_t distance =
        target.size() > name.size() ? target.size() - name.size() : name.size() - target.size();
    // For "gaming", "Gaming Cam" is at distance 1 and "Gaming" at 0, so "Gaming" wins in either
    // order. A closer scene clears an earlier tie.
    if (best == nullptr || distance < best_distance) {
      best = &scene;
      best_distance = distance;
      ambiguous = false;
    } else if (distance == best_distance) {
      ambiguous = true;
    }
  }
  // A tie at the best distance gives no scene, rather than the first one listed.
  if (best == nullptr || ambiguous) return std::nullopt;
  return *best;
}

}  // namespace corvalith::core

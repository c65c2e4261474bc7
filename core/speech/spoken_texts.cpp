/*
 * Keeps one mutex-guarded queue of recently spoken texts for the process and tells whether a voice
 * command could have come from one of them. Remembering a text appends it and trims old ones from
 * the front. A query parses the kept texts again, so it uses the scene list of that moment.
 */
#include "core/speech/spoken_texts.hpp"

#include <algorithm>
#include <deque>
#include <mutex>
#include <utility>

namespace corvalith::core {

namespace {

struct SpokenText {
  std::int64_t at_ms = 0;
  std::string text;
};

struct SpokenTexts {
  std::mutex lock;
  std::deque<SpokenText> entries;  // oldest first
};

SpokenTexts& spoken_texts() {
  static SpokenTexts texts;
  return texts;
}

bool text_gives(const std::string& text, const VoiceCommand& command, std::span<const std::string> scenes) {
  const auto fixed = parse_fixed_commands(text);
  if (std::find(fixed.begin(), fixed.end(), command) != fixed.end()) return true;
  auto scene = parse_scene_switch(text, scenes);
  return scene && VoiceCommand(voice::Scene{std::move(*scene)}) == command;
}

}  // namespace

void remember_spoken_text(std::string_view text, std::int64_t now_ms) {
  auto& texts = spoken_texts();
  std::lock_guard guard(texts.lock);
  texts.entries.push_back({now_ms, std::string(text)});
  // Trimming from the front relies on callers passing times that do not go backwards.
  while (!texts.entries.empty() &&
         (texts.entries.size() > kSpokenTextsKept || now_ms - texts.entries.front().at_ms > kSpokenTextKeepMs)) {
    texts.entries.pop_front();
  }
}

bool command_matches_spoken_text(const VoiceCommand& command, std::span<const std::string> scenes,
                                 std::int64_t now_ms) {
  auto& texts = spoken_texts();
  std::lock_guard guard(texts.lock);
  return std::any_of(texts.entries.begin(), texts.entries.end(), [&](const SpokenText& e) {
    // Age is tested again because queries trim nothing; an age of exactly 180,000 ms still counts.
    return now_ms - e.at_ms <= kSpokenTextKeepMs && text_gives(e.text, command, scenes);
  });
}

}  // namespace corvalith::core

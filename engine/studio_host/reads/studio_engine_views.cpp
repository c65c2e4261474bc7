/*
 * Reads or changes the Studio's live captions for the engine. A change is checked and, for a
 * whisper start, completed with the model's file before the host is looked up, so a bad request
 * gets its own refusal even with no Studio attached. The host then gets the change as JSON, or a
 * default value when the state is only read. A failure comes back as text and is sorted by its
 * wording into a captions error or a general Studio one.
 */
#include "engine/studio_host/reads/studio_engine_views.hpp"

#include <algorithm>
#include <array>
#include <memory>
#include <utility>

#include "base/json/json.hpp"
#include "base/text/unicode.hpp"
#include "base/text/utf8.hpp"
#include "base/text/whitespace.hpp"
#include "core/speech/speech_models.hpp"
#include "engine/action_error.hpp"
#include "engine/addresses.hpp"
#include "engine/engine.hpp"
#include "engine/studio_host/studio_host_errors.hpp"
#include "engine/studio_host/studio_host_slot.hpp"

namespace corvalith::engine {

namespace {

// Compared letter for letter, so "EN" is refused; the refusal lists the codes in this order.
constexpr std::array<std::string_view, 13> kCaptionLanguages = {"auto", "en", "hi", "es", "pt", "fr", "de",
                                                                "ja",   "ko", "ru", "ar", "id", "tr"};
constexpr std::size_t kLongestSource = 100;

bool one_of(std::string_view text, std::initializer_list<std::string_view> allowed) {
  for (auto a : allowed) {
    if (text == a) return true;
  }
  return false;
}

}  // namespace

// Checks engine, model, language and source in that order and stops at the first bad one. Members
// left out pass, apart from the source when captions are turned on.
std::optional<std::string> check_captions_request(const studio::CaptionsSet& r) {
  if (r.engine && !one_of(*r.engine, {"apple", "whisper"})) return "engine: apple or whisper.";
  if (r.model && !one_of(*r.model, {"base", "small"})) return "model: base or small.";
  if (r.language && std::find(kCaptionLanguages.begin(), kCaptionLanguages.end(), *r.language) ==
                        kCaptionLanguages.end()) {
    std::string list;
    for (auto code : kCaptionLanguages) {
      if (!list.empty()) list += ", ";
      list += code;
    }
    return "language: one of " + list + ".";
  }
  // Only a real start needs a source. With ask set, or without on, even a bad source passes.
  if (r.on.value_or(false) && !r.ask.value_or(false)) {
    const std::string given = r.source.value_or("");
    const auto source = base::trim(given);
    const auto length = base::count_chars(source);
    // Counts characters after trimming: 100 letters with spaces around them pass, 101 letters
    // don't. The trimming serves this check alone; the request keeps the source as it was given.
    if (length == 0 || length > kLongestSource || source.find('\n') != std::string_view::npos) {
      return "source: the sound to listen to, 1 to 100 characters on one line.";
    }
  }
  return std::nullopt;
}

EngineError describe_captions_error(std::string text) {
  // Comes first, so these texts stay general Studio errors even if they also mention speech.
  if (text == "Start the Studio first." || text.starts_with("There's no")) return describe_studio_error(std::move(text));
  std::string_view hint;
  // Has to come before the search for "speech" below, which this text would match too and then get
  // only the hint to try again.
  if (text.starts_with("Allow speech recognition")) {
    hint = "Press Allow speech recognition in Live captions.";
  } else if (text.find("on a Mac for now") != std::string::npos) {
    hint = "Windows captions come in a later update.";
  } else if (const auto lower = base::to_lower(text);
             lower.find("speech") != std::string::npos || lower.find("dictation") != std::string::npos) {
    hint = "Then try again.";
  } else {
    return describe_studio_error(std::move(text));
  }
  return EngineError::action(action_error_new(422, "captions_unavailable", std::move(text), std::string(hint)));
}

async::Task<EngineResult<json::Value>> studio_captions(const Engine& engine,
                                                       std::optional<studio::CaptionsSet> change) {
  json::Value request;
  if (change) {
    if (auto refused = check_captions_request(*change)) co_return std::unexpected(EngineError::invalid(*refused));
    // Only the engine's own lookup names a file for the Studio to open.
    change->model_path.reset();
    // The same condition as for the source, narrowed to whisper; with no engine named, no file is
    // looked up. A missing model counts as "base", and a file that isn't there ends the request
    // here, before the Studio is asked.
    if (change->on.value_or(false) && !change->ask.value_or(false) && change->engine == "whisper") {
      auto file = core::speech_model_file(engine.addresses().data_folder(), change->model.value_or("base"));
      if (!file) co_return std::unexpected(EngineError::action(captions_model_missing_error()));
      change->model_path = file->string();
    }
    // Converted only now, so that the model's path is part of what the Studio gets.
    request = json::to_value(*change);
  }
  auto host = studio_host_or_unavailable(engine);
  if (!host) co_return std::unexpected(std::move(host.error()));
  // Keeps the host alive during the wait; the share is given back as soon as the answer is in.
  std::shared_ptr<studio::StudioHost> held = std::move(*host);
  auto asking = held->captions(std::move(request));
  auto answer = co_await std::move(asking);
  held.reset();
  if (!answer) co_return std::unexpected(describe_captions_error(std::move(answer.error())));
  co_return std::move(*answer);
}

}  // namespace corvalith::engine

/*
 * Checks requests for the audio and privacy settings and stores each as one complete object under
 * "corvalith". The setters build the new object from the request alone and open the document only
 * once all checks have passed, so a refused request changes nothing and a part left out of an
 * accepted one goes back to its default or null. The reader answers the same audio shape that the
 * setter stores. Two helpers that touch no stage stand at the end.
 */
#include "studio/edits/collection_settings.hpp"

#include <algorithm>

#include "base/text/ascii.hpp"
#include "base/text/utf8.hpp"
#include "base/text/whitespace.hpp"
#include "base/try.hpp"
#include "studio/document/document_reading.hpp"
#include "studio/edits/edit_frame.hpp"

namespace corvalith::studio {

namespace {

constexpr std::size_t kMostDuckingSources = 16;
constexpr std::size_t kMostHiddenApps = 32;
constexpr std::size_t kLongestAppName = 200;  // bytes
constexpr double kDefaultDepthDb = -12.0;

StageError say(std::string text) { return StageError{std::move(text)}; }

// The ranges cover zero-width characters, direction marks, embeddings and isolates, and the byte
// order mark. The zero-width joiner is among them, so joined emoji come apart into their single
// signs.
bool invisible(char32_t c) {
  return (c >= 0x200B && c <= 0x200F) || (c >= 0x202A && c <= 0x202E) || (c >= 0x2060 && c <= 0x2069) || c == 0xFEFF;
}

// Replaces one key under "corvalith" and leaves its neighbours, so writing "audio" keeps
// "privacy". A document that isn't an object is left as it is.
void write_own(Value& document, std::string_view key, Value value) {
  if (!document.is_object()) return;
  object_member(document, "corvalith")[std::string(key)] = std::move(value);
}

}  // namespace

// Both keys are present in every answer. A refused read borrow gives the same two nulls as a
// collection without audio settings.
Value audio_settings(Stage& stage) {
  Value out = Value::object();
  out["ducking"] = nullptr;
  out["loudness_lufs"] = nullptr;
  auto doc = stage.document.read();
  if (!doc) return out;
  const Value* audio = member(**doc, "corvalith", "audio");
  if (audio == nullptr) return out;
  if (const Value* d = member(*audio, "ducking"); d != nullptr && d->is_object()) out["ducking"] = *d;
  if (const Value* l = member(*audio, "loudness_lufs")) out["loudness_lufs"] = *l;
  return out;
}

// A missing list, or one that isn't an array, counts as empty and doesn't fail. The list's name
// goes into the messages, as in "ducking.voices: source names."
StageResult<std::vector<std::string>> ducking_sources(const Value& request, std::string_view list) {
  std::vector<std::string> out;
  const Value* names = member(request, "ducking", list);
  if (names == nullptr || !names->is_array()) return out;
  if (names->size() > kMostDuckingSources) {
    return std::unexpected(say("ducking." + std::string(list) + ": 16 sources at most."));
  }
  for (const auto& n : *names) {
    if (!n.is_string()) return std::unexpected(say("ducking." + std::string(list) + ": source names."));
    out.push_back(n.get<std::string>());
  }
  return out;
}

// The stored object is replaced, not merged: a request with only "loudness_lufs" stores null for
// "ducking" and so ends any ducking set before.
StageResult<void> set_audio_settings(Stage& stage, const Value& request) {
  Value ducking;  // null: no ducking
  if (const Value* d = member(request, "ducking"); d != nullptr && d->is_object()) {
    CORVALITH_TRY(const auto voices, ducking_sources(request, "voices"));
    CORVALITH_TRY(const auto music, ducking_sources(request, "music"));
    for (const auto& v : voices) {
      if (std::find(music.begin(), music.end(), v) != music.end()) {
        return std::unexpected(say("ducking: a source can't duck itself."));
      }
    }
    double depth = kDefaultDepthDb;
    // Both ends are allowed: -40 and -3 pass, -2.5 is refused. Without a readable number the depth
    // is -12.
    if (const auto n = number_of(member(*d, "depth_db"))) {
      if (*n < -40 || *n > -3) return std::unexpected(say("ducking.depth_db: -40 to -3 dB."));
      depth = *n;
    }
    ducking = Value::object();
    ducking["voices"] = voices;
    ducking["music"] = music;
    ducking["depth_db"] = depth;
  }
  Value loudness;
  if (const auto n = number_of(member(request, "loudness_lufs"))) {
    if (*n < -30 || *n > -8) return std::unexpected(say("loudness_lufs: -30 to -8 LUFS (-14 for most platforms)."));
    loudness = *n;
  }
  Value audio = Value::object();
  audio["ducking"] = std::move(ducking);
  audio["loudness_lufs"] = std::move(loudness);
  return edit_document(stage, [&](Value& document) { write_own(document, "audio", std::move(audio)); });
}

// Invisible characters go before the trim, so a space that stood behind one at the edge is trimmed
// as well. Bytes that aren't valid UTF-8 are kept as they are.
std::string clean_app_name(std::string_view name) {
  std::string kept;
  const base::Utf8Chars chars(name);
  for (auto it = chars.begin(); it != chars.end(); ++it) {
    if (it.valid() && invisible(*it)) continue;
    kept.append(name.substr(it.offset(), it.size()));
  }
  return std::string(base::trim(kept));
}

// A missing or null "hide_notifications" means true, and a missing "hide_apps" stores an empty
// list.
StageResult<void> set_privacy(Stage& stage, const Value& request) {
  bool hide_notifications = true;
  if (const Value* h = member(request, "hide_notifications"); h != nullptr && !h->is_null()) {
    if (!h->is_boolean()) return std::unexpected(say("hide_notifications: true or false."));
    hide_notifications = h->get<bool>();
  }
  std::vector<std::string> apps;
  if (const Value* list = member(request, "hide_apps"); list != nullptr && list->is_array()) {
    if (list->size() > kMostHiddenApps) return std::unexpected(say("hide_apps: 32 apps at most."));
    for (const auto& a : *list) {
      // An entry that isn't text becomes an empty name here, so the next check refuses it together
      // with names that are empty once cleaned.
      const std::string clean = a.is_string() ? clean_app_name(a.get_ref<const std::string&>()) : std::string();
      if (clean.empty() || clean.size() > kLongestAppName || base::has_control(clean)) {
        return std::unexpected(say("hide_apps: app names or bundle ids."));
      }
      // Names that differ only in ASCII case are kept once, in the first spelling: "Notes",
      // "notes" stores "Notes". The limit of 32 was applied before this, so repeats count towards
      // it.
      if (std::none_of(apps.begin(), apps.end(), [&](const std::string& t) { return base::eq_ignore_ascii_case(t, clean); })) {
        apps.push_back(clean);
      }
    }
  }
  Value privacy = Value::object();
  privacy["hide_notifications"] = hide_notifications;
  privacy["hide_apps"] = apps;
  return edit_document(stage, [&](Value& document) { write_own(document, "privacy", std::move(privacy)); });
}

// The duration is set to 0 on the copy, so the record in the list keeps its own.
std::optional<TransitionRecord> find_transition(const std::vector<TransitionRecord>& list, std::string_view name) {
  for (const auto& r : list) {
    if (r.name != name) continue;
    auto copy = r;
    if (copy.kind == "cut_transition") copy.duration_ms = 0;
    return copy;
  }
  return std::nullopt;
}

// The merge is one level deep: {"a":{"x":3}} over {"a":{"x":1,"y":2}} gives {"a":{"x":3}}, without
// "y". A null in the patch is stored as null and doesn't remove the key.
Value merge_json_objects(const Value& patch, const Value& base) {
  Value out = base.is_object() ? base : Value::object();
  if (patch.is_object()) {
    for (const auto& [key, value] : patch.items()) out[key] = value;
  }
  return out;
}

}  // namespace corvalith::studio

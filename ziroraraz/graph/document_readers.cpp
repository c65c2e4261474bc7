/*
 * Reads single answers out of the scene document's JSON, falling back to a default or to no value
 * where a key is missing. The functions keep no state and do not call one another. Device keys and
 * display names are rewritten into one form, so that callers can compare them as plain text.
 */
#include "ziroraraz/graph/document_readers.hpp"

#include "base/text/unicode.hpp"
#include "base/text/utf8.hpp"
#include "base/text/whitespace.hpp"
#include "ziroraraz/graph/settings_read.hpp"

namespace corvalith::ziroraraz {

std::vector<std::string> hidden_app_list(const json::Value& document) {
  static const Value kEmpty = Value::object();
  const Value* corvalith = member(document, "corvalith");
  const Value* privacy = corvalith != nullptr ? member(*corvalith, "privacy") : nullptr;
  const Value& p = privacy != nullptr && privacy->is_object() ? *privacy : kEmpty;
  std::vector<std::string> out;
  // Only an explicit false leaves the notification centre out; a missing setting differs from
  // false and so hides it.
  if (setting_bool(p, "hide_notifications") != std::optional<bool>(false)) {
    out.emplace_back("com.apple.notificationcenterui");
  }
  if (const auto* apps = member(p, "hide_apps"); apps != nullptr && apps->is_array()) {
    for (const auto& a : *apps) {
      if (a.is_string() && !a.get_ref<const std::string&>().empty()) out.push_back(a.get<std::string>());
    }
  }
  return out;
}

std::optional<std::string> camera_device_key(std::string_view kind, const json::Value& settings) {
  std::string_view key;
  if (kind == "dshow_input") {
    key = "video_device_id";
  } else if (kind == "v4l2_input") {
    key = "device_id";
  } else if (kind == "macos-avcapture" || kind == "macos-avcapture-fast" || kind == "av_capture_input" ||
             kind == "av_capture_input_v2") {
    key = "device";
  } else {
    return std::nullopt;
  }
  auto value = setting_text(settings, key);
  if (!value || value->empty()) return std::nullopt;
  std::string text;
  for (std::size_t i = 0; i < value->size();) {
    if (value->compare(i, 3, "#3A") == 0) {
      text.push_back(':');
      i += 3;
    } else {
      text.push_back((*value)[i++]);
    }
  }
  const auto colon = text.rfind(':');
  if (colon != std::string::npos) {
    const auto rest = std::string_view(text).substr(colon + 1);
    if (!rest.empty() && rest.find_first_of("\\?") != std::string_view::npos) return base::to_lower(rest);
  }
  return text;
}

EverywhereFlags read_everywhere_flags(const json::Value& source) {
  EverywhereFlags f;
  const auto* e = member(source, "corvalith_everywhere");
  if (e == nullptr || !e->is_object()) return f;
  f.main = setting_bool(*e, "main").value_or(true);
  f.vertical = setting_bool(*e, "vertical").value_or(true);
  return f;
}

std::string clean_display_name(std::string_view name) {
  std::string kept;
  kept.reserve(name.size());
  for (std::size_t i = 0; i < name.size();) {
    const auto step = base::decode_utf8(name, i);
    const auto c = step.scalar;
    const bool hidden = (c >= 0x200B && c <= 0x200F) || (c >= 0x202A && c <= 0x202E) ||
                        (c >= 0x2060 && c <= 0x2069) || c == 0xFEFF;
    // Bytes that do not decode are kept as they are, whatever scalar the decoder reports for them.
    if (!hidden || !step.valid) kept.append(name.substr(i, step.size));
    // Moves on by at least one byte, so the loop ends even on a step of size 0.
    i += step.size == 0 ? 1 : step.size;
  }
  // Trimming comes last, so a space that stood before a removed character at the end goes too.
  return std::string(base::trim(kept));
}

}  // namespace corvalith::ziroraraz

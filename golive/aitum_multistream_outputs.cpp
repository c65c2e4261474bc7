/*
 * Reads two JSON answers, one for the outputs' names and one for which of them run, and joins both
 * with the config entries into one row per name. Both readers give nothing for an answer of the
 * wrong shape, so callers can tell that from an empty result. The name is the key of the join and
 * is compared exactly, case included.
 */
#include "golive/aitum_multistream_outputs.hpp"

#include <algorithm>

#include "base/json/value.hpp"
#include "base/text/ascii.hpp"
#include "golive/external_obs_labels.hpp"

namespace corvalith::golive {

std::optional<std::vector<std::string>> aitum_vendor_output_names(const json::Value& answer) {
  if (!answer.is_object()) return std::nullopt;
  std::vector<std::string> names;
  const auto list = answer.find("outputs");
  // A missing list means no outputs here, while `aitum_live_outputs` treats it as an unreadable
  // answer.
  if (list == answer.end()) return names;
  if (!list->is_array()) return std::nullopt;
  for (const auto& output : *list) {
    if (!output.is_object()) return std::nullopt;
    const auto name = output.find("name");
    // An entry without a name is skipped, but a name of another type rejects the whole answer.
    if (name == output.end()) continue;
    if (!name->is_string()) return std::nullopt;
    if (!name->get_ref<const std::string&>().empty()) names.push_back(name->get<std::string>());
  }
  return names;
}

std::optional<std::set<std::string>> aitum_live_outputs(const json::Value& answer) {
  if (!answer.is_object()) return std::nullopt;
  const auto list = answer.find("outputs");
  if (list == answer.end() || !list->is_array()) return std::nullopt;
  std::set<std::string> live;
  for (const auto& output : *list) {
    if (!output.is_object()) return std::nullopt;
    const auto name = output.find("outputName");
    const auto active = output.find("outputActive");
    if (name == output.end() || !name->is_string() || active == output.end() || !active->is_boolean()) {
      return std::nullopt;
    }
    const auto& text = name->get_ref<const std::string&>();
    // "aitum_multi_output_Twitch" is kept as "Twitch"; outputs without the prefix still had to
    // pass the shape check above.
    if (active->get<bool>() && text.starts_with(kAitumOutputPrefix)) live.insert(text.substr(kAitumOutputPrefix.size()));
  }
  return live;
}

std::vector<AitumOutput> aitum_outputs(const std::vector<std::string>& names,
                                       const std::vector<MultistreamOutput>& config,
                                       const std::set<std::string>& live) {
  std::vector<AitumOutput> out;
  out.reserve(names.size());
  for (const auto& name : names) {
    const auto entry = std::ranges::find(config, name, &MultistreamOutput::name);
    std::optional<std::string> host;
    // An empty host counts as none, which leaves only the name to tell the platform by.
    if (entry != config.end() && !entry->host.empty()) host = base::ascii_lower(entry->host);
    out.push_back({.name = name, .platform = platform_of_server_url(host, name), .live = live.contains(name)});
  }
  return out;
}

}  // namespace corvalith::golive

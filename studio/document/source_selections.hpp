// The sources of one sort picked out of a list of the scene document ("sources"):
// what the browser pages, the network media readers, the NDI receivers and the
// replay edits work on. Each is one read-only pass in list order that never fails:
// elements that don't qualify, objects or not, are passed over.
#pragma once

#include <string>
#include <vector>

#include "base/json/value.hpp"

namespace corvalith::studio {

struct SourceWithSettings {
  std::string name;
  json::Value settings;  // a copy of "settings"; null when the entry has none
};
struct NdiInputSource {
  std::string name;
  std::string ndi_name;  // never empty
};
struct ReplaySource {
  std::string name;
  bool switches = true;  // "/settings/switch"; true unless it is the boolean false
};

// "corvalith_web" and "browser_source".
[[nodiscard]] std::vector<SourceWithSettings> web_page_sources(const json::Value& sources);
// "ffmpeg_source" whose "/settings/is_local_file" is the boolean false.
[[nodiscard]] std::vector<SourceWithSettings> network_media_sources(const json::Value& sources);
// "ndi_source" with a non-empty text "/settings/ndi_source_name".
[[nodiscard]] std::vector<NdiInputSource> ndi_input_sources(const json::Value& sources);
[[nodiscard]] std::vector<ReplaySource> replay_sources(const json::Value& sources);
[[nodiscard]] std::vector<std::string> group_source_names(const json::Value& sources);

}  // namespace corvalith::studio

/*
 * Writes the path of a replay file into the settings of each replay source, then looks for a scene
 * that shows one of them. The sources are collected before the edit, and with none the document
 * isn't touched. The search runs over the scenes' own items and doesn't look inside groups.
 */
#include "studio/edits/replay_file.hpp"

#include <vector>

#include "base/text/utf8.hpp"
#include "base/try.hpp"
#include "studio/document/document_reading.hpp"
#include "studio/document/lookups.hpp"
#include "studio/document/source_selections.hpp"
#include "studio/edits/edit_frame.hpp"

namespace corvalith::studio {

StageResult<std::optional<std::pair<std::string, std::string>>> set_replay_file(Stage& stage,
                                                                                const std::filesystem::path& file) {
  const std::string path = file.string();
  // The path is stored as text in the document, so a name that isn't valid UTF-8 is refused before
  // any edit.
  if (!base::valid_utf8(path)) return std::unexpected(StageError{"The replay's file name isn't readable."});
  std::vector<ReplaySource> replays;
  {
    CORVALITH_TRY(auto doc, stage.document.read());
    if (const Value* sources = sources_of(*doc)) replays = replay_sources(*sources);
  }
  if (replays.empty()) return std::optional<std::pair<std::string, std::string>>();
  CORVALITH_CHECK_OR_RETURN(edit_document(stage, [&](Value& document) {
    Value* sources = sources_of(document);
    if (sources == nullptr) return;
    for (auto& s : *sources) {
      if (!s.is_object() || kind_of(s) != "corvalith_replay") continue;
      // Indexing creates a null member when "settings" is missing, and the next line turns it into
      // an object.
      Value& settings = s["settings"];
      if (settings.is_null()) settings = Value::object();
      if (settings.is_object()) settings["local_file"] = path;  // settings of another type are passed over
    }
  }));
  const auto scenes = stage_scene_order(stage);
  for (const auto& [replay, switches] : replays) {
    // Such a source has received the new file above but doesn't ask for a scene change.
    if (!switches) continue;
    for (const auto& scene : scenes) {
      const auto items = find_scene(stage, scene);
      if (!items) continue;
      for (const auto& item : *items) {
        if (name_of(item) == replay) return std::optional(std::pair{replay, scene});
      }
    }
  }
  return std::optional<std::pair<std::string, std::string>>();
}

}  // namespace corvalith::studio

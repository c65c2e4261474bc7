/*
 * Checks projector entries and carries them to and from their saved JSON document.
 * check_projector_req holds the rules for one entry; projectors_document_valid applies it to a
 * whole list and is in turn the test a file must pass when read, so one bad entry refuses the
 * whole document. Entries for "source" are valid but are dropped both on writing and on reading.
 */
#include "studio/session/projectors.hpp"

#include <algorithm>

#include "base/json/form.hpp"
#include "base/json/json.hpp"
#include "store/durable/json_document.hpp"
#include "studio/scenes/name_rule.hpp"
#include "studio/session/session_note.hpp"

namespace corvalith::studio {

using json::field;
using json::kDefault;

// Members with kDefault may be left out of the text; `what` may not. The order here is also the
// order in which members are written, and read from an array.
CORVALITH_JSON_RECORD_FORM(ProjectorReq, "ProjectorReq", field("what", &ProjectorReq::what),
                           field("name", &ProjectorReq::name, kDefault),
                           field("screen", &ProjectorReq::screen, kDefault),
                           field("on_top", &ProjectorReq::on_top, kDefault))

std::string_view to_text(ProjectorProblem problem) noexcept {
  switch (problem) {
    case ProjectorProblem::NoSourceName: return "name: the scene or source to show.";
    case ProjectorProblem::BadName: return "name: 1 to 100 letters on one line.";
    case ProjectorProblem::NameNotWanted: return "name: only for what = source.";
    case ProjectorProblem::BadWhat: return "what: program, source or multiview.";
    case ProjectorProblem::BadScreen: return "screen: one from the list of displays.";
  }
  return {};
}

std::expected<void, ProjectorProblem> check_projector_req(const ProjectorReq& entry) {
  // `what` is looked at first because it decides whether a name is required or forbidden. An entry
  // with several faults reports only the first one met, with the screen last.
  if (entry.what == "source") {
    if (!entry.name) return std::unexpected(ProjectorProblem::NoSourceName);
    if (!is_good_name(*entry.name)) return std::unexpected(ProjectorProblem::BadName);
  } else if (entry.what == "program" || entry.what == "multiview") {
    if (entry.name) return std::unexpected(ProjectorProblem::NameNotWanted);
  } else {
    return std::unexpected(ProjectorProblem::BadWhat);
  }
  // No screen at all passes, and so does 32, while 33 fails. This checks the range only, not
  // whether such a display is connected.
  if (entry.screen && *entry.screen > kMaxProjectorScreen) return std::unexpected(ProjectorProblem::BadScreen);
  return {};
}

bool projectors_document_valid(const std::vector<ProjectorReq>& entries) {
  // Counts "source" entries too, since reading removes them only after this check.
  if (entries.size() > kMaxSavedProjectors) return false;
  return std::all_of(entries.begin(), entries.end(), [](const ProjectorReq& e) { return check_projector_req(e).has_value(); });
}

std::filesystem::path projectors_path(const std::filesystem::path& data_folder) {
  return data_folder / kStudioFolder / kProjectorsFile;
}

std::vector<ProjectorReq> projectors_to_save(const std::vector<ProjectorReq>& open_projectors) {
  std::vector<ProjectorReq> kept;
  std::copy_if(open_projectors.begin(), open_projectors.end(), std::back_inserter(kept),
               [](const ProjectorReq& p) { return p.what != "source"; });
  return kept;
}

std::string projectors_text(const std::vector<ProjectorReq>& open_projectors) {
  return json::to_pretty_text(projectors_to_save(open_projectors));
}

std::optional<std::vector<ProjectorReq>> read_saved_projectors(const std::filesystem::path& data_folder) {
  auto list = store::read_json_with_fallback<std::vector<ProjectorReq>>(projectors_path(data_folder),
                                                                        projectors_document_valid);
  // None differs from an empty list: a saved "[]" is valid and returns a list with no entries.
  if (!list) return std::nullopt;
  std::erase_if(*list, [](const ProjectorReq& p) { return p.what == "source"; });
  return list;
}

}  // namespace corvalith::studio

// Projector windows saved for the next Studio start: "projectors.json" in the
// "studio" folder, a list of what each window showed, on which display and
// whether above other windows. Projectors of one scene or source are never
// saved nor reopened.
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/json/declare.hpp"
#include "studio/scenes/name_rule.hpp"

namespace corvalith::studio {

inline constexpr std::string_view kProjectorsFile = "projectors.json";
inline constexpr std::size_t kMaxSavedProjectors = 16;
inline constexpr std::uint32_t kMaxProjectorScreen = 32;
inline constexpr std::size_t kMaxProjectorName = kLongestName;

struct ProjectorReq {
  std::string what;  // "program", "multiview" or "source"
  std::optional<std::string> name;     // the scene or source; only for "source"
  std::optional<std::uint32_t> screen;  // position in the list of displays
  bool on_top = false;
  bool operator==(const ProjectorReq&) const = default;
};
CORVALITH_JSON_RECORD(ProjectorReq);

// The rule a projector entry breaks.
enum class ProjectorProblem : std::uint8_t {
  NoSourceName,  // "name: the scene or source to show."
  BadName,       // "name: 1 to 100 letters on one line."
  NameNotWanted, // "name: only for what = source."
  BadWhat,       // "what: program, source or multiview."
  BadScreen,     // "screen: one from the list of displays."
};
[[nodiscard]] std::string_view to_text(ProjectorProblem problem) noexcept;

// The first rule the entry breaks.
[[nodiscard]] std::expected<void, ProjectorProblem> check_projector_req(const ProjectorReq& entry);
// At most 16 entries, each passing the check.
[[nodiscard]] bool projectors_document_valid(const std::vector<ProjectorReq>& entries);

[[nodiscard]] std::filesystem::path projectors_path(const std::filesystem::path& data_folder);
// The entries a save keeps: all but the "source" ones, in order.
[[nodiscard]] std::vector<ProjectorReq> projectors_to_save(const std::vector<ProjectorReq>& open_projectors);
// The document's pretty text: the entries that aren't "source", all four
// members each.
[[nodiscard]] std::string projectors_text(const std::vector<ProjectorReq>& open_projectors);
// The saved projectors to reopen, "source" ones left out; none when neither
// the file nor its ".bak" copy is a valid document.
[[nodiscard]] std::optional<std::vector<ProjectorReq>> read_saved_projectors(const std::filesystem::path& data_folder);

}  // namespace corvalith::studio

// Reading the current scene collection's file for the window's thread, with
// recovery: a save still queued wins over the disk, a missing file falls back to
// its ".bak" copy, and a damaged one is set aside as "json.unreadable" before the
// ".bak" copy or a fresh "Main" collection takes its place. Only a document that
// reads but cannot become a stage, with no usable ".bak", stops an open.
#pragma once

#include <expected>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <variant>

#include "base/json/value.hpp"
#include "store/studio/library.hpp"
#include "studio/document/stage.hpp"
#include "studio/lifecycle/held_shortcuts.hpp"
#include "studio/lifecycle/open_projectors.hpp"
#include "studio/lifecycle/studio_views.hpp"

namespace corvalith::studio {

inline constexpr std::string_view kDefaultSceneName = "Main";

// What the Studio needs from the program to build its stages.
struct StudioContext {
  std::filesystem::path data_folder;
  StageServices services;
  StudioShortcutState* shortcuts = nullptr;  // the desktop's, when it has one
  ProjectorOpener open_projector_window;     // none: no projectors here
  ViewWindowLayer view_windows;              // empty: no views here
};

namespace collection_read {
struct Loaded {
  std::unique_ptr<Stage> stage;
};
struct Failed {
  std::optional<std::string> reason;  // only when the document read but gave no stage
};
struct Missing {};
}  // namespace collection_read
using CollectionRead = std::variant<collection_read::Loaded, collection_read::Failed, collection_read::Missing>;

// A new collection with one empty scene, "Main", on air.
[[nodiscard]] json::Value new_collection_document();

[[nodiscard]] CollectionRead read_collection_file(const StudioContext& context, const Canvas& canvas,
                                                  const std::filesystem::path& path);
// The stage, or the reason it could not be built.
[[nodiscard]] std::expected<std::unique_ptr<Stage>, std::string> load_collection_with_recovery(
    const StudioContext& context, const Canvas& canvas, const std::filesystem::path& path);

// The library as stored (its ".bak" copy, or the defaults, when unreadable).
[[nodiscard]] store::Library read_studio_library(const std::filesystem::path& data_folder);
[[nodiscard]] std::filesystem::path collection_file_of(const std::filesystem::path& data_folder,
                                                      const store::Library& library);
[[nodiscard]] std::filesystem::path profile_file_of(const std::filesystem::path& data_folder,
                                                   const store::Library& library);

}  // namespace corvalith::studio

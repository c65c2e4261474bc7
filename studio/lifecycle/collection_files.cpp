/*
 * Finds the current collection's file, reads it and builds a Stage from it, falling back step by
 * step when that fails. read_collection_file makes one attempt on one path and sorts the result
 * into loaded, failed or missing; load_collection_with_recovery runs it on the file and then on
 * the backup. Whether a failure carries a reason steers the outcome: with one, the open can end in
 * an error, and without one it can end in a new collection.
 */
#include "studio/lifecycle/collection_files.hpp"

#include <system_error>
#include <tuple>
#include <utility>

#include "base/json/json.hpp"
#include "base/log.hpp"
#include "store/durable/durable.hpp"
#include "studio/document/collection_check.hpp"
#include "studio/lifecycle/stage_opening.hpp"
#include "ziroraraz/graph/scene_collection.hpp"

namespace corvalith::studio {

namespace {

constexpr base::LogTarget kTarget{"corvalith::studio"};

std::expected<std::unique_ptr<Stage>, std::string> stage_for(const StudioContext& context, const Canvas& canvas,
                                                             json::Value document) {
  return open_stage(std::move(document), canvas, context.services, kDefaultSceneName);
}

std::filesystem::path unreadable_path(const std::filesystem::path& path) {
  auto renamed = path;
  // Replaces the last extension, so "Main.json" becomes "Main.json.unreadable" in the same folder.
  renamed.replace_extension(".json.unreadable");
  return renamed;
}

}  // namespace

json::Value new_collection_document() {
  json::Value scene = json::Value::object();
  scene["id"] = "scene";
  scene["versioned_id"] = "scene";
  // The scene is tied together by name: this one, both current scene entries and the entry in
  // scene_order must be equal, or the document would point at a scene it doesn't have.
  scene["name"] = kDefaultSceneName;
  scene["settings"] = json::Value::object();
  scene["settings"]["id_counter"] = 0;
  scene["settings"]["items"] = json::Value::array();
  json::Value doc = json::Value::object();
  doc["name"] = "Corvalith";
  doc["current_scene"] = kDefaultSceneName;
  doc["current_program_scene"] = kDefaultSceneName;
  doc["current_transition"] = "Fade";
  doc["transition_duration"] = 300;
  doc["transitions"] = json::Value::array();
  // current_transition above refers to "Fade" by this name, and its 300 ms matches
  // transition_duration. A cut takes no time, hence 0.
  for (const auto& [id, name, ms] : {std::tuple{"fade_transition", "Fade", 300}, std::tuple{"cut_transition", "Cut", 0}}) {
    json::Value transition = json::Value::object();
    transition["duration"] = ms;
    transition["id"] = id;
    transition["name"] = name;
    transition["settings"] = json::Value::object();
    doc["transitions"].push_back(std::move(transition));
  }
  doc["scene_order"] = json::Value::array();
  doc["scene_order"].push_back(json::Value::object());
  doc["scene_order"][0]["name"] = kDefaultSceneName;
  doc["sources"] = json::Value::array();
  doc["sources"].push_back(std::move(scene));
  return doc;
}

CollectionRead read_collection_file(const StudioContext& context, const Canvas& canvas,
                                    const std::filesystem::path& path) {
  auto text = store::pending_save_contents(path);
  if (!text) {
    // Absence is told apart from other read errors because a missing file is normal on a first
    // start and leaves nothing to set aside. A file that exists but can't be read counts as
    // failed.
    if (text.error() == std::errc::no_such_file_or_directory) return collection_read::Missing{};
    base::log_warn(kTarget, "couldn't read scene collection error={} file={}", text.error().message(),
                   path.string());
    return collection_read::Failed{};
  }
  // An empty file counts as damaged, not as a new collection, so the backup gets its turn.
  if (text->empty()) {
    base::log_warn(kTarget, "scene collection file is empty file={}", path.string());
    return collection_read::Failed{};
  }
  // This trial parse exists to sort failures: broken JSON fails without a reason, which lets
  // recovery go on to a new collection. Text over the limit skips it and goes to read_collection,
  // whose error does carry a reason.
  if (text->size() <= ziroraraz::kSceneDocumentLimit) {
    if (auto parsed = json::parse_value(*text); !parsed) {
      base::log_warn(kTarget, "a scene collection didn't read error={} file={}", json::to_text(parsed.error()),
                     path.string());
      return collection_read::Failed{};
    }
  }
  auto document = read_collection(*text);
  if (!document) return collection_read::Failed{to_text(document.error())};
  auto stage = stage_for(context, canvas, std::move(*document));
  if (!stage) return collection_read::Failed{std::move(stage.error())};
  return collection_read::Loaded{std::move(*stage)};
}

// Tries the file, then its backup, then a new document. With broken JSON and no backup the result
// is a new collection; with a document that parses but gives no stage and no backup, it is that
// document's error.
std::expected<std::unique_ptr<Stage>, std::string> load_collection_with_recovery(const StudioContext& context,
                                                                                 const Canvas& canvas,
                                                                                 const std::filesystem::path& path) {
  auto first = read_collection_file(context, canvas, path);
  if (auto* loaded = std::get_if<collection_read::Loaded>(&first)) return std::move(loaded->stage);
  std::optional<std::string> reason;
  if (auto* failed = std::get_if<collection_read::Failed>(&first)) {
    // The reason is kept before the backup is tried, and the file is renamed so that a later save
    // to this path doesn't overwrite the damaged data. The rename is best effort: its result is
    // ignored and recovery continues either way.
    reason = failed->reason;
    (void)store::rename_with_retry(path, unreadable_path(path));
  }
  // A backup that fails isn't reported by its own reason; the error returned below is the one from
  // the main file. The backup is also tried when the main file is missing.
  auto backup = read_collection_file(context, canvas, store::bak_path(path));
  if (auto* loaded = std::get_if<collection_read::Loaded>(&backup)) {
    base::log_warn(kTarget, "recovered scene collection from .bak file={}", path.string());
    return std::move(loaded->stage);
  }
  if (reason) return std::unexpected(std::move(*reason));
  // Reached when the main file was missing or damaged without a reason and the backup gave no
  // stage. Nothing is written to disk here.
  return stage_for(context, canvas, new_collection_document());
}

store::Library read_studio_library(const std::filesystem::path& data_folder) {
  return store::read_stored_library(data_folder).value_or(store::default_library());
}

// The file follows from the library's current collection, so after a switch the path must be asked
// for again.
std::filesystem::path collection_file_of(const std::filesystem::path& data_folder, const store::Library& library) {
  return store::studio_file_path(data_folder, store::LibraryKind::Collections, library.collections.current);
}

std::filesystem::path profile_file_of(const std::filesystem::path& data_folder, const store::Library& library) {
  return store::studio_file_path(data_folder, store::LibraryKind::Profiles, library.profiles.current);
}

}  // namespace corvalith::studio

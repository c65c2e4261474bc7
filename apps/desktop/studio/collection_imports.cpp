// The desktop Studio's side of other programs' scene collections: the preview and
// the import of one OBS or Streamlabs collection, and the install that makes the
// imported document a collection of the Studio's library and opens it. The other
// program's files are read in blocking jobs; only the switch runs on the window's
// thread.
#include <filesystem>
#include <optional>
#include <string_view>
#include <string>
#include <utility>

#include <fmt/format.h>

#include "apps/desktop/studio/desktop_studio.hpp"
#include "base/async/blocking.hpp"
#include "store/studio/library_ops.hpp"
#include "studio/host/changes/collection_tasks.hpp"
#include "studio/host/studio_task.hpp"
#include "studio/importers/imported_collection.hpp"
#include "studio/importers/obs_import.hpp"
#include "studio/importers/streamlabs_import.hpp"

namespace corvalith::desktop {

namespace {

using studio::HostResult;

// Every task below is named before its wait: g++ 12 mishandles temporaries in a
// full expression that also suspends.

// The blocking job's answer, with a job that never ran told by its own text.
template <class T>
HostResult<T> job_answer(std::expected<studio::ImportResult<T>, base::InternalError> done) {
  if (!done) return std::unexpected(std::move(done.error().message));
  return std::move(*done);
}

// Kinds the Studio doesn't offer come in as sources that show nothing; the user
// hears it once, here.
std::optional<std::string> missing_kinds_note(const json::Value& document) {
  const auto report = studio::obs_install_report(document, studio::importable_kinds());
  if (report.missing.empty()) return std::nullopt;
  return fmt::format("The Studio has no sources of these kinds, so they show nothing: {}.",
                     fmt::join(report.missing, ", "));
}

// A name of only white space can't name a library entry: the fallback does.
std::string name_or(std::string name, std::string_view fallback) {
  if (name.find_first_not_of(" \t\r\n\v\f") == std::string::npos) return std::string(fallback);
  return name;
}

struct Added {
  store::ImportedCollection entry;
  std::filesystem::path file;
  std::optional<std::string> note;
};

// The document checked, its names freed, written and made the library's current
// collection.
studio::ImportResult<Added> add_to_library(const std::filesystem::path& data, std::string name, json::Value document) {
  auto note = missing_kinds_note(document);
  auto prepared = studio::prepare_imported_collection(std::move(document), name);
  if (!prepared) return std::unexpected(std::move(prepared.error()));
  auto added = store::add_imported_collection(data, name, std::move(*prepared));
  if (!added) return std::unexpected(store::to_text(added.error()));
  auto file = store::studio_file_path(data, store::LibraryKind::Collections, added->id);
  return Added{std::move(*added), std::move(file), std::move(note)};
}

}  // namespace

studio::HostTask<json::Value> DesktopStudio::preview_obs_collection(std::string name) {
  auto folder = studio::chosen_obs_folder();
  if (!folder) co_return std::unexpected(std::string(studio::kNoObsFolder));
  auto job = [folder = std::move(*folder), name = std::move(name)] {
    return studio::preview_obs_collection_file(folder, name, studio::importable_kinds());
  };
  auto preview_job = async::spawn_blocking(std::move(job));
  auto preview = job_answer(co_await std::move(preview_job));
  if (!preview) co_return std::unexpected(std::move(preview.error()));
  co_return studio::import_preview_to_json(*preview);
}

studio::HostTask<json::Value> DesktopStudio::import_obs_collection(std::string name) {
  auto folder = studio::chosen_obs_folder();
  if (!folder) co_return std::unexpected(std::string(studio::kNoObsFolder));
  auto job = [folder = std::move(*folder), name] { return studio::load_obs_collection(folder, name); };
  auto document_job = async::spawn_blocking(std::move(job));
  auto document = job_answer(co_await std::move(document_job));
  if (!document) co_return std::unexpected(std::move(document.error()));
  auto named = name_or(studio::obs_collection_name(*document, name), name);
  auto installing = install_collection(std::move(named), std::move(*document));
  co_return co_await std::move(installing);
}

studio::HostTask<json::Value> DesktopStudio::preview_streamlabs_collection(std::string name) {
  auto folder = studio::chosen_streamlabs_folder();
  if (!folder) co_return std::unexpected(std::string(studio::kNoStreamlabsFolder));
  auto job = [folder = std::move(*folder), name = std::move(name)] {
    return studio::preview_streamlabs_collection_file(folder, name, studio::importable_kinds());
  };
  auto preview_job = async::spawn_blocking(std::move(job));
  auto preview = job_answer(co_await std::move(preview_job));
  if (!preview) co_return std::unexpected(std::move(preview.error()));
  co_return studio::import_preview_to_json(*preview);
}

studio::HostTask<json::Value> DesktopStudio::import_streamlabs_collection(std::string name) {
  auto folder = studio::chosen_streamlabs_folder();
  if (!folder) co_return std::unexpected(std::string(studio::kNoStreamlabsFolder));
  auto job = [folder = std::move(*folder), name = std::move(name)] {
    return studio::load_streamlabs_collection(folder, name);
  };
  auto document_job = async::spawn_blocking(std::move(job));
  auto document = job_answer(co_await std::move(document_job));
  if (!document) co_return std::unexpected(std::move(document.error()));
  const auto* given = document->is_object() && document->contains("name") ? &(*document)["name"] : nullptr;
  std::string named = name_or(given != nullptr && given->is_string() ? given->get<std::string>() : std::string(),
                              studio::kStreamlabsFallbackName);
  auto installing = install_collection(std::move(named), std::move(*document));
  co_return co_await std::move(installing);
}

// Under the shelf lock, as every change of the open collection: the entry is
// written and made current, then the open Studio switches to it. A switch that
// fails takes the entry back, so the library never names a collection that
// didn't open.
studio::HostTask<json::Value> DesktopStudio::install_collection(std::string name, json::Value document) {
  auto shelf = shelf_lock_;
  auto held = co_await shelf->lock();
  const auto data = context_.data_folder;
  const auto old_file = studio::collection_file_of(data, studio::read_studio_library(data));
  auto add = [data, name = std::move(name), document = std::move(document)]() mutable {
    return add_to_library(data, std::move(name), std::move(document));
  };
  auto added_job = async::spawn_blocking(std::move(add));
  auto added = job_answer(co_await std::move(added_job));
  if (!added) co_return std::unexpected(std::move(added.error()));

  auto reload = [context = context_, old_file, file = added->file, name = added->entry.name](studio::StudioState& s) {
    return studio::reload_collection(s, context, old_file, file, name);
  };
  auto reloading = studio::run_studio_task(*loop_, std::move(reload));
  auto reloaded = co_await std::move(reloading);
  std::optional<std::string> failure;
  if (!reloaded) {
    failure = std::move(reloaded.error());
  } else if (!*reloaded) {
    failure = std::move(reloaded->error());
  }
  if (failure) {
    auto undo = [data, id = added->entry.id, previous = added->entry.previous_id] {
      return store::remove_collection_and_switch(data, id, previous);
    };
    auto undoing = async::spawn_blocking(std::move(undo));
    (void)co_await std::move(undoing);
    co_return std::unexpected(std::move(*failure));
  }
  json::Value answer{{"id", added->entry.id}, {"name", added->entry.name}, {"previous_id", added->entry.previous_id}};
  if (added->note) answer["note"] = *added->note;
  co_return answer;
}

}  // namespace corvalith::desktop

// The Studio library's requests on the desktop: each one done on the library
// files, under the shelf lock when it changes them, and a switch of scene
// collection taken up by the open Studio. A switch the Studio can't open puts
// the old collection back as current, so the library never names a collection
// other than the one on screen.
#include <optional>
#include <string>
#include <utility>
#include <variant>

#include "apps/desktop/studio/desktop_studio.hpp"
#include "base/async/blocking.hpp"
#include "engine/jobs/library_job.hpp"
#include "store/library_names.hpp"
#include "studio/host/changes/collection_tasks.hpp"
#include "studio/lifecycle/collection_files.hpp"
#include "studio/host/studio_task.hpp"

namespace corvalith::desktop {

namespace {

using studio::HostResult;
namespace op = studio::shelf_op;

// Every task below is named before its wait: g++ 12 mishandles temporaries in a
// full expression that also suspends.
async::Task<HostResult<json::Value>> on_files(std::filesystem::path data, std::string kind, studio::ShelfOp request) {
  auto job = [data = std::move(data), file_op = engine::library_operation_of(std::move(kind), std::move(request))]() mutable {
    return engine::library_answer_json(engine::run_library_operation(data, std::move(file_op)));
  };
  auto running = async::spawn_blocking(std::move(job));
  auto done = co_await std::move(running);
  if (!done) co_return std::unexpected(std::move(done.error().message));
  co_return std::move(*done);
}

}  // namespace

studio::HostTask<json::Value> DesktopStudio::library_request(std::string kind, studio::ShelfOp request) {
  if (auto* imported = std::get_if<op::Import>(&request)) {
    if (kind != "collections") co_return std::unexpected(std::string("Only scene collections can be imported."));
    auto installing = install_collection(std::move(imported->name), std::move(imported->doc));
    co_return co_await std::move(installing);
  }
  const auto data = context_.data_folder;
  if (studio::shelf_op_reads_only(request)) {
    auto reading = on_files(data, std::move(kind), std::move(request));
    co_return co_await std::move(reading);
  }
  auto shelf = shelf_lock_;
  auto held = co_await shelf->lock();
  const bool switches_collection = kind == "collections" && std::holds_alternative<op::Switch>(request);
  const bool switches_profile = kind == "profiles" && std::holds_alternative<op::Switch>(request);
  std::optional<std::string> previous;
  if (switches_collection) {
    auto listing = on_files(data, kind, op::List{});
    auto listed = co_await std::move(listing);
    if (!listed) co_return listed;
    previous = (*listed)["current"].get<std::string>();
  }
  auto changing = on_files(data, kind, std::move(request));
  auto changed = co_await std::move(changing);
  if (changed && switches_profile) {
    // The Studio reads its settings from the new profile from now on.
    auto take_up = [data](studio::StudioState& s) {
      const auto library = studio::read_studio_library(data);
      const auto* entry = store::find_entry(library.profiles, library.profiles.current);
      s.profile_name = entry != nullptr ? entry->name : library.profiles.current;
      s.profile_path = studio::profile_file_of(data, library);
      s.settings.reset();
    };
    auto taking = studio::run_studio_task(*loop_, std::move(take_up));
    if (auto taken = co_await std::move(taking); !taken) co_return std::unexpected(std::move(taken.error()));
  }
  if (!changed || !switches_collection) co_return changed;

  auto body = [context = context_](studio::StudioState& s) { return studio::switch_collection(s, context); };
  auto switching = studio::run_studio_task(*loop_, std::move(body));
  auto switched = co_await std::move(switching);
  std::optional<std::string> failure;
  if (!switched) {
    failure = std::move(switched.error());
  } else if (!*switched) {
    failure = std::move(switched->error());
  }
  if (failure) {
    auto back = on_files(data, kind, op::Switch{*previous});
    (void)co_await std::move(back);
    co_return std::unexpected(std::move(*failure));
  }
  co_return changed;
}

}  // namespace corvalith::desktop

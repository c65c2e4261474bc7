// Tests only: a fixture for the Studio routes. The real server at 127.0.0.1 over a
// test engine whose Studio host runs the Studio's own window-thread tasks on a
// Studio state of its own (inline, under a lock, without a window), so the
// routes meet the Studio's real answers and refusals.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/studio_host/studio_host_slot.hpp"
#include "server/routes/core/core_routes_fixture.hpp"
#include "studio/host/outputs/camera_every_app.hpp"
#include "studio/host/outputs/camera_ndi_tasks.hpp"
#include "studio/host/outputs/encoder_tasks.hpp"
#include "studio/host/reads/missing_file_search.hpp"
#include "studio/host/outputs/recording_tasks.hpp"
#include "studio/host/changes/scene_edit_task.hpp"
#include "studio/host/reads/source_options_tasks.hpp"
#include "studio/host/reads/studio_reads.hpp"
#include "studio/host/studio_host.hpp"
#include "studio/host/windows/view_tasks.hpp"
#include "studio/kinds/kind_defaults.hpp"
#include "studio/lifecycle/studio_state.hpp"
#include "studio/lifecycle/studio_texts.hpp"

namespace corvalith::server::testing {

// The Studio's own kinds on a computer without cameras, screens, windows or NDI.
inline std::shared_ptr<const studio::KindCatalogue> deviceless_catalogue() {
  studio::DeviceListings none;
  none.displays = [] { return std::vector<studio::CaptureDisplay>{}; };
  none.windows = [] { return std::vector<studio::CaptureWindow>{}; };
  none.cameras = [] { return std::vector<studio::DeviceEntry>{}; };
  none.audio_inputs = [] { return std::vector<studio::DeviceEntry>{}; };
  none.ndi_sources = [] { return std::optional<std::vector<std::string>>{}; };
  return std::make_shared<studio::StudioKindCatalogue>(std::move(none));
}

class StateStudio final : public studio::StudioHost {
 public:
  // `f` runs on the state under the lock, as the window's thread would run it.
  template <class F>
  auto with_state(F&& f) {
    const std::lock_guard lock(mutex_);
    return std::forward<F>(f)(state_);
  }

  std::string debug_form() const override { return "Studio state for tests"; }
  studio::HostOutputFlags output_flags() const override { return {}; }
  std::optional<studio::HostOutputStats> output_stats() const override { return std::nullopt; }
  async::Task<void> stop_output_workers() override { co_return; }

  // Scene edits as the window's edit task runs them: the Studio's own
  // interpreter, with its undo history (no collection file, so no save).
  studio::HostTask<json::Value> run_command(studio::StudioCommand command) override {
    // A source's options take the desktop's three steps, the catalogue's outside the lock.
    if (auto* options = std::get_if<studio::command::SourceOptions>(&command)) {
      const auto source = options->source;
      auto kind = with_state([&](studio::StudioState& s) { return studio::source_kind_task(s, source); });
      if (!kind) co_return std::unexpected(std::move(kind.error()));
      auto schemas = studio::source_option_schemas(*kind, source);
      if (!schemas) co_return std::unexpected(std::move(schemas.error()));
      co_return with_state([&](studio::StudioState& s) {
        return studio::source_option_choices_task(s, source, std::move(*schemas));
      });
    }
    co_return with_state([&](studio::StudioState& s) { return studio::run_scene_edit(s, std::move(command)); });
  }
  // As the desktop hands the values on: texts only.
  studio::HostTask<json::Value> encoder_options(std::string encoder, json::Value values) override {
    std::map<std::string, std::string> given;
    for (const auto& [key, value] : values.items()) {
      if (!value.is_string()) co_return std::unexpected("values: \"" + key + "\" must be text.");
      given.emplace(key, value.get<std::string>());
    }
    co_return with_state([&](studio::StudioState& s) { return studio::encoder_options(s, encoder, given); });
  }
  studio::HostTask<json::Value> set_recording_paused(bool paused) override {
    co_return with_state([&](studio::StudioState& s) -> studio::HostResult<json::Value> {
      if (auto set = studio::set_recording_paused(s, paused); !set) return std::unexpected(std::move(set.error()));
      return json::Value(nullptr);
    });
  }
  studio::HostTask<json::Value> split_recording_file() override {
    co_return with_state([&](studio::StudioState& s) -> studio::HostResult<json::Value> {
      if (auto split = studio::split_recording_file(s); !split) return std::unexpected(std::move(split.error()));
      return json::Value(nullptr);
    });
  }
  // The collection document's member, or null.
  json::Value document_member(std::string_view member) {
    return with_state([&](studio::StudioState& s) {
      if (!s.stage) return json::Value(nullptr);
      auto doc = s.stage->document.read();
      if (!doc || !(*doc)->contains(member)) return json::Value(nullptr);
      return (**doc)[std::string(member)];
    });
  }
  studio::HostTask<json::Value> set_virtual_camera(bool on, std::optional<std::string> source) override {
    co_return with_state([&](studio::StudioState& s) { return studio::set_virtual_camera(s, on, std::move(source)); });
  }
  // The camera every program sees, over the tools of `camera_system`.
  studio::HostTask<json::Value> virtual_camera_setup() override {
    const auto system = with_state([&](studio::StudioState&) { return camera_system; });
    co_return studio::virtual_camera_setup_to_json(studio::camera_setup_status(system));
  }
  studio::HostTask<json::Value> setup_virtual_camera(bool every_app) override {
    const auto system = with_state([&](studio::StudioState&) { return camera_system; });
    auto changed = studio::register_camera_for_every_app(every_app, system);
    if (!changed) co_return std::unexpected(std::move(changed.error()));
    auto restarted = with_state([](studio::StudioState& s) { return studio::setup_virtual_camera(s); });
    if (!restarted) co_return std::unexpected(std::move(restarted.error()));
    co_return studio::virtual_camera_setup_to_json(*changed);
  }
  studio::HostTask<json::Value> set_ndi_output(bool on, std::string name) override {
    std::optional<std::string> announced;
    if (!name.empty()) announced = std::move(name);
    co_return with_state([&](studio::StudioState& s) { return studio::set_ndi_output(s, on, std::move(announced)); });
  }
  // As the desktop does it: the list from the state, then the walk of the disk.
  studio::HostTask<json::Value> search_missing_files(std::string folder) override {
    const auto missing = with_state([](studio::StudioState& s) { return studio::search_missing_files(s); });
    json::Value found = json::Value::object();
    for (const auto& [path, at] : studio::find_missing_files(missing, folder)) found[path] = at;
    co_return json::Value{{"found", std::move(found)}};
  }
  studio::HostTask<json::Value> add_chapter(std::string title) override {
    co_return with_state([&](studio::StudioState& s) -> studio::HostResult<json::Value> {
      if (auto added = studio::add_chapter(s, title); !added) return std::unexpected(std::move(added.error()));
      return json::Value(nullptr);
    });
  }

  // The members below are the test's to set and read under `with_state`, as the
  // operations read them there.
  studio::CameraSystem camera_system;
  // The views' window-thread bodies over `views` (empty: no main window).
  studio::HostTask<void> place_views(studio::ViewPlacement preview, studio::ViewPlacement program,
                                     studio::ViewPlacement vertical) override {
    co_return with_state([&](studio::StudioState& s) {
      return studio::place_views_now(s, views, std::move(preview), std::move(program), std::move(vertical));
    });
  }
  studio::HostTask<void> set_preview_cursor(std::string cursor) override {
    co_return with_state([&](studio::StudioState& s) -> studio::HostResult<void> {
      cursors.push_back(cursor);
      studio::set_preview_cursor_now(s, cursor);
      return {};
    });
  }
  studio::ViewWindowLayer views;
  std::vector<std::string> cursors;

 private:
  std::mutex mutex_;
  studio::StudioState state_;
};

class StateStudioRoutesTest : public CoreRoutesTest {
 protected:
  void SetUp() override {
    CoreRoutesTest::SetUp();
    engine::set_studio_host(*engine_, studio_);
  }
  // The Studio closes with the test: a stage left to whoever holds the host
  // last would keep its media engine running past the test program's end.
  void TearDown() override {
    studio_->with_state([](studio::StudioState& s) {
      s.virtual_camera.reset();
      s.ndi_output.reset();
      s.recording.reset();
      s.stage.reset();
    });
    CoreRoutesTest::TearDown();
  }
  // The status and body text of a paired device's call with the owner role.
  std::pair<unsigned, std::string> remote_owner_call(std::string method, std::string path, std::string body = "") {
    RemoteCall c{std::move(method), "/api/v1" + path, {{"content-type", "application/json"}}, std::move(body), "phone",
                 "owner"};
    auto reply = run(server_.remote_gateway->call(std::move(c)));
    return {reply.status, reply.body};
  }

  std::shared_ptr<StateStudio> studio_ = std::make_shared<StateStudio>();
};

}  // namespace corvalith::server::testing

/*
 * Runs scene, sound, stream-status and replay operations on whichever producer a Rig holds.
 * rig_require_studio_running or rig_studio_if_running makes that choice once, and the operations
 * taking a Rig then branch on rig.obs() without asking again. A non-null client sends the request
 * over that connection, and its failure is usually turned into an engine error by from_obs. A null
 * client means the Studio, which is driven through engine calls whose JSON answers are read
 * leniently. Reading the last replay path takes no Rig, because it concerns the Studio's host
 * alone.
 */
#include "show/rig/rig.hpp"

#include <set>
#include <utility>

#include "base/async/runtime.hpp"
#include "base/json/value.hpp"
#include "base/log.hpp"
#include "core/moments/scenes_config.hpp"
#include "engine/engine.hpp"
#include "engine/obs/obs_link.hpp"
#include "engine/obs_error_record.hpp"
#include "engine/studio/studio_tools.hpp"
#include "engine/studio_host/outputs/studio_recording.hpp"
#include "engine/studio_host/reads/studio_status_view.hpp"
#include "engine/studio_host/studio_commands.hpp"
#include "engine/studio_host/studio_host_slot.hpp"
#include "obs/control/obs_rig_requests.hpp"
#include "obs/control/scene_audio_only.hpp"
#include "show/rig/replay_file_wait.hpp"
#include "show/rig/rig_obs_result.hpp"
#include "show/rig/scene_item_tree.hpp"
#include "studio/lifecycle/studio_command.hpp"

namespace corvalith::show {

namespace {

constexpr base::LogTarget kLog{"corvalith_show::rig"};

using engine::EngineError;
using engine::ErrorKind;
using engine::ErrorRecord;
namespace command = studio::command;

// Shared by two dead ends of rig_require_studio_running, no OBS target and an OBS connection that
// didn't open, so the user reads the same text and hint for both.
EngineError studio_stopped() {
  return {EngineError::Record{ErrorRecord{ErrorKind::Conflict, "studio_stopped", std::string(kStudioStopped),
                                          std::string(kStudioStoppedHint)}}};
}

// Copies both names into the message, so the views need to live only for the call. For scene
// "Live" and source "Cam" the text is: "Cam" isn't in "Live".
EngineError item_missing(std::string_view scene, std::string_view source) {
  return {EngineError::Record{ErrorRecord{ErrorKind::Invalid, "invalid",
                                          "\"" + std::string(source) + "\" isn't in \"" + std::string(scene) + "\".",
                                          std::nullopt}}};
}

// Returns a pointer into `v`, valid only while `v` lives unchanged. A non-object and an absent key
// both give null. A key holding JSON null gives a non-null pointer, so callers check the type as
// well.
const json::Value* member_of(const json::Value& v, const char* name) {
  if (!v.is_object()) return nullptr;
  auto it = v.find(name);
  return it == v.end() ? nullptr : &*it;
}

// Takes the scene name by value, so the coroutine owns it across the await and can move it into
// the command.
async::Task<EngineResult<json::Value>> scene_items(const engine::Engine& engine, std::string scene) {
  auto listing = engine::run_studio_command(engine, command::ListSceneItems{std::move(scene)});
  co_return co_await std::move(listing);
}

}  // namespace

std::string_view rig_name(const Rig& rig) { return rig.obs() == nullptr ? "The Studio" : "OBS"; }

async::Task<EngineResult<Rig>> rig_require_studio_running(const engine::Engine& engine,
                                                          std::chrono::milliseconds limit) {
  auto asking = engine::studio_status(engine);
  auto status = co_await std::move(asking);
  // Returning here lets a running Studio win over an OBS that is open as well.
  if (status.running) co_return Rig{rig::Studio{}};
  auto targeting = engine::connect_obs(engine);
  auto target = co_await std::move(targeting);
  if (!target) {
    // Logged because the caller gets only the general studio_stopped refusal, which doesn't carry
    // the reason.
    base::log_info(kLog, "no OBS to reach; the Studio isn't started error={}", engine::to_text(target.error()));
    co_return std::unexpected(studio_stopped());
  }
  auto opening = obs::obs_open_client(target->host, target->port, target->password, limit);
  auto client = co_await std::move(opening);
  if (client) co_return Rig{rig::Obs{std::move(*client)}};
  // Has to come before the general refusal below, which would otherwise hide a password problem
  // the user can put right.
  if (client.error().sign_in_needed()) co_return std::unexpected(engine::obs_engine_error(std::move(client.error())));
  co_return std::unexpected(studio_stopped());
}

async::Task<std::optional<Rig>> rig_studio_if_running(const engine::Engine& engine) {
  auto asking = engine::studio_status(engine);
  auto status = co_await std::move(asking);
  if (!status.running) co_return std::nullopt;
  co_return Rig{rig::Studio{}};
}

// An OBS failure or a failed Studio command is an error, but an odd Studio answer is not. A
// missing or non-string "current" leaves it empty, and scenes without a string name are left out.
// For {"current":"Live","scenes":[{"name":"Live"},{}]} the result is current "Live" and the single
// scene "Live".
async::Task<EngineResult<RigState>> rig_current_state(const engine::Engine& engine, const Rig& rig) {
  if (const auto* client = rig.obs()) {
    auto listing = obs::obs_program_scene(*client);
    auto names = co_await std::move(listing);
    if (!names) co_return std::unexpected(engine::obs_engine_error(std::move(names.error())));
    co_return RigState{std::move(names->current), std::move(names->names)};
  }
  auto asking = engine::run_studio_command(engine, command::ScenesState{});
  auto answer = co_await std::move(asking);
  if (!answer) co_return std::unexpected(std::move(answer.error()));
  RigState out;
  if (const auto* current = member_of(*answer, "current"); current != nullptr && current->is_string()) {
    out.current = current->get<std::string>();
  }
  if (const auto* scenes = member_of(*answer, "scenes"); scenes != nullptr && scenes->is_array()) {
    for (const auto& s : *scenes) {
      const auto* name = member_of(s, "name");
      if (name != nullptr && name->is_string()) out.scenes.push_back(name->get<std::string>());
    }
  }
  co_return out;
}

async::Task<EngineResult<void>> rig_scene_action(const engine::Engine& engine, const Rig& rig, std::string scene) {
  if (const auto* client = rig.obs()) {
    auto switching = obs::obs_set_program_scene(*client, std::move(scene));
    co_return from_obs(co_await std::move(switching));
  }
  auto switching = engine::run_studio_command(engine, command::SwitchScene{std::move(scene)});
  auto answer = co_await std::move(switching);
  // The answer's content is dropped: success alone tells that the command was accepted.
  if (!answer) co_return std::unexpected(std::move(answer.error()));
  co_return EngineResult<void>{};
}

async::Task<EngineResult<void>> rig_audio_source(const engine::Engine& engine, const Rig& rig, std::string source,
                                                 bool muted) {
  if (const auto* client = rig.obs()) {
    auto muting = obs::obs_set_input_mute(*client, std::move(source), muted);
    co_return from_obs(co_await std::move(muting));
  }
  // A patch with just `muted` assigned; its other fields keep their defaults.
  studio::AudioPatch patch;
  patch.muted = muted;
  auto muting = engine::run_studio_command(engine, command::SetSourceAudio{std::move(source), patch});
  auto answer = co_await std::move(muting);
  if (!answer) co_return std::unexpected(std::move(answer.error()));
  co_return EngineResult<void>{};
}

async::Task<EngineResult<std::optional<bool>>> rig_source_visible(const engine::Engine& engine, const Rig& rig,
                                                                  std::string scene, std::string source) {
  if (const auto* client = rig.obs()) {
    auto reading = obs::obs_source_enabled(*client, std::move(scene), std::move(source));
    co_return from_obs(co_await std::move(reading));
  }
  auto listing = scene_items(engine, std::move(scene));
  auto items = co_await std::move(listing);
  if (!items) co_return std::unexpected(std::move(items.error()));
  auto found = find_scene_item(*items, source);
  // Wrapped in an optional so that a hidden item (false) stays distinct from a scene without the
  // item (none).
  co_return found ? std::optional<bool>(found->visible) : std::nullopt;
}

async::Task<EngineResult<void>> rig_set_source_visible(const engine::Engine& engine, const Rig& rig, std::string scene,
                                                       std::string source, bool visible) {
  if (const auto* client = rig.obs()) {
    // `scene` and `source` are passed without a move, since both are needed again for the
    // missing-item message and `scene` for the second request.
    auto finding = obs::obs_source_item_id(*client, scene, source);
    auto found = co_await std::move(finding);
    if (!found) co_return std::unexpected(engine::obs_engine_error(std::move(found.error())));
    // Two layers are unpacked here: the outer one says whether the request worked, the inner one
    // whether an item exists. Both must be checked before **found is read below.
    if (!*found) co_return std::unexpected(item_missing(scene, source));
    auto showing = obs::obs_set_source_visible(*client, std::move(scene), **found, visible);
    co_return from_obs(co_await std::move(showing));
  }
  // The name is copied here because the missing-item message and the edit command still use it.
  auto listing = scene_items(engine, scene);
  auto items = co_await std::move(listing);
  if (!items) co_return std::unexpected(std::move(items.error()));
  auto found = find_scene_item(*items, source);
  if (!found) co_return std::unexpected(item_missing(scene, source));
  const auto action = visible ? studio::ItemAction::Show : studio::ItemAction::Hide;
  auto showing = engine::run_studio_command(engine, command::EditSceneItem{std::move(scene), found->id, action});
  auto answer = co_await std::move(showing);
  if (!answer) co_return std::unexpected(std::move(answer.error()));
  co_return EngineResult<void>{};
}

async::Task<EngineResult<bool>> rig_stream_status(const engine::Engine& engine, const Rig& rig) {
  if (const auto* client = rig.obs()) {
    auto asking = obs::obs_stream_status(*client);
    co_return from_obs(co_await std::move(asking));
  }
  auto asking = engine::studio_stream_status(engine);
  auto status = co_await std::move(asking);
  if (!status) co_return std::unexpected(std::move(status.error()));
  const auto* active = member_of(*status, "active");
  // A missing or non-boolean "active" reads as not streaming; only a failed status call is an
  // error.
  co_return active != nullptr && active->is_boolean() && active->get<bool>();
}

// On the Studio this walks the scene and the scenes nested in it, depth first. The first listing
// that shows a picture ends the walk with false, and an emptied stack gives true. If "Live" nests
// "Cam" and "Cam" nests "Live", `visited` starts with "Live", "Cam" is listed once, and the second
// "Live" is skipped, so the cycle ends.
async::Task<EngineResult<std::optional<bool>>> rig_scene_is_empty(const engine::Engine& engine, const Rig& rig,
                                                                  std::string scene) {
  if (const auto* client = rig.obs()) {
    auto listing = obs::obs_list_scenes(*client);
    auto list = co_await std::move(listing);
    // A failed listing answers none instead of an error, as it does for the top scene on the
    // Studio path.
    if (!list) co_return std::optional<bool>();
    co_return obs::answer_of(obs::scene_list_is_audio_only(*list, scene));
  }
  // Must be filled before `scene` is moved into the listing below.
  std::set<std::string, std::less<>> visited{scene};
  std::vector<std::string> stack;
  auto listing = scene_items(engine, std::move(scene));
  auto first = co_await std::move(listing);
  if (!first) co_return std::optional<bool>();
  // `stack` is passed along to collect nested scene names; nothing else in this function adds to
  // it.
  if (scene_items_show_picture(*first, stack)) co_return std::optional<bool>(false);
  while (!stack.empty()) {
    // Moved out first, because pop_back destroys the element.
    std::string next = std::move(stack.back());
    stack.pop_back();
    // insert copies the name, so `next` can still be moved into the listing below.
    if (!visited.insert(next).second) continue;
    auto listing = scene_items(engine, std::move(next));
    auto items = co_await std::move(listing);
    if (!items) continue;  // a nested scene that can't be listed is skipped
    if (scene_items_show_picture(*items, stack)) co_return std::optional<bool>(false);
  }
  co_return std::optional<bool>(true);
}

async::Task<std::optional<std::string>> rig_last_replay_path(const engine::Engine& engine) {
  auto host = engine::studio_host_if_present(engine);
  if (!host) co_return std::nullopt;
  auto asking = host->stats();
  auto stats = co_await std::move(asking);
  if (!stats) co_return std::nullopt;
  const auto* replay = member_of(*stats, "replay");
  // Each level is checked before the next lookup, because member_of needs a real value to look in.
  // {"replay":{"last":"a.mkv"}} gives "a.mkv".
  const auto* last = replay == nullptr ? nullptr : member_of(*replay, "last");
  if (last == nullptr || !last->is_string()) co_return std::nullopt;
  co_return last->get<std::string>();
}

async::Task<EngineResult<std::optional<std::string>>> rig_save_replay(const engine::Engine& engine, const Rig& rig) {
  if (const auto* client = rig.obs()) {
    auto saving = obs::obs_save_replay(*client);
    co_return from_obs(co_await std::move(saving));
  }
  // Read ahead of the save, so `before` names an earlier file or none. Read afterwards, it could
  // already be the new one.
  auto reading = rig_last_replay_path(engine);
  auto before = co_await std::move(reading);
  auto saving = engine::studio_save_replay(engine);
  auto saved = co_await std::move(saving);
  if (!saved) co_return std::unexpected(std::move(saved.error()));
  const auto scenes = engine.studio().scenes();
  // The wait is started only when one of these two clip settings is on.
  if (scenes.vertical_clips || scenes.clip_captions) {
    // Runs apart from this call, so the caller isn't held until the file appears. The task gets a
    // shared pointer that keeps the engine alive meanwhile, which requires an engine owned by a
    // shared_ptr. The cast is needed because `engine` is const here.
    async::spawn(
        engine.executor(), "replay file wait",
        wait_for_replay_file(std::const_pointer_cast<engine::Engine>(engine.shared_from_this()), std::move(before)));
  }
  // Success without a path: the save was accepted, but this branch doesn't learn the file's name.
  co_return std::optional<std::string>();
}

}  // namespace corvalith::show

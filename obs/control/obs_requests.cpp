/*
 * Sends obs-websocket requests and turns the answers into the program's own types. The coroutines
 * share one path: a refused request or an unreadable answer becomes a ClientFailure, which
 * classify_obs_error or obs_request_error reduces to an ObsError. The client is taken by reference
 * and must outlive the task, while names are taken by value so that they last across the waits.
 * Starting or stopping a stream that is already in the wanted state counts as success. The
 * microphone checks at the end work on lists already read and send nothing.
 */
#include "obs/control/obs_requests.hpp"

#include <algorithm>
#include <array>
#include <utility>

#include "base/json/form.hpp"
#include "base/json/value.hpp"
#include "obs/control/answer_fields.hpp"

namespace corvalith::obs {

CORVALITH_JSON_RECORD_FORM(ObsSceneItem, "ObsSceneItem", json::field("id", &ObsSceneItem::id),
                           json::field("source", &ObsSceneItem::source),
                           json::field("enabled", &ObsSceneItem::enabled), json::field("kind", &ObsSceneItem::kind))
CORVALITH_JSON_RECORD_FORM(ObsScene, "ObsScene", json::field("name", &ObsScene::name),
                           json::field("items", &ObsScene::items))
CORVALITH_JSON_RECORD_FORM(ObsSceneList, "ObsSceneList", json::field("current", &ObsSceneList::current),
                           json::field("scenes", &ObsSceneList::scenes))
CORVALITH_JSON_RECORD_FORM(ObsInput, "ObsInput", json::field("name", &ObsInput::name),
                           json::field("kind", &ObsInput::kind))

namespace {

// Keeps a name together with its index until the scenes are sorted; after that the position in the
// list is enough.
struct NamedScene {
  std::string name;
  std::uint64_t index = 0;
};

struct SceneNames {
  std::optional<std::string> current;
  std::vector<std::string> names;  // top scene first
};

// For members an answer may leave out: a missing one, a null or another type gives an empty
// optional and not a failure, unlike text_field.
std::optional<std::string> optional_text(const json::Value& data, const char* name) {
  if (!data.is_object()) return std::nullopt;
  auto it = data.find(name);
  if (it == data.end() || !it->is_string()) return std::nullopt;
  return it->get<std::string>();
}

// One entry without a readable name or index fails the whole list, while a missing current scene
// is accepted.
Field<SceneNames> read_scene_names(const json::Value& data) {
  auto list = array_field(data, "scenes");
  if (!list) return std::unexpected(list.error());
  std::vector<NamedScene> scenes;
  for (const auto& s : **list) {
    auto name = text_field(s, "sceneName");
    if (!name) return std::unexpected(name.error());
    auto index = unsigned_field(s, "sceneIndex", UINT64_MAX);
    if (!index) return std::unexpected(index.error());
    scenes.push_back({std::move(*name), *index});
  }
  // The highest sceneIndex goes first: A with 0, B with 1 and C with 2 give C, B, A. Equal indexes
  // keep the order OBS sent.
  std::stable_sort(scenes.begin(), scenes.end(), [](const auto& a, const auto& b) { return a.index > b.index; });
  SceneNames out{optional_text(data, "currentProgramSceneName"), {}};
  for (auto& s : scenes) out.names.push_back(std::move(s.name));
  return out;
}


}  // namespace

// Sends one request for the scenes, one for each scene and one for each item, one after another:
// two scenes with three items in total take 1 + 2 + 3 = 6 requests. The first failure ends it
// without a partial list, also when a scene disappears between two requests.
async::Task<ObsResult<ObsSceneList>> obs_list_scenes(const ObsClient& client) {
  auto answer = co_await client.request("GetSceneList");
  if (!answer) co_return std::unexpected(classify_obs_error(std::move(answer.error())));
  auto names = read_scene_names(*answer);
  if (!names) co_return std::unexpected(classify_obs_error(std::move(names.error())));
  ObsSceneList out{std::move(names->current), {}};
  for (auto& name : names->names) {
    auto items = co_await client.request("GetSceneItemList", request_data("sceneName", name));
    if (!items) co_return std::unexpected(classify_obs_error(std::move(items.error())));
    // list points into items, so items has to stay alive and unchanged while the loop below waits
    // for further answers.
    auto list = array_field(*items, "sceneItems");
    if (!list) co_return std::unexpected(classify_obs_error(std::move(list.error())));
    ObsScene scene{name, {}};
    for (const auto& item : **list) {
      auto id = int_field(item, "sceneItemId");
      auto source = text_field(item, "sourceName");
      // Both members are read before the check; when both are unreadable, the failure of the id is
      // the one reported.
      if (!id || !source) co_return std::unexpected(classify_obs_error(!id ? id.error() : source.error()));
      auto enabled =
          co_await client.request("GetSceneItemEnabled", request_data("sceneName", name, "sceneItemId", *id));
      if (!enabled) co_return std::unexpected(classify_obs_error(std::move(enabled.error())));
      auto on = bool_field(*enabled, "sceneItemEnabled");
      if (!on) co_return std::unexpected(classify_obs_error(std::move(on.error())));
      // A missing inputKind is left empty, so an item without one still gets listed.
      scene.items.push_back({*id, std::move(*source), *on, optional_text(item, "inputKind")});
    }
    out.scenes.push_back(std::move(scene));
  }
  co_return out;
}

// The cheap way to the scene names: a single request and no items, in the same top-first order as
// obs_list_scenes.
async::Task<ObsResult<ObsProgramScene>> obs_program_scene(const ObsClient& client) {
  auto answer = co_await client.request("GetSceneList");
  if (!answer) co_return std::unexpected(classify_obs_error(std::move(answer.error())));
  auto names = read_scene_names(*answer);
  if (!names) co_return std::unexpected(classify_obs_error(std::move(names.error())));
  co_return ObsProgramScene{std::move(names->current), std::move(names->names)};
}

async::Task<ObsResult<std::vector<ObsInput>>> obs_list_inputs(const ObsClient& client) {
  auto answer = co_await client.request("GetInputList");
  if (!answer) co_return std::unexpected(classify_obs_error(std::move(answer.error())));
  auto list = array_field(*answer, "inputs");
  if (!list) co_return std::unexpected(classify_obs_error(std::move(list.error())));
  std::vector<ObsInput> out;
  for (const auto& input : **list) {
    auto name = text_field(input, "inputName");
    // The kind without its version suffix, since is_mic_input_kind compares whole names. Here a
    // missing kind is a failure, unlike in obs_list_scenes.
    auto kind = text_field(input, "unversionedInputKind");
    if (!name || !kind) co_return std::unexpected(classify_obs_error(!name ? name.error() : kind.error()));
    out.push_back({std::move(*name), std::move(*kind)});
  }
  co_return out;
}

// Has three outcomes: a failure, an empty optional when the scene doesn't hold the source, and the
// id. If the source is in the scene more than once, the first item OBS lists is taken.
async::Task<ObsResult<std::optional<std::int64_t>>> obs_source_item_id(const ObsClient& client, std::string scene,
                                                                       std::string source) {
  auto answer = co_await client.request("GetSceneItemList", request_data("sceneName", scene));
  // request_data was given scene as an lvalue and copied it, so the name is still there for the
  // message.
  if (!answer) co_return std::unexpected(obs_request_error(std::move(answer.error()), "scene", scene));
  auto list = array_field(*answer, "sceneItems");
  if (!list) co_return std::unexpected(classify_obs_error(std::move(list.error())));
  for (const auto& item : **list) {
    auto name = text_field(item, "sourceName");
    // An item whose name can't be read is passed over and doesn't end the search. An unreadable id
    // on the matching item does end it.
    if (!name || *name != source) continue;
    auto id = int_field(item, "sceneItemId");
    if (!id) co_return std::unexpected(classify_obs_error(std::move(id.error())));
    co_return std::optional<std::int64_t>(*id);
  }
  co_return std::optional<std::int64_t>();
}

async::Task<ObsResult<void>> obs_set_source_visible(const ObsClient& client, std::string scene, std::int64_t item_id,
                                                    bool visible) {
  auto answer = co_await client.request(
      "SetSceneItemEnabled",
      request_data("sceneName", scene, "sceneItemId", item_id, "sceneItemEnabled", visible));
  if (!answer) co_return std::unexpected(obs_request_error(std::move(answer.error()), "scene", scene));
  co_return ObsResult<void>{};
}

async::Task<ObsResult<void>> obs_set_program_scene(const ObsClient& client, std::string scene) {
  auto answer = co_await client.request("SetCurrentProgramScene", request_data("sceneName", scene));
  if (!answer) co_return std::unexpected(obs_request_error(std::move(answer.error()), "scene", scene));
  co_return ObsResult<void>{};
}

// Sets the given state and doesn't toggle, so repeating the call leaves the input as it is. An
// unknown input is reported as an "audio source".
async::Task<ObsResult<void>> obs_set_input_mute(const ObsClient& client, std::string input, bool muted) {
  auto answer =
      co_await client.request("SetInputMute", request_data("inputName", input, "inputMuted", muted));
  if (!answer) co_return std::unexpected(obs_request_error(std::move(answer.error()), "audio source", input));
  co_return ObsResult<void>{};
}

async::Task<ObsResult<void>> obs_start_stream(const ObsClient& client) {
  auto answer = co_await client.request("StartStream");
  if (answer) co_return ObsResult<void>{};
  const auto status = answer.error().status;
  // Status 500 means the stream already runs, which is what the caller wanted.
  if (status == kStatusOutputRunning) co_return ObsResult<void>{};
  // 604 and 606 get the program's own sentence, because the general sorting would only show the
  // status name, such as "API error: InvalidResourceState".
  if (status == kStatusInvalidResourceState || status == kStatusResourceNotConfigurable) {
    co_return std::unexpected(ObsError(obs_error::Other{std::string(kNowhereToStream)}));
  }
  co_return std::unexpected(classify_obs_error(std::move(answer.error())));
}

async::Task<ObsResult<void>> obs_stop_stream(const ObsClient& client) {
  auto answer = co_await client.request("StopStream");
  // answer is tested first because error() may only be read on a failure. 501, not running, counts
  // as stopped.
  if (answer || answer.error().status == kStatusOutputNotRunning) co_return ObsResult<void>{};
  co_return std::unexpected(classify_obs_error(std::move(answer.error())));
}

async::Task<ObsResult<bool>> obs_stream_status(const ObsClient& client) {
  auto answer = co_await client.request("GetStreamStatus");
  if (!answer) co_return std::unexpected(classify_obs_error(std::move(answer.error())));
  auto active = bool_field(*answer, "outputActive");
  if (!active) co_return std::unexpected(classify_obs_error(std::move(active.error())));
  co_return *active;
}

// Compares whole names: "pulse_input_capture" matches, while "pulse_output_capture" or a kind with
// a version suffix doesn't.
bool is_mic_input_kind(std::string_view kind) {
  constexpr std::array<std::string_view, 4> kMicKinds{"wasapi_input_capture", "pulse_input_capture",
                                                      "alsa_input_capture", "coreaudio_input_capture"};
  return std::find(kMicKinds.begin(), kMicKinds.end(), kind) != kMicKinds.end();
}

// left_out wins over the kind: a name listed there gives false even if it is a microphone.
// Otherwise an input with exactly this name and a microphone kind must exist, so an unknown name
// or an empty list gives false.
bool check_obs_mic_kind(const std::vector<std::string>& left_out, const std::vector<ObsInput>& inputs,
                        std::string_view name) {
  if (std::find(left_out.begin(), left_out.end(), name) != left_out.end()) return false;
  return std::any_of(inputs.begin(), inputs.end(),
                     [&](const ObsInput& i) { return i.name == name && is_mic_input_kind(i.kind); });
}

}  // namespace corvalith::obs

/*
 * Puts one overlay's page into the external OBS as a browser source in the current program scene.
 * The overlay is loaded first, so an unknown id ends the work before any connection; then the
 * client is opened and the outcome is recorded as the OBS status. Over that one client the code
 * asks for the program scene, lists the browser sources, and either repoints the source that
 * already bears the overlay's name or creates it. The requests run one after another without a
 * rollback, so a late failure leaves the earlier changes in OBS.
 */
#include "engine/obs/overlay_into_obs.hpp"

#include <optional>
#include <utility>

#include "base/json/form.hpp"
#include "base/json/value.hpp"
#include "engine/designs/overlay_changes.hpp"
#include "engine/designs/overlay_pages.hpp"
#include "engine/obs/obs_link.hpp"
#include "obs/client/obs_client.hpp"
#include "obs/client/obs_error.hpp"
#include "obs/control/answer_fields.hpp"
#include "obs/payload/obs_payloads.hpp"

namespace corvalith::engine {

CORVALITH_JSON_RECORD_FORM(ObsOverlayPlacement, "ObsOverlayPlacement",
                           json::field("created", &ObsOverlayPlacement::created),
                           json::field("scene", &ObsOverlayPlacement::scene),
                           json::field("source", &ObsOverlayPlacement::source))

namespace {

constexpr std::string_view kBrowserSource = "browser_source";

EngineError unavailable(const obs::ObsError& e) { return EngineError::unavailable(obs::obs_error_text(e)); }
// A failed request is classified into an ObsError first, so failed openings and failed requests
// end in the same kind of error with a text for the user.
EngineError unavailable(obs::ClientFailure f) { return unavailable(obs::classify_obs_error(std::move(f))); }

// obs-websocket before 5.3 names the program scene currentProgramSceneName only.
std::optional<std::string> program_scene_name(const json::Value& answer) {
  // The first key that yields a text wins, so the older one counts only when sceneName is absent.
  // With neither, the caller reports a Deserialize failure.
  for (const char* key : {"sceneName", "currentProgramSceneName"}) {
    if (auto name = obs::text_field(answer, key)) return std::move(*name);
  }
  return std::nullopt;
}

// An answer without an "inputs" array counts as listing nothing, and entries without a text name
// are passed over. The name must match exactly, case included.
bool lists_input(const json::Value& answer, std::string_view name) {
  auto inputs = obs::array_field(answer, "inputs");
  if (!inputs) return false;
  for (const auto& input : **inputs) {
    auto n = obs::text_field(input, "inputName");
    if (n && *n == name) return true;
  }
  return false;
}

}  // namespace

async::Task<EngineResult<ObsOverlayPlacement>> add_overlay_to_obs(const Engine& engine, std::string id,
                                                                  std::chrono::milliseconds open_limit) {
  auto loading = load_overlay(engine.store_handle(), std::move(id));
  auto overlay = co_await std::move(loading);
  if (!overlay) co_return std::unexpected(std::move(overlay.error()));
  const std::string url = overlay_url(engine.addresses(), *overlay);

  auto targeting = connect_obs(engine);
  auto target = co_await std::move(targeting);
  if (!target) co_return std::unexpected(std::move(target.error()));
  auto opening = obs::obs_open_client(target->host, target->port, target->password, open_limit);
  auto client = co_await std::move(opening);
  if (!client) {
    // Within this function only a failed opening turns the status into a failure; a request that
    // fails later leaves it at "connected".
    auto words = obs_failure_status(*target, client.error());
    set_obs_status(engine, std::move(words.state), std::move(words.detail));
    co_return std::unexpected(unavailable(client.error()));
  }
  set_obs_status(engine, "connected", std::nullopt);

  ObsOverlayPlacement placed;
  // This name is how a later run finds the source again. After the overlay is renamed, the next
  // run looks for the new name and leaves the old source as it is.
  placed.source = obs::obs_object_name(overlay->name);
  const auto width = obs::browser_source_side(overlay->width, obs::kFallbackSourceWidth);
  const auto height = obs::browser_source_side(overlay->height, obs::kFallbackSourceHeight);

  auto asking = client->request("GetCurrentProgramScene");
  auto current = co_await std::move(asking);
  if (!current) co_return std::unexpected(unavailable(std::move(current.error())));
  auto scene = program_scene_name(*current);
  if (!scene) co_return std::unexpected(unavailable(obs::ClientFailure::of(obs::ClientFailure::Kind::Deserialize)));
  placed.scene = std::move(*scene);

  // Only browser sources are asked for, so an input of another kind with the same name isn't found
  // here and the code goes on to CreateInput.
  auto listing = client->request("GetInputList", obs::request_data("inputKind", kBrowserSource));
  auto inputs = co_await std::move(listing);
  if (!inputs) co_return std::unexpected(unavailable(std::move(inputs.error())));

  // Scenes and inputs go by name: obs-websocket before 5.3 has no UUIDs.
  if (lists_input(*inputs, placed.source)) {
    // With "overlay" true OBS lays these settings over the existing ones instead of resetting the
    // input to its defaults first, so settings not named here keep their values.
    auto setting =
        client->request("SetInputSettings",
                        obs::request_data("inputName", placed.source, "inputSettings",
                                          obs::browser_source_settings(url, width, height, false), "overlay", true));
    if (auto set = co_await std::move(setting); !set) co_return std::unexpected(unavailable(std::move(set.error())));
    // The input can exist in OBS without standing in the program scene, for instance after the
    // user switched scenes. Any failure of the search counts as "not there" and leads to adding a
    // scene item.
    auto finding =
        client->request("GetSceneItemId", obs::request_data("sceneName", placed.scene, "sourceName", placed.source));
    if (auto found = co_await std::move(finding); !found) {
      auto adding = client->request("CreateSceneItem", obs::request_data("sceneName", placed.scene, "sourceName",
                                                                         placed.source, "sceneItemEnabled", true));
      if (auto added = co_await std::move(adding); !added) {
        co_return std::unexpected(unavailable(std::move(added.error())));
      }
    }
    // created stays false here even when a scene item was added, because the input itself existed
    // before.
    co_return placed;
  }
  // CreateInput makes the input and its scene item in one request, so this path needs no
  // CreateSceneItem.
  auto creating =
      client->request("CreateInput", obs::request_data("sceneName", placed.scene, "inputName", placed.source,
                                                       "inputKind", kBrowserSource, "inputSettings",
                                                       obs::browser_source_settings(url, width, height, true),
                                                       "sceneItemEnabled", true));
  if (auto made = co_await std::move(creating); !made) co_return std::unexpected(unavailable(std::move(made.error())));
  placed.created = true;
  co_return placed;
}

}  // namespace corvalith::engine

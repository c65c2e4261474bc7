// The rig: one control surface over whichever picture producer the streamer
// uses, the built-in Studio when it runs, else an external OBS reached for this
// one use. Obtain a Rig with rig_require_studio_running, run operations with it,
// drop it: an OBS rig's connection closes with it, nothing is kept between uses.
//
//   auto rig = co_await rig_require_studio_running(engine);
//   if (!rig) co_return std::unexpected(std::move(rig.error()));
//   auto done = co_await rig_scene_action(engine, *rig, "Live");
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "base/async/task.hpp"
#include "engine/error.hpp"
#include "obs/client/obs_client.hpp"

namespace corvalith::engine {
class Engine;
}

namespace corvalith::show {

using engine::EngineResult;

namespace rig {
struct Studio {};
struct Obs {
  obs::ObsClient client;  // this use's own connection
};
}  // namespace rig

struct Rig {
  std::variant<rig::Studio, rig::Obs> producer;
  [[nodiscard]] const obs::ObsClient* obs() const {
    const auto* o = std::get_if<rig::Obs>(&producer);
    return o == nullptr ? nullptr : &o->client;
  }
};

// How texts name the producer: "The Studio" or "OBS".
[[nodiscard]] std::string_view rig_name(const Rig& rig);

struct RigState {
  std::optional<std::string> current;  // the program scene
  std::vector<std::string> scenes;     // in the producer's own order
  bool operator==(const RigState&) const = default;
};

inline constexpr std::string_view kStudioStopped = "Studio isn't started.";
inline constexpr std::string_view kStudioStoppedHint = "Start it in Go live, or open OBS if you use OBS.";
inline constexpr std::chrono::milliseconds kObsRigLimit{4000};

// The Studio when its status says running (OBS is not contacted), else a new
// OBS connection made within `limit`. A refused OBS password stays
// "obs_password"; every other failure is 409 "studio_stopped".
[[nodiscard]] async::Task<EngineResult<Rig>> rig_require_studio_running(const engine::Engine& engine,
                                                                        std::chrono::milliseconds limit = kObsRigLimit);

// The built-in Studio's rig while it runs, else none; OBS is never contacted,
// so the tools that act on the built-in Studio alone can ask every second.
[[nodiscard]] async::Task<std::optional<Rig>> rig_studio_if_running(const engine::Engine& engine);

[[nodiscard]] async::Task<EngineResult<RigState>> rig_current_state(const engine::Engine& engine, const Rig& rig);
[[nodiscard]] async::Task<EngineResult<void>> rig_scene_action(const engine::Engine& engine, const Rig& rig,
                                                               std::string scene);
// Changes the muted state only.
[[nodiscard]] async::Task<EngineResult<void>> rig_audio_source(const engine::Engine& engine, const Rig& rig,
                                                               std::string source, bool muted);
// None when the scene has no item showing that source.
[[nodiscard]] async::Task<EngineResult<std::optional<bool>>> rig_source_visible(const engine::Engine& engine,
                                                                                const Rig& rig, std::string scene,
                                                                                std::string source);
// 400 "invalid" naming both when the scene has no such item; nothing changes then.
[[nodiscard]] async::Task<EngineResult<void>> rig_set_source_visible(const engine::Engine& engine, const Rig& rig,
                                                                     std::string scene, std::string source,
                                                                     bool visible);
[[nodiscard]] async::Task<EngineResult<bool>> rig_stream_status(const engine::Engine& engine, const Rig& rig);
// True when the scene shows nothing but sound; none when the rig cannot tell.
[[nodiscard]] async::Task<EngineResult<std::optional<bool>>> rig_scene_is_empty(const engine::Engine& engine,
                                                                                const Rig& rig, std::string scene);
// The saved file's path when OBS names it; the Studio path never does.
[[nodiscard]] async::Task<EngineResult<std::optional<std::string>>> rig_save_replay(const engine::Engine& engine,
                                                                                    const Rig& rig);
// The Studio's last saved replay file; none on any failure.
[[nodiscard]] async::Task<std::optional<std::string>> rig_last_replay_path(const engine::Engine& engine);

}  // namespace corvalith::show

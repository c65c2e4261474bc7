/*
 * Warns about scenes with nothing to see and microphones nobody would hear, for a rig that isn't
 * OBS. Both functions use the program scene when no live scene is set, so run.program_scene must
 * be filled in before they start. They add rows for trouble only: a failed read or a good result
 * leaves run.checks as it was. The sound check goes from the scene's listing through sampled
 * meters to levels, then judges each microphone against the others.
 */
#include "show/preflight/scene_sound_picture_rows.hpp"

#include <algorithm>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/json/value.hpp"
#include "core/show/mic_levels.hpp"
#include "engine/studio_host/studio_commands.hpp"
#include "show/rig/audio_level_sampler.hpp"
#include "studio/lifecycle/studio_command.hpp"

namespace corvalith::show {

using core::ChecklistFix;
using core::ChecklistStatus;
using core::MicLevel;

namespace {

bool on_studio(const PreflightRun& run) { return run.rig && run.rig->obs() == nullptr; }

std::optional<std::string> live_or_program(const PreflightRun& run) {
  return run.config.live_scene ? run.config.live_scene : run.program_scene;
}

// The limits themselves count as not working: a volume of exactly -60 or an input peak of exactly
// -90 fails, which matches the <= tests in add_other_mic_rows.
bool works(const MicLevel& m) { return !m.muted && m.volume_db > -60.0F && !m.gated && m.input_peak > -90.0F; }

}  // namespace

async::Task<void> add_picture_rows(PreflightRun& run) {
  if (!on_studio(run)) co_return;
  std::vector<std::string> scenes;
  if (run.config.starting_scene) scenes.push_back(*run.config.starting_scene);
  // A scene that is both starting and live is listed once. The empty() test comes first because
  // front() needs at least one element.
  if (auto second = live_or_program(run); second && (scenes.empty() || scenes.front() != *second)) {
    scenes.push_back(*second);
  }
  for (const auto& scene : scenes) {
    auto asking = rig_scene_is_empty(run.engine, *run.rig, scene);
    auto empty = co_await std::move(asking);
    // The order matters, as each test unwraps the layer before it: the request's result, the
    // optional inside it, then the bool.
    if (!empty || !*empty || !**empty) continue;  // has a picture, or can't tell
    run.checks.push_back({"picture:" + scene, "Picture", ChecklistStatus::Warn,
                          "\"" + scene + "\" has no camera, screen or image: viewers will see black.",
                          ChecklistFix{"Pick another scene", "#/studio/show"}});
  }
}

async::Task<void> add_other_mic_rows(PreflightRun& run) {
  if (!on_studio(run)) co_return;
  const auto scene = live_or_program(run);
  if (!scene) co_return;
  auto listing = engine::run_studio_command(run.engine, studio::command::SceneAudio{*scene, false});
  auto inputs = co_await std::move(listing);
  if (!inputs) co_return;
  const auto& named = run.config.mic_sources;
  std::vector<std::string> others = core::live_mic_names(*inputs, named);
  // Microphones named in the settings are taken out, so only the others are sampled.
  std::erase_if(others, [&](const std::string& n) { return std::find(named.begin(), named.end(), n) != named.end(); });
  if (others.empty()) co_return;
  auto sampling = sample_audio_levels(run.engine, std::move(others));
  auto sample = co_await std::move(sampling);
  if (!sample) co_return;
  const auto levels = core::mic_level_rows(*inputs, *sample, named);
  for (const auto& m : levels) {
    // With A muted and B working, A gets no row, because the show is still heard through B. With
    // both muted, neither finds a working partner and both get one.
    const bool another_works = std::any_of(levels.begin(), levels.end(),
                                           [&](const MicLevel& o) { return o.name != m.name && works(o); });
    // A gated microphone gets no row of its own, but works() doesn't count it as a working partner
    // either.
    if (m.gated || another_works) continue;
    const std::string id = "mic:" + m.name;
    // Mute and volume are tested before the input peak, so a muted microphone that also sends
    // nothing is reported as muted.
    if (m.muted || m.volume_db <= -60.0F) {
      run.checks.push_back({id, m.name, ChecklistStatus::Warn,
                            m.muted ? "Muted: nobody will hear you." : "Turned all the way down: nobody will hear you.",
                            ChecklistFix{"Unmute", "action:unmute:" + m.name}});
    } else if (m.input_peak <= -90.0F) {
      run.checks.push_back({id, m.name, ChecklistStatus::Warn,
                            "Not muted, but it sends nothing: check the cable and the input.",
                            ChecklistFix{"Check the mic", "#/studio/engine"}});
    }
  }
}

}  // namespace corvalith::show

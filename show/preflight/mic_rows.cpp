/*
 * Decides for each configured mic whether it is muted, silent or fine, and adds one row per mic.
 * On the Studio it first samples the meters for all mics together and keeps each one's loudest
 * peak; with OBS there is no listening. Then it asks for each mic's mute state: OBS by one
 * request, the Studio by searching its scenes' sound lists. A failed query gives a warning and a
 * mute gives a failure; an unmuted mic is judged by its peak.
 */
#include "show/preflight/mic_rows.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/json/members.hpp"
#include "base/json/value.hpp"
#include "engine/clock.hpp"
#include "engine/engine.hpp"
#include "engine/error.hpp"
#include "engine/obs_error_record.hpp"
#include "engine/studio_host/studio_commands.hpp"
#include "studio/lifecycle/studio_command.hpp"

namespace corvalith::show {

using core::ChecklistFix;
using core::ChecklistStatus;
using engine::EngineError;
using engine::EngineResult;

namespace {

using json::member;

// Six readings with five waits of 250 ms between them: listening takes at least 1.25 s, once for
// all mics.
constexpr int kPeakReadings = 6;
constexpr std::int64_t kPeakApartMs = 250;
constexpr float kSilentDb = -60.0F;

using PeakMap = std::map<std::string, float>;

// Raises each name's entry to the loudest peak seen so far. A name without a usable number in this
// reading is left as it was, possibly absent.
void note_peaks(PeakMap& peaks, const json::Value& reading, const std::vector<std::string>& names) {
  for (const auto& name : names) {
    const auto* entry = member(reading, name);
    const auto* list = entry == nullptr ? nullptr : member(*entry, "peak");
    if (list == nullptr || !list->is_array()) continue;
    std::optional<double> top;
    for (const auto& n : *list) {
      if (!n.is_number()) continue;
      const double d = n.get<double>();
      // A NaN that came first would stay the maximum, because every comparison with it is false.
      if (std::isnan(d)) continue;
      top = top ? std::max(*top, d) : d;
    }
    if (!top) continue;
    // Starts at the lowest float so that the first real peak replaces it. A peak of minus infinity
    // leaves it there, which still counts as silent.
    auto [it, added] = peaks.try_emplace(name, std::numeric_limits<float>::lowest());
    it->second = std::max(it->second, static_cast<float>(*top));
  }
}

// Listening for a moment; a reading that fails is passed over, so one hiccup
// of the meters doesn't hide a silent mic the other readings heard.
async::Task<std::optional<PeakMap>> mic_peaks(const PreflightRun& run) {
  // None means nobody listened, which is not the same as an empty map, where no reading gave a
  // level. The rig must be set: add_mic_rows returns early without one.
  if (run.rig->obs() != nullptr || run.config.mic_sources.empty()) co_return std::nullopt;
  auto& clock = run.engine.clock();
  PeakMap peaks;
  for (int i = 0; i < kPeakReadings; ++i) {
    if (i > 0) {
      auto waiting = clock.sleep_until_steady_ms(clock.steady_ms() + kPeakApartMs);
      co_await std::move(waiting);
    }
    auto reading = engine::studio_sound_levels(run.engine, run.config.mic_sources, false, false);
    auto levels = co_await std::move(reading);
    if (levels) note_peaks(peaks, *levels, run.config.mic_sources);
  }
  co_return peaks;
}

EngineError no_such_sound(const std::string& name) {
  return {EngineError::Record{engine::ErrorRecord{engine::ErrorKind::Unavailable, "studio_no_source",
                                                  "The Studio has no sound called \"" + name + "\".",
                                                  "Pick it again in Studio, Show."}}};
}

// The first scene that lists the sound decides, the program scene first.
async::Task<EngineResult<bool>> studio_muted(const PreflightRun& run, const std::string& name) {
  auto reading = rig_current_state(run.engine, *run.rig);
  auto state = co_await std::move(reading);
  if (!state) co_return std::unexpected(std::move(state.error()));
  // The program scene goes in once, at the front, even when the scene list names it too. With Live
  // on program and scenes Ending and Live, the order is Live, Ending.
  std::vector<std::string> order;
  if (state->current && !state->current->empty()) order.push_back(*state->current);
  for (const auto& s : state->scenes) {
    if (!state->current || s != *state->current) order.push_back(s);
  }
  std::optional<EngineError> last_failure;
  bool listed_any = false;
  for (auto& scene : order) {
    auto listing = engine::run_studio_command(run.engine, studio::command::SceneAudio{std::move(scene), false});
    auto inputs = co_await std::move(listing);
    if (!inputs) {
      // One scene that can't be read doesn't end the search; the error is kept in case no other
      // scene can be listed.
      last_failure = std::move(inputs.error());
      continue;
    }
    if (!inputs->is_array()) continue;
    listed_any = true;
    for (const auto& input : *inputs) {
      const auto* n = member(input, "name");
      if (n == nullptr || !n->is_string() || n->get_ref<const std::string&>() != name) continue;
      const auto* muted = member(input, "muted");
      // A missing or non-boolean flag reads as not muted.
      co_return muted != nullptr && muted->is_boolean() && muted->get<bool>();
    }
  }
  // Only a Studio that listed its scenes can say the sound isn't there.
  if (!listed_any && last_failure) co_return std::unexpected(std::move(*last_failure));
  co_return std::unexpected(no_such_sound(name));
}

// The source's name goes into the error as well, so that the row's text can be about this mic.
async::Task<EngineResult<bool>> obs_muted(const obs::ObsClient& client, const std::string& name) {
  json::Value data = json::Value::object();
  data["inputName"] = name;
  auto asking = client.request("GetInputMute", std::move(data));
  auto answer = co_await std::move(asking);
  if (!answer) {
    co_return std::unexpected(
        engine::obs_engine_error(obs::obs_request_error(std::move(answer.error()), "audio source", name)));
  }
  const auto* muted = member(*answer, "inputMuted");
  co_return muted != nullptr && muted->is_boolean() && muted->get<bool>();
}

}  // namespace

async::Task<void> add_mic_rows(PreflightRun& run) {
  if (!run.rig) co_return;
  auto listening = mic_peaks(run);
  // Listening is finished before the first mute query, so the peaks and the mute states come from
  // slightly different moments.
  const auto peaks = co_await std::move(listening);
  const std::string rig_text = rig_in_sentence(*run.rig);
  for (const auto& name : run.config.mic_sources) {
    EngineResult<bool> muted = false;
    if (const auto* client = run.rig->obs()) {
      auto asking = obs_muted(*client, name);
      muted = co_await std::move(asking);
    } else {
      auto asking = studio_muted(run, name);
      muted = co_await std::move(asking);
    }
    const std::string id = "mic:" + name;
    if (!muted) {
      run.checks.push_back({id, name, ChecklistStatus::Warn, engine::to_text(muted.error()),
                            ChecklistFix{"Pick the mic again", "#/studio/show"}});
      continue;
    }
    // The mute is looked at before the peak: a muted mic fails whatever the meters heard.
    if (*muted) {
      run.checks.push_back({id, name, ChecklistStatus::Fail, "Muted in " + rig_text + ": nobody will hear you.",
                            ChecklistFix{"Unmute", "action:unmute:" + name}});
      continue;
    }
    // Without peaks the iterator is only a placeholder; the test of peaks in the next line keeps
    // it from being compared or read.
    const auto it = peaks ? peaks->find(name) : PeakMap::const_iterator{};
    // Silence has to be heard to be reported: a mic with no level at all passes as not muted. A
    // loudest peak of -60 dB is silent, -59 dB is not.
    const bool silent = peaks && it != peaks->end() && it->second <= kSilentDb;
    if (silent) {
      run.checks.push_back({id, name, ChecklistStatus::Warn, "Not muted, but silent: check the cable and the input.",
                            ChecklistFix{"Check the mic", "#/studio/engine"}});
    } else {
      run.checks.push_back({id, name, ChecklistStatus::Ok, "Not muted.", std::nullopt});
    }
  }
}

}  // namespace corvalith::show

// What the audio thread hands the background effects worker: things to free (so the
// audio thread never frees at length) and things to build for it (processors,
// resamplers, spare source states), which come back as commands.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "ziroraraz/audio/devices/monitor_feed.hpp"
#include "ziroraraz/audio/devices/sound_input_ring.hpp"
#include "ziroraraz/audio/mixer/mixer.hpp"
#include "ziroraraz/audio/mixer/source_meter.hpp"

namespace corvalith::ziroraraz {

namespace worker_message {
struct BuildEffects {
  std::vector<std::pair<std::uint64_t, AudioEffect>> effects;  // (instance number, settings)
  SourceId key = 0;
  std::uint32_t rate = 0;
};
struct ReleaseUnits {
  std::vector<EffectUnit> units;
};
struct ReleaseKeySet {
  KeySet set;
};
struct ReleaseSourceState {
  MixerSourcePtr state;
};
struct ReleaseMeter {
  SourceMeterRef meter;
};
struct ReleaseInputRing {
  SoundInputRingRef ring;
};
struct ReleaseResampler {
  ResamplerPtr resampler;
};
struct BuildResampler {
  std::uint32_t input_rate = 0;
  std::uint32_t mixer_rate = 0;
};
struct BuildSpareStates {
  std::uint64_t count = 0;
  std::uint32_t rate = 0;
};
struct ReleaseProcessors {
  std::vector<BuiltProcessor> processors;
};
struct ReleaseEffectList {
  std::vector<AudioEffect> effects;
};
struct ReleaseMonitorDeviceId {
  std::string id;
};
struct ReleaseCaptureDeviceId {
  std::string id;
};
struct ReleaseMonitorFeed {
  MonitorFeed feed;
};
}  // namespace worker_message

using WorkerMessage =
    std::variant<worker_message::BuildEffects, worker_message::ReleaseUnits, worker_message::ReleaseKeySet,
                 worker_message::ReleaseSourceState, worker_message::ReleaseMeter, worker_message::ReleaseInputRing,
                 worker_message::ReleaseResampler, worker_message::BuildResampler, worker_message::BuildSpareStates,
                 worker_message::ReleaseProcessors, worker_message::ReleaseEffectList,
                 worker_message::ReleaseMonitorDeviceId, worker_message::ReleaseCaptureDeviceId,
                 worker_message::ReleaseMonitorFeed>;

// Builds and the monitoring feed are never dropped by the backlog; the rest are
// plain releases.
[[nodiscard]] bool is_kept_kind(const WorkerMessage& m);

}  // namespace corvalith::ziroraraz

// Sidechain order and effect latency: the processing order with its loop breaking
// and key slots, the wait raised for effect latency, the bypass crossfade covering a
// chain's new latency, and the installing of processors built by the worker.
#include <algorithm>
#include <cmath>

#include "base/log.hpp"
#include "ziroraraz/audio/mixer/mixer.hpp"
#include "ziroraraz/clock.hpp"

namespace corvalith::ziroraraz {
namespace {

constexpr base::LogTarget kTarget{"ziroraraz::mix"};
// In frames, about 171 ms at 48 kHz; a longer latency starts no crossfade.
constexpr std::uint64_t kMostCrossfadeLatency = 8'192;
// In samples: two for each of the 8,192 frames above, so a reserved bypass queue has room for the
// longest latency allowed.
constexpr std::size_t kBypassRoom = 16'384;

// 4.5 ms rounded up to whole frames, 216 at 48 kHz, and at least one.
std::size_t crossfade_frames(std::uint32_t rate) {
  return std::max<std::size_t>(1, static_cast<std::size_t>(std::ceil(static_cast<double>(rate) * 0.0045)));
}

const audio_effect::KeyedCompressor* keyed(const EffectUnit& u) {
  return std::get_if<audio_effect::KeyedCompressor>(&u.settings);
}

bool same_plugin_kind(const AudioEffect& a, const AudioEffect& b) {
  if (a.index() != b.index()) return false;
  const auto* va = std::get_if<audio_effect::Vst>(&a);
  const auto* vb = std::get_if<audio_effect::Vst>(&b);
  return va == nullptr || va->plugin_id == vb->plugin_id;
}

}  // namespace

// Must run again after a change to a chain or to the set of sources, as bindings match the chain
// by position. The searches rely on keys_ and broken_ being sorted, and on keys_ and sources_
// sharing one index.
void Mixer::rebuild_processing_order() {
  link_scratch_.clear();
  for (std::size_t i = 0; i < keys_.size(); ++i) {
    for (const EffectUnit& u : sources_[i]->chain) {
      if (const auto* k = keyed(u)) link_scratch_.emplace_back(keys_[i], k->key);
    }
  }
  // Kept so that only a link not broken last time is logged; a rebuild that meets the same cycle
  // stays quiet.
  const std::vector<SidechainLink> previous = broken_;
  SourceOrder ordered = order_sources(keys_, link_scratch_);
  order_ = std::move(ordered.order);
  broken_ = std::move(ordered.broken);
  for (const SidechainLink& l : broken_) {
    if (!std::binary_search(previous.begin(), previous.end(), l)) {
      base::log_warn(kTarget, "sidechain cycle detected and broken; compressor receives silence source={} sidechain={}",
                     l.first, l.second);
    }
  }
  // Key slots, in ascending key order of the listeners and chain order.
  std::vector<std::optional<std::size_t>> slots(keys_.size());
  std::size_t next_slot = 0;
  for (std::size_t i = 0; i < keys_.size(); ++i) {
    for (const EffectUnit& u : sources_[i]->chain) {
      const auto* k = keyed(u);
      if (k == nullptr || std::binary_search(broken_.begin(), broken_.end(), SidechainLink{keys_[i], k->key})) continue;
      const auto it = std::lower_bound(keys_.begin(), keys_.end(), k->key);
      if (it == keys_.end() || *it != k->key) continue;
      auto& slot = slots[static_cast<std::size_t>(it - keys_.begin())];
      // The first listener claims the slot for the source it listens to, and later listeners share
      // it.
      if (!slot) slot = next_slot++;
    }
  }
  while (key_buffers_.size() < next_slot) key_buffers_.emplace_back(kBlockSamples, 0.0F);
  // This needs its own loop: a listener may come after the source it listens to, so the slots must
  // all be given out before key_slot is copied to a source.
  for (std::size_t i = 0; i < keys_.size(); ++i) {
    MixerSource& s = *sources_[i];
    s.key_slot = slots[i];
    s.bindings.clear();
    for (const EffectUnit& u : s.chain) {
      const auto* k = keyed(u);
      SidechainBinding b;
      if (k != nullptr) {
        b.kind = SidechainBinding::Kind::Silence;
        if (!std::binary_search(broken_.begin(), broken_.end(), SidechainLink{keys_[i], k->key})) {
          const auto it = std::lower_bound(keys_.begin(), keys_.end(), k->key);
          if (it != keys_.end() && *it == k->key && slots[static_cast<std::size_t>(it - keys_.begin())]) {
            b.kind = SidechainBinding::Kind::Slot;
            b.slot = *slots[static_cast<std::size_t>(it - keys_.begin())];
          }
        }
      }
      s.bindings.push_back(b);
    }
  }
}

// The latencies are in frames: with a base wait of 40 ms, 480 frames at 48 kHz ask for 50 ms,
// limited by the cap. The wait only goes up here; a fall in latency leaves it alone.
void Mixer::apply_filter_latency(std::uint64_t before, std::uint64_t after) {
  const std::uint64_t cap = wait_cap_ns();
  const std::uint64_t raised = std::min(cap, base_wait_ns_ + after * kNanosPerSecond / rate_);
  if (after > before && wait_ns_ < raised) {
    base::log_info(kTarget, "a filter holds sound back: the mixer waits longer for it from_ms={} to_ms={}",
                   wait_ns_ / kNanosPerMilli, raised / kNanosPerMilli);
    wait_ns_ = raised;
    last_wait_check_.reset();
  }
}

// Has to run before apply_effect_updates, because start_latency_crossfade gives up when the
// capacity is too small instead of growing the queue.
void Mixer::reserve_bypass_queue(SourceId key) {
  MixerSource* s = find(key);
  if (s == nullptr) return;
  s->bypass.reserve(s->bypass.size() + 2 * crossfade_frames(rate_) + kBypassRoom);
}

// Covers the time in which a new processor holds its first frames back. The dry front of the input
// is copied to bypass, then the input skips ahead by the latency so that the delayed output lines
// up with the dry sound.
void Mixer::start_latency_crossfade(SourceId key, std::uint64_t latency) {
  MixerSource* s = find(key);
  const std::size_t x = crossfade_frames(rate_);
  if (s == nullptr || latency < 1 || latency > kMostCrossfadeLatency || s->resampler ||
      s->bypass.capacity() < (latency + x) * 2) {
    return;
  }
  const std::size_t q = s->input.size() / 2;
  const std::size_t c = std::min<std::size_t>(q, latency + x);
  s->bypass.clear();
  for (std::size_t i = 0; i < c; ++i) {
    const float fr[2] = {s->input.at(2 * i), s->input.at(2 * i + 1)};
    s->bypass.push_back(fr);
  }
  const std::size_t dropped = std::min<std::size_t>(q, latency);
  s->input.drop_front(dropped * 2);
  s->transition = latency;
  s->crossfade_done = 0;
  s->skip_count = latency - dropped;
  // Frames in bypass, skip_count and copy_count add up to latency + x. With latency 480, x 216 and
  // 600 frames queued, 600 are copied now, none are left to skip and 96 are left to copy.
  s->copy_count = s->skip_count != 0 ? x : x + dropped - c;
  s->declick = false;
}

EffectUpdateResult Mixer::apply_effect_updates(SourceId key, std::vector<BuiltProcessor> built) {
  EffectUpdateResult result;
  MixerSource* s = find(key);
  if (s == nullptr) {
    result.unapplied = std::move(built);
    return result;
  }
  const std::uint64_t before = source_latency_frames(*s);
  for (BuiltProcessor& b : built) {
    // A unit matches only while it still waits for this instance, so a result nobody waits for
    // goes back to the caller in unapplied.
    const auto unit = std::find_if(s->chain.begin(), s->chain.end(), [&](const EffectUnit& u) {
      return u.processor_request && *u.processor_request == b.instance;
    });
    if (unit == s->chain.end()) {
      result.unapplied.push_back(std::move(b));
      continue;
    }
    // The unit's settings may differ from those the processor was built with. The same kind of
    // effect is then updated in place; another kind cancels the request.
    bool install = audio_effect_equal(unit->settings, b.settings);
    if (!install) {
      if (!same_plugin_kind(unit->settings, b.settings)) {
        unit->processor_request.reset();
        result.unapplied.push_back(std::move(b));
        continue;
      }
      if (!b.processor->update_settings(unit->settings)) {
        // The request stays set, so a processor rebuilt under the same instance with the current
        // settings will find this unit again.
        result.rebuild.emplace_back(b.instance, unit->settings);
        result.unapplied.push_back(std::move(b));
        continue;
      }
      install = true;
    }
    unit->processor = std::move(b.processor);
    unit->processor_ok = false;
    unit->processor_request.reset();
  }
  const std::uint64_t after = source_latency_frames(*s);
  apply_filter_latency(before, after);
  // A change from one nonzero latency to another gets no crossfade, at most a longer wait.
  if (before == 0 && after != 0) start_latency_crossfade(key, after);
  return result;
}

}  // namespace corvalith::ziroraraz

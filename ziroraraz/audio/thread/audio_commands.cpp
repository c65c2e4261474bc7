/*
 * Applies one command from another thread to the audio thread's state: the variant is visited, and
 * its handler changes the mixer, the keyed tables or the key sets. Meters, rings, units,
 * resamplers and sets that a command displaces are moved into worker messages, so that they are
 * given up there and not between two blocks of sound. Processors are built the same way:
 * set_effects puts new units into the chain at once and sends BuildEffects, and the results return
 * as an EffectsBuilt command. Several commands first cancel a source's delayed removal and then
 * make sure that it exists.
 */
#include <algorithm>
#include <limits>

#include "base/overload.hpp"
#include "ziroraraz/audio/effects/processor_factories.hpp"
#include "ziroraraz/audio/mixer/render_state.hpp"

namespace corvalith::ziroraraz {
namespace {

// RemoveSourceLater puts the key into lingering; taking it out again keeps a source that is back
// in use from being removed at the old time. A key that isn't there is fine.
void cancel_removal(AudioRenderState& st, SourceId key) { (void)st.lingering.remove(key); }

void register_source(AudioRenderState& st, SourceId key) {
  // The check matters because SourceAudio{} holds defaults: a source that already exists must not
  // have its settings replaced by them.
  if (st.mixer.find(key) == nullptr) st.mixer.ensure_source(key, SourceAudio{});
}

// The insert hands back the meter it replaced, if there was one, and that reference goes to the
// worker so the audio thread doesn't drop it.
void set_meter(AudioRenderState& st, SourceId key, SourceMeterRef meter) {
  if (auto old = keyed_table_insert(st.meters, key, std::move(meter))) {
    release_to_worker(st, worker_message::ReleaseMeter{std::move(*old)});
  }
}

void release_retired_sources(AudioRenderState& st) {
  while (!st.mixer.retired_sources.empty()) {
    // Moved out before the pop, so pop_back destroys only an empty pointer and the state itself
    // travels to the worker.
    MixerSourcePtr s = std::move(st.mixer.retired_sources.back());
    st.mixer.retired_sources.pop_back();
    release_to_worker(st, worker_message::ReleaseSourceState{std::move(s)});
  }
}

// The units run one after another, so their delays add up; an empty chain gives 0.
std::uint64_t chain_latency(const std::vector<EffectUnit>& chain) {
  std::uint64_t sum = 0;
  for (const EffectUnit& u : chain) sum += effect_unit_latency(u);
  return sum;
}

// Tells whether a unit could take over the other settings in place. The same alternative is enough
// except for Vst, where the plugin must match too, since a processor for one plugin can't serve
// another.
bool same_kind(const AudioEffect& a, const AudioEffect& b) {
  if (a.index() != b.index()) return false;
  const auto* va = std::get_if<audio_effect::Vst>(&a);
  const auto* vb = std::get_if<audio_effect::Vst>(&b);
  return va == nullptr || va->plugin_id == vb->plugin_id;
}

// Replaces a source's chain, keeping every unit that can serve the new list so that
// filter memories and processors survive and numbers glide instead of jumping.
void set_effects(AudioRenderState& st, audio_command::SetEffects cmd) {
  const SourceId key = cmd.key;
  cancel_removal(st, key);
  if (cmd.meter) set_meter(st, key, std::move(cmd.meter));
  if (!cmd.effects.empty()) register_source(st, key);
  Mixer& mx = st.mixer;
  std::vector<std::pair<std::uint64_t, AudioEffect>> build;
  std::vector<EffectUnit> leftovers;
  if (MixerSource* s = mx.find(key)) {
    // Measured before the units are moved out, because the chain is empty from then on until the
    // swap.
    const std::uint64_t before = chain_latency(s->chain);
    // The scratch vectors belong to the mixer and keep their capacity between calls, so rebuilding
    // a chain seldom has to allocate for them.
    std::vector<EffectUnit>& old = mx.chain_scratch_old;
    std::vector<EffectUnit>& fresh = mx.chain_scratch_new;
    old.clear();
    fresh.clear();
    for (EffectUnit& u : s->chain) old.push_back(std::move(u));
    s->chain.clear();
    const std::size_t n = cmd.effects.size();
    std::vector<std::optional<std::size_t>> taken(n);  // new position → old position
    std::vector<bool> free(old.size(), true);
    // First pass: exact matches claim their units before looser ones may. With old units A, B and
    // the new list B, A this gives taken = {1, 0}. The free flags let a unit serve one position
    // only, so two equal effects need two units.
    for (std::size_t i = 0; i < n; ++i) {
      for (std::size_t c = 0; c < old.size(); ++c) {
        if (free[c] && audio_effect_equal(old[c].settings, cmd.effects[i])) {
          taken[i] = c;
          free[c] = false;
          break;
        }
      }
    }
    // Second pass: positions still open take a free unit of the same kind and change its settings.
    // It has to come after the first pass, or a changed effect could grab a unit that another
    // position matches exactly.
    for (std::size_t i = 0; i < n; ++i) {
      if (taken[i]) continue;
      for (std::size_t c = 0; c < old.size(); ++c) {
        if (!free[c] || !same_kind(old[c].settings, cmd.effects[i])) continue;
        EffectUnit& u = old[c];
        if (!audio_effect_equal(u.settings, cmd.effects[i])) {
          // A processor may refuse the new settings; the unit then stays free with its old
          // settings and the search goes on. A unit without a processor just takes them.
          if (u.processor && !u.processor->update_settings(cmd.effects[i])) continue;
          u.settings = cmd.effects[i];
          // Must follow the assignment, as the ramps are aimed at the settings the unit now holds.
          retarget_effect_ramps(u);
        }
        taken[i] = c;
        free[c] = false;
        break;
      }
    }
    // The size is compared as well because a unit dropped from the end moves no other: old A, B
    // and new A gives taken = {0}, which alone would look unchanged.
    bool reordered = n != old.size();
    for (std::size_t i = 0; i < n; ++i) {
      if (taken[i]) {
        fresh.push_back(std::move(old[*taken[i]]));
        if (*taken[i] != i) reordered = true;
        continue;
      }
      reordered = true;
      std::optional<std::uint64_t> request;
      if (needs_processor(cmd.effects[i], st.rate)) {
        // The same number goes to the unit and to the build request, which ties the processor
        // built later to this unit. The effect is copied into the request here, before it is moved
        // into the unit below.
        request = st.next_instance++;
        build.emplace_back(*request, cmd.effects[i]);
      }
      fresh.push_back(make_effect_unit(std::move(cmd.effects[i]), st.rate, request));
    }
    // Set only when units were added, dropped or moved; a change of settings alone is left to the
    // ramps.
    if (reordered) s->declick = true;
    for (std::size_t c = 0; c < old.size(); ++c) {
      if (free[c]) leftovers.push_back(std::move(old[c]));
    }
    // The units are all moved out by now, into fresh or leftovers, so this clears empty shells.
    old.clear();
    // Leaves the chain's former, emptied vector in the scratch slot, so its capacity is used again
    // next time.
    s->chain.swap(fresh);
    fresh.clear();

    const std::uint64_t after = chain_latency(s->chain);
    // With no delay left in the chain, the bypass queue and the crossfade counters have nothing to
    // line up and start again from zero.
    if (after == 0) {
      s->bypass.clear();
      s->transition = s->crossfade_done = s->skip_count = s->copy_count = 0;
    }
    // Dropping a delaying unit would lose the sound still inside it. That sound is put back at the
    // front of the input, but only without a resampler. The comparison also keeps the unsigned
    // before - after from wrapping.
    if (after < before && !s->resampler) {
      EffectUnit* holder = nullptr;
      std::size_t with_latency = 0;
      for (EffectUnit& u : leftovers) {
        if (effect_unit_latency(u) != 0) {
          ++with_latency;
          holder = &u;
        }
      }
      // Only a single delaying unit that explains the whole drop is used. Going from 480 to 0 with
      // one dropped unit of 480 frames qualifies; with two dropped units of 240 each, nothing is
      // put back.
      if (with_latency == 1 && effect_unit_latency(*holder) == before - after) {
        if (const std::optional<BufferedSound> tail = take_effect_tail(*holder)) {
          const std::size_t len = static_cast<std::size_t>(before - after);
          const std::vector<float> l = build_delay_line(tail, len, 0);
          const std::vector<float> r = build_delay_line(tail, len, 1);
          // Interleaved stereo, so 480 frames become 960 floats, with left at even places and
          // right at odd ones.
          std::vector<float> frames(2 * len);
          for (std::size_t i = 0; i < len; ++i) {
            frames[2 * i] = l[i];
            frames[2 * i + 1] = r[i];
          }
          s->input.push_front(frames);
        }
      }
    }
    // Called even when the two are equal, and before the crossfade and the processing order are
    // set up for the new latency.
    mx.apply_filter_latency(before, after);
    // Only the step from no delay to some delay starts a crossfade; the queue is reserved first so
    // that there is room for it.
    if (before == 0 && after != 0) {
      mx.reserve_bypass_queue(key);
      mx.start_latency_crossfade(key, after);
    }
    mx.rebuild_processing_order();
    if (!build.empty()) mx.reserve_bypass_queue(key);
  }
  // The effects were moved from or copied, but the vector still owns its memory, which the worker
  // frees. This also covers a source that wasn't found.
  if (cmd.effects.capacity() > 0) release_to_worker(st, worker_message::ReleaseEffectList{std::move(cmd.effects)});
  if (!leftovers.empty()) release_to_worker(st, worker_message::ReleaseUnits{std::move(leftovers)});
  // Sent last, when the units waiting for these processors are already in the chain.
  if (!build.empty()) release_to_worker(st, worker_message::BuildEffects{std::move(build), key, st.rate});
}

// Turns a release delay into frames: 200 ms at 48000 Hz gives 9600, and no delay gives 0. The
// product of two 32-bit values fits in 64 bits, and the result is capped at the 32-bit maximum
// instead of wrapping.
std::uint32_t countdown_frames(std::optional<std::uint32_t> delay_ms, std::uint32_t rate) {
  if (!delay_ms) return 0;
  const std::uint64_t f = static_cast<std::uint64_t>(*delay_ms) * rate / 1'000;
  return static_cast<std::uint32_t>(std::min<std::uint64_t>(f, std::numeric_limits<std::uint32_t>::max()));
}

}  // namespace

// The command is owned here and visited as an lvalue, so the handlers can move out the parts they
// keep or pass on to the worker.
void apply_audio_command(AudioRenderState& st, AudioCommand command) {
  namespace ac = audio_command;
  namespace wm = worker_message;
  Mixer& mx = st.mixer;
  std::visit(
      base::Overload{
          [&](ac::SpareSourceState& c) {
            mx.accept_spare_source(std::move(c.state));
            // Taking in a spare state can leave retired ones behind, which are passed on straight
            // away.
            release_retired_sources(st);
          },
          [&](ac::PrepareResampler& c) { mx.request_resampler(c.rate); },
          [&](ac::ResamplerReady& c) {
            mx.accept_resampler(std::move(c.resampler));
            while (!mx.retired_resamplers.empty()) {
              ResamplerPtr r = std::move(mx.retired_resamplers.back());
              mx.retired_resamplers.pop_back();
              release_to_worker(st, wm::ReleaseResampler{std::move(r)});
            }
          },
          [&](ac::ResamplerFailed& c) { mx.reject_resampler_rate(c.rate); },
          [&](ac::SetMeter& c) {
            cancel_removal(st, c.key);
            register_source(st, c.key);
            set_meter(st, c.key, std::move(c.meter));
          },
          [&](ac::RemoveSource& c) { remove_source_everywhere(st, c.key); },
          [&](ac::RemoveSourceLater& c) { (void)keyed_table_insert(st.lingering, c.key, c.at_ns); },
          [&](ac::AttachInput& c) {
            cancel_removal(st, c.key);
            register_source(st, c.key);
            if (auto old = keyed_table_insert(st.inputs, c.key, std::move(c.ring))) {
              release_to_worker(st, wm::ReleaseInputRing{std::move(*old)});
            }
          },
          [&](ac::FlushInput& c) {
            if (SoundInputRingRef* ring = st.inputs.find(c.key); ring != nullptr && *ring) {
              // Reads into scratch until the ring has nothing more, throwing the sound away. The
              // timing is reset afterwards even if the source has no ring.
              while ((*ring)->read(st.input_scratch)) {
              }
            }
            mx.reset_source_timing(c.key);
          },
          [&](ac::Beep& c) {
            cancel_removal(st, c.key);
            if (c.start == 1) {
              register_source(st, c.key);
              if (c.meter) set_meter(st, c.key, std::move(c.meter));
              (void)keyed_table_insert(st.beeps, c.key,
                                       BeepSchedule{false, 0, std::max<std::uint64_t>(c.period_ns, 1), c.burst_ns,
                                                    c.frequency});
            } else {
              (void)st.beeps.remove(c.key);
              // A stop installs no meter, so one that came with it is handed on here.
              if (c.meter) release_to_worker(st, wm::ReleaseMeter{std::move(c.meter)});
            }
          },
          [&](ac::SetSourceAudio& c) {
            cancel_removal(st, c.key);
            // Called directly instead of through register_source, since the settings must also
            // reach a source that already exists.
            mx.ensure_source(c.key, c.audio);
            if (c.meter) set_meter(st, c.key, std::move(c.meter));
          },
          [&](ac::SetCaptureDevice& c) {
            MixerSource* s = mx.find(c.key);
            if (s == nullptr) return;
            std::optional<std::pair<std::string, bool>> next;
            if (c.device_id) next.emplace(std::move(*c.device_id), c.exclusion);
            // The old id is handed over before the new one is assigned, or the assignment would
            // free its string here.
            if (s->loopback) release_to_worker(st, wm::ReleaseCaptureDeviceId{std::move(s->loopback->first)});
            s->loopback = std::move(next);
          },
          [&](ac::PushHold& c) {
            MixerSource* s = mx.find(c.key);
            if (s == nullptr) return;
            const bool pressed = c.pressed != 0;
            if (c.talk == 1) {
              s->push_to_talk_held = pressed;
              // Pressing clears the countdown and releasing starts it, so the key can act on for
              // the set delay after it is let go.
              s->push_to_talk_countdown = pressed ? 0 : countdown_frames(s->settings.push_to_talk, st.rate);
            } else {
              s->push_to_mute_held = pressed;
              s->push_to_mute_countdown = pressed ? 0 : countdown_frames(s->settings.push_to_mute, st.rate);
            }
          },
          [&](ac::SetEffects& c) { set_effects(st, std::move(c)); },
          [&](ac::EffectsBuilt& c) {
            EffectUpdateResult r = mx.apply_effect_updates(c.key, std::move(c.built));
            if (!r.unapplied.empty()) release_to_worker(st, wm::ReleaseProcessors{std::move(r.unapplied)});
            // Effects the mixer wants built again go round once more, and their results come back
            // as another EffectsBuilt.
            if (!r.rebuild.empty()) release_to_worker(st, wm::BuildEffects{std::move(r.rebuild), c.key, st.rate});
          },
          [&](ac::SetProgramSet& c) {
            // Each source the mixer has gets its flag from the new set, so one that is missing
            // from it becomes inaudible.
            for (SourceId key : mx.source_keys()) mx.find(key)->audible = key_set_has(c.set, key);
            KeySet old = std::exchange(st.program_set, std::move(c.set));
            if (old) release_to_worker(st, wm::ReleaseKeySet{std::move(old)});
          },
          [&](ac::SetVerticalMixSet& c) {
            // Copied to the mixer first and moved into the render state second; the other way
            // round, the mixer would get an emptied set. Both displaced handles go to the worker.
            KeySet a = std::exchange(mx.vertical_mix_set, c.set);
            KeySet b = std::exchange(st.vertical_mix_set, std::move(c.set));
            if (a) release_to_worker(st, wm::ReleaseKeySet{std::move(a)});
            if (b) release_to_worker(st, wm::ReleaseKeySet{std::move(b)});
          },
          [&](ac::SetVerticalMeterSet& c) {
            KeySet a = std::exchange(mx.vertical_meter_set, c.set);
            KeySet b = std::exchange(st.vertical_meter_set, std::move(c.set));
            if (a) release_to_worker(st, wm::ReleaseKeySet{std::move(a)});
            if (b) release_to_worker(st, wm::ReleaseKeySet{std::move(b)});
          },
          [&](ac::SetLowLatency& c) { mx.set_low_latency(c.on != 0); },
          [&](ac::SetTruePeak& c) { mx.true_peak = c.on != 0; },
          [&](ac::SetDucking& c) { mx.set_ducking(std::move(c.config)); },
          [&](ac::SetLoudness& c) { mx.set_loudness_target(c.enabled == 1, c.target); },
          [&](ac::AddSourceTap& c) { mx.add_source_tap(std::move(c.tap), c.key); },
          [&](ac::AddMixTap& c) {
            // Taps whose consumer is gone are cleared out when a new one is added, so dead entries
            // don't pile up.
            std::erase_if(st.mix_taps, [](const SourceTapRef& t) { return t.expired(); });
            st.mix_taps.push_back(std::move(c.tap));
          },
          [&](ac::SetMonitoring& c) {
            // The old id and feed are moved to the worker before their places are overwritten, so
            // neither is destroyed by the assignments here.
            if (mx.monitoring_device) release_to_worker(st, wm::ReleaseMonitorDeviceId{std::move(*mx.monitoring_device)});
            mx.monitoring_device = std::move(c.device_id);
            if (st.monitoring) release_to_worker(st, wm::ReleaseMonitorFeed{std::move(*st.monitoring)});
            st.monitoring = std::move(c.feed);
            st.last_monitor_changes = c.device_changes;
          },
      },
      command);
}

}  // namespace corvalith::ziroraraz

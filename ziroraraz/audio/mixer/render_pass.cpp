/*
 * Drives one audio pass over AudioRenderState. Commands, removals and newly arrived sound change
 * the sources first, then the mixer renders up to a single clock reading, and the blocks it gives
 * are read by the taps and monitoring before they are moved out to the encoders. Beeps, inputs,
 * meters and pending removals are tables keyed by source, and the key sets, together with the
 * lingering table, decide whose captured sound is queued. The pass ends by moving due_ns along a
 * grid of block-long periods.
 */
#include <algorithm>
#include <cmath>

#include "ziroraraz/audio/mixer/render_state.hpp"

namespace corvalith::ziroraraz {
namespace {

constexpr std::size_t kInputScratch = 96'000;
constexpr std::size_t kBeepScratch = 2'048;
constexpr std::size_t kBlockListRoom = 470;
constexpr std::size_t kTableRoom = 256;
constexpr std::uint64_t kBeepAheadNs = 500'000'000ULL;
constexpr std::uint64_t kBeepBehindNs = 2'000'000'000ULL;
constexpr std::uint64_t kNewGridAfterNs = 1'000'000'000ULL;
constexpr std::size_t kMostBurstsPerPass = 10'000;
constexpr float kTwoPi = 6.2831855F;

bool in_any_set(const AudioRenderState& st, SourceId key) {
  return key_set_has(st.program_set, key) || key_set_has(st.vertical_mix_set, key) ||
         key_set_has(st.vertical_meter_set, key);
}

// Queues each heard beep's bursts up to half a second ahead and leaves next_start at or past that
// limit, so the next pass goes on from there without queueing a burst twice.
void serve_beeps(AudioRenderState& st, std::uint64_t now) {
  for (std::size_t i = 0; i < st.beeps.size(); ++i) {
    const SourceId key = st.beeps.keys[i];
    BeepSchedule& b = st.beeps.values[i];
    const std::uint64_t p = std::max<std::uint64_t>(b.period_ns, 1);
    // A schedule that is new or over two seconds behind restarts at the last multiple of its
    // period. With a 1 s period and now at 10.2 s, that is 10 s.
    std::uint64_t t = (b.running && saturating_add(b.next_start, kBeepBehindNs) >= now) ? b.next_start : now - now % p;
    const std::uint64_t limit = saturating_add(now, kBeepAheadNs);
    if (in_any_set(st, key)) {
      // The product is taken in 128 bits because rate times nanoseconds can overflow 64. A 100 ms
      // burst at 48 kHz gives 4,800 frames.
      const auto frames = static_cast<std::size_t>(static_cast<unsigned __int128>(st.rate) * b.burst_ns / kNanosPerSecond);
      std::size_t bursts = 0;
      // The cap bounds the work of a pass when the period is tiny; the step after this block skips
      // the bursts left over.
      while (t < limit && bursts++ < kMostBurstsPerPass) {
        if (frames != 0) {
          // Grows for bursts longer than 1,024 frames and keeps its size, so later bursts of that
          // length need no allocation.
          if (st.beep_scratch.size() < 2 * frames) st.beep_scratch.resize(2 * frames);
          const float w = b.frequency * kTwoPi / static_cast<float>(st.rate);
          for (std::size_t f = 0; f < frames; ++f) {
            const float v = 0.5F * std::sin(w * static_cast<float>(f));
            st.beep_scratch[2 * f] = v;
            st.beep_scratch[2 * f + 1] = v;
          }
          st.mixer.queue_source_sound(key, std::span<const float>(st.beep_scratch).first(2 * frames), 2, st.rate, t);
        }
        t += p;
      }
    }
    // Rounds the remaining distance up to whole periods, which keeps an unheard beep on its grid.
    // From 10 s with a limit of 10.7 s and a 1 s period, the next start is 11 s.
    if (t < limit) t += (limit - t + p - 1) / p * p;
    b.running = true;
    b.next_start = t;
  }
}

void serve_inputs(AudioRenderState& st) {
  for (std::size_t i = 0; i < st.inputs.size(); ++i) {
    const SourceId key = st.inputs.keys[i];
    SoundInputRing* ring = st.inputs.values[i].get();
    if (ring == nullptr) continue;
    const bool wanted = in_any_set(st, key) || st.lingering.index_of(key).has_value();
    // The ring is emptied even when the source is not wanted; otherwise old sound would wait there
    // and be queued once the source is heard again.
    while (const auto entry = ring->read(st.input_scratch)) {
      if (wanted && entry->channels > 0) {
        st.mixer.queue_source_sound(key, std::span<const float>(st.input_scratch).first(entry->samples()),
                                    entry->channels, entry->rate, entry->arrival);
      }
    }
  }
}

void write_meters(AudioRenderState& st, std::uint64_t now, bool produced) {
  for (std::size_t i = 0; i < st.meters.size(); ++i) {
    SourceMeter* m = st.meters.values[i].get();
    if (m == nullptr) continue;
    // Stamped even when nothing was rendered, so a reader can tell a quiet meter from a stopped
    // audio thread.
    m->time.store(now, std::memory_order_relaxed);
    const MixerSource* s = st.mixer.find(st.meters.keys[i]);
    if (s == nullptr) {
      const LevelReadout silent;
      m->main_long.store(silent);
      m->main_short.store(silent);
      m->vertical_long.store(silent);
      m->vertical_short.store(silent);
      continue;
    }
    // With no new block the last readouts stay in place.
    if (!produced) continue;
    const SourceAudio& a = s->settings;
    const LevelReadout& main_fallback = s->main_level;
    const LevelReadout& vertical_fallback = s->vertical_level;
    // The vertical mix uses its own mute and volume where set and the main ones otherwise.
    const bool vmute = a.vertical_muted.value_or(a.muted);
    const float vvol = a.vertical_volume.value_or(a.volume);
    m->main_long.store(st.mixer.level_readout(*s, false, 14, main_fallback, a.muted, a.volume));
    m->main_short.store(st.mixer.level_readout(*s, false, 2, main_fallback, a.muted, a.volume));
    m->vertical_long.store(st.mixer.level_readout(*s, true, 14, vertical_fallback, vmute, vvol));
    m->vertical_short.store(st.mixer.level_readout(*s, true, 2, vertical_fallback, vmute, vvol));
  }
}

}  // namespace

// Rate is raised to at least 1 because the period divides by it. due_ns starts at the current
// time, so the first pass is due at once.
AudioRenderState::AudioRenderState(std::uint32_t r, std::uint64_t initial_wait_ns, AudioChannels ch, EngineClock& c)
    : rate(std::max<std::uint32_t>(r, 1)),
      mixer(std::max<std::uint32_t>(r, 1), initial_wait_ns),
      channels(std::move(ch)),
      beeps(kTableRoom),
      inputs(kTableRoom),
      meters(kTableRoom),
      lingering(kTableRoom),
      input_scratch(kInputScratch, 0.0F),
      beep_scratch(kBeepScratch, 0.0F),
      period_ns(1'024'000'000'000ULL / std::max<std::uint32_t>(r, 1)),
      due_ns(c.now_ns()),
      clock(&c) {
  // The list is cleared rather than replaced on each pass, so this room is kept; at 48 kHz 470
  // blocks are about 10 s of sound.
  blocks.reserve(kBlockListRoom);
  mix_taps.reserve(16);
}

std::uint64_t render_pass(AudioRenderState& st) {
  // 1 to 4.
  flush_worker_backlog(st);
  while (auto b = st.channels.block_returns.try_recv()) st.mixer.return_mix_block(std::move(*b));
  while (auto c = st.channels.commands.try_recv()) apply_audio_command(st, std::move(*c));
  service_worker_requests(st);

  // 5, 6. Removed sources go once their sound has had the mixer's wait to play out.
  const std::uint64_t now = st.clock->now_ns();
  // The scan starts over after each removal, since the table has changed under the index. It ends
  // only because remove_source_everywhere also takes the key out of lingering.
  for (bool removed = true; removed && !st.lingering.empty();) {
    removed = false;
    for (std::size_t i = 0; i < st.lingering.size(); ++i) {
      if (saturating_add(st.lingering.values[i], st.mixer.wait_ns()) <= now) {
        remove_source_everywhere(st, st.lingering.keys[i]);
        removed = true;
        break;
      }
    }
  }
  // 7 to 9.
  serve_beeps(st, now);
  serve_inputs(st);
  service_worker_requests(st);

  // 10. The speakers monitoring plays on may have changed.
  if (st.monitoring && st.monitoring->device) {
    // The counter is read before the name, so a step that comes in between makes the next pass
    // look again.
    const std::uint64_t changes = st.monitoring->device->changes.load();
    if (changes != st.last_monitor_changes) {
      st.last_monitor_changes = changes;
      std::optional<std::string> id = monitor_device_name(*st.monitoring->device);
      // The old name goes to the worker before it is overwritten, so its memory isn't freed here.
      if (st.mixer.monitoring_device) {
        release_to_worker(st, worker_message::ReleaseMonitorDeviceId{std::move(*st.mixer.monitoring_device)});
      }
      st.mixer.monitoring_device = std::move(id);
    }
  }
  // 11.
  st.blocks.clear();
  // Uses the same now as the beeps and removals above, so all of them agree on what is due.
  st.mixer.render_until(now, st.blocks);
  const bool produced = !st.blocks.empty();
  // 12.
  write_meters(st, now, produced);
  // 13. The program mix's taps hear track 1.
  if (produced) {
    std::erase_if(st.mix_taps, [](const SourceTapRef& t) { return t.expired(); });
    for (const SourceTapRef& weak : st.mix_taps) {
      // The lock can still fail after the sweep above, as the owner may let go in between.
      if (const auto tap = weak.lock()) {
        for (const MixBlock& b : st.blocks) tap->push_block(b.buses[0], st.rate);
      }
    }
  }
  // 14.
  if (st.monitoring) {
    if (st.mixer.monitoring_needed()) {
      for (const MixBlock& b : st.blocks) feed_monitor(*st.monitoring, b.monitoring);
    } else {
      mark_monitor_idle(*st.monitoring);
    }
  }
  // 15. To the sound encoders; what can't go goes back to the pool.
  for (MixBlock& b : st.blocks) {
    // Comes after the taps and monitoring because a sent block is gone. The fallback relies on
    // try_send leaving b whole unless it reports Sent.
    if (st.channels.blocks.try_send(b) != SendResult::Sent) st.mixer.return_mix_block(std::move(b));
  }
  st.blocks.clear();
  // 16. Missed wake-ups are skipped, not made up.
  const std::uint64_t end = st.clock->now_ns();
  const std::uint64_t late = end > st.due_ns ? end - st.due_ns : 0;
  // Over a second late, the old grid is given up and the next pass is due one period from now.
  if (late > kNewGridAfterNs) {
    st.due_ns = end + st.period_ns;
  } else if (st.due_ns <= end) {
    // Takes the first grid point after end. When 300 ms late with a period of 21.33 ms, 14 whole
    // periods plus one move due_ns on by 320 ms.
    st.due_ns += (end - st.due_ns) / st.period_ns * st.period_ns + st.period_ns;
  }
  return end;
}

}  // namespace corvalith::ziroraraz

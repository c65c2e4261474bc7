/*
 * Carries captured sound from the sources to the audio thread's rings on one thread. Each pass
 * first applies the waiting commands, then takes out sounds whose owner has gone, then pulls,
 * filters, delays and writes the blocks of the rest, and sleeps. The list of sounds is touched by
 * that thread alone, so it needs no lock: changes reach it only through the command channel. The
 * loop ends when the stop flag is set or the command channel closes.
 */
#include "ziroraraz/engine/sound/sound_pump.hpp"

#include "ziroraraz/engine/sound/pump_release.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <system_error>

#include "base/async/thread_name.hpp"
#include "base/log.hpp"
#include "ziroraraz/engine/frame/frame_thread.hpp"

namespace corvalith::ziroraraz {
namespace {

constexpr base::LogTarget kTarget{"ziroraraz::sound_pump"};
constexpr auto kPass = std::chrono::milliseconds(4);
constexpr std::uint32_t kStereo = 2;
constexpr std::uint32_t kFirstTooHighRate = 16'777'216;  // the ring's records keep 24 bits of rate
constexpr std::size_t kPieceSamples = 8'192;

PumpedSound* sound_with(std::vector<PumpedSound>& sounds, SourceId key) {
  const auto it = std::find_if(sounds.begin(), sounds.end(), [&](const PumpedSound& s) { return s.key == key; });
  return it == sounds.end() ? nullptr : &*it;
}

// Moves the sounds that match out of the list.
template <typename Match>
std::vector<PumpedSound> take_out(std::vector<PumpedSound>& sounds, Match match) {
  std::vector<PumpedSound> out;
  for (auto it = sounds.begin(); it != sounds.end();) {
    if (match(*it)) {
      out.push_back(std::move(*it));
      it = sounds.erase(it);
    } else {
      ++it;
    }
  }
  return out;
}

void apply(std::vector<PumpedSound>& sounds, SoundPumpCommand& command, RtSender<AudioCommand>& inbox) {
  std::visit(
      [&](auto& c) {
        using C = std::decay_t<decltype(c)>;
        if constexpr (std::is_same_v<C, pump_command::AddSound>) {
          // The old sound with this key leaves before the new one enters, so a key stands in the
          // list at most once; sound_with relies on that, as it returns the first match.
          auto replaced = take_out(sounds, [&](const PumpedSound& s) { return s.key == c.sound.key; });
          sounds.push_back(std::move(c.sound));
          release_sounds_elsewhere(std::move(replaced));
        } else if constexpr (std::is_same_v<C, pump_command::SetEnabled>) {
          if (auto* s = sound_with(sounds, c.key)) s->enabled = c.enabled;
        } else if constexpr (std::is_same_v<C, pump_command::SetDelay>) {
          auto* s = sound_with(sounds, c.key);
          if (s == nullptr) return;
          if (!c.ms) {
            s->delay.reset();
            return;
          }
          const std::uint32_t ms = std::min(*c.ms, kMostSoundDelayMs);
          if (!s->delay) s->delay = make_sound_delay(ms);
          else set_sound_delay(*s->delay, ms);
        } else {
          if (auto* s = sound_with(sounds, c.key)) {
            // Pulls the waiting blocks and throws them away, so that sound captured before the
            // flush isn't written by the next pass.
            if (!s->owner.expired() && s->take_blocks) (void)s->take_blocks();
            if (s->delay) reset_sound_delay(*s->delay);
          }
          // A gone audio thread just doesn't hear of it.
          (void)inbox.send(AudioCommand{audio_command::FlushInput{c.key}});
        }
      },
      command);
}

void pump_one(PumpedSound& s, RtSender<AudioCommand>& inbox) {
  const bool alive = !s.owner.expired();
  std::vector<CapturedSound> blocks;
  // A disabled sound is pulled too and its blocks are dropped below, so they don't come out late
  // when it is enabled again.
  if (alive && s.take_blocks) blocks = s.take_blocks();
  // A disabled sound starts again from silence, not from what it held back.
  if (alive && !s.enabled && s.delay) reset_sound_delay(*s.delay);
  for (auto& block : blocks) {
    // Comes before the enabled check, so the filter's state follows the input even while the sound
    // is disabled.
    if (s.dc_filter) remove_dc(s.dc_state, block.samples);
    if (!s.enabled || block.samples.empty() || block.samples.size() % kStereo != 0 || block.rate == 0) continue;
    std::span<const float> samples = block.samples;
    if (s.delay) samples = delay_sound(*s.delay, samples, kStereo, block.rate);
    // The ring is made at the first block that passes the checks, and its AttachInput is sent
    // before anything is written to it.
    if (!s.ring) {
      s.ring = std::make_shared<SoundInputRing>();
      // The ring's records carry each piece's rate, so the audio thread needs no separate word of it.
      (void)inbox.send(AudioCommand{audio_command::AttachInput{s.ring, s.key}});
    }
    write_sound_pieces(*s.ring, samples, block.rate, block.time_ns);
  }
}

}  // namespace

void remove_dc(DcFilterState& st, std::span<float> samples) {
  for (std::size_t f = 0; f + 1 < samples.size(); f += kStereo) {
    for (std::size_t c = 0; c < kStereo; ++c) {
      // A NaN let through would stay in last_out and spoil each later sample of the channel.
      const float x = std::isfinite(samples[f + c]) ? samples[f + c] : 0.0F;
      // The very first sample counts as its own predecessor, so a steady 0.5 gives 0 from the
      // start instead of a step of 0.5.
      const float last_in = st.valid ? st.last_in[c] : x;
      float y = x - last_in + st.r * (st.valid ? st.last_out[c] : 0.0F);
      // Cuts off the decaying tail long before it reaches slow denormal floats.
      if (std::fabs(y) < 1e-10F) y = 0.0F;
      samples[f + c] = y;
      st.last_in[c] = x;
      st.last_out[c] = y;
    }
    st.valid = true;
  }
}

void write_sound_pieces(SoundInputRing& ring, std::span<const float> samples, std::uint32_t rate, std::uint64_t time_ns) {
  if (rate == 0 || rate >= kFirstTooHighRate) return;
  for (std::size_t done = 0; done < samples.size(); done += kPieceSamples) {
    const auto piece = samples.subspan(done, std::min(kPieceSamples, samples.size() - done));
    // Counted from the block's start rather than added up per piece, so rounding doesn't build up.
    // At 48,000 Hz the second piece starts 4,096 frames in: 4,096 * 1,000,000,000 / 48,000 =
    // 85,333,333 ns.
    const auto offset = static_cast<std::uint64_t>(static_cast<unsigned __int128>(done / kStereo) * 1'000'000'000U / rate);
    const std::uint64_t stamp =
        time_ns > std::numeric_limits<std::uint64_t>::max() - offset ? std::numeric_limits<std::uint64_t>::max() : time_ns + offset;
    (void)ring.write(piece, kStereo, rate, stamp);
  }
}

void release_sounds_elsewhere(std::vector<PumpedSound> sounds) { release_off_pump_thread(std::move(sounds)); }

void run_sound_pump(ChannelReceiver<SoundPumpCommand> commands, RtSender<AudioCommand> inbox,
                    std::shared_ptr<std::atomic<bool>> stop) {
  set_frame_thread_priority();
  std::vector<PumpedSound> sounds;
  for (;;) {
    if (stop->load()) break;
    bool disconnected = false;
    for (;;) {
      std::optional<SoundPumpCommand> command;
      const auto status = commands.try_recv(command);
      if (status == ChannelStatus::Closed) disconnected = true;
      if (status != ChannelStatus::Ok) break;
      apply(sounds, *command, inbox);
    }
    if (disconnected) break;
    // An owner can still go between this and the pull, which is why pump_one asks again.
    release_sounds_elsewhere(take_out(sounds, [](const PumpedSound& s) { return s.owner.expired(); }));
    for (auto& s : sounds) pump_one(s, inbox);
    std::this_thread::sleep_for(kPass);
  }
  // Sounds that still have an owner are not taken out here; they are destroyed with the list as
  // this function returns.
  release_sounds_elsewhere(take_out(sounds, [](const PumpedSound& s) { return s.owner.expired(); }));
}

SoundPump::~SoundPump() {
  // A moved-from or default pump has no flag and no thread, hence both checks. The flag must be
  // set before the join, which waits for the loop to see it.
  if (stop) stop->store(true);
  if (thread.joinable()) thread.join();
}

EngineResult<SoundPump> start_sound_pump(RtSender<AudioCommand> inbox) {
  auto [sender, receiver] = make_channel<SoundPumpCommand>(0);
  SoundPump pump;
  pump.commands = std::move(sender);
  pump.stop = std::make_shared<std::atomic<bool>>(false);
  try {
    pump.thread = std::thread([receiver = std::move(receiver), inbox = std::move(inbox), stop = pump.stop]() mutable {
      async::name_current_thread("corvalith-sound");
      run_sound_pump(std::move(receiver), std::move(inbox), std::move(stop));
    });
  } catch (const std::system_error& e) {
    return std::unexpected(message_error(std::string("the sound pump didn't start (") + e.what() + ")"));
  }
  return pump;
}

}  // namespace corvalith::ziroraraz

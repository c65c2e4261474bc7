/*
 * Runs the render pass and the worker link on the test's own thread, against a real
 * AudioRenderState and a clock that moves only when told to. Engine holds the outer ends of the
 * command, block and worker channels, so a test can put commands in and look at what comes out.
 * Commands given to send wait for the next render_pass, while apply_audio_command acts at once.
 * The expected numbers follow from 48 kHz, blocks of 1,024 frames and a starting wait of 40 ms.
 */
#include "ziroraraz/audio/mixer/render_state.hpp"

#include <gtest/gtest.h>

#include "ziroraraz/audio/mixer/mixer_test_support.hpp"

namespace corvalith::ziroraraz {
namespace {

using namespace testing;
constexpr std::uint64_t kMs = 1'000'000ULL;

// Time stands still unless a test sets now; sleeping jumps forward to the target and never back.
class HandClock final : public EngineClock {
 public:
  std::uint64_t now_ns() override { return now; }
  void sleep_until_ns(std::uint64_t t) override { now = std::max(now, t); }
  void wake_all() override {}
  std::uint64_t now = kT0;
};

// The sending end for returned blocks is dropped when the constructor ends, so no block comes back
// to the pool by that way. A small worker_room lets a test fill the worker's channel.
struct Engine {
  explicit Engine(std::size_t worker_room = 64) {
    auto [ctx, crx] = rt_channel<AudioCommand>(kAudioCommandRoom);
    auto [btx, brx] = rt_channel<MixBlock>(64);
    auto [rtx, rrx] = rt_channel<MixBlock>(64);
    auto [wtx, wrx] = rt_channel<WorkerMessage>(worker_room);
    commands = ctx;
    blocks = std::move(brx);
    worker = std::move(wrx);
    state = std::make_unique<AudioRenderState>(
        kRate, 40 * kMs, AudioChannels{std::move(crx), std::move(rrx), std::move(btx), std::move(wtx)}, clock);
  }
  void send(AudioCommand c) { ASSERT_TRUE(commands.send(std::move(c))); }
  void program(std::vector<SourceId> keys) {
    send(audio_command::SetProgramSet{std::make_shared<const std::vector<SourceId>>(std::move(keys))});
  }
  // Declared before state, which keeps a pointer to it, so the clock is destroyed last.
  HandClock clock;
  RtSender<AudioCommand> commands;
  RtReceiver<MixBlock> blocks;
  RtReceiver<WorkerMessage> worker;
  std::unique_ptr<AudioRenderState> state;
};

// Counts the blocks waiting and destroys them.
std::size_t drain(RtReceiver<MixBlock>& r) {
  std::size_t n = 0;
  while (r.try_recv()) ++n;
  return n;
}

TEST(RenderPass, ALatePassRendersWhatFellDueAndSkipsMissedWakeUps) {
  Engine e;
  (void)render_pass(*e.state);
  EXPECT_EQ(drain(e.blocks), 1U);
  const std::uint64_t grid = e.state->due_ns;
  // The first pass is due exactly at its own time, which moves the grid on by one period.
  EXPECT_EQ(grid, kT0 + e.state->period_ns);
  e.clock.now = grid + 300 * kMs;
  (void)render_pass(*e.state);
  // 300 ms hold about 14.06 blocks; one more or less depends on where the block edges fall.
  EXPECT_NEAR(static_cast<double>(drain(e.blocks)), 300.0 / 21.333, 1.0);
  EXPECT_GT(e.state->due_ns, e.clock.now);
  // A delay under a second skips whole periods only, so the due time is still on the first grid.
  EXPECT_EQ((e.state->due_ns - grid) % e.state->period_ns, 0U);
  e.clock.now += 2'000 * kMs;  // more than a second late: a new grid
  (void)render_pass(*e.state);
  EXPECT_EQ(e.state->due_ns, e.clock.now + e.state->period_ns);
}

TEST(RenderPass, ABeepQueuesBurstsOnItsGridAndKeepsItsScheduleWhileNobodyHearsIt) {
  Engine e;
  // 200 ms off the beep's one-second grid, so a schedule that started at now instead of on the
  // grid would show.
  e.clock.now = kT0 + 200 * kMs;
  e.send(audio_command::Beep{1, 1'000 * kMs, 100 * kMs, 1'000, 9, nullptr});
  (void)render_pass(*e.state);
  const BeepSchedule* b = e.state->beeps.find(9);
  ASSERT_NE(b, nullptr);
  // The scan starts at 10 s and reaches 10.7 s, so the next grid point is 11 s.
  EXPECT_EQ(b->next_start, kT0 + 1'000 * kMs);  // not in any set: no sound, grid kept
  EXPECT_FALSE(e.state->mixer.find(9)->queue_start);
  e.program({9});
  // The half second ahead now reaches 11.2 s, which takes in the burst at 11 s but not the one at
  // 12 s.
  e.clock.now = kT0 + 700 * kMs;
  (void)render_pass(*e.state);
  const MixerSource& s = *e.state->mixer.find(9);
  ASSERT_TRUE(s.queue_start);
  EXPECT_EQ(*s.queue_start, kT0 + 1'000 * kMs);
  // 100 ms at 48 kHz, and input holds two samples per frame.
  EXPECT_EQ(s.input.size() / 2, 4'800U);
  EXPECT_EQ(s.input.at(0), 0.0F);  // each burst starts at phase 0
  // 1 kHz has 48 frames per period, so frame 12 is the peak, at half of full scale.
  EXPECT_NEAR(s.input.at(2 * 12), 0.5F, 1e-5F);  // a quarter period of 1 kHz
}

TEST(RenderPass, ASourceRemovedLaterIsFedUntilItsTimePlusTheWaitAndThenReadsSilence) {
  Engine e;
  auto meter = std::make_shared<SourceMeter>();
  auto ring = std::make_shared<SoundInputRing>();
  e.send(audio_command::SetMeter{meter, 4});
  e.send(audio_command::AttachInput{ring, 4});
  // Removal time kT0 plus the 40 ms wait means the source has to outlive a pass at 30 ms and be
  // gone at 41 ms.
  e.send(audio_command::RemoveSourceLater{4, kT0});
  (void)render_pass(*e.state);
  ASSERT_NE(e.state->mixer.find(4), nullptr);
  // The source is in no key set, so only its place in the lingering table gets this sound queued.
  ASSERT_TRUE(ring->write(constant(480, 0.5F, 0.5F), 2, kRate, kT0));
  e.clock.now = kT0 + 30 * kMs;
  (void)render_pass(*e.state);
  EXPECT_TRUE(e.state->mixer.find(4)->queue_start);  // still fed while lingering
  e.clock.now = kT0 + 41 * kMs;
  (void)render_pass(*e.state);
  // The meter and input entries have to go with the source, or later passes would go on serving
  // its key.
  EXPECT_EQ(e.state->mixer.find(4), nullptr);
  EXPECT_EQ(e.state->meters.find(4), nullptr);
  EXPECT_FALSE(e.state->inputs.find(4));
}

TEST(RenderPass, AnUnheardCaptureIsReadAndThrownAway) {
  Engine e;
  auto ring = std::make_shared<SoundInputRing>();
  e.send(audio_command::AttachInput{ring, 2});
  // Three writes, so a pass that read only one entry would leave some behind.
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(ring->write(constant(480, 0.5F, 0.5F), 2, kRate, kT0));
  (void)render_pass(*e.state);
  std::vector<float> scratch;
  // Nothing left to read shows that the pass emptied the ring although no set holds the source.
  EXPECT_FALSE(ring->read(scratch));
  EXPECT_FALSE(e.state->mixer.find(2)->queue_start);
}

TEST(RenderPass, MetersOfAnUnknownSourceReadMinusInfinity) {
  Engine e;
  auto meter = std::make_shared<SourceMeter>();
  apply_audio_command(*e.state, audio_command::SetMeter{meter, 3});
  // Removing the source drops its meter entry as well, so the meter is put back by hand to get an
  // entry without a source.
  apply_audio_command(*e.state, audio_command::RemoveSource{3});
  (void)keyed_table_insert(e.state->meters, 3, meter);
  (void)render_pass(*e.state);
  EXPECT_EQ(meter->main_long.load().peak_left_db, kMinusInfinity);
  // The time is stamped although there was no source to read.
  EXPECT_EQ(meter->time.load(), kT0);
}

TEST(AudioCommands, SetEffectsKeepsUnitsThatServeTheNewListAndDeclicksOnlyOnReorder) {
  Engine e;
  const std::vector<AudioEffect> first = {audio_effect::Gain{0}, audio_effect::InvertPolarity{}};
  e.send(audio_command::SetEffects{first, 1, nullptr});
  (void)render_pass(*e.state);
  MixerSource* s = e.state->mixer.find(1);
  ASSERT_EQ(s->chain.size(), 2U);
  s->chain[0].envelope = 0.5F;  // marks the unit so we can tell it was kept
  // Cleared by hand so that each case below sees only what its own command sets.
  s->declick = false;
  struct Case {
    std::vector<AudioEffect> next;
    bool declick;
    std::size_t marked_at;
  };
  // Each case starts from the list the one before left: the same list, then a new gain value in
  // place, then the two effects swapped. Only the swap moves the marked unit, to index 1, and asks
  // for a declick.
  const Case cases[] = {{first, false, 0},
                        {{audio_effect::Gain{6}, audio_effect::InvertPolarity{}}, false, 0},
                        {{audio_effect::InvertPolarity{}, audio_effect::Gain{6}}, true, 1}};
  for (const Case& c : cases) {
    e.send(audio_command::SetEffects{c.next, 1, nullptr});
    (void)render_pass(*e.state);
    // Looked up again because the pass may have changed the source table.
    s = e.state->mixer.find(1);
    EXPECT_EQ(s->declick, c.declick);
    EXPECT_EQ(s->chain[c.marked_at].envelope, 0.5F);
    s->declick = false;
  }
  // The kept gain glides to 6 dB rather than jumping.
  EXPECT_GT(s->chain[1].gain.steps_left, 0U);
}

TEST(AudioCommands, PushToTalkReleaseCountsDownItsDelayAndAnEmptyProgramSetSilencesEveryone) {
  Engine e;
  SourceAudio a;
  a.push_to_talk = 250;
  e.send(audio_command::SetSourceAudio{a, nullptr, 1});
  // Press and release are both queued before the pass, so the release delay starts within it.
  e.send(audio_command::PushHold{1, 1, 1});
  e.send(audio_command::PushHold{1, 1, 0});
  e.program({});
  (void)render_pass(*e.state);
  const MixerSource& s = *e.state->mixer.find(1);
  EXPECT_FALSE(s.push_to_talk_held);
  EXPECT_FALSE(s.audible);
  // A delay of 250 ms is 12,000 frames at 48 kHz.
  EXPECT_LE(s.push_to_talk_countdown, 12'000U);
  EXPECT_GE(s.push_to_talk_countdown, 12'000U - 1024);  // one block may have counted down
}

TEST(AudioCommands, LowLatencyWithTheValueInForceLeavesTheWait) {
  Engine e;
  // The engine starts with low latency off, so this asks for what already holds and the 40 ms
  // given at construction must stay.
  e.send(audio_command::SetLowLatency{0});
  (void)render_pass(*e.state);
  EXPECT_EQ(e.state->mixer.wait_ns(), 40 * kMs);
  e.send(audio_command::SetLowLatency{1});
  (void)render_pass(*e.state);
  EXPECT_EQ(e.state->mixer.wait_ns(), 20 * kMs);
}

TEST(WorkerLink, AStalledWorkerKeeps128ReleasesAndABuildDisplacesTheOldestOne) {
  Engine e(2);  // the worker takes nothing and its channel holds two
  // Each new meter pushes out the one before it, which makes far more releases than the 2 places
  // in the channel and the 128 in the backlog can hold.
  for (int i = 0; i < 200; ++i) {
    apply_audio_command(*e.state, audio_command::SetMeter{std::make_shared<SourceMeter>(), 1});
  }
  EXPECT_EQ(e.state->backlog.size(), 128U);
  release_to_worker(*e.state, worker_message::BuildEffects{{}, 1, kRate});
  // The size is unchanged with the build at the back, so an older release made way for it.
  EXPECT_EQ(e.state->backlog.size(), 128U);
  EXPECT_TRUE(std::holds_alternative<worker_message::BuildEffects>(e.state->backlog.back()));
  // Once the worker catches up the backlog goes first, in order.
  std::size_t taken = 0;
  // Every message taken frees a place that the flush fills from the backlog, so the loop ends only
  // when both are empty.
  while (e.worker.try_recv()) {
    ++taken;
    flush_worker_backlog(*e.state);
  }
  // The 2 that were in the channel and the 128 kept behind them.
  EXPECT_EQ(taken, 130U);
  EXPECT_TRUE(e.state->backlog.empty());
}

TEST(WorkerLink, RemovingASourceReleasesItsRingMeterUnitsAndStateInThatOrder) {
  Engine e;
  apply_audio_command(*e.state, audio_command::SetMeter{std::make_shared<SourceMeter>(), 1});
  apply_audio_command(*e.state, audio_command::AttachInput{std::make_shared<SoundInputRing>(), 1});
  apply_audio_command(*e.state, audio_command::Beep{1, 1'000 * kMs, 10 * kMs, 440, 1, nullptr});
  apply_audio_command(*e.state,
                      audio_command::SetEffects{{audio_effect::Gain{}, audio_effect::Gain{1}, audio_effect::Gain{2}}, 1,
                                                nullptr});
  // Takes out what the setup sent, so kinds holds only the messages of the removal.
  while (e.worker.try_recv()) {
  }
  apply_audio_command(*e.state, audio_command::RemoveSource{1});
  std::vector<std::size_t> kinds;
  while (auto m = e.worker.try_recv()) kinds.push_back(m->index());
  // These are positions in the WorkerMessage variant, for the ring, meter, units and state in
  // turn; reordering its alternatives changes them.
  EXPECT_EQ(kinds, (std::vector<std::size_t>{5, 4, 1, 3}));
  EXPECT_EQ(e.state->beeps.find(1), nullptr);
}

TEST(WorkerLink, AnAddedSourceAsksForASpareAndAskAgainWhenTheChannelIsFull) {
  Engine e(2);
  release_to_worker(*e.state, worker_message::ReleaseMeter{});  // fills the channel
  release_to_worker(*e.state, worker_message::ReleaseMeter{});
  apply_audio_command(*e.state, audio_command::SetSourceAudio{SourceAudio{}, nullptr, 1});
  service_worker_requests(*e.state);
  // The request could not be sent, so it stays counted as wanted.
  EXPECT_EQ(e.state->mixer.spares_wanted, 1U);
  while (e.worker.try_recv()) {
  }
  // Leaves the freed places to the spare request alone.
  e.state->backlog.clear();
  service_worker_requests(*e.state);
  EXPECT_EQ(e.state->mixer.spares_wanted, 0U);
  // A sent request moves from one count to the other, so it isn't asked for twice.
  EXPECT_EQ(e.state->mixer.spares_on_their_way, 1U);
}

}  // namespace
}  // namespace corvalith::ziroraraz

/*
 * Pushes known sound into a fresh Mixer, mixes one or more blocks and compares buses, meters and
 * routing with values worked out by hand. Mixed sound comes back in the block from mix_audio,
 * while level readings stay on the source and are read through find. Tests with keyed compressors
 * edit the chains directly and then call rebuild_processing_order, since key slots and bindings
 * are worked out there. The loudness tests need no mixer and feed normalise_bus block by block.
 */
#include "ziroraraz/audio/mixer/mixer.hpp"

#include <cmath>
#include <complex>

#include <gtest/gtest.h>

#include "base/testing/log_capture.hpp"
#include "ziroraraz/audio/mixer/mixer_test_support.hpp"

namespace corvalith::ziroraraz {
namespace {

using namespace testing;

SourceAudio audio_with(std::function<void(SourceAudio&)> f) {
  SourceAudio a;
  f(a);
  return a;
}

TEST(Mixer, BalanceKeepsTheCentreAtFullLevelAndPansWithSines) {
  struct Case {
    float balance;
    float left;
    float right;
  };
  // 0.505 is near enough to the centre to count as centred. Further out, left is cos(balance * pi
  // / 2) and right is the sine: 0.52 gives 0.685 and 0.729, so the level drops as soon as the
  // balance leaves the centre zone.
  const Case cases[] = {{0.505F, 1, 1}, {0.52F, 0.685F, 0.729F}, {0, 1, 0}, {1, 0, 1}};
  for (const Case& c : cases) {
    Mixer m(kRate, 0);
    m.ensure_source(1, audio_with([&](SourceAudio& a) { a.balance = c.balance; }));
    push(m, 1, constant(1024, 0.5F, 0.5F), kT0);
    const MixBlock b = m.mix_audio(kT0);
    EXPECT_NEAR(frame_l(b.buses[0], 500), 0.5F * c.left, 0.001F) << c.balance;
    EXPECT_NEAR(frame_r(b.buses[0], 500), 0.5F * c.right, 0.001F) << c.balance;
  }
}

TEST(Mixer, MonitoringAndTracksFollowTheMonitoringTypeAndLoopbacksOfTheSpeakersStayOut) {
  struct Case {
    Monitoring mon;
    bool loopback;
    bool in_track;
    bool in_monitoring;
  };
  // The last row asks for both outputs, but a loopback of the monitoring device is kept out of
  // monitoring, or the speakers would be fed their own sound.
  const Case cases[] = {{Monitoring::Off, false, true, false},
                        {Monitoring::MonitorOnly, false, false, true},
                        {Monitoring::MonitorAndOutput, false, true, true},
                        {Monitoring::MonitorAndOutput, true, true, false}};
  for (const Case& c : cases) {
    Mixer m(kRate, 0);
    m.monitoring_device = "speakers";
    m.ensure_source(1, audio_with([&](SourceAudio& a) { a.monitoring = c.mon; }));
    if (c.loopback) m.find(1)->loopback = std::pair{std::string("speakers"), false};
    push(m, 1, constant(1024, 0.25F, 0.25F), kT0);
    const MixBlock b = m.mix_audio(kT0);
    EXPECT_EQ(!all_zero(b.buses[0]), c.in_track) << static_cast<int>(c.mon);
    EXPECT_EQ(!all_zero(b.monitoring), c.in_monitoring) << static_cast<int>(c.mon);
  }
}

TEST(Mixer, AMonitoredMicrophoneStaysOutOfTheTrackThatCarriesALoopbackOfTheSpeakers) {
  Mixer m(kRate, 0);
  m.monitoring_device = "speakers";
  m.ensure_source(1, audio_with([](SourceAudio& a) { a.mixers = 0b01; }));  // desktop sound
  m.find(1)->loopback = std::pair{std::string("speakers"), false};
  // Played on the speakers, the microphone already comes back through source 1 into bus 0, so
  // mixing it there as well would double it. Bus 1 carries no loopback and gets it at full level.
  m.ensure_source(2, audio_with([](SourceAudio& a) {
                    a.mixers = 0b11;
                    a.monitoring = Monitoring::MonitorAndOutput;
                  }));
  // The loopback is silent, so anything heard in bus 0 could come only from the microphone.
  push(m, 1, constant(1024, 0.0F, 0.0F), kT0);
  push(m, 2, constant(1024, 0.5F, 0.5F), kT0);
  const MixBlock b = m.mix_audio(kT0);
  EXPECT_TRUE(all_zero(b.buses[0]));
  EXPECT_FLOAT_EQ(frame_l(b.buses[1], 10), 0.5F);
}

TEST(Mixer, AMutedSourceStillRunsItsChainWritesSilenceToItsKeyAndIsMeteredAtItsInput) {
  Mixer m(kRate, 0);
  m.ensure_source(1, audio_with([](SourceAudio& a) { a.muted = true; }));
  m.ensure_source(2, SourceAudio{});
  m.find(2)->chain.push_back(make_effect_unit(audio_effect::KeyedCompressor{1, {}}, kRate, std::nullopt));
  m.rebuild_processing_order();
  ASSERT_TRUE(m.find(1)->key_slot);
  push(m, 1, constant(1024, 0.5F, 0.5F), kT0);
  const MixBlock b = m.mix_audio(kT0);
  EXPECT_TRUE(all_zero(b.buses[0]));
  // About -6 dB: the input peak shows the sound as pushed, although the bus is silent.
  EXPECT_NEAR(m.find(1)->main_level.input_peak_left_db, 20 * std::log10(0.5F), 1e-4F);
}

TEST(Mixer, AVolumeChangeRampsOver384FramesAndIsExactlyZeroFromFrame383) {
  Mixer m(kRate, 0);
  m.ensure_source(1, SourceAudio{});
  // Enough for two blocks; the first is mixed at full volume so that the second has a level to
  // ramp down from.
  push(m, 1, constant(2048, 1.0F, 1.0F), kT0);
  (void)m.mix_audio(kT0);
  m.ensure_source(1, audio_with([](SourceAudio& a) { a.volume = 0; }));
  const MixBlock b = m.mix_audio(kT0 + kBlockNs);
  // Frame i has the gain 1 - (i + 1) / 384: 383/384 at frame 0, one half at frame 191 and exactly
  // 0 at frame 383.
  EXPECT_NEAR(frame_l(b.buses[0], 0), 1 - 1.0F / 384, 1e-6F);
  EXPECT_NEAR(frame_l(b.buses[0], 191), 0.5F, 1e-5F);
  for (std::size_t i = 383; i < 1024; ++i) EXPECT_EQ(frame_l(b.buses[0], i), 0.0F) << i;
}

TEST(Mixer, TwoFullScaleSourcesAreClippedToOneWithoutLoudness) {
  Mixer m(kRate, 0);
  for (SourceId k : {1, 2}) {
    m.ensure_source(k, SourceAudio{});
    push(m, k, constant(1024, 1.0F, -1.0F), kT0);
  }
  const MixBlock b = m.mix_audio(kT0);
  EXPECT_EQ(frame_l(b.buses[0], 5), 1.0F);
  EXPECT_EQ(frame_r(b.buses[0], 5), -1.0F);
}

TEST(Mixer, ASourceWithoutTrackOneNeverReachesTheVerticalMix) {
  // Being in the vertical set is not enough: 0b10 lacks bit 0, the first track, so the vertical
  // bus stays silent.
  for (std::uint8_t mixers : {std::uint8_t{0b10}, std::uint8_t{0b11}}) {
    Mixer m(kRate, 0);
    m.vertical_mix_set = std::make_shared<const std::vector<SourceId>>(std::vector<SourceId>{1});
    m.ensure_source(1, audio_with([&](SourceAudio& a) { a.mixers = mixers; }));
    push(m, 1, constant(1024, 0.5F, 0.5F), kT0);
    const MixBlock b = m.mix_audio(kT0);
    EXPECT_EQ(all_zero(b.buses[kVerticalBus]), (mixers & 1) == 0);
  }
}

TEST(Mixer, DuckingLowersTheMusicWhileAVoiceIsLoudAndDuckingAboveZeroDecibelsDoesNothing) {
  for (float depth : {-12.0F, 3.0F}) {
    Mixer m(kRate, 0);
    m.ensure_source(1, SourceAudio{});  // voice
    m.ensure_source(2, SourceAudio{});  // music
    m.set_ducking(DuckingConfig{{1}, {2}, depth, -40});
    for (int i = 0; i < 4; ++i) {
      const std::uint64_t t = kT0 + static_cast<std::uint64_t>(i) * kBlockNs;
      push(m, 1, constant(1024, 0.5F, 0.5F), t);
      push(m, 2, constant(1024, 0.0F, 0.0F), t);
      (void)m.mix_audio(t);
    }
    if (depth > 0) {
      EXPECT_EQ(m.duck_gain(), 1.0F);
    } else {
      // Three blocks after the voice got loud: three attack steps.
      const float step = (1024.0F / kRate) * (1 - std::pow(10.0F, -12.0F / 20)) / 0.08F;
      // -12 dB is a gain of 0.251, so one step is 0.0213 s * 0.749 / 0.08 s, about 0.2, and the
      // gain is near 0.4 at the end. Four blocks are mixed, but the first loud one takes no step.
      EXPECT_NEAR(m.duck_gain(), 1 - 3 * step, 1e-4F);
    }
  }
}

TEST(Mixer, ASquareWaveReadsItsPeakAsRmsAndTruePeakReadsAboveTheSamples) {
  Mixer m(kRate, 0);
  m.ensure_source(1, SourceAudio{});
  push(m, 1, stereo(1024, [](std::size_t i) { return std::pair{i % 2 ? 0.9F : -0.9F, i % 2 ? 0.9F : -0.9F}; }), kT0);
  (void)m.mix_audio(kT0);
  const LevelReadout& s = m.find(1)->main_level;
  const float want = 20 * std::log10(0.9F);
  EXPECT_NEAR(s.peak_left_db, want, 1e-4F);
  EXPECT_NEAR(s.input_peak_left_db, want, 1e-4F);
  // Each sample has the size 0.9, so the RMS equals the peak, about -0.92 dB.
  EXPECT_NEAR(s.rms_left_db, want, 1e-4F);

  Mixer t(kRate, 0);
  t.true_peak = true;
  t.ensure_source(1, SourceAudio{});
  // A quarter of the sample rate, sampled between its crests.
  const auto quarter = [](std::size_t i) {
    // The offset of 45 degrees puts the samples at plus or minus 0.707 while the wave itself
    // crests at 1. Sample peaks alone would read about -3 dB, and the test asks for over 1 dB
    // more.
    const float v = std::sin(static_cast<float>(i) * 3.14159265F / 2 + 0.785398F);
    return std::pair{v, v};
  };
  push(t, 1, stereo(1024, quarter), kT0);
  (void)t.mix_audio(kT0);
  EXPECT_GT(t.find(1)->main_level.peak_left_db, 20 * std::log10(0.7072F) + 1.0F);
}

TEST(Mixer, LevelBasedSpeakingNeedsThreeLoudBlocksAndAClosedGateNeverSpeaks) {
  const auto speech = [](std::size_t i) {
    const float v = 0.2F * std::sin(static_cast<float>(i) * 0.07F);
    return std::pair{v, v};
  };
  Mixer m(kRate, 0);
  m.ensure_source(1, SourceAudio{});
  std::vector<int> spoke;
  for (int b = 0; b < 4; ++b) {
    const std::uint64_t t = kT0 + static_cast<std::uint64_t>(b) * kBlockNs;
    push(m, 1, stereo(1024, speech), t);
    (void)m.mix_audio(t);
    spoke.push_back(m.find(1)->main_level.activity);
  }
  EXPECT_EQ(spoke, (std::vector<int>{0, 0, 1, 1}));

  Mixer g(kRate, 0);
  g.ensure_source(1, SourceAudio{});
  // The same speech through a gate that stays shut: after six blocks, twice what the ungated
  // source needs, activity is still 0.
  g.find(1)->chain.push_back(make_effect_unit(audio_effect::NoiseGate{0, -10, 25, 0, 1}, kRate, std::nullopt));
  for (int b = 0; b < 6; ++b) {
    const std::uint64_t t = kT0 + static_cast<std::uint64_t>(b) * kBlockNs;
    push(g, 1, stereo(1024, speech), t);
    (void)g.mix_audio(t);
    EXPECT_EQ(g.find(1)->main_level.activity, 0) << b;
  }
}

TEST(Mixer, ASelfKeyedCompressorIsBrokenOnceAndTwoSourcesKeyedToEachOtherLoseTheHigherKeysLink) {
  base::testing::LogCapture log("ziroraraz::mix");
  Mixer m(kRate, 0);
  m.ensure_source(5, SourceAudio{});
  m.find(5)->chain.push_back(make_effect_unit(audio_effect::KeyedCompressor{5, {}}, kRate, std::nullopt));
  m.rebuild_processing_order();
  // The second rebuild finds the same link already broken, so the warning is not logged again.
  m.rebuild_processing_order();
  EXPECT_EQ(log.count("sidechain cycle detected and broken"), 1U);
  EXPECT_EQ(m.find(5)->bindings[0].kind, SidechainBinding::Kind::Silence);

  Mixer n(kRate, 0);
  for (SourceId k : {1, 2}) n.ensure_source(k, SourceAudio{});
  n.find(1)->chain.push_back(make_effect_unit(audio_effect::KeyedCompressor{2, {}}, kRate, std::nullopt));
  n.find(2)->chain.push_back(make_effect_unit(audio_effect::KeyedCompressor{1, {}}, kRate, std::nullopt));
  n.rebuild_processing_order();
  // With source 2's link to 1 broken, only 1 still listens to 2, so 2 must be processed first for
  // its key to be ready.
  EXPECT_EQ(n.processing_order(), (std::vector<SourceId>{2, 1}));
  EXPECT_EQ(n.find(2)->bindings[0].kind, SidechainBinding::Kind::Silence);
  EXPECT_EQ(n.find(1)->bindings[0].kind, SidechainBinding::Kind::Slot);
}

TEST(Mixer, AChainOfKeysIsProcessedInOrderWithSlotsByListenerAndRemovingAKeySilencesIt) {
  Mixer m(kRate, 0);
  for (SourceId k : {1, 2, 3}) m.ensure_source(k, SourceAudio{});  // A, B, C
  m.find(3)->chain.push_back(make_effect_unit(audio_effect::KeyedCompressor{2, {}}, kRate, std::nullopt));
  m.find(2)->chain.push_back(make_effect_unit(audio_effect::KeyedCompressor{1, {}}, kRate, std::nullopt));
  m.rebuild_processing_order();
  EXPECT_EQ(m.processing_order(), (std::vector<SourceId>{1, 2, 3}));
  // Slots follow the listeners in key order, not the order in which the chains were filled: source
  // 2 listens to 1 and gives it slot 0, then source 3 gives source 2 slot 1.
  EXPECT_EQ(m.find(1)->key_slot, std::optional<std::size_t>(0));
  EXPECT_EQ(m.find(2)->key_slot, std::optional<std::size_t>(1));
  EXPECT_TRUE(m.broken_links().empty());
  (void)m.remove_source(1);
  // The test calls no rebuild here: removing a source must itself renew the bindings that pointed
  // at it.
  EXPECT_EQ(m.find(2)->bindings[0].kind, SidechainBinding::Kind::Silence);
}

// A processor with latency that only delays.
class Delayer final : public EffectProcessor {
 public:
  std::string debug_text() const override { return "delayer"; }
  bool process(std::span<float>, std::span<float>) override { return true; }
  std::uint32_t latency() const override { return 480; }
};

TEST(Mixer, AnEffectsNewLatencyIsCoveredByTheDrySoundAndACrossfade) {
  struct Case {
    std::size_t queued;
    std::size_t input_after;
    std::size_t bypass;
    std::uint64_t skip;
    std::uint64_t copy;
  };
  // The crossfade is 216 frames, so 480 + 216 = 696 dry frames are needed. 10,000 queued frames
  // hold them all. 100 queued frames are used up at once, which leaves 380 to skip and 216 to copy
  // from sound still to come.
  const Case cases[] = {{10'000, 10'000 - 480, 696, 0, 0}, {100, 0, 100, 380, 216}};
  for (const Case& c : cases) {
    Mixer m(kRate, 40'000'000);
    m.ensure_source(1, SourceAudio{});
    push(m, 1, constant(c.queued, 0.1F, 0.1F), kT0);
    // The request number 7 ties this unit to the processor built below; under another number the
    // processor would come back as unapplied.
    m.find(1)->chain.push_back(make_effect_unit(audio_effect::StrongNoiseRemoval{10}, kRate, 7));
    std::vector<BuiltProcessor> built;
    built.push_back(BuiltProcessor{7, audio_effect::StrongNoiseRemoval{10}, std::make_unique<Delayer>()});
    m.reserve_bypass_queue(1);
    const EffectUpdateResult r = m.apply_effect_updates(1, std::move(built));
    EXPECT_TRUE(r.unapplied.empty());
    const MixerSource& s = *m.find(1);
    EXPECT_EQ(s.input.size() / 2, c.input_after) << c.queued;
    EXPECT_EQ(s.bypass.size() / 2, c.bypass) << c.queued;
    EXPECT_EQ(s.skip_count, c.skip) << c.queued;
    EXPECT_EQ(s.copy_count, c.copy) << c.queued;
    // The latency of 480 frames is 10 ms at 48 kHz, added to the 40 ms wait.
    EXPECT_GE(m.wait_ns(), 40'000'000U + 10'000'000U);
  }
}

TEST(Mixer, TheLoudnessNormaliserRaisesABusByOneAndAHalfDecibelsASecondUpToItsTarget) {
  // A 997 Hz sine on both channels; its loudness from the K-weighting's response.
  const double amp = 0.1;
  const double w = 2 * 3.14159265358979 * 997 / kRate;
  std::array<Biquad, 2> kw = k_weighting(kRate);
  std::complex<double> z = std::polar(1.0, -w);
  std::complex<double> h = 1;
  for (const Biquad& q : kw) h *= (q.b0 + q.b1 * z + q.b2 * z * z) / (1.0 + q.a1 * z + q.a2 * z * z);
  // Each channel has a mean square of amp * amp / 2 and the two are summed; std::norm gives the
  // squared gain of the filters. The result is about -20 LUFS.
  const double reference = -0.691 + 10 * std::log10(2 * amp * amp / 2 * std::norm(h));

  BusLoudness bus = make_bus_loudness(reference + 6, kRate);
  std::vector<float> block(2048);
  std::size_t n = 0;
  const auto fill = [&] {
    // n runs on from call to call, so the sine has no jump between blocks.
    for (std::size_t i = 0; i < 1024; ++i, ++n) block[2 * i] = block[2 * i + 1] = static_cast<float>(amp * std::sin(w * n));
  };
  for (int b = 0; b < 141; ++b) {  // 3 s: the measurement window is full
    fill();
    normalise_bus(bus, block);
  }
  // The gain has risen by over 4 dB by now, yet the reading equals the reference: loudness is
  // measured before the gain is applied.
  EXPECT_NEAR(bus_loudness_lufs(bus), reference, 0.05);
  // The gain moves from the block that completes the first 100 ms measurement on.
  EXPECT_NEAR(bus.gain_db, (141 - 4) * 1024.0 / kRate * 1.5, 0.01);
  for (int b = 0; b < 100; ++b) {
    fill();
    normalise_bus(bus, block);
  }
  // Another 2.1 s could add 3.2 dB, but the gain stops at 6, the distance from reference to
  // target.
  EXPECT_NEAR(bus.gain_db, 6, 0.01);
}

TEST(Mixer, TheLimiterHoldsANormalisedBusAtItsCeilingInTheFirstFrameAndABusBelowMinusFiftyKeepsItsGain) {
  BusLoudness bus = make_bus_loudness(-14, kRate);
  std::vector<float> block(2048, 0.95F);
  normalise_bus(bus, block);
  // 0.95 is over the ceiling of 0.891, about -1 dB, and frame 0 is already held to it, so the
  // limiter must act without an attack delay.
  EXPECT_NEAR(block[0], 0.891F, 1e-6F);
  EXPECT_LT(bus.limiter_gain, 1.0F);

  BusLoudness quiet = make_bus_loudness(-14, kRate);
  std::vector<float> hush(2048, 0.0001F);
  for (int b = 0; b < 100; ++b) normalise_bus(quiet, hush);
  // 0.0001 is about -80 dB, so the gain stays at 0 instead of climbing towards the target for 2.1
  // s.
  EXPECT_EQ(quiet.gain_db, 0);
}

TEST(Mixer, PoolsKeepOnlyWholeBlocksAndASourceAddAsksForASpare) {
  Mixer m(kRate, 0);
  const std::size_t pooled = m.block_pool_size();
  MixBlock wrong = new_mix_block();
  // One bus short, so the returned block must not enter the pool, where a later mix could pick it
  // up.
  wrong.buses.pop_back();
  m.return_mix_block(std::move(wrong));
  EXPECT_EQ(m.block_pool_size(), pooled);
  m.ensure_source(1, SourceAudio{});
  EXPECT_EQ(m.spares_available(), 3U);
  EXPECT_EQ(m.spares_wanted, 1U);
}

}  // namespace
}  // namespace corvalith::ziroraraz

// What the mixer hears of a scene document applied through the engine's handle: each
// sound source's settings and filters (a sidechain pointing at the right id), who is
// on air as the scenes change, sources that leave, and the document's ducking and
// loudness target with their limits.
#include "ziroraraz/engine/sound/audio_lists.hpp"

#include <gtest/gtest.h>

#include <mutex>

#include "base/json/json.hpp"
#include "ziroraraz/engine/frame/engine_frame.hpp"
#include "ziroraraz/engine/media_engine.hpp"
#include "ziroraraz/engine/small_engine_test_support.hpp"
#include "ziroraraz/engine/sound/audio_mix_settings.hpp"

namespace corvalith::ziroraraz {
namespace {

// Never has a picture and reports sound, so the captures in the document count as sound sources
// without any hardware.
class SoundOnlyFeed final : public PictureFeed {
 public:
  std::optional<SourcePicture> take_picture(std::uint64_t) override { return std::nullopt; }
  [[nodiscard]] bool has_sound() const override { return true; }
};

// Keeps the commands sent, under a lock of its own because they may come from another thread. The
// sender captures `this`, so a log must outlive whatever holds its sender; the tests declare it
// before the engine for that reason.
struct CommandLog {
  std::mutex lock;
  std::vector<AudioCommand> commands;
  AudioCommandSender sender() {
    return [this](AudioCommand c) {
      std::lock_guard g(lock);
      commands.push_back(std::move(c));
    };
  }
  template <typename T>
  std::vector<T> all() {
    // Copies out the commands of one type in the order they were sent, so later sends don't change
    // a result already taken.
    std::lock_guard g(lock);
    std::vector<T> out;
    for (const auto& c : commands) {
      if (const auto* t = std::get_if<T>(&c)) out.push_back(*t);
    }
    return out;
  }
  void clear() {
    std::lock_guard g(lock);
    commands.clear();
  }
};

// A text that doesn't parse fails the test but still returns a default value, so the caller can go
// on without a check.
json::Value doc(std::string_view text) {
  auto v = json::parse_value(text);
  EXPECT_TRUE(v) << text;
  return v ? *v : json::Value();
}

// Several entries are there to be corrected: "Nobody" matches no source, and the ducking depth of
// -60 and loudness of -5 both lie outside their limits. Mic and Music sit in different scenes, so
// the program list shows which scene is on air.
constexpr std::string_view kTwoScenes = R"({
  "current_program_scene": "Talk",
  "corvalith": {"audio": {"ducking": {"voices": ["Mic", "Nobody"], "music": ["Music"], "depth_db": -60},
                          "loudness_lufs": -5}},
  "sources": [
    {"id":"wasapi_input_capture","name":"Mic","settings":{},"volume":0.5},
    {"id":"wasapi_input_capture","name":"Music","settings":{"device_id":"line"},"muted":true,
     "filters":[{"id":"compressor_filter","settings":{"sidechain_source":"Mic"}}]},
    {"id":"scene","name":"Talk","settings":{"items":[{"name":"Mic","id":1}]}},
    {"id":"scene","name":"Songs","settings":{"items":[{"name":"Music","id":1}]}}
  ]})";

// An unset key set reads as an empty list, so the expectations can compare vectors without a null
// check.
std::vector<SourceId> ids_of(const KeySet& set) { return set ? *set : std::vector<SourceId>{}; }

TEST(EngineAudio, TheMixerHearsTheSourcesOfTheSceneOnAir) {
  CommandLog log;
  EngineServices services;
  services.audio_commands = log.sender();
  services.start_watchdog = false;
  // Takes the place of opening real devices: both captures get a feed with sound only.
  services.open_device = [](const SourceSpec&, const EngineParams&) -> EngineResult<std::shared_ptr<PictureFeed>> {
    return std::make_shared<SoundOnlyFeed>();
  };
  auto started = testing::start_small_engine(std::move(services));
  ASSERT_TRUE(started);
  auto& engine = *started;
  ASSERT_TRUE(engine.apply_engine_graph(doc(kTwoScenes)).empty());
  const auto mic = engine.source_id_by_name("Mic");
  const auto music = engine.source_id_by_name("Music");
  ASSERT_TRUE(mic && music);

  const auto settings = log.all<audio_command::SetSourceAudio>();
  // One command for each of the two captures, in document order; the scenes send none.
  ASSERT_EQ(settings.size(), 2U);
  EXPECT_EQ(settings[0].key, *mic);
  EXPECT_FLOAT_EQ(settings[0].audio.volume, 0.5F);
  EXPECT_EQ(settings[1].key, *music);
  EXPECT_TRUE(settings[1].audio.muted);
  // `send_source_audio` looks the meter up once and puts it in both commands, so the pointers must
  // be equal.
  EXPECT_EQ(settings[0].meter, log.all<audio_command::SetEffects>()[0].meter) << "one meter per source";
  const auto chains = log.all<audio_command::SetEffects>();
  ASSERT_EQ(chains.size(), 2U);
  ASSERT_EQ(chains[1].effects.size(), 1U);
  const auto* keyed = std::get_if<audio_effect::KeyedCompressor>(&chains[1].effects[0]);
  ASSERT_NE(keyed, nullptr);
  EXPECT_EQ(keyed->key, *mic) << "the sidechain names the engine's id, not the document's key";

  const auto on_air = log.all<audio_command::SetProgramSet>();
  ASSERT_FALSE(on_air.empty());
  // The list is sorted by id, so this order holds only while the stinger's id is above the
  // microphone's.
  EXPECT_EQ(ids_of(on_air.back().set), (std::vector<SourceId>{*mic, kStingerSourceId}));
  const auto ducking = log.all<audio_command::SetDucking>();
  ASSERT_EQ(ducking.size(), 1U);
  ASSERT_TRUE(ducking[0].config);
  EXPECT_EQ(ducking[0].config->voices, std::vector<SourceId>{*mic}) << "a name no source has is left out";
  EXPECT_EQ(ducking[0].config->music, std::vector<SourceId>{*music});
  // The document's -60 stops at the lower limit of -40. The threshold below is also -40, but it
  // comes from a constant and not from the document.
  EXPECT_FLOAT_EQ(ducking[0].config->depth_db, -40);
  EXPECT_FLOAT_EQ(ducking[0].config->threshold_db, -40);
  const auto loudness = log.all<audio_command::SetLoudness>();
  ASSERT_EQ(loudness.size(), 1U);
  EXPECT_EQ(loudness[0].enabled, 1);
  // The document asks for -5, above the upper limit of -8.
  EXPECT_FLOAT_EQ(loudness[0].target, -8);

  // The mic's meter, as the mixer would write it: fresh, then half a second old.
  auto& meter = *settings[0].meter;
  LevelReadout loud;
  loud.peak_left_db = -6;
  meter.main_long.store(loud);
  meter.time.store(monotonic_now_ns());
  EXPECT_FLOAT_EQ(engine.source_levels(*mic, 0)->peak_left_db, -6);
  // Moves only the time back, by 0.6 s. The stored level is still -6, so the silence expected next
  // can come only from the reading's age.
  meter.time.store(monotonic_now_ns() - 600'000'000);
  EXPECT_EQ(engine.source_levels(*mic, 0), LevelReadout{}) << "a stale reading is silence";
  // An id that no source has gives no reading at all, which differs from the silent reading of a
  // known source.
  EXPECT_FALSE(engine.source_levels(999, 0));

  // After a cut the scene left behind is no longer heard, so the last program list holds Music and
  // not Mic.
  ASSERT_TRUE(engine.start_transition("Songs", transitions::Cut{}, 0));
  EXPECT_EQ(ids_of(log.all<audio_command::SetProgramSet>().back().set),
            (std::vector<SourceId>{*music, kStingerSourceId}));
  // The program is on "Songs" by now, so the mic reaches the vertical meters without being on air
  // in the main mix.
  engine.set_vertical_scene("Talk");
  const auto meters = log.all<audio_command::SetVerticalMeterSet>();
  ASSERT_FALSE(meters.empty());
  EXPECT_EQ(ids_of(meters.back().set), std::vector<SourceId>{*mic});

  // The music leaves the document: the mixer lets it go.
  log.clear();
  (void)engine.apply_engine_graph(doc(R"({"sources":[
    {"id":"wasapi_input_capture","name":"Mic","settings":{}},
    {"id":"scene","name":"Talk","settings":{"items":[{"name":"Mic","id":1}]}}]})"));
  const auto removed = log.all<audio_command::RemoveSource>();
  ASSERT_EQ(removed.size(), 1U);
  EXPECT_EQ(removed[0].key, *music);
  // This document has neither "Songs" nor a current scene, yet the program goes back to the mic in
  // "Talk".
  EXPECT_EQ(ids_of(log.all<audio_command::SetProgramSet>().back().set),
            (std::vector<SourceId>{*mic, kStingerSourceId}));
  // The log was cleared before this apply, so the one command counted here is the new one. It is
  // sent although it carries no configuration, since that is what ends the ducking set earlier.
  ASSERT_EQ(log.all<audio_command::SetDucking>().size(), 1U);
  EXPECT_FALSE(log.all<audio_command::SetDucking>()[0].config) << "no ducking without the document's section";
  EXPECT_EQ(log.all<audio_command::SetLoudness>()[0].enabled, 0);
}

TEST(EngineAudio, TheDocumentsDuckingDepthAndLoudnessAreKeptInBounds) {
  struct Case {
    std::string_view audio;
    std::optional<float> depth;  // none: no ducking sent
    std::optional<float> loudness;
  };
  // Depth is kept within -40 to -3 and loudness within -30 to -8, with values beyond each end and
  // one inside. The two differ on a value that isn't a number: "deep" falls back to a depth of
  // -12, while "loud" leaves the loudness target off.
  const Case cases[] = {
      {R"({"ducking":{"depth_db":-60}})", -40, std::nullopt},
      {R"({"ducking":{"depth_db":0}})", -3, std::nullopt},
      {R"({"ducking":{"depth_db":-20}})", -20, std::nullopt},
      {R"({"ducking":{"depth_db":"deep"}})", -12, std::nullopt},
      {R"({"loudness_lufs":-40})", std::nullopt, -30},
      {R"({"loudness_lufs":-5})", std::nullopt, -8},
      {R"({"loudness_lufs":-14})", std::nullopt, -14},
      {R"({"loudness_lufs":"loud"})", std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    CommandLog log;
    // The function under test needs only the state and a sender, so no engine is started.
    EngineShared shared;
    shared.send_audio = log.sender();
    apply_audio_mix_settings(shared, doc(std::string(R"({"corvalith":{"audio":)") + std::string(c.audio) + "}}"),
                             std::nullopt);
    const auto ducking = log.all<audio_command::SetDucking>();
    const auto loudness = log.all<audio_command::SetLoudness>();
    // Both commands go out in each case, even when the document sets only one of them.
    ASSERT_EQ(ducking.size(), 1U) << c.audio;
    ASSERT_EQ(loudness.size(), 1U) << c.audio;
    EXPECT_EQ(ducking[0].config.has_value(), c.depth.has_value()) << c.audio;
    if (c.depth && ducking[0].config) {
      EXPECT_FLOAT_EQ(ducking[0].config->depth_db, *c.depth) << c.audio;
    }
    EXPECT_EQ(loudness[0].enabled == 1, c.loudness.has_value()) << c.audio;
    if (c.loudness) {
      EXPECT_FLOAT_EQ(loudness[0].target, *c.loudness) << c.audio;
    }
  }
  // A graph voice the document names as music stays music.
  CommandLog log;
  EngineShared shared;
  shared.send_audio = log.sender();
  // Makes "Band" resolve to id 4, which the graph below lists as a voice.
  shared.state.source_ids_by_name.emplace("Band", std::make_pair(SourceId{4}, SourceSpec{spec::Color{}}));
  DuckingConfig graph;
  graph.voices = {4, 5};
  graph.music = {6};
  apply_audio_mix_settings(shared, doc(R"({"corvalith":{"audio":{"ducking":{"music":["Band"]}}}})"), graph);
  const auto sent = log.all<audio_command::SetDucking>();
  ASSERT_TRUE(sent.at(0).config);
  // The document gives music {4} and no voices. Of the graph's voices 4 and 5, the first is
  // already music, so only 5 is added; then the graph's 6 joins the music after the document's 4.
  EXPECT_EQ(sent[0].config->voices, (std::vector<SourceId>{5}));
  EXPECT_EQ(sent[0].config->music, (std::vector<SourceId>{4, 6}));
}

// Builds the state by hand, since the list functions only read it. Outputs 1 and 2 show the camera
// alone, one on the main mix and one on track 6, so both loops have to skip it. Output 3 is an
// ordinary one whose mic must still be heard, which shows that the skip is limited to the outputs
// marked alone.
TEST(EngineAudio, ASourceFramedForAnOutputAloneJoinsNoMix) {
  constexpr SourceId kCamera = 7;
  constexpr SourceId kMic = 8;
  EngineState state;
  state.scenes["Cam alone"] = {SceneItem{.source_id = kCamera}};
  state.scenes["Mic scene"] = {SceneItem{.source_id = kMic}};
  OutputRecord alone;
  alone.canvas.scene = "Cam alone";
  alone.source_alone = true;
  // The record is copied into the map, so changing `alone` afterwards affects only output 2.
  state.outputs.emplace(1, alone);
  alone.canvas.main_track = 6;  // with a mix of its own, still nothing
  state.outputs.emplace(2, alone);
  OutputRecord scene;
  scene.canvas.scene = "Mic scene";
  state.outputs.emplace(3, scene);
  EXPECT_EQ(heard_sources(state), (std::vector<SourceId>{kMic, kStingerSourceId}));
  EXPECT_TRUE(own_mix_sources(state).empty());
}

}  // namespace
}  // namespace corvalith::ziroraraz

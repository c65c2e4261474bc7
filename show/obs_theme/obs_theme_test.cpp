// Putting a theme into OBS and taking it out, against a small OBS behind the
// fake obs-websocket server: what OBS holds afterwards, the rows, the record.
#include "show/obs_theme/obs_theme_apply.hpp"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "base/async/runtime.hpp"
#include "base/json/json.hpp"
#include "engine/designs/builtin_designs.hpp"
#include "engine/designs/designs.hpp"
#include "engine/obs/obs_link_state.hpp"
#include "engine/studio/studio_tools.hpp"
#include "obs/testing/obs_model.hpp"
#include "show/obs_theme/obs_theme_state.hpp"
#include "show/obs_theme/obs_theme_take_out.hpp"
#include "show/obs_theme/put_theme_screen.hpp"
#include "show/obs_theme/theme_plan_proposal.hpp"
#include "show/testing/rig_testing.hpp"
#include "store/db/migrate.hpp"
#include "store/secrets/secret_store.hpp"
#include "store/settings_by_key.hpp"
#include "store/testing/temp_folder.hpp"

namespace corvalith::show {
namespace {

using core::ThemeStepStatus;
using obs::testing::FakeObs;
using obs::testing::ModelInput;
using obs::testing::ModelItem;
using obs::testing::ModelScene;
using obs::testing::ModelState;
using obs::testing::ObsModel;
using obs::testing::without_ids;

constexpr std::string_view kNeonId = "builtin.neon";
// What plan_of's prefix and the screen names from neon() give together. The tests spell the result
// out so that a change in how scenes are named shows up.
constexpr std::string_view kStarting = "Neon \u00b7 Starting Soon";
constexpr std::string_view kBrb = "Neon \u00b7 Be Right Back";

core::Scene screen(std::string key, std::string name) { return {std::move(key), std::move(name), 1920, 1080, {}, {}}; }

// Three screens and no alert design; the alert test fills that in on its own copy.
core::Design neon() {
  core::Design d;
  d.id = std::string(kNeonId);
  d.name = "Neon";
  d.built_in = true;
  d.content = core::ThemeContent{
      {screen("starting_soon", "Starting Soon"), screen("in_game", "In Game"), screen("brb", "Be Right Back")},
      std::nullopt};
  return d;
}

// Gameplay: a camera, the user's logo, an old alert page and the mic.
// Just Chatting: the camera.
ModelState users_obs() {
  ModelState s;
  // Items run from the bottom to the top, and the tests reach them by place: 0 the camera, 1 the
  // logo, 2 the alert page, 3 the mic.
  s.scenes = {ModelScene{"Gameplay", {{0, "Cam", true}, {0, "Logo", true}, {0, "Alerts Page", true}, {0, "Mic", true}}},
              ModelScene{"Just Chatting", {{0, "Cam", true}}}};
  // Desktop Audio is an input that sits in no scene, as OBS's global audio devices do.
  s.inputs = {{"Cam", ModelInput{"v4l2_input"}},
              {"Logo", ModelInput{"image_source"}},
              {"Alerts Page", ModelInput{"browser_source", json::Value{{"url", "https://streamelements.com/overlay/x"}}}},
              {"Mic", ModelInput{"pulse_input_capture"}},
              {"Desktop Audio", ModelInput{"pulse_output_capture"}}};
  s.program = "Gameplay";
  return s;
}

// One screen of each kind: a new scene with nothing under it, an existing scene whose old pictures
// are replaced, and a new scene with one of the user's under it. Hence a full put makes two scenes
// but three pages.
core::ThemePlan plan_of(bool mics) {
  core::ThemePlan p;
  p.prefix = "Neon \u00b7 ";
  p.screens = {{"starting_soon", core::place::New{}, std::nullopt, core::ScreenRole::Starting},
               {"in_game", core::place::Replace{"Gameplay"}, std::nullopt, core::ScreenRole::Live},
               {"brb", core::place::New{}, std::string("Just Chatting"), core::ScreenRole::Brb}};
  p.switch_to_starting = true;
  p.alert_style = false;
  p.mic_on_breaks = mics;
  return p;
}

// The pointer goes into the given state, so the state must be a named variable that outlives its
// use. Null when no scene has that name.
const ModelScene* scene_of(const ModelState& s, std::string_view name) {
  for (const auto& scene : s.scenes) {
    if (scene.name == name) return &scene;
  }
  return nullptr;
}

// The model holds what OBS has and the fake server answers from it, so a test can change the model
// directly and then look at what the program did to it.
class ObsThemeTest : public testing::RigFixture {
 protected:
  void SetUp() override {
    RigFixture::SetUp();
    engine_->builtin_designs().replace({neon()});
    point_obs_at(fake_.port());
  }
  // The outer value() unwraps the wait for the task; the engine's own result is handed on, so that
  // tests can check refusals too.
  engine::EngineResult<core::ObsThemeResult> put(std::optional<core::ThemePlan> plan) {
    return async::block_on(runtime_.executor(), obs_theme_apply(engine_, std::string(kNeonId), std::move(plan)))
        .value();
  }
  engine::EngineResult<core::ObsThemeResult> take_out() {
    return async::block_on(runtime_.executor(), obs_theme_take_out(engine_)).value();
  }
  // The store's result is unwrapped here, so an empty optional means there is no record, not that
  // loading failed.
  std::optional<core::ObsTheme> record() { return run(obs_theme_state(*engine_)).value(); }

  // Declared before the fake server, which takes its handler when it is built and is destroyed
  // before the model it answers from.
  ObsModel obs_{users_obs()};
  FakeObs fake_{obs_.handler()};
};

TEST_F(ObsThemeTest, APutThenATakeOutLeavesObsAsItWas) {
  // Ids are left out on both sides, because the comparison is about scenes, sources and their
  // order and not about how OBS numbers its items.
  const ModelState before = without_ids(obs_.state());
  auto result = put(plan_of(true));
  ASSERT_TRUE(result.has_value()) << engine::to_text(result.error());

  std::vector<std::pair<std::string, ThemeStepStatus>> ids;
  for (const auto& s : result->steps) ids.emplace_back(s.id, s.status);
  // Rows come in the order of the work: the screens as the plan lists them, the roles, then the
  // switch. The mics have no row of their own here, and there is none for the old widgets or the
  // alerts, which this plan doesn't ask for.
  const std::vector<std::pair<std::string, ThemeStepStatus>> want_ids = {
      {"screen.starting_soon", ThemeStepStatus::Done}, {"screen.in_game", ThemeStepStatus::Done},
      {"screen.brb", ThemeStepStatus::Done},           {"roles", ThemeStepStatus::Done},
      {"switch", ThemeStepStatus::Done}};
  EXPECT_EQ(ids, want_ids);
  EXPECT_EQ(result->steps[0].detail, "In the scene \"" + std::string(kStarting) + "\", with your mic.");
  // The two are the logo and the alert page. The camera and the mic in the same scene aren't
  // counted and stay on.
  EXPECT_EQ(result->steps[1].detail, "On top of \"Gameplay\", 2 old sources hidden.");
  EXPECT_EQ(result->steps[2].detail,
            "In the scene \"" + std::string(kBrb) + "\", with \"Just Chatting\" under it, with your mic.");
  EXPECT_EQ(result->steps[3].detail, "Start show uses 3 of them.");

  const ModelState during = obs_.state();
  EXPECT_EQ(during.program, std::string(kStarting));
  const auto* gameplay = scene_of(during, "Gameplay");
  ASSERT_NE(gameplay, nullptr);
  // The four from users_obs and the theme's page.
  ASSERT_EQ(gameplay->items.size(), 5u);
  EXPECT_EQ(gameplay->items.back().source, "Corvalith: In Game (Neon)");  // on top
  EXPECT_FALSE(gameplay->items[1].enabled);                             // the logo
  EXPECT_FALSE(gameplay->items[2].enabled);                             // the old page
  EXPECT_TRUE(gameplay->items[0].enabled);                              // the camera stays
  const auto* brb = scene_of(during, kBrb);
  ASSERT_NE(brb, nullptr);
  // From the bottom up: the mic, then the user's scene, then the page over both. In another order
  // the user's scene would cover the page.
  std::vector<std::string> brb_sources;
  for (const auto& i : brb->items) brb_sources.push_back(i.source);
  EXPECT_EQ(brb_sources, (std::vector<std::string>{"Mic", "Just Chatting", "Corvalith: Be Right Back (Neon)"}));
  // The starting and live scenes are kept with the show, the break scene with the studio's scenes,
  // so the roles are looked up in two places.
  EXPECT_EQ(engine_->studio().show().starting_scene, std::string(kStarting));
  EXPECT_EQ(engine_->studio().show().live_scene, "Gameplay");
  EXPECT_EQ(engine_->studio().scenes().brb_scene, std::string(kBrb));
  EXPECT_EQ(obs_.transforms().size(), 3u);  // each new page fitted once

  ASSERT_TRUE(result->applied.has_value());
  ASSERT_EQ(result->applied->screens.size(), 3u);
  for (const auto& s : result->applied->screens) EXPECT_EQ(s.found, true) << s.key;

  auto out = take_out();
  ASSERT_TRUE(out.has_value()) << engine::to_text(out.error());
  // Two rows, OBS and the roles; this put didn't change the alert look, so no third one comes.
  ASSERT_EQ(out->steps.size(), 2u);
  // Three screens but two scenes, because the in-game page went into the user's own "Gameplay",
  // which must not be removed.
  EXPECT_EQ(out->steps[0].detail, "Took out 2 scenes and Corvalith's sources.");
  EXPECT_EQ(out->steps[1].status, ThemeStepStatus::Done);
  EXPECT_FALSE(out->applied.has_value());
  EXPECT_EQ(without_ids(obs_.state()), before);
  EXPECT_FALSE(record().has_value());
  // The show had no role scenes before the put, so going back means none again and not the theme's
  // names left behind.
  EXPECT_EQ(engine_->studio().show().starting_scene, std::nullopt);
  EXPECT_EQ(engine_->studio().show().live_scene, std::nullopt);
  EXPECT_EQ(engine_->studio().scenes().brb_scene, std::nullopt);

  // The first take-out deleted the record, so a second one ends there with an error of its own
  // instead of doing nothing quietly.
  auto again = take_out();
  ASSERT_FALSE(again.has_value());
  const auto* missing = again.error().as<engine::EngineError::NotFoundRecord>();
  ASSERT_NE(missing, nullptr);
  EXPECT_EQ(missing->code, "no_theme_in_obs");
}

// Three puts in a row, the last under a new theme name, followed by a single take-out that has to
// undo all of them.
TEST_F(ObsThemeTest, ASecondPutReusesWhatTheFirstMadeAndFollowsARename) {
  ASSERT_TRUE(put(plan_of(false)).has_value());
  const auto first = record();
  ASSERT_TRUE(first.has_value());
  const ModelState once = without_ids(obs_.state());

  auto again = put(plan_of(false));
  ASSERT_TRUE(again.has_value());
  EXPECT_EQ(without_ids(obs_.state()).scenes, once.scenes);
  EXPECT_EQ(again->steps[0].detail, "In the scene \"" + std::string(kStarting) + "\".");
  EXPECT_EQ(obs_.transforms().size(), 3u);  // nothing new to fit
  const auto second = record();
  // The second put found these scenes and inputs already in OBS. They must still count as made by
  // the theme, or the take-out would leave them there.
  EXPECT_EQ(second->made_scenes, first->made_scenes);
  EXPECT_EQ(second->made_inputs, first->made_inputs);
  EXPECT_EQ(second->roles_before, first->roles_before);
  // At the second put OBS was showing the theme's starting scene. The record has to keep the scene
  // from before the first put, or the take-out would have no scene of the user's to return to.
  EXPECT_EQ(second->scene_before, std::string("Gameplay"));

  // The theme's new name reaches the scenes it made and the browser sources.
  auto renamed = neon();
  renamed.name = "Neon Nights";
  engine_->builtin_designs().replace({renamed});
  auto plan = plan_of(false);
  // The scene names come from the plan's prefix and the source names from the theme's name, so
  // both have to change for the rename to reach everything.
  plan.prefix = "Neon Nights \u00b7 ";
  auto third = put(plan);
  ASSERT_TRUE(third.has_value()) << engine::to_text(third.error());
  const ModelState now = obs_.state();
  EXPECT_NE(scene_of(now, "Neon Nights \u00b7 Starting Soon"), nullptr);
  // The old name is gone, so the scene was renamed and not made a second time beside the first.
  EXPECT_EQ(scene_of(now, kStarting), nullptr);
  EXPECT_TRUE(now.inputs.contains("Corvalith: Starting Soon (Neon Nights)"));
  EXPECT_FALSE(now.inputs.contains("Corvalith: Starting Soon (Neon)"));
  const auto after = record();
  // The take-out removes inputs by the names in the record, so the record has to follow the
  // rename; with the old name the input would be missed.
  EXPECT_TRUE(std::find(after->made_inputs.begin(), after->made_inputs.end(),
                        "Corvalith: Starting Soon (Neon Nights)") != after->made_inputs.end());
  ASSERT_TRUE(take_out().has_value());
  EXPECT_EQ(without_ids(obs_.state()).scenes, without_ids(users_obs()).scenes);
  EXPECT_EQ(without_ids(obs_.state()).inputs, users_obs().inputs);
}

// Each page is made and then refused its size and place, so the screens fail at a point where OBS
// has already been changed.
TEST_F(ObsThemeTest, APutThatFailsHalfWayKeepsTheRowsAndWhatItMade) {
  obs_.refuse("SetSceneItemTransform");  // every new page fails after it was made
  auto result = put(plan_of(false));
  ASSERT_TRUE(result.has_value());
  // The rows of the other steps aren't looked at, since they don't depend on the refused request
  // in the same way.
  for (const auto& s : result->steps) {
    if (s.id.starts_with("screen.")) {
      EXPECT_EQ(s.status, ThemeStepStatus::Failed) << s.id;
    }
  }
  EXPECT_TRUE(result->steps[0].detail.starts_with("OBS answered with an error: ")) << result->steps[0].detail;
  const auto kept = record();
  ASSERT_TRUE(kept.has_value());
  // Just the two new scenes: the in-game screen uses "Gameplay", which is the user's.
  EXPECT_EQ(kept->made_scenes, (std::vector<std::string>{std::string(kStarting), std::string(kBrb)}));
  EXPECT_EQ(kept->hidden.size(), 2u);  // the replaced scene's old sources
  EXPECT_EQ(kept->made_inputs.size(), 3u);  // written down as soon as OBS made them
  // A screen is listed as put in after its page is finished, while the scenes, the inputs and the
  // hidden sources are recorded although their screen failed.
  EXPECT_TRUE(kept->screens.empty());
  // OBS answers normally again, and the record of the failed put alone has to be enough to bring
  // back the user's scenes.
  obs_.clear_refusals();
  ASSERT_TRUE(take_out().has_value());
  EXPECT_EQ(without_ids(obs_.state()), without_ids(users_obs()));
}

// A plan asks for a new scene, but the user already has one by that very name. The page then goes
// into that scene, which stays the user's.
TEST_F(ObsThemeTest, ANewScreenWhoseNameOBSHasGoesOnTopOfTheUsersScene) {
  ModelState theirs = users_obs();
  theirs.scenes.push_back(ModelScene{std::string(kStarting), {{0, "Cam", true}}});
  obs_.reset(theirs);
  auto plan = plan_of(false);
  // Keeps the starting screen alone, so the first row and the one recorded input belong to it.
  plan.screens.resize(1);
  auto result = put(plan);
  ASSERT_TRUE(result.has_value());
  EXPECT_EQ(result->steps[0].detail, "On top of \"" + std::string(kStarting) + "\".");
  const auto kept = record();
  // Were the scene listed here, the take-out would delete it together with the user's camera item.
  EXPECT_TRUE(kept->made_scenes.empty());
  EXPECT_EQ(kept->made_inputs, (std::vector<std::string>{"Corvalith: Starting Soon (Neon)"}));
  ASSERT_TRUE(take_out().has_value());
  const ModelState now = obs_.state();
  const auto* users = scene_of(now, kStarting);
  ASSERT_NE(users, nullptr);
  // The page is gone and the camera item the user had is still there.
  ASSERT_EQ(users->items.size(), 1u);
  EXPECT_EQ(users->items[0].source, "Cam");
}

// Each case changes one thing in a plan that otherwise fits, and the message has to name the place
// of the change, counting screens from 0.
TEST_F(ObsThemeTest, PlansThatDontFitAreRefusedBeforeOBSChanges) {
  struct Case {
    std::function<void(core::ThemePlan&)> change;
    std::string_view message;
  };
  // The prefix is one letter over its limit of 40. In the role case, screen 1 already has the live
  // job, so the second claim, on screen 2, is the one refused.
  const Case cases[] = {
      {[](core::ThemePlan& p) { p.prefix = std::string(41, 'x'); }, "prefix: up to 40 letters, on one line."},
      {[](core::ThemePlan& p) { p.screens[0].key = "outro"; }, "screens.0.key: this theme has no screen \"outro\"."},
      {[](core::ThemePlan& p) { p.screens[1].place = core::place::OnTop{"Nowhere"}; },
       "screens.1.place: OBS has no scene called \"Nowhere\"."},
      {[](core::ThemePlan& p) { p.screens[2].role = core::ScreenRole::Live; },
       "screens.2.role: only one screen can be used for each job."},
      {[](core::ThemePlan& p) { p.screens[2].under = "Ghost"; },
       "screens.2.under: OBS has no scene or source called \"Ghost\"."},
  };
  // Taken with its ids, since a refused plan must not change even an item's number.
  const ModelState before = obs_.state();
  for (const auto& c : cases) {
    // A fresh plan for each case, so that no earlier change can cause the message.
    auto plan = plan_of(false);
    c.change(plan);
    auto result = put(plan);
    ASSERT_FALSE(result.has_value()) << c.message;
    EXPECT_EQ(engine::to_text(result.error()), c.message);
  }
  EXPECT_EQ(obs_.state(), before);
  EXPECT_FALSE(record().has_value());
}

// The put moves OBS to the theme's starting scene, so a stream started afterwards is on a scene
// the take-out would remove.
TEST_F(ObsThemeTest, TakingOutWhileLiveOnAThemeSceneIsRefused) {
  ASSERT_TRUE(put(plan_of(false)).has_value());
  // Set after the put and not before: a put during a stream leaves OBS on the user's scene, and
  // then there would be nothing to refuse.
  obs_.set_streaming(true);
  const ModelState during = obs_.state();
  auto out = take_out();
  ASSERT_FALSE(out.has_value());
  const auto* refusal = out.error().as<engine::EngineError::Record>();
  ASSERT_NE(refusal, nullptr);
  EXPECT_EQ(refusal->record.code, "theme_on_air");
  EXPECT_EQ(refusal->record.message, "You're live on \"" + std::string(kStarting) + "\", one of the theme's scenes.");
  // The refusal comes before the first change, so the hidden sources are still hidden and the
  // pages still there.
  EXPECT_EQ(obs_.state(), during);
  // The record has to survive the refusal, as the user is told to take the theme out later.
  EXPECT_TRUE(record().has_value());
}

// The test holds the lock itself, as another put or take-out would, and watches that a put neither
// finishes nor speaks to OBS until it is let go.
TEST_F(ObsThemeTest, ASecondPutWaitsForTheThemeLock) {
  auto locking = engine_->obs_link().theme_lock.lock();
  auto guard = run(std::move(locking));
  std::atomic<bool> done = false;
  // The engine and the flag are passed as parameters and not captured: a coroutine keeps its
  // parameters, but captures would live in the lambda, which is gone once this statement ends.
  async::spawn(runtime_.executor(), "theme put", [](engine::EngineRef e, std::atomic<bool>& d) -> async::Task<void> {
    auto applying = obs_theme_apply(e, std::string(kNeonId), plan_of(false));
    (void)co_await std::move(applying);
    d = true;
  }(engine_, done));
  // Long enough for a put that ignored the lock to show itself, either by finishing or by a
  // request to OBS.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_FALSE(done);
  // Shows that the lock is taken before OBS is asked for anything, and not just before it is
  // changed.
  EXPECT_TRUE(fake_.requests().empty());
  guard.unlock();
  // Up to 200 times 50 ms, so ten seconds at most. The task writes to a flag on this stack, which
  // is one more reason to wait for it here.
  for (int i = 0; i < 200 && !done; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_TRUE(done);
  EXPECT_TRUE(record().has_value());
}

TEST_F(ObsThemeTest, TheThemesAlertLookGoesBackUnlessTheUserPickedAnother) {
  // The look the theme brings has to exist as a design of its own, so both are put among the
  // built-in ones.
  core::Design glow;
  glow.id = "builtin.glow";
  glow.name = "Glow";
  glow.built_in = true;
  glow.content = core::AlertContent{};
  auto theme = neon();
  std::get<core::ThemeContent>(theme.content).alert_design = glow.id;
  engine_->builtin_designs().replace({theme, glow});

  // Both rounds begin and end without an active alert design, so the second one starts from the
  // same place as the first.
  for (const bool user_picks_another : {false, true}) {
    auto plan = plan_of(false);
    plan.alert_style = true;
    auto result = put(plan);
    ASSERT_TRUE(result.has_value()) << engine::to_text(result.error());
    const auto alerts = std::find_if(result->steps.begin(), result->steps.end(),
                                     [](const core::ThemeStep& s) { return s.id == "alerts"; });
    ASSERT_NE(alerts, result->steps.end());
    EXPECT_EQ(alerts->detail, "Alerts play with Neon's look.");
    EXPECT_EQ(run(engine::read_active_alert_design(*engine_)).value(), glow.id);
    // Picking no look at all is a choice too: it differs from the theme's, so the take-out has to
    // leave it.
    if (user_picks_another) run(engine::set_active_alert_design(engine_, std::nullopt)).value();

    auto out = take_out();
    ASSERT_TRUE(out.has_value());
    const bool gave_back = std::any_of(out->steps.begin(), out->steps.end(),
                                       [](const core::ThemeStep& s) { return s.id == "alerts"; });
    // The active look is none after both rounds, once because it was given back and once because
    // the user chose it. The row is what tells the two apart.
    EXPECT_EQ(gave_back, !user_picks_another);
    EXPECT_EQ(run(engine::read_active_alert_design(*engine_)).value(), std::nullopt);
  }
}

TEST_F(ObsThemeTest, OldWidgetsAreHiddenOnceAndShownAgainOnTheWayOut) {
  auto plan = plan_of(false);
  // A new scene for the in-game screen, so "Gameplay" isn't replaced and the alert page is hidden
  // by hide_old alone.
  plan.screens[1].place = core::place::New{};
  plan.hide_old = {"Alerts Page"};
  // Gives the end of that result's steps when it has no row for old widgets, so it is compared
  // with the end of the same result.
  const auto row = [](const core::ObsThemeResult& r) {
    return std::find_if(r.steps.begin(), r.steps.end(), [](const core::ThemeStep& s) { return s.id == "old"; });
  };
  auto first = put(plan);
  ASSERT_TRUE(first.has_value());
  ASSERT_NE(row(*first), first->steps.end());
  EXPECT_EQ(row(*first)->detail, "Hid 1 (not deleted).");
  const ModelState during = obs_.state();
  EXPECT_FALSE(scene_of(during, "Gameplay")->items[2].enabled);
  // The input must still exist, since hiding turns off the item in the scene and leaves the source
  // with its settings.
  EXPECT_TRUE(during.inputs.contains("Alerts Page"));
  auto second = put(plan);
  ASSERT_TRUE(second.has_value());
  // The second put finds the page hidden already. It must still be in the record as hidden by the
  // theme, which the take-out below shows by turning it on again.
  EXPECT_EQ(row(*second)->detail, "Already hidden.");
  ASSERT_TRUE(take_out().has_value());
  EXPECT_EQ(without_ids(obs_.state()), without_ids(users_obs()));

  // With nothing to hide the row is left out altogether, instead of saying that 0 were hidden.
  plan.hide_old.clear();
  auto none = put(plan);
  ASSERT_TRUE(none.has_value());
  EXPECT_EQ(row(*none), none->steps.end());
}

// Being live doesn't stop a put or a take-out as such; it stops the switch to the starting scene,
// and a take-out just while OBS shows one of the theme's scenes.
TEST_F(ObsThemeTest, WhileOBSStreamsItStaysOnItsSceneAndATakeOutOfTheUsersSceneGoesOn) {
  obs_.set_streaming(true);
  auto result = put(plan_of(false));
  ASSERT_TRUE(result.has_value());
  ASSERT_EQ(result->steps.back().id, "switch");
  // Skipped and not failed: the screens and the roles are in place, and OBS stays where the
  // viewers are.
  EXPECT_EQ(result->steps.back().status, ThemeStepStatus::Skipped);
  EXPECT_EQ(result->steps.back().detail, "You're live, so OBS stays on the scene it's on.");
  EXPECT_EQ(obs_.state().program, "Gameplay");
  auto out = take_out();  // live on a scene of the user's own
  ASSERT_TRUE(out.has_value()) << engine::to_text(out.error());
  EXPECT_EQ(without_ids(obs_.state()), without_ids(users_obs()));
}

TEST_F(ObsThemeTest, TheProposalGuessesFromOBSAndCarriesTheEarlierPutOver) {
  const auto proposal = async::block_on(runtime_.executor(), design_obs_plan(engine_, std::string(kNeonId))).value();
  ASSERT_TRUE(proposal.has_value()) << engine::to_text(proposal.error());
  // The whole text is compared, so the order of the fields counts as well as their values. The
  // proposal lays the in-game page over "Gameplay", finds "Cam" as the camera and lists the alert
  // page as an old widget with the scene it is in.
  EXPECT_EQ(json::to_text(*proposal),
            R"({"plan":{"prefix":"Neon · ","screens":[)"
            R"({"key":"starting_soon","place":{"kind":"new"},"under":null,"role":"starting"},)"
            R"({"key":"in_game","place":{"kind":"new"},"under":"Gameplay","role":"live"},)"
            R"({"key":"brb","place":{"kind":"new"},"under":null,"role":"brb"}],"switch_to_starting":true,)"
            R"("hide_old":["Alerts Page"],"alert_style":true,"mic_on_breaks":false},)"
            R"("screens":[{"key":"starting_soon","name":"Starting Soon"},{"key":"in_game","name":"In Game"},)"
            R"({"key":"brb","name":"Be Right Back"}],"obs_scenes":["Gameplay","Just Chatting"],"obs_cameras":["Cam"],)"
            R"("old_widgets":[{"source":"Alerts Page","vendor":"StreamElements","scenes":["Gameplay"]}],"applied":null})");

  auto plan = plan_of(false);
  plan.screens.pop_back();  // brb left out of this put
  ASSERT_TRUE(put(plan).has_value());
  const auto after = async::block_on(runtime_.executor(), design_obs_plan(engine_, std::string(kNeonId))).value();
  ASSERT_TRUE(after.has_value());
  // The theme has three screens, so the proposal lists all three although the last put had two.
  // The one left out comes back as skipped, so putting the proposal in again doesn't add it.
  ASSERT_EQ(after->plan.screens.size(), 3u);
  EXPECT_EQ(after->plan.screens[1], plan.screens[1]);  // Replace "Gameplay", as put
  EXPECT_TRUE(std::holds_alternative<core::place::Skip>(after->plan.screens[2].place));
  // Replacing "Gameplay" already hid the alert page, so it isn't proposed for hiding a second
  // time.
  EXPECT_TRUE(after->plan.hide_old.empty());
  ASSERT_TRUE(after->applied.has_value());
  EXPECT_EQ(after->applied->screens.size(), 2u);
}

TEST(ThemeScreenNames, TheOverlayNameIsCutToSixtyThenTrimmed) {
  // Twenty characters in all, well within the limit, so nothing is cut.
  EXPECT_EQ(theme_overlay_name("Starting Soon", "Neon"), "Starting Soon (Neon)");
  // 59 characters, a blank at the cut: trimmed away.
  const std::string long_scene(59, 's');
  // The full name would be 59 letters and " (Neon)", 66 characters. The cut at 60 keeps the
  // letters and the blank after them, and the trim takes the blank away.
  EXPECT_EQ(theme_overlay_name(long_scene, "Neon"), long_scene);
}

// One run of the program's engine on a data folder, as a start makes it.
struct EngineRun {
  // When the database can't be opened the engine stays null, and each user of this struct has to
  // check for that before running anything.
  explicit EngineRun(const std::filesystem::path& folder) {
    auto db = store::migrate_database(folder);
    if (!db) return;
    engine = std::make_shared<engine::Engine>(
        engine::EngineParts{runtime.executor(), std::make_shared<store::Database>(std::move(*db)), folder,
                            engine::EnvConfig{}, std::make_shared<store::MemorySecrets>(), engine::SettingsState{},
                            nullptr});
    // The theme lives in memory and not in the folder, so each run has to set it again for the put
    // and the take-out to find it.
    engine->builtin_designs().replace({neon()});
  }
  template <class T>
  T run(async::Task<T> task) {
    return std::move(*async::block_on(runtime.executor(), std::move(task)));
  }
  // Declared before the engine, which takes its executor, and so destroyed after it.
  async::Runtime runtime{async::RuntimeOptions{.workers = 2, .blocking_threads = 2}};
  engine::EngineRef engine;
};

// The child: the link pointed at the fake OBS, then the put. It ends only when
// the put does, which the test never lets happen.
[[noreturn]] void put_in_child(const std::filesystem::path& folder, int port_pipe) {
  // The kernel kills the child when the parent dies, so a test that is stopped halfway leaves no
  // process waiting for an OBS that is gone.
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  std::uint16_t port = 0;
  // Waits until the parent writes the port, which it doesn't know before the fork because the fake
  // server is started afterwards. The exit codes 2, 3 and 4 tell the steps apart in the status the
  // parent prints.
  if (read(port_pipe, &port, sizeof port) != sizeof port) _exit(2);
  EngineRun program(folder);
  if (!program.engine) _exit(3);
  // The link is saved in the folder and not just set in memory, so the engine of the next start
  // finds the same OBS by itself.
  auto saving = engine::run_blocking(*program.engine, [port](store::Database& db) {
    return store::upsert_setting(db, "obs", R"({"host":"127.0.0.1","port":)" + std::to_string(port) +
                                                R"(,"manual":true})");
  });
  if (!program.run(std::move(saving))) _exit(4);
  (void)program.run(obs_theme_apply(program.engine, std::string(kNeonId), plan_of(true)));
  // Reached when the put ended by itself, which the parent reports as a failure. _exit leaves out
  // the exit handlers copied from the parent's process.
  _exit(0);
}

// Killed with SIGKILL while it waits for OBS in the middle of the second screen
// (its first scene and page made, the replaced scene's pictures hidden), the
// program finds the put's record at its next start and takes it all out.
TEST(ObsThemeKilled, APutKilledHalfWayIsTakenOutAtTheNextStart) {
  store::testing::TempFolder folder;
  {
    // The database is set up and closed again inside this block, so no open connection is carried
    // over the fork.
    auto db = store::migrate_database(folder.path());
    ASSERT_TRUE(db) << store::to_text(db.error());
  }
  // Carries the fake server's port from the parent to the child.
  int ports[2];
  ASSERT_EQ(pipe(ports), 0);
  // Forked before this process has a thread of its own: the child starts clean.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) put_in_child(folder.path(), ports[0]);
  close(ports[0]);

  // The model and the server come after the fork, since the server needs threads and a fork copies
  // just the thread that calls it.
  ObsModel obs(users_obs());
  std::atomic<int> inputs_asked = 0;
  std::atomic<bool> killed = false;
  FakeObs fake([&](const std::string& type, const json::Value& data) {
    // The first CreateInput is the starting screen's page and the second the in-game one. By then
    // the old pictures of "Gameplay" are hidden, but the new page isn't there yet.
    if (type == "CreateInput" && ++inputs_asked == 2) {
      killed = true;
      ::kill(child, SIGKILL);  // before OBS makes it: the program dies waiting
      // Waits for the child's death but, with WNOWAIT, leaves its status in place, so that the
      // waitpid in the test body can still collect it.
      siginfo_t info{};
      ::waitid(P_PID, static_cast<id_t>(child), &info, WEXITED | WNOWAIT);  // dead before any answer
      // The request isn't passed to the model, so the second page is never made.
      return obs::testing::FakeReply{};
    }
    return obs.handler()(type, data);
  });
  const std::uint16_t port = fake.port();
  // From here on the child runs. The server is already listening, so the put can't come too early.
  ASSERT_EQ(write(ports[1], &port, sizeof port), static_cast<ssize_t>(sizeof port));
  close(ports[1]);
  int status = 0;
  // Returns when the child has ended, whether by the signal from the handler or by an exit of its
  // own.
  ASSERT_EQ(waitpid(child, &status, 0), child);
  // Checked before the signal, because a child that gave up early shows its exit code in this
  // message.
  ASSERT_TRUE(killed.load()) << "the put ended by itself, status " << status;
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;

  // The model lives in the parent, so it holds what OBS is left with after the program's death.
  const ModelState left = obs.state();
  ASSERT_NE(scene_of(left, kStarting), nullptr) << "the first screen was put in";
  ASSERT_FALSE(scene_of(left, "Gameplay")->items[1].enabled) << "the logo was hidden";

  // A new engine on the same folder knows nothing of the put except what the killed process had
  // written to disk.
  EngineRun next(folder.path());
  ASSERT_NE(next.engine, nullptr);
  auto stored = next.run(obs_theme_state(*next.engine));
  ASSERT_TRUE(stored.has_value()) << engine::to_text(stored.error());
  ASSERT_TRUE(stored->has_value()) << "no record of the put";
  // The put was killed long before its end, so this record has to have been written along the way.
  EXPECT_EQ((*stored)->made_scenes, std::vector<std::string>{std::string(kStarting)});
  // The second page was asked for but not made, and it isn't recorded either.
  EXPECT_EQ((*stored)->made_inputs, std::vector<std::string>{"Corvalith: Starting Soon (Neon)"});
  // The two pictures hidden in "Gameplay" are in the record although the page to cover them never
  // came. Without them the take-out couldn't turn them on again.
  EXPECT_EQ((*stored)->hidden.size(), 2u);

  // The fake server is still running on the port saved in the folder, so the new engine reaches
  // the same OBS.
  auto out = next.run(obs_theme_take_out(next.engine));
  ASSERT_TRUE(out.has_value()) << engine::to_text(out.error());
  // Taking out half a put counts as done: what the put didn't get to isn't missed, and OBS ends as
  // the user had it.
  EXPECT_EQ(out->steps[0].detail, "Took out 1 scene and Corvalith's sources.");
  EXPECT_EQ(without_ids(obs.state()), without_ids(users_obs()));
  auto after = next.run(obs_theme_state(*next.engine));
  ASSERT_TRUE(after.has_value());
  EXPECT_FALSE(after->has_value());
}

}  // namespace
}  // namespace corvalith::show

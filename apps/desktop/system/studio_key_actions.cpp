/*
 * Runs a key's action text against the Studio. run_studio_key_action sorts the text in a fixed
 * order: releasing holds, push-to-hold keys, push-to-talk and push-to-mute, then, on presses only,
 * the table of plain names, mute toggles and the other prefixes. The Press it builds carries the
 * engine and the epoch, and the helpers take it by reference, so they must be awaited before that
 * frame ends. Helpers that read the Studio's state first check the epoch again before they send a
 * command. A text that matches nothing ends as a success without effect.
 */
#include "apps/desktop/system/studio_key_actions.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <functional>
#include <optional>
#include <utility>

#include "base/json/json.hpp"
#include "base/log.hpp"
#include "engine/studio_host/held_put_back.hpp"
#include "engine/studio_host/outputs/studio_recording.hpp"
#include "engine/studio_host/outputs/studio_virtual_camera.hpp"
#include "engine/studio_host/reads/studio_stats_view.hpp"
#include "engine/studio_host/studio_commands.hpp"
#include "show/rig/scene_item_tree.hpp"
#include "show/sequence/show_keys.hpp"

namespace corvalith::desktop {

namespace {

namespace cmd = studio::command;
using Done = engine::EngineResult<void>;

constexpr base::LogTarget kLog{"corvalith::studio_keys"};
// The names tried run from "Vertical" to "Vertical 10".
constexpr int kVerticalNames = 10;

// A missing member, or a v that is no object, gives a shared null, so calls can be nested without
// checks. Otherwise the reference points into v, which must outlive it.
const json::Value& member(const json::Value& v, std::string_view name) {
  static const json::Value kNull;
  if (!v.is_object()) return kNull;
  auto it = v.find(name);
  return it == v.end() ? kNull : *it;
}

// A missing member, or one of another type, is not true.
bool is_true(const json::Value& v) { return v.is_boolean() && v.get<bool>(); }

// An empty answer also stands for a missing member or one of another type.
std::string text_of(const json::Value& v) { return v.is_string() ? v.get<std::string>() : std::string(); }

// The Studio's statistics name the recording "recording"; "record" is read too.
const json::Value& record_member(const json::Value& stats) {
  const auto& record = member(stats, "record");
  return record.is_object() ? record : member(stats, "recording");
}

// Keeps the error and lets the value go, since a key action reports only success or failure.
template <class T>
Done dropped(engine::EngineResult<T> r) {
  if (!r) return std::unexpected(std::move(r.error()));
  return {};
}

// One key press's run: the Studio it was sent for is still the current one.
struct Press {
  StudioKeyRun run;
  std::uint64_t epoch;
  // The published epoch can change while a helper is suspended, so an answer read before that may
  // describe a Studio that is gone.
  bool current() const { return epoch == run.published->load(std::memory_order_acquire); }
  const engine::Engine& engine() const { return *run.engine; }
};

async::Task<Done> command(const Press& p, studio::StudioCommand c) {
  auto running = engine::run_studio_command(p.engine(), std::move(c));
  co_return dropped(co_await std::move(running));
}

using Read = async::Task<engine::EngineResult<json::Value>>;

Read stats(const Press& p) { return engine::studio_stats(p.engine()); }
Read studio_state(const Press& p) { return engine::run_studio_command(p.engine(), cmd::ScenesState{}); }

enum class Want : std::uint8_t { Toggle, On, Off };

// Reads the state, then switches only when it isn't already as wanted.
async::Task<Done> switch_output(const Press& p, Want want, std::function<bool(const json::Value&)> is_on,
                                std::function<async::Task<Done>(bool)> set) {
  // is_on and set were taken by value, so they live in this coroutine's frame through the waits.
  auto reading = stats(p);
  auto doc = co_await std::move(reading);
  if (!doc) co_return std::unexpected(std::move(doc.error()));
  if (!p.current()) co_return Done{};
  const bool on = is_on(*doc);
  // Toggle with the output on gives target false and switches it off; On with it already on gives
  // a target equal to on, and nothing is sent.
  const bool target = want == Want::Toggle ? !on : want == Want::On;
  if (target == on) co_return Done{};
  auto setting = set(target);
  co_return co_await std::move(setting);
}

async::Task<Done> set_recording(const engine::Engine& e, bool on) {
  auto setting = engine::studio_set_recording(e, on);
  co_return dropped(co_await std::move(setting));
}
async::Task<Done> set_replay(const engine::Engine& e, bool on) {
  auto setting = engine::studio_set_replay_buffer(e, on);
  co_return dropped(co_await std::move(setting));
}
async::Task<Done> set_camera(const engine::Engine& e, bool on) {
  auto setting = engine::studio_set_virtual_camera(e, on, std::nullopt);
  co_return dropped(co_await std::move(setting));
}

// Statistics without a true "active" count as not recording, so a toggle then asks for a start.
async::Task<Done> recording(const Press& p, Want want) {
  const auto& e = p.engine();
  auto switching = switch_output(
      p, want, [](const json::Value& s) { return is_true(member(record_member(s), "active")); },
      [&e](bool on) { return set_recording(e, on); });
  co_return co_await std::move(switching);
}

// Want speaks of the pause here, not the recording: On pauses, and Off (unpause_record) sends
// nothing unless the statistics say paused.
async::Task<Done> recording_pause(const Press& p, Want want) {
  const auto& e = p.engine();
  auto switching = switch_output(
      p, want, [](const json::Value& s) { return is_true(member(record_member(s), "paused")); },
      [&e](bool paused) { return engine::studio_set_recording_paused(e, paused); });
  co_return co_await std::move(switching);
}

async::Task<Done> replay(const Press& p, Want want) {
  const auto& e = p.engine();
  auto switching = switch_output(
      p, want, [](const json::Value& s) { return is_true(member(member(s, "replay"), "active")); },
      [&e](bool on) { return set_replay(e, on); });
  co_return co_await std::move(switching);
}

async::Task<Done> camera(const Press& p, Want want) {
  const auto& e = p.engine();
  auto switching = switch_output(
      p, want, [](const json::Value& s) { return is_true(member(member(s, "virtualcam"), "active")); },
      [&e](bool on) { return set_camera(e, on); });
  co_return co_await std::move(switching);
}

// A null or missing "preview" in the state means studio mode is off, so the toggle turns it on;
// with a preview there it sends false.
async::Task<Done> studio_mode(const Press& p) {
  auto reading = studio_state(p);
  auto state = co_await std::move(reading);
  if (!state) co_return std::unexpected(std::move(state.error()));
  if (!p.current()) co_return Done{};
  auto setting = command(p, cmd::SetStudioMode{member(*state, "preview").is_null()});
  co_return co_await std::move(setting);
}

// Want::On means a paused preview, so performance_mode_on pauses it. Only a toggle has to read the
// present state; on and off are sent outright, even if nothing changes.
async::Task<Done> preview_rendering(const Press& p, Want want) {
  bool paused = want == Want::On;
  if (want == Want::Toggle) {
    auto reading = engine::studio_preview_paused(p.engine());
    auto now = co_await std::move(reading);
    if (!now) co_return std::unexpected(std::move(now.error()));
    if (!p.current()) co_return Done{};
    paused = !*now;
  }
  auto setting = engine::studio_set_preview_paused(p.engine(), paused);
  co_return dropped(co_await std::move(setting));
}

async::Task<Done> vertical_screenshot(const Press& p) {
  auto reading = studio_state(p);
  auto state = co_await std::move(reading);
  if (!state) co_return std::unexpected(std::move(state.error()));
  if (!p.current()) co_return Done{};
  // The vertical side's current scene; without one there is nothing to shoot and the key ends as a
  // success.
  const auto scene = text_of(member(member(*state, "vertical"), "current"));
  if (scene.empty()) co_return Done{};
  auto shooting = command(p, cmd::Screenshot{{scene, std::nullopt}, ""});
  co_return co_await std::move(shooting);
}

// Needs two reads, the statistics for the stream and the state for the vertical view, and checks
// the epoch after each. action serves only the log line.
async::Task<Done> vertical_preview(const Press& p, Want want, std::string action) {
  auto reading = stats(p);
  auto doc = co_await std::move(reading);
  if (!doc) co_return std::unexpected(std::move(doc.error()));
  if (!p.current()) co_return Done{};
  // Applies to hiding as well as showing, and is no error for the caller.
  if (is_true(member(member(*doc, "stream"), "active"))) {
    base::log_warn(kLog, "the vertical preview keys do nothing while the Studio streams action={}", action);
    co_return Done{};
  }
  auto state_reading = studio_state(p);
  auto state = co_await std::move(state_reading);
  if (!state) co_return std::unexpected(std::move(state.error()));
  if (!p.current()) co_return Done{};
  // A null or missing "vertical" means no vertical preview is running.
  const bool on = !member(*state, "vertical").is_null();
  const bool target = want == Want::Toggle ? !on : want == Want::On;
  if (target == on) co_return Done{};
  if (target) {
    auto starting = show_vertical_preview(p.engine());
    co_return co_await std::move(starting);
  }
  auto stopping = command(p, cmd::StopVertical{});
  co_return co_await std::move(stopping);
}

// The quick transitions as the Studio state holds them: a list, or the one
// transition of a Studio that keeps only the first.
async::Task<Done> quick_transition(const Press& p, unsigned n) {
  auto reading = studio_state(p);
  auto state = co_await std::move(reading);
  if (!state) co_return std::unexpected(std::move(state.error()));
  if (!p.current()) co_return Done{};
  const auto& quick = member(*state, "quick");
  // Keys count from 1 and 0 is taken as 1: key 3 reads index 2 and needs a list of at least three.
  const std::size_t index = n == 0 ? 0 : n - 1;
  const json::Value* entry = nullptr;
  if (quick.is_array() && quick.size() > index) entry = &quick[index];
  // A single transition answers only to the numbers 0 and 1.
  if (quick.is_object() && index == 0) entry = &quick;
  if (entry == nullptr) co_return Done{};
  auto spec = json::from_value<studio::SceneTransitionSpec>(*entry);
  if (!spec) co_return Done{};
  auto moving = command(p, cmd::StudioModeTransition{std::move(*spec)});
  co_return co_await std::move(moving);
}

// The key names the item but the edit needs an id, so the item is looked up on each press. An item
// that is gone is no error here, unlike for a push-to-hold key.
async::Task<Done> item_visibility(const Press& p, std::string scene, std::string item, bool show) {
  auto listing = engine::run_studio_command(p.engine(), cmd::ListSceneItems{scene});
  auto items = co_await std::move(listing);
  if (!items) co_return std::unexpected(std::move(items.error()));
  if (!p.current()) co_return Done{};
  const auto found = show::find_scene_item(*items, item);
  if (!found) co_return Done{};
  auto editing = command(
      p, cmd::EditSceneItem{std::move(scene), found->id, show ? studio::ItemAction::Show : studio::ItemAction::Hide});
  co_return co_await std::move(editing);
}

// An enabled filter goes off; a disabled one, or one that can't be read, on.
async::Task<Done> filter_toggle(const Press& p, std::string source, std::string filter) {
  auto listing = engine::run_studio_command(p.engine(), cmd::ListFilters{{source, std::nullopt}});
  auto filters = co_await std::move(listing);
  if (!filters) co_return std::unexpected(std::move(filters.error()));
  if (!p.current()) co_return Done{};
  bool enabled = false;
  if (filters->is_array()) {
    for (const auto& f : *filters) {
      // The first filter of that name decides. If none has it, enabled stays false and the Studio
      // is asked to enable it.
      if (text_of(member(f, "name")) == filter) {
        enabled = is_true(member(f, "enabled"));
        break;
      }
    }
  }
  auto editing = command(p, cmd::EditFilter{{std::move(source), std::nullopt},
                                            std::move(filter),
                                            enabled ? studio::FilterChange::Disable : studio::FilterChange::Enable});
  co_return co_await std::move(editing);
}

// Reads the mute through source_is_muted and sends the opposite. The epoch also goes into the
// command itself, besides the check made here.
async::Task<Done> mute_toggle(const Press& p, std::string source) {
  auto reading = source_is_muted(p.engine(), source);
  auto muted = co_await std::move(reading);
  if (!muted) co_return std::unexpected(std::move(muted.error()));
  if (!p.current()) co_return Done{};
  auto setting = command(p, mute_toggle_command(std::move(source), !*muted, p.epoch));
  co_return co_await std::move(setting);
}

// A source with its own push setting (and its delay) takes the key itself;
// any other is muted or unmuted directly.
async::Task<Done> push_key(const Press& p, std::string source, bool talk, bool pressed) {
  auto pushing = engine::run_studio_command(p.engine(), cmd::PushKey{source, !talk, pressed, p.epoch});
  auto pushed = co_await std::move(pushing);
  if (!pushed) co_return std::unexpected(std::move(pushed.error()));
  // True means the source took the key itself, so the mute command below must not be sent as well.
  if (pushed->is_boolean() && pushed->get<bool>()) co_return Done{};
  if (!p.current()) co_return Done{};
  // Talk unmutes while down: pressed gives muted false, released gives true. Mute is the reverse:
  // pressed gives true, released false.
  auto setting = command(p, push_mute_command(std::move(source), talk ? !pressed : pressed, p.epoch));
  co_return co_await std::move(setting);
}

using Plain = std::function<async::Task<Done>(const Press&)>;

async::Task<Done> one(const Press& p, studio::StudioCommand c) { return command(p, std::move(c)); }

// The command sits in a table used for every press, so each run gets its own copy and the stored
// one stays whole.
Plain run_command_of(studio::StudioCommand c) {
  return [c = std::move(c)](const Press& p) { return one(p, c); };
}

async::Task<Done> go_live(const Press& p) { return show::go_live_key_action(p.run.engine); }
async::Task<Done> end_stream(const Press& p) { return show::end_key_action(p.run.engine); }
async::Task<Done> split(const Press& p) { return engine::studio_split_recording(p.engine()); }
async::Task<Done> chapter(const Press& p) { return engine::studio_add_record_chapter(p.engine(), ""); }
async::Task<Done> save_replay(const Press& p) {
  auto saving = engine::studio_save_replay(p.engine());
  co_return dropped(co_await std::move(saving));
}

struct PlainAction {
  std::string_view name;
  Plain run;
};

// Built on first use and shared by plain_action_names and run_studio_key_action, so a name that is
// listed is also one that runs. Names are whole actions: they are compared exactly, not as
// prefixes.
const std::vector<PlainAction>& plain_actions() {
  static const std::vector<PlainAction> kActions{
      {"go_live", go_live},
      {"end_stream", end_stream},
      {"record", [](const Press& p) { return recording(p, Want::Toggle); }},
      {"start_record", [](const Press& p) { return recording(p, Want::On); }},
      {"stop_record", [](const Press& p) { return recording(p, Want::Off); }},
      {"pause_record", [](const Press& p) { return recording_pause(p, Want::Toggle); }},
      {"unpause_record", [](const Press& p) { return recording_pause(p, Want::Off); }},
      {"split_record", split},
      {"chapter", chapter},
      {"replay", [](const Press& p) { return replay(p, Want::Toggle); }},
      {"start_replay", [](const Press& p) { return replay(p, Want::On); }},
      {"stop_replay", [](const Press& p) { return replay(p, Want::Off); }},
      {"save_replay", save_replay},
      {"virtualcam", [](const Press& p) { return camera(p, Want::Toggle); }},
      {"start_virtualcam", [](const Press& p) { return camera(p, Want::On); }},
      {"stop_virtualcam", [](const Press& p) { return camera(p, Want::Off); }},
      {"studio_mode", studio_mode},
      {"transition", run_command_of(cmd::StudioModeTransition{std::nullopt})},
      {"swap_scenes", run_command_of(cmd::SwapScenes{})},
      {"fade_to_black", run_command_of(cmd::FadeToBlack{})},
      {"screenshot", run_command_of(cmd::ShortcutScreenshot{})},
      {"vertical:show_preview", [](const Press& p) { return vertical_preview(p, Want::On, "vertical:show_preview"); }},
      {"vertical:hide_preview", [](const Press& p) { return vertical_preview(p, Want::Off, "vertical:hide_preview"); }},
      {"vertical:toggle_preview",
       [](const Press& p) { return vertical_preview(p, Want::Toggle, "vertical:toggle_preview"); }},
      {"vertical:screenshot", vertical_screenshot},
      {"performance_mode", [](const Press& p) { return preview_rendering(p, Want::Toggle); }},
      {"performance_mode_on", [](const Press& p) { return preview_rendering(p, Want::On); }},
      {"performance_mode_off", [](const Press& p) { return preview_rendering(p, Want::Off); }},
      {"undo", run_command_of(cmd::Undo{})},
      {"redo", run_command_of(cmd::Redo{})},
  };
  return kActions;
}

}  // namespace

// In table order. The views point at string literals, so they stay valid.
std::vector<std::string_view> plain_action_names() {
  std::vector<std::string_view> names;
  for (const auto& plain : plain_actions()) names.push_back(plain.name);
  return names;
}

namespace {

// "scene" "\n" "item": none without the line feed.
std::optional<std::pair<std::string, std::string>> two_names(std::string_view rest) {
  // Only the first feed splits, so the second name may hold more of them; either name may be
  // empty.
  const auto feed = rest.find('\n');
  if (feed == std::string_view::npos) return std::nullopt;
  return std::pair{std::string(rest.substr(0, feed)), std::string(rest.substr(feed + 1))};
}

std::optional<unsigned> decimal(std::string_view text) {
  unsigned n = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
  // The whole text has to be digits: "2" gives 2, while "", "2x", "-1" and a number too large for
  // unsigned give none.
  if (ec != std::errc{} || end != text.data() + text.size() || text.empty()) return std::nullopt;
  return n;
}

constexpr std::array<std::string_view, 5> kMediaVerbs{"play_pause", "restart", "stop", "next", "previous"};

// action is a view into the caller's string, which has to last until this task is done.
async::Task<Done> prefixed(const Press& p, std::string_view action) {
  if (action.starts_with("scene:")) {
    auto switching = command(p, cmd::SwitchScene{std::string(action.substr(6))});
    co_return co_await std::move(switching);
  }
  if (action.starts_with("quick:")) {
    // A number that doesn't parse falls past the prefixes below, none of which match, to the final
    // success.
    if (auto n = decimal(action.substr(6))) {
      auto moving = quick_transition(p, *n);
      co_return co_await std::move(moving);
    }
  }
  // One pass per prefix; the loop's flag is also the visibility to set.
  for (const bool show : {true, false}) {
    const std::string_view prefix = show ? "show:" : "hide:";
    if (!action.starts_with(prefix)) continue;
    auto names = two_names(action.substr(prefix.size()));
    if (!names) co_return Done{};
    auto editing = item_visibility(p, std::move(names->first), std::move(names->second), show);
    co_return co_await std::move(editing);
  }
  if (action.starts_with("filter:")) {
    auto names = two_names(action.substr(7));
    if (!names) co_return Done{};
    auto toggling = filter_toggle(p, std::move(names->first), std::move(names->second));
    co_return co_await std::move(toggling);
  }
  if (action.starts_with("screenshot:")) {
    auto shooting = command(p, cmd::Screenshot{{std::string(action.substr(11)), std::nullopt}, ""});
    co_return co_await std::move(shooting);
  }
  if (action.starts_with("media_")) {
    const auto rest = action.substr(6);
    // "media_play_pause:Intro" leaves "play_pause:Intro"; the colon at 10 splits it into the verb
    // "play_pause" and the source "Intro". Only the first colon counts, so a source's name may
    // hold others.
    const auto colon = rest.find(':');
    if (colon == std::string_view::npos) co_return Done{};
    const auto verb = rest.substr(0, colon);
    if (std::find(kMediaVerbs.begin(), kMediaVerbs.end(), verb) == kMediaVerbs.end()) co_return Done{};
    auto acting = command(p, cmd::Media{std::string(rest.substr(colon + 1)), std::string(verb), std::nullopt});
    co_return co_await std::move(acting);
  }
  co_return Done{};
}

}  // namespace

// True for the keys whose release matters as much as their press.
bool is_push_type_action(std::string_view action) {
  const bool push_audio = action.starts_with("push_to_talk:") || action.starts_with("push_to_mute:");
  return (push_audio && action.size() > 12) || parse_push_hold_key(action).has_value();
}

// Differs from push_mute_command only in the flag before the epoch, false here and true there.
// Only muted is set in the patch.
studio::StudioCommand mute_toggle_command(std::string source, bool muted, std::uint64_t epoch) {
  studio::AudioPatch patch;
  patch.muted = muted;
  return cmd::SetSourceAudio{std::move(source), std::move(patch), false, epoch};
}

studio::StudioCommand push_mute_command(std::string source, bool muted, std::uint64_t epoch) {
  studio::AudioPatch patch;
  patch.muted = muted;
  return cmd::SetSourceAudio{std::move(source), std::move(patch), true, epoch};
}

// Starts the vertical preview under the first free name: if "Vertical" is taken it tries "Vertical
// 2", and so on. Only the studio_name_taken refusal leads to another try; any other error, or the
// tenth refusal, goes back to the caller.
async::Task<engine::EngineResult<void>> show_vertical_preview(const engine::Engine& engine) {
  for (int n = 1; n <= kVerticalNames; ++n) {
    std::string name = n == 1 ? "Vertical" : "Vertical " + std::to_string(n);
    auto starting = engine::run_studio_command(engine, cmd::StartVertical{std::move(name)});
    auto started = co_await std::move(starting);
    if (started) co_return Done{};
    // Null when the error is of another kind, which counts as not taken.
    const auto* refused = started.error().as<engine::EngineError::Action>();
    const bool taken = refused != nullptr && refused->error.code == "studio_name_taken";
    if (!taken || n == kVerticalNames) co_return std::unexpected(std::move(started.error()));
  }
  co_return Done{};
}

async::Task<engine::EngineResult<bool>> source_is_muted(const engine::Engine& engine, std::string source) {
  auto reading = engine::run_studio_command(engine, cmd::SourceAudio{source});
  auto audio = co_await std::move(reading);
  if (!audio) co_return std::unexpected(std::move(audio.error()));
  // Only an answer without a boolean "muted" goes on to the longer way: the audio list of the
  // current scene, searched by name.
  if (const auto& muted = member(*audio, "muted"); muted.is_boolean()) co_return muted.get<bool>();
  auto state_reading = engine::run_studio_command(engine, cmd::ScenesState{});
  auto state = co_await std::move(state_reading);
  if (!state) co_return std::unexpected(std::move(state.error()));
  auto list_reading = engine::run_studio_command(engine, cmd::SceneAudio{text_of(member(*state, "current")), false});
  auto list = co_await std::move(list_reading);
  if (!list) co_return std::unexpected(std::move(list.error()));
  if (list->is_array()) {
    for (const auto& row : *list) {
      if (text_of(member(row, "name")) == source) co_return is_true(member(row, "muted"));
    }
  }
  // Not in the current scene's list either: taken as unmuted, so a toggle will mute it.
  co_return false;
}

async::Task<engine::EngineResult<void>> run_studio_key_action(StudioKeyRun run, std::string action, bool pressed,
                                                              std::uint64_t epoch) {
  const Press p{std::move(run), epoch};
  if (!p.current()) co_return Done{};
  // Stands before the check for presses, so it works on a press and a release alike.
  if (action == kReleaseHolds) {
    auto putting = engine::put_back_held_items(*p.run.engine);
    co_await std::move(putting);
    co_return Done{};
  }
  // Has to come before is_push_type_action, which is also true for these keys; push_key would then
  // get a text cut at the wrong place.
  if (parse_push_hold_key(action)) {
    auto holding = run_push_hold_key(p.run.engine, action, pressed, epoch, p.run.published);
    co_return co_await std::move(holding);
  }
  const bool talk = action.starts_with("push_to_talk:");
  if (is_push_type_action(action)) {
    // Both prefixes are 13 characters long, so "push_to_talk:Mic" and "push_to_mute:Mic" both
    // leave "Mic".
    auto pushing = push_key(p, action.substr(13), talk, pressed);
    co_return co_await std::move(pushing);
  }
  // Every other action is sent on presses only; a release is ignored.
  if (!pressed) co_return Done{};
  for (const auto& plain : plain_actions()) {
    if (plain.name != action) continue;
    auto running = plain.run(p);
    co_return co_await std::move(running);
  }
  if (action.starts_with("mute:")) {
    auto toggling = mute_toggle(p, action.substr(5));
    co_return co_await std::move(toggling);
  }
  auto running = prefixed(p, action);
  co_return co_await std::move(running);
}

}  // namespace corvalith::desktop

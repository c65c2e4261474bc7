/*
 * Polls the Studio's captions and turns what is new in them into transcript lines, clips and
 * commands. Each pass reads one captions snapshot and hands it to the steps that the settings ask
 * for, one after another. What must not happen twice is remembered in a CaptionsWatch that the
 * long-running task owns: a time watermark for finished lines, the last clip count, and the
 * commands already handled for recent sentences. These marks move before the work they cover, so a
 * failure is logged and not repeated on the next pass.
 */
#include "show/tools/captions_watch.hpp"

#include <algorithm>
#include <limits>
#include <utility>
#include <variant>

#include "base/async/runtime.hpp"
#include "base/json/members.hpp"
#include "base/json/value.hpp"
#include "base/log.hpp"
#include "core/speech/spoken_texts.hpp"
#include "engine/actions/cooldowns.hpp"
#include "engine/clock.hpp"
#include "engine/engine_tasks.hpp"
#include "engine/jobs/run_blocking.hpp"
#include "engine/studio/studio_tools.hpp"
#include "engine/studio_host/outputs/studio_recording.hpp"
#include "engine/studio_host/reads/studio_engine_views.hpp"
#include "engine/transcripts/transcripts.hpp"
#include "show/brb/set_brb.hpp"
#include "show/markers/save_clip.hpp"
#include "show/rig/rig.hpp"

namespace corvalith::show {

namespace {

// The tests capture the log under this target's name, so the two have to change together.
constexpr base::LogTarget kLog{"corvalith_show::captions_watch"};

struct NewLine {
  std::uint64_t id = 0;
  std::string text;
  std::int64_t at = 0;
};

// The unsigned form is tested first, with a range check, so a number above the signed maximum
// gives nothing instead of wrapping to a negative time. Fractions and strings give nothing too.
std::optional<std::int64_t> signed_whole(const json::Value* v) {
  if (v == nullptr) return std::nullopt;
  if (v->is_number_unsigned()) {
    const auto u = v->get<std::uint64_t>();
    if (u > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) return std::nullopt;
    return static_cast<std::int64_t>(u);
  }
  if (v->is_number_integer()) return v->get<std::int64_t>();
  return std::nullopt;
}

// Collects the finished lines stamped strictly later than the watermark: with a watermark of 1000,
// a line at 1000 counts as handled and one at 1700 is new. Each line is compared with the old
// watermark, so two new lines sharing a time are both kept. An item lacking a usable id, time or
// text is skipped without dropping the rest.
std::vector<NewLine> new_lines(const json::Value& captions, std::int64_t watermark_ms) {
  std::vector<NewLine> out;
  const json::Value* done = json::member(captions, "done");
  if (done == nullptr || !done->is_array()) return out;
  for (const json::Value& item : *done) {
    const auto id = json::unsigned_whole(json::member(item, "id"));
    const auto at = signed_whole(json::member(item, "at"));
    const json::Value* text = json::member(item, "text");
    if (!id || !at || text == nullptr || !text->is_string()) continue;
    if (*at > watermark_ms) out.push_back({*id, text->get<std::string>(), *at});
  }
  return out;
}

// The lines are copied and moved into the job together with the folder, so the file writing, which
// runs as a blocking job, holds no reference to the caller's vector.
async::Task<void> keep_transcript(const engine::Engine& engine, const std::vector<NewLine>& lines) {
  auto folder = engine::transcripts_folder(engine);
  if (!folder) co_return;
  std::vector<engine::TranscriptLine> kept;
  kept.reserve(lines.size());
  for (const auto& l : lines) kept.push_back({l.at, l.text});
  auto writing = engine::run_blocking(
      [folder = std::move(*folder), kept = std::move(kept)] { return engine::append_transcript_lines(folder, kept); });
  // There are two layers of result: the outer one says whether the job ran, the inner one whether
  // the append worked. Both failures are only logged, and as the watermark has already moved,
  // those lines are not written later.
  auto written = co_await std::move(writing);
  if (!written) {
    base::log_warn(kLog, "the transcript couldn't be saved err={}", engine::to_text(written.error()));
  } else if (!*written) {
    base::log_warn(kLog, "the transcript couldn't be saved err={}", written->error().message());
  }
}

// Compares the running count of clip requests with the one seen on the pass before. The first
// count read is only a baseline: nothing, then 3, saves no clip; 3 then 5 saves one; 5 then 1
// saves none and makes 1 the new baseline.
async::Task<void> clip_by_voice(const engine::Engine& engine, CaptionsWatch& watch, const json::Value& captions) {
  const auto said = json::unsigned_whole(json::member(captions, "clips_said"));
  if (!said) {
    watch.clips_said_seen.reset();
    co_return;
  }
  // The new count is stored before the cooldown is asked, which is what uses up a refused rise.
  const auto before = std::exchange(watch.clips_said_seen, said);
  // One rise is one clip however large; a refused rise is not tried again.
  if (!before || *said <= *before) co_return;
  if (!engine::engine_cooldown_passes(engine, "voice:clip", kVoiceClipCooldownS)) co_return;
  auto saving = save_clip(engine, std::string(kVoiceClipLabel));
  if (auto saved = co_await std::move(saving); saved) {
    base::log_info(kLog, "clip by voice saved");
  } else {
    base::log_warn(kLog, "clip by voice didn't save err={}", engine::to_text(saved.error()));
  }
}

async::Task<engine::EngineResult<void>> run_command(const engine::Engine& engine, const Rig& rig,
                                                    const core::VoiceCommand& command) {
  const core::ScenesConfig scenes = engine.studio().scenes();
  if (std::holds_alternative<core::voice::Brb>(command)) {
    // With no break scene set this is a success that does nothing, so the caller logs the command
    // as done.
    if (!scenes.brb_scene) co_return engine::EngineResult<void>{};
    auto on = set_brb(engine, kManualBrb, true, {});
    auto done = co_await std::move(on);
    if (!done) co_return std::unexpected(std::move(done.error()));
  } else if (std::holds_alternative<core::voice::Back>(command)) {
    auto reading = rig_current_state(engine, rig);
    auto state = co_await std::move(reading);
    // Only the break scene on program is taken off; an unreadable program changes nothing.
    if (!state || !state->current || !scenes.brb_scene || *state->current != *scenes.brb_scene) {
      co_return engine::EngineResult<void>{};
    }
    auto off = set_brb(engine, kManualBrb, false, {});
    auto done = co_await std::move(off);
    if (!done) co_return std::unexpected(std::move(done.error()));
  } else if (const auto* scene = std::get_if<core::voice::Scene>(&command)) {
    auto switching = rig_scene_action(engine, rig, scene->name);
    co_return co_await std::move(switching);
  } else {
    // The remaining commands are taken as recording commands: RecordOn turns it on, anything else
    // that gets here turns it off.
    auto setting = engine::studio_set_recording(engine, std::holds_alternative<core::voice::RecordOn>(command));
    auto done = co_await std::move(setting);
    if (!done) co_return std::unexpected(std::move(done.error()));
  }
  co_return engine::EngineResult<void>{};
}

using Candidate = std::pair<std::uint64_t, core::VoiceCommand>;

// Gathers candidate commands from the sentence still being spoken and from the newly finished
// lines, then runs those that pass three filters in turn: not yet handled for that sentence, not
// an echo of a text read aloud, and not cooling down.
async::Task<void> voice_commands(const engine::Engine& engine, CaptionsWatch& watch, const json::Value& captions,
                                 const std::vector<NewLine>& lines) {
  const json::Value* sentence = json::object_member(captions, "sentence");
  const std::uint64_t id = sentence == nullptr ? 0 : json::unsigned_whole(json::member(*sentence, "id")).value_or(0);
  const json::Value* said_v = sentence == nullptr ? nullptr : json::member(*sentence, "said");
  const std::string said = said_v != nullptr && said_v->is_string() ? said_v->get<std::string>() : std::string();

  auto opening = rig_studio_if_running(engine);
  auto rig = co_await std::move(opening);
  // Leaving here keeps the sentence tracking as it was, but the caller has already moved the
  // watermark, so commands in this pass's finished lines are dropped.
  if (!rig) co_return;

  const std::int64_t now_steady = engine.clock().steady_ms();
  // Clearing the text makes a new sentence start its own wait even when its words equal the last
  // one's. While nothing has been said there is no change time, so the sentence can't count as
  // settled.
  if (id != watch.sentence_id) {
    watch.sentence_id = id;
    watch.last_said.clear();
    watch.last_change_ms.reset();
  }
  if (said != watch.last_said) {
    watch.last_said = said;
    watch.last_change_ms = now_steady;
  }
  std::vector<Candidate> candidates;
  // Fixed commands are taken from unfinished speech at once; a scene name has to wait, as "gaming"
  // may still grow into "gaming cam".
  for (auto& c : core::parse_fixed_commands(said)) candidates.emplace_back(watch.sentence_id, std::move(c));
  const bool settled = watch.last_change_ms && now_steady - *watch.last_change_ms >= kSentenceSettledMs;

  auto listing = rig_current_state(engine, *rig);
  auto state = co_await std::move(listing);
  const std::vector<std::string> scenes = state ? std::move(state->scenes) : std::vector<std::string>{};
  if (settled) {
    if (auto name = core::parse_scene_switch(said, scenes)) {
      candidates.emplace_back(watch.sentence_id, core::voice::Scene{std::move(*name)});
    }
  }
  // A finished line can't change any more, so it needs no wait. Its own id is used, so a command
  // already run while that sentence was being spoken is recognised here as handled.
  for (const NewLine& line : lines) {
    for (auto& c : core::parse_fixed_commands(line.text)) candidates.emplace_back(line.id, std::move(c));
    if (auto name = core::parse_scene_switch(line.text, scenes)) {
      candidates.emplace_back(line.id, core::voice::Scene{std::move(*name)});
    }
  }

  for (const auto& [sentence_id, command] : candidates) {
    // Marking comes before the other two filters, so a command refused by either is not tried
    // again for the same sentence on later passes.
    if (!mark_command_handled(watch.handled, sentence_id, command)) continue;
    const std::string text = core::debug_text(command);
    if (core::command_matches_spoken_text(command, scenes, engine.clock().now_unix_ms())) {
      base::log_info(kLog, "voice command ignored: a viewer's message read aloud said it command={}", text);
      continue;
    }
    // The key holds the command's text, scene name included, so switching to one scene doesn't
    // hold back a switch to another. An echo was dropped above and doesn't reach the cooldown.
    if (!engine::engine_cooldown_passes(engine, "voice:" + text, kVoiceCommandCooldownS)) continue;
    auto running = run_command(engine, *rig, command);
    if (auto done = co_await std::move(running); done) {
      base::log_info(kLog, "voice command done command={}", text);
    } else {
      base::log_warn(kLog, "voice command didn't work command={} err={}", text, engine::to_text(done.error()));
    }
  }
}

}  // namespace

// Repeats are judged within one sentence, so the same command in another sentence counts as new.
// Beyond the limit the oldest sentence is forgotten: the 17th pushes out the first, whose commands
// would then count as new again.
bool mark_command_handled(HandledCommands& handled, std::uint64_t sentence_id, const core::VoiceCommand& command) {
  const auto entry = std::find_if(handled.begin(), handled.end(),
                                  [&](const HandledSentence& h) { return h.sentence_id == sentence_id; });
  if (entry != handled.end()) {
    if (std::find(entry->commands.begin(), entry->commands.end(), command) != entry->commands.end()) return false;
    entry->commands.push_back(command);
    return true;
  }
  handled.push_back({sentence_id, {command}});
  while (handled.size() > kHandledSentencesKept) handled.pop_front();
  return true;
}

async::Task<void> captions_watch_pass(const engine::Engine& engine, CaptionsWatch& watch) {
  const core::ScenesConfig settings = engine.studio().scenes();
  // With all three settings off the watermark follows the clock, so lines spoken meanwhile aren't
  // handled when a setting is turned on later.
  if (!settings.clip_by_voice && !settings.voice_commands && !settings.keep_transcript) {
    watch.clips_said_seen.reset();
    watch.line_watermark_ms = engine.clock().now_unix_ms();
    co_return;
  }
  auto reading = engine::studio_captions(engine, std::nullopt);
  auto captions = co_await std::move(reading);
  // Captions that are off or unreadable reset only the clip count. The watermark stays, so lines
  // finished in between are still new to the next pass that can read them.
  if (!captions || !json::flag_of(&*captions, "on")) {
    watch.clips_said_seen.reset();
    co_return;
  }
  const std::vector<NewLine> lines = new_lines(*captions, watch.line_watermark_ms);
  if (!lines.empty()) {
    // The latest time is searched for, so the lines needn't come in time order. It moves whichever
    // settings are on: a line seen while only clips were wanted won't reach the transcript later.
    watch.line_watermark_ms =
        std::max_element(lines.begin(), lines.end(), [](const auto& a, const auto& b) { return a.at < b.at; })->at;
    if (settings.keep_transcript) {
      auto keeping = keep_transcript(engine, lines);
      co_await std::move(keeping);
    }
  }
  if (settings.clip_by_voice) {
    auto clipping = clip_by_voice(engine, watch, *captions);
    co_await std::move(clipping);
  }
  if (settings.voice_commands) {
    auto commanding = voice_commands(engine, watch, *captions, lines);
    co_await std::move(commanding);
  }
}

// Starting the watermark at the current time leaves out lines finished before the task began. Each
// pass is awaited before the next sleep, so passes don't overlap and `watch` needs no lock. The
// loop has no exit of its own, so the task is spawned as abortable.
async::Task<void> run_voice_clip_task(engine::EngineRef engine) {
  CaptionsWatch watch;
  watch.line_watermark_ms = engine->clock().now_unix_ms();
  for (;;) {
    auto& clock = engine->clock();
    auto sleeping = clock.sleep_until_steady_ms(clock.steady_ms() + kCaptionsPassMs);
    co_await std::move(sleeping);
    auto passing = captions_watch_pass(*engine, watch);
    co_await std::move(passing);
  }
}

void start_captions_watch(const engine::EngineRef& engine) {
  engine->tasks().keep(async::spawn_abortable(engine->executor(), "captions watch", run_voice_clip_task(engine)));
}

}  // namespace corvalith::show

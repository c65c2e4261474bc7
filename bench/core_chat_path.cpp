// The decision path of one chat message: the ban-list match, the command
// gate and the send budget, 100 compiled auto-replies, and the chat
// text-to-speech decision, over 100,000 generated messages. The goal is at
// least 20,000 messages per second on one core.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "core/bot/commands/chat_commands.hpp"
#include "core/bot/replies/autoreply.hpp"
#include "core/bot/replies/autoreply_rules.hpp"
#include "core/bot/replies/chat_gates.hpp"
#include "core/speech/tts.hpp"

namespace {

using namespace corvalith::core;

// One set of messages, bans, commands and rules is built, and each message then goes through the
// same chain of checks while the outcomes are counted. decide stops at once on a ban; otherwise
// commands, auto-replies and speech are tried in turn, so one message can count more than once.
// Commands and replies draw on the same send budget, commands first. Cooldowns and budget follow
// the events' own times, not the clock, and start afresh in each iteration.
struct Fixture {
  std::vector<Event> messages;
  std::vector<BanEntry> bans;
  std::vector<Command> commands;
  CompiledAutoReplies replies;
  TtsPolicy tts;
  WordRule words;
};

Fixture make_fixture(std::size_t n) {
  Fixture f;
  // The fixed seed gives the same messages in each run. The draws for id, role and line come in
  // that order, so adding or moving one changes the whole set.
  std::mt19937 rng(5);
  const std::vector<std::string> lines = {
      "hello everyone, how is the stream going today",
      "that was an amazing play, clip it!",
      "what game is this? looks fun",
      "LUL LUL LUL",
      "check out my channel at example.com",
      "!discord",
      "!uptime please",
      "gg wp, see you all tomorrow",
      "can you explain how the build works in this part of the game",
      "lol nice one chat",
      "first time here, love the vibe",
      "Ｆｕｌｌｗｉｄｔｈ letters and ﬁ ligatures",
  };
  for (std::size_t i = 0; i < n; ++i) {
    EventKind::ChatMessage m;
    m.actor.platform = Platform::Twitch;
    m.actor.id = std::to_string(rng() % 5000);
    m.actor.login = "viewer" + *m.actor.id;
    m.actor.display_name = "Viewer" + *m.actor.id;
    m.actor.roles = (rng() % 3 == 0) ? role::SUBSCRIBER : 0;
    m.content.text = lines[rng() % lines.size()];
    Event e;
    e.platform = Platform::Twitch;
    // Events are 50 ms apart, so 20 messages make one second of event time and 100,000 messages
    // span about 5,000 s. This spacing decides how often cooldowns and the send budget let
    // something through.
    e.occurred_at = static_cast<std::int64_t>(1'700'000'000'000 + i * 50);
    e.kind = std::move(m);
    f.messages.push_back(std::move(e));
  }
  for (int i = 0; i < 500; ++i) {
    // These ids start at 100000 while viewers have 0 to 4999, and the logins differ too, so the
    // list is searched without matching a generated viewer.
    f.bans.push_back({Platform::Twitch, std::to_string(100000 + i), "banned" + std::to_string(i), {}});
  }
  // The first two names occur in the chat lines; the other three are there to be compared and
  // missed.
  for (const char* name : {"!discord", "!uptime", "!socials", "!schedule", "!lurk"}) {
    Command c;
    c.id = name;
    c.name = name;
    c.response = "Here you go, {user}!";
    c.enabled = true;
    c.cooldown_s = 10;
    f.commands.push_back(std::move(c));
  }
  std::vector<AutoReply> rules;
  for (int i = 0; i < 100; ++i) {
    MatchKind kind = static_cast<MatchKind>(i % 4);
    // None of the chat lines contains "keyword", so these rules measure the cost of not matching.
    std::string text = kind == MatchKind::Regex ? "(?i)keyword" + std::to_string(i) + "\\b" : "keyword " + std::to_string(i);
    AutoReply r = starter_auto_reply("Rule " + std::to_string(i), kind, text, "@{user} reply " + std::to_string(i));
    r.id = "r" + std::to_string(i);
    rules.push_back(std::move(r));
  }
  // Rule 50 is swapped for one that the line "what game is this? looks fun" can match, halfway
  // down the list. Its id is set again because the new object replaces "r50".
  rules[50] = starter_auto_reply("What game", MatchKind::Contains, "what game", "@{user} we're playing {game}.");
  rules[50].id = "game";
  f.replies = compile_autoreply_rules(rules);
  f.tts = default_tts_policy();
  f.tts.enabled = true;
  f.tts.chat.enabled = true;
  f.tts.chat.mode = ChatTtsMode::Everyone;
  f.words.enabled = true;
  f.words.lookalikes = true;
  f.words.list = {"badword", "another bad phrase", "spamlink"};
  return f;
}

struct Counts {
  std::size_t banned = 0, commands = 0, replies = 0, spoken = 0;
};

void decide(const Fixture& f, const Event& e, ChatSendBudget& budget, CommandCooldowns& command_cooldowns,
            AutoReplyCooldowns& book, const TemplateValues& values, Counts& counts) {
  const auto& m = std::get<EventKind::ChatMessage>(e.kind);
  if (find_ban_entry(f.bans, true, m.actor)) {
    ++counts.banned;
    return;
  }
  if (auto bang = parse_bang_command(m.content.text)) {
    for (const auto& c : f.commands) {
      // The budget is asked last, so a command with another name or still on cooldown takes
      // nothing from it.
      if (c.name == bang->word && command_allowed(command_cooldowns, c, m.actor, e.occurred_at) &&
          budget_take(budget, e.platform, e.occurred_at)) {
        ++counts.commands;
      }
    }
  }
  // This runs even when a command was just counted, and an answer then needs its own share of the
  // budget.
  RuleMatch r = match_autoreply(f.replies.rules, book, e.platform, m.actor, m.content.text, true, values, e.occurred_at);
  if (std::holds_alternative<RuleMatch::Reply>(r) && budget_take(budget, e.platform, e.occurred_at)) ++counts.replies;
  TtsDecision d = decide_chat_tts(f.tts, f.words, e);
  if (!std::holds_alternative<TtsDecision::Skip>(d)) ++counts.spoken;
}

// Argument 0: chat TTS reads everyone (every message takes the whole text
// road); 1: the default, subscribers and moderators only.
void BM_ChatDecisionPath(benchmark::State& state) {
  // Built on the first call and shared by both arguments, outside the timed loop. The mode is
  // therefore set again on each call, or one run would keep the other's.
  static Fixture f = make_fixture(100'000);
  f.tts.chat.mode = state.range(0) == 0 ? ChatTtsMode::Everyone : ChatTtsMode::SubsMods;
  const TemplateValues values = {{"game", "Tetris"}, {"channel", "corvalith"}};
  Counts counts;
  for (auto _ : state) {
    // Each pass replays the same event times from the start, so state kept from the last pass
    // would hold times from the future.
    ChatSendBudget budget;
    CommandCooldowns command_cooldowns;
    AutoReplyCooldowns book;
    for (const auto& e : f.messages) decide(f, e, budget, command_cooldowns, book, values, counts);
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * f.messages.size()));
  // This counter is multiplied by the iterations before the division by time: 3 passes over
  // 100,000 messages in 6 s show 50,000 per second.
  state.counters["messages_per_s"] =
      benchmark::Counter(static_cast<double>(f.messages.size()), benchmark::Counter::kIsIterationInvariantRate);
  // counts adds up over all passes, so the division gives the number for one pass.
  state.counters["replies"] = static_cast<double>(counts.replies) / static_cast<double>(state.iterations());
  state.counters["spoken"] = static_cast<double>(counts.spoken) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_ChatDecisionPath)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  // The goal is printed for the reader to compare; the exit code doesn't depend on it.
  std::printf("\ngoal: at least 20000 messages per second on one core (messages_per_s above)\n");
  benchmark::Shutdown();
  return 0;
}

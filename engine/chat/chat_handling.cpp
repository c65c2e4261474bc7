/*
 * Takes one chat event from the viewer record to its outcome. The chatter's activity gives the
 * greeting, then one read of the settings gives a verdict, and the verdict decides the path.
 * Removed messages end as Consumed and held ones as Held, while allowed ones feed the audience
 * features and perhaps the bot before Continue. Credits and watch time are noted before the
 * verdict, so they don't depend on it.
 */
#include "engine/chat/chat_handling.hpp"

#include <algorithm>
#include <limits>
#include <string>
#include <utility>

#include "base/log.hpp"
#include "base/saturating.hpp"
#include "core/bot/replies/chat_gates.hpp"
#include "core/chat/chat_filter.hpp"
#include "engine/chat/moderation_follow_ups.hpp"
#include "engine/chat/platform_key_set.hpp"
#include "engine/chat/recent_chat.hpp"
#include "engine/clock.hpp"
#include "engine/events/stream_tally.hpp"
#include "engine/chat/watch_time.hpp"
#include "engine/handoffs/audience_features.hpp"
#include "engine/handoffs/automations.hpp"
#include "engine/handoffs/chat_bot.hpp"
#include "engine/handoffs/history_discord.hpp"
#include "engine/handoffs/platform_actions.hpp"
#include "engine/settings/settings_service.hpp"
#include "engine/jobs/audience/event_log_jobs.hpp"
#include "engine/jobs/run_blocking.hpp"
#include "store/tables/audience/viewers.hpp"
#include "store/tables/events/events.hpp"

namespace corvalith::engine {

namespace {

constexpr base::LogTarget kLog{"corvalith_engine::pipeline"};
constexpr std::int64_t kDayMs = 86'400'000;

// What one read of the settings decides about a message, carried out of the read so that the waits
// and platform calls come after it. The ban is acted on before the filter's result.
struct Verdict {
  bool banned = false;  // on the ban list
  core::FilterVerdict filter;
  bool bot_enabled = false;
};

// Names the refusals worth a log line; the caller passes only these three, so the empty default
// isn't logged.
std::string_view refusal_name(ChatVote vote) {
  switch (vote) {
    case ChatVote::Ended: return "Ended";
    case ChatVote::NoSuchOption: return "NoSuchOption";
    case ChatVote::Full: return "Full";
    default: return "";
  }
}

bool bot_platform(core::Platform p) {
  return p == core::Platform::Twitch || p == core::Platform::Youtube || p == core::Platform::Kick;
}

}  // namespace

// Works on plain values, with the time passed in. For example, a previous message 277,200,000 ms
// ago (three days and five hours) gives 3 whole days, which earns Returning{3} when returning_days
// is 3 and nothing when it is 4.
std::optional<ChatterGreeting> greet_chatter(const core::WelcomeConfig& welcome, bool first,
                                             std::optional<std::int64_t> previous_message_at, std::int64_t now_ms) {
  // Checked before the badge setting, so turning the returning badge off doesn't stop first
  // greetings.
  if (first) return chatter_greeting::First{};
  if (!previous_message_at || !welcome.returning_badge) return std::nullopt;
  // The previous time is the store's, so it may lie ahead of the clock.
  const std::int64_t since = std::max<std::int64_t>(base::sub_saturating(now_ms, *previous_message_at), 0);
  const std::int64_t days = since / kDayMs;
  // Capped before the cast, as a huge gap would otherwise wrap round to a small number of days.
  const auto whole_days = static_cast<std::uint32_t>(
      std::min<std::int64_t>(days, std::numeric_limits<std::uint32_t>::max()));
  if (whole_days < welcome.returning_days) return std::nullopt;
  return chatter_greeting::Returning{whole_days};
}

async::Task<ChatOutcome> handle_chat_message(EngineRef engine, const core::Event& event,
                                             std::optional<ChatterGreeting>& greeting,
                                             std::optional<ChatRecorded> recorded) {
  const auto* chat = std::get_if<core::EventKind::ChatMessage>(&event.kind);
  if (chat == nullptr) co_return chat_outcome::Continue{};
  const core::Actor& actor = chat->actor;
  const bool live = event.origin == core::EventOrigin::Live;

  // Stays empty when the chatter has no id or the store gives no activity. The message still goes
  // on, but without a greeting and with a different voter key.
  std::optional<store::ViewerChatActivity> touch;
  if (recorded) {
    touch = recorded->activity;
  } else if (actor.id && !actor.id->empty()) {
    // The work holds its own copy of the actor, so it doesn't reach into the event from the
    // store's side.
    auto noting = run_blocking(*engine, [copy = actor](store::Database& db) {
      return store::record_chat_message(db, copy);
    });
    auto noted = co_await std::move(noting);
    // The outer check is for a failed store call, the inner one for a call that worked but had no
    // activity to give.
    if (noted && *noted) touch = **noted;
  }

  // Cleared before the live check, so a replayed message can't leave the caller with an older
  // greeting.
  greeting.reset();
  if (live && touch) {
    const core::WelcomeConfig welcome = engine->settings().read([](const SettingsState& s) { return s.welcome; });
    greeting = greet_chatter(welcome, touch->first_message, touch->previous_message_at, engine->clock().now_unix_ms());
  }
  if (live) tally_stream_credits(*engine, event);
  note_chat_watcher(*engine, event);

  const std::string message_id = event.source_id.value_or("");
  const std::uint64_t emotes = static_cast<std::uint64_t>(
      std::count_if(chat->content.fragments.begin(), chat->content.fragments.end(),
                    [](const core::Fragment& f) { return std::holds_alternative<core::Fragment::Emote>(f); }));
  // The ban list, filter, panic mode and bot switch are read together, so a settings change can't
  // fall between them.
  const Verdict verdict = engine->settings().read([&](const SettingsState& s) {
    Verdict v;
    v.banned = s.app.auto_ban_on_sight &&
               core::find_ban_entry(s.ban_list.entries, s.ban_list.match_names, actor) != nullptr;
    v.filter = core::apply_chat_filter(s.filter, actor, chat->content.text, emotes);
    // Panic mode only turns Allow into Hold. A message the filter already deletes, times out or
    // bans for keeps that stronger verdict, and a chatter with a role exempt from the filter is
    // exempt here too.
    if (s.panic_on && core::has_role(actor, core::role::FIRST_TIME) && (actor.roles & s.filter.exempt_roles) == 0 &&
        s.panic.hold_new_accounts && v.filter.action == core::VerdictAction::Allow) {
      v.filter = core::FilterVerdict{.action = core::VerdictAction::Hold, .reason = std::string(kPanicHoldReason)};
    }
    v.bot_enabled = s.app.bot_enabled;
    return v;
  });
  const std::string user_id = actor.id.value_or("");

  // The message is consumed even when there is no user id to ban by.
  if (verdict.banned) {
    if (!user_id.empty()) {
      (void)spawn_platform_action(engine, event.platform,
                                  platform_call::BanUser{user_id, "on the Corvalith ban list"},
                                  "ban someone on your ban list");
    }
    forget_chat_message(engine, event.platform, message_id);
    co_return chat_outcome::Consumed{};
  }

  switch (verdict.filter.action) {
    case core::VerdictAction::Delete:
      forget_chat_message(engine, event.platform, message_id);
      if (!message_id.empty()) {
        (void)spawn_platform_action(engine, event.platform, platform_call::DeleteMessage{message_id},
                                    "delete a message");
      }
      co_return chat_outcome::Consumed{};
    case core::VerdictAction::Timeout:
      forget_chat_message(engine, event.platform, message_id);
      if (!user_id.empty()) {
        // The count finishes before the platform is asked for the timeout. A failed count is
        // logged inside count_timeout and not returned, so it can't stop the timeout itself.
        auto counting = count_timeout(engine, event.platform, user_id);
        co_await std::move(counting);
        (void)spawn_platform_action(engine, event.platform,
                                    platform_call::TimeoutUser{user_id, verdict.filter.seconds, verdict.filter.reason},
                                    "time someone out");
      }
      co_return chat_outcome::Consumed{};
    case core::VerdictAction::Ban:
      forget_chat_message(engine, event.platform, message_id);
      if (!user_id.empty()) {
        (void)spawn_platform_action(engine, event.platform, platform_call::BanUser{user_id, verdict.filter.reason},
                                    "ban someone");
      }
      co_return chat_outcome::Consumed{};
    case core::VerdictAction::Hold: {
      // The id goes into the held set before the wait below, so the message is already marked
      // while the store works. The set uses the platform's message id, the job the event's own id.
      if (!message_id.empty()) engine->held_messages().insert(event.platform, message_id);
      auto holding = hold_message_job(*engine, event.id);
      // A store failure is only logged; the outcome is still Held, so the message doesn't pass as
      // allowed.
      if (auto held = co_await std::move(holding); !held) {
        base::log_error(kLog, "couldn't hold a message err={}", to_text(held.error()));
      }
      co_return chat_outcome::Held{verdict.filter.reason};
    }
    case core::VerdictAction::Allow:
      break;
  }

  // Only allowed messages get this far, so a removed or held one can't mark its sender active,
  // bring a welcome or cast a vote.
  note_active_chatter(engine, event);
  queue_smart_moderation(engine, event);
  if (greeting) send_welcome_message(engine, event, *greeting);

  // The key a vote is counted under. A viewer record is preferred, as in "viewer:42"; otherwise it
  // is the platform's name and user id. The prefix keeps viewer 42 apart from a platform user
  // whose id is 42.
  std::optional<std::string> voter;
  if (touch) {
    voter = "viewer:" + std::to_string(touch->viewer_id);
  } else if (!user_id.empty()) {
    voter = std::string(core::platform_name(event.platform)) + ":" + user_id;
  }
  if (voter) {
    const ChatVote vote = cast_chat_vote(engine, event, *voter);
    if (vote == ChatVote::Ended || vote == ChatVote::NoSuchOption || vote == ChatVote::Full) {
      base::log_debug(kLog, "vote not counted refused={}", refusal_name(vote));
    }
    // Giveaway entries from chat wait for their own stage.
  }

  // The bot answers only live messages with no channel set, on the three platforms above; anything
  // else ends here with its audience features already fed.
  if (!verdict.bot_enabled || !live || event.channel || !bot_platform(event.platform)) {
    co_return chat_outcome::Continue{};
  }
  bool taken = false;
  if (is_command_text(chat->content.text)) {
    // The points and custom commands and the auto-replies wait for their own
    // stages; the chat bot's built-in commands are its own.
    auto answering = answer_bot_command(engine, event);
    taken = co_await std::move(answering);
  }
  // Reached by ordinary text and also by a "!" message that the bot didn't take as its own.
  if (!taken) offer_smart_reply(engine, event);
  co_return chat_outcome::Continue{};
}

// "  !hi" counts and "hi !" doesn't. Empty or blank text finds no position, which is tested before
// the index is used.
bool is_command_text(std::string_view text) {
  const auto first = text.find_first_not_of(" \t\r\n\f\v");
  return first != std::string_view::npos && text[first] == '!';
}

}  // namespace corvalith::engine

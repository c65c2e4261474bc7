/*
 * Decides whether a message may be sent, whether a command may run, whether a person is on the ban
 * list and whether a text is the entry keyword. Sends are limited by a sliding window of
 * timestamps kept per platform: budget_take prunes and records, budget_remaining just counts, and
 * a pause stored in the same struct overrides both. The cooldown and ban checks read their records
 * without changing them. Times are in milliseconds while limits and cooldowns are in seconds;
 * whole_seconds_since bridges the two.
 */
#include "core/bot/replies/chat_gates.hpp"

#include <algorithm>

#include "base/text/ascii.hpp"
#include "base/text/unicode.hpp"
#include "base/text/utf8.hpp"
#include "base/text/whitespace.hpp"
#include "core/chat/lookalike.hpp"
#include "core/model/role_level.hpp"
#include "core/chat/text_fold.hpp"

namespace corvalith::core {

namespace {

struct Limit {
  std::size_t count;
  std::int64_t window_s;
};

Limit limit_of(Platform p) { return p == Platform::Youtube ? Limit{2, 60} : Limit{6, 30}; }

// Whole seconds since `then`, never negative: a send dated later counts as now.
std::int64_t whole_seconds_since(std::int64_t now, std::int64_t then) {
  std::int64_t d = 0;
  // On overflow the true difference does not fit, so the order of the two times picks the result:
  // 0 for a later `then`, the maximum for a very old one.
  if (__builtin_sub_overflow(now, then, &d)) d = now < then ? 0 : INT64_MAX;
  // Part seconds are dropped: 29,999 ms gives 29, still inside a 30 second window, and 30,000 ms
  // gives 30, which is outside.
  return std::max<std::int64_t>(d, 0) / 1000;
}

bool paused(const ChatSendBudget& b, Platform p, std::int64_t now) {
  const auto it = b.paused_until.find(p);
  return it != b.paused_until.end() && now < it->second;
}

}  // namespace

std::uint32_t budget_remaining(const ChatSendBudget& b, Platform p, std::int64_t now) {
  if (paused(b, p, now)) return 0;
  const Limit limit = limit_of(p);
  std::size_t inside = 0;
  if (const auto it = b.sent.find(p); it != b.sent.end()) {
    for (auto t : it->second) {
      if (whole_seconds_since(now, t) < limit.window_s) ++inside;
    }
  }
  // The clamp keeps the unsigned subtraction from wrapping if more sends are recorded than the
  // limit allows.
  return static_cast<std::uint32_t>(inside >= limit.count ? 0 : limit.count - inside);
}

bool budget_take(ChatSendBudget& b, Platform p, std::int64_t now) {
  if (paused(b, p, now)) return false;
  const Limit limit = limit_of(p);
  // Creates an empty queue on a platform's first send. Pruning stops at the first entry still
  // inside the window, which relies on the oldest-first order.
  auto& queue = b.sent[p];
  while (!queue.empty() && whole_seconds_since(now, queue.front()) >= limit.window_s) queue.pop_front();
  // A refused attempt is not recorded, so retrying does not lengthen the wait.
  if (queue.size() >= limit.count) return false;
  queue.push_back(now);
  return true;
}

void budget_pause(ChatSendBudget& b, Platform p, std::uint64_t seconds, std::int64_t now) {
  // Stays at the maximum, a pause without a practical end, when the seconds or the sum do not fit.
  // The new end replaces an earlier one even if it is sooner.
  std::int64_t until = INT64_MAX;
  std::int64_t ms = 0;
  if (seconds <= static_cast<std::uint64_t>(INT64_MAX / 1000) &&
      !__builtin_add_overflow(now, static_cast<std::int64_t>(seconds) * 1000, &ms))
    until = ms;
  b.paused_until[p] = until;
}

bool command_allowed(const CommandCooldowns& cooldowns, const Command& command, const Actor& actor, std::int64_t now) {
  if (!command.enabled) return false;
  if (has_role(actor, role::BROADCASTER)) return true;
  if (!meets_role_level(actor.roles, command.roles)) return false;
  // Stands after the level check, so a moderator skips the cooldowns but not the command's
  // required role.
  if (has_role(actor, role::MODERATOR)) return true;
  if (const auto it = cooldowns.per_command.find(command.id); it != cooldowns.per_command.end()) {
    if (whole_seconds_since(now, it->second) < command.cooldown_s) return false;
  }
  const std::string viewer = actor.id ? *actor.id : actor.display_name;
  if (const auto it = cooldowns.per_person.find({command.id, viewer}); it != cooldowns.per_person.end()) {
    if (whole_seconds_since(now, it->second) < command.user_cooldown_s) return false;
  }
  return true;
}

std::string fold_lookalikes(std::string_view name) {
  // Decomposing first turns full-width letters into plain ones, and the look-alike mapping comes
  // last because it works on lower case: full-width "ＳＰ４" becomes "SP4", "sp4", then "spa".
  const std::string decomposed = base::nfkd(name);
  std::string lowered;
  for (auto it = base::Utf8Chars(decomposed).begin(), end = base::Utf8Chars(decomposed).end(); it != end; ++it) {
    const char32_t c = *it;
    if (is_hiding_char(c) || base::is_control(c)) continue;
    append_lower_char(lowered, c);
  }
  std::string out;
  out.reserve(lowered.size());
  for (char32_t c : base::Utf8Chars(lowered)) base::append_utf8(out, fold_lookalike(c));
  return out;
}

namespace {

bool ban_entry_matches(const BanEntry& e, const Actor& actor, const std::string& folded, bool match_names) {
  // Returns at once, so on the entry's own platform neither links nor names are tried, and an
  // entry without a user id matches nobody there.
  if (e.platform == actor.platform) return actor.id && e.user_id && *actor.id == *e.user_id;
  if (actor.id) {
    for (const auto& [p, id] : e.linked) {
      if (p == actor.platform && id == *actor.id) return true;
    }
  }
  // A name made up of hiding characters folds to nothing and must not match a login that does the
  // same.
  return match_names && !folded.empty() && fold_lookalikes(e.login) == folded;
}

}  // namespace

const BanEntry* find_ban_entry(std::span<const BanEntry> entries, bool match_names, const Actor& actor) {
  const std::string folded =
      fold_lookalikes(actor.login ? std::string_view(*actor.login) : std::string_view(actor.display_name));
  for (const BanEntry& e : entries) {
    if (ban_entry_matches(e, actor, folded, match_names)) return &e;
  }
  return nullptr;
}

bool is_keyword_message(std::string_view keyword, std::string_view text) {
  // The parsed word keeps its "!", so the keyword has to carry one too.
  const auto bang = parse_bang_command(text);
  return bang && base::eq_ignore_ascii_case(bang->word, keyword);
}

}  // namespace corvalith::core

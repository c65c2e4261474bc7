/*
 * Carries a chat giveaway from its raw start fields to its entries. normalize_giveaway_start
 * checks and tidies the input, new_giveaway builds the record from the result, and enter_giveaway
 * is the one function here that changes a giveaway afterwards. The view, the summary and the
 * announcement are built from it as separate copies. Whether two entries come from the same person
 * is decided by the key the caller passes, so it must be formed the same way each time.
 */
#include "core/audience/giveaway.hpp"

#include <fmt/format.h>

#include "base/json/form.hpp"
#include "base/text/unicode.hpp"
#include "base/text/utf8.hpp"
#include "base/text/whitespace.hpp"
#include "core/chat/chat_send.hpp"
#include "core/text/number_words.hpp"

namespace corvalith::core {

namespace json = ::corvalith::json;
using json::field;

// The quoted names are the JSON field names, so changing one changes the JSON even when the C++
// member keeps its name.
CORVALITH_JSON_RECORD_FORM(GiveawayEntrant, "GiveawayEntrant", field("platform", &GiveawayEntrant::platform),
                           field("user_id", &GiveawayEntrant::user_id), field("login", &GiveawayEntrant::login),
                           field("display_name", &GiveawayEntrant::display_name),
                           field("tickets", &GiveawayEntrant::tickets))
CORVALITH_JSON_RECORD_FORM(GiveawayView, "GiveawayView", field("id", &GiveawayView::id),
                           field("prize", &GiveawayView::prize), field("keyword", &GiveawayView::keyword),
                           field("cost", &GiveawayView::cost), field("subscriber_bonus", &GiveawayView::subscriber_bonus),
                           field("started_at", &GiveawayView::started_at), field("open", &GiveawayView::open),
                           field("ended", &GiveawayView::ended), field("entries", &GiveawayView::entries),
                           field("tickets", &GiveawayView::tickets), field("entrants", &GiveawayView::entrants),
                           field("winners", &GiveawayView::winners))
CORVALITH_JSON_RECORD_FORM(GiveawaySummary, "GiveawaySummary", field("id", &GiveawaySummary::id),
                           field("prize", &GiveawaySummary::prize), field("keyword", &GiveawaySummary::keyword),
                           field("open", &GiveawaySummary::open), field("entries", &GiveawaySummary::entries),
                           field("winner", &GiveawaySummary::winner))

namespace {

// The length is in bytes: the ! and up to 32 more, so letters outside ASCII use up the limit
// sooner. "!join-2" passes, while "!" alone is too short and "!join now" fails on the space.
bool valid_keyword(std::string_view k) {
  if (k.size() < 2 || k.size() > 33 || k.front() != '!') return false;
  for (auto it = base::Utf8Chars(k.substr(1)).begin(), end = base::Utf8Chars(k.substr(1)).end(); it != end; ++it) {
    const char32_t c = *it;
    // Malformed UTF-8 is refused before the character is classified.
    if (!it.valid()) return false;
    if (c != '-' && c != '_' && !base::is_alphabetic(c) && !base::is_numeric(c)) return false;
  }
  return true;
}

// The entry's key and the amount paid are left out, so neither reaches a view or a summary.
GiveawayEntrant entrant_of(const GiveawayEntry& e) {
  return GiveawayEntrant{e.platform, e.user_id, e.login, e.display_name, e.tickets};
}

}  // namespace

std::string_view to_text(GiveawayStartProblem problem) noexcept {
  switch (problem) {
    case GiveawayStartProblem::Prize: return "prize: say what they can win, in 1 to 100 characters.";
    case GiveawayStartProblem::Keyword: return "keyword: one word starting with !, like !join.";
    case GiveawayStartProblem::Cost: return "cost: must be a whole number from 0 to 1,000,000,000 points.";
  }
  return {};
}

// Checks run in the order prize, keyword, cost, and the first failure is returned, so input with
// several problems reports one at a time.
std::expected<GiveawayRequest, GiveawayStartProblem> normalize_giveaway_start(std::string_view prize,
                                                                              std::string_view keyword, std::uint64_t cost,
                                                                              bool subscriber_bonus) {
  GiveawayRequest r;
  r.prize = base::collapse_white_space(prize);
  // Counted in characters after white space is collapsed, so a prize of spaces alone counts as 0
  // and is refused.
  const auto n = base::count_chars(r.prize);
  if (n == 0 || n > 100) return std::unexpected(GiveawayStartProblem::Prize);
  // Trimming and lowercasing come before the check, so " !JOIN " is stored as "!join".
  r.keyword = base::to_lower(base::trim(keyword));
  if (!valid_keyword(r.keyword)) return std::unexpected(GiveawayStartProblem::Keyword);
  if (cost > 1'000'000'000) return std::unexpected(GiveawayStartProblem::Cost);
  r.cost = cost;
  r.subscriber_bonus = subscriber_bonus;
  return r;
}

// Expects a request that normalize_giveaway_start has produced, since nothing is checked again
// here. The fields not set below keep the defaults of Giveaway.
Giveaway new_giveaway(std::string id, const GiveawayRequest& request, std::int64_t now) {
  Giveaway g;
  g.id = std::move(id);
  g.prize = request.prize;
  g.keyword = request.keyword;
  g.cost = static_cast<std::int64_t>(request.cost);  // at most 10^9 once checked
  g.subscriber_bonus = request.subscriber_bonus;
  g.started_at = now;
  return g;
}

std::string giveaway_announcement(const Giveaway& g) {
  std::string text = fmt::format("Giveaway: {}! Type {} to enter.", g.prize, g.keyword);
  // A free giveaway says nothing about points.
  if (g.cost > 0) text += fmt::format(" It costs {} points.", format_thousands(g.cost));
  if (g.subscriber_bonus) text += " Subscribers get 2 entries.";
  return text;
}

// Changes nothing, so it can be asked before points are taken. The order of the tests picks the
// refusal: someone already in a full giveaway hears AlreadyEntered, not Full.
std::optional<EntryRefusal> giveaway_entry_check(const Giveaway& g, std::string_view key, const Actor& actor) {
  if (!g.open || g.ended) return EntryRefusal::NotOpen;
  if (!actor.id || actor.anonymous || has_role(actor, role::BROADCASTER | role::BOT)) return EntryRefusal::NotEligible;
  // Without a login the display name stands in, so the bot test still has a name to work on.
  const std::string_view login = actor.login ? std::string_view(*actor.login) : std::string_view(actor.display_name);
  if (is_known_bot_name(login) || is_known_bot_name(actor.display_name)) return EntryRefusal::NotEligible;
  if (g.entrants.contains(key)) return EntryRefusal::AlreadyEntered;
  if (g.entries.size() >= kMaxGiveawayEntries) return EntryRefusal::Full;
  return std::nullopt;
}

// Runs the entry check itself, so a second call with the same key is refused even if the caller
// skipped the check. The amount paid is only recorded; no points are taken here.
std::expected<GiveawayEntry, EntryRefusal> enter_giveaway(Giveaway& g, std::string_view key, const Actor& actor,
                                                          std::int64_t paid) {
  if (auto refusal = giveaway_entry_check(g, key, actor)) return std::unexpected(*refusal);
  if (!actor.id) return std::unexpected(EntryRefusal::NotEligible);
  // The key set and the entry list must grow together: the set answers the duplicate test, and the
  // list keeps the order of entry and is what the Full test counts.
  g.entrants.emplace(key);
  const bool bonus = g.subscriber_bonus && has_role(actor, role::SUBSCRIBER | role::MEMBER | role::FOUNDER);
  GiveawayEntry e{*actor.id, actor.login.value_or(actor.display_name), actor.display_name, std::string(key), paid,
                  actor.platform, static_cast<std::uint8_t>(bonus ? 2 : 1)};
  // The list holds its own copy, so changing the returned entry does not alter the giveaway.
  g.entries.push_back(e);
  return e;
}

// Totals cover all entries, while the entrant list stops at kGiveawayEntrantsShown. Three entries
// with 2, 1 and 2 tickets give 3 entries and 5 tickets, however many are shown.
GiveawayView giveaway_to_view(const Giveaway& g) {
  GiveawayView v{g.id, g.prize, g.keyword, g.cost, g.subscriber_bonus, g.started_at, g.open, g.ended, g.entries.size(),
                 0, {}, {}};
  for (const auto& e : g.entries) v.tickets += e.tickets;
  // Walks backwards so that the newest entrants come first and the oldest are cut off.
  for (auto it = g.entries.rbegin(); it != g.entries.rend() && v.entrants.size() < kGiveawayEntrantsShown; ++it)
    v.entrants.push_back(entrant_of(*it));
  for (const auto& w : g.winners) v.winners.push_back(entrant_of(w));
  return v;
}

GiveawaySummary giveaway_summary(const Giveaway& g) {
  GiveawaySummary s{g.id, g.prize, g.keyword, g.open, g.entries.size(), std::nullopt};
  // With several winners the one added last is shown; with none the field stays empty.
  if (!g.winners.empty()) s.winner = entrant_of(g.winners.back());
  return s;
}

}  // namespace corvalith::core

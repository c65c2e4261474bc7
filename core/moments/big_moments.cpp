/*
 * Decides whether a live event is a big moment and words it. detect_big_moment finds which kind
 * the event holds, applies that kind's threshold from the config and returns the text with any
 * message, or nothing. moment_marker_kind later turns the result into a marker kind; it needs the
 * same event again, because a BigMoment does not record whether a gift was bits.
 */
#include "core/moments/big_moments.hpp"

#include <fmt/format.h>

#include "base/text/utf8.hpp"
#include "base/text/whitespace.hpp"
#include "core/model/currency.hpp"
#include "core/model/money.hpp"
#include "core/text/number_words.hpp"

namespace corvalith::core {

namespace {

// No conversion between currencies is attempted: a foreign amount must be
// at least 1 and a hundredth of the threshold.
bool big_enough(const MomentsConfig& c, std::string_view main_currency, const Money& m) {
  const double major = major_amount(m);
  // The threshold counts major units and is inclusive. With big_tip 1000 a foreign amount must
  // reach 10; with big_tip 50 the hundredth is only 0.5, so the floor of 1 decides.
  if (m.currency == main_currency) return major >= static_cast<double>(c.big_tip);
  return major >= 1 && major >= static_cast<double>(c.big_tip) / 100;
}

std::optional<std::string> content_message(const std::optional<Content>& c) {
  if (!c) return std::nullopt;
  return c->text;
}

}  // namespace

std::string moment_message_text(std::string_view text) {
  // Kept in a local because the trimmed text is a view, which must stay valid until the copy is
  // returned.
  const std::string spaced = base::controls_to_spaces(text);
  const std::string_view t = base::trim(spaced);
  // Counts characters, not bytes: 200 pass unchanged, while 201 are cut to 199 plus the ellipsis,
  // which is 200 again.
  if (base::count_chars(t) <= 200) return std::string(t);
  return std::string(base::take_chars(t, 199)) + "\u2026";
}

std::optional<BigMoment> detect_big_moment(const MomentsConfig& config, std::string_view main_currency,
                                           const Event& event, bool first_chat) {
  // Comes before every kind, so backfilled, replayed and test events yield no moment however large
  // they are.
  if (event.origin != EventOrigin::Live) return std::nullopt;
  const Platform p = event.platform;
  const EventKind& k = event.kind;
  if (const auto* c = std::get_if<kind::ChatMessage>(&k)) {
    // A message with a channel set is skipped even when it is the chatter's first.
    if (!first_chat || !config.first_chatters || event.channel) return std::nullopt;
    if (c->actor.roles & (role::BROADCASTER | role::BOT)) return std::nullopt;
    return BigMoment{c->actor.display_name + " is chatting for the first time",
                     moment_message_text(c->content.text), false, p, BigMomentKind::FirstChat};
  }
  if (const auto* r = std::get_if<kind::Raid>(&k)) {
    // The floor of 1 keeps out a raid of 0 viewers even when the configured threshold is 0.
    if (r->viewers < std::max<std::uint32_t>(config.raid_viewers, 1)) return std::nullopt;
    return BigMoment{fmt::format("{} raided with {}", r->from.display_name,
                                 format_count_words(r->viewers, "viewer", "viewers")),
                     std::nullopt, true, p, BigMomentKind::Raid};
  }
  if (const auto* g = std::get_if<kind::GiftBatch>(&k)) {
    if (g->count < config.big_sub_gift) return std::nullopt;
    return BigMoment{fmt::format("{} gifted {}", g->gifter.display_name, format_count_words(g->count, "sub", "subs")),
                     std::nullopt, true, p, BigMomentKind::GiftBatch};
  }
  if (const auto* g = std::get_if<kind::PlatformGift>(&k)) {
    if (g->value.amount < config.big_gift_value) return std::nullopt;
    const bool bits = g->value.unit.kind == ValueUnit::Kind::Bits;
    return BigMoment{fmt::format("{} {} {}", g->actor.display_name, bits ? "cheered" : "sent", format_platform_value(g->value)),
                     content_message(g->message), true, p, BigMomentKind::PlatformGift};
  }
  if (const auto* m = std::get_if<kind::PaidMessage>(&k)) {
    if (!big_enough(config, main_currency, m->money)) return std::nullopt;
    return BigMoment{fmt::format("{} sent a Super Chat of {}", m->actor.display_name, format_money(m->money)),
                     content_message(m->content), true, p, BigMomentKind::PaidMessage};
  }
  if (const auto* t = std::get_if<kind::Tip>(&k)) {
    // A tip in any status but Captured gives nothing, whatever its amount.
    if (t->status != TipStatus::Captured || !big_enough(config, main_currency, t->money)) return std::nullopt;
    return BigMoment{fmt::format("{} tipped {}", t->actor.display_name, format_money(t->money)), t->message, true, p,
                     BigMomentKind::Tip};
  }
  return std::nullopt;
}

MomentKind moment_marker_kind(const BigMoment& moment, const Event& event) {
  switch (moment.kind) {
    case BigMomentKind::Tip:
      return MomentKind::Tip;
    case BigMomentKind::PaidMessage:
      return MomentKind::Superchat;
    case BigMomentKind::PlatformGift: {
      const auto* gift = std::get_if<EventKind::PlatformGift>(&event.kind);
      // The moment's kind is the same for bits and other gifts, so the unit in the event decides.
      // An event holding no platform gift falls back to Gift.
      const bool bits = gift != nullptr && gift->value.unit.kind == ValueUnit::Kind::Bits;
      return bits ? MomentKind::Bits : MomentKind::Gift;
    }
    case BigMomentKind::GiftBatch:
      return MomentKind::Gift;
    case BigMomentKind::Raid:
      return MomentKind::Raid;
    case BigMomentKind::FirstChat:
      return MomentKind::FirstChatter;
  }
  // Reached only when the kind is outside the enumeration, since the switch returns for each
  // enumerator.
  return MomentKind::Manual;
}

}  // namespace corvalith::core

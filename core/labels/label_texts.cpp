/*
 * Builds the text a label shows from the collected figures, which it only reads. One function
 * words the latest supporter of a kind, the others word a window's tip total, its top tip and its
 * top supporter. Amounts in different currencies are never added up directly: they are listed side
 * by side or compared by their approximate worth in US cents. With nothing to show, the tip total
 * gives "0" and the others an empty text.
 */
#include "core/labels/label_texts.hpp"

#include <map>
#include <tuple>

#include <fmt/format.h>

#include "base/saturating.hpp"
#include "base/text/ascii.hpp"
#include "core/model/currency.hpp"
#include "core/model/money.hpp"
#include "core/text/number_words.hpp"

namespace corvalith::core {
namespace {

using u128 = unsigned __int128;

// Tests for room before adding, so the sum stops at the largest value instead of wrapping to a
// small score.
u128 add_sat(u128 a, u128 b) { return a > ~u128{0} - b ? ~u128{0} : a + b; }

// A negative worth must become 0 before the cast, or it would turn into a huge unsigned number.
u128 worth(std::int64_t minor, std::string_view currency) {
  __int128 v = approx_usd_cents(minor, currency);
  return v > 0 ? static_cast<u128>(v) : 0;
}

}  // namespace

// An empty text means that the source belongs here but has no value yet; nullopt means that the
// source is not one of the latest-supporter kinds.
std::optional<std::string> latest_label_text(const LatestValues& latest, LabelSource source) {
  switch (source) {
    case LabelSource::LatestFollower: return latest.latest_follower.value_or("");
    case LabelSource::LatestSub: return latest.latest_sub.value_or("");
    case LabelSource::LatestGifter:
      if (!latest.latest_gifter) return "";
      return fmt::format("{} ({})", latest.latest_gifter->name, latest.latest_gifter->count);
    case LabelSource::LatestTip:
      if (!latest.latest_tip) return "";
      return latest.latest_tip->name + " " + format_money({latest.latest_tip->amount, latest.latest_tip->currency});
    case LabelSource::LatestBits:
      if (!latest.latest_bits) return "";
      return latest.latest_bits->name + " " + format_thousands_unsigned(latest.latest_bits->amount) + " bits";
    case LabelSource::LatestRaid:
      if (!latest.latest_raid) return "";
      return fmt::format("{} ({})", latest.latest_raid->name, latest.latest_raid->viewers);
    default: return std::nullopt;
  }
}

std::string tips_total_text(std::span<const TipRecord> tips) {
  if (tips.empty()) return "0";
  CurrencyTotals totals;
  for (const auto& t : tips) add_currency_total(totals, {t.amount, t.currency});
  std::string out;
  for (const auto& total : totals) {
    if (!out.empty()) out += " \u00b7 ";
    out += format_money({total.minor, total.currency});
  }
  return out;
}

std::string top_tip_text(const LabelStats& stats) {
  struct Group {
    std::string name;
    std::int64_t sum = 0;
  };
  // Sums per supporter and currency, so one person's INR and USD tips compete as separate entries.
  // Each anonymous tip has its own key and therefore stands alone.
  std::map<std::pair<std::string, std::string>, Group> groups;
  for (const auto& t : stats.tips) {
    auto [it, fresh] = groups.try_emplace({t.key, t.currency});
    if (fresh) it->second.name = t.name;
    it->second.sum = base::add_saturating(it->second.sum, t.amount);
  }
  const std::pair<const std::pair<std::string, std::string>, Group>* best = nullptr;
  __int128 best_worth = 0;
  for (const auto& g : groups) {
    __int128 w = approx_usd_cents(g.second.sum, g.first.second);
    // The first group is taken whatever its worth. On equal worth the name that sorts first wins,
    // and with equal names too the later group in map order does.
    if (!best || w > best_worth || (w == best_worth && g.second.name <= best->second.name)) {
      best = &g;
      best_worth = w;
    }
  }
  if (!best) return {};
  return best->second.name + " " + format_money({best->second.sum, base::ascii_upper(best->first.second)});
}

std::string top_supporter_text(const LabelStats& stats) {
  const Supporter* best = nullptr;
  u128 best_score = 0;
  for (const auto& [key, s] : stats.supporters) {
    // A bit counts 1 and a subscription 500, on the same scale as the money's approximate cents:
    // 300 bits and 2 subs make 300 + 1000 = 1300. The product is formed in 128 bits, where a
    // 64-bit count times 500 can't overflow.
    u128 score = add_sat(u128{s.bits}, u128{s.subs} * 500);
    for (const auto& m : s.money) score = add_sat(score, worth(m.minor, m.currency));
    // Raids don't enter the score, so somebody who only raided, or whose tips were all reversed,
    // is passed over here.
    if (score == 0) continue;
    // Ties go to more subs, then more bits, then the name that sorts first. One sub and 500 bits
    // both score 500, and the sub wins.
    bool better = !best || std::tuple(score, s.subs, s.bits) > std::tuple(best_score, best->subs, best->bits) ||
                  (std::tuple(score, s.subs, s.bits) == std::tuple(best_score, best->subs, best->bits) &&
                   s.name <= best->name);
    if (better) {
      best = &s;
      best_score = score;
    }
  }
  if (!best) return {};
  std::string parts;
  auto add = [&](const std::string& p) {
    if (!parts.empty()) parts += ", ";
    parts += p;
  };
  for (const auto& m : best->money) {
    if (m.minor > 0) add(format_money({m.minor, m.currency}));
  }
  if (best->subs > 0) add(fmt::format("{} {}", best->subs, best->subs == 1 ? "sub" : "subs"));
  if (best->bits > 0) add(format_thousands_unsigned(best->bits) + " bits");
  return parts.empty() ? best->name : best->name + " (" + parts + ")";
}

}  // namespace corvalith::core

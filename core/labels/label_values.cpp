/*
 * Turns a label's source into its text by picking a figure and a period. Latest-value sources are
 * answered first; the others read one figure from the session, the all-time or the current month's
 * stats. The month is looked up by the label's zone and passed on as a null pointer when none is
 * held for the present month, so a month not loaded yet reads like an empty one. Nothing here
 * changes the state or starts a load.
 */
#include "core/labels/label_values.hpp"

#include "core/labels/label_texts.hpp"
#include "core/text/number_words.hpp"

namespace corvalith::core {
namespace {

enum class Figure : std::uint8_t { Follows, Subs, Bits, Tips, Raids, TopTip, TopSupporter };

std::string figure_text(Figure f, const LabelStats* stats) {
  // Without stats the two name figures are blank and the counts and totals read "0".
  if (stats == nullptr) return f == Figure::TopTip || f == Figure::TopSupporter ? "" : "0";
  switch (f) {
    case Figure::Follows: return std::to_string(stats->follows);
    case Figure::Subs: return std::to_string(stats->subs);
    case Figure::Bits: return format_compact_number(stats->bits);
    case Figure::Tips: return tips_total_text(stats->tips);
    case Figure::Raids: return std::to_string(stats->raids);
    case Figure::TopTip: return top_tip_text(*stats);
    case Figure::TopSupporter: return top_supporter_text(*stats);
  }
  // Every figure returns above; this covers a value outside the enum, where running off the end
  // would be undefined.
  return {};
}

// The pointer leads into the state's map, so it holds only until that month is erased or replaced.
const LabelStats* current_month(const LabelOptions& options, const StreamLabelState& state, std::int64_t now_ms) {
  const auto zone = label_zone(options);
  const auto it = state.months.find(zone);
  // A month is erased only when an event or a roll comes by, so the entry found may be last
  // month's; comparing windows at reading time keeps its totals off the label.
  if (it == state.months.end() || it->second.window != zone_month(zone, now_ms)) return nullptr;
  return &it->second.totals;
}

}  // namespace

std::string label_values(const LabelOptions& options, const StreamLabelState& state, std::int64_t now_ms) {
  // A latest value that is not known is still an answer, the empty text, and returns here without
  // reaching the switch.
  if (auto latest = latest_label_text(state.latest, options.source)) return *latest;
  using S = LabelSource;
  const auto* session = &state.session;
  const auto* all_time = &state.all_time;
  switch (options.source) {
    case S::SessionFollows: return figure_text(Figure::Follows, session);
    case S::SessionSubs: return figure_text(Figure::Subs, session);
    case S::SessionBits: return figure_text(Figure::Bits, session);
    case S::SessionTips: return figure_text(Figure::Tips, session);
    case S::SessionRaids: return figure_text(Figure::Raids, session);
    case S::TopTipSession: return figure_text(Figure::TopTip, session);
    case S::TopSupporterSession: return figure_text(Figure::TopSupporter, session);
    case S::MonthlyFollows: return figure_text(Figure::Follows, current_month(options, state, now_ms));
    case S::MonthlySubs: return figure_text(Figure::Subs, current_month(options, state, now_ms));
    case S::MonthlyBits: return figure_text(Figure::Bits, current_month(options, state, now_ms));
    case S::MonthlyTips: return figure_text(Figure::Tips, current_month(options, state, now_ms));
    case S::MonthlyRaids: return figure_text(Figure::Raids, current_month(options, state, now_ms));
    case S::TopTipMonthly: return figure_text(Figure::TopTip, current_month(options, state, now_ms));
    case S::TopSupporterMonthly: return figure_text(Figure::TopSupporter, current_month(options, state, now_ms));
    case S::AlltimeFollows: return figure_text(Figure::Follows, all_time);
    case S::AlltimeSubs: return figure_text(Figure::Subs, all_time);
    case S::AlltimeBits: return figure_text(Figure::Bits, all_time);
    case S::AlltimeTips: return figure_text(Figure::Tips, all_time);
    case S::AlltimeRaids: return figure_text(Figure::Raids, all_time);
    case S::TopTipAlltime: return figure_text(Figure::TopTip, all_time);
    case S::TopSupporterAlltime: return figure_text(Figure::TopSupporter, all_time);
    // A source added without a case of its own lands here and shows nothing.
    default: return {};
  }
}

}  // namespace corvalith::core

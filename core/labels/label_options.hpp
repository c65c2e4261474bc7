// The settings of a stream label widget: which figure it shows, its text
// template and look, the time zone of its months, the combo train settings,
// and its text animations. Read from the widget's config with defaults.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/json/declare.hpp"
#include "base/json/error.hpp"
#include "base/json/value_fwd.hpp"
#include "core/look/alert_anim.hpp"

namespace corvalith::core {

enum class LabelSource : std::uint8_t {
  LatestFollower, LatestSub, LatestGifter, LatestTip, LatestBits, LatestRaid,
  SessionFollows, SessionSubs, SessionBits, SessionTips, SessionRaids, TopTipSession, TopSupporterSession,
  MonthlyFollows, MonthlySubs, MonthlyBits, MonthlyTips, MonthlyRaids, TopTipMonthly, TopSupporterMonthly,
  AlltimeFollows, AlltimeSubs, AlltimeBits, AlltimeTips, AlltimeRaids, TopTipAlltime, TopSupporterAlltime,
  ComboTrain,
};
CORVALITH_JSON_ENUM(LabelSource);

struct LabelOptions {
  LabelSource source = LabelSource::LatestFollower;
  std::string template_text = "{value}";  // "template"
  std::string theme = "molten";
  std::optional<std::string> timezone;  // where months begin
  std::int32_t timezone_offset_min = 0;  // used when no zone is named
  std::uint32_t train_window_s = 120;
  std::uint32_t train_step_s = 15;
  std::uint32_t train_max_s = 300;
  std::uint32_t train_threshold = 3;
  std::optional<TextAnim> text_anim;
  std::optional<TextLoop> text_loop;
  bool operator==(const LabelOptions&) const = default;
};
CORVALITH_JSON_RECORD(LabelOptions);

[[nodiscard]] json::Result<LabelOptions> read_label_options(const json::Value& config);

// Exact names; "hype_train" is an older name of the combo train.
std::optional<LabelSource> parse_label_source(std::string_view name);

}  // namespace corvalith::core

/*
 * Ties the label settings to their JSON form: a table of source names for the enum and a field
 * list for the record. Reading a config and looking up a single source name both rest on the same
 * enum form, so a name accepted by one is accepted by the other. The three source arrays work by
 * position and have to change together with LabelSource.
 */
#include "core/labels/label_options.hpp"

#include "base/json/form.hpp"
#include "base/json/json.hpp"

namespace corvalith::core {

namespace json = ::corvalith::json;
using json::field;
using json::kDefault;

namespace {

// The order must match LabelSource exactly, since a name's index is taken as its enum value:
// "latest_follower" is 0 and "combo_train" is 27. A name put in the middle of only one of the two
// lists would shift the meaning of those after it.
constexpr std::string_view kSourceNames[] = {
    "latest_follower", "latest_sub", "latest_gifter", "latest_tip", "latest_bits", "latest_raid",
    "session_follows", "session_subs", "session_bits", "session_tips", "session_raids", "top_tip_session",
    "top_supporter_session", "monthly_follows", "monthly_subs", "monthly_bits", "monthly_tips", "monthly_raids",
    "top_tip_monthly", "top_supporter_monthly", "alltime_follows", "alltime_subs", "alltime_bits", "alltime_tips",
    "alltime_raids", "top_tip_alltime", "top_supporter_alltime", "combo_train"};

// Every name read, the older "hype_train" last.
constexpr auto kSourceAccepted = [] {
  std::array<std::string_view, std::size(kSourceNames) + 1> a{};
  for (std::size_t k = 0; k < std::size(kSourceNames); ++k) a[k] = kSourceNames[k];
  a.back() = "hype_train";
  return a;
}();
// Runs parallel to kSourceAccepted: entry k is the value for accepted name k.
constexpr auto kSourceValues = [] {
  std::array<int, std::size(kSourceNames) + 1> v{};
  for (std::size_t k = 0; k < std::size(kSourceNames); ++k) v[k] = static_cast<int>(k);
  // Without this the extra entry would stay 0 and "hype_train" would read as LatestFollower. It
  // gets 27, the same value as "combo_train".
  v.back() = static_cast<int>(LabelSource::ComboTrain);
  return v;
}();

}  // namespace

// The unnamed pointer only selects the overload by type; its value is not used. The form is built
// on the first call and lives until the program ends, so the reference stays valid.
const json::EnumForm<LabelSource>& json_enum(const LabelSource*) {
  static const json::EnumForm<LabelSource> form{kSourceNames, kSourceAccepted, kSourceValues};
  return form;
}

// Only source lacks kDefault; a config may leave the others out, and they then keep the initial
// values from the struct. The limits on offsets and train seconds are not part of this list.
CORVALITH_JSON_RECORD_FORM(LabelOptions, "LabelOptions", field("source", &LabelOptions::source),
                           field("template", &LabelOptions::template_text, kDefault),
                           field("theme", &LabelOptions::theme, kDefault),
                           field("timezone", &LabelOptions::timezone, kDefault),
                           field("timezone_offset_min", &LabelOptions::timezone_offset_min, kDefault),
                           field("train_window_s", &LabelOptions::train_window_s, kDefault),
                           field("train_step_s", &LabelOptions::train_step_s, kDefault),
                           field("train_max_s", &LabelOptions::train_max_s, kDefault),
                           field("train_threshold", &LabelOptions::train_threshold, kDefault),
                           field("text_anim", &LabelOptions::text_anim, kDefault),
                           field("text_loop", &LabelOptions::text_loop, kDefault))

json::Result<LabelOptions> read_label_options(const json::Value& config) { return json::from_value<LabelOptions>(config); }

std::optional<LabelSource> parse_label_source(std::string_view name) { return json::enum_from_name<LabelSource>(name); }

}  // namespace corvalith::core

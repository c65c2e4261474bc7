/*
 * Builds the JSON rows of the destination list from views that are already worked out; nothing is
 * decided or looked up here. Each row is assembled by row_value, which hands issues, caps and
 * health to their own writers. Two conventions for missing values run side by side: some members
 * are always present and null when unset, others are left out, and readers of the rows depend on
 * which is which.
 */
#include "golive/destination_view.hpp"

#include "base/json/form.hpp"
#include "base/json/json.hpp"
#include "base/json/value.hpp"

namespace corvalith::golive {

// Names the members under which the resolved quality is written, so renaming one here changes what
// readers of the rows receive.
CORVALITH_JSON_RECORD_FORM(ResolvedQuality, "ResolvedQuality", json::field("width", &ResolvedQuality::width),
                           json::field("height", &ResolvedQuality::height), json::field("fps", &ResolvedQuality::fps),
                           json::field("kbps", &ResolvedQuality::kbps), json::field("codec", &ResolvedQuality::codec),
                           json::field("audio_kbps", &ResolvedQuality::audio_kbps),
                           json::field("auto_fitted", &ResolvedQuality::auto_fitted),
                           json::field("separate_encode", &ResolvedQuality::separate_encode),
                           json::field("group_id", &ResolvedQuality::group_id),
                           json::field("shared_with", &ResolvedQuality::shared_with))

namespace {

using json::Value;

// For members that are absent when unset. A set value is written even if it is 0 or empty.
template <class T>
void put_if(Value& out, const char* key, const std::optional<T>& v) {
  if (v) out[key] = *v;
}

void put_flag(Value& out, const char* key, bool v) {
  if (v) out[key] = true;
}

// For members that are present in every row: an unset value becomes null, where put_if would leave
// the member out.
Value or_null(const std::optional<std::string>& v) { return v ? Value(*v) : Value(nullptr); }

Value issue_value(const DestinationIssue& i) {
  Value out{{"code", i.code}, {"summary", i.summary}, {"detail", i.detail}};
  put_if(out, "fix_kbps", i.fix_kbps);
  return out;
}

Value capped_value(const CappedQuality& c) {
  Value out{{"kbps", c.kbps}, {"separate_encode", c.separate_encode}, {"summary", c.summary}, {"detail", c.detail}};
  // The pair becomes a two-element array with the width first, such as [1920, 1080].
  if (c.resolution) out["resolution"] = Value::array({c.resolution->first, c.resolution->second});
  put_if(out, "fps", c.fps);
  return out;
}

// With defaults alone, a row still has its identity, switches, health, blocked, rules, issues and
// both qualities. Everything written through put_if or put_flag, and the cap, appears only when it
// applies.
Value row_value(const DestinationView& d) {
  Value out = Value::object();
  out["id"] = d.id;
  out["kind"] = json::to_value(d.kind);
  out["canvas"] = json::to_value(d.canvas);
  out["name"] = d.name;
  out["account"] = or_null(d.account);
  out["enabled"] = d.enabled;
  out["connected"] = d.connected;
  // Null tells a destination that has not run from one that is waiting, which has a health object
  // with its own state.
  out["health"] = d.health ? destination_status_to_json(*d.health) : Value(nullptr);
  out["blocked"] = or_null(d.blocked);
  put_if(out, "brand", d.brand);
  out["rules"] = d.rules;
  // Filled before it is attached, so a row without problems carries an empty array and readers can
  // loop over it without a check.
  Value issues = Value::array();
  for (const auto& i : d.issues) issues.push_back(issue_value(i));
  out["issues"] = std::move(issues);
  if (d.capped) out["capped"] = capped_value(*d.capped);
  put_if(out, "direct", d.direct);
  put_flag(out, "light", d.light);
  put_flag(out, "enhanced", d.enhanced);
  put_flag(out, "lighter_for_route", d.lighter_for_route);
  put_if(out, "backup_for", d.backup_for);
  put_if(out, "standby_for", d.standby_for);
  put_if(out, "key_note", d.key_note);
  put_if(out, "quality_note", d.quality_note);
  // The quality asked for and the one it gets are written separately, because a fit or a cap can
  // make them differ.
  out["quality"] = json::to_value(d.quality);
  out["resolved_quality"] = json::to_value(d.resolved_quality);
  out["switching_quality"] = d.switching_quality;
  return out;
}

}  // namespace

// Starts from an array, so an empty list gives [] and not null.
json::Value destination_views_to_json(std::span<const DestinationView> rows) {
  Value out = Value::array();
  for (const auto& row : rows) out.push_back(row_value(row));
  return out;
}

}  // namespace corvalith::golive

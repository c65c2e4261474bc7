/*
 * Adds new alert rule ids to the alert widgets that already list an old one, in overlays and in
 * designs. The rows of a table are read as text and parsed, their widgets are extended in memory,
 * and a row is written back if something was added. The ids of those rows go back to the caller,
 * whose connection is used throughout, so the change belongs to the caller's transaction.
 */
#include "store/tables/alerts/alert_rule_widgets.hpp"

#include <limits>
#include <utility>

#include "base/json/json.hpp"
#include "base/try.hpp"
#include "core/design/design.hpp"
#include "core/design/widget.hpp"

namespace corvalith::store {

namespace {

using IdAndText = std::pair<std::string, std::string>;

StoreResult<std::vector<IdAndText>> read_id_text_rows(Connection& c, std::string_view sql) {
  return query_rows(c, sql, {}, [](const Row& r) -> StoreResult<IdAndText> {
    CORVALITH_TRY(auto id, r.text(0));
    CORVALITH_TRY(auto text, r.text(1));
    return IdAndText{std::move(id), std::move(text)};
  });
}

bool extend_alert_layers(std::vector<core::Widget>& widgets, std::string_view old_id,
                         std::span<const std::string> new_ids) {
  bool changed = false;
  // The loop does not stop at the first change, since several widgets in one list can show the
  // same rule.
  for (auto& w : widgets) {
    if (w.kind == core::WidgetKind::Alerts && add_rule_ids_where_listed(w.config, old_id, new_ids)) changed = true;
  }
  return changed;
}

bool extend_design(core::Design& d, std::string_view old_id, std::span<const std::string> new_ids) {
  // A theme holds several scenes, a scene holds layers, and a widget design is one widget by
  // itself. Other content has no alert widgets to extend and counts as unchanged.
  if (auto* theme = std::get_if<core::ThemeContent>(&d.content)) {
    bool changed = false;
    for (auto& scene : theme->scenes) {
      if (extend_alert_layers(scene.layers, old_id, new_ids)) changed = true;
    }
    return changed;
  }
  if (auto* scene = std::get_if<core::Scene>(&d.content)) return extend_alert_layers(scene->layers, old_id, new_ids);
  if (auto* widget = std::get_if<core::WidgetContent>(&d.content)) {
    return widget->widget == core::WidgetKind::Alerts && add_rule_ids_where_listed(widget->config, old_id, new_ids);
  }
  return false;
}

}  // namespace

// Returns true when an id was really added, so running it again with the same ids changes nothing
// and causes no write. The list ["follows"] with the new id "follows_twitch" becomes ["follows",
// "follows_twitch"]; a list without the old id is left alone.
bool add_rule_ids_where_listed(json::Value& config, std::string_view old_id, std::span<const std::string> new_ids) {
  if (!config.is_object()) return false;
  auto it = config.find("rule_ids");
  if (it == config.end() || !it->is_array() || it->empty()) return false;
  json::Value& ids = *it;
  // Looks at the list as it is at the moment of the call, including ids just added, so a repeat
  // within new_ids goes in once. Entries that are not strings are passed over and stay.
  auto listed = [&](std::string_view id) {
    for (const auto& e : ids) {
      if (e.is_string() && e.get_ref<const std::string&>() == id) return true;
    }
    return false;
  };
  if (!listed(old_id)) return false;
  bool appended = false;
  for (const auto& id : new_ids) {
    if (listed(id)) continue;
    ids.push_back(id);
    appended = true;
  }
  return appended;
}

StoreResult<AlertWidgetChanges> extend_alert_widget_rule_ids(Connection& c, std::string_view old_id,
                                                             std::span<const std::string> new_ids, std::int64_t now) {
  AlertWidgetChanges changes;
  // Every row is read before the first write, so the updates never run under
  // an open query of the same table.
  CORVALITH_TRY(auto overlays, read_id_text_rows(c, "SELECT id, widgets FROM overlays ORDER BY created_at"));
  for (const auto& [id, text] : overlays) {
    auto widgets = core::widget_list_from_json(text);
    // One overlay that cannot be parsed ends the whole call with an error, even if that overlay
    // does not show the rule.
    if (!widgets) return std::unexpected(StoreError::damaged("overlay widgets", json::to_text(widgets.error())));
    if (!extend_alert_layers(*widgets, old_id, new_ids)) continue;
    CORVALITH_CHECK_OR_RETURN(execute(c, "UPDATE overlays SET widgets = ?2, updated_at = ?3 WHERE id = ?1",
                  {id, json::to_text(*widgets), now}));
    changes.overlays.push_back(id);
  }

  CORVALITH_TRY(auto designs, read_id_text_rows(c,
                                      "SELECT id, data FROM designs WHERE kind IN ('theme', 'scene', 'widget') "
                                      "ORDER BY created_at, id"));
  for (const auto& [id, text] : designs) {
    auto design = json::from_text<core::Design>(text);
    if (!design) return std::unexpected(StoreError::damaged("design", json::to_text(design.error())));
    // Built-in and branded designs are never rewritten, even when they list the old rule.
    if (design->built_in || design->branded) continue;
    if (!extend_design(*design, old_id, new_ids)) continue;
    const std::int64_t old = design->updated_at;
    // The time has to grow with each change, even if the clock stands still or runs back: with now
    // 100 and an old value of 100 the result is 101, with an old value of 50 it is 100. At the
    // largest value it stays put, as adding one would overflow.
    design->updated_at = std::max(now, old == std::numeric_limits<std::int64_t>::max() ? old : old + 1);
    // The time is stored inside the JSON and in its own column, and both come from the same field
    // so that they agree.
    CORVALITH_CHECK_OR_RETURN(execute(c, "UPDATE designs SET data = ?2, updated_at = ?3 WHERE id = ?1",
                  {id, json::to_text(*design), design->updated_at}));
    changes.designs.push_back(id);
  }
  return changes;
}

}  // namespace corvalith::store

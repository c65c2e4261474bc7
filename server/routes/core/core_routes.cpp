/*
 * Joins each core method and path to the function that answers it. Every route function has the
 * same shape, taking the server's state and the request and returning a task for the response, so
 * one table can hold them all. Registration walks that table, binds the state to each function and
 * appends the result to the caller's list. No request is handled here: a route function first runs
 * when its stored handler is called. A new route needs its header included above and a row in the
 * table.
 */
#include "server/routes/core/core_routes.hpp"

#include "server/routes/core/account_routes.hpp"
#include "server/routes/core/alert_rule_routes.hpp"
#include "server/routes/core/backup_routes.hpp"
#include "server/routes/core/bot_modules_routes.hpp"
#include "server/routes/core/chat_bot_data_routes.hpp"
#include "server/routes/core/event_log_routes.hpp"
#include "server/routes/core/goal_routes.hpp"
#include "server/routes/core/labels_route.hpp"
#include "server/routes/core/links_route.hpp"
#include "server/routes/core/obs_link_routes.hpp"
#include "server/routes/core/overlay_routes.hpp"
#include "server/routes/core/pairing_route.hpp"
#include "server/routes/core/queue_removal_route.hpp"
#include "server/routes/core/queue_routes.hpp"
#include "server/routes/core/saved_state_routes.hpp"
#include "server/routes/core/session_figures_routes.hpp"
#include "server/routes/core/settings_routes.hpp"
#include "server/routes/core/setup_routes.hpp"
#include "server/routes/core/status_route.hpp"
#include "server/routes/core/test_alert_route.hpp"
#include "server/routes/core/tip_page_routes.hpp"
#include "server/routes/core/update_routes.hpp"

namespace corvalith::server {

namespace {

using RouteFn = async::Task<Response> (*)(ServerState, Request&);

// Turns a route function, which needs the state, into a handler that takes only the request. The
// state is captured by value because the handler outlives this call, so a captured reference could
// dangle.
Handler bind(const ServerState& state, RouteFn fn) {
  // The function takes the state by value, so each task gets a copy of its own and doesn't lean on
  // the handler's. The request is passed by reference: whoever calls the handler must keep it
  // alive until the task has finished, not just until this call returns.
  return [state, fn](Request& r) { return fn(state, r); };
}

}  // namespace

// Appends and never clears, so handlers already in the list stay in front. Calling it twice on one
// list would add every route a second time.
void add_core_routes(const ServerState& state, std::vector<RouteHandler>& handlers) {
  // Paths are written without the "/api/v1" prefix that clients put before them; the row "/quotes"
  // is requested as "/api/v1/quotes". Parts in braces stand for one value from the request, such
  // as the quote's id. Each pair of method and path appears once, and the same path may carry
  // several methods.
  const struct {
    // Both views point at string literals, which last as long as the program, so they stay valid
    // after this local table is gone.
    std::string_view method;
    std::string_view path;
    // A plain function pointer: a lambda that captures something can't be put here, so whatever a
    // route needs must come through the state or the request.
    RouteFn fn;
  } routes[] = {
      {"GET", "/status", app_status_route},
      {"GET", "/themes", list_themes_route},
      {"GET", "/stats/session", session_stats_route},
      {"GET", "/channel-totals", channel_totals_route},
      {"POST", "/setup/complete", complete_setup_route},
      {"GET", "/accounts", list_accounts_route},
      {"POST", "/accounts/{platform}/connect", connect_account_route},
      {"DELETE", "/accounts/{platform}", disconnect_account_route},
      {"GET", "/links", read_links_route},
      {"PUT", "/links", patch_links_route},
      {"GET", "/tips", read_tip_page_route},
      {"PUT", "/tips", save_tip_page_route},
      {"DELETE", "/tips", unpublish_tip_page_route},
      {"GET", "/overlays", list_overlays_route},
      {"POST", "/overlays", create_overlay_route},
      {"GET", "/overlays/{id}", read_overlay_route},
      {"PUT", "/overlays/{id}", edit_overlay_route},
      {"DELETE", "/overlays/{id}", delete_overlay_route},
      {"POST", "/overlays/{id}/regenerate-url", rotate_overlay_url_route},
      {"POST", "/overlays/{id}/add-to-obs", add_overlay_to_obs_route},
      {"GET", "/alert-rules", list_alert_rules_route},
      {"POST", "/alert-rules", create_alert_rule_route},
      {"PUT", "/alert-rules/{id}", replace_alert_rule_route},
      {"DELETE", "/alert-rules/{id}", delete_alert_rule_route},
      {"POST", "/alert-rules/{id}/clone-platform", clone_alert_rule_route},
      {"POST", "/test", test_alert_route},
      {"GET", "/queue", read_queue_route},
      {"POST", "/queue/pause", pause_queue_route},
      {"POST", "/queue/resume", resume_queue_route},
      {"POST", "/queue/skip", skip_queue_route},
      {"POST", "/queue/mute", mute_queue_route},
      {"POST", "/queue/unmute", unmute_queue_route},
      {"POST", "/queue/clear", clear_queue_route},
      {"POST", "/queue/{alert_id}/remove", remove_queued_alert_route},
      {"GET", "/events", list_events_route},
      {"POST", "/events/{id}/replay", replay_event_route},
      {"GET", "/events/{id}/why", event_decision_route},
      {"GET", "/goals", list_goals_route},
      {"POST", "/goals", create_goal_route},
      {"PUT", "/goals/{id}", replace_goal_route},
      {"DELETE", "/goals/{id}", delete_goal_route},
      {"POST", "/goals/{id}/adjust", adjust_goal_route},
      {"GET", "/quotes", list_quotes_route},
      {"POST", "/quotes", add_quote_route},
      {"PUT", "/quotes/{id}", edit_quote_route},
      {"DELETE", "/quotes/{id}", delete_quote_route},
      {"GET", "/counters", list_counters_route},
      {"POST", "/counters", create_counter_route},
      {"POST", "/counters/{name}/change", change_counter_route},
      {"PUT", "/counters/{name}", edit_counter_route},
      {"DELETE", "/counters/{name}", delete_counter_route},
      {"GET", "/modules", read_modules_route},
      {"PUT", "/modules", change_modules_route},
      {"GET", "/labels", label_values_route},
      {"GET", "/obs", obs_link_status_route},
      {"PUT", "/obs", save_obs_link_route},
      {"GET", "/obs/detect", obs_detection_route},
      {"POST", "/obs/detect", follow_obs_settings_route},
      {"POST", "/session/pair-code", pair_code_route},
      {"POST", "/session/pair", pair_session_route},
      {"GET", "/settings", read_settings_route},
      {"PUT", "/settings", patch_settings_route},
      {"GET", "/backups", list_backups_route},
      {"POST", "/backups", make_backup_route},
      {"POST", "/backups/{id}/restore", restore_backup_route},
      {"GET", "/updates", update_status_route},
      {"POST", "/updates/check", update_check_route},
      {"POST", "/updates/install", update_install_route},
      {"POST", "/updates/restart", update_restart_route},
  };
  // Binding happens row by row, which gives every handler its own copy of the state. The order of
  // the table is kept in the list.
  for (const auto& r : routes) handlers.push_back({r.method, r.path, bind(state, r.fn)});
}

}  // namespace corvalith::server

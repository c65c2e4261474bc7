/*
 * Joins the schema groups into the one map that references of the form
 * "#/components/schemas/<name>" point into. Each group function builds its own map, and merge()
 * folds them in one after another. A group that is not merged here leaves its names out, and
 * references to them then lead nowhere.
 */
#include "server/spec/component_schemas.hpp"

#include "server/spec/schema_groups.hpp"
#include "server/spec/studio_edit_docs.hpp"

namespace corvalith::server::spec {

json::Value build_component_schemas() {
  SchemaMap all = core_schemas();
  all.merge(request_schemas());
  // Later groups win a name that an earlier one gave.
  all.merge(source_screenshot_schemas());
  all.merge(engine_stats_schemas());
  all.merge(auto_config_schemas());
  all.merge(golive_view_schemas());
  all.merge(store_schemas());
  all.merge(golive_destination_and_schedule_schemas());
  all.merge(golive_config_schemas());
  all.merge(links_schemas());
  all.merge(remote_control_schemas());
  all.merge(studio_streaming_schemas());
  all.merge(poll_schemas());
  all.merge(studio_route_schemas());
  all.merge(moments_schemas());
  all.merge(preflight_schemas());
  all.merge(studio_control_schemas());
  all.merge(studio_edit_schemas());
  all.merge(chat_bot_data_schemas());
  all.merge(source_action_schemas());
  all.merge(show_config_schemas());
  all.merge(music_schemas());
  all.merge(obs_link_schemas());
  all.merge(stream_info_schemas());
  // Gives up `all`, so merges have to come before this line.
  return std::move(all).value();
}

}  // namespace corvalith::server::spec

// The groups of the component schema map, each built fresh on every call.
#pragma once

#include "server/spec/schema_words.hpp"

namespace corvalith::server::spec {

// The result can go to SchemaMap::merge, where a name that two groups share ends up with the
// schema merged last, so names must stay distinct across groups.
[[nodiscard]] SchemaMap core_schemas();
[[nodiscard]] SchemaMap request_schemas();
[[nodiscard]] SchemaMap source_screenshot_schemas();
[[nodiscard]] SchemaMap engine_stats_schemas();
[[nodiscard]] SchemaMap auto_config_schemas();
[[nodiscard]] SchemaMap golive_view_schemas();
[[nodiscard]] SchemaMap store_schemas();
[[nodiscard]] SchemaMap golive_destination_and_schedule_schemas();
[[nodiscard]] SchemaMap golive_config_schemas();
[[nodiscard]] SchemaMap links_schemas();
// Defined in store_schemas.cpp, beside store_schemas.
[[nodiscard]] SchemaMap poll_schemas();
[[nodiscard]] SchemaMap remote_control_schemas();
[[nodiscard]] SchemaMap studio_route_schemas();
[[nodiscard]] SchemaMap moments_schemas();
[[nodiscard]] SchemaMap preflight_schemas();
[[nodiscard]] SchemaMap studio_control_schemas();
[[nodiscard]] SchemaMap studio_streaming_schemas();
[[nodiscard]] SchemaMap chat_bot_data_schemas();
[[nodiscard]] SchemaMap source_action_schemas();
// Also carries ModulesConfig and ModulesPatch, so the chat bot's module settings come with this
// group and not with chat_bot_data_schemas by its name.
[[nodiscard]] SchemaMap show_config_schemas();
[[nodiscard]] SchemaMap music_schemas();
[[nodiscard]] SchemaMap stream_info_schemas();
[[nodiscard]] SchemaMap obs_link_schemas();

}  // namespace corvalith::server::spec

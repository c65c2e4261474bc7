// The routes that edit the Studio's scenes, items and sources: adding items,
// placing, cropping and transforming them, one-word item edits, groups and
// order, moving scenes, a source's audio and its filters. Each reads its path
// and body, builds one Studio command and answers with what the Studio gave.
#pragma once

#include <vector>

#include "base/async/task.hpp"
#include "server/http/message.hpp"
#include "server/routes/api_router.hpp"
#include "server/server_state.hpp"

namespace corvalith::server {

async::Task<Response> add_scene_item_route(ServerState state, Request& request);
async::Task<Response> item_box_route(ServerState state, Request& request);
async::Task<Response> item_boxes_route(ServerState state, Request& request);
async::Task<Response> item_crop_route(ServerState state, Request& request);
async::Task<Response> item_transform_route(ServerState state, Request& request);
async::Task<Response> item_edit_route(ServerState state, Request& request);
async::Task<Response> item_group_route(ServerState state, Request& request);
async::Task<Response> item_order_route(ServerState state, Request& request);
async::Task<Response> scene_move_route(ServerState state, Request& request);
async::Task<Response> scene_duplicate_route(ServerState state, Request& request);
async::Task<Response> source_audio_route(ServerState state, Request& request);
async::Task<Response> source_filter_add_route(ServerState state, Request& request);

void add_studio_edit_routes(const ServerState& state, std::vector<RouteHandler>& handlers);

}  // namespace corvalith::server

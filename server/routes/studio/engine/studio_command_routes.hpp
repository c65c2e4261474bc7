// The small Studio routes: the Studio Mode T-bar, the collection's privacy and
// audio care, a scene's items, a source's filters, a source kind's options and
// defaults, a new scene, dissolving a group and the top-layer scene.
#pragma once

#include "base/async/task.hpp"
#include "server/http/message.hpp"
#include "server/server_state.hpp"

namespace corvalith::server {

async::Task<Response> tbar_route(ServerState state, Request& request);
async::Task<Response> privacy_route(ServerState state, Request& request);
async::Task<Response> audio_care_route(ServerState state, Request& request);
async::Task<Response> scene_items_route(ServerState state, Request& request);
async::Task<Response> source_filters_route(ServerState state, Request& request);
async::Task<Response> add_scene_route(ServerState state, Request& request);
async::Task<Response> ungroup_route(ServerState state, Request& request);
async::Task<Response> top_layer_route(ServerState state, Request& request);
async::Task<Response> kind_options_route(ServerState state, Request& request);
async::Task<Response> kind_defaults_route(ServerState state, Request& request);

}  // namespace corvalith::server

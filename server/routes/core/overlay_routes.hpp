// The overlay routes: make one (from a preset, at a size of its own or as a
// copy of another), read it, edit it, delete it and give it a new page
// address. Every answer is the overlay's view, whose url carries the token;
// the token itself is never answered.
#pragma once

#include <string>

#include "base/async/task.hpp"
#include "core/design/overlay.hpp"
#include "engine/engine.hpp"
#include "server/http/message.hpp"
#include "server/server_state.hpp"

namespace corvalith::server {

// The page address: the one the engine holds for its pages, else the local
// server's origin, then "/o/", the token and "/".
[[nodiscard]] std::string overlay_url(const engine::Engine& engine, const core::Overlay& overlay);
// The view's JSON text: id, name, url, width, height, widgets, updated_at, design.
[[nodiscard]] std::string overlay_view_text(const engine::Engine& engine, const core::Overlay& overlay);

// The frames open pages get: "config" (the overlay without its token) after
// an edit, "revoked" after a delete or a new address.
void publish_overlay_config(engine::Engine& engine, const core::Overlay& overlay);
void publish_overlay_revoked(engine::Engine& engine, const std::string& id);

async::Task<Response> create_overlay_route(ServerState state, Request& request);
async::Task<Response> read_overlay_route(ServerState state, Request& request);
async::Task<Response> edit_overlay_route(ServerState state, Request& request);
async::Task<Response> delete_overlay_route(ServerState state, Request& request);
async::Task<Response> rotate_overlay_url_route(ServerState state, Request& request);

}  // namespace corvalith::server

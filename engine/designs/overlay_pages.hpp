// An overlay's open pages: the address they are reached at, and the frames
// they are sent when the overlay changes: "config" (the overlay without its
// token) after an edit, "revoked" after a delete or a new address.
#pragma once

#include <string>

#include "base/json/value_fwd.hpp"
#include "core/design/overlay.hpp"

namespace corvalith::engine {

class EngineAddresses;
class LiveBus;

// The address the engine holds for its pages, else the local server's
// origin, then "/o/", the token and "/".
[[nodiscard]] std::string overlay_url(const EngineAddresses& addresses, const core::Overlay& overlay);

// The overlay as its pages see it, without its token: {"design", "height", "id",
// "name", "updated_at", "widgets", "width"}.
[[nodiscard]] json::Value overlay_config_json(const core::Overlay& overlay);

void publish_overlay_config(LiveBus& bus, const core::Overlay& overlay);
void publish_overlay_revoked(LiveBus& bus, const std::string& id);

}  // namespace corvalith::engine

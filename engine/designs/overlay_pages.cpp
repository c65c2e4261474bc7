/*
 * Builds the address of an overlay's pages and the frames that tell those pages about a change.
 * Both publish functions aim their frame at one overlay's id and hand it to the bus. The config
 * body is copied into a record with no token member, so a member added to the overlay type stays
 * out of the frames until it is added there too.
 */
#include "engine/designs/overlay_pages.hpp"

#include <cstdint>
#include <optional>
#include <vector>

#include "base/json/form.hpp"
#include "base/json/json.hpp"
#include "base/json/value.hpp"
#include "engine/addresses.hpp"
#include "engine/bus/frames.hpp"
#include "engine/bus/live_bus.hpp"

namespace corvalith::engine {

namespace {

using json::field;

// What an open page is sent after an edit: the overlay without its token.
struct OverlayConfig {
  std::string id;
  std::string name;
  std::int32_t width = 0;
  std::int32_t height = 0;
  std::vector<core::Widget> widgets;
  std::int64_t updated_at = 0;
  std::optional<core::DesignRef> design;
};
CORVALITH_JSON_RECORD(OverlayConfig);
CORVALITH_JSON_RECORD_FORM(OverlayConfig, "OverlayConfig", field("id", &OverlayConfig::id),
                           field("name", &OverlayConfig::name), field("width", &OverlayConfig::width),
                           field("height", &OverlayConfig::height), field("widgets", &OverlayConfig::widgets),
                           field("updated_at", &OverlayConfig::updated_at), field("design", &OverlayConfig::design))

}  // namespace

std::string overlay_url(const EngineAddresses& addresses, const core::Overlay& overlay) {
  std::string base = addresses.server_base_url();
  if (base.empty()) base = addresses.local_server_base();
  // The base must not end in a slash, or two would stand in a row. A token "abc" adds "/o/abc/".
  return base + "/o/" + overlay.token + "/";
}

json::Value overlay_config_json(const core::Overlay& o) {
  // The values go in by position and must keep OverlayConfig's member order: swapping id with
  // name, or width with height, would still compile.
  return json::to_value(OverlayConfig{o.id, o.name, o.width, o.height, o.widgets, o.updated_at, o.design});
}

void publish_overlay_revoked(LiveBus& bus, const std::string& id) {
  bus.send_overlay(build_overlay_frame(overlay_target::Overlay{id}, 0, "revoked", json::Value::object()));
}

void publish_overlay_config(LiveBus& bus, const core::Overlay& o) {
  // Taken before the frame is built, since the number is part of it.
  const std::uint64_t seq = bus.take_seq();
  bus.send_overlay(build_overlay_frame(overlay_target::Overlay{o.id}, seq, "config", overlay_config_json(o)));
}

}  // namespace corvalith::engine

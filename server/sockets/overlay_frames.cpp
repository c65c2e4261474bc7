/*
 * Decides which overlays a bus item is for, builds or blanks the snapshot data sent to an overlay
 * page, and reads the frames that a page sends back. The functions keep no state and do no input
 * or output, so each result depends only on the arguments. Input of the wrong shape is answered
 * with false or an empty optional; blanking instead replaces the wrong shape with an empty object.
 */
#include "server/sockets/overlay_frames.hpp"

#include <algorithm>

#include "base/json/json.hpp"
#include "base/json/members.hpp"

namespace corvalith::server {

namespace {

using core::WidgetKind;
using json::member;

bool has_widget(const core::Overlay& overlay, std::initializer_list<WidgetKind> kinds) {
  return std::ranges::any_of(overlay.widgets, [&](const core::Widget& w) {
    return std::ranges::find(kinds, w.kind) != kinds.end();
  });
}

bool is_sound_layer(const core::Widget& w) {
  // The config can be any JSON value, so it must be known to be an object before it is searched,
  // and the type must be known to be a string before it is read as one.
  if (w.kind != WidgetKind::Layer || !w.config.is_object()) return false;
  auto it = w.config.find("type");
  if (it == w.config.end() || !it->is_string()) return false;
  const auto& t = it->get_ref<const std::string&>();
  return t == "music" || t == "sound" || t == "fx";
}

}  // namespace

bool overlay_target_matches(const core::Overlay& overlay, const engine::OverlayTarget& target) {
  namespace t = engine::overlay_target;
  // Each alternative of the target needs its own branch, since the lambda has no return after the
  // last one.
  return std::visit(
      [&](const auto& v) -> bool {
        using V = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<V, t::All>) return true;
        if constexpr (std::is_same_v<V, t::ChatWidgets>) return has_widget(overlay, {WidgetKind::Chat, WidgetKind::EmoteWall});
        if constexpr (std::is_same_v<V, t::AlertWidgets>) return has_widget(overlay, {WidgetKind::Alerts, WidgetKind::Events});
        if constexpr (std::is_same_v<V, t::Overlay>) return v.id == overlay.id;
        // The target carries the kind as a plain number, which is cast to the widget enum; the
        // numbering of that enum is therefore part of what the two sides share.
        if constexpr (std::is_same_v<V, t::WidgetKind>) return has_widget(overlay, {static_cast<WidgetKind>(v.kind)});
        if constexpr (std::is_same_v<V, t::SoundLayers>) return std::ranges::any_of(overlay.widgets, is_sound_layer);
      },
      static_cast<const engine::OverlayTarget::variant&>(target));
}

bool is_links_state_frame(const engine::OverlayFrame& frame) {
  if (frame.type != "state" || !frame.frame) return false;
  auto v = json::parse_value(*frame.frame);
  const json::Value* data = v ? member(*v, "data") : nullptr;
  // The presence of the member counts, not its value, so "links": null is still a links frame.
  return data && data->is_object() && data->contains("links");
}

json::Value fallback_snapshot() {
  json::Value v = json::Value::object();
  v["overlay"] = nullptr;
  v["state"] = json::Value::object();
  return v;
}

void blank_for_test(json::Value& snapshot) {
  // The shape is repaired before anything is written, so a snapshot or state of another type
  // becomes an object first. Members not named below, such as goals, are left as they were.
  if (!snapshot.is_object()) snapshot = json::Value::object();
  json::Value& state = snapshot["state"];
  if (!state.is_object()) state = json::Value::object();
  state["events"] = json::Value::array();
  state["chat"] = json::Value::array();
  state["labels"] = json::Value::object();
  state["credits"] = nullptr;
  state["chat_highlight"] = nullptr;
}

engine::FrameText snapshot_frame(std::uint64_t seq, const json::Value& data) {
  return engine::build_event_frame(seq, "snapshot", data);
}

engine::FrameText revoked_frame() { return engine::build_event_frame(0, "revoked", json::Value::object()); }

std::string_view test_event_kind(std::uint64_t tick) {
  // The tick wraps around the list, so the order is fixed and repeats: with six kinds, tick 11
  // gives index 5, the last one.
  static constexpr std::string_view kKinds[] = {"follow", "tip", "chat", "subscription", "raid", "platform_gift"};
  return kKinds[tick % std::size(kKinds)];
}

// The whole text must be one JSON object with a string type and an object as data. Members that
// are not asked for are ignored, while a needed one that is missing or of the wrong type rejects
// the frame.
std::optional<Inbound> read_inbound_frame(std::string_view text) {
  auto v = json::parse_value(text);
  if (!v || !v->is_object()) return std::nullopt;
  const json::Value* type = member(*v, "type");
  const json::Value* data = member(*v, "data");
  if (!type || !type->is_string() || !data || !data->is_object()) return std::nullopt;
  const auto& t = type->get_ref<const std::string&>();
  if (t == "hello") {
    const json::Value* since = member(*data, "since_seq");
    // Any JSON number passes, including a negative or fractional one. It is handed on as it came,
    // so the receiver of the frame has to decide whether it is usable.
    if (!since || !since->is_number()) return std::nullopt;
    return inbound::Hello{*since};
  }
  if (t == "ack") {
    const json::Value* id = member(*data, "alert_id");
    const json::Value* phase = member(*data, "phase");
    if (!id || !id->is_string() || !phase || !phase->is_string()) return std::nullopt;
    const auto& p = phase->get_ref<const std::string&>();
    // Left without a value on purpose of the chain below: each branch either sets it or returns,
    // so an unknown phase does not turn into a default one.
    AckPhase parsed;
    if (p == "started") parsed = AckPhase::Started;
    else if (p == "finished") parsed = AckPhase::Finished;
    else if (p == "failed") parsed = AckPhase::Failed;
    else return std::nullopt;
    return inbound::Ack{id->get<std::string>(), parsed};
  }
  if (t == "visibility") {
    const json::Value* visible = member(*data, "visible");
    if (!visible || !visible->is_boolean()) return std::nullopt;
    return inbound::Visibility{visible->get<bool>()};
  }
  return std::nullopt;
}

}  // namespace corvalith::server

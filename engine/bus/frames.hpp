// Live frames: the JSON text of one message to the page, overlay pages and paired
// devices, built once and shared by every receiver. The text is compact JSON with
// every object's members in ascending byte order, so a frame always reads
// {"data":...,"seq":N,"type":"...","v":1} ("seq" only when numbered).
// Also the overlay "state" frame; the notice frame is in notice.hpp.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "base/json/value_fwd.hpp"

namespace corvalith::engine {

// Immutable and shared: receivers hold references, never copies.
using FrameText = std::shared_ptr<const std::string>;

[[nodiscard]] FrameText build_event_frame(std::optional<std::uint64_t> seq, std::string_view type, const json::Value& payload);

// Whether `frame`, a text built here, is of `type` (read off the envelope's end).
[[nodiscard]] bool frame_is_of_type(std::string_view frame, std::string_view type);

// The envelope in two halves, for a caller that writes its payload's text in
// place between them (a large payload is then never copied).
void open_frame(std::string& out);
void close_frame(std::string& out, std::optional<std::uint64_t> seq, std::string_view type);

// Which overlay pages an overlay frame is for; the overlay socket decides what
// each form matches.
namespace overlay_target {
struct All { friend bool operator==(const All&, const All&) = default; };
struct ChatWidgets { friend bool operator==(const ChatWidgets&, const ChatWidgets&) = default; };
struct AlertWidgets { friend bool operator==(const AlertWidgets&, const AlertWidgets&) = default; };
struct Overlay {
  std::string id;
  friend bool operator==(const Overlay&, const Overlay&) = default;
};
struct WidgetKind {
  std::uint8_t kind = 0;  // 0 "alerts" ... 12 "layer"
  friend bool operator==(const WidgetKind&, const WidgetKind&) = default;
};
struct SoundLayers { friend bool operator==(const SoundLayers&, const SoundLayers&) = default; };
}  // namespace overlay_target

struct OverlayTarget
    : std::variant<overlay_target::All, overlay_target::ChatWidgets, overlay_target::AlertWidgets,
                   overlay_target::Overlay, overlay_target::WidgetKind, overlay_target::SoundLayers> {
  using variant::variant;
};

// One message of the overlay bus: its audience, the frame, the number the frame
// carries in "seq" (0 for a frame sent without one), and the frame's "type", carried
// beside the text so that receivers never read the text back to learn it.
struct OverlayFrame {
  OverlayTarget target;
  FrameText frame;
  std::uint64_t seq = 0;
  std::string type;
};

// A frame of `type` numbered `seq` for the overlay bus.
[[nodiscard]] OverlayFrame build_overlay_frame(OverlayTarget target, std::uint64_t seq, std::string_view type,
                                               const json::Value& payload);
// A "state" frame numbered `seq` (widget state such as {"viewers": 12}).
[[nodiscard]] OverlayFrame build_state_frame(OverlayTarget target, std::uint64_t seq, const json::Value& payload);

}  // namespace corvalith::engine

/*
 * Builds the JSON envelope around a payload's text. build_event_frame writes the opening half, the
 * payload and the closing half into one shared string, and the overlay builders add the audience,
 * number and type beside it. frame_is_of_type matches the ending that close_frame writes, so the
 * two must change together.
 */
#include "engine/bus/frames.hpp"

#include <string>
#include <utility>

#include "base/json/json.hpp"
#include "base/json/serializer.hpp"
#include "base/json/value.hpp"

namespace corvalith::engine {

// A frame's members go out in key byte order ("data", "seq", "type", "v"), as a
// parsed value would write them.
void open_frame(std::string& out) { out += "{\"data\":"; }

void close_frame(std::string& out, std::optional<std::uint64_t> seq, std::string_view type) {
  // Only a missing number leaves "seq" out; a given 0 is written.
  if (seq) {
    out += ",\"seq\":";
    out += std::to_string(*seq);
  }
  out += ",\"type\":";
  json::append_quoted(out, type);
  out += ",\"v\":1}";
}

// Strips the text from its end: the closing part, the type, then the key with its opening quote.
// That last step rejects "alert_queue" when asked for "queue", since "alert_" is left before the
// type.
bool frame_is_of_type(std::string_view frame, std::string_view type) {
  constexpr std::string_view end = "\",\"v\":1}";
  constexpr std::string_view key = ",\"type\":\"";
  if (!frame.ends_with(end)) return false;
  frame.remove_suffix(end.size());
  if (!frame.ends_with(type)) return false;
  frame.remove_suffix(type.size());
  return frame.ends_with(key);
}

FrameText build_event_frame(std::optional<std::uint64_t> seq, std::string_view type, const json::Value& payload) {
  std::string text;
  open_frame(text);
  text += json::value_to_text(payload);
  close_frame(text, seq, type);
  return std::make_shared<const std::string>(std::move(text));
}

OverlayFrame build_overlay_frame(OverlayTarget target, std::uint64_t seq, std::string_view type,
                                 const json::Value& payload) {
  return OverlayFrame{std::move(target), build_event_frame(seq, type, payload), seq, std::string(type)};
}

OverlayFrame build_state_frame(OverlayTarget target, std::uint64_t seq, const json::Value& payload) {
  return build_overlay_frame(std::move(target), seq, "state", payload);
}

}  // namespace corvalith::engine

// A source's status, in two halves: the window's thread reads what the document
// and the running engine say of the source (never starting the engine), and the
// caller turns that into the answer off the window, where a web page source's
// address may be read.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "base/json/value.hpp"
#include "studio/lifecycle/studio_state.hpp"

namespace corvalith::studio {

// What the media engine says of one source.
struct EngineSourceStatus {
  std::string state;                   // "live" or "waiting"
  std::optional<std::string> message;  // why it isn't live, when the engine says
  std::uint32_t tries = 0;             // reopens lately
  friend bool operator==(const EngineSourceStatus&, const EngineSourceStatus&) = default;
};

struct SourceStatusFacts {
  std::string kind;     // "versioned_id", else "id", else empty
  json::Value settings;  // the kind's defaults under the source's own settings
  std::optional<EngineSourceStatus> engine;  // none while no engine runs or it lacks the source
};

[[nodiscard]] std::expected<SourceStatusFacts, std::string> source_status_task(StudioState& state,
                                                                              std::string_view source);

// The camera kinds' answer: {"camera": {...}} once the engine reported, {} before;
// none for every other kind.
[[nodiscard]] std::optional<json::Value> source_camera_status(std::string_view kind,
                                                              const std::optional<EngineSourceStatus>& engine);
// The address a web page source's check reads: its trimmed "url" when that is an
// http or https address and the page is no local file; none otherwise.
[[nodiscard]] std::optional<std::string> web_page_check_address(std::string_view kind, const json::Value& settings);
[[nodiscard]] bool is_web_text_kind(std::string_view kind);
// {"web_text": null} before the source's first read, else its last reading.
[[nodiscard]] json::Value web_text_status(const json::Value& settings);
// {"page": {"ok": ..., "error": ...}} from a read of the page; its content is dropped.
[[nodiscard]] json::Value web_page_status(const std::expected<std::string, std::string>& read);

}  // namespace corvalith::studio

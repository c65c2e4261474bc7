/*
 * Gathers what is known of a source and shapes it into JSON answers. source_status_task copies the
 * kind, the settings and the engine's word into facts that own their data, so the other functions
 * need neither the state nor the stage. Which of them applies depends on the kind: camera, web
 * page or web text. web_text_status also looks up the last result recorded for its address and
 * path.
 */
#include "studio/host/reads/source_status_task.hpp"

#include <memory>
#include <utility>

#include "base/text/ascii.hpp"
#include "base/text/whitespace.hpp"
#include "studio/document/document_reading.hpp"
#include "studio/document/lookups.hpp"
#include "studio/kinds/kind_defaults.hpp"
#include "studio/lifecycle/studio_texts.hpp"
#include "studio/own_engine/source_views.hpp"
#include "ziroraraz/engine/media_engine.hpp"
#include "ziroraraz/sources/web_text.hpp"

namespace corvalith::studio {

namespace {

constexpr std::string_view kFailed = "failed: ";

// The engine's state text ("running", "waiting", "failed: …", "stopped by a fault").
EngineSourceStatus engine_status_of(const std::string& text, std::uint32_t tries) {
  // Only "running" is live. "failed: no signal" becomes waiting with the message "no signal",
  // "stopped by a fault" becomes waiting with the whole text as its message, and plain "waiting"
  // carries no message.
  EngineSourceStatus s{.state = text == "running" ? "live" : "waiting", .message = std::nullopt, .tries = tries};
  if (text.starts_with(kFailed)) {
    s.message = text.substr(kFailed.size());
  } else if (text != "running" && text != "waiting") {
    s.message = text;
  }
  return s;
}

std::optional<EngineSourceStatus> engine_status(Stage& stage, const std::string& name) {
  auto cell = stage.engine.read();
  // Covers both a read that failed and a cell with no engine in it. The reference below is reached
  // through cell, so it is used only while cell is in scope.
  if (!cell || !**cell) return std::nullopt;
  auto& engine = ***cell;
  const auto text = engine.item_status_by_name(name);
  if (!text) return std::nullopt;
  // Stays 0 when the engine's list doesn't name the source.
  std::uint32_t tries = 0;
  for (const auto& [n, count] : engine.status_name_values()) {
    if (n == name) tries = count;
  }
  return engine_status_of(*text, tries);
}

std::string settings_text(const json::Value& settings, std::string_view key) {
  return std::string(base::trim(text_or_empty(settings, key)));
}

}  // namespace

std::expected<SourceStatusFacts, std::string> source_status_task(StudioState& state, std::string_view source) {
  if (!state.stage) return std::unexpected(std::string(texts::kStartStudioFirst));
  auto& stage = *state.stage;
  auto found = find_source(stage, source);
  if (!found) return std::unexpected(to_text(found.error()));
  SourceStatusFacts facts{.kind = std::string(kind_of(*found)), .settings = settings_with_defaults(*found),
                          .engine = engine_status(stage, std::string(source))};
  return facts;
}

std::optional<json::Value> source_camera_status(std::string_view kind, const std::optional<EngineSourceStatus>& engine) {
  if (!is_camera_kind(kind)) return std::nullopt;
  if (!engine) return json::Value::object();
  json::Value camera = {{"state", engine->state}, {"message", nullptr}, {"tries", engine->tries}};
  if (engine->message) camera["message"] = *engine->message;
  return json::Value{{"camera", std::move(camera)}};
}

std::optional<std::string> web_page_check_address(std::string_view kind, const json::Value& settings) {
  if (kind != "corvalith_web" && kind != "browser_source") return std::nullopt;
  // Only a JSON true marks a local file; the text "true" doesn't, and such a page is still
  // checked.
  if (const json::Value* local = member(settings, "is_local_file"); local != nullptr && *local == true) {
    return std::nullopt;
  }
  auto address = settings_text(settings, "url");
  const auto lower = base::ascii_lower(address);
  if (!lower.starts_with("http://") && !lower.starts_with("https://")) return std::nullopt;
  return address;
}

bool is_web_text_kind(std::string_view kind) { return kind == "corvalith_web_text"; }

json::Value web_text_status(const json::Value& settings) {
  // Both texts are trimmed, so a result has to be recorded under the trimmed address and path to
  // be found.
  const auto read = ziroraraz::web_text_result(settings_text(settings, "url"), settings_text(settings, "path"));
  if (!read) return json::Value{{"web_text", nullptr}};
  json::Value last = {{"at_ms", read->at_ms}, {"value", nullptr}, {"error", nullptr}};
  // Text and error can both be set: after a failed read the older text stands beside the new
  // error.
  if (read->text) last["value"] = *read->text;
  if (read->error) last["error"] = *read->error;
  return json::Value{{"web_text", std::move(last)}};
}

json::Value web_page_status(const std::expected<std::string, std::string>& read) {
  json::Value page = {{"ok", read.has_value()}, {"error", nullptr}};
  if (!read) page["error"] = read.error();
  return json::Value{{"page", std::move(page)}};
}

}  // namespace corvalith::studio

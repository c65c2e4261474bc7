#include "server/routes/core/overlay_routes.hpp"

#include <optional>
#include <utility>

#include "base/json/form.hpp"
#include "base/json/json.hpp"
#include "base/log.hpp"
#include "core/design/overlay_presets.hpp"
#include "engine/addresses.hpp"
#include "engine/bus/frames.hpp"
#include "engine/bus/live_bus.hpp"
#include "engine/jobs/run_blocking.hpp"
#include "server/http/json_body.hpp"
#include "server/routes/core/route_answers.hpp"
#include "store/tables/design/overlays.hpp"

namespace corvalith::server {

namespace {

using json::field;


struct NewOverlay {
  std::string name;
  std::optional<core::OverlayPreset> preset;
  std::optional<std::uint32_t> width;
  std::optional<std::uint32_t> height;
  std::optional<std::string> copy_from_id;
};
CORVALITH_JSON_RECORD(NewOverlay);
CORVALITH_JSON_RECORD_FORM(NewOverlay, "NewOverlay", field("name", &NewOverlay::name),
                           field("preset", &NewOverlay::preset, json::kDefault),
                           field("width", &NewOverlay::width, json::kDefault),
                           field("height", &NewOverlay::height, json::kDefault),
                           field("copy_from_id", &NewOverlay::copy_from_id, json::kDefault))

struct OverlayEdit {
  std::string name;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<core::Widget> widgets;
};
CORVALITH_JSON_RECORD(OverlayEdit);
CORVALITH_JSON_RECORD_FORM(OverlayEdit, "OverlayEdit", field("name", &OverlayEdit::name),
                           field("width", &OverlayEdit::width), field("height", &OverlayEdit::height),
                           field("widgets", &OverlayEdit::widgets))

struct OverlayView {
  std::string id;
  std::string name;
  std::string url;
  std::int32_t width = 0;
  std::int32_t height = 0;
  std::vector<core::Widget> widgets;
  std::int64_t updated_at = 0;
  std::optional<core::DesignRef> design;
};
CORVALITH_JSON_RECORD(OverlayView);
CORVALITH_JSON_RECORD_FORM(OverlayView, "OverlayView", field("id", &OverlayView::id), field("name", &OverlayView::name),
                           field("url", &OverlayView::url), field("width", &OverlayView::width),
                           field("height", &OverlayView::height), field("widgets", &OverlayView::widgets),
                           field("updated_at", &OverlayView::updated_at), field("design", &OverlayView::design))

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

constexpr base::LogTarget kLog{"corvalith_server::overlays"};

bool is_not_found(const engine::EngineError& e) {
  const auto* s = std::get_if<engine::EngineError::Store>(&e.value);
  return s && std::holds_alternative<store::StoreError::NotFound>(s->error.value);
}

async::Task<engine::EngineResult<core::Overlay>> load_overlay(const engine::Engine& engine, std::string id) {
  auto job = engine::run_blocking(engine, [id = std::move(id)](store::Database& db) { return store::get_overlay(db, id); });
  co_return co_await std::move(job);
}

Response overlay_reply(unsigned status, const engine::Engine& engine, const core::Overlay& o) {
  return json_reply(status, overlay_view_text(engine, o));
}

bool same_layout(const core::Overlay& a, const core::Overlay& b) {
  return a.width == b.width && a.height == b.height && a.widgets == b.widgets;
}

// A built-in design's mark stays on what is made from it.
bool keeps_branding(const core::Overlay& stored, const core::Overlay& edited,
                    const std::vector<core::Design>& builtin) {
  if (stored.design && stored.design->branded && core::overlay_shows_mark(stored) &&
      !core::overlay_shows_mark(edited)) {
    return false;
  }
  for (const auto& w : edited.widgets) {
    if (!w.config.is_object() || !w.config.contains("design_id") || !w.config["design_id"].is_string()) continue;
    const auto design_id = w.config["design_id"].get<std::string>();
    for (const auto& d : builtin) {
      if (d.id != design_id || !d.branded) continue;
      const bool marked = w.config.contains("branded") && w.config["branded"].is_boolean() &&
                          w.config["branded"].get<bool>();
      if (!marked) return false;
    }
  }
  return true;
}

}  // namespace

void publish_overlay_revoked(engine::Engine& engine, const std::string& id) {
  engine.bus().send_overlay(
      engine::build_overlay_frame(engine::overlay_target::Overlay{id}, 0, "revoked", json::Value::object()));
}

void publish_overlay_config(engine::Engine& engine, const core::Overlay& o) {
  const std::uint64_t seq = engine.bus().take_seq();
  const OverlayConfig config{o.id, o.name, o.width, o.height, o.widgets, o.updated_at, o.design};
  engine.bus().send_overlay(
      engine::build_overlay_frame(engine::overlay_target::Overlay{o.id}, seq, "config", json::to_value(config)));
}

std::string overlay_url(const engine::Engine& engine, const core::Overlay& overlay) {
  std::string base = engine.addresses().server_base_url();
  if (base.empty()) base = engine.addresses().local_server_base();
  return base + "/o/" + overlay.token + "/";
}

std::string overlay_view_text(const engine::Engine& engine, const core::Overlay& o) {
  return json::to_text(OverlayView{o.id, o.name, overlay_url(engine, o), o.width, o.height, o.widgets, o.updated_at,
                                   o.design});
}

async::Task<Response> create_overlay_route(ServerState state, Request& request) {
  auto read = read_json_body<NewOverlay>(request);
  auto body = co_await std::move(read);
  if (!body) co_return api_error_response(std::move(body.error()));
  if (body->width.has_value() != body->height.has_value()) {
    co_return invalid_reply("width and height go together: send both, or neither for 1920 × 1080.");
  }
  std::optional<std::pair<std::int32_t, std::int32_t>> size;
  if (body->width) {
    if (!core::canvas_in_bounds(*body->width, *body->height)) {
      co_return invalid_reply(core::core_validation_error_fmt(core::overlay_error::BadCanvas{}));
    }
    size = std::pair{static_cast<std::int32_t>(*body->width), static_cast<std::int32_t>(*body->height)};
  }
  const engine::Engine& engine = *state.engine;
  const auto preset = body->preset.value_or(core::OverlayPreset::Starter);

  std::optional<core::Overlay> record;
  if (body->copy_from_id) {
    auto load = load_overlay(engine, *body->copy_from_id);
    auto source = co_await std::move(load);
    if (!source && is_not_found(source.error())) {
      co_return api_error_response(api_error(404, "overlay_not_found", "The overlay to copy doesn't exist.",
                                             "Pick one from your overlays list; it may have been deleted."));
    }
    if (!source) co_return engine_error_reply(std::move(source.error()));
    record = core::copy_overlay_scaled(*source, body->name, size);
  } else if (size) {
    core::Overlay o;
    o.name = body->name;
    o.width = size->first;
    o.height = size->second;
    o.widgets = core::scale_widgets(core::overlay_preset_widgets(preset), core::kPresetCanvasWidth,
                                    core::kPresetCanvasHeight, size->first, size->second);
    record = std::move(o);
  }

  auto job = record ? engine::run_blocking(engine, [o = std::move(*record)](store::Database& db) {
                        return store::insert_overlay(db, o);
                      })
                    : engine::run_blocking(engine, [name = body->name, preset](store::Database& db) {
                        return store::create_overlay(db, name, preset);
                      });
  auto stored = co_await std::move(job);
  if (!stored) co_return engine_error_reply(std::move(stored.error()));
  co_return overlay_reply(201, engine, *stored);
}

async::Task<Response> read_overlay_route(ServerState state, Request& request) {
  auto load = load_overlay(*state.engine, *request.param("id"));
  auto found = co_await std::move(load);
  if (!found) co_return engine_error_reply(std::move(found.error()));
  co_return overlay_reply(200, *state.engine, *found);
}

async::Task<Response> edit_overlay_route(ServerState state, Request& request) {
  const std::string id = *request.param("id");
  auto read = read_json_body<OverlayEdit>(request);
  auto body = co_await std::move(read);
  if (!body) co_return api_error_response(std::move(body.error()));
  engine::Engine& engine = *state.engine;

  auto load = load_overlay(engine, id);
  auto stored = co_await std::move(load);
  if (!stored) co_return engine_error_reply(std::move(stored.error()));

  core::Overlay edited = *stored;
  edited.name = std::move(body->name);
  // Past the canvas bounds the check refuses the record anyway; the clamp only
  // keeps the unsigned sizes from wrapping into a plausible signed one.
  edited.width = static_cast<std::int32_t>(std::min<std::uint32_t>(body->width, core::kMaxCanvasWidth + 1));
  edited.height = static_cast<std::int32_t>(std::min<std::uint32_t>(body->height, core::kMaxCanvasHeight + 1));
  edited.widgets = std::move(body->widgets);
  if (auto problem = core::validate_overlay(edited)) {
    co_return invalid_reply(core::core_validation_error_fmt(*problem));
  }

  // Branding and following are decided on the overlay as stored now.
  auto reload = load_overlay(engine, id);
  auto current = co_await std::move(reload);
  if (!current) co_return engine_error_reply(std::move(current.error()));
  const auto builtin = state.builtin_designs ? state.builtin_designs->get()
                                             : std::make_shared<const std::vector<core::Design>>();
  if (!keeps_branding(*current, edited, *builtin)) {
    co_return api_error_response(api_error(409, "branding",
                                           "This overlay uses a built-in design, which keeps its small Corvalith mark.",
                                           "Duplicate the design in the gallery to make an unbranded copy, then use that."));
  }
  edited.design = current->design;
  if (edited.design) {
    const bool still_follows = current->design->follows && same_layout(*current, edited);
    edited.design->follows = still_follows;
  }

  auto write = engine::run_blocking(engine, [o = edited](store::Database& db) { return store::update_overlay(db, o); });
  auto saved = co_await std::move(write);
  if (!saved) co_return engine_error_reply(std::move(saved.error()));
  publish_overlay_config(engine, *saved);
  co_return overlay_reply(200, engine, *saved);
}

async::Task<Response> delete_overlay_route(ServerState state, Request& request) {
  const std::string id = *request.param("id");
  auto job = engine::run_blocking(*state.engine, [id](store::Database& db) { return store::delete_overlay_row(db, id); });
  auto done = co_await std::move(job);
  if (!done) co_return engine_error_reply(std::move(done.error()));
  publish_overlay_revoked(*state.engine, id);
  co_return Response::empty(204);
}

async::Task<Response> rotate_overlay_url_route(ServerState state, Request& request) {
  const std::string id = *request.param("id");
  auto job = engine::run_blocking(*state.engine,
                                  [id](store::Database& db) { return store::regenerate_overlay_token(db, id); });
  auto rotated = co_await std::move(job);
  if (!rotated) co_return engine_error_reply(std::move(rotated.error()));
  publish_overlay_revoked(*state.engine, id);
  base::log_info(kLog, "gave an overlay a new page address overlay={}", id);
  co_return overlay_reply(200, *state.engine, *rotated);
}

}  // namespace corvalith::server

/*
 * Creates, edits, deletes and re-addresses overlays, and looks them up by id or token. Requests
 * are checked before anything is written, and store work goes through run_blocking. Edits,
 * deletions and address changes are published on the engine's bus after the store has accepted
 * them, so a refused or failed change announces nothing. Creating takes just the database handle
 * and publishes nothing.
 */
#include "engine/designs/overlay_changes.hpp"

#include <algorithm>
#include <utility>

#include "base/json/form.hpp"
#include "base/log.hpp"
#include "base/try.hpp"
#include "engine/designs/builtin_designs.hpp"
#include "engine/designs/overlay_pages.hpp"
#include "engine/engine.hpp"
#include "engine/jobs/run_blocking.hpp"
#include "store/tables/design/overlays.hpp"

namespace corvalith::engine {

using json::field;

// Only the name lacks a default mark. The other members are optional, and create_overlay decides
// what their absence means, such as the Starter preset.
CORVALITH_JSON_RECORD_FORM(NewOverlay, "NewOverlay", field("name", &NewOverlay::name),
                           field("preset", &NewOverlay::preset, json::kDefault),
                           field("width", &NewOverlay::width, json::kDefault),
                           field("height", &NewOverlay::height, json::kDefault),
                           field("copy_from_id", &NewOverlay::copy_from_id, json::kDefault))

CORVALITH_JSON_RECORD_FORM(OverlayEdit, "OverlayEdit", field("name", &OverlayEdit::name),
                           field("width", &OverlayEdit::width), field("height", &OverlayEdit::height),
                           field("widgets", &OverlayEdit::widgets))

namespace {

constexpr base::LogTarget kLog{"corvalith_server::overlays"};

// Matches a not-found that came from the store, wrapped in the engine's error. A not-found raised
// by the engine itself is a different alternative and gives false.
bool is_not_found(const EngineError& e) {
  const auto* s = std::get_if<EngineError::Store>(&e.value);
  return s && std::holds_alternative<store::StoreError::NotFound>(s->error.value);
}

// The name is left out, so renaming an overlay doesn't count as a change of layout.
bool same_layout(const core::Overlay& a, const core::Overlay& b) {
  return a.width == b.width && a.height == b.height && a.widgets == b.widgets;
}

// A built-in design's mark stays on what is made from it.
bool keeps_branding(const core::Overlay& stored, const core::Overlay& edited,
                    const std::vector<core::Design>& builtin) {
  // Compares before with after: an edit may not remove a mark the stored overlay shows, but one
  // that showed none already isn't refused here.
  if (stored.design && stored.design->branded && core::overlay_shows_mark(stored) &&
      !core::overlay_shows_mark(edited)) {
    return false;
  }
  // This second rule looks at the edited widgets alone, so it also covers widgets the edit adds.
  // One whose design_id names a branded built-in must carry "branded": true; with the key absent,
  // false or not a boolean, the edit is refused.
  for (const auto& w : edited.widgets) {
    // A widget's config is free-form JSON, so the shape and type are tested before the value is
    // read. Widgets without a design id in text form have nothing to check.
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

// A conflict and not an invalid request, with a second sentence telling the user how to get an
// unbranded copy.
EngineError branding_refusal() {
  return {EngineError::Record{ErrorRecord{ErrorKind::Conflict, "branding",
                                          "This overlay uses a built-in design, which keeps its small Corvalith mark.",
                                          "Duplicate the design in the gallery to make an unbranded copy, then use that."}}};
}

}  // namespace

async::Task<EngineResult<core::Overlay>> load_overlay(std::shared_ptr<store::Database> db, std::string id) {
  auto job = run_blocking(std::move(db), [id = std::move(id)](store::Database& d) { return store::get_overlay(d, id); });
  co_return co_await std::move(job);
}

// Can succeed with no overlay, whereas load_overlay has either an overlay or an error to give.
async::Task<EngineResult<std::optional<core::Overlay>>> overlay_by_token(std::shared_ptr<store::Database> db,
                                                                       std::string token) {
  auto job = run_blocking(std::move(db), [token = std::move(token)](store::Database& d) {
    return store::find_overlay_by_token(d, token);
  });
  co_return co_await std::move(job);
}

async::Task<EngineResult<core::Overlay>> create_overlay(std::shared_ptr<store::Database> db, NewOverlay request) {
  // Past this check both sizes are present or both absent, which is why testing the width alone is
  // enough before reading the height below.
  if (request.width.has_value() != request.height.has_value()) {
    co_return std::unexpected(
        EngineError::invalid("width and height go together: send both, or neither for 1920 × 1080."));
  }
  std::optional<std::pair<std::int32_t, std::int32_t>> size;
  if (request.width) {
    // The bounds are tested on the sizes as sent, before the casts narrow them to 32-bit signed
    // values.
    if (!core::canvas_in_bounds(*request.width, *request.height)) {
      co_return std::unexpected(EngineError::invalid(core::core_validation_error_fmt(core::overlay_error::BadCanvas{})));
    }
    size = std::pair{static_cast<std::int32_t>(*request.width), static_cast<std::int32_t>(*request.height)};
  }
  const auto preset = request.preset.value_or(core::OverlayPreset::Starter);

  // Stays empty when neither a source nor a size was given; the store then builds the overlay from
  // the name and preset.
  std::optional<core::Overlay> record;
  // A source takes precedence over the preset, which is then unused. The size is still passed on,
  // and may be none.
  if (request.copy_from_id) {
    auto load = load_overlay(db, *request.copy_from_id);
    auto source = co_await std::move(load);
    // A missing source gets its own code and advice, since the id came from the request; other
    // load failures are returned unchanged below.
    if (!source && is_not_found(source.error())) {
      co_return std::unexpected(EngineError{EngineError::NotFoundRecord{
          "overlay_not_found", "The overlay to copy doesn't exist.",
          "Pick one from your overlays list; it may have been deleted."}});
    }
    if (!source) co_return std::unexpected(std::move(source.error()));
    record = core::copy_overlay_scaled(*source, request.name, size);
  } else if (size) {
    core::Overlay o;
    o.name = request.name;
    o.width = size->first;
    o.height = size->second;
    // Preset widgets are laid out for the preset canvas, so they must be scaled to the size asked
    // for.
    o.widgets = core::scale_widgets(core::overlay_preset_widgets(preset), core::kPresetCanvasWidth,
                                    core::kPresetCanvasHeight, size->first, size->second);
    record = std::move(o);
  }

  // One arm runs, so moving the handle in both is fine. The name can be moved in the second
  // because the records above were given copies of it.
  auto job = record ? run_blocking(std::move(db), [o = std::move(*record)](store::Database& d) {
                        return store::insert_overlay(d, o);
                      })
                    : run_blocking(std::move(db), [name = std::move(request.name), preset](store::Database& d) {
                        return store::create_overlay(d, name, preset);
                      });
  co_return co_await std::move(job);
}

// Loads the overlay twice: first as the base for the edit and its validation, then again to
// compare with what is stored. Fields the edit doesn't carry, such as the token, come from the
// first load; the design link comes from the second.
async::Task<EngineResult<core::Overlay>> update_overlay(Engine& engine, std::string id, OverlayEdit edit) {
  auto load = load_overlay(engine.store_handle(), id);
  CORVALITH_CO_TRY(core::Overlay edited, co_await std::move(load));
  edited.name = std::move(edit.name);
  // Past the canvas bounds the check refuses the record anyway; the clamp only
  // keeps the unsigned sizes from wrapping into a plausible signed one.
  edited.width = static_cast<std::int32_t>(std::min<std::uint32_t>(edit.width, core::kMaxCanvasWidth + 1));
  // For example, 4294967295 would turn into -1 if cast directly; clamped, it becomes one more than
  // the limit.
  edited.height = static_cast<std::int32_t>(std::min<std::uint32_t>(edit.height, core::kMaxCanvasHeight + 1));
  edited.widgets = std::move(edit.widgets);
  if (auto problem = core::validate_overlay(edited)) {
    co_return std::unexpected(EngineError::invalid(core::core_validation_error_fmt(*problem)));
  }

  // Branding and following are decided on the overlay as stored now.
  auto reload = load_overlay(engine.store_handle(), id);
  CORVALITH_CO_TRY(const core::Overlay current, co_await std::move(reload));
  if (!keeps_branding(current, edited, *engine.builtin_designs().get())) co_return std::unexpected(branding_refusal());
  // An edit carries no design link, so the current one is kept.
  edited.design = current.design;
  // Following can be switched off here but not on. Changing a width from 1920 to 1280 or moving a
  // widget ends it, a rename alone doesn't, and putting the old layout back later won't restore
  // it.
  if (edited.design) edited.design->follows = current.design->follows && same_layout(current, edited);

  auto write = run_blocking(engine, [o = std::move(edited)](store::Database& db) { return store::update_overlay(db, o); });
  CORVALITH_CO_TRY(auto saved, co_await std::move(write));
  publish_overlay_config(engine.bus(), saved);
  co_return saved;
}

async::Task<EngineResult<void>> delete_overlay(Engine& engine, std::string id) {
  // The id is copied into the job because it is needed again for the notice afterwards.
  auto job = run_blocking(engine, [id](store::Database& db) { return store::delete_overlay_row(db, id); });
  // A failed delete returns here, so pages of an overlay that is still stored aren't told it was
  // revoked.
  CORVALITH_CO_CHECK_OR_RETURN(co_await std::move(job));
  publish_overlay_revoked(engine.bus(), id);
  co_return EngineResult<void>{};
}

async::Task<EngineResult<core::Overlay>> rotate_overlay_url(Engine& engine, std::string id) {
  auto job = run_blocking(engine, [id](store::Database& db) { return store::regenerate_overlay_token(db, id); });
  CORVALITH_CO_TRY(auto rotated, co_await std::move(job));
  // Sent once the new token is stored. The notice names the overlay by id, as it does for a
  // deletion.
  publish_overlay_revoked(engine.bus(), id);
  // Logs the id and leaves out the token, which is part of the page address.
  base::log_info(kLog, "gave an overlay a new page address overlay={}", id);
  co_return rotated;
}

}  // namespace corvalith::engine

/*
 * Lays design scenes onto overlays, lists overlays and renames them, with the store work handed to
 * run_blocking and awaited. Changes to an existing overlay read the stored row inside the same job
 * that writes it, so fields the call doesn't touch keep their stored values. Once such a change is
 * saved it is published on the engine's bus, and a failed job returns before that. Results leave
 * as an overlay paired with its address.
 */
#include "engine/designs/design_overlays.hpp"

#include <utility>

#include "base/try.hpp"
#include "core/design/overlay_names.hpp"
#include "engine/designs/overlay_pages.hpp"
#include "engine/addresses.hpp"
#include "engine/jobs/run_blocking.hpp"
#include "store/tables/design/overlays.hpp"

namespace corvalith::engine {

namespace {

bool is_brand_mark(const core::Widget& w) {
  return w.kind == core::WidgetKind::Layer && core::layer_type(w) == "brand";
}

OverlayView view_of(const Engine& engine, core::Overlay overlay) {
  // The address is built first because the next line moves the overlay away.
  std::string url = overlay_url(engine.addresses(), overlay);
  return OverlayView{std::move(overlay), std::move(url)};
}

}  // namespace

async::Task<EngineResult<OverlayView>> apply_design_to_overlay(Engine& engine, std::optional<std::string> overlay_id,
                                                              std::string name, const core::Design& design,
                                                              const core::Scene& scene) {
  // Without an id the overlay starts with an empty one and goes to the insert below. The last flag
  // of the link makes the overlay follow the design.
  core::Overlay laid = core::scene_to_overlay(
      scene, overlay_id.value_or(""), core::DesignRef{design.id, scene.key, design.branded, true});
  if (!design.branded) std::erase_if(laid.widgets, is_brand_mark);

  core::Overlay saved;
  if (!overlay_id) {
    laid.name = std::move(name);
    auto inserting = run_blocking(engine, [o = std::move(laid)](store::Database& db) -> store::StoreResult<core::Overlay> {
      // The names are read in the job that inserts, and the name asked for is changed if it
      // clashes: beside "BRB (Neon)", "brb (neon)" is stored as "brb (neon) 2".
      CORVALITH_TRY(auto all, store::list_overlays(db));
      std::vector<std::string> names;
      for (const auto& other : all) names.push_back(other.name);
      core::Overlay fresh = o;
      fresh.name = core::unique_overlay_name(names, o.name);
      return store::insert_overlay(db, fresh);
    });
    CORVALITH_CO_TRY(saved, co_await std::move(inserting));
  } else {
    auto updating = run_blocking(engine, [o = std::move(laid)](store::Database& db) -> store::StoreResult<core::Overlay> {
      CORVALITH_TRY(auto stored, store::get_overlay(db, o.id));
      // Size, widgets and design link are all that is copied, so the stored name and token stay
      // and the name argument goes unused here.
      stored.width = o.width;
      stored.height = o.height;
      stored.widgets = o.widgets;
      stored.design = o.design;
      return store::update_overlay(db, stored);
    });
    CORVALITH_CO_TRY(saved, co_await std::move(updating));
    // The insert above has nothing to publish: the new overlay's address first leaves with this
    // call's result.
    publish_overlay_config(engine.bus(), saved);
  }
  co_return view_of(engine, std::move(saved));
}

async::Task<EngineResult<std::vector<OverlayView>>> overlays_with_addresses(const Engine& engine) {
  auto reading = run_blocking(engine, [](store::Database& db) { return store::list_overlays(db); });
  CORVALITH_CO_TRY(auto all, co_await std::move(reading));
  std::vector<OverlayView> out;
  out.reserve(all.size());
  for (auto& o : all) out.push_back(view_of(engine, std::move(o)));
  co_return out;
}

async::Task<EngineResult<OverlayView>> rename_overlay(Engine& engine, std::string id, std::string name) {
  auto updating = run_blocking(engine, [id = std::move(id), name = std::move(name)](
                                           store::Database& db) -> store::StoreResult<core::Overlay> {
    CORVALITH_TRY(auto stored, store::get_overlay(db, id));
    stored.name = name;
    return store::update_overlay(db, stored);
  });
  CORVALITH_CO_TRY(auto saved, co_await std::move(updating));
  publish_overlay_config(engine.bus(), saved);
  co_return view_of(engine, std::move(saved));
}

}  // namespace corvalith::engine

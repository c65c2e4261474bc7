/*
 * Builds and tears down the Stage, answers its two optional neighbours and logs borrow conflicts.
 * Both accessors replace an empty slot with a static empty object, so callers get a reference and
 * needn't check for null.
 */
#include "studio/document/stage.hpp"

#include "base/log.hpp"
#include "studio/document/apply_state.hpp"
#include "studio/document/engine_sync_state.hpp"
#include "studio/document/kind_catalogue.hpp"
#include "studio/services/studio_services.hpp"
#include "ziroraraz/engine/media_engine.hpp"

namespace corvalith::studio {

// The engine cell isn't listed, so a new Stage holds no engine, while the sync and apply states
// exist from the start.
Stage::Stage(json::Value document_value, Canvas canvas_value, StageServices services_value)
    : document(std::move(document_value)),
      canvas(canvas_value),
      services(std::move(services_value)),
      engine_sync(std::make_unique<EngineSyncState>()),
      applied(std::make_unique<ApplyState>()) {}

// The feeders and workers stop before the engine handle is let go.
Stage::~Stage() { applied.reset(); }

// The fallback is static because a reference to it leaves the function; a plain local would be
// gone by then.
const KindCatalogue& Stage::kinds() const {
  static const EmptyKindCatalogue empty;
  return services.kinds ? *services.kinds : empty;
}

const StudioServices& Stage::studio() const {
  static const StudioServices empty;
  return services.studio ? *services.studio : empty;
}

void log_borrow_conflict(bool wanted_write, const std::source_location& where) noexcept {
  base::log_error(base::LogTarget{"corvalith::studio"}, "a {} borrow of the Studio's stage conflicts with one held at={}:{}",
                  wanted_write ? "write" : "read", where.file_name(), where.line());
}

}  // namespace corvalith::studio

/*
 * Takes a push key's press or release to the engine: the document says whether the source uses the
 * mode, and the engine then finds its own id by the same name.
 */
#include "studio/own_engine/push_keys.hpp"

#include <memory>
#include <string>

#include "base/try.hpp"
#include "studio/document/document_reading.hpp"
#include "studio/document/lookups.hpp"
#include "ziroraraz/engine/media_engine.hpp"

namespace corvalith::studio {

StageResult<bool> push_key(Stage& stage, std::string_view name, bool talk, bool pressed) {
  CORVALITH_TRY(const auto source, find_source(stage, name));
  const json::Value* mode = member(source, talk ? "push-to-talk" : "push-to-mute");
  if (mode == nullptr || !mode->is_boolean() || !mode->get<bool>()) return false;
  std::shared_ptr<ziroraraz::MediaEngine> engine;
  // The engine is only read here; with none, the answer is still true.
  if (auto cell = stage.engine.read(); cell) engine = **cell;
  if (engine) {
    if (const auto entry = engine->source_entry_by_name(std::string(name))) {
      engine->press_push_key(entry->id, talk, pressed);
    }
  }
  return true;
}

}  // namespace corvalith::studio

// One background-removal worker per source that needs one: a source with an
// enabled "corvalith_remove_background" filter (on the source, or on an item that
// shows it) that is shown somewhere in the collection (a visible item of any scene
// or group, of an on-air copy of the program, or the target of a shown clone). The
// worker is told its labels (which filters ask for it) and never waited for.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "base/json/value.hpp"
#include "studio/document/stage.hpp"

namespace corvalith::studio {

// Source name → its labels, item filters first ("Scene A#3: Cut"), then source
// filters ("Cam: Cut"); each label once, in the order first met.
[[nodiscard]] std::map<std::string, std::vector<std::string>> background_removal_assignments(
    const json::Value& document);

void sync_background_removal(Stage& stage, const std::shared_ptr<ziroraraz::MediaEngine>& engine);

}  // namespace corvalith::studio

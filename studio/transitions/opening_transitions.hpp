// The transitions of a collection brought to the Studio's form as it opens: the
// per-scene transitions OBS keeps inside its scenes become rules of the transition
// matrix that enter the scene with a named transition (a named copy made when the
// scene asks for another duration), once per collection; then the rules that can no
// longer apply are dropped, and the list and the matrix are written back.
#pragma once

#include "base/json/value.hpp"

namespace corvalith::studio {

// On the opening copy of the document, before a Stage holds it. Never fails: values
// of the wrong type read as missing, and a transition nobody knows is ignored.
void open_transitions(json::Value& document);

}  // namespace corvalith::studio

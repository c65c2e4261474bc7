/*
 * Gives Scene its JSON form by listing its six members by name, each tied to the field that holds
 * its value.
 */
#include "core/design/scene.hpp"

#include "base/json/form.hpp"

namespace corvalith::core {

namespace json = ::corvalith::json;
using json::field;

CORVALITH_JSON_RECORD_FORM(Scene, "Scene", field("key", &Scene::key), field("name", &Scene::name),
                           field("width", &Scene::width), field("height", &Scene::height),
                           field("background", &Scene::background), field("layers", &Scene::layers))

}  // namespace corvalith::core

/*
 * Builds the JSON object for a list setting, writing the members that don't apply to a list as
 * null or empty so that they are still present.
 */
#include "studio/kinds/list_property.hpp"

#include <string>

namespace corvalith::studio {

json::Value list_property(std::string_view key, std::string_view label, std::string_view help,
                          const std::vector<std::string_view>& choices, std::string_view fallback) {
  json::Value listed = json::Value::array();
  for (const auto c : choices) listed.push_back(std::string(c));
  json::Value o = json::Value::object();
  o["key"] = std::string(key);
  o["label"] = std::string(label);
  o["kind"] = "list";
  o["help"] = std::string(help);
  o["visible"] = true;
  o["enabled"] = true;
  o["min"] = nullptr;
  o["max"] = nullptr;
  o["step"] = nullptr;
  o["slider"] = false;
  o["suffix"] = "";
  o["default"] = std::string(fallback);
  // Copied here and moved on the next line. The order matters: moving first would leave nothing
  // dependable to copy into choices.
  o["choices"] = listed;
  o["values"] = std::move(listed);
  o["group"] = json::Value::array();
  return o;
}

}  // namespace corvalith::studio

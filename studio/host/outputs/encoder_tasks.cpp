/*
 * Answers the settings page with an encoder's option descriptors next to the values it sent, and
 * refuses while no stage is open.
 */
#include "studio/host/outputs/encoder_tasks.hpp"

#include <utility>

#include "studio/kinds/encoder_settings.hpp"
#include "studio/lifecycle/studio_texts.hpp"

namespace corvalith::studio {

std::expected<json::Value, std::string> encoder_options(const StudioState& state, std::string_view encoder,
                                                        const std::map<std::string, std::string>& values) {
  if (!state.stage) return std::unexpected(std::string(texts::kStartStudioFirst));
  json::Value given = json::Value::object();
  // Names aren't checked against the encoder's options, so unknown ones come back too.
  for (const auto& [name, value] : values) given[name] = value;
  json::Value out = json::Value::object();
  out["options"] = encoder_option_list(encoder);
  out["values"] = std::move(given);
  return out;
}

}  // namespace corvalith::studio

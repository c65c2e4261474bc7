// The shader effects installed plug-ins provide: one process-wide list, replaced
// whole when plug-ins are loaded or installed. An effect reference "plugin:" + id
// resolves to that effect's text; a reference without the prefix names a
// ready-made effect and is never looked up here.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace corvalith::ziroraraz {

struct PluginEffect {
  std::string id;
  std::string name;
  std::shared_ptr<const std::string> text;
};

void set_plugin_effects(std::vector<PluginEffect> effects);
[[nodiscard]] std::vector<PluginEffect> list_plugin_effects();
// The text of the installed effect with this id (without the prefix), if any.
[[nodiscard]] std::optional<std::string> plugin_effect_source(std::string_view id);
// "plugin:" + id: the plug-in's text; anything else: nothing (ready-made effects are
// the compositor's).
[[nodiscard]] std::optional<std::string> find_plugin_effect(std::string_view reference);

}  // namespace corvalith::ziroraraz

/*
 * Finds the shader body that "preset" points to, has it checked, and only then packs it with its
 * four parameters. A missing preset counts as "custom", where a file wins over typed text.
 * Failures come back as short phrases that read_picture_filter puts into a note.
 */
#include "ziroraraz/graph/filters/shader_effect_settings.hpp"

#include "base/text/utf8.hpp"
#include "base/text/whitespace.hpp"
#include "ziroraraz/file_reading.hpp"
#include "ziroraraz/graph/settings_read.hpp"

namespace corvalith::ziroraraz {

std::expected<effects::ShaderEffect, std::string> read_shader_effect(const json::Value& s,
                                                              const ShaderEffectServices& services) {
  // Trimming makes a path of nothing but blanks count as empty, so the typed text is used.
  const std::string path(base::trim(setting_text_or_empty(s, "shader_file")));
  const auto preset = setting_text(s, "preset").value_or("custom");
  std::string body;
  if (preset == "custom") {
    if (!path.empty()) {
      auto bytes = read_whole_file(path, kShaderFileLimit);
      if (!bytes) {
        // This depends on the wording of read_whole_file's error; without the word "bigger" the
        // general message below is given.
        if (bytes.error().find("bigger") != std::string::npos) return std::unexpected(path + " is longer than 64 KB");
        return std::unexpected(path + " can't be read (" + bytes.error() + ")");
      }
      if (!base::valid_utf8(*bytes)) return std::unexpected(path + " isn't text");
      body = std::move(*bytes);
    } else {
      body = setting_text_or_empty(s, "shader_text");
    }
  } else if (preset.size() >= 7 && preset.starts_with("plugin:")) {
    const auto id = preset.substr(7);
    // Calling an empty std::function throws, so a missing hook is turned into the same answer as
    // an unknown plug-in.
    auto text = services.plugin_effect_source ? services.plugin_effect_source(id) : std::nullopt;
    if (!text) return std::unexpected("the plugin " + id + " isn't installed, or is switched off");
    body = std::move(*text);
  } else {
    auto text = services.ready_made_effect ? services.ready_made_effect(preset) : std::nullopt;
    if (!text) return std::unexpected("there's no ready-made effect called " + preset);
    body = std::move(*text);
  }
  // Without a checking hook every body is refused, so no effect leaves here unchecked.
  if (services.check_custom_effect) {
    if (auto reason = services.check_custom_effect(body)) return std::unexpected(std::move(*reason));
  } else {
    return std::unexpected(std::string("shader effects can't be checked in this engine yet"));
  }
  effects::ShaderEffect e;
  // A missing parameter becomes 0.5, and 5000 becomes 1000.
  auto param = [&](std::string_view key) { return clamp_to(setting_number(s, key, 0.5F), -1000, 1000); };
  e.params = {param("param1"), param("param2"), param("param3"), param("param4")};
  // Moved only now because the check above still reads body; copies of the effect then share one
  // text.
  e.text = std::make_shared<const std::string>(std::move(body));
  return e;
}

}  // namespace corvalith::ziroraraz

#include "obs/files/obs_config_files.hpp"

#include <cstdlib>
#include <system_error>

#include "base/json/json.hpp"
#include "base/json/value.hpp"
#include "base/text/utf8.hpp"
#include "base/text/whitespace.hpp"
#include "base/whole_file.hpp"

namespace corvalith::obs {

namespace fs = std::filesystem;

namespace {

std::optional<std::string> env_text(const char* name) {
  const char* v = std::getenv(name);
  if (v == nullptr || *v == '\0') return std::nullopt;
  return std::string(v);
}

ObsConfigRead unreadable() { return ObsConfigUnreadable{std::string(kObsConfigUnreadable)}; }

std::optional<fs::path> sibling_plugin_file(const fs::path& ws_path, const char* folder) {
  const fs::path dir = ws_path.parent_path();
  if (dir.empty() || dir == ws_path) return std::nullopt;
  const fs::path plugin_config = dir.parent_path();
  if (plugin_config.empty() || plugin_config == dir) return std::nullopt;
  return plugin_config / folder / "config.json";
}

}  // namespace

ObsConfigEnv obs_config_env() { return {env_text("APPDATA"), env_text("XDG_CONFIG_HOME"), env_text("HOME")}; }

fs::path obs_websocket_config_in(const fs::path& obs_studio_folder) {
  return obs_studio_folder / "plugin_config" / "obs-websocket" / "config.json";
}

std::vector<fs::path> obs_websocket_config_candidates(const ObsConfigEnv& env) {
  if (env.appdata) return {obs_websocket_config_in(fs::path(*env.appdata) / "obs-studio")};
  if (env.xdg_config_home) return {obs_websocket_config_in(fs::path(*env.xdg_config_home) / "obs-studio")};
  if (env.home) return {obs_websocket_config_in(fs::path(*env.home) / ".config" / "obs-studio")};
  return {};
}

ObsConfigRead read_obs_websocket_config(const std::vector<fs::path>& candidates) {
  const fs::path* chosen = nullptr;
  for (const auto& c : candidates) {
    std::error_code ec;
    const auto st = fs::status(c, ec);
    if (ec || !fs::is_regular_file(st)) continue;
    chosen = &c;
    break;
  }
  if (chosen == nullptr) return ObsConfigNotFound{};
  std::error_code ec;
  const auto size = fs::file_size(*chosen, ec);
  if (ec || size > kObsWebsocketConfigLimit) return unreadable();
  auto text = base::read_whole_file(*chosen, kObsWebsocketConfigLimit);
  if (!text) return unreadable();
  auto doc = json::parse_value(*text);
  if (!doc || !doc->is_object()) return unreadable();

  ObsWebsocketConfig out;
  out.path = *chosen;
  std::optional<std::string> password;
  if (auto it = doc->find("server_enabled"); it != doc->end()) {
    if (!it->is_boolean()) return unreadable();
    out.server_enabled = it->get<bool>();
  }
  if (auto it = doc->find("auth_required"); it != doc->end()) {
    if (!it->is_boolean()) return unreadable();
    out.auth_required = it->get<bool>();
  }
  if (auto it = doc->find("server_port"); it != doc->end() && !it->is_null()) {
    // Only a whole number from 1 to 65535; negative ones are signed, the rest unsigned.
    if (!it->is_number_unsigned()) return unreadable();
    const auto port = it->get<std::uint64_t>();
    if (port < 1 || port > 65535) return unreadable();
    out.port = static_cast<std::uint16_t>(port);
  }
  if (auto it = doc->find("server_password"); it != doc->end() && !it->is_null()) {
    if (!it->is_string()) return unreadable();
    password = it->get<std::string>();
  }
  if (out.auth_required && password && !password->empty() && base::count_chars(*password) <= 256) {
    out.password = std::move(password);
  }
  return out;
}

std::optional<fs::path> aitum_multistream_config_path(const fs::path& ws_path) {
  return sibling_plugin_file(ws_path, "aitum-multistream");
}

std::optional<fs::path> vertical_canvas_config_path(const fs::path& ws_path) {
  return sibling_plugin_file(ws_path, "vertical-canvas");
}

std::optional<VerticalStreamTarget> vertical_canvas_stream_target(std::string_view bytes) {
  auto doc = json::parse_value(bytes);
  if (!doc || !doc->is_object()) return std::nullopt;
  const auto canvas_list = doc->find("canvas");
  if (canvas_list == doc->end() || !canvas_list->is_array() || canvas_list->empty()) return std::nullopt;
  const json::Value& canvas = canvas_list->front();
  if (!canvas.is_object()) return std::nullopt;
  const json::Value* output = &canvas;
  if (auto outs = canvas.find("stream_outputs"); outs != canvas.end() && outs->is_array() && !outs->empty()) {
    if (!outs->front().is_object()) return std::nullopt;
    output = &outs->front();
  }
  const auto server = output->find("stream_server");
  if (server == output->end() || !server->is_string()) return std::nullopt;
  const std::string_view trimmed = base::trim(server->get_ref<const std::string&>());
  if (trimmed.empty()) return std::nullopt;
  const auto key = output->find("stream_key");
  return VerticalStreamTarget{std::string(trimmed),
                              key != output->end() && key->is_string() ? key->get<std::string>() : std::string()};
}

ObsAddress default_obs_address() { return {"127.0.0.1", 4455}; }

}  // namespace corvalith::obs

#include "obs/files/obs_config_files.hpp"

#include <charconv>
#include <cstdlib>
#include <map>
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

namespace {

bool is_file(const fs::path& p) {
  std::error_code ec;
  const auto st = fs::status(p, ec);
  return !ec && fs::is_regular_file(st);
}

// "obs-studio/global.ini" beside "obs-studio/plugin_config/obs-websocket/config.json".
fs::path global_ini_of(const fs::path& ws_path) {
  return ws_path.parent_path().parent_path().parent_path() / "global.ini";
}

// obs-websocket before 5.5 (OBS 28 to 30.0) keeps its settings in OBS's
// global.ini, section [OBSWebSocket]; none when the file has no such section.
std::optional<ObsConfigRead> read_global_ini(const fs::path& path) {
  std::error_code ec;
  const auto size = fs::file_size(path, ec);
  if (ec || size > kPluginConfigLimit) return std::nullopt;
  auto text = base::read_whole_file(path, kPluginConfigLimit);
  if (!text) return std::nullopt;
  bool in_section = false, seen = false;
  std::map<std::string, std::string, std::less<>> values;
  std::string_view rest = *text;
  while (!rest.empty()) {
    const auto end = rest.find('\n');
    std::string_view line = base::trim(rest.substr(0, end));
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    if (line.starts_with('[')) {
      in_section = line == "[OBSWebSocket]";
      seen = seen || in_section;
      continue;
    }
    const auto eq = line.find('=');
    if (!in_section || eq == std::string_view::npos) continue;
    values[std::string(base::trim(line.substr(0, eq)))] = std::string(line.substr(eq + 1));
  }
  if (!seen) return std::nullopt;
  ObsWebsocketConfig out;
  out.path = path;
  const auto flag = [&](std::string_view key, bool fallback) -> std::optional<bool> {
    auto it = values.find(key);
    if (it == values.end()) return fallback;
    if (it->second == "true") return true;
    if (it->second == "false") return false;
    return std::nullopt;
  };
  const auto enabled = flag("ServerEnabled", true), auth = flag("AuthRequired", false);
  if (!enabled || !auth) return ObsConfigRead(ObsConfigUnreadable{std::string(kObsConfigUnreadable)});
  out.server_enabled = *enabled;
  out.auth_required = *auth;
  if (auto it = values.find("ServerPort"); it != values.end()) {
    unsigned port = 0;
    auto [p, e] = std::from_chars(it->second.data(), it->second.data() + it->second.size(), port);
    if (e != std::errc() || p != it->second.data() + it->second.size() || port < 1 || port > 65535) {
      return ObsConfigRead(ObsConfigUnreadable{std::string(kObsConfigUnreadable)});
    }
    out.port = static_cast<std::uint16_t>(port);
  }
  if (auto it = values.find("ServerPassword"); it != values.end() && out.auth_required && !it->second.empty() &&
                                               base::count_chars(it->second) <= 256) {
    out.password = it->second;
  }
  return ObsConfigRead(std::move(out));
}

}  // namespace

ObsConfigRead read_obs_websocket_config(const std::vector<fs::path>& candidates) {
  const fs::path* chosen = nullptr;
  for (const auto& c : candidates) {
    if (!is_file(c)) continue;
    chosen = &c;
    break;
  }
  if (chosen == nullptr) {
    for (const auto& c : candidates) {
      const auto ini = global_ini_of(c);
      if (!is_file(ini)) continue;
      if (auto read = read_global_ini(ini)) return std::move(*read);
    }
    return ObsConfigNotFound{};
  }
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

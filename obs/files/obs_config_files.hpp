// OBS's own settings files on this computer, read and never written: the
// obs-websocket plug-in's settings (is its server on, port, password) and the
// Aitum Vertical plug-in's stream target. Plain blocking functions that never
// throw; callers run them on the blocking pool.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace corvalith::obs {

inline constexpr std::uintmax_t kObsWebsocketConfigLimit = 65536;
inline constexpr std::uintmax_t kPluginConfigLimit = 1024 * 1024;
inline constexpr std::string_view kObsConfigUnreadable =
    "OBS's WebSocket settings file couldn't be read. Open OBS once (Tools, WebSocket Server Settings) to rewrite it, "
    "or type the port and password below.";

struct ObsWebsocketConfig {
  std::filesystem::path path;
  std::uint16_t port = 4455;
  std::optional<std::string> password;
  bool server_enabled = true;
  bool auth_required = false;
  bool operator==(const ObsWebsocketConfig&) const = default;
};

struct ObsConfigNotFound {
  bool operator==(const ObsConfigNotFound&) const = default;
};
struct ObsConfigUnreadable {
  std::string message;
  bool operator==(const ObsConfigUnreadable&) const = default;
};
using ObsConfigRead = std::variant<ObsConfigNotFound, ObsConfigUnreadable, ObsWebsocketConfig>;

// Where OBS's settings may lie, as read from the environment: under APPDATA
// when it is set (Windows), else under XDG_CONFIG_HOME or ~/.config (Linux).
struct ObsConfigEnv {
  std::optional<std::string> appdata;
  std::optional<std::string> xdg_config_home;
  std::optional<std::string> home;
};
[[nodiscard]] ObsConfigEnv obs_config_env();
[[nodiscard]] std::vector<std::filesystem::path> obs_websocket_config_candidates(const ObsConfigEnv& env);
// The candidate in the folder OBS keeps its settings in ("obs-studio").
[[nodiscard]] std::filesystem::path obs_websocket_config_in(const std::filesystem::path& obs_studio_folder);

// The first candidate that is a file; without one, the [OBSWebSocket] section
// of OBS's global.ini beside a candidate, where obs-websocket before 5.5 keeps
// the same settings.
[[nodiscard]] ObsConfigRead read_obs_websocket_config(const std::vector<std::filesystem::path>& candidates);

[[nodiscard]] std::optional<std::filesystem::path> aitum_multistream_config_path(const std::filesystem::path& ws_path);
[[nodiscard]] std::optional<std::filesystem::path> vertical_canvas_config_path(const std::filesystem::path& ws_path);

struct VerticalStreamTarget {
  std::string server;
  std::string key;
  bool operator==(const VerticalStreamTarget&) const = default;
};
[[nodiscard]] std::optional<VerticalStreamTarget> vertical_canvas_stream_target(std::string_view bytes);

struct ObsAddress {
  std::string host;
  std::uint16_t port = 4455;
};
[[nodiscard]] ObsAddress default_obs_address();

}  // namespace corvalith::obs

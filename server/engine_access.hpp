// Everything the server takes from the engine, in one place: the app settings
// it reads, the store lookups of its pages (media files, overlays, API keys),
// the audit of API-key use and the server's address given to the engine.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/async/task.hpp"
#include "core/access/api_key_scope.hpp"
#include "core/design/overlay.hpp"
#include "engine/engine.hpp"
#include "engine/error.hpp"
#include "server/http/message.hpp"
#include "store/tables/design/media.hpp"

namespace corvalith::server {

using engine::EngineRef;

bool lan_access_setting(const engine::Engine& engine);
bool api_keys_over_lan_setting(const engine::Engine& engine);

// Tells the engine the address its pages are reached at.
void set_server_origin(engine::Engine& engine, std::string_view origin);

struct MediaFileRecord {
  store::MediaItem item;
  std::filesystem::path path;
};
async::Task<engine::EngineResult<std::optional<MediaFileRecord>>> find_media_file(EngineRef engine, std::string id);

async::Task<engine::EngineResult<std::optional<core::Overlay>>> overlay_by_token(EngineRef engine, std::string token);

// The key's record when the text is a live key on record; none for anything
// else (malformed, unknown, revoked, expired) and for a failed lookup.
async::Task<std::optional<ApiKeyPrincipal>> verify_api_key(EngineRef engine, std::string key);

// Stamps the key's last use and appends an audit row; a failure is logged only.
async::Task<void> record_api_key_use(EngineRef engine, ApiKeyPrincipal key, std::string method, std::string route,
                                     std::uint16_t status);

}  // namespace corvalith::server

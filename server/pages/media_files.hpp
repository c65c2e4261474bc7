// Media-library files as the page and overlay pages fetch them: only types a
// browser source can play, single byte ranges, and headers that keep a stored
// file from ever acting as a page.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "server/engine_access.hpp"
#include "server/http/message.hpp"

namespace corvalith::server {

async::Task<Response> serve_media_file(EngineRef engine, std::string id, Headers headers);

// The answer for an opened file: 200, 206 for a range, 416 for a Range header
// that gives none. Takes the file over.
Response stream_media_file(int fd, std::string_view mime, std::string_view cache_policy, const Headers& headers);

}  // namespace corvalith::server

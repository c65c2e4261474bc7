// The port the local server bound last, kept in the data folder so that the
// next start tries it first: overlay addresses saved in other programs (a
// browser source, a bookmark) keep working when another program took 47820.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>

#include "base/json/declare.hpp"

namespace corvalith::server {

inline constexpr std::string_view kPortMemoryFile = "server-port.json";

struct PortMemory {
  std::uint16_t port = 0;
};
CORVALITH_JSON_RECORD(PortMemory);

// None when nothing usable is kept.
[[nodiscard]] std::optional<std::uint16_t> remembered_port(const std::filesystem::path& data_folder);
// Written whole; a failure is logged and otherwise ignored.
void remember_port(const std::filesystem::path& data_folder, std::uint16_t port);

}  // namespace corvalith::server

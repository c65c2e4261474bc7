// The fifteen migration scripts that build corvalith.db, in order. A file at
// schema version n holds exactly what scripts 1 to n create.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace corvalith::store {

inline constexpr std::int64_t kSchemaVersion = 15;

// Script n is kMigrationScripts[n - 1].
extern const std::array<std::string_view, kSchemaVersion> kMigrationScripts;

}  // namespace corvalith::store

// The built-in design catalogue carried in the overlay table
// (designs/catalog.json): read at each server start, each design on its own,
// then checked and installed. Reading never stops the server.
#pragma once

#include <string_view>
#include <vector>

#include "core/design/design.hpp"
#include "engine/designs/builtin_designs.hpp"
#include "server/server_state.hpp"

namespace corvalith::server {

inline constexpr std::string_view kCatalogPath = "designs/catalog.json";

// The designs of a catalogue text, in order; an empty list after a warning
// when the catalogue can't be read or is of an unknown format or version.
std::vector<core::Design> read_design_catalog(std::string_view text);
// The embedded catalogue; an empty list when the table has none.
std::vector<core::Design> load_builtin_designs();

// Keeps the designs whose id begins with "builtin.", is not repeated and
// passes the design check, in order, and installs them as one list.
void install_builtin_designs(BuiltinDesigns& slot, std::vector<core::Design> designs);

}  // namespace corvalith::server

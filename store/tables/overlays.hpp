// Overlays: browser-source pages with widgets on a canvas, reached through
// an address that carries the overlay's token.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/overlay.hpp"
#include "store/db/database.hpp"

namespace corvalith::store {

StoreResult<core::Overlay> get_overlay(Database& db, std::string_view id);
// None for a token that is not 32 hex characters, without reading the table.
StoreResult<std::optional<core::Overlay>> find_overlay_by_token(Database& db, std::string_view token);
// Oldest first.
StoreResult<std::vector<core::Overlay>> list_overlays(Database& db);
StoreResult<std::vector<core::Overlay>> list_overlays_with_widget_kind(Database& db, std::string_view kind);
// A new token; the old address stops working at once.
StoreResult<core::Overlay> regenerate_overlay_token(Database& db, std::string_view id);
StoreStatus delete_overlay_row(Database& db, std::string_view id);

}  // namespace corvalith::store

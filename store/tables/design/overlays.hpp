// Overlays: browser-source pages with widgets on a canvas, reached through
// an address that carries the overlay's token.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/design/overlay.hpp"
#include "core/design/overlay_presets.hpp"
#include "store/db/database.hpp"

namespace corvalith::store {

// A new 1920 by 1080 overlay holding the preset's widgets.
[[nodiscard]] StoreResult<core::Overlay> create_overlay(Database& db, std::string_view name, core::OverlayPreset preset);
// A new overlay from a complete record: a new id and token, the name
// trimmed, the canvas, widgets and design link as given.
[[nodiscard]] StoreResult<core::Overlay> insert_overlay(Database& db, const core::Overlay& overlay);
// Saves the record under its own id: a stored overlay keeps its token, an
// unknown id is inserted with a new one.
[[nodiscard]] StoreResult<core::Overlay> upsert_overlay(Database& db, const core::Overlay& overlay);
// The one insert behind the others, after the overlay check; the record's
// updated_at is also its creation time.
[[nodiscard]] StoreStatus insert_overlay_row(Database& db, const core::Overlay& overlay);
// Replaces name, canvas, widgets and design link; the stored token and
// creation time stay.
[[nodiscard]] StoreResult<core::Overlay> update_overlay(Database& db, const core::Overlay& overlay);

[[nodiscard]] StoreResult<core::Overlay> get_overlay(Database& db, std::string_view id);
// None for a token that is not 32 hex characters, without reading the table.
[[nodiscard]] StoreResult<std::optional<core::Overlay>> find_overlay_by_token(Database& db, std::string_view token);
// Oldest first.
[[nodiscard]] StoreResult<std::vector<core::Overlay>> list_overlays(Database& db);
[[nodiscard]] StoreResult<std::vector<core::Overlay>> list_overlays_with_widget_kind(Database& db, std::string_view kind);
// A new token; the old address stops working at once.
[[nodiscard]] StoreResult<core::Overlay> regenerate_overlay_token(Database& db, std::string_view id);
[[nodiscard]] StoreStatus delete_overlay_row(Database& db, std::string_view id);

}  // namespace corvalith::store

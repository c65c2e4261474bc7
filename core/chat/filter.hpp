// The chat filter settings' check before they are stored, and the edits of
// the program's own ban list (adding a ban once per user, lifting a user's
// bans by platform id).
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/chat/ban_list.hpp"
#include "core/chat/chat_filter.hpp"
#include "core/model/platform.hpp"

namespace corvalith::core {

[[nodiscard]] std::optional<std::string> validate_filter_config(const FilterConfig& config);

// Appends the entry unless the same user is already banned on its platform:
// the same id, or (where one side has no id) the same login ignoring ASCII
// case. The earlier entry is kept as it was.
void ban_list_add(BanList& list, BanEntry entry);

// Removes every entry of that platform with exactly that user id; entries
// without an id are never removed here. True when one was.
bool ban_list_remove_user(BanList& list, Platform platform, std::string_view user_id);

}  // namespace corvalith::core

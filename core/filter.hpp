// The chat filter settings' check before they are stored, and the edits of
// the program's own ban list (adding a ban once per user, lifting a user's
// bans by platform id). The edits work on any list whose entries carry
// `platform`, an optional `user_id` and `login`.
#pragma once

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>

#include "base/text/ascii.hpp"
#include "core/chat_filter.hpp"
#include "core/platform.hpp"

namespace corvalith::core {

std::optional<std::string> validate_filter_config(const FilterConfig& config);

// Appends the entry unless the same user is already banned on its platform:
// the same id, or (where one side has no id) the same login ignoring ASCII
// case. The earlier entry is kept as it was.
template <class BanList, class BanEntry>
void ban_list_add(BanList& list, BanEntry entry) {
  for (const auto& e : list.entries) {
    if (e.platform != entry.platform) continue;
    bool same = (entry.user_id && e.user_id) ? *e.user_id == *entry.user_id
                                             : base::eq_ignore_ascii_case(e.login, entry.login);
    if (same) return;
  }
  list.entries.push_back(std::move(entry));
}

// Removes every entry of that platform with exactly that user id; entries
// without an id are never removed here. True when one was.
template <class BanList>
bool ban_list_remove_user(BanList& list, Platform platform, std::string_view user_id) {
  auto removed = std::erase_if(list.entries, [&](const auto& e) {
    return e.platform == platform && e.user_id && *e.user_id == user_id;
  });
  return removed > 0;
}

}  // namespace corvalith::core

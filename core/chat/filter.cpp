#include "core/chat/filter.hpp"

#include <algorithm>

#include "base/text/ascii.hpp"
#include "base/text/utf8.hpp"

namespace corvalith::core {

std::optional<std::string> validate_filter_config(const FilterConfig& c) {
  if (c.timeout_seconds < 1 || c.timeout_seconds > 1'209'600) return "timeout_seconds: must be between 1 second and 14 days.";
  if (c.words.list.size() > 2000) return "words.list: up to 2,000 words or phrases.";
  for (const auto& w : c.words.list) {
    if (base::count_chars(w) > 100) return "words.list: each word or phrase can be up to 100 characters.";
  }
  bool domains_ok = c.links.allow_domains.size() <= 200 &&
                    std::all_of(c.links.allow_domains.begin(), c.links.allow_domains.end(),
                                [](const std::string& d) { return base::count_chars(d) <= 253; });
  if (!domains_ok) return "links.allow_domains: up to 200 domains of up to 253 characters.";
  if (c.caps.max_percent < 1 || c.caps.max_percent > 100) return "caps.max_percent: must be between 1 and 100.";
  if (c.caps.min_length > 500) return "caps.min_length: must be 500 or less.";
  if (c.symbols.max_percent < 1 || c.symbols.max_percent > 100) return "symbols.max_percent: must be between 1 and 100.";
  if (c.emotes.max < 1 || c.emotes.max > 500) return "emotes.max: must be between 1 and 500.";
  return std::nullopt;
}

void ban_list_add(BanList& list, BanEntry entry) {
  for (const auto& e : list.entries) {
    if (e.platform != entry.platform) continue;
    bool same = (entry.user_id && e.user_id) ? *e.user_id == *entry.user_id
                                             : base::eq_ignore_ascii_case(e.login, entry.login);
    if (same) return;
  }
  list.entries.push_back(std::move(entry));
}

bool ban_list_remove_user(BanList& list, Platform platform, std::string_view user_id) {
  auto removed = std::erase_if(list.entries, [&](const BanEntry& e) {
    return e.platform == platform && e.user_id && *e.user_id == user_id;
  });
  return removed > 0;
}

}  // namespace corvalith::core

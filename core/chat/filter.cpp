/*
 * Checks chat filter settings field by field and edits the ban list in place. Validation stops at
 * the first problem and returns its code, which to_text turns into the message for the user, so
 * settings with several faults report one at a time. The ban list edits scan the whole list,
 * comparing the platform before any id or login.
 */
#include "core/chat/filter.hpp"

#include <algorithm>

#include "base/text/ascii.hpp"
#include "base/text/utf8.hpp"

namespace corvalith::core {

std::string_view to_text(FilterProblem problem) noexcept {
  switch (problem) {
    case FilterProblem::TimeoutRange: return "timeout_seconds: must be between 1 second and 14 days.";
    case FilterProblem::TooManyWords: return "words.list: up to 2,000 words or phrases.";
    case FilterProblem::LongWord: return "words.list: each word or phrase can be up to 100 characters.";
    case FilterProblem::Domains: return "links.allow_domains: up to 200 domains of up to 253 characters.";
    case FilterProblem::CapsPercent: return "caps.max_percent: must be between 1 and 100.";
    case FilterProblem::CapsMinLength: return "caps.min_length: must be 500 or less.";
    case FilterProblem::SymbolsPercent: return "symbols.max_percent: must be between 1 and 100.";
    case FilterProblem::EmotesMax: return "emotes.max: must be between 1 and 500.";
  }
  // Reached only by a value outside the enum, which gives an empty text.
  return {};
}

std::optional<FilterProblem> validate_filter_config(const FilterConfig& c) {
  // 14 days is 14 * 86,400 = 1,209,600 seconds; both ends of the range are accepted.
  if (c.timeout_seconds < 1 || c.timeout_seconds > 1'209'600) return FilterProblem::TimeoutRange;
  if (c.words.list.size() > 2000) return FilterProblem::TooManyWords;
  for (const auto& w : c.words.list) {
    if (base::count_chars(w) > 100) return FilterProblem::LongWord;
  }
  // The size test comes first, so a list that is too long is refused without measuring its
  // entries.
  bool domains_ok = c.links.allow_domains.size() <= 200 &&
                    std::all_of(c.links.allow_domains.begin(), c.links.allow_domains.end(),
                                [](const std::string& d) { return base::count_chars(d) <= 253; });
  if (!domains_ok) return FilterProblem::Domains;
  if (c.caps.max_percent < 1 || c.caps.max_percent > 100) return FilterProblem::CapsPercent;
  if (c.caps.min_length > 500) return FilterProblem::CapsMinLength;
  if (c.symbols.max_percent < 1 || c.symbols.max_percent > 100) return FilterProblem::SymbolsPercent;
  if (c.emotes.max < 1 || c.emotes.max > 500) return FilterProblem::EmotesMax;
  return std::nullopt;
}

void ban_list_add(BanList& list, BanEntry entry) {
  for (const auto& e : list.entries) {
    if (e.platform != entry.platform) continue;
    // Ids decide whenever both sides have one: two entries with login "bob" but ids "1" and "2"
    // are different users and both stay. The login counts only when an id is missing.
    bool same = (entry.user_id && e.user_id) ? *e.user_id == *entry.user_id
                                             : base::eq_ignore_ascii_case(e.login, entry.login);
    if (same) return;
  }
  list.entries.push_back(std::move(entry));
}

bool ban_list_remove_user(BanList& list, Platform platform, std::string_view user_id) {
  auto removed = std::erase_if(list.entries, [&](const BanEntry& e) {
    // The id must be present before it is dereferenced; an entry without one fails here and stays.
    return e.platform == platform && e.user_id && *e.user_id == user_id;
  });
  return removed > 0;
}

}  // namespace corvalith::core

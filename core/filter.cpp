/*
 * Checks filter settings against fixed limits, one after another, and returns the message for the
 * first one broken, or nothing when all hold. Values out of range are refused, not clamped.
 */
#include "core/filter.hpp"

#include "base/text/utf8.hpp"

namespace corvalith::core {

std::optional<std::string> validate_filter_config(const FilterConfig& c) {
  if (c.timeout_seconds < 1 || c.timeout_seconds > 1'209'600) return "timeout_seconds: must be between 1 second and 14 days.";
  if (c.words.list.size() > 2000) return "words.list: up to 2,000 words or phrases.";
  for (const auto& w : c.words.list) {
    // Limits count characters, not bytes, so accented or non-Latin words get the same room.
    if (base::count_chars(w) > 100) return "words.list: each word or phrase can be up to 100 characters.";
  }
  // The count is tested first, so an oversized list is refused without walking it.
  bool domains_ok = c.links.allow_domains.size() <= 200 &&
                    std::all_of(c.links.allow_domains.begin(), c.links.allow_domains.end(),
                                [](const std::string& d) { return base::count_chars(d) <= 253; });
  if (!domains_ok) return "links.allow_domains: up to 200 domains of up to 253 characters.";
  if (c.caps.max_percent < 1 || c.caps.max_percent > 100) return "caps.max_percent: must be between 1 and 100.";
  // Only an upper limit: 0 passes.
  if (c.caps.min_length > 500) return "caps.min_length: must be 500 or less.";
  if (c.symbols.max_percent < 1 || c.symbols.max_percent > 100) return "symbols.max_percent: must be between 1 and 100.";
  if (c.emotes.max < 1 || c.emotes.max > 500) return "emotes.max: must be between 1 and 500.";
  return std::nullopt;
}

}  // namespace corvalith::core

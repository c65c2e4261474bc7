/*
 * Cuts a requested name to length, then tries numbered variants until one is free; names are
 * compared as lowercased copies.
 */
#include "core/design/overlay_names.hpp"

#include <algorithm>

#include "base/text/unicode.hpp"
#include "base/text/utf8.hpp"
#include "base/text/whitespace.hpp"

namespace corvalith::core {

std::string cut_text(std::string_view text, std::size_t n) {
  // The second trim drops a space left at the end when the cut falls between words.
  return std::string(base::trim_end(base::take_chars(base::trim(text), n)));
}

std::string unique_overlay_name(const std::vector<std::string>& taken, std::string_view wanted) {
  std::vector<std::string> lower;
  lower.reserve(taken.size());
  for (const auto& t : taken) lower.push_back(base::to_lower(t));
  const auto is_taken = [&](const std::string& name) {
    return std::find(lower.begin(), lower.end(), base::to_lower(name)) != lower.end();
  };
  std::string base_name = cut_text(wanted, kMaxOverlayName);
  if (base_name.empty()) base_name = "Overlay";
  if (!is_taken(base_name)) return base_name;
  for (std::size_t n = 2;; ++n) {
    const std::string suffix = " " + std::to_string(n);
    // The suffix is ASCII, so its bytes equal its characters: " 2" leaves 58 for the name, " 10"
    // leaves 57.
    const std::size_t room = kMaxOverlayName > suffix.size() ? kMaxOverlayName - suffix.size() : 0;
    std::string candidate = cut_text(base_name, room) + suffix;
    if (!is_taken(candidate)) return candidate;
  }
}

}  // namespace corvalith::core

/*
 * Picks ids and display names that no entry on a shelf has yet. An id is cut down to a slug and a
 * display name is kept as given; if it is taken, both try the numbers 2, 3 and so on until one is
 * free. Nothing here changes the shelf, so a caller has to add the new entry before asking again,
 * or it gets the same answer.
 */
#include "store/library_names.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "base/text/device_names.hpp"

namespace corvalith::store {

namespace {

// Folds A to Z alone, so "É" and "é" count as different names.
bool ascii_iequal(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
           return lower(x) == lower(y);
         });
}

bool name_taken(const Shelf& shelf, std::string_view name) {
  return std::any_of(shelf.list.begin(), shelf.list.end(), [&](const Entry& e) { return ascii_iequal(e.name, name); });
}

}  // namespace

// The pointer leads into shelf.list and is valid until that list changes; null means no entry has
// the id.
const Entry* find_entry(const Shelf& shelf, std::string_view id) {
  for (const auto& e : shelf.list) {
    if (e.id == id) return &e;
  }
  return nullptr;
}

Shelf default_shelf() { return Shelf{"untitled", {Entry{"untitled", "Untitled"}}}; }

bool entry_id_unavailable(const std::vector<Entry>& list, std::string_view id) {
  if (id == "import" || id == "current" || id == "overlay") return true;
  if (base::is_windows_device_name(id)) return true;
  return std::any_of(list.begin(), list.end(), [&](const Entry& e) { return e.id == id; });
}

std::string new_entry_id(std::string_view name, const Shelf& shelf) {
  std::string slug;
  for (char c : name) {
    // The limit is for the slug alone; a number added later can make the id longer than 40.
    if (slug.size() == 40) break;
    if (c >= 'A' && c <= 'Z') {
      slug += static_cast<char>(c - 'A' + 'a');
    } else if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) {
      slug += c;
    } else if (!slug.empty() && slug.back() != '-') {
      // Every byte of a non-ASCII letter is a separator; the check above
      // keeps it to one dash.
      slug += '-';
    }
  }
  // A separator at the end, or at the cut, leaves a dash: "My Scenes!" gives "my-scenes-" at
  // first.
  if (!slug.empty() && slug.back() == '-') slug.pop_back();
  if (slug.empty()) slug = "set";
  if (!entry_id_unavailable(shelf.list, slug)) return slug;
  for (unsigned n = 2;; ++n) {
    std::string candidate = fmt::format("{}-{}", slug, n);
    if (!entry_id_unavailable(shelf.list, candidate)) return candidate;
  }
}

std::string unique_entry_name(std::string_view name, const Shelf& shelf) {
  if (!name_taken(shelf, name)) return std::string(name);
  for (unsigned n = 2;; ++n) {
    std::string candidate = fmt::format("{} {}", name, n);
    if (!name_taken(shelf, candidate)) return candidate;
  }
}

}  // namespace corvalith::store

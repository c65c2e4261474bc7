// Names of Studio library entries (scene collections, profiles): a free id
// that is also a safe file name, a display name no other entry has, and the
// shelf used when none is stored. Values in memory only.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace corvalith::store {

struct Entry {
  std::string id;    // lowercase ASCII letters, digits and "-": names the entry's files
  std::string name;  // shown to the user
  friend bool operator==(const Entry&, const Entry&) = default;
};

struct Shelf {
  std::string current;
  std::vector<Entry> list;
  friend bool operator==(const Shelf&, const Shelf&) = default;
};

const Entry* find_entry(const Shelf& shelf, std::string_view id);
Shelf default_shelf();

// True for ids reserved by the library ("import", "current", "overlay"),
// Windows device names, and ids already on the shelf.
bool entry_id_unavailable(const std::vector<Entry>& list, std::string_view id);

std::string new_entry_id(std::string_view name, const Shelf& shelf);
std::string unique_entry_name(std::string_view name, const Shelf& shelf);

}  // namespace corvalith::store

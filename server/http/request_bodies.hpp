// The small bodies of the filter, clipboard, naming and switch routes, read
// through the JSON body reader.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "base/json/declare.hpp"
#include "base/json/value.hpp"

namespace corvalith::server {

// One scene item: [scene, id] or {"scene", "id"}.
struct ItemTarget {
  std::string scene;
  std::int64_t id = 0;
  friend bool operator==(const ItemTarget&, const ItemTarget&) = default;
};
CORVALITH_JSON_RECORD(ItemTarget);

// A filter to add to a source or a scene item.
struct NewSource {
  std::string kind;
  std::string name;
  json::Value settings;  // null when absent
};
CORVALITH_JSON_RECORD(NewSource);

// A feature switched on or off; the one body that refuses members it doesn't know.
struct OnBody {
  bool on = false;
};
CORVALITH_JSON_RECORD(OnBody);

struct ClipFiltersBody {
  std::string name;
  std::optional<ItemTarget> item;
};
CORVALITH_JSON_RECORD(ClipFiltersBody);

struct FromBody {
  std::string from;
  std::optional<ItemTarget> from_item;
};
CORVALITH_JSON_RECORD(FromBody);

// A new name; "vertical" is read and not used: a name is one for both canvases.
struct NameBody {
  std::string name;
  bool vertical = false;
};
CORVALITH_JSON_RECORD(NameBody);

}  // namespace corvalith::server

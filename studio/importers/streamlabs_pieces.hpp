// The pieces of a Streamlabs collection turned into their OBS-format form one at a
// time: names made unique, scene items, transitions, filters and the scene at either
// end of a transition connection. None of them fails: what is malformed falls back.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <variant>

#include "base/json/value.hpp"

namespace corvalith::studio {

// One namespace of given names, each wanted name with its own counter.
struct NameRegistry {
  std::set<std::string, std::less<>> given;
  std::map<std::string, std::uint64_t, std::less<>> counters;
};
// The wanted name when it is free, else the first free of "Name(1)", "Name(2)", …
// counting on from where that wanted name stopped last time.
[[nodiscard]] std::string unique_name(NameRegistry& registry, std::string_view wanted);

using IdMap = std::map<std::string, std::string, std::less<>>;

// The scene items OBS keeps for one scene; items naming nothing the map holds are
// left out and the kept ones numbered from 1.
[[nodiscard]] json::Value convert_streamlabs_scene_items(const json::Value& items, const IdMap& names);

// "transitions"."transitions" as OBS's transition objects, named in `registry`; the
// map learns each Streamlabs id's given name (a later id replaces an earlier one).
[[nodiscard]] json::Value convert_streamlabs_transitions(const json::Value& transitions, NameRegistry& registry,
                                                         IdMap& ids);

// A copy of the node's "filters"."items", each filter's "type" copied to "id".
[[nodiscard]] json::Value convert_streamlabs_filters(const json::Value& node);

struct AnyScene {
  bool operator==(const AnyScene&) const = default;
};
struct InvalidEnd {
  bool operator==(const InvalidEnd&) const = default;
};
using ConnectionEnd = std::variant<AnyScene, std::string, InvalidEnd>;
// "fromSceneId" or "toSceneId" of a connection: any scene when absent, null, empty
// or "all" in any case; the scene's name when the map knows the id; else invalid.
[[nodiscard]] ConnectionEnd streamlabs_connection_end(const json::Value& connection, std::string_view member_name,
                                                      const IdMap& scene_names);

}  // namespace corvalith::studio

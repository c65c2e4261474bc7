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
// The wanted name when it is free, else the first free of "Name (1)", "Name (2)", …
// counting on from where that wanted name stopped last time.
[[nodiscard]] std::string claim_unique_name(NameRegistry& registry, std::string_view wanted);

using IdMap = std::map<std::string, std::string, std::less<>>;

// The scene items OBS keeps for one scene; items naming nothing the map holds are
// left out and the kept ones numbered from 1. Crops are truncated toward zero.
[[nodiscard]] json::Value streamlabs_item_to_obs(const json::Value& items, const IdMap& names);

// "transitions"."transitions" as OBS's transition objects, named in `registry`; the
// map learns each Streamlabs id's given name (a later id replaces an earlier one).
[[nodiscard]] json::Value streamlabs_transition_to_obs(const json::Value& transitions, NameRegistry& registry,
                                                       IdMap& ids);

// A copy of the node's "filters"."items", each filter's "type" copied to "id".
[[nodiscard]] json::Value convert_streamlabs_filters(const json::Value& node);

struct AnyScene {
  bool operator==(const AnyScene&) const = default;
};
struct Unmatched {
  bool operator==(const Unmatched&) const = default;
};
using SceneRef = std::variant<AnyScene, std::string, Unmatched>;
// "fromSceneId" or "toSceneId" of a connection: any scene when absent, null, empty
// or "all" in any case; the scene's name when the map knows the id; else unmatched.
[[nodiscard]] SceneRef imported_scene_ref(const json::Value& connection, const IdMap& scene_names,
                                          std::string_view member_name);

// A number truncated toward zero, held to the signed 64-bit range; 0 for NaN.
[[nodiscard]] std::int64_t saturated_integer(double v);

}  // namespace corvalith::studio

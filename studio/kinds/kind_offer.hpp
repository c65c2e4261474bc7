// What the Studio offers to add: its source, filter and transition kinds and its
// encoders, each an OBS-format kind id with the label the page shows, in a fixed
// order. The source kinds are kinds the media engine reads (its one table of source
// kinds); the Studio only adds their labels and order. Beside the offer: the kinds
// an imported collection is measured against, and whether a kind carries sound.
#pragma once

#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "base/json/declare.hpp"
#include "base/json/value_fwd.hpp"

namespace corvalith::studio {

struct KindEntry {
  std::string id;
  std::string name;  // the label
  bool operator==(const KindEntry&) const = default;
};
CORVALITH_JSON_RECORD(KindEntry);

// The five lists, answered to the page as {"inputs", "filters", "transitions",
// "encoders", "outputs"}; "outputs" stays empty.
struct KindOffer {
  std::vector<KindEntry> inputs;
  std::vector<KindEntry> filters;
  std::vector<KindEntry> transitions;
  std::vector<KindEntry> encoders;
  std::vector<KindEntry> outputs;
  bool operator==(const KindOffer&) const = default;
};
CORVALITH_JSON_RECORD(KindOffer);

// Built anew on every call.
[[nodiscard]] KindOffer studio_kind_catalogue();
[[nodiscard]] json::Value kind_offer_to_json(const KindOffer& offer);

// The source and filter kinds a foreign collection's kinds count as offered: the
// offer's own ids and the older or other-system ids that read as them.
struct ImportableKinds {
  std::set<std::string, std::less<>> sources;
  std::set<std::string, std::less<>> filters;
};
[[nodiscard]] ImportableKinds importable_kinds();

// Whether sources of the kind carry sound: as the engine runs them, for the kinds
// it reads; picture-only kinds of other systems, clones, scenes and groups don't;
// any other kind does.
[[nodiscard]] bool kind_has_audio(std::string_view kind);

// Whether the offer's filter list holds the kind (byte for byte).
[[nodiscard]] bool is_offered_filter(std::string_view kind);

}  // namespace corvalith::studio

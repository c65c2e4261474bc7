/*
 * Gives the event value types their JSON forms. Tiers, platform values and the enums go through
 * the form macros, while a unit has a hand-written codec because it is a bare string in one case
 * and a single-key map in another. Its read buffers the input as a Content tree and lets unit_from
 * decide the shape, and its write picks the shape from the kind. Both directions share one name
 * table.
 */
#include "core/model/event_values.hpp"

#include "base/json/content.hpp"
#include "base/json/form.hpp"

namespace corvalith::core {

namespace json = ::corvalith::json;

namespace tier {
CORVALITH_JSON_RECORD_FORM(Level, "Level", json::field("id", &Level::id), json::field("name", &Level::name))
}  // namespace tier

CORVALITH_JSON_UNION_FORM(Tier, "Tier", json::tag("type"), json::alt<tier::Prime>("prime"),
                          json::alt<tier::Tier1>("tier1"), json::alt<tier::Tier2>("tier2"),
                          json::alt<tier::Tier3>("tier3"), json::alt<tier::Level>("level"))

CORVALITH_JSON_RECORD_FORM(PlatformValue, "PlatformValue", json::field("unit", &PlatformValue::unit),
                           json::field("amount", &PlatformValue::amount))

CORVALITH_JSON_ENUM_FORM(TipProvider, "razorpay", "stripe", "paypal", "ko_fi")
CORVALITH_JSON_ENUM_FORM(TipStatus, "pending", "captured", "refunded", "disputed")
CORVALITH_JSON_ENUM_FORM(ReversalReason, "refund", "chargeback", "cancelled")
CORVALITH_JSON_ENUM_FORM(ChatMode, "followers_only", "subscribers_only", "emote_only", "slow", "unique_chat")

}  // namespace corvalith::core

namespace corvalith::json {

namespace {

// Indexed by ValueUnit::Kind when writing and cast back to it when reading, so the order must
// match the enumerators: "jewels" at index 2 is Kind::Jewels.
constexpr std::string_view kUnitNames[] = {"bits", "kicks", "jewels", "other"};

Status unit_from(const Content& c, core::ValueUnit& out) {
  using Kind = Content::Kind;
  auto find = [&](std::string_view name) -> Status {
    for (std::size_t k = 0; k < std::size(kUnitNames); ++k) {
      if (kUnitNames[k] == name) {
        out.kind = static_cast<core::ValueUnit::Kind>(k);
        return {};
      }
    }
    return std::unexpected(unknown_variant(name, kUnitNames));
  };
  // Clears a name left over in a reused out, which only the other branch below would overwrite.
  out = {};
  if (c.kind == Kind::String) return find(c.s);
  if (c.kind != Kind::Map) return std::unexpected(invalid_type(c.unexpected(), "string or map"));
  if (c.map.size() != 1) return std::unexpected(invalid_value(Unexpected::map(), "map with a single key"));
  const auto& [name, inner] = c.map.front();
  if (auto s = find(name); !s) return s;
  if (out.kind == core::ValueUnit::Kind::Other) {
    // The unit's own name; null leaves it without one.
    if (inner.kind == Kind::String) {
      out.other = inner.s;
      return {};
    }
    if (inner.kind == Kind::Null) return {};
    return std::unexpected(invalid_type(inner.unexpected(), "a string"));
  }
  // A named unit may also come as a map with a null payload: {"bits":null} reads like "bits",
  // while {"bits":1} is an error.
  if (inner.kind != Kind::Null) return std::unexpected(invalid_type(inner.unexpected(), "unit"));
  return {};
}

}  // namespace

Status Codec<core::ValueUnit>::read(Deserializer& de, core::ValueUnit& out) {
  Content c;
  if (auto s = read_content(de, c); !s) return s;
  // unit_from sees only the buffered tree, not the deserializer, so its errors get their position
  // here.
  if (auto s = unit_from(c, out); !s) return std::unexpected(de.fix_position(std::move(s.error())));
  return {};
}

void Codec<core::ValueUnit>::write(Serializer& s, const core::ValueUnit& v) {
  if (v.kind != core::ValueUnit::Kind::Other) {
    s.write_string(kUnitNames[static_cast<std::size_t>(v.kind)]);
    return;
  }
  // An other unit without a name still takes the map form, with an empty string as its value.
  s.begin_object();
  s.key("other");
  s.write_string(v.other);
  s.end_object();
}

}  // namespace corvalith::json

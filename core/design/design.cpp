/*
 * Gives designs and their parts their JSON form, in both directions. The small records and enums
 * are declared by macro, while Design has a reader and writer of its own, because the type of
 * "content" depends on "kind" and either may come first. DesignReader puts header members straight
 * into the Design as they arrive, buffers those two, and decodes the content after the object has
 * ended. When writing, the variant's index supplies the kind, so kKinds, DesignKind and the
 * alternatives of DesignContent must keep one order.
 */
#include "core/design/design.hpp"

#include <bitset>

#include "base/json/content.hpp"
#include "base/json/form.hpp"

namespace corvalith::core {

namespace json = ::corvalith::json;
using json::field;
using json::kDefault;

// The texts stand in the order of the enumerators, so a new enumerator needs its text at the same
// position.
CORVALITH_JSON_ENUM_FORM(DesignStyle, "minimal", "bold", "retro", "playful", "tech", "cozy")
CORVALITH_JSON_ENUM_FORM(DesignMotion, "still", "smooth", "lively", "bouncy")
CORVALITH_JSON_RECORD_FORM(Tags, "Tags", field("style", &Tags::style), field("motion", &Tags::motion))
CORVALITH_JSON_ENUM_FORM(OriginType, "built_in", "scratch", "duplicate", "import", "asset_pack")
CORVALITH_JSON_RECORD_FORM(Origin, "Origin", field("type", &Origin::type), field("from", &Origin::from, kDefault),
                           field("source", &Origin::source, kDefault | json::kSkipNone))
CORVALITH_JSON_RECORD_FORM(DesignVariation, "DesignVariation", field("id", &DesignVariation::id),
                           field("name", &DesignVariation::name), field("condition", &DesignVariation::condition),
                           field("priority", &DesignVariation::priority, kDefault),
                           field("look", &DesignVariation::look))
CORVALITH_JSON_RECORD_FORM(EventLooks, "EventLooks", field("variations", &EventLooks::variations))
CORVALITH_JSON_RECORD_FORM(AlertContent, "AlertContent", field("events", &AlertContent::events),
                           field("platform_events", &AlertContent::platform_events, kDefault | json::kSkipEmpty))
CORVALITH_JSON_RECORD_FORM(ThemeContent, "ThemeContent", field("scenes", &ThemeContent::scenes),
                           field("alert_design", &ThemeContent::alert_design, kDefault))
CORVALITH_JSON_ENUM_FORM(DesignKind, "alert", "theme", "scene", "widget")

namespace {

// A name's position is its case number in read_header, its bit in `seen` and its number in the
// required list of visit_map. Inserting a name in the middle shifts all three.
constexpr std::string_view kHeader[] = {"schema", "id", "name", "description", "tags", "pro",
                                        "built_in", "branded", "origin", "created_at", "updated_at"};
// Indexed by the variant's index when writing and matched to it when reading: "scene" is at 2, as
// Scene is in DesignContent.
constexpr std::string_view kKinds[] = {"alert", "theme", "scene", "widget"};

template <class M>
json::Status read_member(json::Deserializer& de, M& m) {
  return json::Codec<M>::read(de, m);
}

// `k` is a position in kHeader; the default case is the last one, 10.
json::Status read_header(json::Deserializer& de, std::size_t k, Design& d) {
  switch (k) {
    case 0: return read_member(de, d.schema);
    case 1: return read_member(de, d.id);
    case 2: return read_member(de, d.name);
    case 3: return read_member(de, d.description);
    case 4: return read_member(de, d.tags);
    case 5: return read_member(de, d.pro);
    case 6: return read_member(de, d.built_in);
    case 7: return read_member(de, d.branded);
    case 8: return read_member(de, d.origin);
    case 9: return read_member(de, d.created_at);
    default: return read_member(de, d.updated_at);
  }
}

// Decodes into a local first, so a failed read leaves `out` as it was.
template <std::size_t I>
json::Status read_content_as(const json::Content& c, DesignContent& out) {
  using A = std::variant_alternative_t<I, DesignContent::variant>;
  A a{};
  json::ContentReader reader(c);
  if (auto s = json::Codec<A>::read(reader, a); !s) return s;
  out.template emplace<I>(std::move(a));
  return {};
}

class DesignReader final : public json::Visitor {
 public:
  DesignReader(Design& out, std::string_view expecting) : out_(out), expecting_(expecting) {}

  void expecting(std::string& out) const override { out += expecting_; }

  // Errors end the read at once, so the first problem in text order is reported; missing members
  // can only be known after the loop.
  json::Status visit_map(json::MapAccess& map) override {
    std::bitset<std::size(kHeader)> seen;
    std::optional<json::Content> kind;
    std::optional<json::Content> content;
    for (;;) {
      std::string_view key;
      auto more = map.next_key(key);
      if (!more) return std::unexpected(more.error());
      if (!*more) break;
      auto d = map.value();
      if (!d) return std::unexpected(d.error());
      // Neither can be decoded yet: "content" may come before "kind". Both are kept as generic
      // content and replayed below.
      if (key == "kind" || key == "content") {
        auto& slot = key == "kind" ? kind : content;
        // A filled slot means the member came before; a repeat is refused even if its value is the
        // same.
        if (slot) return std::unexpected(json::duplicate_field(key == "kind" ? "kind" : "content"));
        slot.emplace();
        if (auto s = json::read_content(**d, *slot); !s) return s;
        continue;
      }
      std::size_t k = 0;
      while (k < std::size(kHeader) && kHeader[k] != key) ++k;
      if (k == std::size(kHeader)) {
        // Members of later versions are read whole and dropped.
        if (auto s = (*d)->skip(); !s) return s;
        continue;
      }
      if (seen[k]) return std::unexpected(json::duplicate_field(kHeader[k]));
      seen[k] = true;
      if (auto s = read_header(**d, k, out_); !s) return s;
    }
    // Schema, id, name, tags and origin are required, and the first one absent in this order is
    // named. The others keep the defaults of Design, such as `pro` false.
    for (std::size_t k : {0u, 1u, 2u, 4u, 8u}) {
      if (!seen[k]) return std::unexpected(json::missing_field(kHeader[k]));
    }
    if (!kind) return std::unexpected(json::missing_field("kind"));
    if (!content) return std::unexpected(json::missing_field("content"));
    std::size_t index = 0;
    json::ContentReader kind_reader(*kind);
    // Accepts the name or its number, so 1 reads as "theme". Success leaves an index from 0 to 3,
    // which makes the default case below the widget.
    if (auto s = kind_reader.read_identifier(kKinds, index); !s) return s;
    switch (index) {
      case 0: return read_content_as<0>(*content, out_.content);
      case 1: return read_content_as<1>(*content, out_.content);
      case 2: return read_content_as<2>(*content, out_.content);
      default: return read_content_as<3>(*content, out_.content);
    }
  }

 private:
  Design& out_;
  std::string_view expecting_;
};

// The design has no array form, and its content's members stand beside the
// header: a form of its own rather than the record framework's.
class DesignForm final : public json::RecordForm<Design> {
 public:
  json::Status read(json::Deserializer& de, Design& out) const override { return read_as(de, out, "struct Design"); }
  json::Status read_as(json::Deserializer& de, Design& out, std::string_view expecting) const override {
    // Clears old values, since members absent from the text are not assigned.
    out = Design{};
    DesignReader r(out, expecting);
    return de.read_map(r);
  }
  void write(json::Serializer& s, const Design& v) const override {
    s.begin_object();
    write_members(s, v);
    s.end_object();
  }
  // Writes no braces, which `write` adds around it. The kind and content go between the origin and
  // the times, so this order differs from kHeader.
  void write_members(json::Serializer& s, const Design& d) const override {
    const auto put = [&](std::string_view key, const auto& value) {
      s.key(key);
      json::Codec<std::remove_cvref_t<decltype(value)>>::write(s, value);
    };
    put("schema", d.schema);
    put("id", d.id);
    put("name", d.name);
    put("description", d.description);
    put("tags", d.tags);
    put("pro", d.pro);
    put("built_in", d.built_in);
    put("branded", d.branded);
    put("origin", d.origin);
    s.key("kind");
    s.write_string(kKinds[d.content.index()]);
    s.key("content");
    // The held alternative picks the codec, so the body matches the kind just written.
    std::visit([&](const auto& c) { json::Codec<std::remove_cvref_t<decltype(c)>>::write(s, c); },
               static_cast<const DesignContent::variant&>(d.content));
    put("created_at", d.created_at);
    put("updated_at", d.updated_at);
  }
  // The two added are "kind" and "content", which kHeader leaves out.
  std::size_t member_count() const override { return std::size(kHeader) + 2; }
  std::string_view name() const override { return "Design"; }
};

}  // namespace

const json::RecordForm<Design>& json_record(const Design*) {
  // Built on the first call and shared afterwards; it holds no state of its own.
  static const DesignForm form;
  return form;
}

DesignKind design_kind(const Design& d) { return static_cast<DesignKind>(d.content.index()); }

}  // namespace corvalith::core

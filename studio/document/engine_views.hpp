// Two readings of the scene document made for the media engine. In Studio Mode the
// program shows a frozen copy of a scene, kept under the document's own "corvalith"
// members with a private name that starts with a control character; the engine has
// to draw that copy as a scene of its own. And comparisons of two documents for
// changes that matter to the engine leave out what changes on every scene switch.
#pragma once

#include <optional>
#include <string_view>

#include "base/json/value.hpp"

namespace corvalith::studio {

// The two private names of the on-air copies: byte 0x01, then "On air 1" or "On air 2".
inline constexpr std::string_view kOnAir1 = "\x01On air 1";
inline constexpr std::string_view kOnAir2 = "\x01On air 2";
[[nodiscard]] bool is_on_air_name(std::string_view name);

// Either the caller's document itself (no copy, the common case) or a changed copy.
class DocumentView {
 public:
  [[nodiscard]] static DocumentView of(const json::Value& document) { return DocumentView(&document, std::nullopt); }
  [[nodiscard]] static DocumentView owning(json::Value copy) { return DocumentView(nullptr, std::move(copy)); }
  [[nodiscard]] const json::Value& get() const { return copy_ ? *copy_ : *document_; }
  [[nodiscard]] bool is_copy() const { return copy_.has_value(); }

 private:
  DocumentView(const json::Value* document, std::optional<json::Value> copy)
      : copy_(std::move(copy)), document_(document) {}
  std::optional<json::Value> copy_;
  const json::Value* document_;
};

// With Studio Mode on and an on-air copy named by "program_on_air": a copy of the
// document with the usable copies added as scenes and "current_program_scene"
// naming the one on air. Otherwise the document itself.
[[nodiscard]] DocumentView add_on_air_copies(const json::Value& document);

// A copy without "current_scene", "current_program_scene" and "/corvalith/studio_mode".
[[nodiscard]] json::Value without_current_scenes(const json::Value& document);

}  // namespace corvalith::studio

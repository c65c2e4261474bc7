// What the Studio's edits ask of the catalogue of source, filter and transition
// kinds: a kind's default settings and option descriptors, whether it carries
// sound, which kinds this computer offers, and the upkeep of a capture target's
// descriptive settings. The catalogue itself is built with the source kinds; until
// then the Stage holds the empty catalogue below, which knows no kind.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/json/value.hpp"

namespace corvalith::studio {

// The source kinds and the filter kinds this computer can run.
struct KindLabels {
  std::vector<std::pair<std::string, std::string>> sources;  // (kind id, label)
  std::vector<std::pair<std::string, std::string>> filters;
};

class KindCatalogue {
 public:
  virtual ~KindCatalogue() = default;
  // The kind's default settings (an object), or none when the catalogue has none.
  [[nodiscard]] virtual std::optional<json::Value> defaults(std::string_view kind) const = 0;
  // The kind's option descriptors: an array of objects with "key", "choices" and
  // "values" among their members; none for a kind the catalogue doesn't list.
  [[nodiscard]] virtual std::optional<json::Value> options(std::string_view kind) const = 0;
  [[nodiscard]] virtual bool has_audio(std::string_view kind) const = 0;
  [[nodiscard]] virtual KindLabels labels() const = 0;
  // Brings the descriptive members of a window, display, monitor, screen or game
  // capture's settings up to date; other kinds' settings stay as they are.
  virtual void fill_capture_target(std::string_view kind, json::Value& settings, bool window_changed) const = 0;
};

class EmptyKindCatalogue final : public KindCatalogue {
 public:
  [[nodiscard]] std::optional<json::Value> defaults(std::string_view) const override { return std::nullopt; }
  [[nodiscard]] std::optional<json::Value> options(std::string_view) const override { return std::nullopt; }
  [[nodiscard]] bool has_audio(std::string_view) const override { return false; }
  [[nodiscard]] KindLabels labels() const override { return {}; }
  void fill_capture_target(std::string_view, json::Value&, bool) const override {}
};

// The kind's defaults with each member of `settings` laid over them (a nested
// object replaces the default's whole); `settings` that isn't an object adds nothing.
[[nodiscard]] json::Value settings_over_defaults(const KindCatalogue& kinds, std::string_view kind,
                                                 const json::Value& settings);

}  // namespace corvalith::studio

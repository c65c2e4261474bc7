// The settings a new source, filter or transition of a kind starts from, the kind's
// catalogue entry (its options with their defaults filled in), and the catalogue the
// Stage asks: defaults, options, sound, the kinds offered here, and the upkeep of a
// capture's readable target names.
#pragma once

#include <optional>
#include <string_view>

#include "base/json/value.hpp"
#include "studio/document/kind_catalogue.hpp"
#include "studio/kinds/device_listings.hpp"
#include "studio/kinds/kind_option.hpp"

namespace corvalith::studio {

// An object for a kind the tables know (two kinds have an empty one), else none.
[[nodiscard]] std::optional<json::Value> kind_defaults(std::string_view kind);
// The kind's options, each with the default its key has (none where the defaults
// lack the key); none when the kind has no panel here.
[[nodiscard]] std::optional<KindOptions> kind_entry(std::string_view kind);
[[nodiscard]] std::optional<KindOptions> kind_entry(std::string_view kind, const DeviceListings& listings);
// The source's kind's defaults with its own settings laid over them.
[[nodiscard]] json::Value settings_with_defaults(const json::Value& source);

// Brings "owner_name", "window_name" and "monitor_id" of a window, game, screen,
// display or monitor capture in step with its numeric target.
void capture_target(std::string_view kind, json::Value& settings, bool refresh_window_names,
                    const DeviceListings& listings);

// The catalogue the Stage is built with.
class StudioKindCatalogue final : public KindCatalogue {
 public:
  explicit StudioKindCatalogue(DeviceListings listings = system_device_listings());
  [[nodiscard]] std::optional<json::Value> defaults(std::string_view kind) const override;
  [[nodiscard]] std::optional<json::Value> options(std::string_view kind) const override;
  [[nodiscard]] bool has_audio(std::string_view kind) const override;
  [[nodiscard]] KindLabels labels() const override;
  void fill_capture_target(std::string_view kind, json::Value& settings, bool window_changed) const override;

 private:
  DeviceListings listings_;
};

}  // namespace corvalith::studio

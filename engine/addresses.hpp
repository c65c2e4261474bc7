// Where the engine finds things: its data folder, the address the local server
// is reached at, and the bases of the outside services it calls (tests point
// these at local fakes). Each is read as a copy under its own lock.
#pragma once

#include <filesystem>
#include <optional>
#include <shared_mutex>
#include <string>
#include <string_view>

#include "engine/locked_value.hpp"

namespace corvalith::engine {

inline constexpr std::string_view kLocalServerBase = "http://127.0.0.1:47820";
inline constexpr std::string_view kStreamElementsBase = "https://api.streamelements.com/kappa/v2";
inline constexpr std::string_view kFontCatalogBase = "https://fonts.googleapis.com";

class EngineAddresses {
 public:
  explicit EngineAddresses(std::optional<std::filesystem::path> data_folder);

  // The data folder, when the engine has one.
  [[nodiscard]] std::optional<std::filesystem::path> data_folder() const { return data_folder_.get(); }

  [[nodiscard]] std::string server_base_url() const { return server_base_url_.get(); }
  // Stored without its trailing "/"s.
  void set_server_base_url(std::string_view url);

  [[nodiscard]] std::string local_server_base() const { return local_server_base_.get(); }
  void set_local_server_base(std::string base) { local_server_base_.set(std::move(base)); }
  [[nodiscard]] std::string streamelements_base() const { return streamelements_base_.get(); }
  void set_streamelements_base(std::string base) { streamelements_base_.set(std::move(base)); }
  [[nodiscard]] std::string font_catalog_base() const { return font_catalog_base_.get(); }
  void set_font_catalog_base(std::string base) { font_catalog_base_.set(std::move(base)); }

 private:
  LockedValue<std::optional<std::filesystem::path>> data_folder_;
  LockedValue<std::string, std::shared_mutex> server_base_url_;
  LockedValue<std::string, std::shared_mutex> local_server_base_{std::string(kLocalServerBase)};
  LockedValue<std::string, std::shared_mutex> streamelements_base_{std::string(kStreamElementsBase)};
  LockedValue<std::string, std::shared_mutex> font_catalog_base_{std::string(kFontCatalogBase)};
};

}  // namespace corvalith::engine

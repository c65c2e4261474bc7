// What the camera's registration writes and removes: the class entries, the
// DirectShow video-capture listing with its filter-mapper record, and the names of
// the library's copies under Program Files. Plain data; the registry and file
// calls are the Windows side's.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "wincam/camera_ids.hpp"

namespace corvalith::wincam {

inline constexpr const char* kCameraName = "Corvalith Camera";
inline constexpr const char* kCameraFolderName = "Corvalith Camera";
inline constexpr const char* kLibraryVersion = "4.1.1";

// One value below Software\Classes: text is REG_SZ, bytes REG_BINARY.
struct RegistryEntry {
  std::string key_path;
  std::optional<std::string> value_name;  // absent: the key's default value
  std::variant<std::string, std::vector<std::uint8_t>> data;
  friend bool operator==(const RegistryEntry&, const RegistryEntry&) = default;
};

[[nodiscard]] std::vector<RegistryEntry> class_registry_entries(const Guid& class_id, const std::string& library);
[[nodiscard]] std::string directshow_instance_key();
[[nodiscard]] std::vector<RegistryEntry> directshow_registry_entries(const std::string& library);
[[nodiscard]] std::vector<RegistryEntry> media_foundation_registry_entries(const std::string& copy);
[[nodiscard]] std::vector<std::string> user_registration_keys();
[[nodiscard]] std::vector<std::string> machine_registration_keys();

// The filter-mapper record (version 2) of one output pin offering these subtypes.
[[nodiscard]] std::vector<std::uint8_t> filter_data(std::span<const Guid> subtypes);

// Whether a DllInstall command is "user", ASCII case aside, nothing around it.
[[nodiscard]] bool is_user_command(std::u16string_view command);

[[nodiscard]] std::uint64_t fnv1a64(std::span<const std::uint8_t> bytes);
// "corvalith_camera-4.1.1-<hash>.dll", or "...-<attempt>.dll" for attempts 1 to 99.
[[nodiscard]] std::string camera_copy_name(std::uint64_t hash, unsigned attempt);
// A copy is any file whose extension is "dll" in any case.
[[nodiscard]] bool is_camera_copy(std::string_view file_name);

}  // namespace corvalith::wincam

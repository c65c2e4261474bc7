// The camera's registration: per user, the DirectShow filter's class and its
// listing among the video-capture devices (DllInstall "user"); machine-wide, the
// Media Foundation class pointing at a copy of the library under Program Files
// (DllRegisterServer). Each failure carries a message; the exports map it to an
// HRESULT.
#pragma once

#include <windows.h>

#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "wincam/registry_entries.hpp"

namespace corvalith::wincam {

std::expected<void, std::string> write_camera_registry_entries(HKEY root, REGSAM view,
                                                               const std::vector<RegistryEntry>& entries);
void delete_camera_registry_keys(HKEY root, REGSAM view, const std::vector<std::string>& keys);
[[nodiscard]] std::optional<std::filesystem::path> library_path();
[[nodiscard]] std::filesystem::path camera_folder();
std::expected<std::filesystem::path, std::string> install_machine_camera();
void unregister_machine_camera();
[[nodiscard]] std::vector<std::filesystem::path> list_camera_copies(const std::filesystem::path& folder);
void remove_camera_copy(const std::filesystem::path& path);

}  // namespace corvalith::wincam

// Whether the background-removal model is on this computer: the file the user
// points at (CORVALITH_MATTE_MODEL, else the default path) and the file the
// background-removal service resolved for itself must both be regular files.
#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

namespace corvalith::studio {

inline constexpr const char* kMatteModelVariable = "CORVALITH_MATTE_MODEL";

// With the path the service resolved this run (matte_model_path).
[[nodiscard]] bool matte_model_present(std::string_view default_path);
// The same with the resolved path given; none: the service has resolved none.
// Every error of the file system counts as absent.
[[nodiscard]] bool matte_model_files_present(std::string_view default_path,
                                             const std::optional<std::filesystem::path>& resolved);

}  // namespace corvalith::studio

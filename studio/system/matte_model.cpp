/*
 * Checks two paths with one file test that doesn't throw: the path picked here from the
 * environment or the default, and the one kept in the process-wide cell of singletons.
 */
#include "studio/system/matte_model.hpp"

#include <cstdlib>
#include <system_error>

#include "studio/system/singletons.hpp"

namespace corvalith::studio {
namespace {

bool regular_file(const std::filesystem::path& path) {
  std::error_code ec;
  // status follows symbolic links, so a link to a regular file passes; a missing path ends as
  // false.
  const auto status = std::filesystem::status(path, ec);
  return !ec && std::filesystem::is_regular_file(status);
}

}  // namespace

bool matte_model_files_present(std::string_view default_path, const std::optional<std::filesystem::path>& resolved) {
  const char* chosen = std::getenv(kMatteModelVariable);
  const std::filesystem::path model =
      chosen != nullptr ? std::filesystem::path(chosen) : std::filesystem::path(default_path);
  if (!regular_file(model)) return false;
  return resolved && regular_file(*resolved);
}

bool matte_model_present(std::string_view default_path) {
  return matte_model_files_present(default_path, matte_model_path());
}

}  // namespace corvalith::studio

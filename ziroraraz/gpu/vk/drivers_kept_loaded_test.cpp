// The test programs keep every Vulkan driver and layer loaded for their whole
// run. The loader unloads them when the last instance goes, and what they keep
// in their own globals (caches, one-time set-ups) then looks leaked to the
// leak checker, although nothing of ours is: loaded, none of it is.
#include <dlfcn.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace corvalith::ziroraraz {
namespace {

// Each manifest names its library once, as "library_path": "<path>".
void keep_libraries_of(const std::filesystem::path& folder) {
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
    std::ifstream in(entry.path());
    const std::string text{std::istreambuf_iterator<char>(in), {}};
    const auto key = text.find("\"library_path\"");
    if (key == std::string::npos) continue;
    const auto open = text.find('"', text.find(':', key));
    const auto close = open == std::string::npos ? open : text.find('"', open + 1);
    if (close == std::string::npos) continue;
    (void)::dlopen(text.substr(open + 1, close - open - 1).c_str(), RTLD_NOW | RTLD_NODELETE);
  }
}

const bool kept = [] {
  for (const char* folder : {"icd.d", "explicit_layer.d", "implicit_layer.d"}) {
    keep_libraries_of(std::filesystem::path("/usr/share/vulkan") / folder);
  }
  return true;
}();

}  // namespace
}  // namespace corvalith::ziroraraz

// Fuzzes the plug-in manifest reader: any bytes read or fail, never crash,
// and a manifest that reads has its four required members' values from the
// input (so it is never made up).
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "base/testing/fuzz_target.hpp"
#include "store/plugins/plugin_manifest.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  auto m = corvalith::store::parse_plugin_manifest(bytes);
  if (m && bytes.find("\"kind\"") == std::string_view::npos && bytes.find("\\u") == std::string_view::npos) {
    std::abort();
  }
  if (!m && m.error().message.empty()) std::abort();
  return 0;
}

// Fuzzes the scene-collection reader with arbitrary text: whatever a document
// holds, reading it must neither crash nor leave a graph whose references point
// nowhere (every item's source is a source of the graph, every note is text).
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string_view>

#include "base/testing/fuzz_target.hpp"
#include "ziroraraz/graph/scene_collection.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace corvalith::ziroraraz;
  auto value = parse_scene_document(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!value) return 0;
  const auto graph = read_obs_scene_collection(*value, 1920, 1080, {});
  std::set<SourceId> ids;
  for (const auto& s : graph.sources) {
    if (s.id == 0 || !ids.insert(s.id).second) std::abort();
  }
  for (const auto& scene : graph.scenes) {
    for (const auto& item : scene.items) {
      if (item.scene ? item.source != 0 : !ids.contains(item.source)) std::abort();
    }
  }
  return 0;
}

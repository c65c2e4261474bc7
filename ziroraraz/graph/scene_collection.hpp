// An OBS-format scene collection (a parsed document, with this program's own
// members) read into the engine's graph. Never fails: what cannot be read is left
// out, and most of what is left out is described by a line in the graph's notes.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <string>

#include "base/json/value.hpp"
#include "ziroraraz/graph/engine_graph.hpp"
#include "ziroraraz/graph/graph_reading.hpp"

namespace corvalith::ziroraraz {

[[nodiscard]] EngineGraph read_obs_scene_collection(const json::Value& document, std::uint32_t canvas_width,
                                                    std::uint32_t canvas_height, const GraphReadServices& services);

// Scene documents come from outside (imports, files users pass around): the file's
// size is bounded and its nesting is bounded by the JSON reader; a document that
// isn't an object is refused with a clear reason.
inline constexpr std::uint64_t kSceneDocumentLimit = 64'000'000;
[[nodiscard]] std::expected<json::Value, std::string> parse_scene_document(std::string_view text);
[[nodiscard]] std::expected<json::Value, std::string> read_scene_document_file(const std::filesystem::path& path);

}  // namespace corvalith::ziroraraz

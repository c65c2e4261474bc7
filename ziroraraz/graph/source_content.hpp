// One source of the scene document (its kind id and settings) read into the
// engine's SourceSpec with whether it gives sound, or a short reason for the user:
// the kind's row (graph/source_kinds.hpp) names the reader.
#pragma once

#include <array>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/json/value.hpp"
#include "ziroraraz/graph/graph_reading.hpp"
#include "ziroraraz/graph/source_kinds.hpp"

namespace corvalith::ziroraraz {

// An unknown kind id gives the id as the reason.
[[nodiscard]] std::expected<ReadContent, std::string> read_source_content(
    std::string_view kind, const json::Value& settings, std::uint32_t canvas_width, std::uint32_t canvas_height,
    const std::vector<std::string>& hidden_apps, const GraphReadServices& services);

// OBS's file list (objects with "value" and "hidden") as paths: a folder gives its
// files with one of the extensions, sorted by path; other paths are kept as they are.
[[nodiscard]] std::vector<std::filesystem::path> expand_file_list(const json::Value& list,
                                                                  std::span<const std::string_view> extensions);

extern const std::array<std::string_view, 6> kPictureExtensions;
extern const std::array<std::string_view, 15> kMediaExtensions;

}  // namespace corvalith::ziroraraz

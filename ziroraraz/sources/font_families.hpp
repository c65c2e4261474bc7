// The fonts the text sources may use beyond the system's: the program's own fonts
// folder (downloaded web fonts and whatever the user puts there), and the family
// names of font files, for the web font catalogue and the pack importer.
#pragma once

#include <filesystem>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <vector>

namespace corvalith::ziroraraz {

void set_fonts_folder(const std::filesystem::path& folder);
[[nodiscard]] std::optional<std::filesystem::path> fonts_folder_now();

// Adds the family names of every font file in the folder (nothing for a missing one).
void add_folder_families(std::set<std::string>& families, const std::filesystem::path& folder);
// The family names of one font file in memory, sorted; nothing when it holds no font.
[[nodiscard]] std::optional<std::vector<std::string>> font_file_families(std::span<const std::uint8_t> bytes);

}  // namespace corvalith::ziroraraz

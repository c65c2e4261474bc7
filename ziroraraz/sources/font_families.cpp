/*
 * Reads the family names out of font files with FreeType, from a folder or from bytes in memory.
 * Both ways open a FreeType library for the one call and gather names into a set, which sorts them
 * and drops duplicates. The remembered fonts folder is separate: it is shared by the whole process
 * behind a reader-writer lock, and the scans do not consult it.
 */
#include "ziroraraz/sources/font_families.hpp"

#include <iterator>
#include <mutex>
#include <shared_mutex>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SFNT_NAMES_H
#include FT_TRUETYPE_IDS_H

#include "base/text/utf8.hpp"
#include "base/text/whitespace.hpp"
#include "base/whole_file.hpp"

namespace corvalith::ziroraraz {
namespace {

std::shared_mutex g_folder_lock;
std::optional<std::filesystem::path> g_folder;

void add_name(std::set<std::string>& out, std::string_view name) {
  const auto trimmed = base::trim(name);
  if (!trimmed.empty()) out.emplace(trimmed);
}

// UTF-16 big-endian, as the SFNT name table stores Windows names.
std::string utf16be(const FT_Byte* s, FT_UInt len) {
  std::string out;
  // Stops before a lone last byte, which cannot form a unit.
  for (FT_UInt i = 0; i + 1 < len; i += 2) {
    char32_t c = static_cast<char32_t>((s[i] << 8) | s[i + 1]);
    if (c >= 0xD800 && c <= 0xDBFF && i + 3 < len) {
      const char32_t lo = static_cast<char32_t>((s[i + 2] << 8) | s[i + 3]);
      if (lo >= 0xDC00 && lo <= 0xDFFF) {
        // Joins a surrogate pair into one character: D83D DE00 gives 0x10000 + 0xF400 + 0x200 =
        // 0x1F600. The extra step below skips the second half.
        c = 0x10000 + ((c - 0xD800) << 10) + (lo - 0xDC00);
        i += 2;
      }
    }
    base::append_utf8(out, c);
  }
  return out;
}

// Every family name of every face in the data.
void collect(FT_Library lib, const std::vector<std::uint8_t>& data, std::set<std::string>& out) {
  // The number of faces is known only once one is open, so 1 lets the first through; a collection
  // then raises it.
  FT_Long faces = 1;
  for (FT_Long index = 0; index < faces; ++index) {
    FT_Face face = nullptr;
    // FreeType reads from `data` without copying it, so the buffer must live until the face is
    // closed. A face that fails to open ends the scan but keeps the names found so far.
    if (FT_New_Memory_Face(lib, data.data(), static_cast<FT_Long>(data.size()), index, &face) != 0) return;
    faces = face->num_faces;
    if (face->family_name != nullptr) add_name(out, face->family_name);
    const FT_UInt count = FT_Get_Sfnt_Name_Count(face);
    for (FT_UInt i = 0; i < count; ++i) {
      FT_SfntName name{};
      // A font can carry its family name in several languages, so the loop goes on after a match.
      if (FT_Get_Sfnt_Name(face, i, &name) != 0 || name.name_id != TT_NAME_ID_FONT_FAMILY) continue;
      if (name.platform_id == TT_PLATFORM_MICROSOFT) {
        add_name(out, utf16be(name.string, name.string_len));
      } else if (name.platform_id == TT_PLATFORM_MACINTOSH && name.encoding_id == TT_MAC_ID_ROMAN) {
        add_name(out, base::to_valid_utf8({reinterpret_cast<const char*>(name.string), name.string_len}));
      }
    }
    FT_Done_Face(face);
  }
}

}  // namespace

void set_fonts_folder(const std::filesystem::path& folder) {
  std::unique_lock lock(g_folder_lock);
  g_folder = folder;
}

std::optional<std::filesystem::path> fonts_folder_now() {
  std::shared_lock lock(g_folder_lock);
  // The copy is made under the lock, so a later change of folder does not affect the caller.
  return g_folder;
}

void add_folder_families(std::set<std::string>& families, const std::filesystem::path& folder) {
  std::error_code ec;
  if (!std::filesystem::is_directory(folder, ec)) return;
  FT_Library lib = nullptr;
  if (FT_Init_FreeType(&lib) != 0) return;
  // Looks at the folder's own entries only, not at those of folders inside it.
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
    if (!entry.is_regular_file(ec)) continue;
    const auto bytes = base::read_whole_file(entry.path());
    // One unreadable file is passed over and the others still count.
    if (!bytes) continue;
    const std::vector<std::uint8_t> data(bytes->begin(), bytes->end());
    collect(lib, data, families);
  }
  FT_Done_FreeType(lib);
}

std::optional<std::vector<std::string>> font_file_families(std::span<const std::uint8_t> bytes) {
  FT_Library lib = nullptr;
  if (FT_Init_FreeType(&lib) != 0) return std::nullopt;
  std::set<std::string> names;
  collect(lib, std::vector<std::uint8_t>(bytes.begin(), bytes.end()), names);
  FT_Done_FreeType(lib);
  // Data that FreeType cannot open, or that names no family, ends here as nothing rather than as
  // an empty list.
  if (names.empty()) return std::nullopt;
  return std::vector<std::string>(names.begin(), names.end());
}

}  // namespace corvalith::ziroraraz

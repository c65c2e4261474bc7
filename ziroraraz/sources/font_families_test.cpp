/*
 * Checks that family names are gathered from real DejaVu font files, both from a folder and from
 * one file's bytes in memory. The folder is made under the temporary directory, with the process
 * id in its name, and removed at the end.
 */
#include "ziroraraz/sources/font_families.hpp"

#include <gtest/gtest.h>

#include <unistd.h>

#include <fstream>
#include <iterator>

namespace corvalith::ziroraraz {
namespace {

namespace fs = std::filesystem;

const fs::path kFonts = "/usr/share/fonts/truetype/dejavu";

std::vector<std::uint8_t> bytes_of(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(FontFamilies, NamesEachFamilyOnceInByteOrder) {
  const auto dir = fs::temp_directory_path() / ("corvalith-fonts-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  fs::copy_file(kFonts / "DejaVuSans.ttf", dir / "a.ttf");
  fs::copy_file(kFonts / "DejaVuSans-Bold.ttf", dir / "b.ttf");  // the same family again
  fs::copy_file(kFonts / "DejaVuSerif.ttf", dir / "c.ttf");
  std::ofstream(dir / "notes.txt") << "not a font";
  std::set<std::string> families{"Zeta", "alpha"};
  add_folder_families(families, dir);
  // The bold file adds no second "DejaVu Sans", the text file adds nothing, and "Zeta" sorts
  // before "alpha" because a capital's byte value is lower than a small letter's.
  EXPECT_EQ(std::vector<std::string>(families.begin(), families.end()),
            (std::vector<std::string>{"DejaVu Sans", "DejaVu Serif", "Zeta", "alpha"}));
  add_folder_families(families, dir / "missing");
  EXPECT_EQ(families.size(), 4U);
  fs::remove_all(dir);

  EXPECT_EQ(font_file_families(bytes_of(kFonts / "DejaVuSansMono.ttf")), (std::vector<std::string>{"DejaVu Sans Mono"}));
  const std::string text = "not a font";
  EXPECT_EQ(font_file_families({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()}), std::nullopt);
}

}  // namespace
}  // namespace corvalith::ziroraraz

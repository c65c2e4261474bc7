/*
 * Tests the desktop files along two paths. One runs the real install step into a temporary folder
 * and checks what lands there with the desktop's own validators; the other asks the program's
 * functions for the run-time entry, the icon folder and the built-in pictures. The helpers at the
 * top run shell commands and read PNG headers for the first path, and the validator check serves
 * the second too. The install test needs a build that is already made, since it installs from the
 * build folder.
 */
#include "apps/desktop/system/desktop_files.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>

#include "apps/desktop/start/app_context.hpp"
#include "apps/desktop/system/desktop_entries.hpp"
#include "store/testing/file_text.hpp"
#include "store/testing/temp_folder.hpp"

namespace corvalith::desktop {
namespace {

// A status of -1 stands for a command that couldn't be started or didn't exit normally, so it
// never equals the 0 the tests ask for.
struct CommandRun {
  int status = -1;
  std::string output;
};

// Standard error is joined to the output, so a failed check can print the tool's own complaint
// next to the status.
CommandRun run(const std::string& command) {
  CommandRun r;
  FILE* p = ::popen((command + " 2>&1").c_str(), "r");
  if (p == nullptr) return r;
  std::array<char, 4096> buffer{};
  for (std::size_t n; (n = std::fread(buffer.data(), 1, buffer.size(), p)) > 0;) r.output.append(buffer.data(), n);
  const int status = ::pclose(p);
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

// The shell answers "command -v" itself and exits with 0 when it finds the program, so the program
// isn't run.
bool have(const std::string& program) { return run("command -v " + program).status == 0; }

// A PNG's width and height, from its header.
std::pair<int, int> png_size(const std::string& bytes) {
  // Width and height take up bytes 16 to 23, so 24 bytes are the least that can be read. Anything
  // else gives {0, 0}, which no expected icon size equals.
  if (bytes.size() < 24 || bytes.compare(1, 3, "PNG") != 0) return {0, 0};
  // PNG numbers are big-endian: the bytes 0, 0, 1, 0 make 256. The casts to unsigned char keep
  // bytes of 128 and above from turning negative before the shift.
  auto word = [&](std::size_t at) {
    return (static_cast<unsigned char>(bytes[at]) << 24) | (static_cast<unsigned char>(bytes[at + 1]) << 16) |
           (static_cast<unsigned char>(bytes[at + 2]) << 8) | static_cast<unsigned char>(bytes[at + 3]);
  };
  return {static_cast<int>(word(16)), static_cast<int>(word(20))};
}

const std::string kId{kAppIdentifier};

TEST(DesktopFiles, AnInstallUnderAPrefixAndDestdirHoldsValidEntriesAndEveryIconSize) {
  ASSERT_TRUE(have("desktop-file-validate") && have("appstreamcli"))
      << "desktop-file-utils and appstream are needed; scripts/install-deps installs them";
  store::testing::TempFolder dest;
  // DESTDIR is put in front of the prefix only where files are written, so they land in
  // dest/opt/corvalith while the prefix itself stays /opt/corvalith.
  const CommandRun install = run("DESTDIR='" + dest.path().string() + "' cmake --install '" CORVALITH_BUILD_DIR
                          "' --prefix /opt/corvalith");
  ASSERT_EQ(install.status, 0) << install.output;
  const auto root = dest.path() / "opt/corvalith";

  struct stat st{};
  ASSERT_EQ(::stat((root / "bin/corvalith").c_str(), &st), 0);
  EXPECT_TRUE(st.st_mode & S_IXUSR);

  const auto entry = root / "share/applications" / (kId + ".desktop");
  // The path in the entry must be the prefix without the temporary folder. The line breaks on both
  // sides make the whole line match, not just a part of it.
  EXPECT_NE(store::testing::read_all(entry).find("\nExec=\"/opt/corvalith/bin/corvalith\" %u\n"), std::string::npos)
      << "the installed entry starts the installed program";
  const CommandRun entry_check = run("desktop-file-validate '" + entry.string() + "'");
  EXPECT_EQ(entry_check.status, 0) << entry_check.output;
  // The validator can print warnings and still exit with 0, so its output has to be empty as well.
  EXPECT_EQ(entry_check.output, "");
  const CommandRun info_check = run("appstreamcli validate --no-net '" + (root / "share/metainfo" / (kId + ".metainfo.xml")).string() + "'");
  EXPECT_EQ(info_check.status, 0) << info_check.output;

  const auto icons = root / "share/icons/hicolor";
  EXPECT_TRUE(std::filesystem::exists(icons / "scalable/apps" / (kId + ".svg")));
  for (const int size : {16, 24, 32, 48, 64, 128, 256}) {
    const auto png = icons / (std::to_string(size) + "x" + std::to_string(size)) / "apps" / (kId + ".png");
    EXPECT_EQ(png_size(store::testing::read_all(png)), std::make_pair(size, size)) << png;
  }
}

TEST(DesktopFiles, TheEntryWrittenAtRunTimeIsTheShippedOneForThisProgramAndValid) {
  ASSERT_TRUE(have("desktop-file-validate")) << "desktop-file-utils is needed; scripts/install-deps installs it";
  store::testing::TempFolder dir;
  const auto entry = dir.path() / (kId + ".desktop");
  // The space in the program's path shows that Exec is quoted; the icon's path is expected as it
  // is, without quotes.
  const std::string text = application_entry_text("/home/a b/corvalith", "/x/icon.svg");
  store::testing::write_plain(entry, text);
  const CommandRun check = run("desktop-file-validate '" + entry.string() + "'");
  EXPECT_EQ(check.status, 0) << check.output;
  EXPECT_NE(text.find("\nExec=\"/home/a b/corvalith\" %u\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\nIcon=/x/icon.svg\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\nMimeType=x-scheme-handler/corvalith;\n"), std::string::npos) << text;
  EXPECT_EQ(store::testing::read_all(CORVALITH_DESKTOP_SHARE "/" + kId + ".desktop").size(), shipped_desktop_entry().size());
  // The build folder lays the program and its icons out as an install does.
  EXPECT_EQ(program_icon_folder(CORVALITH_DESKTOP_BIN), std::filesystem::path(CORVALITH_BUILD_DIR) / "share/icons");
  // A program with no icon folder laid out beside it gives no path, not a guessed one.
  EXPECT_EQ(program_icon_folder("/nowhere/bin/corvalith"), std::nullopt);
}

TEST(DesktopFiles, TheWindowIconIsBuiltInAtEverySize) {
  std::vector<int> sizes;
  for (const IconPicture& picture : icon_pictures()) {
    std::string why;
    GdkPixbuf* p = picture_from_png(picture.png, why);
    ASSERT_NE(p, nullptr) << picture.size << ": " << why;
    EXPECT_EQ(gdk_pixbuf_get_width(p), picture.size);
    EXPECT_EQ(gdk_pixbuf_get_height(p), picture.size);
    EXPECT_TRUE(gdk_pixbuf_get_has_alpha(p));
    g_object_unref(p);
    sizes.push_back(picture.size);
  }
  // The order counts too: the pictures must come from the smallest to the largest.
  EXPECT_EQ(sizes, (std::vector<int>{16, 24, 32, 48, 64, 128, 256}));
}

}  // namespace
}  // namespace corvalith::desktop

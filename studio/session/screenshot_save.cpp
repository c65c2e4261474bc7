/*
 * Saves one picture as a PNG under a name made from a time stamp. save_screenshot gets the picture
 * first, so a failure there leaves the disk untouched, then makes the folder, reserves a free name
 * and has the given writer fill that file. Each step fails with its own kind of ScreenshotProblem,
 * which to_text turns into a sentence.
 */
#include "studio/session/screenshot_save.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <system_error>

#include <fmt/format.h>

#include "base/overload.hpp"

namespace corvalith::studio {

// With the stamp S, 0 and 1 give "Screenshot S.png" and 2 gives "Screenshot S (2).png".
std::string screenshot_file_name(std::string_view stamp, std::uint64_t n) {
  if (n <= 1) return fmt::format("Screenshot {}.png", stamp);
  return fmt::format("Screenshot {} ({}).png", stamp, n);
}

std::string screenshot_stamp() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[32];
  // Hyphens stand in the time because some file systems refuse colons in names. The result has 19
  // characters, well within the buffer.
  const std::size_t n = std::strftime(text, sizeof text, "%Y-%m-%d %H-%M-%S", &local);
  return std::string(text, n);
}

std::string to_text(const ScreenshotProblem& problem) {
  using namespace screenshot_problem;
  return std::visit(base::Overload{
                        [](const NoPicture& p) { return p.message; },
                        [](const NoFolder& p) { return "The screenshot folder couldn't be made: " + p.error.message(); },
                        [](const NotSaved& p) { return "The screenshot couldn't be saved: " + p.error.message(); },
                        [](const NotWritten& p) { return p.message; },
                    },
                    static_cast<const ScreenshotProblem::variant&>(problem));
}

std::expected<std::filesystem::path, ScreenshotProblem> save_screenshot(const std::filesystem::path& folder,
                                                                        const PictureProducer& produce,
                                                                        const PngWriter& write_png,
                                                                        std::string_view stamp) {
  using namespace screenshot_problem;
  auto picture = produce();
  if (!picture) return std::unexpected(NoPicture{std::move(picture.error())});
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (ec || !std::filesystem::is_directory(folder)) {
    // Without an error from the system, this one gives the message its reason when the path isn't
    // a folder.
    if (!ec) ec = std::make_error_code(std::errc::not_a_directory);
    return std::unexpected(NoFolder{ec});
  }
  // The exclusive create reserves the name, so two screenshots of one second never meet.
  std::filesystem::path reserved;
  for (std::uint64_t n = 1;; ++n) {
    const auto candidate = folder / screenshot_file_name(stamp, n);
    const int fd = ::open(candidate.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd >= 0) {
      ::close(fd);
      reserved = candidate;
      break;
    }
    // Only a taken name leads to the next number. Any other error, such as a missing permission,
    // could come back for every name and keep the loop running forever.
    if (errno == EEXIST) continue;
    return std::unexpected(NotSaved{std::error_code(errno, std::system_category())});
  }
  // The writer gets the path of an empty file that already exists, so it must be able to write
  // over it.
  auto written = write_png(reserved, picture->rgba, picture->width, picture->height);
  if (!written) {
    // Takes the reserved file away again, so no empty or half-written picture stays behind. A
    // failed removal is ignored and the writer's error is the one returned.
    std::filesystem::remove(reserved, ec);
    return std::unexpected(NotWritten{std::move(written.error())});
  }
  return reserved;
}

}  // namespace corvalith::studio

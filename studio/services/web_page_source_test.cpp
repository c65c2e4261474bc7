/*
 * Checks the style script and the start pauses by value, then drives the whole source thread
 * against a real browser when one is installed. That last test runs run_web_page on a thread of
 * its own, sends settings through the job's channel and judges only the pictures that come out of
 * the ExternalFeed at the other end. Its steps build on one another: each picture awaited must
 * differ from what the step before could still deliver, and the channel is closed before the
 * thread is joined.
 */
#include "studio/services/web_page_source.hpp"

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>
#include <variant>

#include "studio/services/page_browser.hpp"
#include "ziroraraz/source/picture_feed.hpp"

namespace corvalith::studio {
namespace {

using namespace std::chrono_literals;

TEST(PageBrowser, TheStyleScriptEmbedsTheCssAsAString) {
  const auto script = page_style_script("a::before { content: \"\\\\\" }\n\x01");
  EXPECT_NE(script.find(R"(s.textContent = "a::before { content: \"\\\\\" }\n\u0001";)"), std::string::npos)
      << script;
  EXPECT_TRUE(script.starts_with("(() => { const add = () => {"));
}

TEST(PageBrowser, FailedStartsWaitLongerEachTime) {
  // The pause doubles from 3 seconds; after 48 the next doubling would be 96, so 60 takes over and
  // stays. The argument counts failures from 1, hence k + 1.
  const std::chrono::seconds want[] = {3s, 6s, 12s, 24s, 48s, 60s, 60s};
  for (std::uint32_t k = 0; k < std::size(want); ++k) EXPECT_EQ(page_start_pause(k + 1), want[k]) << k + 1;
}

// Polls the feed until a picture passes `wanted`, dropping the others, since pictures from before
// a change may still arrive. After 30 seconds it records a failure with the last picture's size
// and a sample pixel, and returns nothing.
std::optional<ziroraraz::RgbaPicture> next_picture(ziroraraz::ExternalFeed& feed,
                                                   const std::function<bool(const ziroraraz::RgbaPicture&)>& wanted) {
  const auto deadline = std::chrono::steady_clock::now() + 30s;
  int seen = 0;
  std::string last;
  while (std::chrono::steady_clock::now() < deadline) {
    if (auto p = feed.take_picture(0)) {
      const auto* rgba = std::get_if<ziroraraz::RgbaPicture>(&*p);
      if (rgba != nullptr && wanted(*rgba)) return *rgba;
      ++seen;
      if (rgba != nullptr) {
        // Pixel 20 of the middle row, four bytes a pixel: in a 240x120 picture that is (60 * 240 +
        // 20) * 4 = byte 57680.
        const auto* px = rgba->bytes->data() + (std::size_t{rgba->height / 2} * rgba->width + 20) * 4;
        last = std::to_string(rgba->width) + "x" + std::to_string(rgba->height) + " " + std::to_string(px[0]) + "," +
               std::to_string(px[1]) + "," + std::to_string(px[2]) + "," + std::to_string(px[3]);
      }
    }
    std::this_thread::sleep_for(20ms);
  }
  ADD_FAILURE() << seen << " other pictures, the last " << last;
  return std::nullopt;
}

// The left-most column holding the box's red, or -1.
int red_column(const ziroraraz::RgbaPicture& p) {
  const auto& b = *p.bytes;
  // The box covers rows 40 to 79, so the middle row of a 120-high picture, row 60, crosses it.
  const std::size_t row = std::size_t{p.height / 2} * p.width * 4;
  for (std::uint32_t x = 0; x < p.width; ++x) {
    const auto* px = &b[row + std::size_t{x} * 4];
    // Limits instead of exact values let slightly altered colours pass. The page itself paints the
    // box blue, so red also proves that the source's CSS was applied.
    if (px[0] > 200 && px[1] < 60 && px[2] < 60 && px[3] > 200) return static_cast<int>(x);
  }
  return -1;
}

// A local page with a box that moves, in a real headless browser: its pictures
// reach the engine input, the CSS of the source is applied, the background stays
// see-through, a new address is opened in the same browser, a reload reads the
// page again, and closing the channel ends the browser and removes its profile.
TEST(WebPageSource, AMovingBoxReachesTheEngineInput) {
  const char* chromium = "/usr/bin/chromium";
  if (::access(chromium, X_OK) != 0) GTEST_SKIP() << "no chromium here";
  // The process id keeps test runs that overlap out of each other's folder.
  const auto dir = std::filesystem::temp_directory_path() / ("corvalith-page-test-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir / "profiles");
  // The unnamed stream closes at the end of the statement, so the page is complete before the
  // browser opens it. The left edge stays at 199 or less, which keeps the 40-pixel box inside the
  // width of 240.
  std::ofstream(dir / "box.html") << R"(<!doctype html><html><body style="margin:0;background:transparent">
<div id="box" style="position:absolute;top:40px;width:40px;height:40px;background:blue"></div>
<script>let x = 0; setInterval(() => { x = (x + 7) % 200; box.style.left = x + 'px'; }, 30);</script>
</body></html>)";
  std::ofstream(dir / "green.html") << R"(<!doctype html><body style="margin:0;background:#00ff00"></body>)";

  auto input = std::make_shared<ziroraraz::ExternalFeed>();
  WebPageJob job;
  job.browser = chromium;
  // The inline style would win over a plain rule, so the CSS needs !important to turn the box red.
  job.first = WebPageConfig{"file://" + (dir / "box.html").string(), "#box { background: #ff0000 !important }", 240,
                            120, 30};
  job.commands = std::make_shared<WebPageChannel>();
  job.target = std::make_shared<FeedTarget>(input);
  job.flag = std::make_shared<std::atomic<bool>>(false);
  job.profiles = dir / "profiles";
  // The thread works on a copy of the job, but the channel, feed and flag are shared through
  // pointers, so the test still reaches them.
  std::thread page([job] { run_web_page(job); });

  const auto first = next_picture(*input, [](const auto& p) { return red_column(p) >= 0; });
  ASSERT_TRUE(first) << "no picture with the red box";
  EXPECT_EQ(first->width, 240U);
  EXPECT_EQ(first->height, 120U);
  // Byte 3 is the alpha of the top-left pixel, which the box never covers as it starts 40 rows
  // down.
  EXPECT_EQ((*first->bytes)[3], 0) << "the page's background is see-through";
  const int was = red_column(*first);
  const auto moved = next_picture(*input, [&](const auto& p) { return red_column(p) >= 0 && red_column(p) != was; });
  EXPECT_TRUE(moved) << "the box never moved";
  // Shows that a profile existed, without which the check for an empty folder at the end would
  // prove nothing.
  EXPECT_FALSE(std::filesystem::is_empty(dir / "profiles"));

  auto green = job.first;
  green.address = "file://" + (dir / "green.html").string();
  ASSERT_TRUE(job.commands->send(green));
  // The first pixel was see-through on the box page, so a late picture of that page can't pass for
  // the green one.
  const auto opened = next_picture(*input, [](const auto& p) {
    const auto* px = p.bytes->data();
    return px[0] < 30 && px[1] > 220 && px[3] == 255;
  });
  EXPECT_TRUE(opened) << "the new address never showed";

  // A reload reads the file again, and a page given up as stalled is watched again.
  std::ofstream(dir / "green.html") << R"(<!doctype html><body style="margin:0;background:#ff00ff"></body>)";
  // Set before the reload is sent: the other way round, the thread could clear the flag first and
  // this store would leave it true.
  job.flag->store(true);
  auto again = green;
  again.reload = true;
  ASSERT_TRUE(job.commands->send(again));
  const auto reloaded = next_picture(*input, [](const auto& p) {
    const auto* px = p.bytes->data();
    return px[0] > 220 && px[1] < 30 && px[2] > 220 && px[3] == 255;
  });
  EXPECT_TRUE(reloaded) << "the page was never loaded again";
  EXPECT_FALSE(job.flag->load());

  // Closing the channel is what lets run_web_page return. The profile folder is looked at only
  // after the join, when the thread's cleanup is over.
  job.commands->close();
  page.join();
  EXPECT_TRUE(std::filesystem::is_empty(dir / "profiles"));
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace corvalith::studio

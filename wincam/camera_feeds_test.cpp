#include "wincam/camera_feeds.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "camshare/camera_layout.hpp"
#include "camshare/camera_memory.hpp"
#include "camshare/camera_reader.hpp"
#include "camshare/camera_writer.hpp"

namespace corvalith::wincam {
namespace {

// Sections of this test's own, so that parallel runs and a running program don't meet.
struct Sections {
  std::string own = "Global\\WincamFeedTest" + std::to_string(::getpid());
  std::string fallback = "Local\\WincamFeedFallback" + std::to_string(::getpid());
  ~Sections() {
    camshare::remove_camera_memory(own);
    camshare::remove_camera_memory(fallback);
  }
};

void write_frame(camshare::CameraWriter& writer, std::uint32_t w, std::uint32_t h) {
  const std::vector<std::uint8_t> luma(std::size_t{w} * h, 90), chroma(std::size_t{w} * h / 2, 128);
  ASSERT_TRUE(std::holds_alternative<camshare::Written>(
      camshare::camshare_write_frame(writer, w, h, 60, 1, 1, luma, chroma, camshare::now_ms())));
}

TEST(CameraFeeds, TheWindows11FeedMakesItsSectionIntactAndSeesAWriterComingLater) {
  Sections s;
  auto feed = media_foundation_feed(s.own, camshare::kWindows11Security, s.fallback);
  // The feed came first: it made the section, with a header a writer takes as it is.
  auto opened = camshare::open_camera_memory(s.own, true);
  ASSERT_TRUE(opened.has_value());
  EXPECT_TRUE(camshare::header_intact(opened->view(), opened->length()));
  EXPECT_FALSE(feed.peek(camshare::now_ms()).has_value());

  auto writer = camshare::camshare_open_writer(std::move(*opened), 1);
  write_frame(writer, 1280, 720);
  const auto seen = feed.peek(camshare::now_ms());
  ASSERT_TRUE(seen.has_value());
  EXPECT_EQ(seen->width, 1280U);
  EXPECT_EQ(seen->rate_num, 60U);
}

TEST(CameraFeeds, WhenItsSectionCantBeMadeTheFeedReadsTheFallback) {
  Sections s;
  // A name the system refuses: the feed reads the DirectShow section instead.
  auto feed = media_foundation_feed("Global\\no/such", nullptr, s.fallback);
  auto made = camshare::create_camera_memory(s.fallback);
  ASSERT_TRUE(made.has_value());
  auto writer = camshare::camshare_open_writer(std::move(*made), 1);
  write_frame(writer, 640, 360);
  const auto seen = feed.peek(camshare::now_ms());
  ASSERT_TRUE(seen.has_value());
  EXPECT_EQ(seen->width, 640U);
}

}  // namespace
}  // namespace corvalith::wincam

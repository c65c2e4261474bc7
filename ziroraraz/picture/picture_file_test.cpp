#include "ziroraraz/picture/picture_file.hpp"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "ziroraraz/process/child_process.hpp"

namespace corvalith::ziroraraz {
namespace {

namespace fs = std::filesystem;

class PictureFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("corvalith-pictures-" + std::to_string(::getpid()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  // A picture FFmpeg writes from one of its test sources.
  fs::path make(const std::string& name, const std::string& source, std::vector<std::string> extra = {}) {
    const auto file = dir_ / name;
    std::vector<std::string> args{"-hide_banner", "-loglevel", "error", "-y", "-f", "lavfi", "-i", source};
    args.insert(args.end(), extra.begin(), extra.end());
    args.push_back(file.string());
    auto made = ChildProcess::start({"/usr/bin/ffmpeg", args});
    EXPECT_TRUE(made);
    EXPECT_EQ(made->wait(), 0) << name;
    return file;
  }
  fs::path dir_;
};

TEST_F(PictureFileTest, DecodesEachFormatFfmpegWrites) {
  struct Case {
    const char* name;
    std::vector<std::string> extra;
    int tolerance;
  };
  const Case cases[] = {{"p.png", {"-frames:v", "1"}, 4},
                        {"p.bmp", {"-frames:v", "1"}, 4},
                        {"p.jpg", {"-frames:v", "1", "-q:v", "2"}, 8},
                        {"p.webp", {"-frames:v", "1", "-lossless", "1"}, 4},
                        {"p.gif", {"-frames:v", "1", "-vf", "split[a][b];[a]palettegen[p];[b][p]paletteuse"}, 6}};
  // FFmpeg draws the colour in YUV: a few steps off, never a channel swapped.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto file = make(c.name, "color=c=0x3366CC:s=24x10:d=0.1", c.extra);
    auto anim = open_picture_file(file);
    ASSERT_TRUE(anim) << engine_error_text(anim.error());
    ASSERT_EQ(anim->frames.size(), 1U);
    const auto& p = anim->frames[0].picture;
    EXPECT_EQ(p.width, 24U);
    EXPECT_EQ(p.height, 10U);
    EXPECT_TRUE(p.premultiplied);
    ASSERT_EQ(p.bytes.size(), 24U * 10 * 4);
    const auto* px = p.bytes.data() + (5 * 24 + 12) * 4;
    EXPECT_NEAR(px[0], 0x33, c.tolerance);
    EXPECT_NEAR(px[1], 0x66, c.tolerance);
    EXPECT_NEAR(px[2], 0xCC, c.tolerance);
    EXPECT_EQ(px[3], 255);
  }
}

TEST_F(PictureFileTest, AGifPlaysItsFramesInTime) {
  // Three colours at 50 frames a second: 20 ms a frame.
  const auto file = make("a.gif", "testsrc=s=16x16:r=50:d=0.06");
  auto anim = open_picture_file(file);
  ASSERT_TRUE(anim) << engine_error_text(anim.error());
  ASSERT_EQ(anim->frames.size(), 3U);
  EXPECT_EQ(anim->total_ns, 60'000'000U);
  EXPECT_EQ(&animation_frame_at(*anim, 0), &anim->frames[0]);
  EXPECT_EQ(&animation_frame_at(*anim, 19'999'999), &anim->frames[0]);
  EXPECT_EQ(&animation_frame_at(*anim, 20'000'000), &anim->frames[1]);
  EXPECT_EQ(&animation_frame_at(*anim, 60'000'000), &anim->frames[0]);  // the total wraps round
  EXPECT_EQ(&animation_frame_at(*anim, 100'000'000), &anim->frames[2]);
}

TEST_F(PictureFileTest, AnAnimatedWebpPlaysItsFramesInTime) {
  // Red for 200 ms, then green and blue for 100 ms each; the encoder keeps the two red
  // frames as one.
  const auto file = make("a.webp",
                         "color=c=0xFF0000:s=16x8:r=10:d=0.2[a];color=c=0x00FF00:s=16x8:r=10:d=0.1[b];"
                         "color=c=0x0000FF:s=16x8:r=10:d=0.1[c];[a][b][c]concat=n=3[out0]",
                         {"-c:v", "libwebp_anim", "-lossless", "1", "-loop", "0"});
  auto anim = open_picture_file(file);
  ASSERT_TRUE(anim) << engine_error_text(anim.error());
  ASSERT_EQ(anim->frames.size(), 3U);
  EXPECT_EQ(anim->total_ns, 400'000'000U);
  const int channel[] = {0, 1, 2};
  for (std::size_t i = 0; i < 3; ++i) {
    const auto& p = anim->frames[i].picture;
    ASSERT_EQ(p.width, 16U);
    ASSERT_EQ(p.height, 8U);
    const auto* px = p.bytes.data() + (4 * 16 + 8) * 4;
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(px[k], k == channel[i] ? 255 : 0, 4) << i << " " << k;
    EXPECT_EQ(px[3], 255);
  }
  EXPECT_EQ(&animation_frame_at(*anim, 199'999'999), &anim->frames[0]);
  EXPECT_EQ(&animation_frame_at(*anim, 250'000'000), &anim->frames[1]);
  EXPECT_EQ(&animation_frame_at(*anim, 700'000'000), &anim->frames[2]);
  // The engine's own picture form: straight alpha, the first frame.
  auto straight = open_picture_file(file, AlphaForm::Straight);
  ASSERT_TRUE(straight);
  EXPECT_FALSE(straight->frames[0].picture.premultiplied);
}

TEST_F(PictureFileTest, RefusesWhatItCannotShow) {
  auto refused = [](const fs::path& file) {
    auto r = open_picture_file(file);
    return r ? std::string("opened") : engine_error_text(r.error());
  };
  const auto text = dir_ / "notes.png";
  std::ofstream(text) << "hello";
  EXPECT_EQ(refused(text), text.string() + ": not a picture this source opens (PNG, JPEG, GIF, WebP, BMP)");
  const auto wide = make("wide.png", "color=s=16386x2", {"-frames:v", "1"});
  EXPECT_EQ(refused(wide), wide.string() + ": a picture is 16386x2: it must be 1 to 16384 pixels each way");
  EXPECT_TRUE(open_picture_file(make("edge.png", "color=s=16384x2", {"-frames:v", "1"})));
  const auto missing = dir_ / "missing.png";
  EXPECT_TRUE(refused(missing).starts_with(missing.string() + " can't be read (")) << refused(missing);
  // A PNG whose data ends early is damaged, not a crash.
  const auto whole = make("whole.png", "testsrc=s=64x64", {"-frames:v", "1"});
  auto bytes = std::vector<char>(fs::file_size(whole));
  std::ifstream(whole, std::ios::binary).read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  bytes.resize(bytes.size() / 2);
  const auto cut = dir_ / "cut.png";
  std::ofstream(cut, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  EXPECT_TRUE(refused(cut).starts_with(cut.string() + ": the picture couldn't be read (")) << refused(cut);
}

TEST(PictureSource, PremultipliesAndKeepsStraightWhenAsked) {
  auto p = premultiply_picture(1, 1, {200, 100, 50, 128});
  ASSERT_TRUE(p);
  EXPECT_EQ(p->bytes, (std::vector<std::uint8_t>{100, 50, 25, 128}));
  EXPECT_TRUE(p->premultiplied);
}

}  // namespace
}  // namespace corvalith::ziroraraz

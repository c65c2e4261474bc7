/*
 * Checks the camera exchange from writer to client: frames go into a named shared memory section,
 * are read back through a second mapping, and come out of a feed scaled to the client's size.
 * Tests of the exchange start with a Section and open writers over the mappings it makes, then
 * look at raw header fields and slot locks as well as at returned values. Times are plain numbers
 * passed in as arguments, so freshness is tested without waiting. The layout, scaling and
 * placeholder functions are checked on their own, without shared memory.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include "camshare/camera_feed.hpp"
#include "camshare/camera_layout.hpp"
#include "camshare/camera_writer.hpp"

namespace corvalith::camshare {
namespace {

// A section of its own for each test, removed at the end.
struct Section {
  // The process id and the test name keep runs side by side from sharing a section.
  std::string name = "Local\\CorvalithCameraTest" + std::to_string(::getpid()) + "_" +
                     ::testing::UnitTest::GetInstance()->current_test_info()->name();
  // Tests declare their Section first, so it is destroyed last and the name goes away after the
  // writers and mappings made later.
  ~Section() { remove_camera_memory(name); }
  CameraMemory make() { return std::move(*create_camera_memory(name)); }
};

std::vector<std::uint8_t> plane(std::size_t n, std::uint8_t v) { return std::vector<std::uint8_t>(n, v); }

// Fills the luma with one value, so a reader can tell by its first byte which frame it got. Chroma
// is half the luma size, as NV12 needs: 640x480 gives 307200 and 153600 bytes.
WriteStatus write(CameraWriter& w, std::uint32_t width, std::uint32_t height, std::uint8_t y, std::uint64_t hb,
                  std::uint32_t rn = 30, std::uint32_t rd = 1) {
  const auto luma = plane(std::size_t{width} * height, y);
  const auto chroma = plane(std::size_t{width} * height / 2, 128);
  return camshare_write_frame(w, width, height, rn, rd, 7, luma, chroma, hb);
}

TEST(CameraExchange, FramesRotateThroughTheSlotsUnderTheirLocks) {
  Section s;
  auto w = camshare_open_writer(s.make(), 42);
  for (int i = 0; i < 4; ++i) ASSERT_EQ(write(w, 640, 480, 10, 1000), WriteStatus(Written{}));
  const std::uint8_t* v = w.memory().view();
  EXPECT_EQ(load_u64(v, header::kSequence), 4U);
  // A finished slot's lock is twice the sequence of its frame. Frames 1 to 4 go to slots 0, 1, 2,
  // 0, so slot 0 ends at 2 * 4 = 8.
  const std::uint64_t locks[] = {8, 4, 6};  // slot 0 was written twice
  for (std::uint32_t k = 0; k < 3; ++k) EXPECT_EQ(load_u64(v, slot_descriptor(k) + slot::kLock), locks[k]) << k;
  EXPECT_EQ(load_u32(v, header::kWriterPid), 42U);

  struct Case {
    std::uint32_t w, h;
    std::size_t chroma;
    WriteStatus want;
  };
  // Refused are sizes past 1920x1080, an odd width, a zero width, and a chroma plane one byte
  // longer than 640 * 480 / 2 = 153600. Refused writes must not move the sequence, which is why it
  // stands at 5 afterwards, not 9.
  const Case cases[] = {{1922, 1080, 1922 * 540, BadSize{1922, 1080}}, {1920, 1082, 1920 * 541, BadSize{1920, 1082}},
                        {641, 480, 641 * 240, BadSize{641, 480}},     {0, 2, 0, BadSize{0, 2}},
                        {640, 480, 153601, BadPlanes{}},               {1920, 1080, 1920 * 540, Written{}}};
  for (const auto& c : cases) {
    const auto luma = plane(std::size_t{c.w} * c.h, 1);
    const auto chroma = plane(c.chroma, 1);
    EXPECT_EQ(camshare_write_frame(w, c.w, c.h, 0, 0, 0, luma, chroma, 0), c.want) << c.w << "x" << c.h;
  }
  // The last frame went to slot 1 with its rate and heartbeat made at least 1.
  EXPECT_EQ(load_u64(v, header::kSequence), 5U);
  EXPECT_EQ(load_u32(v, slot_descriptor(1) + slot::kRateNum), 1U);
  EXPECT_EQ(load_u32(v, slot_descriptor(1) + slot::kRateDen), 1U);
  EXPECT_EQ(load_u64(v, header::kHeartbeatMs), 1U);
}

TEST(CameraExchange, AWriterGoesOnFromAnIntactHeaderAndRepairsAForeignOne) {
  Section s;
  {
    // The writer is gone at the end of this block but the named section stays, so the next one
    // finds two frames and goes on at index 2.
    auto w = camshare_open_writer(s.make(), 1);
    (void)write(w, 2, 2, 1, 5);
    (void)write(w, 2, 2, 1, 5);
  }
  auto again = camshare_open_writer(s.make(), 2);
  EXPECT_EQ(again.next_frame(), 2U);
  std::uint8_t* v = const_cast<std::uint8_t*>(again.memory().view());
  v[0] = 'X';  // foreign content
  // Slot 2 has had no frame yet; the stray lock shows that repairing the header clears the slot
  // locks too.
  store_u64(v, slot_descriptor(2) + slot::kLock, 77);
  auto CameraMemoryAgain = s.make();
  auto third = camshare_open_writer(std::move(CameraMemoryAgain), 3);
  EXPECT_EQ(third.next_frame(), 0U);
  EXPECT_TRUE(header_intact(third.memory().view(), third.memory().length()));
  EXPECT_EQ(load_u64(third.memory().view(), slot_descriptor(2) + slot::kLock), 0U);
}

TEST(CameraExchange, BlankingWipesTheSlotsAndStopsTheFeed) {
  Section s;
  auto w = camshare_open_writer(s.make(), 1);
  (void)write(w, 1920, 1080, 200, 99);
  // The bright frame before this gives the wipe something to remove. Blanking resets the published
  // sequence but not the writer's own count, so a reused slot's lock does not fall back to an
  // earlier value.
  camshare_blank(w);
  const std::uint8_t* v = w.memory().view();
  EXPECT_EQ(load_u64(v, header::kSequence), 0U);
  EXPECT_EQ(load_u32(v, header::kStopped), 1U);
  EXPECT_EQ(load_u64(v, header::kHeartbeatMs), 0U);
  for (std::uint32_t k = 0; k < kSlotCount; ++k) {
    const std::uint8_t* px = v + slot_pixels(k);
    EXPECT_TRUE(std::all_of(px, px + kSlotSize, [](std::uint8_t b) { return b == 0; })) << k;
  }
  // Numbering goes on: the next frame is number 1, lock 4.
  (void)write(w, 2, 2, 1, 5);
  EXPECT_EQ(load_u64(v, slot_descriptor(1) + slot::kLock), 4U);
}

TEST(CameraExchange, AReaderTakesOnlyFreshFramesAndNeverATornOne) {
  Section s;
  auto w = camshare_open_writer(s.make(), 1);
  (void)write(w, 640, 360, 99, 10'000, 60, 1);
  auto section = open_camera_memory(s.name, false);
  ASSERT_TRUE(section);
  const std::uint8_t* v = section->view();
  struct Case {
    std::uint64_t now;
    bool fresh;
  };
  // The heartbeat is 10000 and may differ from the reader's clock by up to 1000 ms either way, so
  // 11000 and 9000 still pass and one more millisecond does not.
  const Case cases[] = {{11'000, true}, {11'001, false}, {9'000, true}, {8'999, false}};
  for (const auto& c : cases) EXPECT_EQ(peek_newest(v, section->length(), c.now).has_value(), c.fresh) << c.now;
  EXPECT_EQ(*peek_newest(v, section->length(), 10'000), (FrameInfo{60, 1, 1, 640, 360}));

  std::vector<std::uint8_t> frame;
  ASSERT_TRUE(std::holds_alternative<Copied>(read_newest(v, section->length(), 10'000, 0, frame)));
  EXPECT_EQ(frame.size(), 640U * 360 * 3 / 2);
  EXPECT_EQ(frame[0], 99);
  // Passing the sequence already held, 1, means there is nothing new to copy.
  EXPECT_TRUE(std::holds_alternative<Unchanged>(read_newest(v, section->length(), 10'000, 1, frame)));
  // A writer caught in the middle of the slot: nothing new is taken.
  std::uint8_t* wv = const_cast<std::uint8_t*>(w.memory().view());
  // An odd lock marks a slot being written; a finished one is even.
  store_u64(wv, slot_descriptor(0) + slot::kLock, 3);
  EXPECT_TRUE(std::holds_alternative<Unchanged>(read_newest(v, section->length(), 10'000, 0, frame)));
  store_u32(wv, header::kStopped, 1);
  EXPECT_TRUE(std::holds_alternative<Absent>(read_newest(v, section->length(), 10'000, 0, frame)));
}

TEST(CameraExchange, TheSectionIsTheUsersAlone) {
  Section s;
  auto m = s.make();
  struct stat st {};
  // On Linux a POSIX shared memory object shows up as a file under /dev/shm, so its mode and size
  // can be read with stat.
  ASSERT_EQ(::stat(("/dev/shm" + posix_section_name(s.name)).c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600U);
  EXPECT_EQ(st.st_size, static_cast<off_t>(kSectionSize));
  EXPECT_FALSE(m.already_existed());
  EXPECT_TRUE(s.make().already_existed());
  EXPECT_FALSE(open_camera_memory("Local\\NoSuchCorvalithSection", false));
}

TEST(CameraPictures, LayoutsScalingAndThePlaceholder) {
  // NV12 to YUY2 of a 2 x 2 picture.
  const std::vector<std::uint8_t> nv12 = {10, 20, 30, 40, 100, 200};
  std::vector<std::uint8_t> yuy2(8);
  nv12_to_yuy2(nv12, 2, 2, yuy2);
  // Both rows of the 2 x 2 picture share its one chroma pair, so 100 and 200 appear in each YUY2
  // row.
  EXPECT_EQ(yuy2, (std::vector<std::uint8_t>{10, 100, 20, 200, 30, 100, 40, 200}));
  std::vector<std::uint8_t> i420(6);
  nv12_to_i420(nv12, 2, 2, i420);
  EXPECT_EQ(i420, (std::vector<std::uint8_t>{10, 20, 30, 40, 100, 200}));

  // 1280 x 720 into 1920 x 1440: drawn 1920 x 1080 at y 180 between black bars.
  const auto src = std::vector<std::uint8_t>(1280 * 720 * 3 / 2, 200);
  std::vector<std::uint8_t> dst(1920 * 1440 * 3 / 2);
  // The scale is the smaller of 1920 / 1280 = 1.5 and 1440 / 720 = 2. The picture is then 1080
  // rows high, and (1440 - 1080) / 2 = 180 leaves rows 180 to 1259 for it.
  scale_nv12(src, 1280, 720, dst, 1920, 1440);
  EXPECT_EQ(dst[179 * 1920], 16);
  EXPECT_EQ(dst[180 * 1920], 200);
  EXPECT_EQ(dst[1259 * 1920 + 5], 200);
  EXPECT_EQ(dst[1260 * 1920], 16);
  EXPECT_EQ(dst[1920 * 1440], 128);  // chroma bar

  // The placeholder ring: outer radius 120, inner 74.4 around (960, 540).
  const auto ph = placeholder_picture(1920, 1080);
  EXPECT_EQ(ph[540 * 1920 + 960], 30);         // the centre is dark
  EXPECT_EQ(ph[540 * 1920 + 960 + 100], 120);  // on the ring
  EXPECT_EQ(ph[540 * 1920 + 960 + 125], 30);   // past it
  EXPECT_EQ(placeholder_picture(2, 2).size(), 6U);
}

TEST(CameraFeedTest, OpensOnDemandAtMostOnceASecondThenShowsTheFrame) {
  Section s;
  int opens = 0;
  Feed feed([&] {
    ++opens;
    return open_camera_memory(s.name, false);
  });
  std::vector<std::uint8_t> out(640 * 360 * 3 / 2);
  // The last read of this loop is at 10990, still within a second of the first try, so the section
  // is looked for once.
  for (std::uint64_t t = 10'000; t < 11'000; t += 33) {
    EXPECT_TRUE(std::holds_alternative<Placeholder>(feed.read(t, 640, 360, PixelKind::Nv12, out)));
  }
  EXPECT_EQ(opens, 1);
  auto w = camshare_open_writer(s.make(), 1);
  (void)write(w, 1280, 720, 77, 11'000);
  const auto r = feed.read(11'000, 640, 360, PixelKind::Nv12, out);
  EXPECT_EQ(opens, 2);
  ASSERT_TRUE(std::holds_alternative<Live>(r));
  // Live reports the size the writer sent, not the 640x360 the client asked for.
  EXPECT_EQ(std::get<Live>(r).width, 1280U);
  EXPECT_EQ(out[0], 77);
}

}  // namespace
}  // namespace corvalith::camshare

// The checklist on a machine state made for the test: a sound server of the
// test's own whose null sink carries silence or a tone, a Studio opened from a
// data folder with its engine running, and a small tmpfs as the recording disk.
#include <fmt/format.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/statvfs.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "base/json/json.hpp"
#include "base/json/value.hpp"
#include "engine/studio/studio_tools.hpp"
#include "show/preflight/preflight_checklist.hpp"
#include "show/testing/rig_testing.hpp"
#include "studio/host/changes/scene_edit_task.hpp"
#include "studio/host/reads/studio_stats_document.hpp"
#include "studio/host/testing/studio_on_folder.hpp"
#include "studio/kinds/kind_defaults.hpp"
#include "studio/kinds/level_meters.hpp"
#include "studio/own_engine/own_engine.hpp"
#include "studio/scenes/studio_host_results.hpp"
#include "ziroraraz/audio/devices/pulse_test_support.hpp"

namespace corvalith::show {
namespace {

using namespace std::chrono_literals;
using core::ChecklistFix;
using core::ChecklistRow;
using core::ChecklistStatus;
namespace fs = std::filesystem;

// The mic listens to the null sink's monitor; Cam is black, Colour green.
const std::string kCollection = fmt::format(
    R"({{"current_program_scene":"Live","current_scene":"Live","sources":[
  {{"id":"wasapi_input_capture","versioned_id":"wasapi_input_capture","name":"Mic","settings":{{"device_id":"{}.monitor"}}}},
  {{"id":"color_source_v3","versioned_id":"color_source_v3","name":"Cam","settings":{{"color":4278190080,"width":64,"height":36}}}},
  {{"id":"color_source_v3","versioned_id":"color_source_v3","name":"Colour","settings":{{"color":4278255360,"width":64,"height":36}}}},
  {{"id":"scene","versioned_id":"scene","name":"Live","settings":{{"id_counter":3,"items":[
    {{"name":"Mic","id":1}},{{"name":"Cam","id":2}},{{"name":"Colour","id":3}}]}}}}]}})",
    ziroraraz::testing::kNullSink);

// The built-in Studio as the window's thread runs it, minus the window: its own
// scene edits, statistics and meters on a state opened from a data folder. The
// runtime's threads take the state in turn.
class OpenStudio final : public studio::StudioHost {
 public:
  // The kinds are set before the collection is opened. Problems are reported with EXPECT because a
  // constructor can't use ASSERT, which returns from the function.
  OpenStudio(std::string_view collection, const std::string& profile) {
    studio_.services.kinds = std::make_shared<const studio::StudioKindCatalogue>();  // what has sound
    studio_.open(collection, profile);
    if (studio_.state.stage) {
      // Asks for the engine at once, so that a failure shows up here with its reason and not later
      // as missing levels or pictures.
      auto engine = studio::running_engine(*studio_.state.stage);
      EXPECT_TRUE(engine) << (engine ? "" : studio::to_text(engine.error()));
    }
  }
  std::string debug_form() const override { return "OpenStudio"; }
  // This host runs no outputs: the flags keep their defaults, there are no statistics for them,
  // and there are no workers to stop.
  studio::HostOutputFlags output_flags() const override { return {}; }
  std::optional<studio::HostOutputStats> output_stats() const override { return std::nullopt; }
  async::Task<void> stop_output_workers() override { co_return; }
  studio::HostTask<studio::StudioStatus> status() override {
    // Reports an open Studio without looking at the state, so a collection that failed to open has
    // to be noticed elsewhere.
    co_return studio::StudioStatus{.available = true, .open = true};
  }
  studio::HostTask<json::Value> run_command(studio::StudioCommand command) override {
    // Takes no lock here, because edit() does and std::mutex can't be locked twice by one thread.
    co_return edit(std::move(command));
  }
  studio::HostTask<json::Value> stats() override {
    // Held until the document is complete. Nothing is awaited meanwhile, so the lock never spans a
    // suspension.
    std::lock_guard lock(mutex_);
    co_return studio::studio_stats_document(studio_.data.path(), studio_.state);
  }
  // Needs no lock, as it doesn't touch studio_. No levels at all is passed on as none, which
  // mic_peak() takes as not metered yet.
  std::optional<json::Value> meter_levels(const std::vector<std::string>& sources, bool reading) override {
    auto levels = studio::read_meter_levels(sources, reading, false);
    if (!levels) return std::nullopt;
    return studio::meter_levels_to_json(*levels);
  }
  // The one way into the scene edits, for commands from the checklist and for the tests, which
  // call it directly to mute the mic or to look at pictures.
  studio::EditAnswer edit(studio::StudioCommand command) {
    std::lock_guard lock(mutex_);
    return studio::run_scene_edit(studio_.state, std::move(command));
  }

 private:
  // Guards studio_, which edits and statistics may reach from different threads.
  std::mutex mutex_;
  studio::testing::StudioOnFolder studio_;
};

// A tmpfs of the test's own; unmounted when it goes, whatever the test did.
class SmallDisk {
 public:
  // Doesn't fail the test by itself: when the folder or the mount can't be made, mounted() stays
  // false and why() has the system's reason, so the test can skip.
  explicit SmallDisk(std::string_view size) {
    // A writable array, since mkdtemp puts the final name in place of the X's.
    char tmpl[] = "/tmp/corvalith-disk-XXXXXX";
    if (::mkdtemp(tmpl) == nullptr) {
      why_ = std::strerror(errno);
      return;
    }
    dir_ = tmpl;
    mounted_ = ::mount("tmpfs", dir_.c_str(), "tmpfs", 0, fmt::format("size={}", size).c_str()) == 0;
    if (!mounted_) why_ = std::strerror(errno);
  }
  ~SmallDisk() {
    // A detached unmount succeeds even if a file on the disk is still open; the kernel finishes it
    // when the last one closes.
    if (mounted_) ::umount2(dir_.c_str(), MNT_DETACH);
    std::error_code ec;
    // Removes the mount point only if it is empty, and reports through ec, because a destructor
    // must not throw.
    if (!dir_.empty()) fs::remove(dir_, ec);
  }
  // A copy would unmount and remove the same folder a second time.
  SmallDisk(const SmallDisk&) = delete;
  SmallDisk& operator=(const SmallDisk&) = delete;

  [[nodiscard]] bool mounted() const { return mounted_; }
  [[nodiscard]] const std::string& why() const { return why_; }
  [[nodiscard]] const fs::path& dir() const { return dir_; }
  // A remount changes the size limit and keeps the files. On failure errno holds the reason, which
  // the caller prints.
  bool resize(std::string_view size) {
    return ::mount("tmpfs", dir_.c_str(), "tmpfs", MS_REMOUNT, fmt::format("size={}", size).c_str()) == 0;
  }
  // Counts the blocks open to ordinary users: 32 free blocks of 4096 bytes are 128 KB. A failed
  // query gives 0, which also ends the filling loop in the disk test.
  [[nodiscard]] std::uint64_t free_kb() const {
    struct statvfs s {};
    if (::statvfs(dir_.c_str(), &s) != 0) return 0;
    return static_cast<std::uint64_t>(s.f_bavail) * s.f_frsize / 1024;
  }

 private:
  fs::path dir_;
  bool mounted_ = false;
  std::string why_;
};

// Polls every 50 ms. The condition is tried before the clock is looked at, so it runs at least
// once; a slow condition can overrun the limit.
bool within(std::chrono::milliseconds limit, const std::function<bool()>& done) {
  const auto until = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() >= until) return false;
    std::this_thread::sleep_for(50ms);
  }
  return true;
}

// The row in its serialised form, which reads well when it differs.
std::string row(const core::PreflightView& v, std::string_view id) {
  for (const auto& c : v.checks) {
    if (c.id == id) return json::to_text(c);
  }
  // A missing row becomes a text that equals no serialised row, so the comparison fails and names
  // the id.
  return "no row " + std::string(id);
}
std::string text_of(const ChecklistRow& r) { return json::to_text(r); }

class PreflightMachine : public testing::RigFixture {
 protected:
  void SetUp() override {
    // pulse_ is a member, so its server was started before this runs; without it, waiting for the
    // mic would be pointless.
    ASSERT_TRUE(pulse_.ready()) << "the test's sound server didn't start";
    RigFixture::SetUp();
  }
  // The Studio closes before the sound server and the disk under it go.
  void TearDown() override {
    // The engine lets go of the host first, so that the reset below isn't held back by the
    // engine's share. engine_ may be null when SetUp stopped early.
    if (engine_) engine::set_studio_host(*engine_, nullptr);
    studio_.reset();
    stop_tone();
    disk_.reset();
  }

  // The recordings folder is only written into the profile, not created; the disk test relies on
  // that.
  void open_studio(const fs::path& recordings) {
    studio_ = std::make_shared<OpenStudio>(
        kCollection, fmt::format(R"({{"width":320,"height":180,"fps":30,"record_folder":"{}"}})", recordings.string()));
    engine::set_studio_host(*engine_, studio_);
  }
  // Sets the show before each build, so a test can change its config between two checklists.
  core::PreflightView build(core::ShowConfig config) {
    engine_->studio().set_show(std::move(config));
    return run(build_preflight_checklist(*engine_));
  }
  // The mic's highest peak of one meter reading; none while the engine has no level for it.
  std::optional<float> mic_peak() {
    const auto levels = studio_->meter_levels({"Mic"}, false);
    if (!levels || !levels->contains("Mic")) return std::nullopt;
    // Relies on the mic's entry having a "peak" list of at least two numbers.
    const auto& peak = (*levels)["Mic"]["peak"];
    return std::max(peak[0].get<float>(), peak[1].get<float>());
  }
  void play_tone() {
    // 120 s is meant to outlast the waits and the checklists built while it plays. A full-scale
    // sine at half volume peaks near -6 dB, far above the -60 dB limit for silence.
    const std::string tone = pulse_.dir() + "/tone.wav";
    ASSERT_EQ(std::system(("sox -n -r 48000 -c 2 " + tone + " synth 120 sine 440 vol 0.5").c_str()), 0);
    tone_ =
        ziroraraz::testing::start_command("paplay --device=" + std::string(ziroraraz::testing::kNullSink) + " " + tone);
    // ASSERT leaves only this helper, not the test; without a tone the wait that follows fails as
    // well.
    ASSERT_GT(tone_, 0);
  }
  // Called by the test and again by TearDown, so tone_ goes back to -1 and a stopped process isn't
  // passed on twice.
  void stop_tone() {
    ziroraraz::testing::stop_command(tone_);
    tone_ = -1;
  }

  // Declared first and so destroyed last of these members, after the Studio that listens to it.
  ziroraraz::testing::PulseServer pulse_;
  store::testing::TempFolder folder_;
  std::shared_ptr<OpenStudio> studio_;
  // Filled by the disk test only; kept here so that TearDown can unmount it after the Studio has
  // closed.
  std::optional<SmallDisk> disk_;
  pid_t tone_ = -1;
};

TEST_F(PreflightMachine, ASilentMicWarnsAndOneThatCarriesAToneIsHeard) {
  open_studio(folder_.path() / "recordings");
  core::ShowConfig config;
  config.mic_sources = {"Mic"};
  config.live_scene = "Live";

  // Nothing plays on the sink: its monitor carries silence, which the meters show.
  ASSERT_TRUE(within(20s, [&] { return mic_peak().has_value(); })) << "the engine never metered the mic";
  EXPECT_EQ(row(build(config), "mic:Mic"), text_of(ChecklistRow{"mic:Mic", "Mic", ChecklistStatus::Warn,
                                                                "Not muted, but silent: check the cable and the input.",
                                                                ChecklistFix{"Check the mic", "#/studio/engine"}}));

  play_tone();
  // A missing level counts as -100 dB and keeps the wait going. The -30 dB asked for is well clear
  // of the -60 dB limit, so the checklist's own readings can't land on the edge.
  ASSERT_TRUE(within(20s, [&] { return mic_peak().value_or(-100.0F) > -30.0F; })) << "the tone never reached the mic";
  EXPECT_EQ(row(build(config), "mic:Mic"),
            text_of(ChecklistRow{"mic:Mic", "Mic", ChecklistStatus::Ok, "Not muted.", std::nullopt}));

  // Muted in the Studio while the tone still plays: the mute decides.
  auto muting = studio_->edit(studio::command::SetSourceAudio{"Mic", studio::AudioPatch{.muted = true}});
  ASSERT_TRUE(muting) << muting.error();
  EXPECT_EQ(row(build(config), "mic:Mic"),
            text_of(ChecklistRow{"mic:Mic", "Mic", ChecklistStatus::Fail, "Muted in the Studio: nobody will hear you.",
                                 ChecklistFix{"Unmute", "action:unmute:Mic"}}));
  stop_tone();
}

TEST_F(PreflightMachine, ABlackCameraFailsAndAColouredOneIsShown) {
  open_studio(folder_.path() / "recordings");
  // The engine draws its sources a moment after it starts.
  ASSERT_TRUE(within(20s, [&] {
    auto pictures = studio_->edit(studio::command::CheckPictures{{"Cam", "Colour"}});
    return pictures && pictures->contains("Cam") && pictures->contains("Colour");
  }));
  core::ShowConfig config;
  config.cam_sources = {"Cam", "Colour"};
  config.live_scene = "Live";
  const auto v = build(config);
  EXPECT_EQ(row(v, "cam:Cam"),
            text_of(ChecklistRow{"cam:Cam", "Cam", ChecklistStatus::Fail,
                                 "Shown in \"Live\" but black: lens covered, or used by another app?",
                                 ChecklistFix{"Check the camera", "#/studio/engine"}}));
  EXPECT_EQ(row(v, "cam:Colour"),
            text_of(ChecklistRow{"cam:Colour", "Colour", ChecklistStatus::Ok, "Shown in \"Live\".", std::nullopt}));
  // One black camera blocks the show, although the other one is fine.
  EXPECT_FALSE(v.ready);
}

// The recording folder isn't made yet: the disk under its nearest folder counts.
TEST_F(PreflightMachine, TheDiskRowReadsTheDiskRecordingsGoTo) {
  // Placed in the fixture's member, not in a local, so the disk is still there while the Studio
  // closes.
  auto& disk = disk_.emplace("4m");
  // Mounting needs rights the machine may not give, so that is a skip and not a failure.
  if (!disk.mounted()) GTEST_SKIP() << "a tmpfs can't be mounted here (" << disk.why() << "): it needs root";
  open_studio(disk.dir() / "recordings");
  core::ShowConfig config;
  config.min_disk_gb = 3;

  {
    // The block around the stream closes the file before the checklist runs and before it is
    // deleted.
    std::ofstream fill(disk.dir() / "fill", std::ios::binary);
    // Written in 64 KB pieces, flushed each time so that the free space read next is current. From
    // 4096 KB, 62 pieces leave 128 KB, where the loop stops.
    const std::string block(64 * 1024, '\0');
    while (disk.free_kb() > 128 && fill.write(block.data(), static_cast<std::streamsize>(block.size()))) fill.flush();
  }
  // The loop also ends when a write fails, so the disk is checked to be really full. What is left
  // rounds to the 0 GB expected in the row.
  ASSERT_LE(disk.free_kb(), 128U);
  EXPECT_EQ(row(build(config), "disk"), text_of(ChecklistRow{"disk", "Disk space", ChecklistStatus::Fail,
                                                             "0 GB free: recordings and replays will fail.",
                                                             ChecklistFix{"Free up space", "#/studio/golive"}}));

  // Room again: 3 GB that cost nothing until written.
  fs::remove(disk.dir() / "fill");
  ASSERT_TRUE(disk.resize("3g")) << std::strerror(errno);
  struct Case {
    std::uint32_t min_gb;
    ChecklistStatus status;
    const char* detail;
  };
  // The same 3 GB of free space against two minimums: a minimum of 3 is met exactly and passes,
  // one of 4 gives a warning. Neither row has a fix.
  for (const auto& c : {Case{3, ChecklistStatus::Ok, "3 GB free where recordings go."},
                        Case{4, ChecklistStatus::Warn, "3 GB free, less than your 4 GB minimum."}}) {
    config.min_disk_gb = c.min_gb;
    const auto v = build(config);
    EXPECT_EQ(row(v, "disk"), text_of(ChecklistRow{"disk", "Disk space", c.status, c.detail, std::nullopt}))
        << c.min_gb;
  }
}

}  // namespace
}  // namespace corvalith::show

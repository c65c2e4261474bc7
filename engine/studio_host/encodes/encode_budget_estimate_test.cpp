/*
 * Checks the budget estimate by table and by a short sequence. The table starts each case from the
 * same Windows NVENC computer, changes what the case is about, and compares the rate, the
 * sessions, the source and whether there is a note. The second test follows one computer through
 * three setups to see that the extra load is kept and where auto quality survives.
 */
#include "engine/studio_host/encodes/encode_budget_estimate.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <limits>

namespace corvalith::engine {
namespace {

using golive::BudgetSource;

// The starting point for each case: a hardware encoder named as NVENC, no driver version, and 8
// processors, which count only once a case switches to software.
StudioMachineInfo windows_nvenc() {
  return {.os = "windows", .encoder = "jim_nvenc", .host_sig = "pc-1", .cpu_count = 8};
}

// Shares the signature "pc-1" with windows_nvenc, so it matches unless a case spoils it. Its 400
// differs from the built-in rates, which shows in the result whether the benchmark was used.
studio::PersistedStudioBench bench_here(bool software) {
  return {.encoder_id = "jim_nvenc", .is_software = software, .max_mpx_s = 400, .host_sig = "pc-1"};
}

// Empty figures mean the estimate must leave them empty too. For the note only its presence is
// compared, so its wording can change freely.
struct Want {
  std::optional<double> limit;
  std::optional<std::uint32_t> sessions;
  BudgetSource source;
  bool note;
};

TEST(EncodeBudgetEstimate, TheFiguresFollowTheEncoderTheSystemAndAMatchingBenchmark) {
  using Bench = std::optional<studio::PersistedStudioBench>;
  struct Case {
    const char* what;
    std::function<void(StudioMachineInfo&)> change;
    Bench bench;
    Want want;
  };
  const auto same = [](StudioMachineInfo&) {};
  // Returns a change for the given processor count. The count is captured by value because the
  // inner lambda outlives the call that made it.
  const auto software = [](unsigned cpus) {
    return [cpus](StudioMachineInfo& i) {
      i.encoder = "obs_x264";
      i.cpu_count = cpus;
    };
  };
  const auto driver = [](std::uint32_t major, std::uint32_t minor) {
    return [=](StudioMachineInfo& i) { i.nvidia_driver = std::pair{major, minor}; };
  };
  // Each copy from here to the NaN one breaks a single condition of bench_counts, so a condition
  // dropped from that function shows up as its own failing case.
  auto other_pc = bench_here(false);
  other_pc.host_sig = "pc-2";
  auto no_sig = bench_here(false);
  no_sig.host_sig.clear();
  auto zero = bench_here(false);
  zero.max_mpx_s = 0;
  // NaN never compares equal, so if it got through as the limit, the comparison with 250 would
  // fail.
  auto nan = bench_here(false);
  nan.max_mpx_s = std::numeric_limits<double>::quiet_NaN();
  // A recorded 0 is not the same as no record: it goes through the lower bound and gives 1, while
  // an absent count would leave 3.
  auto no_sessions = bench_here(false);
  no_sessions.max_sessions_ok = 0;
  auto two_sessions = bench_here(false);
  two_sessions.max_sessions_ok = 2;
  const Case cases[] = {
      {"NVENC by name, no driver known", same, std::nullopt, {250, 3, BudgetSource::NvencDefault, true}},
      {"a matching benchmark", same, bench_here(false), {400, 3, BudgetSource::Bench, false}},
      {"a benchmark of another computer", same, other_pc, {250, 3, BudgetSource::NvencDefault, true}},
      {"a benchmark without a signature", same, no_sig, {250, 3, BudgetSource::NvencDefault, true}},
      {"a software benchmark for a hardware stream", same, bench_here(true), {250, 3, BudgetSource::NvencDefault, true}},
      {"a benchmark of 0", same, zero, {250, 3, BudgetSource::NvencDefault, true}},
      {"a benchmark of NaN", same, nan, {250, 3, BudgetSource::NvencDefault, true}},
      {"a benchmark that passed 0 sessions gives 1", same, no_sessions, {400, 1, BudgetSource::Bench, false}},
      {"a benchmark that passed 2 sessions", same, two_sessions, {400, 2, BudgetSource::Bench, false}},
      {"driver 551.22", driver(551, 22), std::nullopt, {250, 5, BudgetSource::NvencDefault, true}},
      {"driver 551.23", driver(551, 23), std::nullopt, {250, 8, BudgetSource::NvencDefault, true}},
      {"driver 552.0", driver(552, 0), std::nullopt, {250, 8, BudgetSource::NvencDefault, true}},
      {"driver 530.99", driver(530, 99), std::nullopt, {250, 3, BudgetSource::NvencDefault, true}},
      {"QSV with an NVIDIA driver is no NVENC",
       [](StudioMachineInfo& i) {
         // Driver 560.0 would give 8 sessions if this were taken for NVENC, so the expected 3
         // proves that an id naming another family outweighs the card.
         i.encoder = "h264_qsv";
         i.nvidia_driver = std::pair{560U, 0U};
       },
       std::nullopt, {250, 3, BudgetSource::HwDefault, true}},
      {"a generic id on an NVIDIA card",
       [](StudioMachineInfo& i) {
         // This id names no family, so the driver's presence makes it NVENC and its version then
         // gives 8 sessions.
         i.encoder = "ffmpeg_hardware";
         i.nvidia_driver = std::pair{560U, 0U};
       },
       std::nullopt, {250, 8, BudgetSource::NvencDefault, true}},
      {"software on 7 processors", software(7), std::nullopt, {125, 1, BudgetSource::CpuDefault, true}},
      {"software on 8 processors", software(8), std::nullopt, {180, 2, BudgetSource::CpuDefault, true}},
      {"software on 12 processors", software(12), std::nullopt, {250, 2, BudgetSource::CpuDefault, true}},
      {"software on 16 processors", software(16), std::nullopt, {250, 3, BudgetSource::CpuDefault, true}},
      {"software with its benchmark", software(16), bench_here(true), {400, 3, BudgetSource::Bench, false}},
      {"software with a hardware benchmark", software(16), bench_here(false),
       {250, 3, BudgetSource::CpuDefault, true}},
      {"Apple silicon with 2 engines ignores a matching benchmark",
       [](StudioMachineInfo& i) {
         // The signature and the hardware flag still match the benchmark in this case, so 995.328
         // instead of 400 can only come from the engine count.
         i.os = "macos";
         i.encoder = "com.apple.videotoolbox.videoencoder.ave.avc";
         i.apple_silicon = true;
         i.media_engines = 2;
       },
       bench_here(false), {995.328, 8, BudgetSource::AppleSilicon, false}},
      {"an Intel Mac", [](StudioMachineInfo& i) { i.os = "macos"; }, std::nullopt,
       {125, 2, BudgetSource::HwDefault, true}},
      {"an Intel Mac's benchmark caps sessions at 2", [](StudioMachineInfo& i) { i.os = "macos"; }, bench_here(false),
       {400, 2, BudgetSource::Bench, false}},
      {"another system", [](StudioMachineInfo& i) { i.os = "freebsd"; }, bench_here(false),
       {std::nullopt, std::nullopt, BudgetSource::Unknown, false}},
  };
  for (const auto& c : cases) {
    // A fresh computer for each case, so that one change doesn't leak into the next.
    auto info = windows_nvenc();
    c.change(info);
    const auto b = estimate_encode_budget(info, c.bench, true);
    // Exact comparison of doubles holds here: the rates are copied constants, and the one product
    // is a doubling, which loses no precision.
    EXPECT_EQ(b.limit_mpx_s, c.want.limit) << c.what;
    EXPECT_EQ(b.max_sessions, c.want.sessions) << c.what;
    EXPECT_EQ(b.source, c.want.source) << c.what;
    EXPECT_EQ(b.note.has_value(), c.want.note) << c.what;
  }
}

TEST(EncodeBudgetEstimate, TheExtraLoadIsCarriedAndAutoQualityOnlyOnWindowsAndLinux) {
  auto info = windows_nvenc();
  info.extra_mpx_s = 62.2;
  info.extra_sessions = 1;
  info.extra_shared = true;
  const auto b = estimate_encode_budget(info, std::nullopt, true);
  EXPECT_EQ(b.extra_mpx_s, 62.2);
  EXPECT_EQ(b.extra_sessions, 1U);
  EXPECT_TRUE(b.extra_shared);
  EXPECT_TRUE(b.auto_quality);
  EXPECT_FALSE(b.software);
  // The system is still Windows, where auto quality would be kept, so the false below comes from
  // the software branch returning first.
  info.encoder = "obs_x264";
  const auto cpu = estimate_encode_budget(info, std::nullopt, true);
  EXPECT_FALSE(cpu.auto_quality);
  EXPECT_TRUE(cpu.software);
  EXPECT_EQ(cpu.extra_sessions, 1U);
  info.os = "macos";
  // The encoder has to go back to a hardware one, or the software branch would return before the
  // macOS branch was reached and this check would prove nothing about it.
  info.encoder = "jim_nvenc";
  EXPECT_FALSE(estimate_encode_budget(info, std::nullopt, true).auto_quality);
}

}  // namespace
}  // namespace corvalith::engine

/*
 * Turns the Studio's report of its stream and computer, with an optional saved benchmark, into the
 * encode budget that the plan and the session limit work from. machine_info_of flattens the
 * report, estimate_encode_budget chooses the figures, and plan_budget_of renames them for the
 * planner. The choice goes by software encoder first, then by operating system, and inside a
 * branch a matching benchmark usually replaces the built-in figures. The functions keep no state,
 * so the result depends on the arguments alone.
 */
#include "engine/studio_host/encodes/encode_budget_estimate.hpp"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "golive/plan/encoder_family.hpp"

namespace corvalith::engine {

namespace {

using golive::BudgetSource;

constexpr double kMpxPerEngine = 497.664;  // one 3840x2160 picture at 60 a second
constexpr std::uint32_t kSessionsPerEngine = 4;
constexpr double kHardwareDefault = 250;
constexpr double kIntelMacDefault = 125;
constexpr std::uint32_t kMacSessions = 2;
constexpr std::uint32_t kHardwareSessions = 3;

constexpr std::string_view kCpuNote =
    "Estimated CPU encode budget (run Auto-Config benchmark to measure exact x264 headroom).";
constexpr std::string_view kIntelMacNote =
    "Estimated Intel Mac hardware budget (run Auto-Config benchmark to measure capacity).";
constexpr std::string_view kNvencNote = "Estimated NVENC budget; run Auto-Config benchmark for exact card capacity.";
constexpr std::string_view kHardwareNote =
    "Estimated hardware encoder budget; run Auto-Config benchmark for exact capacity.";

// The empty check keeps two computers without a signature from matching each other. NaN already
// fails the comparison with 0, but infinity would pass it, so isfinite is needed to keep an
// unlimited rate out of the budget.
bool bench_counts(const studio::PersistedStudioBench& b, const StudioMachineInfo& info, bool software) {
  return !b.host_sig.empty() && b.host_sig == info.host_sig && b.is_software == software &&
         std::isfinite(b.max_mpx_s) && b.max_mpx_s > 0;
}

// The benchmark's passing sessions lower the limit, never below one.
std::uint32_t sessions_with(std::uint32_t sessions, const studio::PersistedStudioBench& b) {
  // No recorded count leaves the rule's figure alone. A recorded count can lower it but not raise
  // it: 8 with a count of 2 gives 2, 3 with a count of 5 stays 3, and a count of 0 gives 1.
  if (!b.max_sessions_ok) return sessions;
  return std::max(1U, std::min(sessions, *b.max_sessions_ok));
}

std::uint32_t nvenc_sessions(const std::pair<std::uint32_t, std::uint32_t>& driver) {
  const auto [major, minor] = driver;
  // The minor version matters only within 551: 551.23 and 552.0 give 8, while 551.22 drops to the
  // next test and gives 5. The tests must run from newest to oldest, since 552 would also pass the
  // one for 531.
  if (major > 551 || (major == 551 && minor > 22)) return 8;
  if (major >= 531) return 5;
  return 3;
}

}  // namespace

// Only the presence of a driver counts here; its version matters later, in nvenc_sessions.
bool is_nvenc_encoder(const StudioMachineInfo& info) {
  return golive::is_nvenc_encoder(info.encoder, info.encoder_backend, info.nvidia_driver.has_value());
}

StudioMachineInfo machine_info_of(const studio::StreamOutputInfo& info) {
  // A reported engine count, even 0, marks the computer as Apple silicon. With 0 the estimate
  // still passes over its Apple silicon figures, because that branch also asks for a count above
  // zero.
  StudioMachineInfo out{.os = info.os,
                        .encoder = info.stream_encoder,
                        .host_sig = info.host_sig,
                        .encoder_backend = info.encoder_family,
                        .apple_silicon = info.eng.has_value(),
                        .media_engines = info.eng.value_or(0),
                        .cpu_count = info.cores,
                        .extra_mpx_s = info.extra_mpx,
                        .extra_sessions = info.extra_sessions,
                        .extra_shared = info.record_shares};
  // Half a version is dropped, and then the computer also counts as having no NVIDIA card, since
  // is_nvenc_encoder reads the presence of this pair.
  if (info.nv_major && info.nv_minor) out.nvidia_driver = std::pair{*info.nv_major, *info.nv_minor};
  return out;
}

// The extra load becomes load already used, and auto quality becomes the request to reserve a
// session. The extra_shared flag is not handed on.
golive::EncodeBudgetInput plan_budget_of(const EncodeBudget& b) {
  return {.limit_mpx_s = b.limit_mpx_s,
          .note = b.note,
          .max_sessions = b.max_sessions,
          .used_mpx_s = b.extra_mpx_s,
          .used_sessions = b.extra_sessions,
          .reserve_session = b.auto_quality,
          .software_encoder = b.software,
          .source = b.source};
}

EncodeBudget estimate_encode_budget(const StudioMachineInfo& info,
                                    const std::optional<studio::PersistedStudioBench>& bench, bool auto_quality) {
  // The extra load is copied before any branch, so each return below carries it, even the one for
  // an unknown system.
  EncodeBudget out{.extra_mpx_s = info.extra_mpx_s,
                   .extra_sessions = info.extra_sessions,
                   .extra_shared = info.extra_shared};
  // Decided before the system is looked at, so a software encoder on macOS gets the processor
  // figures. The same flag picks which kind of benchmark can match.
  const bool software = golive::encoder_class(info.encoder);
  const bool counts = bench && bench_counts(*bench, info, software);
  if (software) {
    std::uint32_t sessions = info.cpu_count < 8 ? 1 : info.cpu_count < 16 ? 2 : 3;
    if (counts) {
      out.limit_mpx_s = bench->max_mpx_s;
      sessions = sessions_with(sessions, *bench);
      out.source = BudgetSource::Bench;
    } else {
      // The rate steps up at 8 and 12 processors but the sessions at 8 and 16, so 12 processors
      // give 250 with 2 sessions and 16 give 250 with 3.
      out.limit_mpx_s = info.cpu_count < 8 ? 125 : info.cpu_count < 12 ? 180 : 250;
      out.source = BudgetSource::CpuDefault;
      out.note = std::string(kCpuNote);
    }
    out.max_sessions = sessions;
    out.software = true;
    return out;
  }
  if (info.os == "macos") {
    // The engine count wins over a matching benchmark: 2 engines give 2 * 497.664 = 995.328 and 2
    // * 4 = 8 sessions. No note is set here.
    if (info.apple_silicon && info.media_engines != 0) {
      out.limit_mpx_s = info.media_engines * kMpxPerEngine;
      out.max_sessions = info.media_engines * kSessionsPerEngine;
      out.source = BudgetSource::AppleSilicon;
    } else if (counts) {
      out.limit_mpx_s = bench->max_mpx_s;
      out.max_sessions = sessions_with(kMacSessions, *bench);
      out.source = BudgetSource::Bench;
    } else {
      out.limit_mpx_s = kIntelMacDefault;
      out.max_sessions = kMacSessions;
      out.source = BudgetSource::HwDefault;
      out.note = std::string(kIntelMacNote);
    }
    return out;
  }
  if (info.os == "windows" || info.os == "linux") {
    const bool nvenc = is_nvenc_encoder(info);
    std::uint32_t sessions = kHardwareSessions;
    // NVENC without a known driver version keeps the general 3 sessions.
    if (nvenc && info.nvidia_driver) sessions = nvenc_sessions(*info.nvidia_driver);
    if (counts) {
      out.limit_mpx_s = bench->max_mpx_s;
      out.max_sessions = sessions_with(sessions, *bench);
      out.source = BudgetSource::Bench;
    } else if (nvenc) {
      out.limit_mpx_s = kHardwareDefault;
      out.max_sessions = sessions;
      out.source = BudgetSource::NvencDefault;
      out.note = std::string(kNvencNote);
    } else {
      out.limit_mpx_s = kHardwareDefault;
      out.max_sessions = kHardwareSessions;
      out.source = BudgetSource::HwDefault;
      out.note = std::string(kHardwareNote);
    }
    // Set only on this path, so software encoders, macOS and unknown systems return false whatever
    // the caller asked for.
    out.auto_quality = auto_quality;
    return out;
  }
  // For another system the limit and the session count stay empty and the source stays Unknown, so
  // callers need a fallback of their own, as encoder_session_limit has.
  return out;
}

}  // namespace corvalith::engine

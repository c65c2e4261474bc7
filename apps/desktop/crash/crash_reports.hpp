// Crash reports: a fatal signal (SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT)
// leaves one report in "crashes" of the data folder. The handler, on an
// alternate signal stack, only records the signal and the crashing thread's
// registers and wakes the report thread prepared at start, which writes the
// registers, the crashing thread's stack and the module list, nothing else:
// no heap memory, where tokens live. Nothing is uploaded. The next start notes
// each report once ("Corvalith crashed last time"), marks it " seen" and keeps
// the five newest.
#pragma once

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <string_view>
#include <vector>

namespace corvalith::desktop {

inline constexpr std::size_t kCrashReportsKept = 5;
inline constexpr std::size_t kCrashPathMax = 1000;
inline constexpr std::size_t kCrashStackBytes = 64 * 1024;
inline constexpr std::chrono::milliseconds kCrashReportWait{30000};

// Notes and prunes earlier reports, then arms the handler for this run. Every
// failure is logged and leaves the run without crash reports.
void setup_crash_reports(const std::filesystem::path& data_dir);

// The report files ("*.dmp") of a folder, oldest first by last write.
[[nodiscard]] std::vector<std::filesystem::path> list_crash_dumps(const std::filesystem::path& folder);

}  // namespace corvalith::desktop

// Fuzz targets only: what every target of the project needs around its
// LLVMFuzzerTestOneInput. Include it in exactly one file of a fuzz executable.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#if !defined(__clang__)
// g++'s comparison tracing also reports float comparisons, which libFuzzer
// has no hooks for.
extern "C" void __sanitizer_cov_trace_cmpf(float, float) {}
extern "C" void __sanitizer_cov_trace_cmpd(double, double) {}
#endif

namespace corvalith::base::testing {

// A fresh folder of the run's own under the system's temporary folder (TMPDIR
// when set), "corvalith-<what>-fuzz-XXXXXX"; the run ends if none can be made.
inline std::filesystem::path fuzz_work_folder(std::string_view what) {
  std::error_code ec;
  const std::filesystem::path root = std::filesystem::temp_directory_path(ec);
  if (ec) std::abort();
  std::string name = (root / ("corvalith-" + std::string(what) + "-fuzz-XXXXXX")).string();
  if (::mkdtemp(name.data()) == nullptr) std::abort();
  return name;
}

}  // namespace corvalith::base::testing

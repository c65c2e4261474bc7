// The encoder benchmark job of the automatic configuration: started by its route
// when nothing viewers would notice runs, it optionally tests the upload, walks
// the encoders on the blocking pool, picks settings and keeps a compact summary
// under "studio_bench". Progress reaches the page as "auto_config" frames.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>

#include "base/async/task.hpp"
#include "base/json/declare.hpp"
#include "engine/engine.hpp"
#include "engine/error.hpp"
#include "studio/settings/auto_config_view.hpp"

namespace corvalith::engine {

struct BenchmarkReq {
  std::optional<std::string> mode;
  std::optional<std::uint32_t> fps_preference;
  std::optional<bool> include_upload;
  std::optional<std::uint64_t> max_seconds;
};
CORVALITH_JSON_RECORD(BenchmarkReq);

[[nodiscard]] async::Task<EngineResult<studio::AutoConfigView>> auto_config_benchmark(EngineRef engine,
                                                                                    BenchmarkReq req);
// Stops a running benchmark; the view after it stopped, or unchanged when none ran.
[[nodiscard]] studio::AutoConfigView cancel_auto_config(Engine& engine);

// "auto-config-tmp/<name>" under the base folder (the system's temporary folder
// without one), made with its parents; the job fails with
// "couldn't prepare scratch folder: " and the system's error otherwise.
[[nodiscard]] std::expected<std::filesystem::path, std::error_code> prepare_scratch_folder(
    const std::optional<std::filesystem::path>& base, const std::string& name);

}  // namespace corvalith::engine

// A short run of a small program for what it prints: its standard output when it
// ended with exit code 0 within the limit (killed otherwise), as valid UTF-8.
#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace corvalith::studio {

[[nodiscard]] std::optional<std::string> program_output(const std::filesystem::path& program,
                                                        const std::vector<std::string>& args,
                                                        std::chrono::milliseconds limit);

}  // namespace corvalith::studio

// One run of the OBS peer (obs_peer.py load) from a test: its report, or none with
// the reason when OBS can't start here (the test skips and says so); any other
// failure of the peer fails the test.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "base/json/json.hpp"
#include "base/json/value.hpp"
#include "studio/testing/stage_testing.hpp"

namespace corvalith::studio::testing {

inline std::optional<json::Value> obs_peer_report(const std::filesystem::path& collection,
                                                  const std::string& extra_arguments, std::string& why) {
  const auto dir = std::filesystem::temp_directory_path() / ("obs-peer-run-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  const auto out = dir / "report.json";
  const std::string command = "/usr/bin/python3 " + source_root() + "/studio/testing/obs_peer.py load " +
                              collection.string() + " --canvas 640x360 --tmpdir " + dir.string() + " " +
                              extra_arguments + " > " + out.string() + " 2> " + (dir / "peer.txt").string();
  const int status = std::system(command.c_str());
  const auto text = file_text(out);
  const auto log = file_text(dir / "peer.txt");
  std::filesystem::remove_all(dir);
  if (WIFEXITED(status) && WEXITSTATUS(status) == 3) {
    why = "OBS Studio 29 can't start here: " + log;
    return std::nullopt;
  }
  if (status != 0) {
    ADD_FAILURE() << "the OBS peer failed: " << log;
    return std::nullopt;
  }
  return parse(text);
}

}  // namespace corvalith::studio::testing

// When writing a recording fails: the reason and advice the user reads, and the file
// closed at the last length that plays. The output goes on; only the file stops.
#pragma once

#include <cstdint>
#include <string>

#include "ziroraraz/encode/recording/recording_writer.hpp"

namespace corvalith::ziroraraz {

struct WriteErrorText {
  std::string reason;
  std::string detail;
  std::uint64_t kept_bytes = 0;
};

[[nodiscard]] WriteErrorText describe_write_error(const IoError& error);
// Releases the container's tables, closes the file at its kept length, logs, and
// answers the text with the kept length.
[[nodiscard]] WriteErrorText stop_recording_after_error(RecordingWriter writer, const IoError& error);
void close_recording_file(RecordingFile& file, std::uint64_t length);

}  // namespace corvalith::ziroraraz

/*
 * Starts a child with its output on a pipe, drains that pipe on a second thread and waits on the
 * calling one, so the time limit holds even while the child is silent.
 */
#include "studio/system/program_output.hpp"

#include <array>
#include <span>
#include <thread>

#include "base/text/utf8.hpp"
#include "ziroraraz/process/child_process.hpp"

namespace corvalith::studio {

namespace {
constexpr std::size_t kMostOutput = 64 * 1024;  // these programs print a line or two
}  // namespace

std::optional<std::string> program_output(const std::filesystem::path& program, const std::vector<std::string>& args,
                                          std::chrono::milliseconds limit) {
  ziroraraz::ChildSpec spec;
  spec.program = program;
  spec.args = args;
  spec.out = ziroraraz::ChildStream::Pipe;
  auto child = ziroraraz::ChildProcess::start(spec);
  if (!child) return std::nullopt;
  std::string text;
  // Reading must go on during the wait: a child that fills the pipe would block and never exit.
  std::thread reader([fd = child->take_stdout(), &text]() mutable {
    std::array<std::uint8_t, 4096> buffer{};
    for (;;) {
      const long n = ziroraraz::read_some(fd.get(), buffer);
      if (n <= 0) break;
      // Past the cap, output is still read but dropped, so the child can finish.
      if (text.size() < kMostOutput) text.append(reinterpret_cast<const char*>(buffer.data()), static_cast<std::size_t>(n));
    }
  });
  const auto code = child->wait_for(limit);
  if (!code) child->kill();  // the pipe closes with it and the reader ends
  // text belongs to the reader until this join.
  reader.join();
  if (!code || *code != 0) return std::nullopt;
  return base::to_valid_utf8(text);
}

}  // namespace corvalith::studio

#include "ziroraraz/process/child_process.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <array>

namespace corvalith::ziroraraz {
namespace {

// What the child reads of its own descriptors: its three streams, and none of
// the parent's, also one a library left open without close-on-exec.
TEST(ChildProcess, TheChildGetsItsStreamsAndNothingElse) {
  UniqueFd stray(::open("/dev/null", O_RDONLY));  // no O_CLOEXEC on purpose
  ASSERT_TRUE(stray);
  const std::string n = std::to_string(stray.get());
  auto child = ChildProcess::start(
      {.program = "/bin/sh",
       .args = {"-c", "for f in 0 1 2 " + n + "; do if [ -e /proc/$$/fd/$f ]; then echo \"$f open\"; else echo \"$f shut\"; fi; done"},
       .in = ChildStream::Pipe,
       .out = ChildStream::Pipe});
  ASSERT_TRUE(child) << child.error();
  UniqueFd out = child->take_stdout();
  std::string seen;
  std::array<std::uint8_t, 256> buffer{};
  for (long got; (got = read_some(out.get(), buffer)) > 0;) seen.append(reinterpret_cast<const char*>(buffer.data()), got);
  EXPECT_EQ(child->wait(), 0);
  EXPECT_EQ(seen, "0 open\n1 open\n2 open\n" + n + " shut\n");
}

}  // namespace
}  // namespace corvalith::ziroraraz

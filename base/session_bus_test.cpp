#include "base/session_bus.hpp"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

namespace corvalith::base {
namespace {

TEST(SessionBus, TheGivenAddressOrTheRuntimeFoldersSocketNeverALaunchedOne) {
  char folder[] = "/tmp/corvalith-bus-XXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  const std::string with_socket = std::string(folder) + "/a";
  const std::string with_file = std::string(folder) + "/b";
  ASSERT_EQ(mkdir(with_socket.c_str(), 0700), 0);
  ASSERT_EQ(mkdir(with_file.c_str(), 0700), 0);
  const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un at{};
  at.sun_family = AF_UNIX;
  std::strncpy(at.sun_path, (with_socket + "/bus").c_str(), sizeof(at.sun_path) - 1);
  ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&at), sizeof(at)), 0);
  std::ofstream(with_file + "/bus") << "not a socket";

  struct Case {
    std::string address, runtime, want;
  };
  const Case cases[] = {
      {"unix:path=/run/given", with_socket, "unix:path=/run/given"},
      {"", with_socket, "unix:path=" + with_socket + "/bus"},
      {"", with_file, ""},
      {"", std::string(folder) + "/missing", ""},
      {"", "", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(session_bus_address(c.address, c.runtime), c.want) << c.runtime;
  close(fd);
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace corvalith::base

#include "base/session_bus.hpp"

#include <sys/stat.h>

#include <cstdlib>

namespace corvalith::base {

std::string session_bus_address(std::string_view address, std::string_view runtime_dir) {
  if (!address.empty()) return std::string(address);
  if (runtime_dir.empty()) return {};
  const std::string socket = std::string(runtime_dir) + "/bus";
  struct stat st {};
  if (::stat(socket.c_str(), &st) != 0 || !S_ISSOCK(st.st_mode)) return {};
  return "unix:path=" + socket;
}

std::string desktop_session_bus() {
  const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  return session_bus_address(address != nullptr ? address : "", runtime != nullptr ? runtime : "");
}

}  // namespace corvalith::base

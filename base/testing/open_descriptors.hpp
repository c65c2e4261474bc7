// Tests only: the descriptors a process holds, read from /proc, with what each
// refers to and whether it is closed when the process starts another program.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <charconv>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace corvalith::base::testing {

struct OpenDescriptor {
  int fd = -1;
  std::string target;         // "socket:[123]", "pipe:[45]", a path, "anon_inode:[eventfd]"
  bool close_on_exec = false;
  dev_t device = 0;           // of what it refers to, to find the same thing held by two processes
  ino_t inode = 0;
  mode_t type = 0;            // S_IFSOCK, S_IFIFO, S_IFREG, ...
};

inline std::vector<OpenDescriptor> open_descriptors(pid_t pid = ::getpid()) {
  std::vector<OpenDescriptor> out;
  const std::filesystem::path folder = "/proc/" + std::to_string(pid);
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(folder / "fd", ec)) {
    OpenDescriptor d;
    const std::string name = entry.path().filename().string();
    if (std::from_chars(name.data(), name.data() + name.size(), d.fd).ec != std::errc()) continue;
    std::error_code gone;
    d.target = std::filesystem::read_symlink(entry.path(), gone).string();
    if (gone) continue;  // closed meanwhile (the listing's own descriptor among them)
    struct stat st{};
    if (::stat(entry.path().c_str(), &st) == 0) {
      d.device = st.st_dev;
      d.inode = st.st_ino;
      d.type = st.st_mode & S_IFMT;
    }
    std::ifstream info(folder / "fdinfo" / name);
    for (std::string key; info >> key;) {
      if (key == "flags:") {
        std::string octal;
        info >> octal;
        d.close_on_exec = (std::stoul(octal, nullptr, 8) & 02000000) != 0;  // O_CLOEXEC as fdinfo reports it
        break;
      }
    }
    out.push_back(std::move(d));
  }
  return out;
}

}  // namespace corvalith::base::testing

// Tests only: a far host in a network namespace of the test's own, for faults
// that loopback can't show. The test's process stays where it is and reaches
// the far host over one link: a veth pair (cut with nftables inside the far
// namespace), or two taps on two vde switches with wirefilter between them
// (bandwidth, delay and loss, changed while the link runs). Everything it made
// goes when it is dropped, whatever the test did.
#pragma once

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <expected>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "golive/testing/peers.hpp"

namespace corvalith::golive::testing {

class NetLab {
 public:
  enum class Link { Veth, Filtered };

  // The lab, or a sentence saying what this machine lacks for it.
  static std::expected<NetLab, std::string> open(Link link) {
    if (::geteuid() != 0) return std::unexpected("network namespaces need root");
    std::vector<std::string> tools{"ip", "nft"};
    if (link == Link::Filtered) tools.insert(tools.end(), {"vde_switch", "vde_plug2tap", "wirefilter"});
    for (const auto& tool : tools) {
      if (!on_path(tool)) return std::unexpected(tool + " is not installed");
    }
    if (link == Link::Filtered && !std::filesystem::exists("/dev/net/tun")) {
      return std::unexpected("/dev/net/tun is missing, so no tap can be made");
    }
    NetLab lab(link);
    if (auto made = lab.build(); !made) return std::unexpected(made.error());
    return lab;
  }

  NetLab(NetLab&& o) noexcept
      : link_(o.link_),
        ns_(std::move(o.ns_)),
        near_if_(std::move(o.near_if_)),
        far_if_(std::move(o.far_if_)),
        near_(std::move(o.near_)),
        far_(std::move(o.far_)),
        dir_(std::move(o.dir_)),
        pidfiles_(std::move(o.pidfiles_)),
        owned_(std::exchange(o.owned_, false)) {}
  NetLab& operator=(NetLab&&) = delete;
  ~NetLab() { tear_down(); }

  // The far host's address, as the test's process reaches it.
  [[nodiscard]] const std::string& far_address() const { return far_; }

  // A command line run inside the far namespace.
  [[nodiscard]] std::vector<std::string> in_far(std::vector<std::string> argv) const {
    argv.insert(argv.begin(), {"ip", "netns", "exec", ns_});
    return argv;
  }

  // Every packet to or from the far host is dropped (a partition), or no more.
  bool cut() {
    return run(in_far({"nft", "add", "table", "inet", "lab_cut"})) &&
           run(in_far({"nft", "add", "chain", "inet", "lab_cut", "in",
                       "{ type filter hook input priority 0; policy drop; }"})) &&
           run(in_far({"nft", "add", "chain", "inet", "lab_cut", "out",
                       "{ type filter hook output priority 0; policy drop; }"}));
  }
  bool mend() { return run(in_far({"nft", "delete", "table", "inet", "lab_cut"})); }

  // The filtered link's bandwidth each way, in bytes a second; 0 lifts it.
  bool set_bandwidth(long bytes_per_s) { return manage("bandwidth " + std::to_string(bytes_per_s)); }

 private:
  explicit NetLab(Link link) : link_(link) {
    static int made = 0;
    const std::string id = std::to_string(::getpid() % 100000) + "n" + std::to_string(++made);
    ns_ = "corvalith-lab-" + id;
    near_if_ = "cv" + id + "a";
    far_if_ = "cv" + id + "b";
    dir_ = std::filesystem::temp_directory_path() / ("corvalith-lab-" + id);
  }

  static bool on_path(const std::string& tool) {
    return command_output("command -v " + tool + " 2>/dev/null").find(tool) != std::string::npos;
  }

  static bool run(const std::vector<std::string>& argv) {
    Peer p(argv);
    return p.started() && p.wait_exit(std::chrono::seconds(10)) == 0;
  }

  static bool wait_for(const std::function<bool()>& ok) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!ok()) {
      if (std::chrono::steady_clock::now() > until) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
  }

  // A /30 in 10.200.0.0/13 that no interface here uses yet.
  std::expected<void, std::string> pick_addresses() {
    std::mt19937 random{std::random_device{}()};
    for (int tries = 0; tries < 50; ++tries) {
      const std::string net = "10." + std::to_string(200 + random() % 8) + "." + std::to_string(random() % 256) + ".";
      const int base = static_cast<int>(random() % 64) * 4;
      if (!command_output("ip -4 route show to match " + net + std::to_string(base + 1) + " | grep -v default")
               .empty()) {
        continue;
      }
      near_ = net + std::to_string(base + 1);
      far_ = net + std::to_string(base + 2);
      return {};
    }
    return std::unexpected("no free private subnet was found for the test's link");
  }

  std::expected<void, std::string> build() {
    if (auto picked = pick_addresses(); !picked) return picked;
    if (!run({"ip", "netns", "add", ns_})) return std::unexpected("ip netns add " + ns_ + " failed");
    owned_ = true;
    std::filesystem::create_directories(dir_);
    if (link_ == Link::Veth) {
      if (!run({"ip", "link", "add", near_if_, "type", "veth", "peer", "name", far_if_}) ||
          !run({"ip", "link", "set", far_if_, "netns", ns_})) {
        return std::unexpected("the veth pair couldn't be made");
      }
    } else if (auto joined = join_through_filter(); !joined) {
      return joined;
    }
    if (!run({"ip", "addr", "add", near_ + "/30", "dev", near_if_}) || !run({"ip", "link", "set", near_if_, "up"}) ||
        !run({"ip", "-n", ns_, "addr", "add", far_ + "/30", "dev", far_if_}) ||
        !run({"ip", "-n", ns_, "link", "set", far_if_, "up"}) || !run({"ip", "-n", ns_, "link", "set", "lo", "up"})) {
      return std::unexpected("the link's addresses couldn't be set");
    }
    return {};
  }

  // near tap - switch - wirefilter - switch - far tap (made inside the far namespace).
  std::expected<void, std::string> join_through_filter() {
    const auto path = [&](const char* name) { return (dir_ / name).string(); };
    const auto daemon = [&](std::vector<std::string> argv, const char* pidfile) {
      pidfiles_.push_back(path(pidfile));
      return run(argv);
    };
    if (!daemon({"vde_switch", "-s", path("near.sw"), "-d", "-p", path("near_sw.pid")}, "near_sw.pid") ||
        !daemon({"vde_switch", "-s", path("far.sw"), "-d", "-p", path("far_sw.pid")}, "far_sw.pid") || !wait_for([&] {
          return std::filesystem::exists(dir_ / "near.sw" / "ctl") && std::filesystem::exists(dir_ / "far.sw" / "ctl");
        })) {
      return std::unexpected("vde_switch didn't start");
    }
    if (!daemon({"wirefilter", "-v", path("near.sw") + ":" + path("far.sw"), "-M", path("filter.mgmt"), "--daemon",
                 "--pidfile", path("filter.pid")},
                "filter.pid") ||
        !wait_for([&] { return std::filesystem::exists(dir_ / "filter.mgmt"); })) {
      return std::unexpected("wirefilter didn't start");
    }
    if (!daemon({"vde_plug2tap", "-s", path("near.sw"), "-d", "-P", path("near_tap.pid"), near_if_}, "near_tap.pid") ||
        !daemon(in_far({"vde_plug2tap", "-s", path("far.sw"), "-d", "-P", path("far_tap.pid"), far_if_}),
                "far_tap.pid") ||
        !wait_for([&] {
          return run({"ip", "link", "show", near_if_}) && run({"ip", "-n", ns_, "link", "show", far_if_});
        })) {
      return std::unexpected("vde_plug2tap couldn't make the taps");
    }
    return {};
  }

  // One command on wirefilter's management socket; true when it answers "1000 Success".
  bool manage(const std::string& command) const {
    if (link_ != Link::Filtered) return false;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    const std::string path = (dir_ / "filter.mgmt").string();
    path.copy(a.sun_path, sizeof a.sun_path - 1);
    timeval limit{5, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    const std::string line = command + "\n";
    ok = ok && ::write(fd, line.data(), line.size()) == static_cast<ssize_t>(line.size());
    std::string answer;
    char buf[512];
    while (ok && answer.find("1000 Success") == std::string::npos) {
      const ssize_t n = ::read(fd, buf, sizeof buf);
      if (n <= 0)
        ok = false;
      else
        answer.append(buf, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return ok;
  }

  void tear_down() {
    if (!owned_) return;
    owned_ = false;
    // The daemons by the ids they wrote: the taps first, then the filter and the switches.
    for (auto it = pidfiles_.rbegin(); it != pidfiles_.rend(); ++it) {
      std::ifstream in(*it);
      pid_t pid = 0;
      if (in >> pid && pid > 1) ::kill(pid, SIGTERM);
    }
    // Whatever still runs in the namespace (peers the test left) ends with it.
    (void)command_output("ip netns pids " + ns_ + " 2>/dev/null | xargs -r kill -9 2>/dev/null");
    run({"ip", "netns", "del", ns_});
    (void)command_output("ip link del " + near_if_ + " 2>/dev/null");
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }

  Link link_;
  std::string ns_;
  std::string near_if_;
  std::string far_if_;
  std::string near_;
  std::string far_;
  std::filesystem::path dir_;
  std::vector<std::string> pidfiles_;
  bool owned_ = false;
};

}  // namespace corvalith::golive::testing

// Tests only: OBS Studio itself (Debian's obs-studio with its built-in
// obs-websocket), headless under Xvfb with a private HOME in a temporary
// folder, on a free port, with a small scene collection of the test's own.
// Started and stopped by the test; kill() ends it at once (SIGKILL) and
// start() brings it back on the same settings.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <boost/asio/ip/tcp.hpp>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "base/json/json.hpp"
#include "base/json/value.hpp"

namespace corvalith::obs::testing {

namespace fs = std::filesystem;

// Binding to port 0 makes the kernel pick an unused port. The acceptor closes on return, which
// releases the port for OBS to bind.
inline std::uint16_t free_port() {
  boost::asio::io_context io;
  boost::asio::ip::tcp::acceptor a(io, {boost::asio::ip::make_address("127.0.0.1"), 0});
  return a.local_endpoint().port();
}

inline bool obs_installed() { return fs::exists("/usr/bin/obs") && fs::exists("/usr/bin/xvfb-run"); }

// Starts `args` with `env` in a session of its own, its output appended to `log`.
inline pid_t spawn(const std::vector<std::string>& args, const std::vector<std::string>& env, const fs::path& log) {
  // The pointers refer to the strings in `args` and `env`, which must stay unchanged until the
  // spawn call returns. Both arrays need the closing null pointer, as exec finds their end by it.
  std::vector<char*> argv, envp;
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  for (const auto& e : env) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
  // File actions run in the order they were added: stdout must already be the log when stderr is
  // made a copy of it.
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  // The child leads a new session and process group, so its pid is also the group's id. reap()
  // depends on that to signal everything the child started.
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSID);
  pid_t pid = 0;
  // Looks argv[0] up on the PATH, and reports failure through its return value, not errno.
  const int rc = posix_spawnp(&pid, argv[0], &actions, &attr, argv.data(), envp.data());
  posix_spawnattr_destroy(&attr);
  posix_spawn_file_actions_destroy(&actions);
  return rc == 0 ? pid : -1;
}

// Two processes matter here: group_ is the xvfb-run that the test spawned and can wait for, pid_
// is OBS itself, learned from a pid file. The constructor writes the settings once; start() and
// stop() or kill() can then alternate on the same folder and port.
class RealObs {
 public:
  static constexpr const char* kName = "corvalith";

  explicit RealObs(std::optional<std::string> password = std::nullopt)
      : password_(std::move(password)), port_(free_port()) {
    // The process id and the port together keep test programs that run side by side out of each
    // other's folders.
    dir_ = fs::temp_directory_path() / ("obs-peer-" + std::to_string(::getpid()) + "-" + std::to_string(port_));
    // Clears what an earlier process with the same pid and port may have left behind.
    fs::remove_all(dir_);
    write_config();
  }
  ~RealObs() {
    // Has to come before the folder is removed, because OBS writes its collection there while
    // shutting down.
    stop();
    fs::remove_all(dir_);
  }

  std::uint16_t port() const { return port_; }
  const fs::path& dir() const { return dir_; }
  // OBS looks for its settings in "obs-studio" under XDG_CONFIG_HOME, which start() sets to this
  // "config" folder; the two must change together.
  fs::path config_folder() const { return dir_ / "config" / "obs-studio"; }
  fs::path collection_file() const { return config_folder() / "basic" / "scenes" / (std::string(kName) + ".json"); }

  // Starts OBS and waits (at most a minute) until its obs-websocket port takes connections.
  bool start() {
    const fs::path pidfile = dir_ / "obs.pid";
    // A pid file from the run before would make the loop below take a dead process for the new
    // OBS.
    fs::remove(pidfile);
    // Everything is made before the spawn: the child only execs.
    std::vector<std::string> env_text;
    for (char** e = environ; *e != nullptr; ++e) {
      const std::string_view entry(*e);
      const auto name = entry.substr(0, entry.find('='));
      // These are dropped because the first three are set anew below and xvfb-run provides its own
      // DISPLAY. Copying them too would leave two entries for one name.
      if (name == "HOME" || name == "XDG_CONFIG_HOME" || name == "XDG_RUNTIME_DIR" || name == "DISPLAY") continue;
      env_text.emplace_back(entry);
    }
    env_text.push_back("HOME=" + (dir_ / "home").string());
    env_text.push_back("XDG_CONFIG_HOME=" + (dir_ / "config").string());
    env_text.push_back("XDG_RUNTIME_DIR=" + (dir_ / "run").string());
    env_text.push_back("LIBGL_ALWAYS_SOFTWARE=1");
    env_text.push_back("QT_QPA_PLATFORM=xcb");
    // The shell writes its own pid to the file and then execs obs, which keeps that pid, so the
    // file names OBS and not the wrapper. After -c the first argument is $0, the pid file, and the
    // rest become "$@", the options for obs. With -a, xvfb-run picks a free display number.
    const std::vector<std::string> args = {"xvfb-run", "-a", "-s", "-screen 0 1280x720x24 -nolisten tcp", "sh", "-c",
                                           "echo $$ > \"$0\"; exec obs \"$@\"", pidfile.string(),
                                           "--minimize-to-tray", "--multi", "--collection", kName, "--profile", kName,
                                           "--disable-missing-files-check"};
    const pid_t child = spawn(args, env_text, dir_ / "obs-stdout.txt");
    if (child <= 0) return false;
    group_ = child;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < until) {
      if (!pid_) {
        // Tried again on each round, since the file may not exist yet or may still be empty; the
        // read then fails and pid_ stays unset.
        std::ifstream in(pidfile);
        int pid = 0;
        if (in >> pid && pid > 0) pid_ = pid;
      }
      // The pid is needed as well as the port, because kill(), stop() and running() have nothing
      // to act on without it.
      if (pid_ && port_open()) return true;
      int status = 0;
      // Nonzero here means xvfb-run has already ended, so waiting out the minute is pointless. The
      // call has also collected it, and group_ is cleared so that reap() won't signal a number the
      // system may give to another process.
      if (::waitpid(group_, &status, WNOHANG) == group_) {
        group_ = 0;
        return false;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    // After a timeout the processes are still there and group_ stays set, so a later stop() or the
    // destructor clears them away.
    return false;
  }

  // SIGKILL: OBS vanishes mid-whatever, as when it crashes.
  void kill() {
    // The leading :: is needed, as the member function hides the system call of the same name.
    if (pid_) ::kill(*pid_, SIGKILL);
    reap();
  }

  // SIGINT: OBS 29 shuts down cleanly and saves its collection.
  void stop() {
    if (pid_) {
      ::kill(*pid_, SIGINT);
      const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
      // Signal 0 sends nothing and only tells whether the process exists. waitpid can't be used
      // for this, because OBS is a child of xvfb-run and not of the test. After 20 seconds SIGKILL
      // ends the wait.
      while (::kill(*pid_, 0) == 0 && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
      }
      ::kill(*pid_, SIGKILL);
    }
    // Also right when nothing was started or stop() has already run: with pid_ empty and group_ at
    // 0 there is nothing to do.
    reap();
  }

  bool running() const { return pid_ && ::kill(*pid_, 0) == 0; }

 private:
  void reap() {
    // The guard matters: with group_ at 0, the kill below would go to the test's own process
    // group.
    if (group_ > 0) {
      const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
      int status = 0;
      // Gives xvfb-run up to 10 seconds to notice that OBS has ended and to close its X server;
      // whatever is left in the group then gets SIGKILL.
      while (::waitpid(group_, &status, WNOHANG) == 0 && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
      }
      ::kill(-group_, SIGKILL);
      (void)::waitpid(group_, &status, WNOHANG);
    }
    group_ = 0;
    pid_.reset();
  }

  // Only a TCP connect, with no websocket handshake. A refused connection lands in `ec`, so
  // start() can poll without exceptions.
  bool port_open() const {
    boost::asio::io_context io;
    boost::asio::ip::tcp::socket s(io);
    boost::system::error_code ec;
    s.connect({boost::asio::ip::make_address("127.0.0.1"), port_}, ec);
    return !ec;
  }

  // One entry of the collection's "sources" list. Inputs and scenes share this shape and differ in
  // id and settings.
  static json::Value source(const std::string& id, const std::string& name, json::Value settings) {
    json::Value s = json::Value::object();
    s["id"] = id;
    s["versioned_id"] = id;
    s["name"] = name;
    s["settings"] = std::move(settings);
    s["enabled"] = true;
    s["flags"] = 0;
    s["mixers"] = 0;
    s["muted"] = false;
    s["volume"] = 1.0;
    s["filters"] = json::Value::array();
    return s;
  }

  // Items name their sources, so each name in `items` must also be the name of an entry in the
  // collection's "sources".
  static json::Value scene(const std::string& name, const std::vector<std::string>& items) {
    json::Value list = json::Value::array();
    int id = 1;
    for (const auto& i : items) {
      json::Value it = json::Value::object();
      it["name"] = i;
      it["id"] = id++;
      it["visible"] = true;
      it["pos"] = json::Value::object();
      it["pos"]["x"] = 0.0;
      it["pos"]["y"] = 0.0;
      it["scale"] = json::Value::object();
      it["scale"]["x"] = 1.0;
      it["scale"]["y"] = 1.0;
      list.push_back(std::move(it));
    }
    json::Value settings = json::Value::object();
    // The last id given out: two items get 1 and 2 and the counter says 2; with no items it is 0.
    settings["id_counter"] = id - 1;
    settings["items"] = std::move(list);
    return source("scene", name, std::move(settings));
  }

  static void write_text(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    // The stream is a temporary that closes at the end of the statement, so the text is on file
    // before start() can run OBS.
    std::ofstream(path, std::ios::binary) << text;
  }

  // Called from the constructor only, so a restart finds what OBS last saved and not the first
  // settings again.
  void write_config() {
    fs::create_directories(dir_ / "home");
    fs::create_directories(dir_ / "run");
    // The XDG rules want the runtime folder open to its owner alone.
    fs::permissions(dir_ / "run", fs::perms::owner_all, fs::perm_options::replace);
    const fs::path obs = config_folder();
    const std::string port = std::to_string(port_);
    const std::string auth = password_ ? "true" : "false";
    write_text(obs / "global.ini",
               "[General]\nFirstRun=true\nEnableAutoUpdates=false\nConfirmOnExit=false\n\n"
               "[Basic]\nProfile=corvalith\nProfileDir=corvalith\nSceneCollection=corvalith\n"
               "SceneCollectionFile=corvalith\nConfigOnNewProfile=false\n\n"
               "[BasicWindow]\nPreviewEnabled=false\nSysTrayEnabled=false\n\n"
               "[OBSWebSocket]\nFirstLoad=false\nServerEnabled=true\nServerPort=" +
                   port + "\nAlertsEnabled=false\nAuthRequired=" + auth + "\nServerPassword=" +
                   password_.value_or("") + "\n");
    // The same port, password and switches as in global.ini, in the JSON form; a change to one has
    // to be made to both.
    json::Value ws = json::Value::object();
    ws["first_load"] = false;
    ws["server_enabled"] = true;
    ws["server_port"] = port_;
    ws["alerts_enabled"] = false;
    ws["auth_required"] = password_.has_value();
    ws["server_password"] = password_.value_or("");
    write_text(obs / "plugin_config" / "obs-websocket" / "config.json", json::value_to_text(ws));
    write_text(obs / "basic" / "profiles" / kName / "basic.ini",
               "[General]\nName=corvalith\n\n[Video]\nBaseCX=640\nBaseCY=360\nOutputCX=640\nOutputCY=360\n"
               "FPSType=0\nFPSCommon=30\n\n[Output]\nMode=Simple\n\n[SimpleOutput]\nVBitrate=800\n"
               "StreamEncoder=x264\nPreset=ultrafast\n");

    json::Value color = json::Value::object();
    color["color"] = 4281352720u;
    // The size of the 640x360 canvas set in basic.ini, so each color source fills the picture.
    color["width"] = 640;
    color["height"] = 360;
    json::Value sources = json::Value::array();
    sources.push_back(source("color_source_v3", "Background", color));
    sources.push_back(source("color_source_v3", "Backdrop", color));
    sources.push_back(scene("Gameplay", {"Background", "Backdrop"}));
    sources.push_back(scene("Just Chatting", {"Backdrop"}));
    json::Value coll = json::Value::object();
    coll["name"] = kName;
    coll["current_scene"] = "Gameplay";
    coll["current_program_scene"] = "Gameplay";
    coll["scene_order"] = json::Value::array();
    // The same names as the two scenes in `sources`; a scene added there belongs here too.
    for (const char* n : {"Gameplay", "Just Chatting"}) {
      json::Value o = json::Value::object();
      o["name"] = n;
      coll["scene_order"].push_back(std::move(o));
    }
    coll["sources"] = std::move(sources);
    coll["groups"] = json::Value::array();
    coll["transitions"] = json::Value::array();
    coll["current_transition"] = "Cut";
    coll["transition_duration"] = 300;
    write_text(collection_file(), json::value_to_text(coll));
  }

  std::optional<std::string> password_;
  std::uint16_t port_ = 0;
  fs::path dir_;
  pid_t group_ = 0;
  std::optional<pid_t> pid_;
};

}  // namespace corvalith::obs::testing

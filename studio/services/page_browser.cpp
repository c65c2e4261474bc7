/*
 * Starts a headless browser on a page and talks to it over two pipes in DevTools messages, JSON
 * texts that each end in a zero byte. start_page_browser makes a profile folder, spawns the
 * process, attaches to its page and sends the set-up; the PageSession it returns owns process,
 * pipes and folder until release(). send_browser_command waits for its reply, while
 * send_devtools_command only writes and leaves replies to whoever calls read_devtools_message. A
 * session's id counter and inbox have no lock here, so only one thread at a time may use it.
 */
#include "studio/services/page_browser.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "base/json/json.hpp"
#include "base/text/whitespace.hpp"

extern char** environ;

namespace corvalith::studio {

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kStartLimit = std::chrono::seconds(15);
constexpr std::size_t kReadPiece = 1 << 20;

// Together with the process id this gives each start its own profile folder name, also when
// several browsers run at once.
std::atomic<std::uint64_t> g_starts{0};

std::string error_text(int e) { return std::strerror(e); }

// A descriptor above the standard ones and the two the browser reads and writes,
// so placing the pipes on 3 and 4 in the child never overwrites one of them.
int lifted(int fd) {
  if (fd > 4) return fd;
  // Takes the lowest free number from 10 up, or gives -1 on failure; the old one is closed either
  // way. If the messages end were 3, placing the commands on 3 in the child would overwrite it
  // before its own turn.
  const int up = ::fcntl(fd, F_DUPFD_CLOEXEC, 10);
  ::close(fd);
  return up;
}

struct Pipe {
  int read = -1;
  int write = -1;
  // May fail with one end already open and doesn't close it, so the caller closes all four ends.
  bool open() {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return false;
    read = lifted(fds[0]);
    write = lifted(fds[1]);
    return read >= 0 && write >= 0;
  }
};

void close_fd(int& fd) {
  if (fd >= 0) ::close(fd);
  // Marked closed, so a second call can't hit a descriptor that has since been given to something
  // else.
  fd = -1;
}

// The program's own settings and secrets stay out of the browser's environment.
std::vector<std::string> browser_environment() {
  std::vector<std::string> env;
  for (char** e = environ; e != nullptr && *e != nullptr; ++e) {
    if (std::string_view(*e).starts_with("CORVALITH_")) continue;
    env.emplace_back(*e);
  }
  return env;
}

std::vector<std::string> browser_args(const std::filesystem::path& browser, const WebPageConfig& settings,
                                      const std::filesystem::path& profile) {
  // The first entry is both the program to run and its argv[0]. With the pipe switch the browser
  // takes commands on descriptor 3 and writes its messages on 4, without a network port.
  std::vector<std::string> args = {browser.string(),
                                   "--headless",
                                   "--remote-debugging-pipe",
                                   "--disable-gpu",
                                   "--disable-quic",
                                   "--no-first-run",
                                   "--no-default-browser-check",
                                   "--disable-extensions",
                                   "--disable-background-networking",
                                   "--disable-component-update",
                                   "--disable-sync",
                                   "--hide-scrollbars",
                                   "--mute-audio",
                                   "--force-device-scale-factor=1",
                                   "--autoplay-policy=no-user-gesture-required",
                                   "--user-data-dir=" + profile.string(),
                                   fmt::format("--window-size={},{}", settings.width, settings.height)};
  // Chromium refuses to run as root inside its sandbox; nobody else loses it.
  if (::geteuid() == 0) args.emplace_back("--no-sandbox");
  // Gives the browser a page to attach to; the real address is opened only when the set-up is in
  // place.
  args.emplace_back("about:blank");
  return args;
}

std::expected<pid_t, std::string> spawn_browser(const std::vector<std::string>& args, int commands, int messages) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  // The copies on 3 and 4 lose the close-on-exec flag the originals carry, so of the four pipe
  // ends only these two reach the browser.
  posix_spawn_file_actions_adddup2(&actions, commands, 3);
  posix_spawn_file_actions_adddup2(&actions, messages, 4);
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t none;
  sigemptyset(&none);
  // A child inherits the blocked signals of the thread that spawns it and keeps ignored ones
  // ignored. Both are reset, so the SIGTERM from release() isn't held back, and SIGPIPE, which
  // this program ignores, has its usual effect in the browser.
  posix_spawnattr_setsigmask(&attr, &none);
  sigset_t all;
  sigfillset(&all);
  posix_spawnattr_setsigdefault(&attr, &all);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETPGROUP);
  // 0 puts the browser at the head of a process group numbered by its own pid, which lets
  // release() signal it and its helpers through -pid.
  posix_spawnattr_setpgroup(&attr, 0);
  const auto env = browser_environment();
  std::vector<char*> argv;
  // The arrays hold pointers into args and env, so both must stay unchanged until posix_spawn
  // returns.
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  std::vector<char*> envp;
  for (const auto& e : env) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);
  pid_t pid = -1;
  const int rc = ::posix_spawn(&pid, args[0].c_str(), &actions, &attr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  if (rc != 0) return std::unexpected(error_text(rc));
  return pid;
}

std::string json_string_literal(std::string_view text) {
  std::string out = "\"";
  for (const char c : text) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\b': out += "\\b"; break;
      case '\t': out += "\\t"; break;
      case '\n': out += "\\n"; break;
      case '\f': out += "\\f"; break;
      case '\r': out += "\\r"; break;
      default:
        if (static_cast<unsigned char>(c) < 0x20) {
          out += fmt::format("\\u00{:02x}", static_cast<unsigned>(c));
        } else {
          out += c;
        }
    }
  }
  out += '"';
  return out;
}

json::Value object() { return json::Value::object(); }

// A pipe may take only part of the bytes, so the loop goes on with the rest. After a failed write,
// errno holds the reason for the caller's message.
bool write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const auto n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

}  // namespace

// A command whose reply is awaited (the browser's own before the page is attached,
// the page's after); other messages met on the way are dropped, as nothing is
// looked at before the page is set up.
std::expected<json::Value, std::string> send_browser_command(PageSession& s, std::string_view method,
                                                             json::Value params, Clock::time_point deadline) {
  // Both senders draw from this counter, so a late reply to another command can't carry the id
  // awaited here.
  const std::uint64_t id = ++s.last_id_;
  json::Value message = object();
  message["id"] = id;
  message["method"] = std::string(method);
  message["params"] = std::move(params);
  if (!s.page_session_.empty()) message["sessionId"] = s.page_session_;
  if (!write_all(s.to_browser_, json::value_to_text(message) + std::string(1, '\0'))) {
    return std::unexpected(fmt::format("the browser stopped listening ({})", error_text(errno)));
  }
  for (;;) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() <= 0) return std::unexpected(fmt::format("the browser didn't answer {}", method));
    // Waits in pieces of at most 100 ms, so a browser that has exited is noticed well before the
    // deadline.
    auto got = read_devtools_message(s, std::min<std::chrono::milliseconds>(left, std::chrono::milliseconds(100)));
    if (!got) return std::unexpected(got.error());
    if (!*got) {
      if (!s.browser_running()) return std::unexpected("the browser closed as it started");
      continue;
    }
    const auto& m = **got;
    const auto it = m.find("id");
    if (it == m.end() || !it->is_number_unsigned() || it->get<std::uint64_t>() != id) continue;
    if (const auto e = m.find("error"); e != m.end()) {
      const auto text = e->find("message");
      return std::unexpected(fmt::format("{} failed ({})", method,
                                         text != e->end() && text->is_string() ? text->get<std::string>() : "?"));
    }
    const auto r = m.find("result");
    // A reply without a result still counts as success and gives an empty object.
    return r != m.end() ? *r : object();
  }
}

// The assignment first releases this object, so the members' defaults must stand for a session
// that owns nothing.
PageSession::PageSession(PageSession&& o) noexcept { *this = std::move(o); }

PageSession& PageSession::operator=(PageSession&& o) noexcept {
  if (this != &o) {
    // The browser held so far is ended before its fields are overwritten. The exchanges then leave
    // the other side empty, so its destructor neither kills the process nor deletes the folder.
    release();
    pid_ = std::exchange(o.pid_, -1);
    reaped_ = std::exchange(o.reaped_, false);
    to_browser_ = std::exchange(o.to_browser_, -1);
    from_browser_ = std::exchange(o.from_browser_, -1);
    profile_ = std::exchange(o.profile_, {});
    last_id_ = std::exchange(o.last_id_, 0);
    page_session_ = std::exchange(o.page_session_, {});
    inbox_ = std::exchange(o.inbox_, {});
  }
  return *this;
}

PageSession::~PageSession() { release(); }

// Also collects the exit status, which can be done only once: reaped_ keeps a later call from
// waiting on a pid that may have been given out again. A failed waitpid counts as gone.
bool PageSession::browser_running() {
  if (pid_ < 0 || reaped_) return false;
  int status = 0;
  const pid_t r = ::waitpid(pid_, &status, WNOHANG);
  if (r == 0) return true;
  reaped_ = true;
  return false;
}

void PageSession::release() {
  // Closing its command pipe asks the browser to quit; what is left of it
  // (its helpers share its process group) is ended after a short grace.
  close_fd(to_browser_);
  close_fd(from_browser_);
  if (pid_ > 0 && !reaped_) {
    ::kill(-pid_, SIGTERM);
    const auto deadline = Clock::now() + std::chrono::seconds(3);
    int status = 0;
    // Looks every 20 ms for about 3 s, then kills the group and waits for the browser itself
    // without a limit.
    while (::waitpid(pid_, &status, WNOHANG) == 0) {
      if (Clock::now() > deadline) {
        ::kill(-pid_, SIGKILL);
        (void)::waitpid(pid_, &status, 0);
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }
  if (pid_ > 0) ::kill(-pid_, SIGKILL);  // helpers that outlived the browser
  pid_ = -1;
  reaped_ = false;
  // Comes last, since a browser still running could go on writing to its folder. Errors are
  // dropped, as the destructor has nobody to report them to.
  if (!profile_.empty()) {
    std::error_code ec;
    std::filesystem::remove_all(profile_, ec);
    profile_.clear();
  }
}

std::expected<PageSession, std::string> start_page_browser(const std::filesystem::path& browser,
                                                           const WebPageConfig& settings,
                                                           const std::filesystem::path& profiles) {
  // From here s owns what is made, so an early return below gives it back through the destructor.
  PageSession s;
  const auto root = profiles.empty() ? std::filesystem::temp_directory_path() : profiles;
  s.profile_ = root / fmt::format("corvalith-web-{}-{}", ::getpid(), g_starts.fetch_add(1));
  std::error_code ec;
  // A folder left under the same name would make create_directories return false, which is taken
  // as a failure.
  std::filesystem::remove_all(s.profile_, ec);
  if (!std::filesystem::create_directories(s.profile_, ec) || ec) {
    const auto text = fmt::format("no profile folder ({})", ec.message());
    s.profile_.clear();
    return std::unexpected(text);
  }
  std::filesystem::permissions(s.profile_, std::filesystem::perms::owner_all, ec);

  Pipe commands;
  Pipe messages;
  if (!commands.open() || !messages.open()) {
    close_fd(commands.read);
    close_fd(commands.write);
    close_fd(messages.read);
    close_fd(messages.write);
    return std::unexpected(fmt::format("couldn't start {} ({})", browser.string(), error_text(errno)));
  }
  auto pid = spawn_browser(browser_args(browser, settings, s.profile_), commands.read, messages.write);
  // The browser's ends must be closed here: while this process held the write end of messages, the
  // browser's exit wouldn't show as the end of the pipe.
  close_fd(commands.read);
  close_fd(messages.write);
  // Handed over before the result is checked, so that a failed spawn closes them as well.
  s.to_browser_ = commands.write;
  s.from_browser_ = messages.read;
  if (!pid) return std::unexpected(fmt::format("couldn't start {} ({})", browser.string(), pid.error()));
  s.pid_ = *pid;
  // A browser that quits must not take the program down with SIGPIPE.
  ::signal(SIGPIPE, SIG_IGN);

  // One deadline for the whole start, shared by the awaited commands, not a fresh limit for each.
  const auto deadline = Clock::now() + kStartLimit;
  std::string target;
  // The browser may answer before its page exists, so the question is repeated every 50 ms until a
  // target of type "page" shows up.
  while (target.empty()) {
    auto targets = send_browser_command(s, "Target.getTargets", object(), deadline);
    if (!targets) return std::unexpected(targets.error());
    if (const auto list = targets->find("targetInfos"); list != targets->end() && list->is_array()) {
      for (const auto& t : *list) {
        const auto type = t.find("type");
        const auto id = t.find("targetId");
        if (type != t.end() && *type == "page" && id != t.end() && id->is_string()) {
          target = id->get<std::string>();
          break;
        }
      }
    }
    if (target.empty()) {
      if (Clock::now() > deadline) return std::unexpected("the browser didn't list its page");
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
  }
  json::Value attach = object();
  attach["targetId"] = target;
  // The page's messages then travel over the same pipes, told apart by the sessionId that both
  // senders add once page_session_ is set.
  attach["flatten"] = true;
  auto attached = send_browser_command(s, "Target.attachToTarget", std::move(attach), deadline);
  if (!attached) return std::unexpected(attached.error());
  const auto session = attached->find("sessionId");
  if (session == attached->end() || !session->is_string()) return std::unexpected("the browser didn't list its page");
  s.page_session_ = session->get<std::string>();

  json::Value metrics = object();
  metrics["width"] = settings.width;
  metrics["height"] = settings.height;
  metrics["deviceScaleFactor"] = 1;
  metrics["mobile"] = false;
  json::Value colour = object();
  colour["r"] = 0;
  colour["g"] = 0;
  colour["b"] = 0;
  // Alpha 0 makes the page's default background transparent, and the PNG format asked for below
  // can keep that.
  colour["a"] = 0;
  json::Value background = object();
  background["color"] = std::move(colour);
  json::Value navigate = object();
  navigate["url"] = settings.address;
  json::Value screencast = object();
  screencast["format"] = "png";
  screencast["maxWidth"] = settings.width;
  screencast["maxHeight"] = settings.height;
  screencast["everyNthFrame"] = 1;
  std::vector<std::pair<std::string_view, json::Value>> setup;
  setup.emplace_back("Emulation.setDeviceMetricsOverride", std::move(metrics));
  setup.emplace_back("Emulation.setDefaultBackgroundColorOverride", std::move(background));
  setup.emplace_back("Page.enable", object());
  if (!base::trim(settings.css).empty()) {
    json::Value script = object();
    script["source"] = page_style_script(settings.css);
    setup.emplace_back("Page.addScriptToEvaluateOnNewDocument", std::move(script));
  }
  setup.emplace_back("Page.navigate", std::move(navigate));
  setup.emplace_back("Page.startScreencast", std::move(screencast));
  // The set-up's answers are awaited before the page opens (a page opened before its
  // style script is in place shows without its CSS); the address and the screencast
  // go together, as the page is between documents until the address has opened.
  for (auto& [method, params] : setup) {
    const bool opening = method == "Page.navigate" || method == "Page.startScreencast";
    if (opening) {
      // These two replies aren't awaited, so they turn up later among the messages the session's
      // user reads.
      if (auto sent = send_devtools_command(s, method, std::move(params)); !sent) return std::unexpected(sent.error());
    } else if (auto done = send_browser_command(s, method, std::move(params), deadline); !done) {
      return std::unexpected(done.error());
    }
  }
  return s;
}

std::expected<void, std::string> send_devtools_command(PageSession& session, std::string_view method,
                                                       json::Value params) {
  const std::uint64_t id = ++session.last_id_;
  json::Value message = object();
  message["id"] = id;
  message["method"] = std::string(method);
  message["params"] = std::move(params);
  if (!session.page_session_.empty()) message["sessionId"] = session.page_session_;
  if (session.to_browser_ < 0 || !write_all(session.to_browser_, json::value_to_text(message) + std::string(1, '\0'))) {
    return std::unexpected(fmt::format("the browser stopped listening ({})", error_text(errno)));
  }
  return {};
}

std::expected<std::optional<json::Value>, std::string> read_devtools_message(PageSession& session,
                                                                             std::chrono::milliseconds wait) {
  const auto deadline = Clock::now() + wait;
  std::vector<char> piece;
  for (;;) {
    // Looks in the inbox before the pipe, as one read may bring several messages: with A, B and
    // half of C held, two calls return A and B at once, and the third reads on until C's zero
    // byte.
    if (const auto end = session.inbox_.find('\0'); end != std::string::npos) {
      auto parsed = json::parse_value(std::string_view(session.inbox_).substr(0, end));
      session.inbox_.erase(0, end + 1);
      if (!parsed) continue;  // not JSON: ignored
      return std::optional<json::Value>(std::move(*parsed));
    }
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
    pollfd p{session.from_browser_, POLLIN, 0};
    // A wait that has run out becomes 0, so the pipe is still looked at once and bytes already
    // there are taken.
    const int ready = ::poll(&p, 1, static_cast<int>(std::max<std::int64_t>(0, left.count())));
    if (ready < 0 && errno == EINTR) continue;
    if (ready < 0) return std::unexpected(error_text(errno));
    // Nothing in time isn't an error: the caller gets an empty optional, and a half-read message
    // stays in the inbox for the next call.
    if (ready == 0) return std::optional<json::Value>();
    piece.resize(kReadPiece);
    const auto n = ::read(session.from_browser_, piece.data(), piece.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return std::unexpected(error_text(errno));
    // A closed pipe also makes poll report ready; the read of 0 bytes tells it from data.
    if (n == 0) return std::unexpected("the browser closed its end of the link");
    session.inbox_.append(piece.data(), static_cast<std::size_t>(n));
  }
}

// The script may run before the document has any elements, so the style is added once the DOM is
// loaded, or at once if it already is. The CSS goes in as an escaped string set through
// textContent, so quotes and line breaks in it don't end the literal.
std::string page_style_script(std::string_view css) {
  return "(() => { const add = () => { const s = document.createElement('style'); s.textContent = " +
         json_string_literal(css) +
         "; (document.head || document.documentElement).appendChild(s); }; if (document.readyState === 'loading') "
         "document.addEventListener('DOMContentLoaded', add); else add(); })();";
}

}  // namespace corvalith::studio

// Serving under attack, over real sockets on 127.0.0.1: heads past their caps,
// bodies that trickle, a quit while closes drain, and more connections than the
// process has descriptors for.
#include "server/http/serve.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>

#include <csignal>
#include <cstdio>
#include <thread>

#include "server/http/echo_route_fixture.hpp"
#include "server/testing/peers.hpp"
#include "server/start/server_fixture.hpp"
#include "store/testing/file_text.hpp"
#include "store/testing/temp_folder.hpp"

namespace corvalith::server {
namespace {

using namespace std::chrono_literals;
using testing::RawClient;
using testing::echo_name;
using store::testing::read_all;

std::expected<ApiTables, RouteError> echo_tables(const ServerState&) {
  ApiTables t;
  if (auto s = t.api.route("POST", "/echo", echo_name); !s) return std::unexpected(s.error());
  return t;
}

class ServeTest : public testing::ServerTest {
 protected:
  ServerStartOptions server_options() override {
    ServerStartOptions options;
    options.tables = echo_tables;
    options.limits.header_time = 400ms;
    options.limits.body_idle_time = 400ms;
    // The whole body's time, its limit adding next to nothing at this rate.
    options.limits.body_time = 800ms;
    options.limits.body_bytes_per_second = std::uint64_t{1} << 40;
    return options;
  }

  std::string host() const { return "Host: 127.0.0.1:" + std::to_string(server_.port) + "\r\n"; }

  std::string answer_to(const std::string& request) {
    RawClient c(server_.port);
    EXPECT_TRUE(c.connected());
    c.send(request);
    return c.read_until_closed(2000ms).data;
  }
};

std::string empty_fields(std::size_t count) {
  std::string out;
  for (std::size_t k = 0; k < count; ++k) out += "a:\r\n";
  return out;
}

std::string fields(std::size_t count, std::size_t value_bytes) {
  std::string out;
  for (std::size_t k = 0; k < count; ++k) out += "x" + std::to_string(k) + ": " + std::string(value_bytes, 'v') + "\r\n";
  return out;
}

TEST_F(ServeTest, HeadsPastTheirFieldCountOrSizeAre431) {
  const std::string get = "GET /app/ HTTP/1.1\r\n" + host() + "Connection: close\r\n";
  struct Case {
    std::string name;
    std::string head;
    std::string status_line;
  };
  // The request's own Host and Connection count among its fields.
  const Case cases[] = {
      {"100 fields", get + fields(98, 10) + "\r\n", "HTTP/1.1 200"},
      {"101 fields", get + fields(99, 10) + "\r\n", "HTTP/1.1 431"},
      {"empty fields", get + empty_fields(2000) + "\r\n", "HTTP/1.1 431"},
      {"many long fields", get + fields(40, 500) + "\r\n", "HTTP/1.1 431"},
      {"long fields under the caps", get + fields(20, 500) + "\r\n", "HTTP/1.1 200"},
  };
  for (const auto& c : cases) {
    const std::string answer = answer_to(c.head);
    EXPECT_TRUE(answer.starts_with(c.status_line)) << c.name << ": " << answer.substr(0, 100);
  }

  // A million empty fields, 4 MB: refused after its first hundred, while the
  // client is still sending.
  RawClient flood(server_.port);
  ASSERT_TRUE(flood.connected());
  const auto start = std::chrono::steady_clock::now();
  std::thread sender([&] {
    const std::string chunk = empty_fields(16 * 1024);
    if (!flood.send(get)) return;
    for (int k = 0; k < 64; ++k) {
      if (!flood.send(chunk)) return;
    }
  });
  const auto r = flood.read_until_closed(3000ms);
  sender.join();
  EXPECT_TRUE(r.data.starts_with("HTTP/1.1 431")) << r.data.substr(0, 100);
  EXPECT_LT(std::chrono::steady_clock::now() - start, 2500ms);
  EXPECT_TRUE(answer_to(get + "\r\n").starts_with("HTTP/1.1 200")) << "still serving";
}

TEST_F(ServeTest, ABodyCannotTrickleForEver) {
  RawClient c(server_.port);
  ASSERT_TRUE(c.connected());
  ASSERT_TRUE(c.send("POST /api/v1/echo HTTP/1.1\r\n" + host() + "Authorization: Bearer " + session() +
                     "\r\nContent-Type: application/json\r\nContent-Length: 100\r\n\r\n{"));
  // A byte every 100 ms never lets the 400 ms between pieces run out; the
  // body's whole time does.
  const auto start = std::chrono::steady_clock::now();
  bool closed = false;
  while (!closed && std::chrono::steady_clock::now() - start < 4000ms) {
    if (!c.send(" ")) break;
    const auto r = c.read_until_closed(100ms);
    closed = r.closed;
  }
  EXPECT_TRUE(closed);
  EXPECT_LT(std::chrono::steady_clock::now() - start, 2500ms);
}

// The runtime ends while answered connections still drain: every drain's frame
// goes after the server, its permit included. As at a quit, the engine is shut
// down first (its tasks park on it); the static pages are still served.
TEST_F(ServeTest, AQuitWithLingeringClosesInFlight) {
  engine::engine_shutdown(*engine_);
  std::vector<std::unique_ptr<RawClient>> clients;
  for (int k = 0; k < 8; ++k) {
    auto c = std::make_unique<RawClient>(server_.port);
    ASSERT_TRUE(c->connected());
    ASSERT_TRUE(c->send("GET /app/ HTTP/1.1\r\n" + host() + "Connection: close\r\n\r\n"));
    ASSERT_TRUE(c->read_some(2000ms).starts_with("HTTP/1.1 200"));
    clients.push_back(std::move(c));
  }
  // The clients neither close nor send: each drain waits for its 200 ms.
  server_.serve_task.abort();
  drains_.reset();
  runtime_.shutdown();
}

// More connections than the process has descriptors for: a child serving under
// `ulimit -n 1024`, and 1,500 connections held open against it.
constexpr const char* kChildMode = "CORVALITH_TEST_SERVE_UNDER_LIMIT";

class ServeUnderALimit : public ServeTest {
 protected:
  ServerStartOptions server_options() override {
    ServerStartOptions options = ServeTest::server_options();
    // "caps-above-limit": caps the descriptors cannot hold, so that accepts
    // run out of them.
    const char* mode = std::getenv(kChildMode);
    if (mode != nullptr && std::string_view(mode) == "caps-above-limit") {
      options.limits.connections = ConnectionCaps{4096, 4096};
    }
    return options;
  }
};

// The child half: serves until it is killed, its port on standard output.
TEST_F(ServeUnderALimit, ChildServesUntilKilled) {
  if (std::getenv(kChildMode) == nullptr) GTEST_SKIP() << "run by ServeUnderALimitTest.AFloodOfConnections";
  std::printf("port=%u\n", static_cast<unsigned>(server_.port));
  std::fflush(stdout);
  for (;;) std::this_thread::sleep_for(1s);
}

struct Child {
  pid_t pid = -1;
  std::uint16_t port = 0;
};

// Its output goes to `log`, where its port is found.
Child start_child(const char* mode, const std::filesystem::path& log) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    const rlimit limit{1024, 1024};
    ::setrlimit(RLIMIT_NOFILE, &limit);
    const int out = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ::dup2(out, STDOUT_FILENO);
    ::dup2(out, STDERR_FILENO);
    ::setenv(kChildMode, mode, 1);
    // Its data folder goes with the test's folder: the child ends killed.
    ::setenv("TMPDIR", log.parent_path().c_str(), 1);
    ::execl("/proc/self/exe", "server_tests", "--gtest_filter=ServeUnderALimit.ChildServesUntilKilled", nullptr);
    ::_exit(127);
  }
  Child child{pid, 0};
  for (int k = 0; k < 500 && child.port == 0; ++k) {
    const std::string text = read_all(log);
    const auto at = text.find("port=");
    if (at != std::string::npos && text.find('\n', at) != std::string::npos) {
      child.port = static_cast<std::uint16_t>(std::stoi(text.substr(at + 5)));
    } else {
      std::this_thread::sleep_for(20ms);
    }
  }
  return child;
}

bool answers(std::uint16_t port, std::chrono::milliseconds within) {
  RawClient c(port);
  if (!c.connected()) return false;
  c.send("GET /app/ HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) + "\r\nConnection: close\r\n\r\n");
  return c.read_until_closed(within).data.starts_with("HTTP/1.1 200");
}

TEST(ServeUnderALimitTest, AFloodOfConnections) {
  // The flood's own side needs more than 1,500 descriptors.
  rlimit own{};
  ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &own), 0);
  own.rlim_cur = own.rlim_max;
  ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &own), 0);
  ASSERT_GE(own.rlim_cur, 1600u) << "the test needs a hard limit of at least 1,600 open files";

  struct Case {
    const char* mode;
    bool answered_during;  // a new client is answered while the flood holds on
  };
  // Within its caps the server closes the oldest idle connections and keeps
  // answering; with caps past its descriptors it runs out of them, pauses its
  // accepts and answers again once the flood lets go.
  const Case cases[] = {{"caps-from-limit", true}, {"caps-above-limit", false}};
  store::testing::TempFolder dir;
  for (const auto& c : cases) {
#if defined(__SANITIZE_ADDRESS__)
    // The undefined-behaviour checks of a sanitizer build test each type
    // through a pipe, which a process out of descriptors cannot open: they
    // would end the child for no fault of its own.
    if (!c.answered_during) continue;
#endif
    const auto log = dir.path() / (std::string(c.mode) + ".log");
    const Child child = start_child(c.mode, log);
    ASSERT_GT(child.pid, 0);
    ASSERT_NE(child.port, 0) << c.mode;
    {
      std::vector<std::unique_ptr<RawClient>> flood;
      for (int k = 0; k < 1500; ++k) flood.push_back(std::make_unique<RawClient>(child.port));
      if (c.answered_during) {
        EXPECT_TRUE(answers(child.port, 5000ms)) << c.mode;
      } else {
        for (int k = 0; k < 250 && read_all(log).find("accept error: Too many open files") == std::string::npos; ++k) {
          std::this_thread::sleep_for(20ms);
        }
        EXPECT_NE(read_all(log).find("accept error: Too many open files"), std::string::npos) << c.mode;
      }
      int status = 0;
      EXPECT_EQ(::waitpid(child.pid, &status, WNOHANG), 0) << c.mode << ": the server is still up";
    }
    EXPECT_TRUE(answers(child.port, 8000ms)) << c.mode << ": once the flood is gone";
    int status = 0;
    EXPECT_EQ(::waitpid(child.pid, &status, WNOHANG), 0) << c.mode << ": the server is still up";
    ::kill(child.pid, SIGKILL);
    ::waitpid(child.pid, &status, 0);
  }
}

}  // namespace
}  // namespace corvalith::server

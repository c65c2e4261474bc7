// The obs-websocket server on real sockets, driven by a raw client with
// hand-written messages (python3-websocket) and by obs-websocket-js.
#include "server/obsws/obsws_server.hpp"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <iostream>
#include <map>
#include <thread>

#include <gtest/gtest.h>

#include "base/json/json.hpp"
#include "engine/studio_host/studio_host_slot.hpp"
#include "engine/obsws/obsws_hub.hpp"
#include "engine/obsws/obsws_names.hpp"
#include "engine/remote_control/obsws_settings_ops.hpp"
#include "engine/start/shutdown.hpp"
#include "engine/testing/test_engine.hpp"
#include "server/testing/fake_studio.hpp"
#include "server/testing/peers.hpp"

namespace corvalith::server {
namespace {

using namespace std::chrono_literals;
using testing::run_command;

json::Value parse(std::string_view text) { return json::parse_value(text).value(); }

// Binds to port 0, so the system picks a free port, and reads the choice back. The socket is
// closed before returning so that the server under test can bind the port itself.
std::uint16_t free_port() {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
  socklen_t len = sizeof a;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
  ::close(fd);
  return ntohs(a.sin_port);
}

// An IPv4 address of this machine other than loopback, to be a "remote" client from.
std::string outside_address() {
  ifaddrs* all = nullptr;
  if (::getifaddrs(&all) != 0) return {};
  std::string found;
  for (auto* i = all; i && found.empty(); i = i->ifa_next) {
    // An interface without an address has a null `ifa_addr`.
    if (!i->ifa_addr || i->ifa_addr->sa_family != AF_INET) continue;
    char text[INET_ADDRSTRLEN];
    ::inet_ntop(AF_INET, &reinterpret_cast<sockaddr_in*>(i->ifa_addr)->sin_addr, text, sizeof text);
    if (!std::string_view(text).starts_with("127.")) found = text;
  }
  ::freeifaddrs(all);
  return found;
}

std::string raw_client() { return std::string(CORVALITH_NODE_PEERS) + "/obsws_raw.py"; }

// Runs the server in a test engine. `start` fills `port_` and `password_`, which `raw` hands to
// the Python client, so a test calls it, or sets both itself, before `raw`.
class ObswsServer : public engine::testing::EngineTest {
 protected:
  // As the program's quit: the sessions and the listener end with the engine.
  void TearDown() override {
    if (engine_) engine::engine_shutdown(*engine_);
  }
  // Switches the server on (making its password) and waits for it to listen.
  void start(bool lan = false) {
    port_ = free_port();
    // The result has two layers: the outer one is empty on an error, the inner one when no
    // password was made. Hence `made && *made` and then `**made`.
    auto made = run(engine::update_obsws_settings(*engine_, {.enabled = true, .port = port_, .lan = lan}));
    ASSERT_TRUE(made && *made) << (made ? "no password" : engine::to_text(made.error()));
    password_ = **made;
    restart();
    ASSERT_TRUE(engine_->obsws().status().running) << engine_->obsws().status().error.value_or("");
  }
  // The pass returns as soon as it has spawned the listener, so the status is settled only after
  // the second call.
  void restart() {
    run(obsws_supervisor(engine_));
    run(wait_for_obsws_listener(engine_));
  }

  // Each scenario's result by name.
  std::map<std::string, json::Value> raw(const std::vector<std::string>& scenarios, const std::string& host = "127.0.0.1",
                                         std::optional<std::string> password = std::nullopt) {
    // The order is host, port, password, then the scenarios. The quotes keep the shell from
    // reading characters of the password.
    std::string cmd = "/usr/bin/python3 '" + raw_client() + "' " + host + " " + std::to_string(port_) + " '" +
                      password.value_or(password_) + "'";
    for (const auto& s : scenarios) cmd += " " + s;
    const auto out = run_command(cmd + " 2>/dev/null");
    // Keyed by scenario name, so a scenario that is run several times leaves only its last result.
    std::map<std::string, json::Value> results;
    std::size_t start = 0;
    while (start < out.output.size()) {
      const auto end = out.output.find('\n', start);
      const auto line = out.output.substr(start, end - start);
      // `find` gives npos for a last line without a newline; `substr` then takes the rest and this
      // ends the loop.
      start = end == std::string::npos ? out.output.size() : end + 1;
      auto v = json::parse_value(line);
      if (v && v->contains("scenario")) results[(*v)["scenario"].get<std::string>()] = (*v)["result"];
      else ADD_FAILURE() << line;
    }
    return results;
  }

  std::uint16_t port_ = 0;
  std::string password_;
};

TEST_F(ObswsServer, TheRawWireFollowsTheProtocol) {
  ASSERT_TRUE(testing::have_program("/usr/bin/python3"));
  start();
  auto r = raw({"hello", "plain", "refused", "identify", "binary", "not_json", "first", "too_big", "batch"});
  for (const auto& [name, result] : r) std::cout << name << ": " << json::value_to_text(result) << "\n";
  const auto& hello = r["hello"];
  EXPECT_EQ(hello["protocol"], "obswebsocket.json");
  EXPECT_EQ(hello["hello"]["op"], 0);
  EXPECT_EQ(hello["hello"]["d"]["rpcVersion"], 1);
  EXPECT_EQ(hello["hello"]["d"]["obsWebSocketVersion"], "5.5.4");
  // 44 characters are the base64 form of 32 bytes: 11 groups of four, the last one padded.
  EXPECT_EQ(hello["hello"]["d"]["authentication"]["challenge"].get<std::string>().size(), 44u);
  // A client that agrees on no subprotocol still gets its Hello, op 0.
  EXPECT_EQ(r["plain"], parse(R"({"op":0,"protocol":null})"));
  EXPECT_EQ(r["refused"], parse(R"({"status":400})"));
  EXPECT_EQ(r["identify"]["identified"], parse(R"({"d":{"negotiatedRpcVersion":1},"op":2})"));
  EXPECT_EQ(r["identify"]["version"]["op"], 7);
  EXPECT_EQ(r["identify"]["version"]["d"]["requestId"], "v");
  EXPECT_EQ(r["identify"]["version"]["d"]["requestStatus"], parse(R"({"code":100,"result":true})"));
  // Binary and malformed messages share close code 4002, so only the reason tells them apart.
  EXPECT_EQ(r["binary"], parse(R"({"code":4002,"reason":"Only JSON text messages are taken."})"));
  EXPECT_EQ(r["not_json"], parse(R"({"code":4002,"reason":"That wasn't JSON."})"));
  EXPECT_EQ(r["first"], parse(R"({"code":4007,"reason":"Identify first."})"));
  // A message over the limit closes with "message too big".
  EXPECT_EQ(r["too_big"]["code"], 1009);
  auto& batch = r["batch"];
  ASSERT_EQ(batch["halted"]["op"], 9);
  EXPECT_EQ(batch["halted"]["d"]["requestId"], "b");
  // The failed request is the second and last entry: the batch appends each result before it looks
  // at `haltOnFailure`.
  ASSERT_EQ(batch["halted"]["d"]["results"].size(), 2u);
  EXPECT_EQ(batch["halted"]["d"]["results"][1]["requestStatus"]["code"], 204);
  // Ids come back in the JSON type they were sent in, here a number, while the batch's own id is a
  // string.
  EXPECT_EQ(batch["halted"]["d"]["results"][1]["requestId"], 2);
  // 100 is the session's batch limit; requests beyond it get no result. The null id below is the
  // answer to a batch without a `requestId`.
  EXPECT_EQ(batch["full_count"], 100);
  EXPECT_EQ(batch["full_id"], nullptr);
}

TEST_F(ObswsServer, WrongPasswordsAreThrottledPerAddressButNeverOnLoopback) {
  const std::string outside = outside_address();
  if (outside.empty()) GTEST_SKIP() << "this machine has no address besides loopback";
  // Without `lan` the listener binds to loopback only, and the outside address would be refused
  // for that reason instead.
  start(/*lan=*/true);
  // Five wrong passwords come before the right one, so `identify` succeeds only if loopback is not
  // throttled.
  auto local = raw({"wrong", "wrong", "wrong", "wrong", "wrong", "identify"});
  EXPECT_EQ(local["wrong"]["code"], 4009);
  EXPECT_EQ(local["wrong"]["reason"], "Authentication failed.");
  // The session waits 1 s before it closes; 0.9 leaves some room for the client's clock.
  EXPECT_GE(local["wrong"]["seconds"].get<double>(), 0.9);
  EXPECT_EQ(local["identify"]["identified"]["op"], 2);

  std::vector<std::string> five(5, "wrong");
  auto remote = raw(five, outside);
  EXPECT_EQ(remote["wrong"]["code"], 4009);
  // A blocked address is dropped by the accept loop before the WebSocket handshake, so the client
  // reports a refused connection and not a close code.
  EXPECT_EQ(raw({"turned_away"}, outside)["turned_away"]["refused"].is_string(), true);
  // Another address (loopback) is still served, with the right password.
  EXPECT_EQ(raw({"identify"})["identify"]["identified"]["op"], 2);
}

TEST_F(ObswsServer, AFourthClientThatHasNotIdentifiedIsTurnedAway) {
  start();
  auto r = raw({"limits"});
  EXPECT_TRUE(r["limits"]["fourth"]["refused"].is_string()) << json::value_to_text(r["limits"]);
  EXPECT_EQ(r["limits"]["identified"], 2);
  // Identifying gives the unidentified slot back, so a later client gets its Hello, op 0, where
  // the fourth was turned away.
  EXPECT_EQ(r["limits"]["fifth_hello"], 0);
}

TEST_F(ObswsServer, ASettingsChangeClosesOpenSessions) {
  start();
  // `run_command` would return only after the client had ended. This one must stay connected while
  // the settings change, so it runs behind a pipe.
  const std::string cmd = "/usr/bin/python3 '" + raw_client() + "' 127.0.0.1 " + std::to_string(port_) + " '" +
                          password_ + "' settings_change 2>&1";
  FILE* pipe = ::popen(cmd.c_str(), "r");
  ASSERT_TRUE(pipe);
  char line[4096];
  // Blocks until the client reports that it is ready; a restart before that could miss the session
  // the test is about.
  ASSERT_TRUE(std::fgets(line, sizeof line, pipe));
  EXPECT_EQ(parse(line), parse(R"({"ready":true})"));
  // The same settings again still count as a change.
  ASSERT_TRUE(run(engine::update_obsws_settings(*engine_, {})));
  restart();
  // The client writes its second line after the close has reached it, so this read waits for the
  // outcome.
  ASSERT_TRUE(std::fgets(line, sizeof line, pipe));
  ::pclose(pipe);
  EXPECT_EQ(parse(line)["result"], parse(R"({"code":4011,"reason":"The settings changed."})"));
  EXPECT_TRUE(engine_->obsws().status().running);
}

TEST_F(ObswsServer, TheStatusSaysWhyTheServerIsNotRunning) {
  restart();
  // Switched off is not an error: the pass clears the status and the listener ends without setting
  // one.
  EXPECT_EQ(engine_->obsws().status(), engine::ObswsStatus{});

  // Switched on with its credentials gone: no password yet.
  port_ = free_port();
  ASSERT_TRUE(run(engine::update_obsws_settings(*engine_, {.enabled = true, .port = port_})));
  // Removed after the update, because switching the server on makes a password.
  ASSERT_TRUE(engine_->secrets().remove(engine::kObswsSecretEntry));
  restart();
  EXPECT_EQ(engine_->obsws().status(), (engine::ObswsStatus{false, "There is no password yet."}));

  // The port is taken by someone else.
  ASSERT_TRUE(run(engine::rotate_obsws_password(*engine_)));
  const int holder = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(port_);
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(::bind(holder, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
  // A listening holder blocks the port even though the server sets `reuse_address`.
  ASSERT_EQ(::listen(holder, 1), 0);
  // Takes about a second, since `wait_for_obsws_listener` polls to its end when the listener fails
  // while enabled.
  restart();
  const auto status = engine_->obsws().status();
  ::close(holder);
  EXPECT_FALSE(status.running);
  // Only the start is compared; what follows is the system's own error text.
  EXPECT_TRUE(status.error && status.error->starts_with("Port " + std::to_string(port_) + " can't be used: "))
      << status.error.value_or("");
  // Ports below 1024 are refused before anything is saved.
  auto low = run(engine::update_obsws_settings(*engine_, {.port = 1023}));
  ASSERT_FALSE(low);
  EXPECT_EQ(engine::to_text(low.error()), "port: use 1024 or higher.");
}

TEST_F(ObswsServer, ObsWebsocketJsIdentifiesRequestsAndBatches) {
  const std::string modules = testing::node_modules();
  ASSERT_FALSE(modules.empty());
  start();
  const auto url = "ws://127.0.0.1:" + std::to_string(port_);
  auto node = [&](const json::Value& opts) {
    const auto out = run_command("NODE_PATH='" + modules + "' node '" + testing::node_script("obsws_js.js") + "' '" +
                                 json::value_to_text(opts) + "'");
    auto v = json::parse_value(out.output);
    EXPECT_TRUE(v) << out.output;
    return v ? *v : json::Value();
  };
  auto basic = node(json::Value{{"url", url}, {"password", password_}, {"mode", "basic"}});
  EXPECT_EQ(basic["hello"]["rpcVersion"], 1) << json::value_to_text(basic);
  // The number of request types that GetVersion announces; it has to move with that list.
  EXPECT_EQ(basic["version"]["availableRequests"].size(), 91u);
  EXPECT_EQ(basic["unknown"]["code"], 204);
  ASSERT_EQ(basic["batch"].size(), 2u);
  EXPECT_EQ(basic["batch"][0]["requestStatus"]["result"], true);
  // `Sleep` is answered with 204, unknown request type, and still takes its place in the results,
  // after the request that succeeded.
  EXPECT_EQ(basic["batch"][1]["requestType"], "Sleep");
  EXPECT_EQ(basic["batch"][1]["requestStatus"]["code"], 204);

  // No password is given here, and the client has to see the same close code as for a wrong one.
  auto wrong = node(json::Value{{"url", url}, {"mode", "wrong"}});
  EXPECT_EQ(wrong["code"], 4009) << json::value_to_text(wrong);
}

}  // namespace
}  // namespace corvalith::server

namespace corvalith::server {
namespace {

// OBS Studio 29 as the reference peer: the same requests to both, every
// difference of member names, types, codes and comments listed in the log.
// In the handshake and the general requests none is allowed beyond the Hello's
// version text; the others are listed for the reader.
TEST_F(ObswsServer, RepliesHaveObsStudiosShapes) {
  ASSERT_TRUE(testing::have_program("obs") && testing::have_program("xvfb-run"))
      << "OBS Studio and Xvfb are needed; scripts/install-deps --tests installs them";
  start();
  const auto out = run_command("/usr/bin/python3 '" + std::string(CORVALITH_NODE_PEERS) + "/obsws_shapes.py' " +
                               std::to_string(port_) + " '" + password_ + "'");
  ASSERT_EQ(out.status, 0) << out.output;
  bool summary = false;
  std::size_t start_at = 0;
  while (start_at < out.output.size()) {
    const auto end = out.output.find('\n', start_at);
    const auto line = out.output.substr(start_at, end - start_at);
    start_at = end == std::string::npos ? out.output.size() : end + 1;
    auto v = json::parse_value(line);
    // Unlike `raw`, this passes over lines that are not JSON, because the script's output may be
    // mixed with other text.
    if (!v) continue;
    if (v->contains("summary")) {
      summary = true;
      continue;
    }
    std::cout << "difference from OBS: " << line << "\n";
    const std::string request = (*v)["request"].get<std::string>();
    // The Hello names the program's own version where obs-websocket 5.1's has none.
    if (request == "Hello" && (*v)["at"] == "/d/obsStudioVersion") continue;
    // A difference in one of these four fails the test; in other requests it is only printed
    // above.
    for (std::string_view strict : {"Hello", "Identified", "GetVersion", "GetHotkeyList"}) {
      EXPECT_NE(request, strict) << line;
    }
  }
  // No lines would also mean no differences, so the summary shows that the comparison really
  // reported.
  EXPECT_TRUE(summary) << out.output;
}

}  // namespace
}  // namespace corvalith::server

namespace corvalith::server {
namespace {

TEST_F(ObswsServer, EventsOfTheStudioReachTheClientsThatSubscribed) {
  auto studio = std::make_shared<testing::FakeStudio>();
  // The fake Studio is in place before the server starts, so the event task finds it from the
  // beginning.
  engine::set_studio_host(*engine_, studio);
  port_ = free_port();
  auto made = run(engine::update_obsws_settings(*engine_, {.enabled = true, .port = port_}));
  ASSERT_TRUE(made && *made);
  password_ = **made;
  // `restart` would bring up a listener only; this call also starts the task that carries the
  // Studio's events to the hub.
  start_obsws_server(engine_);
  run(wait_for_obsws_listener(engine_));
  auto r = raw({"events"})["events"];
  EXPECT_EQ(r["responses"], parse("[100,100]"));
  ASSERT_EQ(r["events"].size(), 1u) << json::value_to_text(r);
  // The scene's UUID is derived from its name, so the test can compute the expected one.
  EXPECT_EQ(r["events"][0], parse(R"({"eventData":{"sceneName":"Live","sceneUuid":")" + engine::uuid_from_name("Live") +
                                  R"("},"eventIntent":4,"eventType":"CurrentProgramSceneChanged"})"));
  // Asks the Studio itself, beyond the success codes in the replies.
  EXPECT_TRUE(studio->recording_now());
}

}  // namespace
}  // namespace corvalith::server

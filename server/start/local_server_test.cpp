// The server on 127.0.0.1 with real clients: curl, a raw socket for what curl
// won't send, Node's ws for WebSockets and headless Chromium for pages.
#include "server/start/local_server.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <thread>

#include "base/testing/open_descriptors.hpp"
#include "engine/testing/test_engine.hpp"
#include "server/http/json_body.hpp"
#include "server/pages/media_files.hpp"
#include "engine/addresses.hpp"
#include "server/port_memory.hpp"
#include "server/http/request_bodies.hpp"
#include "server/http/echo_route_fixture.hpp"
#include "server/testing/peers.hpp"
#include "server/start/server_fixture.hpp"
#include "store/tables/design/media.hpp"
#include "store/tables/design/overlays.hpp"
#include "store/testing/file_text.hpp"
#include "store/testing/temp_folder.hpp"

namespace corvalith::server {
namespace {

using namespace std::chrono_literals;
using testing::RawClient;
using testing::echo_name;
using testing::run_command;

// Answers one message and ends; a read that brings no message ends the session without an answer.
async::Task<void> echo_session(WebSocket& ws) {
  auto read = ws.read();
  auto message = co_await std::move(read);
  if (!message) co_return;
  auto write = ws.write_text("echo:" + *message);
  (void)co_await std::move(write);
}

// Status 101 accepts the upgrade, and the session attached to the response is what runs on the
// socket afterwards.
async::Task<Response> upgrade_to_echo(Request&) {
  Response r = Response::empty(101);
  r.websocket = std::make_shared<WebSocketSession>(echo_session);
  co_return r;
}

// A page that hands the sandbox one custom alert with hostile markup and notes
// every message that comes back.
async::Task<Response> sandbox_parent(Request& r) {
  // The origin is taken from the request's own Host header, so it matches the address the browser
  // used, whatever port the test server got. The header must be present, since it is read without
  // a check.
  const std::string origin = "http://" + *r.headers.find("host");
  std::string page = R"PAGE(<!doctype html><body><div id="log"></div>
<script>
function note(t) { var p = document.createElement("p"); p.textContent = t; document.getElementById("log").appendChild(p); }
var alert = { type: "corva-custom-alert", payload: { alert_id: 7, css: ".t{color:red}", vars: { name: "Ana" }, fields: {},
  html: '<b class="t">{name}</b><img src="data:image/png;base64,AAAA" onerror="parent.postMessage(\'pwned-img\', \'*\')">' +
        '<script>parent.postMessage("pwned-script", "*")<\/script>' +
        '<svg><animate onbegin="parent.postMessage(\'pwned-svg\', \'*\')" attributeName="x" dur="1s"/></svg>' } };
window.addEventListener("message", function (e) {
  var d = e.data;
  if (d && d.type === "corva-custom-alert-ready") {
    var w = frame.contentWindow;
    w.postMessage(alert, "*");
    w.postMessage(alert, "*");
  } else if (d && d.type === "corva-custom-alert-rendered") {
    note("rendered " + d.id);
  } else {
    note("other " + JSON.stringify(d));
  }
});
// Made once the page listens, so its first message can't come too early.
var frame = document.createElement("iframe");
frame.src = "/alert-sandbox?origin=ORIGIN";
document.body.appendChild(frame);
</script>)PAGE";
  // Replaces the six letters of the placeholder in the frame's address. The search is
  // case-sensitive, so the lower-case parameter name just before it isn't matched.
  page.replace(page.find("ORIGIN"), 6, origin);
  co_return Response::text(200, "text/html; charset=utf-8", std::move(page));
}

// A small set of routes in place of the program's own, handed to the start through its options.
// Paths in `api` are reached under /api/v1, as in /api/v1/echo, while those in `sockets` are used
// as written; that table also takes an ordinary page. The first route that can't be added ends the
// building with its error.
std::expected<ApiTables, RouteError> test_tables(const ServerState& state) {
  ApiTables t;
  if (auto s = t.api.route("POST", "/echo", echo_name); !s) return std::unexpected(s.error());
  // The handler keeps its own engine reference, so it doesn't rely on `state` after the tables are
  // built.
  if (auto s = t.api.route("GET", "/media/{id}", [engine = state.engine](Request& r) {
        return serve_media_file(engine, *r.param("id"), r.headers);
      });
      !s) {
    return std::unexpected(s.error());
  }
  if (auto s = t.sockets.route("GET", "/o/{token}/ws", upgrade_to_echo); !s) return std::unexpected(s.error());
  if (auto s = t.sockets.route("GET", "/test/sandbox-parent", sandbox_parent); !s) return std::unexpected(s.error());
  return t;
}

class LocalServerTest : public testing::ServerTest {
 protected:
  // The head and body limits are short so that the tests of slow clients end quickly. The idle
  // limit is longer than the 2 seconds those tests allow, so a connection closed in time was not
  // closed by the idle limit.
  ServerStartOptions server_options() override {
    ServerStartOptions options;
    options.tables = test_tables;
    options.limits.header_time = 400ms;
    options.limits.idle_time = 3000ms;
    options.limits.body_idle_time = 400ms;
    return options;
  }

  // The time limit makes a server that hangs fail the test instead of blocking it; curl's own
  // error text is kept although its progress output is off.
  std::string curl(const std::string& args) { return run_command("curl -s -S --max-time 5 " + args).output; }
  // Sends the bytes exactly as given, which curl would tidy up or refuse to send. It reads until
  // the server closes or 2 seconds pass, so requests that are expected to succeed ask for
  // "Connection: close" to avoid waiting out the whole time.
  std::string plain_request(const std::string& head) {
    RawClient c(server_.port);
    EXPECT_TRUE(c.connected());
    c.send(head);
    return c.read_until_closed(2000ms).data;
  }

};

TEST_F(LocalServerTest, AnswersCurlOverHttp11) {
  ASSERT_TRUE(testing::have_program("curl")) << "curl is needed; scripts/install-deps installs it";
  const std::string page = curl("-i " + base_ + "/app/");
  EXPECT_TRUE(page.starts_with("HTTP/1.1 200 OK")) << page;
  EXPECT_NE(page.find("x-content-type-options: nosniff"), std::string::npos);
  EXPECT_NE(page.find("<h1>Corvalith</h1>"), std::string::npos) << page;

  const std::string head = curl("-I " + base_ + "/app/");
  EXPECT_NE(head.find("Content-Length: "), std::string::npos) << head;
  // The length is announced as for GET, but no markup may follow it.
  EXPECT_EQ(head.find("<html"), std::string::npos) << "HEAD has no body";

  const std::string post = curl("-i -X POST " + base_ + "/app/");
  EXPECT_TRUE(post.starts_with("HTTP/1.1 405")) << post;
  EXPECT_NE(post.find("allow: GET,HEAD"), std::string::npos);

  const std::string keepalive =
      curl("-o /dev/null -o /dev/null -w '%{num_connects} ' " + base_ + "/app/ " + base_ + "/app/index.html");
  // curl prints the number of new connections for each transfer: one for the first address, none
  // for the second.
  EXPECT_EQ(keepalive, "1 0 ") << "the second request reuses the connection";

  // The Expect header is set by hand because curl doesn't add it for a body this small. The output
  // then begins with the interim 100 answer, followed by the final one with the echoed name.
  const std::string continued = curl("-i -H 'Expect: 100-continue' -H 'Content-Type: application/json' -H "
                                     "'Authorization: Bearer " + session() + "' --data '{\"name\":\"Ana\"}' " +
                                     base_ + "/api/v1/echo");
  EXPECT_TRUE(continued.starts_with("HTTP/1.1 100 Continue")) << continued;
  EXPECT_NE(continued.find("{\"name\":\"Ana\"}"), std::string::npos) << continued;
}

// Starts a second server on the same engine while the first is listening. The remembered port is
// therefore tried and found taken, and the port the second start gets must replace it in the file.
TEST_F(LocalServerTest, TheNextStartTriesThePortBoundLastFirst) {
  const auto folder = *engine_->addresses().data_folder();
  EXPECT_EQ(store::testing::read_all(folder / kPortMemoryFile), "{\"port\":" + std::to_string(server_.port) + "}");
  // The first server still holds its port: the next start tries it, then goes on.
  std::vector<std::uint16_t> tried;
  ServerStartOptions options = server_options();
  // Binds for real and records the order; `tried` is captured by reference and must outlive the
  // start.
  options.bind = [&](Ipv4 a, std::uint16_t p) {
    tried.push_back(p);
    return bind_tcp(engine_->executor(), a, p);
  };
  ServerConfig config;
  // With 0 configured the window begins at port 0, so the system picks a free port on the second
  // try, which is what `tried[1]` shows.
  config.port = 0;
  auto again = run(run_local_server(config, engine_, drains_, options));
  ASSERT_TRUE(again) << again.error().message;
  // The second server isn't the fixture's, so the test has to stop it itself.
  again->serve_task.abort();
  ASSERT_GE(tried.size(), 2u);
  EXPECT_EQ(tried[0], server_.port);
  EXPECT_EQ(tried[1], 0);
  EXPECT_EQ(store::testing::read_all(folder / kPortMemoryFile), "{\"port\":" + std::to_string(again->port) + "}");

  // A damaged memory is no memory.
  std::ofstream(folder / kPortMemoryFile) << "{\"port\":70000}";
  // 70000 is above 65535, the highest port, so the file counts as holding none.
  EXPECT_EQ(remembered_port(folder), std::nullopt);
}

TEST_F(LocalServerTest, ItsSocketsAndFilesAreClosedOnExec) {
  // A connection served and kept open, so its socket is among them.
  RawClient client(server_.port);
  // Without "Connection: close" an HTTP/1.1 connection stays open after the answer, so the
  // server's end still exists when the descriptors are listed.
  ASSERT_TRUE(client.send("GET /app/ HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(server_.port) + "\r\n\r\n"));
  ASSERT_NE(client.read_some(2000ms).find("HTTP/1.1 200"), std::string::npos);
  const std::string folder = engine_->addresses().data_folder()->string();
  std::size_t sockets = 0;
  for (const auto& d : base::testing::open_descriptors()) {
    // Checks sockets of the whole process and files under the data folder; other descriptors, such
    // as those of the test program, are left out.
    const bool ours = d.type == S_IFSOCK || d.target.starts_with(folder);
    // The bool adds 1 for a socket and 0 for a file.
    sockets += d.type == S_IFSOCK;
    if (ours) {
      EXPECT_TRUE(d.close_on_exec) << d.fd << " " << d.target;
    }
  }
  EXPECT_GE(sockets, 3u) << "the listener, the connection and its client";
}

TEST_F(LocalServerTest, RangesOfAMediaFileOverCurl) {
  std::string content(1 << 20, 'x');
  // The PNG signature covers the first 8 bytes, so the content begins as an image of the type its
  // name claims.
  content.replace(0, 8, "\x89PNG\r\n\x1a\n");
  // Letters repeating every 26 bytes make a shifted range visible: byte 1000 is 'm', since 1000 %
  // 26 is 12.
  for (std::size_t k = 8; k < content.size(); ++k) content[k] = static_cast<char>('a' + k % 26);
  auto stored = store::store_media_file(engine_->store(), "big.png",
                                        {reinterpret_cast<const std::uint8_t*>(content.data()), content.size()}, false);
  ASSERT_TRUE(stored);
  // The single quotes keep the shell from treating the question mark as a pattern.
  const std::string url = "'" + base_ + "/api/v1/media/" + stored->id + "?session=" + session() + "'";
  // Both ends of a range count, so this is ten bytes, "mnopqrstuv".
  EXPECT_EQ(curl("-r 1000-1009 " + url), content.substr(1000, 10));
  // A range with no start asks for the end of the file, here its last five bytes.
  EXPECT_EQ(curl("-r -5 " + url), content.substr(content.size() - 5));
  EXPECT_EQ(curl("-o /dev/null -w '%{http_code} %{size_download}' " + url), "200 1048576");
  // The first range ends before it starts, and the whole header is refused although 0-1 alone
  // would be valid.
  EXPECT_EQ(curl("-o /dev/null -w '%{http_code}' -H 'Range: bytes=5-1,0-1' " + url), "416");
  // A unit other than bytes is answered with 416 as well, not with the whole file.
  EXPECT_EQ(curl("-o /dev/null -w '%{http_code}' -H 'Range: pages=1-2' " + url), "416");
}

TEST_F(LocalServerTest, HostileRequestsAreRefusedAndTheServerStaysUp) {
  const std::string host = "Host: 127.0.0.1:" + std::to_string(server_.port) + "\r\n";
  // A damaged row whose id walks out of the media folder, to the database.
  sql("INSERT INTO media VALUES ('../corvalith.db', 'image', 'n', 'image/png', 1, '', 0)");
  // The address is right and only the Host name is foreign, so the name alone causes the refusal.
  EXPECT_EQ(curl("-o /dev/null -w '%{http_code}' -H 'Host: evil.example' " + base_ + "/app/"), "403");
  EXPECT_EQ(curl("-o /dev/null -w '%{http_code}' -H 'Origin: http://evil.example' -H 'Authorization: Bearer " +
                 session() + "' " + base_ + "/api/v1/x"),
            "403");

  struct Case {
    std::string name;
    std::string request;
    // The start of the expected answer; the rest of the line and the headers are not compared.
    std::string status_line;
  };
  // Raw requests with the status each must get. The declared body of 5000000 bytes comes with a
  // single byte, so its 413 has to follow from the length header and not from data received. The
  // dotted paths without a file extension get the interface's page with 200, while the one ending
  // in a .txt name gets 404.
  const Case cases[] = {
      {"oversized head", "GET /app/ HTTP/1.1\r\n" + host + "X-Big: " + std::string(20000, 'a') + "\r\n\r\n",
       "HTTP/1.1 431"},
      {"declared body over the JSON limit",
       "POST /api/v1/echo HTTP/1.1\r\n" + host + "Authorization: Bearer " + session() +
           "\r\nContent-Type: application/json\r\nContent-Length: 5000000\r\n\r\n{",
       "HTTP/1.1 413"},
      {"garbage", "HELLO\x01\r\n\r\n", "HTTP/1.1 400"},
      {"absolute target", "GET http://evil.example/app/ HTTP/1.1\r\n" + host + "\r\n", "HTTP/1.1 400"},
      // An application route of the interface: its page, never a file from outside.
      {"dot segments", "GET /app/../../etc/passwd HTTP/1.1\r\n" + host + "Connection: close\r\n\r\n", "HTTP/1.1 200"},
      {"encoded dots", "GET /app/%2e%2e/%2e%2e/etc/passwd HTTP/1.1\r\n" + host + "Connection: close\r\n\r\n",
       "HTTP/1.1 200"},
      {"encoded file", "GET /app/%2e%2e%2fCMakeLists.txt HTTP/1.1\r\n" + host + "Connection: close\r\n\r\n",
       "HTTP/1.1 404"},
      {"backslashes", "GET /o/abc/..\\..\\engine.db HTTP/1.1\r\n" + host + "Connection: close\r\n\r\n", "HTTP/1.1 404"},
      {"media traversal",
       "GET /api/v1/media/..%2F..%2Fengine.db?session=" + session() + " HTTP/1.1\r\n" + host +
           "Connection: close\r\n\r\n",
       "HTTP/1.1 404"},
      {"stored media id outside the folder",
       "GET /api/v1/media/..%2Fcorvalith.db?session=" + session() + " HTTP/1.1\r\n" + host +
           "Connection: close\r\n\r\n",
       "HTTP/1.1 404"},
  };
  for (const auto& c : cases) {
    const std::string answer = plain_request(c.request);
    EXPECT_TRUE(answer.starts_with(c.status_line)) << c.name << ": " << answer.substr(0, 200);
    // These two texts begin the usual password file and an SQLite database, so finding either
    // means that a file from outside was served, whatever the status said.
    EXPECT_EQ(answer.find("root:"), std::string::npos) << c.name;
    EXPECT_EQ(answer.find("SQLite format"), std::string::npos) << c.name;
  }
  // Runs after all the cases, so it also shows that none of them stopped the accepting.
  EXPECT_EQ(curl("-o /dev/null -w '%{http_code}' " + base_ + "/app/"), "200") << "still serving";
}

TEST_F(LocalServerTest, SlowClientsAreTimedOut) {
  RawClient slow(server_.port);
  ASSERT_TRUE(slow.connected());
  // The head breaks off inside the Host line, so the blank line that would end it never arrives.
  slow.send("GET /app/ HTTP/1.1\r\nHost: 127.0.0.1:");  // and never more
  const auto start = std::chrono::steady_clock::now();
  auto r = slow.read_until_closed(3000ms);
  EXPECT_TRUE(r.closed);
  // The bound leaves room for a slow machine above the 400 ms limit, yet stays under the 3000 ms
  // idle limit.
  EXPECT_LT(std::chrono::steady_clock::now() - start, 2000ms) << "the head has 400 ms here";

  RawClient body(server_.port);
  // A complete head announces 100 bytes, but only the four bytes {"na follow, so the limit on a
  // stalled body applies and not the one on the head.
  body.send("POST /api/v1/echo HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(server_.port) +
            "\r\nAuthorization: Bearer " + session() +
            "\r\nContent-Type: application/json\r\nContent-Length: 100\r\n\r\n{\"na");
  const auto body_start = std::chrono::steady_clock::now();
  auto stalled = body.read_until_closed(3000ms);
  EXPECT_TRUE(stalled.closed) << "a body that stops coming ends the connection";
  EXPECT_LT(std::chrono::steady_clock::now() - body_start, 2000ms);
}

TEST_F(LocalServerTest, ARefusedUploadIsReadWholeNotReset) {
  RawClient c(server_.port);
  ASSERT_TRUE(c.connected());
  // 4000000 bytes are announced, well above the limit of 1024 KB, so the refusal can be sent
  // before the body arrives.
  c.send("POST /api/v1/echo HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(server_.port) +
         "\r\nContent-Type: text/plain\r\nAuthorization: Bearer " + session() + "\r\nContent-Length: 4000000\r\n\r\n");
  // The client goes on sending while the server answers and closes.
  std::thread sender([&] {
    // Twelve chunks of 65536 bytes make 786432, less than was announced, so the server can't count
    // on the rest of the body. A failed send ends the loop, as the server may have closed by then.
    const std::string chunk(64 * 1024, 'z');
    for (int k = 0; k < 12; ++k) {
      if (!c.send(chunk)) break;
    }
  });
  // Reading goes on beside the sending thread, so the answer is collected while the upload is
  // still under way.
  auto r = c.read_until_closed(3000ms);
  // The thread uses `c` and must have ended before the test leaves this scope, so it is joined
  // before any check.
  sender.join();
  EXPECT_TRUE(r.data.starts_with("HTTP/1.1 413")) << r.data.substr(0, 100);
  EXPECT_NE(r.data.find("The request is too big; the limit is 1024 KB."), std::string::npos) << "the whole answer";
  // Closing a TCP socket with received data still unread makes the system send a reset, which can
  // cost the peer an answer already sent. The server therefore has to read on after refusing.
  EXPECT_FALSE(r.reset) << "the peer gets the whole answer, then the end of the stream";
}

TEST_F(LocalServerTest, WebSocketsWithNodesWs) {
  const std::string modules = testing::node_modules();
  ASSERT_FALSE(modules.empty());
  const std::string url = "ws://127.0.0.1:" + std::to_string(server_.port) + "/o/abc/ws";
  // Runs the script with the ws package found through NODE_PATH; `host` is its last argument, and
  // an empty one adds nothing to the command.
  auto node = [&](const std::string& host) {
    return run_command("NODE_PATH='" + modules + "' node '" + testing::node_script("ws_check.js") + "' '" + url +
                       "' " + host)
        .output;
  };
  EXPECT_EQ(node(""), "echo echo:hello from ws\n");
  // The port is the right one and only the name differs, so the refusal comes from the name.
  EXPECT_EQ(node("evil.example:" + std::to_string(server_.port)), "refused 403\n") << "the Host check holds for sockets";
}

TEST_F(LocalServerTest, ChromiumShowsTheInterfaceAndRunsASandboxedOverlay) {
  // A fresh profile for each run keeps settings and caches of earlier runs out of the result.
  store::testing::TempFolder profile;
  const std::string browser = testing::chromium_command(profile.path().string());
  ASSERT_FALSE(browser.empty());
  const std::string shot = (profile.path() / "app.png").string();
  auto r = run_command(browser + " --window-size=800,600 --screenshot='" + shot + "' " + base_ + "/app/");
  ASSERT_TRUE(std::filesystem::exists(shot)) << r.output;
  EXPECT_GT(std::filesystem::file_size(shot), 2000u) << "a page with text on it, not a blank frame";
  // Without the desktop window's token its scripts ask the API, and show its refusal.
  const std::string dom =
      run_command(browser + " --virtual-time-budget=10000 --dump-dom " + base_ + "/app/settings 2>/dev/null").output;
  // The text is put on the page by script after the API has refused, so finding it in the dumped
  // page shows that the scripts ran and reached the server.
  EXPECT_NE(dom.find("This dashboard isn't signed in to the app."), std::string::npos) << dom;

  // The overlay must exist in the store first, because its page is addressed by the token created
  // with it.
  auto overlay = store::create_overlay(engine_->store(), "Main", core::OverlayPreset{});
  ASSERT_TRUE(overlay);
  const std::string page = run_command(browser + " --dump-dom " + base_ + "/o/" + overlay->token + "/").output;
  // The attribute is looked for in the page after loading, where the overlay's own script has set
  // it.
  EXPECT_NE(page.find("data-ready=\"yes\""), std::string::npos) << "its module script ran in the sandbox: " << page;
}

TEST_F(LocalServerTest, TheAlertSandboxRendersOnceAndRunsNothingFromTheMarkup) {
  store::testing::TempFolder profile;
  const std::string browser = testing::chromium_command(profile.path().string());
  ASSERT_FALSE(browser.empty());
  // One renderer for page and frame: virtual time does not wait for messages
  // between two renderers.
  const std::string dom =
      run_command(browser + " --disable-site-isolation-trials --virtual-time-budget=10000 --dump-dom " + base_ + "/test/sandbox-parent 2>/dev/null")
          .output;
  const auto from = dom.find("<div id=\"log\">");
  ASSERT_NE(from, std::string::npos) << dom;
  // Cuts from the log's opening tag up to its first closing tag, which is left out; the notes are
  // paragraphs, so no inner div can end the cut early.
  const std::string log = dom.substr(from, dom.find("</div>", from) - from);
  // The parent sends the same alert twice, so a second rendering would add another "rendered 7". A
  // message from the markup's own scripts or event handlers would add a paragraph beginning with
  // "other", which is why the whole log is compared and not searched.
  EXPECT_EQ(log, "<div id=\"log\"><p>rendered 7</p>") << "rendered once, nothing of the markup ran";
}

}  // namespace
}  // namespace corvalith::server

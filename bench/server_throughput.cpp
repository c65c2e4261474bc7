// The local server against a bare Beast server in the same run, both loaded by
// autocannon over loopback: requests per second on a small JSON answer (the
// API fallback, through the Host check, the session check and the router) and
// on a 1 MiB media file asked for by range, with the ratio (goal: at least
// 0.8). Then the memory each idle keep-alive connection costs, 1,000 open.
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <thread>

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <fmt/format.h>

#include "base/async/runtime.hpp"
#include "base/json/json.hpp"
#include "engine/engine.hpp"
#include "engine/engine_parts.hpp"
#include "server/start/local_server.hpp"
#include "server/pages/media_files.hpp"
#include "server/testing/peers.hpp"
#include "store/db/migrate.hpp"
#include "store/secrets/secret_store.hpp"
#include "store/tables/design/media.hpp"

namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;
using namespace corvalith;

// Used for both servers, so neither gets more worker threads than the other.
constexpr int kThreads = 4;
const std::string kJsonBody = R"({"error":{"code":"no_route","hint":null,"message":"There's no such API route."}})";

// The baseline: Beast's own loop, no router, no checks.
asio::awaitable<void> bare_session(tcp::socket socket, std::string media_path) {
  beast::tcp_stream stream(std::move(socket));
  // Lives outside the loop because a read may take in bytes of the next request, which the
  // following round then needs.
  beast::flat_buffer buffer;
  while (true) {
    http::request<http::empty_body> req;
    // Errors come back as values, so a client hanging up ends the loop instead of throwing out of
    // the coroutine.
    auto [ec, n] = co_await http::async_read(stream, buffer, req, asio::as_tuple(asio::use_awaitable));
    if (ec) break;
    http::response<http::string_body> res;
    res.version(11);
    if (req.target().starts_with("/media")) {
      const int fd = ::open(media_path.c_str(), O_RDONLY);
      // The Range header isn't read: each media request opens the file afresh and gets its first 1
      // MiB, which is the range the load asks for.
      std::string body(1 << 20, '\0');
      const ssize_t got = ::pread(fd, body.data(), body.size(), 0);
      ::close(fd);
      body.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
      res.result(http::status::partial_content);
      res.set(http::field::content_type, "image/png");
      // The last position is inclusive, so a full read gives "bytes 0-1048575/1048576".
      res.set(http::field::content_range, fmt::format("bytes 0-{}/{}", body.size() - 1, body.size()));
      res.body() = std::move(body);
    } else {
      res.result(http::status::not_found);
      res.set(http::field::content_type, "application/json");
      res.body() = kJsonBody;
    }
    res.keep_alive(req.keep_alive());
    // Sets Content-Length from the body, so it has to come after the body is filled in; a client
    // on a kept connection needs it to tell where the answer ends.
    res.prepare_payload();
    auto [wec, wn] = co_await http::async_write(stream, res, asio::as_tuple(asio::use_awaitable));
    if (wec || !req.keep_alive()) break;
  }
}

// The path is taken by value so that the coroutine owns its copy, while the acceptor is only
// referred to and must outlive it. Sessions run detached, so a slow one doesn't hold up the next
// accept.
asio::awaitable<void> bare_accept(tcp::acceptor& acceptor, std::string media_path) {
  while (true) {
    auto [ec, socket] = co_await acceptor.async_accept(asio::as_tuple(asio::use_awaitable));
    if (ec) co_return;
    asio::co_spawn(acceptor.get_executor(), bare_session(std::move(socket), media_path), asio::detached);
  }
}

// Loads one address with 64 connections for 5 seconds from 4 workers and returns the average
// requests per second. The headers go into the shell command as they are, so callers must quote
// them. Output without a "requests" entry is printed and counts as 0.
double autocannon_rps(const std::string& modules, const std::string& url, const std::string& headers) {
  const std::string cmd = "node '" + modules + "/autocannon/autocannon.js' -c 64 -d 5 -w 4 -j " + headers + " '" +
                          url + "' 2>/dev/null";
  auto r = server::testing::run_command(cmd);
  // Parsing starts at the first brace, which drops anything printed before the JSON.
  auto v = json::parse_value(r.output.substr(r.output.find('{')));
  if (!v || !v->contains("requests")) {
    std::printf("autocannon gave no figures: %s\n", r.output.c_str());
    return 0;
  }
  return (*v)["requests"]["average"].get<double>();
}

long rss_kib() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.starts_with("VmRSS:")) return std::stol(line.substr(6));
  }
  return 0;
}

}  // namespace

int main() {
  // The idle test holds 1,000 connections with both ends in this process, so it needs over 2,000
  // descriptors, more than a common soft limit of 1,024.
  rlimit files{8192, 8192};
  ::setrlimit(RLIMIT_NOFILE, &files);
  const std::string modules = server::testing::node_modules();
  if (modules.empty()) return 1;

  // The process id keeps runs side by side apart, and the removal clears what an earlier run with
  // the same id left.
  const auto folder = std::filesystem::temp_directory_path() / fmt::format("corvalith-bench-server-{}", ::getpid());
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  async::Runtime runtime(async::RuntimeOptions{.workers = kThreads});
  auto db = store::migrate_database(folder);
  if (!db) return 1;
  auto engine = std::make_shared<engine::Engine>(engine::EngineParts{
      runtime.executor(), std::make_shared<store::Database>(std::move(*db)), folder, engine::EnvConfig{},
      std::make_shared<store::MemorySecrets>(), engine::SettingsState{}});
  std::string content(1 << 20, 'x');
  // Swaps the first 8 bytes for the PNG signature, to match the file's name. The length stays
  // 1,048,576, so the range asked for below covers the whole file.
  content.replace(0, 8, "\x89PNG\r\n\x1a\n");
  auto media = store::store_media_file(engine->store(), "bench.png",
                                       {reinterpret_cast<const std::uint8_t*>(content.data()), content.size()}, false);
  if (!media) return 1;

  server::ServerConfig config;
  // Port 0 lets the system pick a free port; the one it chose is read from the running server.
  config.port = 0;
  server::ServerStartOptions options;
  // Only the media route is bound, so the small JSON request finds no route and gets the fallback
  // answer. The handler holds its own share of the engine because it runs long after this function
  // has returned.
  options.tables = [engine](const server::ServerState&) -> std::expected<server::ApiTables, server::RouteError> {
    server::ApiTables t;
    auto s = t.api.route("GET", "/media/{id}", [engine](server::Request& r) {
      return server::serve_media_file(engine, *r.param("id"), r.headers);
    });
    if (!s) return std::unexpected(s.error());
    return t;
  };
  auto drains = std::make_shared<async::Semaphore>(server::kLingeringDrains);
  auto started = async::block_on(runtime.executor(), server::run_local_server(config, engine, drains, options));
  if (!started || !*started) return 1;
  const server::RunningServer ours = std::move(**started);

  asio::io_context bare_context;
  tcp::acceptor acceptor(bare_context, tcp::endpoint(asio::ip::address_v4::loopback(), 0));
  const auto bare_port = acceptor.local_endpoint().port();
  // Points at the file the store just wrote, so both servers read the same bytes.
  const std::string media_path = (store::media_folder(engine->store()) / media->id).string();
  // Spawned before the threads start: run() returns at once when a context has no work, and the
  // pending accept is what keeps it going.
  asio::co_spawn(bare_context, bare_accept(acceptor, media_path), asio::detached);
  // Declared after the context and the acceptor, so the threads are joined before either is
  // destroyed.
  std::vector<std::jthread> bare_threads;
  for (int k = 0; k < kThreads; ++k) bare_threads.emplace_back([&] { bare_context.run(); });

  const std::string token = ours.shared->sessions.token();
  const std::string ours_base = fmt::format("http://127.0.0.1:{}", ours.port);
  const std::string bare_base = fmt::format("http://127.0.0.1:{}", bare_port);
  // Sent to the bare server too, although it ignores it, so that both parse the same headers.
  const std::string auth = "-H 'Authorization=Bearer " + token + "'";
  const std::string range = "-H 'Range=bytes=0-1048575'";

  std::printf("%-34s %14s %14s %8s\n", "answer", "ours req/s", "bare req/s", "ratio");
  // The two loads run one after the other, so they don't compete for the processor. With 40,000
  // requests per second against 50,000 the ratio is 0.80.
  const double json_ours = autocannon_rps(modules, ours_base + "/api/v1/bench", auth);
  const double json_bare = autocannon_rps(modules, bare_base + "/api/v1/bench", auth);
  std::printf("%-34s %14.0f %14.0f %8.2f\n", "small JSON (API fallback)", json_ours, json_bare, json_ours / json_bare);
  const double media_ours = autocannon_rps(modules, ours_base + "/api/v1/media/" + media->id, auth + " " + range);
  const double media_bare = autocannon_rps(modules, bare_base + "/media/" + media->id, auth + " " + range);
  std::printf("%-34s %14.0f %14.0f %8.2f\n", "1 MiB media file, by range", media_ours, media_bare,
              media_ours / media_bare);

  // Idle keep-alive connections: each has asked once and waits.
  const long before = rss_kib();
  std::vector<std::unique_ptr<server::testing::RawClient>> idle;
  // HTTP/1.1 keeps a connection open unless told otherwise, so no Connection header is needed. The
  // blank line ends the request.
  const std::string ask = fmt::format("GET /app/ HTTP/1.1\r\nHost: 127.0.0.1:{}\r\n\r\n", ours.port);
  for (int k = 0; k < 1000; ++k) {
    auto c = std::make_unique<server::testing::RawClient>(ours.port);
    c->send(ask);
    (void)c->read_some(std::chrono::milliseconds(1000));
    // Keeping the client holds its connection open until the memory has been read.
    idle.push_back(std::move(c));
  }
  // Gives the server a moment to finish with the last requests before the second reading.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  const long after = rss_kib();
  // The readings are in KiB, so growth of 40,000 over the 1,000 connections prints as 40.0 each.
  std::printf("\nidle keep-alive connections: 1000, server memory %.1f KiB each\n", (after - before) / 1000.0);

  acceptor.close();
  // Makes run() return in every bare thread; without it, the joins at the end of main could wait
  // for ever on sessions still open.
  bare_context.stop();
  runtime.shutdown();
  std::filesystem::remove_all(folder);
  return 0;
}

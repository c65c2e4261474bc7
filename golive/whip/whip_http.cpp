/*
 * Builds WHIP requests as text and carries each over a connection of its own. whip_exchange()
 * connects, adds TLS for https, writes the request and feeds what it reads to an
 * HttpResponseReader until the answer is done or bad. Failures are sorted by whether the answer's
 * head had been seen. Deleting a resource uses the same path in a spawned task under a time limit,
 * with the result thrown away.
 */
#include "golive/whip/whip_http.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "base/async/first_of.hpp"
#include "golive/conn/tcp_sockets.hpp"

namespace corvalith::golive {
namespace {

// Brackets belong to an IPv6 host in a URL, not to the address itself: "[::1]" becomes "::1" for
// connecting and for TLS. The Host header keeps them.
std::string bare_host(std::string_view host) {
  if (host.size() >= 2 && host.front() == '[' && host.back() == ']') return std::string(host.substr(1, host.size() - 2));
  return std::string(host);
}

std::string host_header(const WhipUrl& url) {
  // The port is written only when the URL names one.
  return url.port ? fmt::format("{}:{}", url.host, *url.port) : url.host;
}

async::Task<void> send_whip_delete(WhipUrl resource, std::string token);

}  // namespace

// Refuses control characters, above all CR and LF, which would end the header line and start
// another. Bytes from 0x80 up pass. An empty value is fine.
bool header_safe(std::string_view v) {
  return std::all_of(v.begin(), v.end(), [](char c) {
    // char may be signed; without the cast a byte such as 0xC3 would be negative and fail the
    // comparison with 0x20.
    const auto u = static_cast<unsigned char>(c);
    return u == '\t' || (u >= 0x20 && u != 0x7F);
  });
}

bool printable_ascii(std::string_view v) {
  return std::all_of(v.begin(), v.end(), [](char c) {
    const auto u = static_cast<unsigned char>(c);
    return u == '\t' || (u >= 0x20 && u < 0x7F);
  });
}


// Inserts the method, target and token exactly as given, so they must be fit for a header line
// beforehand.
std::string whip_request_text(std::string_view method, const WhipUrl& url, std::string_view token, std::string_view body) {
  std::string r = fmt::format("{} {} HTTP/1.1\r\nHost: {}\r\nAccept: */*\r\nConnection: close\r\n", method, url.target,
                              host_header(url));
  // A POST states its length even when the body is empty, as "Content-Length: 0"; a DELETE without
  // a body sends neither field.
  if (!body.empty() || method == "POST") {
    r += fmt::format("Content-Type: application/sdp\r\nContent-Length: {}\r\n", body.size());
  }
  if (!token.empty()) r += fmt::format("Authorization: Bearer {}\r\n", token);
  r += "\r\n";
  r += body;
  return r;
}

// One request on a connection of its own; the reader once the answer is whole.
async::Task<std::expected<HttpResponseReader, WhipHttpFailure>> whip_exchange(WhipUrl url, std::optional<SocketAddress> server,
                                                                    std::string request,
                                                                    std::shared_ptr<std::atomic<bool>> head_seen) {
  TcpRoute route;
  // A given server replaces only the address to connect to; the TLS name below still comes from
  // the URL.
  route.fixed_address = server;
  auto connect = connect_tcp(bare_host(url.host), url.port_or_default(), route);
  auto tcp = co_await std::move(connect);
  if (!tcp) co_return std::unexpected(WhipHttpFailure::Unreachable);
  std::unique_ptr<ByteStream> stream = std::move(*tcp);
  if (url.https) {
    auto tls = start_tls(std::move(stream), bare_host(url.host));
    auto secured = co_await std::move(tls);
    if (!secured) co_return std::unexpected(WhipHttpFailure::Unreachable);
    stream = std::move(*secured);
  }
  auto write = write_all(*stream, ByteView(reinterpret_cast<const std::uint8_t*>(request.data()), request.size()));
  if (!co_await std::move(write)) co_return std::unexpected(WhipHttpFailure::Unreachable);
  HttpResponseReader reader;
  Bytes buffer(16384);
  for (;;) {
    auto read = stream->read_some(buffer);
    auto got = co_await std::move(read);
    HttpResponseReader::State state{};
    // A read error counts like an orderly close: close() accepts it just for a body that runs up
    // to the close, and any other unfinished answer becomes Bad.
    if (!got || *got == 0) {
      state = reader.close();
    } else {
      state = reader.feed(ByteView(buffer.data(), *got));
    }
    // Stored on each pass because head_done() is false again once the reader is Bad; the flag then
    // tells the two failures apart. A 201 whose connection closes 40 bytes into a 100-byte body is
    // Broken, a close before any head is Unreachable.
    if (reader.head_done()) head_seen->store(true);
    if (state == HttpResponseReader::State::Done) break;
    if (state == HttpResponseReader::State::Bad) {
      co_return std::unexpected(reader.head_done() || head_seen->load() ? WhipHttpFailure::Broken : WhipHttpFailure::Unreachable);
    }
  }
  co_return std::move(reader);
}

namespace {

async::Task<void> send_whip_delete(WhipUrl resource, std::string token) {
  auto flag = std::make_shared<std::atomic<bool>>(false);
  auto task = whip_exchange(resource, std::nullopt, whip_request_text("DELETE", resource, token, ""), flag);
  // The limit covers the whole exchange, from connecting to the last byte of the answer.
  auto bounded = async::with_timeout(std::move(task), kWhipDeleteLimit);
  (void)co_await std::move(bounded);
}


}  // namespace

// Takes the URL and token by value, since the spawned task may run on after the caller has
// returned.
void delete_whip_resource(const async::Executor& executor, WhipUrl resource, std::string token) {
  async::spawn(executor, "whip delete", send_whip_delete(std::move(resource), std::move(token)));
}

}  // namespace corvalith::golive

// How fast the ingest's RTMP side reads a publisher's stream: the chunks of a
// 6 Mb/s clip's video and sound messages (as our RTMP client writes them, in
// 4,096-byte chunks) fed to a server session that has accepted the publish,
// in 64 KiB reads; and the chunk reader alone on the same bytes.
#include <benchmark/benchmark.h>

#include <variant>

#include "golive/rtmp/client_session.hpp"
#include "golive/rtmp/server_session.hpp"
#include "golive/testing/flv_file.hpp"

namespace {

using namespace corvalith::golive;
using namespace corvalith::golive::rtmp;

// A client and a server session wired to each other in memory, brought to
// the point where the client publishes.
struct Published {
  // The constructor replaces this first client. Keeping only .first drops the results create
  // returned with the session, and the exchange needs those.
  ClientSession client = ClientSession::create({.tc_url = "rtmp://127.0.0.1/live"}).value().first;
  ServerSession server = ServerSession::create({}).value().first;

  // Each take_client call here returns only when neither side has a packet left to pass on, so
  // every request goes out after the replies to the one before it: the opening packets first, then
  // the connect, then the publish.
  Published() {
    auto made = ClientSession::create({.tc_url = "rtmp://127.0.0.1/live"}).value();
    client = std::move(made.first);
    take_client(made.second);
    take_client(ClientResults{client.request_connection("live").value()});
    take_client(ClientResults{client.request_publishing("key").value()});
  }
  void to_server(const Bytes& bytes) { take_server(server.handle_input(bytes).value()); }
  // Calls itself with the results of accepting a connect or publish, because the reply to the
  // client is among them. This and take_client recurse into each other until a call yields no more
  // packets.
  void take_server(const ServerResults& results) {
    for (const auto& r : results) {
      if (const auto* p = std::get_if<OutboundPacket>(&r)) take_client(client.handle_input(p->bytes).value());
      const auto* e = std::get_if<ServerEvent>(&r);
      if (e == nullptr) continue;
      if (const auto* c = std::get_if<server_event::ConnectRequested>(e)) take_server(server.accept_request(c->request_id).value());
      if (const auto* p = std::get_if<server_event::PublishRequested>(e)) take_server(server.accept_request(p->request_id).value());
    }
  }
  // Only packets matter on this side. The client's events are passed over, since the constructor
  // makes its requests in a fixed order.
  void take_client(const ClientResults& results) {
    for (const auto& r : results) {
      if (const auto* p = std::get_if<OutboundPacket>(&r)) to_server(p->bytes);
    }
  }
};

const Bytes& media_bytes(ClientSession& client) {
  // Built once, by the client of whichever benchmark asks first; later callers get the same bytes
  // and their client writes nothing. The clip is therefore made outside the timed loops and both
  // benchmarks read identical input.
  static const Bytes bytes = [&client] {
    const auto tags = testing::read_flv_tags(
        testing::make_test_clip({.seconds = 3, .width = 1280, .height = 720, .fps = 30, .video_kbps = 6000}));
    Bytes out;
    for (const auto& t : tags) {
      // In FLV, tag type 9 is video and 8 is audio. Other tags, such as script data, are left out.
      if (t.type == 9) put_bytes(out, client.publish_video(t.timestamp, t.body).bytes);
      if (t.type == 8) put_bytes(out, client.publish_audio(t.timestamp, t.body).bytes);
    }
    return out;
  }();
  return bytes;
}

constexpr std::size_t kRead = 65536;

void BM_ServerSessionReadsAPublishedStream(benchmark::State& state) {
  Published p;
  const Bytes& bytes = media_bytes(p.client);
  std::size_t messages = 0;
  for (auto _ : state) {
    for (std::size_t at = 0; at < bytes.size(); at += kRead) {
      // The last read is shorter: 150,000 bytes would go in as 65,536, 65,536 and 18,928. Chunk
      // headers keep reads from lining up with chunks, so the session must carry a partial chunk
      // over to the next call.
      auto results = p.server.handle_input(ByteView(bytes).subspan(at, std::min(kRead, bytes.size() - at)));
      if (!results) {
        state.SkipWithError(results.error().text.c_str());
        return;
      }
      messages += results->size();
      benchmark::DoNotOptimize(results);
    }
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
  state.counters["results"] = benchmark::Counter(static_cast<double>(messages), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ServerSessionReadsAPublishedStream)->Unit(benchmark::kMillisecond);

void BM_ChunkReaderJoinsTheSameChunks(benchmark::State& state) {
  Published p;
  const Bytes& bytes = media_bytes(p.client);
  // This reader saw none of the exchange, so it is told the chunk size by hand; otherwise it would
  // assume RTMP's default of 128 bytes and split the messages wrongly.
  ChunkReader reader;
  (void)reader.set_chunk_size(4096);
  for (auto _ : state) {
    for (std::size_t at = 0; at < bytes.size(); at += kRead) {
      auto messages = reader.feed(ByteView(bytes).subspan(at, std::min(kRead, bytes.size() - at)));
      if (!messages) {
        state.SkipWithError(messages.error().what.c_str());
        return;
      }
      benchmark::DoNotOptimize(messages);
    }
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_ChunkReaderJoinsTheSameChunks)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

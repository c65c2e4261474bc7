/*
 * Carries one server-streaming gRPC call whose messages stay raw byte buffers, so no generated
 * stubs are needed. The order is `connect`, one `start`, `read` until it gives nothing, then
 * `finish` for the status. gRPC's synchronous interface blocks, so these steps run as jobs on the
 * blocking pool, and the handle and its jobs share one `State`. Dropping the handle cancels the
 * call, which wakes a job still waiting in it, and the last owner of the state cleans up.
 */
#include "youtube/stream/live_chat_call.hpp"

#include <grpcpp/grpcpp.h>
#include <grpcpp/support/byte_buffer.h>
#include <grpcpp/support/sync_stream.h>

#include <boost/url/parse.hpp>
#include <chrono>
#include <fstream>
#include <mutex>
#include <sstream>
#include <utility>
#include <vector>

#include "base/async/blocking.hpp"

namespace corvalith::youtube {

// Jobs hold their own `shared_ptr` to this, so it outlives a dropped handle while one is still
// running. A `ClientContext` serves a single call, which is why a state can be started only once.
// Members are destroyed in reverse order, so `reader` goes before the context and channel it uses.
struct LiveChatCall::State {
  std::shared_ptr<grpc::Channel> channel;
  grpc::ClientContext context;
  std::mutex mutex;  // over `reader` and `finished`, never across a wait
  std::unique_ptr<grpc::ClientReader<grpc::ByteBuffer>> reader;
  bool finished = false;

  // Null before `start` and after `finish`. The lock is released before the caller blocks on the
  // pointer, so `cancel` can get in during a long read.
  grpc::ClientReader<grpc::ByteBuffer>* open_reader() {
    std::lock_guard lock(mutex);
    return finished ? nullptr : reader.get();
  }
  // With no reader yet there is nothing to cancel; if a `start` job is still running, it holds the
  // state and the destructor below cancels later.
  void cancel() {
    std::lock_guard lock(mutex);
    if (reader && !finished) context.TryCancel();
  }

  ~State() {
    // A call dropped before its end is cancelled so its queue holds nothing.
    if (reader && !finished) {
      // No lock is needed, as no other owner is left. Cancelling comes first because `Finish`
      // waits for the final status, which an open stream might not send for a long time.
      context.TryCancel();
      (void)reader->Finish();
    }
  }
};

namespace {

// A file that can't be opened gives an empty string, not an error.
std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

struct Target {
  std::string host_port;
  bool tls = true;
};

// Gives `host:port` for gRPC, with 443 for https and 80 for http when no port is written. Other
// schemes and a missing host give nothing; a path is ignored.
std::optional<Target> target_of(const std::string& address) {
  auto url = boost::urls::parse_absolute_uri(address);
  if (!url || !url->has_authority() || url->host().empty()) return std::nullopt;
  Target t;
  if (url->scheme() == "https") {
    t.tls = true;
  } else if (url->scheme() == "http") {
    t.tls = false;
  } else {
    return std::nullopt;
  }
  const std::string port = url->has_port() ? std::string(url->port()) : (t.tls ? "443" : "80");
  t.host_port = std::string(url->encoded_host()) + ":" + port;
  return t;
}

}  // namespace

async::Task<std::expected<LiveChatCall, std::string>> LiveChatCall::connect(std::string address,
                                                                            std::string ca_bundle) {
  const auto target = target_of(address);
  if (!target) co_return std::unexpected(std::string("invalid URI"));
  auto job = [target = *target, ca_bundle = std::move(ca_bundle)]() -> std::shared_ptr<grpc::Channel> {
    grpc::ChannelArguments args;
    // A silent connection is pinged after 20 s and given up 10 s later, so a dead one ends a
    // waiting read after about 30 s.
    args.SetInt(GRPC_ARG_KEEPALIVE_TIME_MS, 20'000);
    args.SetInt(GRPC_ARG_KEEPALIVE_TIMEOUT_MS, 10'000);
    args.SetInt(GRPC_ARG_KEEPALIVE_PERMIT_WITHOUT_CALLS, 1);
    // 0 lifts gRPC's limit on pings sent without data. This call sends one request and then only
    // listens, so the limit would soon stop the pings.
    args.SetInt(GRPC_ARG_HTTP2_MAX_PINGS_WITHOUT_DATA, 0);
    std::shared_ptr<grpc::ChannelCredentials> credentials;
    if (target.tls) {
      grpc::SslCredentialsOptions ssl;
      if (!ca_bundle.empty()) ssl.pem_root_certs = read_file(ca_bundle);
      credentials = grpc::SslCredentials(ssl);
    } else {
      credentials = grpc::InsecureChannelCredentials();
    }
    auto channel = grpc::CreateCustomChannel(target.host_port, credentials, args);
    // Creating a channel doesn't connect it; waiting here makes an unreachable host fail in
    // `connect` and not later in the call.
    if (!channel->WaitForConnected(std::chrono::system_clock::now() + std::chrono::seconds(10))) return nullptr;
    return channel;
  };
  auto connected = co_await async::spawn_blocking(std::move(job));
  if (!connected || !*connected) co_return std::unexpected(std::string("transport error"));
  auto state = std::make_shared<State>();
  state->channel = std::move(*connected);
  co_return LiveChatCall(std::move(state));
}

async::Task<void> LiveChatCall::start(std::string request, std::optional<std::string> authorization) {
  auto job = [state = state_, request = std::move(request), authorization = std::move(authorization)] {
    // Metadata goes out when the reader is created, so it has to be added before that.
    if (authorization) state->context.AddMetadata("authorization", *authorization);
    // `RpcMethod` keeps the bare pointer, so the name needs a terminated string that stays alive.
    static const std::string method(kStreamListMethod);
    const grpc::internal::RpcMethod rpc(method.c_str(), grpc::internal::RpcMethod::SERVER_STREAMING,
                                        state->channel);
    grpc::Slice slice(request);
    const grpc::ByteBuffer message(&slice, 1);
    // Creating the reader sends the request and may block, so it happens outside the lock, which
    // covers only the hand-over.
    std::unique_ptr<grpc::ClientReader<grpc::ByteBuffer>> reader(
        grpc::internal::ClientReaderFactory<grpc::ByteBuffer>::Create(state->channel.get(), rpc, &state->context,
                                                                      message));
    std::lock_guard lock(state->mutex);
    state->reader = std::move(reader);
  };
  (void)co_await async::spawn_blocking(std::move(job));
}

async::Task<std::optional<std::string>> LiveChatCall::read() {
  auto job = [state = state_]() -> std::optional<std::string> {
    auto* reader = state->open_reader();
    if (reader == nullptr) return std::nullopt;
    grpc::ByteBuffer buffer;
    if (!reader->Read(&buffer)) return std::nullopt;
    std::vector<grpc::Slice> slices;
    if (!buffer.Dump(&slices).ok()) return std::string();
    std::string bytes;
    // A message may arrive in several slices; they are joined in order.
    for (const auto& s : slices) bytes.append(reinterpret_cast<const char*>(s.begin()), s.size());
    return bytes;
  };
  auto answer = co_await async::spawn_blocking(std::move(job));
  if (!answer) co_return std::nullopt;
  co_return std::move(*answer);
}

// Call it once `read` has given nothing, since `Finish` waits for the server's status. `finished`
// is set only afterwards, so a dropped handle can still cancel that wait. A second call finds no
// open reader and gets UNAVAILABLE.
async::Task<CallStatus> LiveChatCall::finish() {
  auto job = [state = state_]() -> CallStatus {
    auto* reader = state->open_reader();
    if (reader == nullptr) return {grpc::StatusCode::UNAVAILABLE, "the call never started"};
    const grpc::Status status = reader->Finish();
    std::lock_guard lock(state->mutex);
    state->finished = true;
    return {static_cast<int>(status.error_code()), status.error_message()};
  };
  auto answer = co_await async::spawn_blocking(std::move(job));
  if (!answer) co_return CallStatus{grpc::StatusCode::CANCELLED, "cancelled"};
  co_return std::move(*answer);
}

LiveChatCall::~LiveChatCall() {
  // A read still waiting on the pool ends at once; the state goes with it.
  if (state_) state_->cancel();
}

}  // namespace corvalith::youtube

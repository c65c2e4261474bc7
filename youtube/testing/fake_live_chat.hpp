// Tests only: a stand-in for YouTube's live-chat streaming service on
// 127.0.0.1 over gRPC with TLS (a certificate of the test's authority). Each
// call takes the next scripted answer: messages (raw bytes, so a test can
// send broken ones) and then a status, or a stream held open until the fake
// stops. Every call's request bytes and authorization are recorded.
#pragma once

#include <grpcpp/grpcpp.h>
#include <grpcpp/impl/rpc_service_method.h>
#include <grpcpp/support/method_handler.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "connector/testing/fake_platform.hpp"
#include "youtube/stream/live_chat_call.hpp"

namespace corvalith::youtube::testing {

struct FakeChatCall {
  std::vector<std::string> messages;  // each one answer's bytes
  int status = 0;                     // a gRPC status code; 0 ends cleanly
  std::string status_message;
  bool hold_open = false;  // after the messages, wait until the fake stops
  std::function<void()> before;  // runs on the service's thread before the messages
};

struct SeenChatCall {
  std::string request;
  std::optional<std::string> authorization;
};

class FakeLiveChat {
 public:
  explicit FakeLiveChat(const connector::testing::TestAuthority& ca) : service_(this) {
    grpc::SslServerCredentialsOptions tls;
    tls.pem_key_cert_pairs.push_back({ca.leaf_key_pem(), ca.leaf_pem()});
    grpc::ServerBuilder builder;
    // The client pings while idle, as YouTube allows.
    builder.AddChannelArgument(GRPC_ARG_KEEPALIVE_PERMIT_WITHOUT_CALLS, 1);
    builder.AddChannelArgument(GRPC_ARG_HTTP2_MIN_RECV_PING_INTERVAL_WITHOUT_DATA_MS, 1000);
    builder.AddChannelArgument(GRPC_ARG_HTTP2_MAX_PING_STRIKES, 0);
    builder.AddListeningPort("127.0.0.1:0", grpc::SslServerCredentials(tls), &port_);
    builder.RegisterService(&service_);
    server_ = builder.BuildAndStart();
  }
  ~FakeLiveChat() { stop(); }
  FakeLiveChat(const FakeLiveChat&) = delete;
  FakeLiveChat& operator=(const FakeLiveChat&) = delete;

  [[nodiscard]] std::string address() const { return "https://127.0.0.1:" + std::to_string(port_); }

  // Calls past the script are held open.
  void script(std::vector<FakeChatCall> calls) {
    std::lock_guard lock(mutex_);
    for (auto& c : calls) script_.push_back(std::move(c));
  }
  [[nodiscard]] std::vector<SeenChatCall> calls() const {
    std::lock_guard lock(mutex_);
    return seen_;
  }
  // Waits until `n` calls have come (bounded).
  bool wait_for_calls(std::size_t n, std::chrono::milliseconds limit = std::chrono::seconds(20)) const {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, limit, [&] { return seen_.size() >= n; });
  }
  void stop() {
    {
      std::lock_guard lock(mutex_);
      if (stopping_) return;
      stopping_ = true;
    }
    changed_.notify_all();
    if (server_) server_->Shutdown(std::chrono::system_clock::now() + std::chrono::seconds(2));
  }

 private:
  class Service : public grpc::Service {
   public:
    explicit Service(FakeLiveChat* fake) : fake_(fake) {
      AddMethod(new grpc::internal::RpcServiceMethod(
          method_.c_str(), grpc::internal::RpcMethod::SERVER_STREAMING,
          new grpc::internal::ServerStreamingHandler<Service, grpc::ByteBuffer, grpc::ByteBuffer>(
              [](Service* s, grpc::ServerContext* context, const grpc::ByteBuffer* request,
                 grpc::ServerWriter<grpc::ByteBuffer>* writer) { return s->fake_->answer(context, request, writer); },
              this)));
    }

   private:
    FakeLiveChat* fake_;
    std::string method_{kStreamListMethod};
  };

  static std::string bytes_of(const grpc::ByteBuffer& buffer) {
    std::vector<grpc::Slice> slices;
    std::string out;
    if (!buffer.Dump(&slices).ok()) return out;
    for (const auto& s : slices) out.append(reinterpret_cast<const char*>(s.begin()), s.size());
    return out;
  }

  grpc::Status answer(grpc::ServerContext* context, const grpc::ByteBuffer* request,
                      grpc::ServerWriter<grpc::ByteBuffer>* writer) {
    SeenChatCall seen{bytes_of(*request), std::nullopt};
    const auto& metadata = context->client_metadata();
    if (auto it = metadata.find("authorization"); it != metadata.end()) {
      seen.authorization = std::string(it->second.data(), it->second.size());
    }
    FakeChatCall call;
    call.hold_open = true;
    {
      std::lock_guard lock(mutex_);
      seen_.push_back(std::move(seen));
      if (!script_.empty()) {
        call = std::move(script_.front());
        script_.pop_front();
      }
    }
    changed_.notify_all();
    if (call.before) call.before();
    for (const auto& m : call.messages) {
      grpc::Slice slice(m);
      if (!writer->Write(grpc::ByteBuffer(&slice, 1))) return grpc::Status::CANCELLED;
    }
    if (call.hold_open) {
      std::unique_lock lock(mutex_);
      while (!stopping_ && !context->IsCancelled()) changed_.wait_for(lock, std::chrono::milliseconds(20));
      return grpc::Status::CANCELLED;
    }
    return grpc::Status(static_cast<grpc::StatusCode>(call.status), call.status_message);
  }

  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  std::deque<FakeChatCall> script_;
  std::vector<SeenChatCall> seen_;
  bool stopping_ = false;
  int port_ = 0;
  Service service_;
  std::unique_ptr<grpc::Server> server_;
};

}  // namespace corvalith::youtube::testing

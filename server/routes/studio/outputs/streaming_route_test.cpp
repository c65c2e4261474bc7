// POST and GET /studio/engine/stream on the real server at 127.0.0.1, called with curl,
// with a Studio host of the test's own that records what the engine asked of it.
#include "server/routes/studio/outputs/streaming_route.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/golive/live_flag.hpp"
#include "engine/golive/golive_state.hpp"
#include "engine/golive/ingest_address.hpp"
#include "store/secrets/secret_store.hpp"
#include "engine/studio_host/studio_host_slot.hpp"
#include "server/routes/core/core_routes_fixture.hpp"

namespace corvalith::server {
namespace {

// The local ingest as the go-live start-up leaves it, without its server.
void open_ingest(const engine::Engine& engine, const std::string& address, const std::string& key) {
  engine.golive().ingest_address.set(address);
  (void)engine.secrets().set(engine::kIngestKeyEntry, key);
}

// Streams when asked, or answers `refusal`; the recording follows as the settings say.
// The server's threads read it while the test runs: both sides go through `lock`.
class StreamingStudio final : public studio::StudioHost {
 public:
  // Runs f on this Studio under the lock and returns its result by value, so the list of calls
  // comes out as a copy. f must not call with or one of the methods that lock, because one thread
  // can't take a std::mutex twice.
  template <class F>
  auto with(F&& f) {
    std::lock_guard g(lock);
    return std::forward<F>(f)(*this);
  }
  std::mutex lock;
  // What the engine asked for, in order. A start is noted with its address and key, even when it
  // is then refused.
  std::vector<std::string> calls;
  std::optional<std::string> refusal;
  bool streaming = false;
  studio::StudioSettings profile = studio::studio_settings_default();

  std::string debug_form() const override { return "streaming Studio"; }
  studio::HostOutputFlags output_flags() const override { return {}; }
  std::optional<studio::HostOutputStats> output_stats() const override { return std::nullopt; }
  async::Task<void> stop_output_workers() override { co_return; }

  studio::HostTask<studio::StudioSettings> settings() override {
    // The guard lives in a coroutine that has no co_await, so the lock is never held across a
    // suspension. The other methods that lock do the same, and a co_await added to one of them
    // would break this.
    std::lock_guard g(lock);
    co_return profile;
  }
  studio::HostTask<json::Value> group_status() override {
    std::lock_guard g(lock);
    // A default json::Value is null, which is how GET comes to answer "null" while nothing
    // streams.
    co_return streaming ? json::Value{{"active", true}, {"error", nullptr}} : json::Value();
  }
  studio::HostTask<json::Value> start_stream(std::string server, std::string key,
                                             std::vector<ziroraraz::ExtraQuality>) override {
    std::lock_guard g(lock);
    calls.push_back("start " + server + " " + key);
    if (refusal) co_return std::unexpected(*refusal);
    streaming = true;
    co_return json::Value{{"active", true}, {"bytes", 0}};
  }
  studio::HostTask<json::Value> stop_stream() override {
    std::lock_guard g(lock);
    calls.push_back("stop");
    streaming = false;
    co_return json::Value();
  }
  studio::HostTask<json::Value> set_recording(bool on) override {
    std::lock_guard g(lock);
    calls.push_back(on ? "record" : "record off");
    // Recording always fails here, so a test can see what becomes of a stream whose recording
    // doesn't follow.
    co_return std::unexpected(std::string("The recordings folder /x can't be made: denied"));
  }
};

class StreamingRouteTest : public CoreRoutesTest {
 protected:
  // Shared with the engine once a test installs it, so the test can go on changing it and reading
  // its calls.
  std::shared_ptr<StreamingStudio> studio_ = std::make_shared<StreamingStudio>();
};

TEST_F(StreamingRouteTest, BodiesTheRouteRefusesBeforeTheEngine) {
  // curl is called by hand here to send a content type other than JSON. Its -w option puts the
  // status on a line of its own after the body, which is why the check looks for "\n415" at the
  // end.
  const auto typed = run_command("curl -s -o - -w '\\n%{http_code}' --max-time 5 -X POST -H " +
                                 shell_quoted("Authorization: Bearer " + session()) +
                                 " -H 'Content-Type: text/plain' --data-binary '{\"on\":true}' " +
                                 shell_quoted(base_ + "/api/v1/studio/engine/stream"))
                         .output;
  EXPECT_TRUE(typed.ends_with("\n415")) << typed;
  EXPECT_NE(typed.find("Send JSON with the header Content-Type: application/json."), std::string::npos) << typed;

  const auto missing = call("POST", "/studio/engine/stream", R"({"discard_delay":true})");
  EXPECT_EQ(missing.status, 400);
  EXPECT_EQ(code(missing), "invalid");
  EXPECT_TRUE(message(missing).starts_with("A field is missing or wrong: ")) << missing.text;
  const auto not_json = call("POST", "/studio/engine/stream", "{on");
  EXPECT_EQ(message(not_json), "The request isn't valid JSON.");

  // Without the desktop app the engine says where the Studio runs.
  const auto away = call("POST", "/studio/engine/stream", R"({"on":false,"discard_delay":true})");
  // This test installs no Studio host, so a sound body gets as far as the engine and comes back as
  // unavailable.
  EXPECT_EQ(away.status, 422);
  EXPECT_EQ(code(away), "studio_unavailable");
  EXPECT_EQ(code(call("GET", "/studio/engine/stream")), "studio_unavailable");
}

TEST_F(StreamingRouteTest, StartsIntoTheLocalIngestAndStops) {
  engine::set_studio_host(*engine_, studio_);
  // The host is there but the ingest isn't open yet, so the engine refuses the start before it
  // asks the Studio. The list of calls checked further down has no trace of this attempt.
  const auto off = call("POST", "/studio/engine/stream", R"({"on":true})");
  EXPECT_EQ(off.status, 422);
  EXPECT_EQ(code(off), "golive_off");
  EXPECT_EQ(message(off), "Corvalith's local stream server isn't running.");
  EXPECT_EQ(off.body["error"]["hint"], "Restart Corvalith and try again.");
  EXPECT_FALSE(engine_->studio_streaming().get());

  open_ingest(*engine_, "rtmp://127.0.0.1:1935/live", "sk_main");
  // Makes the engine ask for a recording along with the stream, which this Studio refuses.
  studio_->with([](StreamingStudio& s) { s.profile.record_when_streaming = true; });
  EXPECT_EQ(call("GET", "/studio/engine/stream").text, "null") << "nothing streams yet";
  // discard_delay is accepted with a start and has no effect there: the route looks at it only
  // when on is false.
  const auto started = call("POST", "/studio/engine/stream", R"({"on":true,"discard_delay":true})");
  ASSERT_EQ(started.status, 200) << started.text;
  const auto state = call("GET", "/studio/engine/stream");
  EXPECT_EQ(state.status, 200);
  EXPECT_EQ(state.body, json::Value({{"active", true}, {"error", nullptr}}));
  // The recording that didn't follow is a note beside the stream's own answer.
  EXPECT_EQ(started.body, json::Value({{"active", true},
                                       {"bytes", 0},
                                       {"also", "Part of what goes with the stream didn't start"},
                                       {"also_detail",
                                        "The recording didn't start: The recordings folder /x can't be made: denied"}}));
  EXPECT_TRUE(engine_->studio_streaming().get());

  // Already live: the running stream answers, and nothing follows a second time.
  const auto again = call("POST", "/studio/engine/stream", R"({"on":true})");
  EXPECT_EQ(again.status, 200);
  EXPECT_FALSE(again.body.contains("also")) << again.text;

  // With keep_recording set, the stop must leave the recording alone, so no "record off" may show
  // up in the list below.
  studio_->with([](StreamingStudio& s) { s.profile.keep_recording = true; });
  const auto stopped = call("POST", "/studio/engine/stream", R"({"on":false,"discard_delay":true})");
  EXPECT_EQ(stopped.status, 200);
  EXPECT_EQ(stopped.text, "null");
  EXPECT_FALSE(engine_->studio_streaming().get());
  // Four calls in all: the first start and its recording, then the second start, which reaches the
  // Studio but brings no second "record", and last the stop.
  EXPECT_EQ(studio_->with([](StreamingStudio& s) { return s.calls; }), (std::vector<std::string>{"start rtmp://127.0.0.1:1935/live sk_main", "record",
                                                      "start rtmp://127.0.0.1:1935/live sk_main", "stop"}));

  const std::string refusal = "Corvalith's own engine couldn't start: The server address is too long.";
  // The stream is off by now, so the next request is a first start again, and the Studio's own
  // sentence must come through unchanged as the message.
  studio_->with([&](StreamingStudio& s) { s.refusal = refusal; });
  const auto refused = call("POST", "/studio/engine/stream", R"({"on":true})");
  EXPECT_EQ(refused.status, 422);
  EXPECT_EQ(message(refused), refusal);
  EXPECT_FALSE(engine_->studio_streaming().get()) << "a failed first start lowers the flag again";
}

}  // namespace
}  // namespace corvalith::server

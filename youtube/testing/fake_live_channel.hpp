// Tests only: one channel's broadcasts and stream keys as YouTube's Data API
// serves them (liveBroadcasts list, insert, bind and update; liveStreams list
// and insert), in YouTube's wire format, for `FakeYoutube::on_api`. Made
// resources can be kept out of the lists for a while, as YouTube does.
#pragma once

#include <algorithm>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "base/json/json.hpp"
#include "connector/testing/fake_platform.hpp"

namespace corvalith::youtube::testing {

// Keeps the channel as plain JSON resources that a test seeds and reads back, while answer()
// lists, adds to and changes the same ones for the program. One mutex covers all of it, so a test
// can look in while requests are being answered.
class FakeLiveChannel {
 public:
  using FakeReply = connector::testing::FakeReply;
  using FakeRequest = connector::testing::FakeRequest;

  // A stream key with YouTube's four ingest addresses.
  static json::Value stream(const std::string& id, const std::string& title, const std::string& resolution = "variable",
                            const std::string& frame_rate = "variable") {
    // The stream name follows from the id, so stream "s1" has the key "key-s1" and a test can tell
    // which stream a key belongs to.
    return {{"kind", "youtube#liveStream"},
            {"id", id},
            {"snippet", {{"title", title}, {"isDefaultStream", false}}},
            {"cdn",
             {{"ingestionType", "rtmp"},
              {"resolution", resolution},
              {"frameRate", frame_rate},
              {"ingestionInfo",
               {{"streamName", "key-" + id},
                {"ingestionAddress", "rtmp://a.rtmp.youtube.com/live2"},
                {"backupIngestionAddress", "rtmp://b.rtmp.youtube.com/live2?backup=1"},
                {"rtmpsIngestionAddress", "rtmps://a.rtmps.youtube.com/live2"},
                {"rtmpsBackupIngestionAddress", "rtmps://b.rtmps.youtube.com/live2?backup=1"}}}}},
            {"status", {{"streamStatus", "ready"}}}};
  }
  // A broadcast in a life cycle state ("created", "ready", "live", "complete", ...).
  static json::Value broadcast(const std::string& id, const std::string& life_cycle,
                               std::optional<std::string> bound_stream = std::nullopt, bool auto_start = true) {
    // `auto_start` sets automatic stop as well. The snippet carries no liveChatId; a test that
    // needs one adds it to the returned value.
    json::Value b = {{"kind", "youtube#liveBroadcast"},
                     {"id", id},
                     {"snippet", {{"title", "Broadcast " + id}, {"isDefaultBroadcast", false}}},
                     {"status", {{"lifeCycleStatus", life_cycle}, {"privacyStatus", "public"}}},
                     {"contentDetails",
                      {{"enableAutoStart", auto_start},
                       {"enableAutoStop", auto_start},
                       {"monitorStream", {{"enableMonitorStream", true}, {"broadcastStreamDelayMs", 0}}}}}};
    // An unbound broadcast lacks both fields instead of holding nulls; the PUT branch of answer()
    // reads a missing boundStreamId as not bound.
    if (bound_stream) {
      b["contentDetails"]["boundStreamId"] = *bound_stream;
      b["contentDetails"]["boundStreamLastUpdateTimeMs"] = "2026-01-01T00:00:00Z";
    }
    return b;
  }

  void add_stream(json::Value s) {
    std::lock_guard lock(mutex_);
    // Seeded resources bypass keep_made(), so list_made(false) does not hide them.
    streams_.push_back(std::move(s));
  }
  void add_broadcast(json::Value b) {
    std::lock_guard lock(mutex_);
    broadcasts_.push_back(std::move(b));
  }
  // While false, what the program makes is answered but not listed.
  void list_made(bool on) {
    std::lock_guard lock(mutex_);
    // Looked at when a resource is made, not when it is listed: one made while this is false stays
    // out of the lists after it is true again.
    list_made_ = on;
  }
  // An answer for "METHOD /path" (below /youtube/v3) in place of the channel's.
  void fail(std::string method_path, FakeReply reply) {
    std::lock_guard lock(mutex_);
    // Stays in force for each later request with this key, and a second call with the same key
    // replaces the reply. The key has no query: "GET /liveBroadcasts" covers every
    // broadcastStatus.
    failures_[std::move(method_path)] = std::move(reply);
  }
  [[nodiscard]] std::vector<json::Value> streams() const {
    // Hands out a copy, so the caller can read it without the lock.
    std::lock_guard lock(mutex_);
    return streams_;
  }
  [[nodiscard]] std::vector<json::Value> broadcasts() const {
    std::lock_guard lock(mutex_);
    return broadcasts_;
  }

  FakeReply answer(const FakeRequest& r) {
    // Held for the whole answer, so making, storing and replying are one step. The private helpers
    // rely on it and take no lock; the public methods that lock must not be called from here.
    std::lock_guard lock(mutex_);
    std::string path = r.path();
    // "/youtube/v3/liveStreams" becomes "/liveStreams", the form the branches and the keys of
    // fail() use.
    if (path.starts_with(kBase)) path.erase(0, kBase.size());
    // Comes before the branches, so a request made to fail changes nothing and uses up no number.
    if (auto failing = failures_.find(r.method + " " + path); failing != failures_.end()) return failing->second;
    const auto body = r.body.empty() ? json::Value() : json::parse_value(r.body).value_or(json::Value());
    if (r.method == "GET" && path == "/liveStreams") return listing(streams_, std::nullopt, "youtube#liveStreamListResponse");
    if (r.method == "GET" && path == "/liveBroadcasts") {
      // Without a broadcastStatus in the query, broadcasts of each state are listed.
      return listing(broadcasts_, query_value(r, "broadcastStatus"), "youtube#liveBroadcastListResponse");
    }
    if (r.method == "POST" && path == "/liveStreams") {
      // Built by stream(), so a made key has ingest addresses like a seeded one. Streams and
      // broadcasts share the counter: after "made-s1" the next broadcast is "made-b2".
      json::Value made = stream("made-s" + std::to_string(++made_count_), body["snippet"]["title"].get<std::string>(),
                                body["cdn"]["resolution"].get<std::string>(), body["cdn"]["frameRate"].get<std::string>());
      // stream() fills in neither of these, so they are copied from the request.
      made["snippet"]["description"] = body["snippet"]["description"];
      made["contentDetails"] = body["contentDetails"];
      keep_made(streams_, made);
      return reply(made);
    }
    if (r.method == "POST" && path == "/liveBroadcasts") {
      // Starts from the body as sent, so broadcasts() shows a test exactly which settings the
      // program asked for; only kind, id and life cycle are set here.
      json::Value made = body;
      made["kind"] = "youtube#liveBroadcast";
      made["id"] = "made-b" + std::to_string(++made_count_);
      made["status"]["lifeCycleStatus"] = "created";
      keep_made(broadcasts_, made);
      return reply(made);
    }
    if (r.method == "POST" && path == "/liveBroadcasts/bind") {
      // Points into broadcasts_, so the changes below land in the stored broadcast and show in
      // later lists.
      json::Value* b = find(query_value(r, "id").value_or(""));
      if (b == nullptr) return FakeReply::json(404, R"({"error":{"code":404,"message":"Broadcast not found"}})");
      (*b)["contentDetails"]["boundStreamId"] = query_value(r, "streamId").value_or("");
      // Only a new broadcast moves on to "ready"; binding one that is already "live" leaves its
      // state alone.
      if ((*b)["status"]["lifeCycleStatus"] == "created") (*b)["status"]["lifeCycleStatus"] = "ready";
      return reply(*b);
    }
    if (r.method == "PUT" && path == "/liveBroadcasts") {
      json::Value* b = find(body["id"].get<std::string>());
      if (b == nullptr) return FakeReply::json(404, R"({"error":{"code":404,"message":"Broadcast not found"}})");
      // Read before contentDetails is replaced as a whole and put back afterwards; otherwise an
      // update that leaves out the stream would unbind it. Other parts of the body, such as
      // snippet, are ignored.
      const std::string bound = (*b)["contentDetails"].value("boundStreamId", "");
      (*b)["contentDetails"] = body["contentDetails"];
      if (!bound.empty()) (*b)["contentDetails"]["boundStreamId"] = bound;
      return reply(*b);
    }
    return FakeReply::json(404, R"({"error":{"code":404,"message":"Not Found"}})");
  }

 private:
  static constexpr std::string_view kBase = "/youtube/v3";

  // Walks the pairs between the "&" signs and returns the first value as it stands, without
  // percent-decoding. In "part=snippet&broadcastStatus=active" the second pair gives "active".
  static std::optional<std::string> query_value(const FakeRequest& r, std::string_view name) {
    const std::string q = r.query();
    std::size_t at = 0;
    while (at <= q.size()) {
      // For the last pair find() gives npos, which becomes the length; `at` then passes the end
      // and the loop stops.
      const auto end = std::min(q.find('&', at), q.size());
      const std::string_view pair(q.data() + at, end - at);
      // The "=" is part of the comparison, so a name does not match a longer one that starts with
      // it.
      if (pair.starts_with(std::string(name) + "=")) return std::string(pair.substr(name.size() + 1));
      at = end + 1;
    }
    return std::nullopt;
  }
  // Maps a broadcastStatus filter to the life cycle states it covers; any other filter value lets
  // everything through.
  static bool in_status(const json::Value& b, std::string_view status) {
    const std::string life = b["status"].value("lifeCycleStatus", "");
    if (status == "active") return life == "live" || life == "liveStarting" || life == "testing" || life == "testStarting";
    if (status == "upcoming") return life == "created" || life == "ready";
    if (status == "completed") return life == "complete";
    return true;
  }
  // Puts all matches on one page in stored order: maxResults is not applied and no next page is
  // announced.
  FakeReply listing(const std::vector<json::Value>& all, std::optional<std::string> status, std::string_view kind) {
    json::Value items = json::Value::array();
    for (const auto& item : all) {
      if (hidden_.contains(item["id"].get<std::string>())) continue;
      if (status && !in_status(item, *status)) continue;
      items.push_back(item);
    }
    // Braced lists are evaluated from left to right, so the size is taken before `items` is moved
    // away.
    return reply({{"kind", kind}, {"pageInfo", {{"totalResults", items.size()}}},
                  {"items", std::move(items)}});
  }
  void keep_made(std::vector<json::Value>& into, const json::Value& made) {
    // The resource is stored either way, so find() still reaches a hidden broadcast and it can be
    // bound or updated.
    if (!list_made_) hidden_.insert(made["id"].get<std::string>());
    into.push_back(made);
  }
  // The pointer holds only until broadcasts_ grows, so it must not be kept beyond the request.
  json::Value* find(const std::string& id) {
    for (auto& b : broadcasts_) {
      if (b["id"] == id) return &b;
    }
    return nullptr;
  }
  static FakeReply reply(const json::Value& v) { return FakeReply::json(200, json::value_to_text(v)); }

  // Mutable so that the const readers can lock it.
  mutable std::mutex mutex_;
  std::vector<json::Value> streams_;
  std::vector<json::Value> broadcasts_;
  std::set<std::string> hidden_;
  bool list_made_ = true;
  int made_count_ = 0;
  std::map<std::string, FakeReply> failures_;
};

}  // namespace corvalith::youtube::testing

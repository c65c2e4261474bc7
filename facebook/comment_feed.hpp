// The only source of Facebook audience events: one task per connected Page
// that finds the Page's live video, reads its top-level comments page by page
// every 4 s, and pushes each comment it has not delivered before (the last
// 2000 ids are remembered) onto the engine's event queue as a chat message,
// waiting for room rather than dropping any. It reports only a needed sign-in.
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "base/async/queue.hpp"
#include "base/async/task.hpp"
#include "core/model/event.hpp"
#include "facebook/graph.hpp"

namespace corvalith::facebook {

struct FeedTiming {
  std::chrono::milliseconds poll_every{4'000};
  std::chrono::milliseconds idle_wait{20'000};
  std::chrono::milliseconds live_check_every{60'000};
  std::chrono::milliseconds max_slow_down_wait{900'000};
};

class SeenComments {
 public:
  static constexpr std::size_t kCapacity = 2000;
  // True when the id is new.
  bool insert(const std::string& id);
  void clear();

 private:
  std::deque<std::string> queue_;
  std::unordered_set<std::string> lookup_;
};

struct LiveComment {
  std::string id;
  std::string message;
  std::string from_name = "Someone";
  std::optional<std::string> from_id;
  std::optional<std::string> picture_url;
  std::int64_t created_at_ms = 0;
};

// "2024-01-15T10:20:30+0000" into Unix ms; none without a "T" or numbers.
[[nodiscard]] std::optional<std::int64_t> parse_created_time(std::string_view text);
[[nodiscard]] std::optional<LiveComment> comment_from_json(const json::Value& element, std::int64_t now_ms);
[[nodiscard]] core::Event comment_event(const LiveComment& comment, std::string_view page_id);

struct CommentPage {
  std::vector<LiveComment> comments;
  std::optional<std::string> next;
};
[[nodiscard]] async::Task<std::expected<CommentPage, GraphError>> live_comments(const Graph& graph, std::string video_id,
                                                                              std::optional<std::string> after);

async::Task<void> run_facebook_comment_feed(std::shared_ptr<const Graph> graph, async::QueueSender<core::Event> events,
                                            FeedTiming timing = {});

}  // namespace corvalith::facebook

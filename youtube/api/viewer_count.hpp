// The two numbers the audience features poll again and again: the viewers
// of the channel's live broadcasts and its subscriber total. Both spare the
// daily quota: the active broadcast list is trusted for five minutes while
// it keeps giving viewers, and nothing is asked while the quota pause runs.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/async/task.hpp"
#include "base/json/value.hpp"
#include "connector/connector.hpp"
#include "youtube/youtube_api.hpp"

namespace corvalith::youtube {

struct ViewerSum {
  bool found = false;
  std::uint64_t total = 0;
  bool operator==(const ViewerSum&) const = default;
};

// The live viewers of one `/videos` answer; ended broadcasts are skipped.
[[nodiscard]] ViewerSum read_concurrent_viewers(const json::Value& answer);
// The subscriber count of a channel's statistics; none when hidden or unreadable.
[[nodiscard]] std::optional<core::total_answer::Count> read_subscriber_total(const json::Value& statistics);

// The viewers of these videos, asked 50 ids at a time.
[[nodiscard]] async::Task<std::expected<ViewerSum, YoutubeError>> sum_live_viewers(Api& api,
                                                                                  std::vector<std::string> ids);

[[nodiscard]] connector::Op<std::optional<std::uint64_t>> youtube_viewer_count(std::shared_ptr<Api> api);
[[nodiscard]] connector::Op<core::TotalAnswer> youtube_channel_totals(std::shared_ptr<Api> api,
                                                                     connector::TotalKind kind);

}  // namespace corvalith::youtube

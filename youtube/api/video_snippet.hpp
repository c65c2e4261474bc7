// The video behind a YouTube broadcast: stream info (title, category, tags,
// language, description) on every broadcast the program streams to, and
// chapters in the description of one video. The video's snippet is read,
// changed and sent back whole, so members the caller did not give keep their
// current values.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/async/task.hpp"
#include "connector/connector.hpp"
#include "youtube/youtube_api.hpp"

namespace corvalith::youtube {

// The description with its chapter block (a "Chapters:" line followed by
// "0:00 ..." lines) replaced by the new chapters, which always stand last.
[[nodiscard]] std::string chapters_into_description(std::string_view description, std::string_view chapters);

// The members given, written into the snippet; their names in a fixed order.
[[nodiscard]] std::vector<std::string> apply_stream_info(json::Value& snippet, const core::StreamInfo& info);
// The names of the members written, the same on every broadcast edited.
[[nodiscard]] async::Task<std::expected<std::vector<std::string>, YoutubeError>> set_youtube_stream_info(
    Api& api, core::StreamInfo info);

[[nodiscard]] connector::Op<void> youtube_add_chapters(std::shared_ptr<Api> api, std::string video_id,
                                                     std::string chapters);

}  // namespace corvalith::youtube

// Chapters in the description of a YouTube video: the video's snippet is
// read, changed and sent back whole, so members the caller did not give keep
// their current values.
#pragma once

#include <string>
#include <string_view>

#include "base/async/task.hpp"
#include "connector/connector.hpp"
#include "youtube/youtube_api.hpp"

namespace corvalith::youtube {

// The description with its chapter block (a "Chapters:" line followed by
// "0:00 ..." lines) replaced by the new chapters, which always stand last.
[[nodiscard]] std::string chapters_into_description(std::string_view description, std::string_view chapters);

[[nodiscard]] connector::Op<void> youtube_add_chapters(std::shared_ptr<Api> api, std::string video_id,
                                                     std::string chapters);

}  // namespace corvalith::youtube

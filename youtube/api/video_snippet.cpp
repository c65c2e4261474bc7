/*
 * Changes a video's snippet in three steps: `read_snippet` fetches it and strips what can't be
 * sent back, the caller edits members, and `write_snippet` puts the whole object.
 * `youtube_add_chapters` does this for the description of one video, `set_youtube_stream_info` for
 * every broadcast that `broadcasts_to_edit` names. Length limits are checked before the write, so
 * a text that is too long changes nothing.
 */
#include "youtube/api/video_snippet.hpp"

#include <array>
#include <utility>

#include "base/text/utf8.hpp"
#include "base/text/whitespace.hpp"
#include "connector/answer_reading.hpp"
#include "core/show/stream_info.hpp"
#include "youtube/api/going_live.hpp"

namespace corvalith::youtube {

namespace {

constexpr std::size_t kLongestDescription = 5000;
constexpr std::size_t kLongestTitle = 100;
constexpr std::string_view kDefaultCategory = "20";  // Gaming
// The `0:00 ` is part of the match, so a "Chapters:" heading followed by other text isn't taken
// for a chapter block.
constexpr std::string_view kBlockStart = "Chapters:\n0:00 ";
// Members YouTube fills itself; sending them back is refused.
constexpr std::array<std::string_view, 6> kReadOnly = {"publishedAt", "channelId", "thumbnails",
                                                       "channelTitle", "liveBroadcastContent", "localized"};

// "12:30 Title": digits and colons, at least one colon, before the first space.
bool chapter_line(std::string_view line) {
  const auto space = line.find(' ');
  // A blank line or a bare `12:30` has no space and so ends the block.
  if (space == std::string_view::npos || space == 0) return false;
  const auto stamp = line.substr(0, space);
  if (stamp.find(':') == std::string_view::npos) return false;
  for (const char c : stamp) {
    if (c != ':' && (c < '0' || c > '9')) return false;
  }
  return true;
}

std::size_t block_start(std::string_view d) {
  // A match in the middle of a line, as in "My Chapters:", is passed over and the search goes on
  // one character later.
  for (std::size_t at = d.find(kBlockStart); at != std::string_view::npos; at = d.find(kBlockStart, at + 1)) {
    if (at == 0 || d[at - 1] == '\n') return at;
  }
  return std::string_view::npos;
}

}  // namespace

// Takes the first chapter block out, joins the text before and after it, and appends the new
// block. "Hi", a block and "Bye" become "Hi", "Bye" and the new block, with a blank line between
// each.
std::string chapters_into_description(std::string_view description, std::string_view chapters) {
  std::string_view head = description;
  std::string_view tail;
  if (const auto start = block_start(description); start != std::string_view::npos) {
    std::size_t at = description.find('\n', start);  // the "Chapters:" line belongs to the block
    at = at == std::string_view::npos ? description.size() : at + 1;
    while (at < description.size()) {
      const auto nl = description.find('\n', at);
      // `end` lies past the newline, or at the end of the text for a last line without one, so the
      // loop moves forward each time.
      const auto end = nl == std::string_view::npos ? description.size() : nl + 1;
      if (!chapter_line(description.substr(at, end - at))) break;
      at = end;
    }
    head = description.substr(0, start);
    tail = description.substr(at);
  }
  std::string out;
  // Trimming keeps blank lines from piling up when chapters are replaced again and again. An empty
  // part adds no separator, so a description that held only chapters starts with the new block.
  for (const auto part : {base::trim(head), base::trim(tail)}) {
    if (part.empty()) continue;
    out.append(part);
    out.append("\n\n");
  }
  out.append("Chapters:\n");
  out.append(base::trim_end(chapters));
  return out;
}

namespace {

// `video_id` is held by reference across the await, so the caller must keep it alive and unmoved
// until this task is done.
async::Task<std::expected<json::Value, YoutubeError>> read_snippet(Api& api, const std::string& video_id,
                                                                  std::string_view not_found) {
  auto reading = api.send_api_request("GET", "/videos", {{"part", "snippet"}, {"id", video_id}}, std::nullopt);
  auto answer = co_await std::move(reading);
  if (!answer) co_return std::unexpected(std::move(answer.error()));
  const json::Value* found = connector::find_at(*answer, "/items/0/snippet");
  // Members are written into the snippet below: anything but an object is no video.
  if (found == nullptr || !found->is_object()) co_return std::unexpected(YoutubeError::Unexpected{std::string(not_found)});
  json::Value snippet = *found;
  for (const auto name : kReadOnly) snippet.erase(std::string(name));
  co_return snippet;
}

async::Task<std::expected<void, YoutubeError>> write_snippet(Api& api, std::string video_id, json::Value snippet) {
  // YouTube's video update needs a category in the snippet; one that was read or set before is
  // left alone.
  if (!snippet.contains("categoryId")) snippet["categoryId"] = std::string(kDefaultCategory);
  json::Value body = {{"id", std::move(video_id)}, {"snippet", std::move(snippet)}};
  auto writing = api.send_api_request("PUT", "/videos", {{"part", "snippet"}}, std::move(body));
  auto written = co_await std::move(writing);
  if (!written) co_return std::unexpected(std::move(written.error()));
  co_return std::expected<void, YoutubeError>{};
}

}  // namespace

// The shared pointer and the strings are held by value, so they last through both requests.
connector::Op<void> youtube_add_chapters(std::shared_ptr<Api> api, std::string video_id, std::string chapters) {
  auto reading = read_snippet(*api, video_id, "the stream's video wasn't found");
  auto snippet = co_await std::move(reading);
  if (!snippet) co_return std::unexpected(connector_error_from_youtube(std::move(snippet.error())));
  const auto current = connector::text_at(*snippet, "/description").value_or("");
  std::string description = chapters_into_description(current, chapters);
  // The joined text is measured, in characters rather than bytes; exactly 5000 still passes.
  if (base::count_chars(description) > kLongestDescription) {
    co_return std::unexpected(connector_error_from_youtube(YoutubeError::Refused{
        "the description would pass YouTube's " + std::to_string(kLongestDescription) + " characters with the chapters"}));
  }
  (*snippet)["description"] = std::move(description);
  auto writing = write_snippet(*api, std::move(video_id), std::move(*snippet));
  if (auto written = co_await std::move(writing); !written) {
    co_return std::unexpected(connector_error_from_youtube(std::move(written.error())));
  }
  co_return connector::Result<void>{};
}

std::vector<std::string> apply_stream_info(json::Value& snippet, const core::StreamInfo& info) {
  std::vector<std::string> applied;
  if (info.title) {
    snippet["title"] = *info.title;
    applied.emplace_back("title");
  }
  if (info.category) {
    // An explicit YouTube id goes first; without one the id is derived from the category's name.
    snippet["categoryId"] = info.category->ids.youtube ? *info.category->ids.youtube
                                                       : core::youtube_category_for(info.category->name);
    applied.emplace_back("category");
  }
  if (info.tags) {
    snippet["tags"] = *info.tags;
    applied.emplace_back("tags");
  }
  if (info.language) {
    // The one language given stands for both the texts and the spoken audio.
    snippet["defaultLanguage"] = *info.language;
    snippet["defaultAudioLanguage"] = *info.language;
    applied.emplace_back("language");
  }
  if (info.description) {
    snippet["description"] = *info.description;
    applied.emplace_back("description");
  }
  return applied;
}

async::Task<std::expected<std::vector<std::string>, YoutubeError>> set_youtube_stream_info(Api& api,
                                                                                         core::StreamInfo info) {
  // Checked before any request, so a title that is too long leaves all the broadcasts untouched.
  if (info.title && base::count_chars(*info.title) > kLongestTitle) {
    co_return std::unexpected(
        YoutubeError::Refused{"YouTube titles are " + std::to_string(kLongestTitle) + " characters at most"});
  }
  // With nothing to change, no request is sent and the list of names is empty.
  if (!info.title && !info.category && !info.tags && !info.language && !info.description) {
    co_return std::vector<std::string>{};
  }
  auto finding = broadcasts_to_edit(api);
  auto ids = co_await std::move(finding);
  if (!ids) co_return std::unexpected(std::move(ids.error()));
  std::vector<std::string> applied;
  // Main broadcast first: a failure leaves the vertical one as it was.
  for (auto& id : *ids) {
    auto reading = read_snippet(api, id, "the broadcast's video wasn't found");
    auto snippet = co_await std::move(reading);
    if (!snippet) co_return std::unexpected(std::move(snippet.error()));
    // Overwritten on each round: the same `info` gives the same names every time. With no
    // broadcasts to edit, the list stays empty.
    applied = apply_stream_info(*snippet, info);
    // The id can be moved only now, since `read_snippet` was using it by reference.
    auto writing = write_snippet(api, std::move(id), std::move(*snippet));
    if (auto written = co_await std::move(writing); !written) co_return std::unexpected(std::move(written.error()));
  }
  co_return applied;
}

}  // namespace corvalith::youtube

#include "youtube/api/video_snippet.hpp"

#include <array>
#include <utility>

#include "base/text/whitespace.hpp"
#include "connector/answer_reading.hpp"

namespace corvalith::youtube {

namespace {

constexpr std::size_t kLongestDescription = 5000;
constexpr std::string_view kBlockStart = "Chapters:\n0:00 ";
// Members YouTube fills itself; sending them back is refused.
constexpr std::array<std::string_view, 6> kReadOnly = {"publishedAt", "channelId", "thumbnails",
                                                       "channelTitle", "liveBroadcastContent", "localized"};

// "12:30 Title": digits and colons, at least one colon, before the first space.
bool chapter_line(std::string_view line) {
  const auto space = line.find(' ');
  if (space == std::string_view::npos || space == 0) return false;
  const auto stamp = line.substr(0, space);
  if (stamp.find(':') == std::string_view::npos) return false;
  for (const char c : stamp) {
    if (c != ':' && (c < '0' || c > '9')) return false;
  }
  return true;
}

std::size_t block_start(std::string_view d) {
  for (std::size_t at = d.find(kBlockStart); at != std::string_view::npos; at = d.find(kBlockStart, at + 1)) {
    if (at == 0 || d[at - 1] == '\n') return at;
  }
  return std::string_view::npos;
}

std::size_t characters(std::string_view text) {
  std::size_t n = 0;
  for (const char c : text) {
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++n;
  }
  return n;
}

}  // namespace

std::string chapters_into_description(std::string_view description, std::string_view chapters) {
  std::string_view head = description;
  std::string_view tail;
  if (const auto start = block_start(description); start != std::string_view::npos) {
    std::size_t at = description.find('\n', start);  // the "Chapters:" line belongs to the block
    at = at == std::string_view::npos ? description.size() : at + 1;
    while (at < description.size()) {
      const auto nl = description.find('\n', at);
      const auto end = nl == std::string_view::npos ? description.size() : nl + 1;
      if (!chapter_line(description.substr(at, end - at))) break;
      at = end;
    }
    head = description.substr(0, start);
    tail = description.substr(at);
  }
  std::string out;
  for (const auto part : {base::trim(head), base::trim(tail)}) {
    if (part.empty()) continue;
    out.append(part);
    out.append("\n\n");
  }
  out.append("Chapters:\n");
  out.append(base::trim_end(chapters));
  return out;
}

connector::Op<void> youtube_add_chapters(std::shared_ptr<Api> api, std::string video_id, std::string chapters) {
  auto reading = api->send_api_request("GET", "/videos", {{"part", "snippet"}, {"id", video_id}}, std::nullopt);
  auto answer = co_await std::move(reading);
  if (!answer) co_return std::unexpected(connector_error_from_youtube(std::move(answer.error())));
  const json::Value* found = connector::find_at(*answer, "/items/0/snippet");
  if (found == nullptr) {
    co_return std::unexpected(connector_error_from_youtube(YoutubeError::Unexpected{"the stream's video wasn't found"}));
  }
  json::Value snippet = *found;
  if (snippet.is_object()) {
    for (const auto name : kReadOnly) snippet.erase(std::string(name));
  }
  const auto current = connector::text_at(snippet, "/description").value_or("");
  std::string description = chapters_into_description(current, chapters);
  if (characters(description) > kLongestDescription) {
    co_return std::unexpected(connector_error_from_youtube(YoutubeError::Refused{
        "the description would pass YouTube's " + std::to_string(kLongestDescription) + " characters with the chapters"}));
  }
  if (!snippet.is_object()) {
    co_return std::unexpected(connector_error_from_youtube(YoutubeError::Unexpected{"the stream's video wasn't found"}));
  }
  snippet["description"] = std::move(description);
  if (!snippet.contains("categoryId")) snippet["categoryId"] = "20";
  json::Value body = {{"id", std::move(video_id)}, {"snippet", std::move(snippet)}};
  auto writing = api->send_api_request("PUT", "/videos", {{"part", "snippet"}}, std::move(body));
  auto written = co_await std::move(writing);
  if (!written) co_return std::unexpected(connector_error_from_youtube(std::move(written.error())));
  co_return connector::Result<void>{};
}

}  // namespace corvalith::youtube

// Video uploads over YouTube's resumable protocol: one request opens the
// session and hands over the details, then the file goes up in chunks of
// 8 MiB to the session's address. A lost or passing failure asks the
// session what it holds and goes on from there; waits double, counters
// limit the retries, and each way of giving up says what happened. The
// session's address gets the token only when it is YouTube's own.
#pragma once

#include <chrono>
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "base/async/task.hpp"
#include "base/json/value.hpp"
#include "connector/connector.hpp"
#include "connector/http/http_client.hpp"
#include "youtube/youtube_api.hpp"

namespace corvalith::youtube {

inline constexpr std::uint64_t kUploadChunkBytes = 8'388'608;  // 8 MiB

namespace upload_status {
struct Resume { std::uint64_t offset = 0; bool operator==(const Resume&) const = default; };
struct Done { std::string video_id; bool operator==(const Done&) const = default; };
struct NeedsSignIn { bool operator==(const NeedsSignIn&) const = default; };
struct Gone { bool operator==(const Gone&) const = default; };
struct Transient { bool operator==(const Transient&) const = default; };
}  // namespace upload_status

// What the session says it holds.
using UploadStatus = std::variant<upload_status::Resume, upload_status::Done, upload_status::NeedsSignIn,
                                  upload_status::Gone, upload_status::Transient>;

struct UploadOptions {
  std::uint64_t chunk_bytes = kUploadChunkBytes;
  // The waits between retries (2, 4, 8, 16 s); none: the runtime's timer.
  std::function<async::Task<void>(std::chrono::milliseconds)> wait;
};

// The session's details: snippet (title, description, tags, categoryId when
// given) and status (privacy, made for kids).
[[nodiscard]] json::Value video_upload_body(const connector::VideoUpload& upload);
// "public" and "unlisted" exactly; anything else is private.
[[nodiscard]] std::string_view upload_privacy(std::string_view privacy) noexcept;
// 30 s and one more per whole 128 KiB of the chunk, the added part at most 570 s.
[[nodiscard]] std::chrono::seconds chunk_upload_limit(std::uint64_t chunk_bytes) noexcept;
// The last byte a Range header names: the digits after its last "-",
// trimmed, one optional "+", saturating at 64 bits; none for anything else.
[[nodiscard]] std::optional<std::uint64_t> range_last_byte(std::optional<std::string_view> header);

// HTTPS on the default port without user info, on Google's API domain or
// YouTube's, or else on the Data API base address's own origin.
[[nodiscard]] bool is_trusted_upload_address(std::string_view address, std::string_view api_base);

[[nodiscard]] async::Task<std::expected<std::string, YoutubeError>> start_upload_session(
    Api& api, const connector::VideoUpload& upload, std::uint64_t total);
[[nodiscard]] async::Task<UploadStatus> query_upload_status(const connector::http::Client& http, std::string session,
                                                            std::string token, std::uint64_t total);
// The new video's id.
[[nodiscard]] async::Task<std::expected<std::string, YoutubeError>> run_resumable_upload(
    Api& api, const connector::VideoUpload& upload, connector::UploadSource& source,
    const connector::UploadProgress& progress, UploadOptions options = {});

[[nodiscard]] connector::Op<std::string> youtube_upload_video(std::shared_ptr<Api> api,
                                                             std::shared_ptr<connector::UploadSource> source,
                                                             connector::VideoUpload upload,
                                                             connector::UploadProgress progress);

}  // namespace corvalith::youtube

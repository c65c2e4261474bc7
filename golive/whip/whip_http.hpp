// The HTTP side of WHIP: one request on a connection of its own (TLS for
// https://, the server's certificate and name checked), the answer read whole
// within its limits, and the background DELETE of a session's resource.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "base/async/runtime.hpp"
#include "base/async/task.hpp"
#include "golive/direct/whip_address.hpp"
#include "golive/net/socket_address.hpp"
#include "golive/whip/http_response.hpp"

namespace corvalith::golive {

inline constexpr auto kWhipDeleteLimit = std::chrono::seconds(3);

// Broken: the answer began and then broke off or made no sense.
enum class WhipHttpFailure : std::uint8_t { Unreachable, Broken };

// Whether a value can stand in a header line as it is.
[[nodiscard]] bool header_safe(std::string_view value);
// Visible ASCII (and tabs and spaces) only.
[[nodiscard]] bool printable_ascii(std::string_view value);

// POST (with the SDP body) or DELETE; the token as a bearer token when not empty.
[[nodiscard]] std::string whip_request_text(std::string_view method, const WhipUrl& url, std::string_view token,
                                            std::string_view body);

// Connects to `server` (or the URL's host when none), sends the request and
// reads the answer; `head_seen` turns true once the answer's head is whole.
async::Task<std::expected<HttpResponseReader, WhipHttpFailure>> whip_exchange(WhipUrl url,
                                                                             std::optional<SocketAddress> server,
                                                                             std::string request,
                                                                             std::shared_ptr<std::atomic<bool>> head_seen);

// Deletes a session resource in a task of its own, giving up after 3 s; the
// answer and any failure are dropped unread.
void delete_whip_resource(const async::Executor& executor, WhipUrl resource, std::string token);

}  // namespace corvalith::golive

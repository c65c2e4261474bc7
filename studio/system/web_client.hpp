// The Studio's web fetcher, which the media engine's web text sources read through:
// one shared HTTP client for the process (5 s a request, 4 s to connect, the user
// agent "Corvalith/4.1.1", at most two redirects and only to http or https), put
// into the engine's fetcher slot once, before the engine first starts.
#pragma once

#include <expected>
#include <string>
#include <string_view>

namespace corvalith::studio {

// The body of a 2xx answer, or a sentence for the user.
[[nodiscard]] std::expected<std::string, std::string> web_fetcher(const std::string& address);
// Only the first call does anything.
void install_web_fetcher();

// An answer larger than this is refused rather than held.
inline constexpr std::size_t kLargestWebAnswer = 1 << 20;

}  // namespace corvalith::studio

// The web text source: a value read from a web address on a timer, picked out of
// the answer by a path, framed by a template and drawn as text. Only http and https
// addresses are read, through a fetcher the program installs.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "ziroraraz/graph/source_spec.hpp"
#include "ziroraraz/source/picture_feed.hpp"
#include "ziroraraz/sources/text_picture.hpp"

namespace corvalith::ziroraraz {

// Address → body text or a failure message for the user.
using WebFetcher = std::function<std::expected<std::string, std::string>(const std::string& address)>;

void install_web_fetcher(WebFetcher fetcher);
[[nodiscard]] std::expected<std::string, std::string> fetch_web_text(const std::string& address);
[[nodiscard]] std::optional<std::string> extract_web_value(std::string_view body, std::string_view path);
[[nodiscard]] std::string apply_web_template(std::string_view words, std::string_view value);

struct WebTextResult {
  std::optional<std::string> text;
  std::optional<std::string> error;
  std::uint64_t at_ms = 0;
};
// Success: the value and no error; failure: the last value kept and the message.
void record_web_text_result(const std::string& address, const std::string& path,
                            const std::expected<std::string, std::string>& outcome, std::uint64_t at_ms);
[[nodiscard]] std::optional<WebTextResult> web_text_result(const std::string& address, const std::string& path);

// A fetcher that reads only http and https (redirects too), gives up after `limit`
// and refuses answers over `most_bytes`.
[[nodiscard]] WebFetcher bounded_web_fetcher(std::chrono::milliseconds limit = std::chrono::seconds(10),
                                             std::size_t most_bytes = 1 << 20);

// The source's worker: one reading every `every_s` seconds (5 to 3,600).
void run_web_text(const spec::WebText& spec, std::shared_ptr<TextRenderer> renderer,
                  std::shared_ptr<PictureSlot> slot, std::shared_ptr<std::atomic<bool>> stop);
[[nodiscard]] std::shared_ptr<PictureFeed> web_text_feed(const spec::WebText& spec,
                                                         std::shared_ptr<TextRenderer> renderer);

}  // namespace corvalith::ziroraraz

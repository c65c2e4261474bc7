// Reading one HTTP/1.1 answer without I/O, for the WHIP exchange: the status
// line, the header fields (names lower-cased) and the body by its length, in
// chunks, or up to the close. The head and the body are bounded: a server
// can't make us hold more than 16 KiB of head or 1 MiB of body.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "golive/wire/bytes.hpp"

namespace corvalith::golive {

inline constexpr std::size_t kHttpHeadLimit = 16 * 1024;
inline constexpr std::size_t kHttpBodyLimit = 1024 * 1024;

class HttpResponseReader {
 public:
  enum class State : std::uint8_t { Head, Body, Done, Bad };

  // Takes what arrived; the state after it.
  State feed(ByteView bytes);
  // The peer closed: a body read up to the close is complete then.
  State close();

  [[nodiscard]] State state() const { return state_; }
  [[nodiscard]] bool head_done() const { return state_ == State::Body || state_ == State::Done; }
  [[nodiscard]] unsigned status() const { return status_; }
  [[nodiscard]] const std::string* header(std::string_view lower_name) const;
  [[nodiscard]] const std::string& body() const { return body_; }

 private:
  bool parse_head(std::string_view head);
  void take_body();

  State state_ = State::Head;
  std::string buffer_;
  unsigned status_ = 0;
  std::vector<std::pair<std::string, std::string>> headers_;
  std::optional<std::size_t> length_;
  bool chunked_ = false;
  bool until_close_ = false;
  std::string body_;
};

// "404 Not Found"; "<unknown status code>" in place of a phrase it has none for.
[[nodiscard]] std::string http_status_text(unsigned status);

}  // namespace corvalith::golive

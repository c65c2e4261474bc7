/*
 * Parses one HTTP/1.x answer from bytes handed over in pieces of whatever size. feed() gathers
 * them in buffer_ until the blank line after the head, has parse_head() read the status and fields
 * and settle how the body ends, then lets take_body() move body bytes out of buffer_. State goes
 * from Head to Body to Done, or to Bad, and neither Done nor Bad is left again. The caller reports
 * the end of the connection through close(), which matters for bodies that have no stated length.
 */
#include "golive/whip/http_response.hpp"

#include <algorithm>
#include <charconv>

#include <fmt/format.h>

namespace corvalith::golive {
namespace {

// Changes A to Z only and ignores the locale, as field names are ASCII: 'A' is 65 and becomes 97,
// 'a'. Other bytes pass unchanged.
std::string lower(std::string_view t) {
  std::string out(t);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  }
  return out;
}

// Returns a view into the caller's text, not a copy; a value of blanks alone comes back empty.
std::string_view trim_blanks(std::string_view t) {
  while (!t.empty() && (t.front() == ' ' || t.front() == '\t')) t.remove_prefix(1);
  while (!t.empty() && (t.back() == ' ' || t.back() == '\t')) t.remove_suffix(1);
  return t;
}

}  // namespace

// Expects the name already in lower case, since parse_head() stores names that way. With a
// repeated field the first one wins; the pointer refers into headers_ and must not outlive the
// reader.
const std::string* HttpResponseReader::header(std::string_view lower_name) const {
  for (const auto& [name, value] : headers_) {
    if (name == lower_name) return &value;
  }
  return nullptr;
}

// Gets the head without its closing blank line, so the last line has no CRLF after it; that is why
// a missing CRLF means "up to the end" here and in the loop below.
bool HttpResponseReader::parse_head(std::string_view head) {
  const auto first_end = head.find("\r\n");
  const std::string_view status_line = head.substr(0, first_end);
  // The shortest line accepted is 12 characters, "HTTP/1.1 200": the space sits at index 8 and the
  // code at 9 to 11. The reason phrase may be missing.
  if (!status_line.starts_with("HTTP/1.") || status_line.size() < 12 || status_line[8] != ' ') return false;
  const std::string_view code = status_line.substr(9, 3);
  const auto [p, ec] = std::from_chars(code.data(), code.data() + 3, status_);
  // Comparing p with the end refuses a code such as "20x", where from_chars stops after two digits
  // without an error.
  if (ec != std::errc() || p != code.data() + 3 || status_ < 100 || status_ > 999) return false;
  std::string_view rest = first_end == std::string_view::npos ? std::string_view() : head.substr(first_end + 2);
  while (!rest.empty()) {
    const auto end = rest.find("\r\n");
    const std::string_view line = rest.substr(0, end);
    rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 2);
    const auto colon = line.find(':');
    if (colon == std::string_view::npos || colon == 0) return false;
    headers_.emplace_back(lower(line.substr(0, colon)), std::string(trim_blanks(line.substr(colon + 1))));
  }
  // Chunked coding is looked at before Content-Length, so when both fields are there the length is
  // ignored.
  if (const auto* te = header("transfer-encoding"); te && lower(*te).find("chunked") != std::string::npos) {
    chunked_ = true;
  } else if (const auto* cl = header("content-length")) {
    std::size_t n = 0;
    const auto [q, e] = std::from_chars(cl->data(), cl->data() + cl->size(), n);
    // The whole value must be one number: "12" passes, while "12, 12" or an empty value is
    // refused, as is a length above the body limit.
    if (e != std::errc() || q != cl->data() + cl->size() || n > kHttpBodyLimit) return false;
    length_ = n;
  } else if (status_ == 204 || status_ == 304 || status_ < 200) {
    length_ = 0;
  } else {
    until_close_ = true;
  }
  return true;
}

void HttpResponseReader::take_body() {
  // A length of 0 reaches Done on the first call, without waiting for more bytes. body_ never
  // grows past *length_, so the subtraction can't wrap.
  if (length_) {
    const auto n = std::min(*length_ - body_.size(), buffer_.size());
    body_.append(buffer_, 0, n);
    buffer_.erase(0, n);
    if (body_.size() == *length_) state_ = State::Done;
    return;
  }
  // There is no end to detect here: the state stays Body until close() makes it Done, or the limit
  // makes it Bad.
  if (until_close_) {
    body_ += buffer_;
    buffer_.clear();
    if (body_.size() > kHttpBodyLimit) state_ = State::Bad;
    return;
  }
  // Chunked: size line, data, CRLF; a zero size ends it (trailers skipped).
  for (;;) {
    const auto line_end = buffer_.find("\r\n");
    if (line_end == std::string::npos) {
      // An unfinished size line may not pile up past 1024 bytes.
      if (buffer_.size() > 1024) state_ = State::Bad;
      return;
    }
    std::size_t size = 0;
    // The size is hexadecimal, and parsing stops at the first other character, so "1a;x=y" gives
    // 26. Comparing with the room left, not adding to body_.size(), keeps a huge size from
    // overflowing the sum.
    const auto [p, ec] = std::from_chars(buffer_.data(), buffer_.data() + line_end, size, 16);
    if (ec != std::errc() || p == buffer_.data() || size > kHttpBodyLimit - body_.size()) {
      state_ = State::Bad;
      return;
    }
    if (size == 0) {
      state_ = State::Done;
      return;
    }
    // A chunk is taken only when it is whole, its CRLF included: "5\r\nhello\r\n" needs 1 + 2 + 5
    // + 2 = 10 bytes. Until then buffer_ stays untouched and the size line is parsed again on the
    // next call.
    if (buffer_.size() < line_end + 2 + size + 2) return;
    body_.append(buffer_, line_end + 2, size);
    buffer_.erase(0, line_end + 2 + size + 2);
  }
}

HttpResponseReader::State HttpResponseReader::feed(ByteView bytes) {
  if (state_ == State::Done || state_ == State::Bad) return state_;
  buffer_.append(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  if (state_ == State::Head) {
    // The search covers the whole buffer, because the four-byte end mark may be split between two
    // reads.
    const auto end = buffer_.find("\r\n\r\n");
    if (end == std::string::npos) {
      if (buffer_.size() > kHttpHeadLimit) state_ = State::Bad;
      return state_;
    }
    if (end > kHttpHeadLimit || !parse_head(std::string_view(buffer_).substr(0, end))) {
      state_ = State::Bad;
      return state_;
    }
    // What follows the blank line is already body, so take_body() runs in this same call; an
    // answer that came in one read can finish at once.
    buffer_.erase(0, end + 4);
    state_ = State::Body;
  }
  take_body();
  return state_;
}

HttpResponseReader::State HttpResponseReader::close() {
  // This has to come before the next check, which would otherwise turn a body read up to the close
  // into Bad.
  if (state_ == State::Body && until_close_) state_ = State::Done;
  if (state_ == State::Head || state_ == State::Body) state_ = State::Bad;
  return state_;
}

// Keeps the number in the text either way, so 599, which the table lacks, still shows as "599
// <unknown status code>".
std::string http_status_text(unsigned status) {
  static constexpr std::pair<unsigned, std::string_view> kPhrases[] = {
      {100, "Continue"}, {101, "Switching Protocols"}, {200, "OK"}, {201, "Created"}, {202, "Accepted"},
      {203, "Non Authoritative Information"}, {204, "No Content"}, {205, "Reset Content"}, {206, "Partial Content"},
      {300, "Multiple Choices"}, {301, "Moved Permanently"}, {302, "Found"}, {303, "See Other"},
      {304, "Not Modified"}, {307, "Temporary Redirect"}, {308, "Permanent Redirect"}, {400, "Bad Request"},
      {401, "Unauthorized"}, {402, "Payment Required"}, {403, "Forbidden"}, {404, "Not Found"},
      {405, "Method Not Allowed"}, {406, "Not Acceptable"}, {407, "Proxy Authentication Required"},
      {408, "Request Timeout"}, {409, "Conflict"}, {410, "Gone"}, {411, "Length Required"},
      {412, "Precondition Failed"}, {413, "Payload Too Large"}, {414, "URI Too Long"},
      {415, "Unsupported Media Type"}, {416, "Range Not Satisfiable"}, {417, "Expectation Failed"},
      {418, "I'm a teapot"}, {421, "Misdirected Request"}, {422, "Unprocessable Entity"}, {423, "Locked"},
      {424, "Failed Dependency"}, {426, "Upgrade Required"}, {428, "Precondition Required"},
      {429, "Too Many Requests"}, {431, "Request Header Fields Too Large"}, {451, "Unavailable For Legal Reasons"},
      {500, "Internal Server Error"}, {501, "Not Implemented"}, {502, "Bad Gateway"}, {503, "Service Unavailable"},
      {504, "Gateway Timeout"}, {505, "HTTP Version Not Supported"}, {506, "Variant Also Negotiates"},
      {507, "Insufficient Storage"}, {508, "Loop Detected"}, {510, "Not Extended"},
      {511, "Network Authentication Required"}};
  for (const auto& [code, phrase] : kPhrases) {
    if (code == status) return fmt::format("{} {}", status, phrase);
  }
  return fmt::format("{} <unknown status code>", status);
}

}  // namespace corvalith::golive

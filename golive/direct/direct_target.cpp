/*
 * Takes a destination's address apart and reads single settings out of the result.
 * parse_direct_target cuts the text into host, port and an ordered list of options, duplicates
 * included; the option readers search that list, and the first entry of a name decides. A
 * malformed address, SRT mode or signed number gives an Invalid error, whereas latency, key length
 * and local port fall back to a default without one. The parser accepts any scheme: telling the
 * kinds apart is left to direct_kind_of, which works on the raw text.
 */
#include "golive/direct/direct_target.hpp"

#include <algorithm>
#include <limits>

#include "base/text/ascii.hpp"
#include "base/text/decimal.hpp"
#include "base/text/split.hpp"
#include "base/text/utf8.hpp"
#include "base/text/whitespace.hpp"

namespace corvalith::golive {
namespace {

constexpr auto kDefaultLatency = std::chrono::milliseconds(120);
constexpr auto kMinLatency = std::chrono::milliseconds(20);
constexpr auto kMaxLatency = std::chrono::seconds(8);

// The reason completes a sentence, so it starts with a verb and has no full stop.
LinkError bad_address(std::string_view reason) {
  return {LinkErrorKind::Invalid, "The address " + std::string(reason) + "."};
}

// Gives -1 for anything but a hex digit, which keeps a bad character distinct from the digit 0.
int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Collects raw bytes first and repairs the UTF-8 only at the end, because one letter can span
// several escapes: %C3%A9 is valid only as a pair. A "+" stays a plus and doesn't become a space.
std::string percent_decode(std::string_view v) {
  std::string bytes;
  for (std::size_t i = 0; i < v.size(); ++i) {
    // Both digits must lie inside the text. A cut-off "%4" at the end fails this test and is
    // copied as it stands.
    if (v[i] == '%' && i + 2 < v.size()) {
      const int hi = hex_value(v[i + 1]);
      const int lo = hex_value(v[i + 2]);
      if (hi >= 0 && lo >= 0) {
        bytes.push_back(static_cast<char>(hi * 16 + lo));
        // Skips the two digits; the loop's own step skips the percent sign.
        i += 2;
        continue;
      }
    }
    bytes.push_back(v[i]);
  }
  return base::to_valid_utf8(bytes);
}

}  // namespace

// Drops one plus at most, so "++5" fails the digit test, as does any minus.
std::optional<std::uint64_t> parse_plus_decimal(std::string_view text) {
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty() || !base::is_ascii_digits(text)) return std::nullopt;
  std::uint64_t v = 0;
  for (const char c : text) {
    const auto d = static_cast<std::uint64_t>(c - '0');
    // Tests before multiplying, as the product could wrap around. With v at 1844674407370955161 a
    // next digit of 5 still fits, giving the largest 64-bit value, and a 6 is turned down.
    if (v > (std::numeric_limits<std::uint64_t>::max() - d) / 10) return std::nullopt;
    v = v * 10 + d;
  }
  return v;
}

std::optional<QueryOption> next_query_option(std::vector<std::string_view>& pieces) {
  while (!pieces.empty()) {
    const std::string_view piece = pieces.front();
    // The piece is a view of the query text, not of the vector, so it stays valid after the erase.
    pieces.erase(pieces.begin());
    if (piece.empty()) continue;
    const std::size_t eq = piece.find('=');
    const std::string_view name = piece.substr(0, eq);
    // Only the first "=" separates, so "a=b=c" has the value "b=c". The name is lower-cased but
    // not percent-decoded.
    const std::string_view value = eq == std::string_view::npos ? std::string_view() : piece.substr(eq + 1);
    return QueryOption{base::ascii_lower(name), percent_decode(value)};
  }
  return std::nullopt;
}

std::expected<DirectTarget, LinkError> parse_direct_target(std::string_view address) {
  const std::string_view trimmed = base::trim(address);
  const std::size_t scheme_end = trimmed.find("://");
  if (scheme_end == std::string_view::npos) return std::unexpected(bad_address("needs srt:// or rist://"));
  const std::string_view rest = trimmed.substr(scheme_end + 3);
  // The query is cut off before the port is looked for, so a colon or slash inside an option can't
  // be taken for part of the host.
  const std::size_t q = rest.find('?');
  std::string_view authority = rest.substr(0, q);
  const std::string_view query = q == std::string_view::npos ? std::string_view() : rest.substr(q + 1);
  while (!authority.empty() && authority.back() == '/') authority.remove_suffix(1);
  // The last colon marks the port, which lets an IPv6 host do without brackets: 2001:db8::1:9000
  // splits into 2001:db8::1 and 9000.
  const std::size_t colon = authority.rfind(':');
  if (colon == std::string_view::npos) return std::unexpected(bad_address("needs a port (host:port)"));
  const auto port = parse_plus_decimal(authority.substr(colon + 1));
  // The range is tested before the cast to 16 bits, where 65536 would turn into 0. Port 0 passes
  // here and is turned down at the end.
  if (!port || *port > 65535) return std::unexpected(bad_address("has a port that isn't a number"));
  std::string_view host = authority.substr(0, colon);
  while (!host.empty() && host.front() == '[') host.remove_prefix(1);
  while (!host.empty() && host.back() == ']') host.remove_suffix(1);
  DirectTarget t;
  t.host = std::string(host);
  t.port = static_cast<std::uint16_t>(*port);
  auto pieces = base::split_on(query, '&');
  while (auto option = next_query_option(pieces)) t.options.push_back(std::move(*option));
  // Any mode entry counts here, not just the first, so "mode=caller&mode=listener" permits an
  // empty host too.
  const bool listener = std::any_of(t.options.begin(), t.options.end(), [](const QueryOption& o) {
    return o.first == "mode" && base::eq_ignore_ascii_case(o.second, "listener");
  });
  if (t.port == 0 || (t.host.empty() && !listener)) return std::unexpected(bad_address("needs a host and a port"));
  return t;
}

// The pointer leads into the target's own options and is valid only while the target lives and its
// list is unchanged.
const std::string* query_option(const DirectTarget& t, std::string_view name) {
  for (const auto& [k, v] : t.options) {
    if (k == name) return &v;
  }
  return nullptr;
}

// Looks no further than the first entry: "x=&x=5" gives null.
const std::string* query_option_set(const DirectTarget& t, std::string_view name) {
  const std::string* v = query_option(t, name);
  return v && !v->empty() ? v : nullptr;
}

std::expected<std::optional<std::int64_t>, LinkError> query_number_option(const std::vector<QueryOption>& options,
                                                                          std::string_view name) {
  for (const auto& [k, v] : options) {
    if (k != name) continue;
    if (v.empty()) return std::optional<std::int64_t>{};
    std::string_view text = v;
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
      negative = text.front() == '-';
      text.remove_prefix(1);
    }
    // parse_plus_decimal would accept a plus of its own, so a second sign, as in "-+5", has to be
    // stopped here.
    const auto magnitude = text.empty() || text.front() == '+' ? std::nullopt : parse_plus_decimal(text);
    // A signed 64-bit number reaches one further below zero than above it: 2^63 is allowed only
    // with a minus.
    const std::uint64_t limit = negative ? std::uint64_t{1} << 63 : (std::uint64_t{1} << 63) - 1;
    if (!magnitude || *magnitude > limit) {
      return std::unexpected(LinkError{LinkErrorKind::Invalid, "SRT's " + std::string(name) + " is a number."});
    }
    // The magnitude 2^63 has no positive signed counterpart to negate, so the smallest value is
    // returned directly.
    if (negative)
      return std::optional<std::int64_t>(*magnitude == limit ? std::numeric_limits<std::int64_t>::min()
                                                             : -static_cast<std::int64_t>(*magnitude));
    return std::optional<std::int64_t>(static_cast<std::int64_t>(*magnitude));
  }
  return std::optional<std::int64_t>{};
}

std::expected<SrtMode, LinkError> parse_srt_mode(const DirectTarget& t) {
  const std::string* mode = query_option(t, "mode");
  if (mode == nullptr || mode->empty()) return SrtMode::Caller;
  const std::string m = base::ascii_lower(*mode);
  if (m == "caller") return SrtMode::Caller;
  if (m == "listener") return SrtMode::Listener;
  if (m == "rendezvous") return SrtMode::Rendezvous;
  return std::unexpected(LinkError{LinkErrorKind::Invalid, "An SRT mode is caller, listener or rendezvous."});
}

std::string address_text(const DirectTarget& t) { return t.host + ":" + std::to_string(t.port); }

std::chrono::microseconds srt_latency_option(const DirectTarget& t) {
  const std::string* v = query_option(t, "latency");
  const auto us = v ? parse_plus_decimal(*v) : std::nullopt;
  // A number too large for the signed cast gives the default of 120 ms, not the upper limit.
  if (!us || *us > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) return kDefaultLatency;
  // The option counts microseconds, so latency=120 means 0.12 ms and is raised to 20 ms.
  return std::clamp(std::chrono::microseconds(static_cast<std::int64_t>(*us)), std::chrono::microseconds(kMinLatency),
                    std::chrono::microseconds(kMaxLatency));
}

int srt_key_length(const DirectTarget& t) {
  const std::string* v = query_option(t, "pbkeylen");
  const auto n = v ? parse_plus_decimal(*v) : std::nullopt;
  if (n && (*n == 16 || *n == 24 || *n == 32)) return static_cast<int>(*n);
  return 16;
}

// Only the upper bound is tested, so localport=0 is returned as 0 and doesn't fall back to the
// destination's port.
std::uint16_t srt_local_port(const DirectTarget& t) {
  const std::string* v = query_option(t, "localport");
  const auto n = v ? parse_plus_decimal(*v) : std::nullopt;
  if (n && *n <= 65535) return static_cast<std::uint16_t>(*n);
  return t.port;
}

std::vector<std::string> split_link_names(std::string_view value) {
  std::vector<std::string> out;
  for (const auto piece : base::split_on(value, ',')) {
    const auto name = base::trim(piece);
    if (!name.empty()) out.emplace_back(name);
  }
  return out;
}

std::vector<std::optional<std::string>> parse_via_links(const DirectTarget& t) {
  std::vector<std::optional<std::string>> out;
  if (const std::string* via = query_option(t, "via")) {
    for (auto& name : split_link_names(*via)) out.emplace_back(std::move(name));
  }
  // The list is never empty, so a caller looping over it has at least one link to use.
  if (out.empty()) out.emplace_back(std::nullopt);
  return out;
}

bool is_srtla_address(std::string_view address) {
  return base::ascii_lower(base::trim(address)).starts_with("srtla://");
}

std::optional<DirectKind> direct_kind_of(std::string_view address) {
  const std::string a = base::ascii_lower(base::trim(address));
  if (a.empty()) return std::nullopt;
  if (a.starts_with("srt://") || a.starts_with("srtla://")) return DirectKind::Srt;
  if (a.starts_with("rist://")) return DirectKind::Rist;
  if (a.starts_with("https://")) return DirectKind::Whip;
  for (const std::string_view local : {"http://127.0.0.1", "http://localhost", "http://[::1]"}) {
    if (a.starts_with(local) && (a.size() == local.size() || a[local.size()] == '/' || a[local.size()] == ':')) {
      return DirectKind::Whip;
    }
  }
  return std::nullopt;
}

std::string_view direct_kind_name(DirectKind kind) {
  switch (kind) {
    case DirectKind::Srt:
      return "srt";
    case DirectKind::Rist:
      return "rist";
    case DirectKind::Whip:
      // Leaves the switch for the final return, so the function has a value on every path.
      break;
  }
  return "whip";
}

}  // namespace corvalith::golive

/*
 * Checks the address and options of a direct destination before it is used and words the refusals
 * for the person who typed them. check_direct_options picks the rules by kind, and the SRT path
 * goes on to the mode and bandwidth checks. The bandwidth and listener functions also return what
 * they worked out, so a caller gets the value from the same code that judged it. The last function
 * serves a later moment, turning a failed connection's text into a message.
 */
#include "golive/direct/direct_checks.hpp"

#include "base/text/utf8.hpp"
#include "base/text/whitespace.hpp"
#include "golive/direct/rist_options.hpp"
#include "golive/direct/whip_address.hpp"

namespace corvalith::golive {
namespace {

LinkError invalid(std::string text) { return {LinkErrorKind::Invalid, std::move(text)}; }

// Stops at the first problem, so the order decides which message is shown when several options are
// wrong.
std::expected<void, LinkError> check_srt(const DirectDestination& d) {
  auto t = parse_direct_target(d.address);
  if (!t) return std::unexpected(t.error());
  // The length is judged only when a passphrase is set; leaving it out is allowed.
  if (const std::string* p = query_option_set(*t, "passphrase")) {
    const std::size_t n = base::count_chars(*p);
    if (n < 10 || n > 79) return std::unexpected(invalid("An SRT passphrase is 10 to 79 letters long."));
  }
  auto mode = parse_srt_mode(*t);
  if (!mode) return std::unexpected(mode.error());
  // A listener binds to a local address, so a host name is refused. An empty host passes and means
  // all addresses, as in require_ip_listener.
  if (*mode == SrtMode::Listener && !t->host.empty() && !parse_ip(t->host)) {
    return std::unexpected(invalid("An SRT listener's host is an IP address here."));
  }
  if (is_srtla_address(d.address) && *mode != SrtMode::Caller) {
    return std::unexpected(invalid("SRTLA calls the receiver: leave mode= out."));
  }
  // Only the verdict matters here; the limit it worked out is dropped.
  if (auto bw = check_srt_bandwidth_options(*t); !bw) return std::unexpected(bw.error());
  return {};
}

}  // namespace

std::expected<void, LinkError> check_direct_options(const DirectDestination& d) {
  switch (d.kind) {
    case DirectKind::Srt:
      return check_srt(d);
    case DirectKind::Rist: {
      auto t = parse_direct_target(d.address);
      if (!t) return std::unexpected(t.error());
      // The RIST check reports plain text, which is wrapped so that all kinds give the same error
      // type.
      if (auto ok = check_rist_options(d.key, *t); !ok) return std::unexpected(invalid(ok.error()));
      return {};
    }
    case DirectKind::Whip:
      if (auto url = check_whip_address(d.address); !url) return std::unexpected(url.error());
      return {};
  }
  return {};
}

// Chooses one limit in a fixed order: a positive maxbw, then maxbw=-1 for unlimited, then a
// positive inputbw with its overhead. With inputbw=500000 and oheadbw=10 the result is
// Input{500000, 10}; adding maxbw=800000 makes it Max{800000}. An empty result means that no limit
// was asked for.
std::expected<std::optional<SrtBandwidth>, LinkError> check_srt_bandwidth_options(const DirectTarget& t) {
  auto overhead = query_number_option(t.options, "oheadbw");
  if (!overhead) return std::unexpected(overhead.error());
  // The overhead defaults to 25 percent and its range is checked even when maxbw wins and the
  // figure goes unused.
  const std::int64_t pct = overhead->value_or(25);
  if (pct < 5 || pct > 100) return std::unexpected(invalid("SRT's oheadbw is 5 to 100 percent."));
  auto max = query_number_option(t.options, "maxbw");
  if (!max) return std::unexpected(max.error());
  auto input = query_number_option(t.options, "inputbw");
  if (!input) return std::unexpected(input.error());
  if (*max && **max > 0) return std::optional<SrtBandwidth>(srt_bandwidth::Max{**max});
  if (*max && **max == -1) return std::optional<SrtBandwidth>(srt_bandwidth::Unlimited{});
  if (*input && **input > 0) return std::optional<SrtBandwidth>(srt_bandwidth::Input{**input, pct});
  // Also reached with maxbw=0 and no positive inputbw, which counts the same as giving neither.
  return std::optional<SrtBandwidth>{};
}

std::expected<SocketAddress, LinkError> require_ip_listener(const DirectTarget& t) {
  // An empty host listens on every IPv4 address of the machine.
  if (t.host.empty()) return SocketAddress{IpAddress::v4(0, 0, 0, 0), t.port};
  if (const auto ip = parse_ip(t.host)) return SocketAddress{*ip, t.port};
  return std::unexpected(invalid("An SRT listener's host is an IP address here."));
}

// Sorts the failure by words in the error text, matching case exactly. "Connection refused" means
// that nothing was listening and counts as unreachable, while "ejected" means that the other side
// answered and turned the stream away.
LinkError describe_srt_refusal(std::string_view label, std::string_view error, bool passphrase_given) {
  const std::string_view reason = base::trim(error);
  const std::string l(label);
  const bool ejected = reason.find("ejected") != std::string_view::npos;
  // A text with both words counts as ejected, which is why that is looked up first. An empty text
  // is treated as no answer.
  if (reason.empty() || (reason.find("refused") != std::string_view::npos && !ejected)) {
    return {LinkErrorKind::Unreachable, l + " (nothing answered there)"};
  }
  if (ejected && passphrase_given) {
    return {LinkErrorKind::Refused, l + " refused the connection: check the passphrase and the stream id."};
  }
  // No passphrase was given, so the message also suggests that one may be needed.
  if (ejected) {
    return {LinkErrorKind::Refused,
            l + " refused the connection: check the stream id (the key), and whether it wants a passphrase."};
  }
  return {LinkErrorKind::Refused, l + " refused the SRT connection (" + std::string(reason) + ")."};
}

}  // namespace corvalith::golive

/*
 * Decides which addresses a WHIP stream may use and splits them into the parts a request needs.
 * Both entry points end in check_whip_address, so an address resolved from a server's answer meets
 * the same rule as one typed by the user: https anywhere, plain http only to this computer.
 */
#include "golive/direct/whip_address.hpp"

#include <boost/url/parse.hpp>
#include <boost/url/url.hpp>

#include "base/text/ascii.hpp"
#include "base/text/whitespace.hpp"
#include "golive/net/socket_address.hpp"

namespace corvalith::golive {
namespace {

namespace urls = boost::urls;

bool is_this_computer(std::string_view host) {
  if (base::eq_ignore_ascii_case(host, "localhost")) return true;
  while (!host.empty() && host.front() == '[') host.remove_prefix(1);
  while (!host.empty() && host.back() == ']') host.remove_suffix(1);
  if (const auto v4 = parse_ipv4(host)) return v4->bytes[0] == 127;
  if (const auto v6 = parse_ipv6(host)) return v6->loopback();
  return false;
}

std::optional<WhipUrl> from_url(const urls::url_view& u) {
  const std::string scheme = base::ascii_lower(std::string(u.scheme()));
  if (scheme.empty() || !u.has_authority() || u.encoded_host().empty()) return std::nullopt;
  WhipUrl w;
  w.text = std::string(u.buffer());
  w.https = scheme == "https";
  w.host = base::ascii_lower(std::string(u.encoded_host_and_port().substr(0, u.encoded_host().size())));
  if (u.has_port()) {
    if (u.port().empty()) {
      w.port.reset();
    } else if (u.port_number() == 0 && u.port() != "0") {
      // port_number() gives 0 for a number that doesn't fit in 16 bits, so port 70000 is refused
      // here, while a literal 0 is kept.
      return std::nullopt;
    } else {
      w.port = u.port_number();
    }
  }
  w.target = std::string(u.encoded_target());
  if (w.target.empty() || w.target.front() != '/') w.target = "/" + w.target;
  if (scheme != "http" && scheme != "https") w.host.clear();
  return w;
}

}  // namespace

std::expected<WhipUrl, LinkError> check_whip_address(std::string_view address) {
  const auto parsed = urls::parse_absolute_uri(base::trim(address));
  const auto w = parsed ? from_url(*parsed) : std::nullopt;
  if (!w) return std::unexpected(LinkError{LinkErrorKind::Invalid, "The WHIP address isn't a web address."});
  const std::string scheme = base::ascii_lower(std::string(parsed->scheme()));
  if (scheme == "https" || (scheme == "http" && is_this_computer(w->host))) return *w;
  return std::unexpected(
      LinkError{LinkErrorKind::Invalid, "A WHIP address is https:// (plain http:// only on this computer)."});
}

std::optional<WhipUrl> resolve_whip_reference(const WhipUrl& base, std::string_view reference) {
  // Parsed again from the stored text, since a relative reference needs the whole base address and
  // WhipUrl holds only strings.
  const auto base_url = urls::parse_absolute_uri(base.text);
  const auto ref = urls::parse_uri_reference(reference);
  if (!base_url || !ref) return std::nullopt;
  urls::url out;
  if (!urls::resolve(*base_url, *ref, out)) return std::nullopt;
  // The resource is deleted with the bearer token: never over plain http to another computer.
  auto checked = check_whip_address(std::string_view(out.buffer()));
  if (!checked) return std::nullopt;
  return *checked;
}

}  // namespace corvalith::golive

/*
 * Turns the raw text of paths and queries into typed values, or into the error a route answers
 * with. A query is split and decoded into pairs, then kept by name in a map, and the query readers
 * look their parameter up there. Results come back as std::expected, so a handler can pass the
 * error on unchanged. The later functions word the answers to failed uploads and refuse callers
 * who aren't at this computer. Nothing here keeps state between calls.
 */
#include "server/http/route_params.hpp"

#include <boost/url/pct_string_view.hpp>

#include <algorithm>

#include "base/json/codec.hpp"
#include "base/overload.hpp"
#include "base/text/ascii.hpp"
#include "base/text/decimal.hpp"
#include "base/text/utf8.hpp"
#include "base/text/whitespace.hpp"

namespace corvalith::server {

namespace {

ApiError invalid(std::string message, std::optional<std::string> hint = std::nullopt) {
  return api_error(400, "invalid", std::move(message), std::move(hint));
}

std::string quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

// Null means the name is absent; a name with an empty value gives a pointer to an empty string,
// and the callers treat the two differently. The pointer is good only as long as the map.
const std::string* find(const QueryMap& q, std::string_view name) {
  auto it = q.find(std::string(name));
  return it == q.end() ? nullptr : &it->second;
}

// A piece whose escapes are bad or decode to invalid UTF-8 stays as written.
std::string form_decode(std::string_view text) {
  // Decoding is all or nothing for a piece. "a%20b+c" becomes "a b c", but "%zz+1" has a bad
  // escape and becomes "%zz 1": only the plus is replaced below.
  if (auto escaped = boost::urls::make_pct_string_view(text)) {
    std::string decoded = escaped->decode(boost::urls::encoding_opts(/*space_as_plus=*/true));
    if (base::valid_utf8(decoded)) return decoded;
  }
  std::string plus(text);
  std::ranges::replace(plus, '+', ' ');
  return plus;
}

}  // namespace

QueryPairs query_pairs(std::optional<std::string_view> query) {
  QueryPairs out;
  if (!query) return out;
  std::string_view rest = *query;
  while (!rest.empty()) {
    const auto amp = rest.find('&');
    const std::string_view pair = rest.substr(0, amp);
    // Empty pieces are skipped, so "a=1&&b" gives ("a", "1") and ("b", ""). A piece such as "=x"
    // is kept, with an empty name.
    if (!pair.empty()) {
      // Only the first "=" divides, so "k=a=b" has the value "a=b". Splitting comes before
      // decoding; otherwise an escaped "&" or "=" inside a value would cut it.
      const auto eq = pair.find('=');
      out.emplace_back(form_decode(pair.substr(0, eq)),
                       eq == std::string_view::npos ? std::string() : form_decode(pair.substr(eq + 1)));
    }
    if (amp == std::string_view::npos) break;
    rest.remove_prefix(amp + 1);
  }
  return out;
}

QueryMap query_map(std::optional<std::string_view> query) {
  QueryMap out;
  // emplace leaves an existing entry alone: "a=1&a=2" gives "1".
  for (auto& [name, value] : query_pairs(query)) out.emplace(std::move(name), std::move(value));
  return out;
}

std::expected<core::Platform, ApiError> parse_platform_param(std::string_view text) {
  using core::Platform;
  // The list decides what is accepted: Tips is a Platform too but is left out here, while the
  // alert variant below takes Tips and not Facebook. The names in the message are written by hand
  // and must follow the list.
  for (Platform p : {Platform::Twitch, Platform::Youtube, Platform::Kick, Platform::Facebook}) {
    if (core::platform_name(p) == text) return p;
  }
  return std::unexpected(invalid(quoted(text) + " isn't a platform; use twitch, youtube, kick or facebook."));
}

std::expected<core::Platform, ApiError> parse_alert_platform_param(std::string_view text) {
  using core::Platform;
  for (Platform p : {Platform::Twitch, Platform::Youtube, Platform::Kick, Platform::Tips}) {
    if (core::platform_name(p) == text) return p;
  }
  return std::unexpected(invalid(quoted(text) + " isn't an alert platform; use twitch, youtube, kick or tips."));
}

std::expected<core::DesignKind, ApiError> parse_design_kind_param(std::string_view text) {
  // The accepted names come from the enum's JSON names, but those in the message are fixed text,
  // so a new kind needs both changed.
  if (auto kind = json::enum_from_name<core::DesignKind>(text)) return *kind;
  return std::unexpected(invalid("kind: " + quoted(text) + " isn't a design kind; use alert, theme, scene or widget."));
}

std::expected<std::int64_t, ApiError> parse_int_param(std::string_view text, std::string_view noun) {
  const auto v = base::parse_signed_decimal(text);
  // Text that is no number, overflows or isn't positive can't name a record, so it gets the same
  // 404 as an id that is missing.
  if (!v || *v <= 0) return std::unexpected(not_found_error(noun));
  return *v;
}

std::expected<std::optional<std::int64_t>, ApiError> query_since_param(const QueryMap& query, std::int64_t now_ms) {
  const std::string* since = find(query, "since");
  if (!since) return std::optional<std::int64_t>{};
  const auto v = base::parse_signed_decimal(*since);
  // The max keeps 0 acceptable even if now_ms is negative. There is no trimming and no case for
  // blank text here: "since=" is an error, and only a missing name means no value.
  if (!v || *v < 0 || *v > std::max<std::int64_t>(now_ms, 0)) {
    return std::unexpected(invalid("since: a time in Unix milliseconds, not in the future."));
  }
  return std::optional<std::int64_t>(*v);
}

std::expected<std::optional<std::int64_t>, ApiError> query_time_param(const QueryMap& query, std::string_view name,
                                                                      std::int64_t now_ms) {
  const std::string* raw = find(query, name);
  const std::string_view text = raw ? base::trim(*raw) : std::string_view();
  // A missing parameter and a blank one both mean no bound, which suits a form that sends its
  // empty fields.
  if (text.empty()) return std::optional<std::int64_t>{};
  const auto v = base::parse_signed_decimal(text);
  // One minute of slack allows for a caller whose clock runs ahead: with now_ms at
  // 1'700'000'000'000, values up to 1'700'000'060'000 pass.
  if (!v || *v < 0 || *v > now_ms + 60'000) {
    return std::unexpected(invalid(std::string(name) + ": a time in Unix milliseconds, not in the future."));
  }
  return std::optional<std::int64_t>(*v);
}

std::expected<std::optional<std::int64_t>, ApiError> query_ms_param(const QueryMap& query, std::string_view name) {
  const std::string* raw = find(query, name);
  const std::string_view text = raw ? base::trim(*raw) : std::string_view();
  if (text.empty()) return std::optional<std::int64_t>{};
  const auto v = base::parse_signed_decimal(text);
  // There is no upper bound, since this reader isn't told the current time; a range may end in the
  // future.
  if (!v || *v < 0) return std::unexpected(invalid(std::string(name) + ": a time in milliseconds."));
  return std::optional<std::int64_t>(*v);
}

std::expected<Canvas, engine::EngineError> query_canvas_param(const QueryMap& query) {
  const std::string* canvas = find(query, "canvas");
  // Only a missing parameter falls back to the main canvas; "canvas=" is present but empty and is
  // refused.
  if (!canvas || *canvas == "main") return Canvas::Main;
  if (*canvas == "vertical") return Canvas::Vertical;
  return std::unexpected(engine::EngineError::invalid("canvas: \"main\" or \"vertical\"."));
}

std::expected<HistoryQuery, ApiError> history_query_params(const QueryMap& query) {
  HistoryQuery h;
  // An empty platform counts as no filter, but a wrong name fails the whole query.
  if (const std::string* p = find(query, "platform"); p && !p->empty()) {
    auto platform = parse_platform_param(*p);
    if (!platform) return std::unexpected(std::move(platform.error()));
    h.platform = *platform;
  }
  auto from = query_ms_param(query, "from");
  if (!from) return std::unexpected(std::move(from.error()));
  auto to = query_ms_param(query, "to");
  if (!to) return std::unexpected(std::move(to.error()));
  h.from = *from;
  h.to = *to;
  return h;
}

std::expected<void, ApiError> check_suggestion_id(std::string_view id) {
  // The size is in bytes, so 80 is fewer characters when the id isn't plain ASCII.
  if (id.empty() || id.size() > 80) return std::unexpected(invalid("That suggestion id isn't right.", "Reload the page."));
  return {};
}

std::expected<std::string, ApiError> perk_rule_path(std::string_view id) {
  // The prefix takes 3 of at most 40 bytes, leaving up to 37 hex digits; "dr_" alone passes
  // because the loop then has nothing to check. As only hex digits may follow, the id can't add a
  // slash or a query to the path built below.
  bool ok = id.size() >= 3 && id.size() <= 40 && id.starts_with("dr_");
  for (std::size_t k = 3; ok && k < id.size(); ++k) {
    const char c = id[k];
    ok = base::is_hex_digit(c);
  }
  if (!ok) return std::unexpected(api_error(404, "rule_not_found", "That perk rule doesn't exist any more."));
  return "/rules/" + std::string(id);
}

std::expected<TipImage, ApiError> tip_image_kind(std::string_view text) {
  // The byte limit and its sentence are separate values and must be changed together. The sentence
  // is a view of a literal, so it outlives the returned struct.
  if (text == "avatar") return TipImage{TipImageKind::Avatar, 1'000'000, "Avatars can be up to 1 MB."};
  if (text == "banner") return TipImage{TipImageKind::Banner, 3'000'000, "Banners can be up to 3 MB."};
  return std::unexpected(api_error(404, "not_found", "There's no such tip page image.", "Use avatar or banner."));
}

std::expected<void, ApiError> require_json_object(const json::Value& value, std::string_view hint) {
  if (!value.is_object()) return std::unexpected(invalid("The body must be a JSON object.", std::string(hint)));
  return {};
}

ApiError too_large_media_error(std::string message) {
  return api_error(413, "too_large", std::move(message), "Compress the file or pick a shorter one.");
}

ApiError media_upload_error(const BodyError& e) {
  // Only 413 means the body was over the limit; other failures become a 400 that carries the
  // reader's own text. The size named here is wording and sets no limit, so it has to agree with
  // the one the route enforces. The pack, import and design versions below work the same way.
  if (e.status == 413) return too_large_media_error("Videos can be up to 50 MB.");
  return invalid("The upload couldn't be read: " + e.text);
}

ApiError pack_upload_error(const BodyError& e) {
  if (e.status == 413) {
    return api_error(413, "too_large", "Packs can be up to " + std::to_string(2) + " GB.",
                     "Remove large videos from the media library on the other computer, then export again.");
  }
  return invalid("The upload didn't arrive whole: " + e.text, "Try again; if it keeps failing, export the pack again.");
}

ApiError import_upload_error(const BodyError& e) {
  if (e.status == 413) {
    return api_error(413, "too_large",
                     "The " + std::string("upload") + " is too big: each file can be up to " + std::to_string(10) + " MB.",
                     "Export only the columns you need, or split the file, then try again.");
  }
  return invalid("The upload didn't arrive whole: " + e.text, "Pick the files again and retry.");
}

ApiError design_upload_error(const BodyError& e) {
  if (e.status == 413) {
    return api_error(413, "too_large", "Design files can be up to " + std::to_string(100) + " MB.",
                     "Remove large videos from the design, then export it again.");
  }
  return invalid("The upload didn't arrive whole: " + e.text, "Try again; if it keeps failing, get the file again.");
}

ApiError pack_import_error(const store::PackError& e) {
  using PE = store::PackError;
  const std::string text = store::fmt_pack_error(e);
  constexpr std::string_view kPickPack = "Pick a .corvapack file you exported from Corvalith.";
  // The visit has a case for each kind of pack error, and a new kind won't compile until it gets
  // one. The lambdas capture text by reference, which holds because they run before this function
  // returns.
  return std::visit(
      base::Overload{
          [&](const PE::NotAPack&) { return api_error(415, "bad_pack", text, std::string(kPickPack)); },
          [&](const PE::Damaged&) {
            return api_error(415, "damaged_pack", text,
                             "The file may not have finished downloading or copying. Export it again.");
          },
          [&](const PE::TooNew&) {
            return api_error(422, "pack_too_new", text, "Update Corvalith, then import the pack again.");
          },
          [&](const PE::TooBig&) { return api_error(413, "too_large", text); },
          [&](const PE::UnsafeName&) { return api_error(415, "bad_pack", text, std::string(kPickPack)); },
      },
      e.value);
}

std::expected<void, ApiError> require_local_diagnostics(const std::optional<PeerAddress>& peer,
                                                        const std::optional<RemotePrincipal>& remote) {
  // The remote check comes first because a remote session can arrive with a loopback peer address;
  // the address alone would let it through. After that an unknown peer is refused as well, so only
  // a known loopback address gets past.
  if (remote) {
    return std::unexpected(api_error(
        403, "forbidden", "Support diagnostics are only available directly on this computer, not over remote access."));
  }
  if (!peer) return std::unexpected(api_error(403, "forbidden", "Support diagnostics require a direct local connection."));
  if (!peer->is_loopback()) {
    return std::unexpected(
        api_error(403, "forbidden", "Support diagnostics are only available from this computer, not over LAN."));
  }
  return {};
}

std::expected<void, ApiError> require_local_store_install(const std::optional<PeerAddress>& peer,
                                                          const std::optional<RemotePrincipal>& remote) {
  // Unlike the diagnostics guard, an unknown peer is accepted here as long as there is no remote
  // principal. A known peer must still be loopback.
  if (remote || (peer && !peer->is_loopback())) {
    return std::unexpected(api_error(403, "forbidden", "Installing from the Store is done at this computer.",
                                     "Open Corvalith on the PC to install, update or remove Store items."));
  }
  return {};
}

}  // namespace corvalith::server

/*
 * Turns the saved creator links and the connected accounts into the set that overlays show, and
 * applies JSON patches to the saved links. Resolving fills the slots first, because the combined
 * socials list is built from the finished slots and custom links, with repeats dropped by their
 * identity keys. The channel name comes from the accounts alone, and the schedule line from the
 * next stream time or the saved text. Patching works on a copy that is validated last, so a
 * refusal leaves the stored links alone.
 */
#include "core/links/resolved_links.hpp"

#include <array>
#include <set>

#include <fmt/format.h>

#include "base/json/form.hpp"
#include "base/text/ascii.hpp"
#include "base/text/unicode.hpp"
#include "base/text/utf8.hpp"
#include "base/text/whitespace.hpp"
#include "core/links/link_fields.hpp"
#include "core/links/links.hpp"

namespace corvalith::core {

CORVALITH_JSON_RECORD_FORM(ResolvedLinks, "ResolvedLinks",
                           json::field("twitch", &ResolvedLinks::twitch),
                           json::field("youtube", &ResolvedLinks::youtube),
                           json::field("kick", &ResolvedLinks::kick),
                           json::field("facebook", &ResolvedLinks::facebook),
                           json::field("discord", &ResolvedLinks::discord),
                           json::field("instagram", &ResolvedLinks::instagram),
                           json::field("x", &ResolvedLinks::x),
                           json::field("tiktok", &ResolvedLinks::tiktok),
                           json::field("website", &ResolvedLinks::website),
                           json::field("custom", &ResolvedLinks::custom),
                           json::field("socials", &ResolvedLinks::socials),
                           json::field("channel_name", &ResolvedLinks::channel_name),
                           json::field("next_stream", &ResolvedLinks::next_stream),
                           json::field("next_stream_at", &ResolvedLinks::next_stream_at))

namespace {

// Bytes that do not decode as UTF-8 are passed over and do not count as white space.
bool has_white(std::string_view s) {
  for (auto it = base::Utf8Chars(s).begin(), end = base::Utf8Chars(s).end(); it != end; ++it) {
    if (it.valid() && base::is_white_space(*it)) return true;
  }
  return false;
}

// The order of the accounts matters, as the first one of a platform wins. The pointer leads into
// the caller's array and lives no longer than it.
const LinkAccount* first_account(std::span<const LinkAccount> accounts, std::string_view platform) {
  for (const auto& a : accounts) {
    if (a.platform == platform) return &a;
  }
  return nullptr;
}

std::optional<std::string> normalized(std::string_view kind, const std::optional<std::string>& text) {
  if (!text) return std::nullopt;
  return normalize_link(kind, *text);
}

// A platform slot: the typed link, else the connected account's page.
std::optional<std::string> platform_slot(std::string_view kind, const std::optional<std::string>& text,
                                         std::span<const LinkAccount> accounts) {
  // A typed text that gives no link, such as a lone "@", falls through to the account just as an
  // absent one does.
  if (auto typed = normalized(kind, text)) return typed;
  if (const LinkAccount* a = first_account(accounts, kind)) return channel_page_url(kind, a->login, a->user_id);
  return std::nullopt;
}

}  // namespace

std::string link_identity_key(std::string_view link) {
  std::string head;
  std::string_view rest = link;
  if (auto scheme = url_scheme(link)) {
    head = base::to_lower(*scheme) + "://";
    rest = link.substr(scheme->size() + 3);
  }
  // Without a path, query or fragment the cut is npos, and the host is the whole rest.
  const std::size_t cut = rest.find_first_of("/?#");
  const std::string_view host = rest.substr(0, cut);
  std::string key = head + base::to_lower(host);
  if (cut != std::string_view::npos) key.append(rest.substr(cut));
  return key;
}

std::optional<std::string> channel_page_url(std::string_view platform, std::string_view login, std::string_view user_id) {
  login = base::trim(login);
  user_id = base::trim(user_id);
  if (platform == "twitch" || platform == "kick") {
    std::string_view rest = login;
    while (rest.starts_with('@')) rest.remove_prefix(1);
    if (rest.empty() || has_white(rest)) return std::nullopt;
    // Twitch logins are put in lower case, while a Kick login keeps its case.
    if (platform == "twitch") return "twitch.tv/" + base::ascii_lower(rest);
    return "kick.com/" + std::string(rest);
  }
  if (platform == "youtube") {
    // The length check rules out a bare "@". A login that is no handle is not used for YouTube;
    // the channel id is tried instead.
    if (login.size() >= 2 && login.starts_with('@') && !has_white(login)) return "youtube.com/" + std::string(login);
    if (!user_id.empty() && !has_white(user_id)) return "youtube.com/channel/" + std::string(user_id);
  }
  return std::nullopt;
}

std::string format_schedule_time(std::int64_t unix_ms) {
  // Starts on Thursday because day 0, 1 January 1970, was one.
  constexpr std::array<std::string_view, 7> kDays = {"Thursday", "Friday",  "Saturday", "Sunday",
                                                     "Monday",   "Tuesday", "Wednesday"};
  std::int64_t secs = unix_ms / 1000;
  // Division rounds toward zero, so a negative time with a part of a second left over needs one
  // second less: -1 ms becomes second -1, not 0.
  if (unix_ms % 1000 < 0) --secs;
  std::int64_t days = secs / 86'400;
  std::int64_t in_day = secs % 86'400;
  // Keeps the time of day within 0 to 86,399 for times before 1970. Second -1 becomes 86,399 of
  // day -1, which is Wednesday, 11:59 PM.
  if (in_day < 0) {
    in_day += 86'400;
    --days;
  }
  // The remainder of a negative day is negative too, so 7 is added before the second remainder:
  // day -1 gives index 6.
  const std::string_view day = kDays[static_cast<std::size_t>(((days % 7) + 7) % 7)];
  const std::int64_t hour = in_day / 3600;
  const std::int64_t minute = in_day / 60 % 60;
  // Hours 0 and 12 both show as 12; hour 13 shows as 1.
  const std::int64_t h12 = hour % 12 == 0 ? 12 : hour % 12;
  const std::string_view half = hour < 12 ? "AM" : "PM";
  if (minute == 0) return fmt::format("{}, {} {} UTC", day, h12, half);
  return fmt::format("{}, {}:{:02} {} UTC", day, h12, minute, half);
}

ResolvedLinks creator_links_from_accounts(const CreatorLinks& links, std::span<const LinkAccount> accounts,
                                          std::optional<std::int64_t> next_stream_at) {
  ResolvedLinks r;
  r.twitch = platform_slot("twitch", links.twitch, accounts);
  r.youtube = platform_slot("youtube", links.youtube, accounts);
  r.kick = platform_slot("kick", links.kick, accounts);
  r.facebook = normalized("facebook", links.facebook);
  r.discord = normalized("discord", links.discord);
  r.instagram = normalized("instagram", links.instagram);
  r.x = normalized("x", links.x);
  r.tiktok = normalized("tiktok", links.tiktok);
  r.website = normalized("website", links.website);
  // A custom link with a blank label or a value without a link form is left out, so the socials
  // below never see it.
  for (const CustomLink& c : links.custom) {
    auto value = normalize_link("website", c.value);
    const std::string_view label = base::trim(c.label);
    if (!value || label.empty()) continue;
    r.custom.push_back({std::string(label), std::move(*value)});
  }

  // The first slot with a given key keeps its place and spelling: "YouTube.com/@Me" under youtube
  // hides "YOUTUBE.com/@Me" under website.
  std::set<std::string> seen;
  for (const auto* slot : {&r.twitch, &r.youtube, &r.kick, &r.facebook, &r.discord, &r.instagram, &r.x, &r.tiktok,
                           &r.website}) {
    if (*slot && seen.insert(link_identity_key(**slot)).second) r.socials.push_back(**slot);
  }
  for (const CustomLink& c : r.custom) {
    // The label is part of the key, so a custom link still shows when its address is already
    // listed from a slot. "Shop" and "shop" with the same address count as one.
    if (seen.insert(base::to_lower(c.label) + ": " + link_identity_key(c.value)).second) {
      r.socials.push_back(c.label + ": " + c.value);
    }
  }

  // Platform order decides, not account order. Only the first account of each platform is asked,
  // and one with neither a name nor a login passes the turn to the next platform.
  for (std::string_view p : {"twitch", "youtube", "kick", "facebook"}) {
    const LinkAccount* a = first_account(accounts, p);
    if (!a) continue;
    std::string_view name = base::trim(a->display_name);
    if (name.empty()) name = base::trim(a->login);
    if (!name.empty()) {
      r.channel_name = std::string(name);
      break;
    }
  }

  // A known time wins over the typed schedule text, and 0 is a time like any other.
  if (next_stream_at) {
    r.next_stream = format_schedule_time(*next_stream_at);
  } else if (links.schedule_text && !base::trim(*links.schedule_text).empty()) {
    r.next_stream = std::string(base::trim(*links.schedule_text));
  }
  r.next_stream_at = next_stream_at;
  return r;
}

// Returns a problem only for a wrong type, and the slot is then unchanged. An empty string is
// stored as it is, not taken as a clear.
std::optional<LinkProblem> read_string_member(std::optional<std::string>& slot, const json::Value& patch,
                                              std::string_view name) {
  const auto it = patch.find(std::string(name));
  if (it == patch.end()) return std::nullopt;
  if (it->is_null()) {
    slot.reset();
  } else if (it->is_string()) {
    slot = it->get<std::string>();
  } else {
    return LinkProblem{std::string(name), LinkProblem::Kind::NotAString};
  }
  return std::nullopt;
}

std::expected<CreatorLinks, LinkProblem> apply_links_patch(const CreatorLinks& current, const json::Value& patch) {
  CreatorLinks next = current;
  // Anything but an object counts as a patch without members.
  if (!patch.is_object()) return next;
  const std::pair<std::string_view, std::optional<std::string>*> slots[] = {
      {"twitch", &next.twitch},       {"youtube", &next.youtube}, {"kick", &next.kick},
      {"facebook", &next.facebook},   {"discord", &next.discord}, {"instagram", &next.instagram},
      {"x", &next.x},                 {"tiktok", &next.tiktok},   {"website", &next.website},
      {"schedule_text", &next.schedule_text},
  };
  // Problems are reported one at a time, in the order of this table and not of the patch, and
  // before "custom" is looked at.
  for (const auto& [name, slot] : slots) {
    if (auto error = read_string_member(*slot, patch, name)) return std::unexpected(std::move(*error));
  }
  if (const auto custom = patch.find("custom"); custom != patch.end()) {
    if (custom->is_null()) {
      next.custom.clear();
    } else if (!custom->is_array()) {
      return std::unexpected(LinkProblem{"custom", LinkProblem::Kind::NotAList});
    } else {
      // A sent list replaces the saved one whole; entries are not merged.
      std::vector<CustomLink> list;
      for (std::size_t i = 0; i < custom->size(); ++i) {
        const json::Value& e = (*custom)[i];
        if (!e.is_object()) return std::unexpected(LinkProblem{fmt::format("custom.{}", i), LinkProblem::Kind::NotAnObject});
        CustomLink link;
        for (auto [member, out] : {std::pair{"label", &link.label}, std::pair{"value", &link.value}}) {
          const auto v = e.find(member);
          // A label or value that is absent or null stays an empty string at this point.
          if (v == e.end() || v->is_null()) continue;
          if (!v->is_string()) {
            return std::unexpected(LinkProblem{fmt::format("custom.{}.{}", i, member), LinkProblem::Kind::NotAString});
          }
          *out = v->get<std::string>();
        }
        list.push_back(std::move(link));
      }
      next.custom = std::move(list);
    }
  }
  // Names handled above must be listed here, or they would also be stored among the further
  // members. "resolved" is listed so that a client sending the whole view back does not save the
  // computed part.
  constexpr std::array<std::string_view, 12> kKnown = {"twitch", "youtube", "kick",    "facebook", "discord", "instagram",
                                                       "x",      "tiktok",  "website", "schedule_text", "custom",
                                                       "resolved"};
  for (const auto& [name, value] : patch.items()) {
    if (std::find(kKnown.begin(), kKnown.end(), name) != kKnown.end()) continue;
    if (value.is_null()) {
      next.others.erase(name);
    } else {
      // Replaces the saved value whole, even when both are objects.
      next.others[name] = value;
    }
  }
  // The whole result is checked, not just the patched members.
  return validate_creator_links(std::move(next));
}

}  // namespace corvalith::core

// The creator links as overlays show them: every typed handle or address in
// its one link form, empty platform slots filled from the connected
// accounts, the combined list without repeats, and the schedule line; and
// the change of the stored links by a JSON patch.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/json/declare.hpp"
#include "base/json/value_fwd.hpp"
#include "core/links/creator_links.hpp"
#include "core/links/link_fields.hpp"

namespace corvalith::core {

// A connected platform account as the links read it.
struct LinkAccount {
  std::string platform;  // "twitch", "youtube", "kick", "facebook"
  std::string display_name;
  std::string login;
  std::string user_id;
  bool operator==(const LinkAccount&) const = default;
};

struct ResolvedLinks {
  std::optional<std::string> twitch;
  std::optional<std::string> youtube;
  std::optional<std::string> kick;
  std::optional<std::string> facebook;
  std::optional<std::string> discord;
  std::optional<std::string> instagram;
  std::optional<std::string> x;
  std::optional<std::string> tiktok;
  std::optional<std::string> website;
  std::vector<CustomLink> custom;    // label trimmed, value in link form
  std::vector<std::string> socials;  // every link once, then "label: value" per custom link
  std::optional<std::string> channel_name;
  std::optional<std::string> next_stream;
  std::optional<std::int64_t> next_stream_at;
  bool operator==(const ResolvedLinks&) const = default;
};
CORVALITH_JSON_RECORD(ResolvedLinks);

// Two links are the same when their keys are: scheme and host in lower
// case, the path as it is.
std::string link_identity_key(std::string_view link);

// The channel page of a connected account, in link form; none when the
// account gives nothing usable.
std::optional<std::string> channel_page_url(std::string_view platform, std::string_view login, std::string_view user_id);

// "Saturday, 7:05 PM UTC".
std::string format_schedule_time(std::int64_t unix_ms);

ResolvedLinks creator_links_from_accounts(const CreatorLinks& links, std::span<const LinkAccount> accounts,
                                          std::optional<std::int64_t> next_stream_at);

// One text member of a patch into a slot: absent keeps it, null clears it,
// a string sets it as sent; anything else is refused.
[[nodiscard]] std::optional<LinkProblem> read_string_member(std::optional<std::string>& slot, const json::Value& patch,
                                              std::string_view name);

// The stored links changed by the members of a JSON object, checked and
// cleaned; on a refusal the stored links stay as they were.
[[nodiscard]] std::expected<CreatorLinks, LinkProblem> apply_links_patch(const CreatorLinks& current, const json::Value& patch);

}  // namespace corvalith::core

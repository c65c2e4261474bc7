/*
 * Tests the settings in a fixed order and stops at the first broken rule, so a caller gets one
 * message at a time. The protection rules come first and have "rules." put before their message,
 * then the top-level fields, then each entry of `per`. Keys of `per`, backups and the first
 * destination to pause all have to be ids in the given list.
 */
#include "golive/checks/golive_settings_check.hpp"

#include <algorithm>

#include "base/text/utf8.hpp"
#include "base/text/whitespace.hpp"
#include "golive/direct/direct_target.hpp"
#include "golive/rtmp/rtmp_target.hpp"

namespace corvalith::golive {
namespace {

// The pointer leads into the caller's list and is valid only as long as that is; null means no
// such id.
const DestinationConfig* find_destination(std::span<const DestinationConfig> list, std::string_view id) {
  const auto it = std::find_if(list.begin(), list.end(), [&](const DestinationConfig& d) { return d.id == id; });
  return it == list.end() ? nullptr : &*it;
}

std::unexpected<std::string> fail(std::string text) { return std::unexpected(std::move(text)); }

}  // namespace

std::expected<void, std::string> check_protection_rules(const Rules& r) {
  if (r.slow_pct < 50 || r.slow_pct > 95) return fail("slow_pct: 50 to 95 percent.");
  if (r.trouble_s < 2 || r.trouble_s > 30) return fail("trouble_s: 2 to 30 seconds.");
  if (r.calm_s < 5 || r.calm_s > 120) return fail("calm_s: 5 to 120 seconds.");
  if (r.first_pause_s < 10 || r.first_pause_s > 3600) return fail("first_pause_s: 10 seconds to an hour.");
  // The first pause serves as the lower limit, so it is checked before this: with a first pause of
  // 60, a longest pause of 59 is refused and 60 passes.
  if (r.max_pause_s < r.first_pause_s || r.max_pause_s > 7200) {
    return fail("max_pause_s: at least the first pause, at most two hours.");
  }
  return {};
}

std::expected<void, std::string> check_golive_settings(const Advanced& a, std::span<const DestinationConfig> list) {
  if (auto rules = check_protection_rules(a.rules); !rules) return fail("rules." + rules.error());
  if (a.rules.first_to_pause && !find_destination(list, *a.rules.first_to_pause)) {
    return fail("rules.first_to_pause: no such destination.");
  }
  if (a.keep_free_pct > 50) return fail("keep_free_pct: 0 to 50 percent.");
  if (a.port < 1024) return fail("port: 1024 to 65535.");
  // Trimming only serves to find a blank text. Length and control characters are judged on the
  // text as given, so 63 letters between two spaces count as 65 and fail.
  if (a.bind && (base::trim(*a.bind).empty() || base::count_chars(*a.bind) > 64 || base::has_control(*a.bind))) {
    return fail("bind: a connection's name or address (up to 64 characters), or none.");
  }
  for (const auto& [key, per] : a.per) {
    const std::string at = "per." + key;
    const DestinationConfig* d = find_destination(list, key);
    if (d == nullptr) return fail(at + ": no such destination.");
    if (per.server) {
      if (d->kind == DestinationKind::Custom) return fail(at + ".server: a server of your own already has its address.");
      if (auto t = parse_rtmp_server_url(*per.server); !t) {
        return fail(at + ".server: " + std::string(rtmp_url_error_text(t.error())));
      }
    }
    if (per.first_retry_s < 1 || per.first_retry_s > 30) return fail(at + ".first_retry_s: 1 to 30 seconds.");
    if (per.max_retry_s < per.first_retry_s || per.max_retry_s > 600) {
      return fail(at + ".max_retry_s: at least the first wait, at most 600 seconds.");
    }
    // A destination without an address fails here too, since there is nothing to tell its kind by.
    if (per.simulcast && !(d->url && direct_kind_of(*d->url) == DirectKind::Whip)) {
      return fail(at + ".simulcast: only a WebRTC (WHIP) server takes simulcast.");
    }
    if (per.backup) {
      const DestinationConfig* b = find_destination(list, *per.backup);
      if (b == nullptr) return fail(at + ".backup: no such destination.");
      if (*per.backup == key) return fail(at + ".backup: a destination can't back itself up.");
      if (b->canvas != d->canvas) return fail(at + ".backup: the backup sends the same picture (main or vertical).");
      // Backups don't chain: with a to b and b to c, a is refused. This also rules out two
      // destinations that back each other up.
      if (const auto own = a.per.find(*per.backup); own != a.per.end() && own->second.backup) {
        return fail(at + ".backup: that one has a backup of its own; pick another.");
      }
      // Each destination can be the backup of one other at most. The entry's own key is skipped,
      // or it would clash with itself; entries without a backup never match, as this one is set.
      for (const auto& [other, other_per] : a.per) {
        if (other != key && other_per.backup == per.backup) {
          return fail(at + ".backup: that one already backs up another destination.");
        }
      }
    }
  }
  return {};
}

}  // namespace corvalith::golive

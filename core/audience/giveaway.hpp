// Giveaways: viewers enter by typing the keyword in chat, maybe paying
// loyalty points, subscribers maybe with a second ticket. The rules of
// starting one, who may enter, recording an entry, and the views built from
// it. Drawing winners and charging points are the engine's.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "base/json/declare.hpp"
#include "core/model/actor.hpp"

namespace corvalith::core {

struct GiveawayRequest {
  std::string prize;
  std::string keyword;  // "!join"
  std::uint64_t cost = 0;  // points per entry
  bool subscriber_bonus = false;
  bool operator==(const GiveawayRequest&) const = default;
};

struct GiveawayEntry {
  std::string user_id;
  std::string login;  // the display name when the platform gave no login
  std::string display_name;
  std::string key;       // one chatter on one platform
  std::int64_t paid = 0;  // points charged, for refunds
  Platform platform = Platform::Twitch;
  std::uint8_t tickets = 1;
  bool operator==(const GiveawayEntry&) const = default;
};

inline constexpr std::size_t kMaxGiveawayEntries = 100'000;
inline constexpr std::size_t kGiveawayEntrantsShown = 500;

struct Giveaway {
  std::string id;
  std::string prize;
  std::string keyword;
  std::int64_t cost = 0;
  std::int64_t started_at = 0;
  bool subscriber_bonus = false;
  bool open = true;
  bool ended = false;
  std::vector<GiveawayEntry> entries;  // in the order of entry
  std::vector<GiveawayEntry> winners;  // in the order drawn
  std::set<std::string, std::less<>> entrants;
};

// An entry as the page and the overlays see it.
struct GiveawayEntrant {
  Platform platform = Platform::Twitch;
  std::string user_id;
  std::string login;
  std::string display_name;
  std::uint8_t tickets = 1;
  bool operator==(const GiveawayEntrant&) const = default;
};
CORVALITH_JSON_RECORD(GiveawayEntrant);

struct GiveawayView {
  std::string id;
  std::string prize;
  std::string keyword;
  std::int64_t cost = 0;
  bool subscriber_bonus = false;
  std::int64_t started_at = 0;
  bool open = false;
  bool ended = false;
  std::uint64_t entries = 0;
  std::uint64_t tickets = 0;
  std::vector<GiveawayEntrant> entrants;  // the newest 500, newest first
  std::vector<GiveawayEntrant> winners;
  bool operator==(const GiveawayView&) const = default;
};
CORVALITH_JSON_RECORD(GiveawayView);

// What the overlay widget shows.
struct GiveawaySummary {
  std::string id;
  std::string prize;
  std::string keyword;
  bool open = false;
  std::uint64_t entries = 0;
  std::optional<GiveawayEntrant> winner;  // the last drawn
  bool operator==(const GiveawaySummary&) const = default;
};
CORVALITH_JSON_RECORD(GiveawaySummary);

enum class EntryRefusal : std::uint8_t { NotOpen, AlreadyEntered, NotEligible, Full };

enum class GiveawayStartProblem : std::uint8_t {
  Prize,    // "prize: say what they can win, in 1 to 100 characters."
  Keyword,  // "keyword: one word starting with !, like !join."
  Cost,     // "cost: must be a whole number from 0 to 1,000,000,000 points."
};
[[nodiscard]] std::string_view to_text(GiveawayStartProblem problem) noexcept;

[[nodiscard]] std::expected<GiveawayRequest, GiveawayStartProblem> normalize_giveaway_start(std::string_view prize,
                                                                                            std::string_view keyword,
                                                                                            std::uint64_t cost,
                                                                                            bool subscriber_bonus);
Giveaway new_giveaway(std::string id, const GiveawayRequest& request, std::int64_t now_ms);
std::string giveaway_announcement(const Giveaway& g);
std::optional<EntryRefusal> giveaway_entry_check(const Giveaway& g, std::string_view key, const Actor& actor);
[[nodiscard]] std::expected<GiveawayEntry, EntryRefusal> enter_giveaway(Giveaway& g, std::string_view key, const Actor& actor,
                                                          std::int64_t paid);
GiveawayView giveaway_to_view(const Giveaway& g);
GiveawaySummary giveaway_summary(const Giveaway& g);

}  // namespace corvalith::core

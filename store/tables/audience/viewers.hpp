// People who chat, follow or support: one viewer row per person, one
// identity per platform account. Imported points waiting for an account are
// claimed the first time it is seen.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/model/actor.hpp"
#include "core/model/platform.hpp"
#include "store/db/database.hpp"

namespace corvalith::store {

// No balance is ever stored above this.
inline constexpr std::int64_t kPointsCap = 1'000'000'000'000;
inline constexpr std::size_t kMaxNoteChars = 2000;

struct ViewerIdentity {
  std::string platform;
  std::string user_id;
  std::string login;
  std::string display_name;
  std::int64_t first_seen = 0;
  std::int64_t last_seen = 0;
  std::int64_t messages = 0;
  std::int64_t timeouts = 0;
  friend bool operator==(const ViewerIdentity&, const ViewerIdentity&) = default;
};

struct ViewerCard {
  std::int64_t viewer_id = 0;
  std::string note;
  std::vector<ViewerIdentity> identities;  // earliest first_seen first
};

// The person's state before a chat message.
struct ViewerChatActivity {
  std::int64_t viewer_id = 0;
  std::optional<std::int64_t> previous_message_at;
  bool first_message = false;
  friend bool operator==(const ViewerChatActivity&, const ViewerChatActivity&) = default;
};

struct ViewerMatch {
  std::string user_id;
  std::string display_name;
  friend bool operator==(const ViewerMatch&, const ViewerMatch&) = default;
};

struct IdentityKey {
  std::string user_id;
  std::string login;
  std::int64_t viewer_id = 0;
};

struct ViewerActivity {
  std::int64_t viewer_id = 0;
  std::optional<std::int64_t> last_message_at;
  std::int64_t messages = 0;
};

[[nodiscard]] StoreResult<std::optional<std::int64_t>> find_viewer_id(Connection& c, core::Platform platform, std::string_view user_id);
[[nodiscard]] StoreResult<std::optional<ViewerActivity>> get_viewer_activity(Connection& c, core::Platform platform,
                                                               std::string_view user_id);

[[nodiscard]] StoreResult<std::optional<std::int64_t>> upsert_identity(Database& db, const core::Actor& actor, bool is_message);
[[nodiscard]] StoreResult<std::optional<std::int64_t>> upsert_identity(Connection& c, const core::Actor& actor, bool is_message);
// One transaction; the Connection form runs inside the caller's.
[[nodiscard]] StoreResult<std::optional<ViewerChatActivity>> record_chat_message(Database& db, const core::Actor& actor);
[[nodiscard]] StoreResult<std::optional<ViewerChatActivity>> record_chat_message(Connection& c, const core::Actor& actor);
[[nodiscard]] StoreResult<bool> increment_timeouts(Database& db, core::Platform platform, std::string_view user_id);
[[nodiscard]] StoreResult<ViewerCard> get_viewer_card(Database& db, core::Platform platform, std::string_view user_id);
[[nodiscard]] StoreStatus set_viewer_note(Database& db, core::Platform platform, std::string_view user_id, std::string_view note);
[[nodiscard]] StoreResult<std::optional<ViewerMatch>> find_viewer_by_name(Database& db, core::Platform platform, std::string_view name);
[[nodiscard]] StoreResult<std::vector<IdentityKey>> list_identity_keys(Connection& c, core::Platform platform);

}  // namespace corvalith::store

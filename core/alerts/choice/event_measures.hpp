// The size of an audience event, as several features weigh it: the number
// the amount conditions compare, the size factor of a design alert, and the
// identity under which the duplicate check remembers the event.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "core/look/alert_look.hpp"
#include "core/model/event.hpp"

namespace corvalith::core {

// The person an event is about: the actor, the raider, the gifter or the
// target of a moderation; none for kinds without one.
const Actor* event_person(const EventKind& k) noexcept;

// Raid viewers, months, gift count, platform value, money in major units
// (only when `currency` matches, ignoring ASCII case, once one is asked
// for), reward cost; none for other kinds.
std::optional<double> event_amount(const Event& e, std::optional<std::string_view> currency = std::nullopt);

// Whether a look's speech settings let the event's message be read: off,
// or below the look's smallest amount for Bits, Super Chats and tips.
bool tts_reads_event(const Tts& tts, const Event& e);

// 1.0 for an ordinary event, up to 2.0 for one far above its kind's usual
// size, down to 0.6 for a small one.
float alert_intensity(const Event& e);

// The duplicate check's key: the platform's own id of the event when it has
// one, else a content fingerprint; with the platform either way.
struct EventDedupKey {
  std::variant<std::string, std::uint64_t> id;  // source id, or FNV-1a fingerprint
  Platform platform = Platform::Twitch;
  bool operator==(const EventDedupKey&) const = default;
};

EventDedupKey event_dedup_key(const Event& e);

}  // namespace corvalith::core

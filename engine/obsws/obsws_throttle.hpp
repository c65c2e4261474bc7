// The obs-websocket server's wrong-password throttle: wrong answers are
// counted per client address (the port is no part of it), and from the fifth
// within a minute the address waits a minute before it may connect again. This
// computer's own addresses are never counted, so local tools can't lock
// themselves out. Times come from a monotonic clock handed in by the caller.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace corvalith::engine {

inline constexpr std::chrono::seconds kWrongPasswordWindow{60};
inline constexpr std::chrono::seconds kWrongPasswordBlock{60};
inline constexpr std::uint32_t kWrongPasswordsThatBlock = 5;
inline constexpr std::size_t kWrongPasswordRecords = 1024;

using ObswsInstant = std::chrono::steady_clock::time_point;

struct WrongPasswordRecord {
  ObswsInstant window_start{};
  std::optional<ObswsInstant> blocked_until;
  std::uint32_t failures = 0;
};

// Keyed by the address as text ("192.168.1.20", "::1").
using WrongPasswordTable = std::unordered_map<std::string, WrongPasswordRecord>;

// 127.0.0.0/8 and ::1 only; an IPv4 address in IPv6 form is not loopback.
[[nodiscard]] bool is_loopback_address(std::string_view ip);

[[nodiscard]] bool obsws_ip_blocked(WrongPasswordTable& table, std::string_view ip, ObswsInstant now);
// True when this answer blocked (or kept blocking) the address; the caller
// logs it outside the table's lock.
bool obsws_note_wrong_password(WrongPasswordTable& table, std::string_view ip, ObswsInstant now);
void obsws_clear_wrong_passwords(WrongPasswordTable& table, std::string_view ip);

}  // namespace corvalith::engine

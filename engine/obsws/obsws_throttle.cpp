/*
 * Counts wrong passwords per address in a table owned by the caller. Checking an address and
 * noting a failure both prune the whole table first, so even the check changes it and needs the
 * same lock. A cleared or pruned address starts again from nothing.
 */
#include "engine/obsws/obsws_throttle.hpp"

#include <iterator>

namespace corvalith::engine {

namespace {

void prune(WrongPasswordTable& table, ObswsInstant now) {
  for (auto it = table.begin(); it != table.end();) {
    const auto& r = it->second;
    // A record stays while its block runs or its window is open. With a window from 0 s and a
    // block until 110 s, it outlives the window's end at 60 s and goes at 110 s.
    const bool blocking = r.blocked_until && *r.blocked_until > now;
    const bool counting = now - r.window_start < kWrongPasswordWindow;
    it = blocking || counting ? std::next(it) : table.erase(it);
  }
}

}  // namespace

bool is_loopback_address(std::string_view ip) {
  if (ip == "::1") return true;
  return ip.starts_with("127.") && ip.find(':') == std::string_view::npos;
}

bool obsws_ip_blocked(WrongPasswordTable& table, std::string_view ip, ObswsInstant now) {
  if (is_loopback_address(ip)) return false;
  prune(table, now);
  auto it = table.find(std::string(ip));
  return it != table.end() && it->second.blocked_until && *it->second.blocked_until > now;
}

bool obsws_note_wrong_password(WrongPasswordTable& table, std::string_view ip, ObswsInstant now) {
  if (is_loopback_address(ip)) return false;
  prune(table, now);
  const std::string key(ip);
  // Only an address new to a full table pushes another out; one that already has a record just
  // updates it.
  if (table.size() >= kWrongPasswordRecords && !table.contains(key)) {
    auto oldest = table.begin();
    for (auto it = table.begin(); it != table.end(); ++it) {
      if (it->second.window_start < oldest->second.window_start) oldest = it;
    }
    table.erase(oldest);
  }
  auto [it, added] = table.try_emplace(key, WrongPasswordRecord{now, std::nullopt, 0});
  auto& r = it->second;
  // After pruning, a record older than the window is here only because its block still runs. It is
  // replaced whole, so this answer counts as the first and the old block is gone.
  if (now - r.window_start > kWrongPasswordWindow) r = WrongPasswordRecord{now, std::nullopt, 0};
  ++r.failures;
  if (r.failures < kWrongPasswordsThatBlock) return false;
  // Each further wrong answer in the same window moves the end of the block to 60 s from now.
  r.blocked_until = now + kWrongPasswordBlock;
  return true;
}

void obsws_clear_wrong_passwords(WrongPasswordTable& table, std::string_view ip) { table.erase(std::string(ip)); }

}  // namespace corvalith::engine

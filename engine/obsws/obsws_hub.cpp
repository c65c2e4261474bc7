#include "engine/obsws/obsws_hub.hpp"

namespace corvalith::engine {

// The hub keeps no receiver of its own: the server's supervisor subscribes.
ObswsHub::ObswsHub() : changed_(async::watch<std::uint64_t>(0).first) {}

std::uint32_t ObswsHub::wrong_passwords(std::string_view device) const {
  return wrong_passwords_.read([&](const auto& counts) -> std::uint32_t {
    auto it = counts.find(device);
    return it == counts.end() ? 0 : it->second;
  });
}

std::uint32_t ObswsHub::record_wrong_password(std::string_view device) {
  return wrong_passwords_.update([&](auto& counts) -> std::uint32_t {
    auto it = counts.find(device);
    if (it == counts.end()) it = counts.emplace(std::string(device), 0).first;
    return ++it->second;
  });
}

void ObswsHub::forget_wrong_passwords(std::string_view device) {
  wrong_passwords_.update([&](auto& counts) {
    if (auto it = counts.find(device); it != counts.end()) counts.erase(it);
  });
}

bool ObswsHub::has_server_task() const {
  return server_task_.read([](const std::optional<async::AbortHandle>& t) { return t.has_value(); });
}

}  // namespace corvalith::engine

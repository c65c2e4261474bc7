/*
 * Finds a port for the local server in passes: one pass walks through candidate ports until one
 * binds, and an outer loop repeats a pass that ended for lack of system resources. A pass has one
 * of three outcomes, and the loop acts on it: a listener is handed back, an ordinary failure ends
 * the start at once, and exhaustion leads to a wait and a new pass. Binding and waiting come in as
 * functions, so this logic opens no socket and sets no timer itself.
 */
#include "server/start/bind.hpp"

#include <algorithm>
#include <cerrno>
#include <optional>

#include "base/log.hpp"

namespace corvalith::server {

namespace {
constexpr base::LogTarget kLog{"corvalith_server"};
}

std::string to_text(const BindError& e) { return e.message; }

bool is_out_of_network_resources(const std::error_code& ec) {
  if (ec == std::errc::not_enough_memory) return true;
  // Errno numbers carry their meaning only in these two categories; the same number in another
  // category is a different error.
  if (ec.category() != std::system_category() && ec.category() != std::generic_category()) return false;
  const int v = ec.value();
  return v == ENOMEM || v == EMFILE || v == ENFILE || v == ENOBUFS;
}

BindOutcome bind_port_range(const BindPort& bind, Ipv4 address, std::uint16_t port, std::optional<std::uint16_t> last) {
  if (last && *last != 0) {
    auto bound = bind(address, *last);
    if (bound) return {BindOutcome::Bound{std::move(*bound)}};
    if (is_out_of_network_resources(bound.error())) return {BindOutcome::OutOfResources{bound.error()}};
  }
  std::optional<std::error_code> remembered;
  // The sum is wider than 16 bits, so the walk stops at the top of the range instead of wrapping
  // to 0: from 65530 it tries six ports, 65530 to 65535.
  for (unsigned k = 0; k < kPortWindow && port + k <= 65535u; ++k) {
    if (last && port + k == *last) continue;
    auto bound = bind(address, static_cast<std::uint16_t>(port + k));
    if (bound) return {BindOutcome::Bound{std::move(*bound)}};
    if (is_out_of_network_resources(bound.error())) return {BindOutcome::OutOfResources{bound.error()}};
    remembered = bound.error();
  }
  auto any = bind(address, 0);
  if (any) return {BindOutcome::Bound{std::move(*any)}};
  if (is_out_of_network_resources(any.error())) return {BindOutcome::OutOfResources{any.error()}};
  // The window's last error is preferred to the one from port 0, which is used only if the window
  // tried nothing, as when `port` and `last` are both 65535.
  return {BindOutcome::Failed{remembered.value_or(any.error())}};
}

async::Task<std::expected<TcpListener, BindError>> bind_with_retry(BindPort bind, BindWait wait, Ipv4 address,
                                                                   std::uint16_t port, std::optional<std::uint16_t> last,
                                                                   unsigned attempts,
                                                                   std::chrono::milliseconds delay) {
  // Zero attempts still give one pass, so the last round is sure to be reached and to return.
  const unsigned rounds = std::max(attempts, 1u);
  for (unsigned round = 1; round <= rounds; ++round) {
    BindOutcome outcome = bind_port_range(bind, address, port, last);
    if (auto* b = std::get_if<BindOutcome::Bound>(&outcome.value)) co_return std::move(b->listener);
    if (auto* f = std::get_if<BindOutcome::Failed>(&outcome.value)) {
      co_return std::unexpected(BindError{f->error, f->error.message()});
    }
    const std::error_code error = std::get<BindOutcome::OutOfResources>(outcome.value).error;
    if (round == rounds) {
      co_return std::unexpected(BindError{
          error, "Your computer has run out of network resources (" + error.message() +
                     "). Close apps that use the network (a VPN, a download manager, many browser tabs), wait a "
                     "minute and open Corvalith again; if it keeps happening, restart your computer."});
    }
    base::log_warn(kLog, "the local server waits for network resources error={} round={}", error.message(), round);
    co_await wait(delay);
    delay = std::min(delay * 2, kMostBindDelay);
  }
  co_return std::unexpected(BindError{std::make_error_code(std::errc::state_not_recoverable),
                                      "internal error: the bind loop ended without an answer"});
}

}  // namespace corvalith::server

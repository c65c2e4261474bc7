/*
 * Finds an operation by its exact, case-sensitive name with a scan of the table, nullopt when none
 * has it, and logs at debug level requests for operations that aren't built.
 */
#include "studio/host/host_operations.hpp"

#include "base/log.hpp"
#include "studio/host/studio_host.hpp"

namespace corvalith::studio {

std::optional<HostOp> host_operation_named(std::string_view name) {
  for (const auto& entry : kHostOperations) {
    if (entry.name == name) return entry.op;
  }
  return std::nullopt;
}

namespace detail {
void log_not_here(HostOp op) {
  base::log_debug(base::LogTarget{"corvalith::studio"}, "a Studio operation that isn't built was asked for op={}",
                  host_operation_name(op));
}
}  // namespace detail

}  // namespace corvalith::studio

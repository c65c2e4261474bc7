/*
 * Keeps one atomic flag, initially false, that threads set and read without locking.
 */
#include "vsthost/safe_mode.hpp"

#include <atomic>

namespace corvalith::vsthost {
namespace {
std::atomic<bool> g_disabled{false};
}

void set_vsts_disabled(bool disabled) { g_disabled.store(disabled); }
bool vsts_disabled() { return g_disabled.load(); }

}  // namespace corvalith::vsthost

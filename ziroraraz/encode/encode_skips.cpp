/*
 * Keeps one process-wide total in a relaxed atomic, so threads can add to it and read it without
 * locking.
 */
#include "ziroraraz/encode/encode_skips.hpp"

#include <atomic>

namespace corvalith::ziroraraz {
namespace {
std::atomic<std::uint64_t> g_skipped{0};
}  // namespace

void count_encode_skips(std::uint64_t pictures) { g_skipped.fetch_add(pictures, std::memory_order_relaxed); }
std::uint64_t encode_skipped_count() { return g_skipped.load(std::memory_order_relaxed); }

}  // namespace corvalith::ziroraraz

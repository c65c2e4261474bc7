#include "ziroraraz/capture/capture_frame_pacer.hpp"

namespace corvalith::ziroraraz {
namespace {

std::uint64_t since(std::uint64_t now, std::uint64_t then) { return now > then ? now - then : 0; }

std::uint64_t part_of(std::uint64_t interval, double factor) {
  return static_cast<std::uint64_t>(static_cast<double>(interval) / 1e9 * factor * 1e9);
}

void record_taking(CaptureFramePacer& p, std::uint64_t now) {
  // The grid moves by exactly one interval so short delays don't add up; after a
  // gap of two intervals it starts again from now.
  if (!p.scheduled || since(now, *p.scheduled) >= 2 * p.interval) p.scheduled = now;
  else *p.scheduled += p.interval;
  p.taken_at = now;
  p.held_since.reset();
}

}  // namespace

bool pacer_allows(const CaptureFramePacer& p, std::uint64_t now) {
  if (!p.scheduled) return true;
  if (since(now, *p.scheduled) < part_of(p.interval, 0.9)) return false;
  if (!p.taken_at) return true;
  return since(now, *p.taken_at) >= part_of(p.interval, 0.5);
}

bool pacer_take(CaptureFramePacer& p, std::uint64_t now) {
  if (!pacer_allows(p, now)) {
    p.held_since = now;
    return false;
  }
  record_taking(p, now);
  return true;
}

bool pacer_take_held(CaptureFramePacer& p, std::uint64_t now) {
  if (!p.held_since || !pacer_allows(p, now)) return false;
  record_taking(p, now);
  return true;
}

}  // namespace corvalith::ziroraraz

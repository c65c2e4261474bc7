/*
 * Builds and collects the notices shown to the user. Engine notices live in a short list that
 * post_engine_notice keeps free of repeated kinds; source notices are made on demand from the
 * trouble stored with a source. The collect functions copy texts out of the engine's state, and
 * recent_notices works on such a copy alone, dropping the old ones and fixing the order.
 */
#include "ziroraraz/engine/status/engine_notices.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "ziroraraz/engine/engine_state.hpp"

namespace corvalith::ziroraraz {

void post_engine_notice(std::vector<EngineNotice>& notices, EngineNotice notice) {
  std::erase_if(notices, [&](const EngineNotice& n) { return n.kind == notice.kind; });
  notices.push_back(std::move(notice));
  if (notices.size() > kMostEngineNotices) {
    notices.erase(notices.begin(), notices.end() - static_cast<std::ptrdiff_t>(kMostEngineNotices));
  }
}

// Both outcomes share one kind, so posting a reconnect removes the disconnect before it. With
// several microphones, only the latest notice stays.
EngineNotice mic_notice(std::string name, bool reconnected, std::uint64_t out_ns) {
  if (name.empty()) name = "A microphone";
  if (reconnected) {
    return {"Mic reconnected: " + name,
            fmt::format("It was out for {:.1f} s.", static_cast<double>(out_ns) / 1'000'000'000.0), "mic-link"};
  }
  return {"Mic disconnected: " + name,
          "Corvalith is trying to open it again. If it stays out, check the cable or the USB hub.", "mic-link"};
}

namespace {
std::string notice_text(const std::string& name, const SourceTrouble& t) {
  switch (t.kind) {
    case SourceNoticeKind::Faulted: return name + " stopped after a fault (" + t.detail + ")";
    case SourceNoticeKind::WontStart: return name + " couldn't start again (" + t.detail + ")";
  }
  return name + ": " + t.detail;
}
}  // namespace

std::vector<SourceNotice> collect_source_notices(const EngineState& state) {
  std::vector<SourceNotice> out;
  for (const auto& [name, ids] : state.source_ids_by_name) {
    const auto it = state.sources.find(ids.first);
    // A name whose source has no entry, or whose source has no trouble, is passed over.
    if (it == state.sources.end() || !it->second.trouble) continue;
    const auto& t = *it->second.trouble;
    out.push_back({notice_text(name, t), static_cast<std::uint8_t>(t.kind), t.raised_at});
  }
  return out;
}

std::vector<std::string> collect_engine_notices(const EngineState& state) {
  std::vector<std::string> out;
  out.reserve(state.engine_notices.size());
  for (const auto& n : state.engine_notices) out.push_back(n.title + ". " + n.body);
  return out;
}

std::vector<std::pair<std::string, std::uint8_t>> recent_notices(std::vector<SourceNotice> notices,
                                                                std::uint64_t now_ns, std::uint64_t max_age_ns) {
  std::vector<std::pair<std::string, std::uint8_t>> out;
  for (auto& n : notices) {
    // The times are unsigned, so a notice raised after now_ns would wrap to a huge age; it counts
    // as 0 instead.
    const auto age = now_ns > n.raised_at ? now_ns - n.raised_at : 0;
    if (age < max_age_ns) out.emplace_back(std::move(n.text), n.kind);
  }
  std::ranges::sort(out);
  return out;
}

}  // namespace corvalith::ziroraraz

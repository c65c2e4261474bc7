#include "engine/bus/credits_frames.hpp"

#include <mutex>
#include <string>
#include <vector>

#include "base/json/json.hpp"
#include "base/json/value.hpp"
#include "core/labels/credits.hpp"
#include "engine/bus/live_bus.hpp"
#include "engine/engine.hpp"
#include "engine/settings/settings_service.hpp"

namespace corvalith::engine {

namespace {

// Writing every listed name anew for each tip cost more than the rest of the
// event's road: each list keeps its entries' texts from the frame before, by
// place, and an entry is written again only when it differs. The texts are
// the values' own (members sorted by key), joined as a written array joins them.
template <class T>
struct ListTexts {
  std::vector<T> entries;
  std::vector<std::string> texts;

  void append(const std::vector<T>& now, std::string& out) {
    texts.resize(now.size());
    entries.resize(now.size());
    out += '[';
    for (std::size_t i = 0; i < now.size(); ++i) {
      if (texts[i].empty() || entries[i] != now[i]) {
        entries[i] = now[i];
        texts[i] = json::value_to_text(json::to_value(now[i]));
      }
      if (i != 0) out += ',';
      out += texts[i];
    }
    out += ']';
  }
};

struct CreditsTexts {
  std::mutex mutex;
  ListTexts<core::CreditFollower> followers;
  ListTexts<core::CreditGifter> gifters;
  ListTexts<core::CreditMod> mods;
  ListTexts<core::CreditRaider> raiders;
  ListTexts<core::CreditSub> subs;
  ListTexts<core::CreditTipper> tippers;
};

// Shared by every engine of the process: each text is checked against its
// entry before it is used, so one engine's texts never show in another's frame.
CreditsTexts& credits_texts() {
  static CreditsTexts texts;
  return texts;
}

}  // namespace

std::string credits_state_text(const core::CreditsRoll& roll) {
  CreditsTexts& t = credits_texts();
  std::lock_guard lock(t.mutex);
  std::string out = "{\"credits\":{\"followers\":";
  t.followers.append(roll.followers, out);
  out += ",\"gifters\":";
  t.gifters.append(roll.gifters, out);
  out += ",\"mods\":";
  t.mods.append(roll.mods, out);
  out += ",\"raiders\":";
  t.raiders.append(roll.raiders, out);
  out += ",\"started_at\":";
  out += roll.started_at ? std::to_string(*roll.started_at) : std::string("null");
  out += ",\"subs\":";
  t.subs.append(roll.subs, out);
  out += ",\"tippers\":";
  t.tippers.append(roll.tippers, out);
  out += "}}";
  return out;
}

OverlayFrame build_credits_frame(std::uint64_t seq, const core::CreditsRoll& roll) {
  // The envelope of every frame, members in key order, around the written state.
  std::string text = "{\"data\":";
  text += credits_state_text(roll);
  text += ",\"seq\":";
  text += std::to_string(seq);
  text += ",\"type\":\"state\",\"v\":1}";
  return OverlayFrame{overlay_target::All{}, std::make_shared<const std::string>(std::move(text)), seq};
}

void publish_credits(Engine& engine) {
  LiveBus& bus = engine.bus();
  // The number and the roll under one read, so frames keep the rolls' order.
  OverlayFrame frame = engine.settings().read(
      [&](const SettingsState& s) { return build_credits_frame(bus.take_seq(), s.stream.credits); });
  bus.send_overlay(std::move(frame));
}

}  // namespace corvalith::engine

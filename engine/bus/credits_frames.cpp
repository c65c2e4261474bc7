/*
 * Writes the end-credits roll as JSON text by hand and sends it to overlay pages as a "state"
 * frame. publish_credits takes a number and reads the roll in one settings read;
 * build_credits_frame puts the envelope around the text, and state_text fills it list by list.
 * Entry texts from the call before are reused where the entry at that place is unchanged. That
 * memory is shared by the callers of one CreditsTexts, so its mutex is held while a roll is
 * written.
 */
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

// The texts are the values' own (members sorted by key), joined as a written
// array joins them.
template <class T>
struct ListTexts {
  std::vector<T> entries;
  std::vector<std::string> texts;

  void append(const std::vector<T>& now, std::string& out) {
    // Places past the new end are forgotten, and added places start with an empty text, which the
    // loop takes as not yet written.
    texts.resize(now.size());
    entries.resize(now.size());
    out += '[';
    for (std::size_t i = 0; i < now.size(); ++i) {
      // The empty check is needed because a fresh place holds a default entry, which could equal
      // the new one; written JSON is never empty. Places are compared by index, so going from A,
      // B, C to B, C writes both places again.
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

}  // namespace

struct CreditsTexts::Lists {
  std::mutex mutex;  // publishers of several tasks write under the settings' read lock
  ListTexts<core::CreditFollower> followers;
  ListTexts<core::CreditGifter> gifters;
  ListTexts<core::CreditMod> mods;
  ListTexts<core::CreditRaider> raiders;
  ListTexts<core::CreditSub> subs;
  ListTexts<core::CreditTipper> tippers;
};

CreditsTexts::CreditsTexts() : lists_(std::make_unique<Lists>()) {}
CreditsTexts::~CreditsTexts() = default;

std::string CreditsTexts::state_text(const core::CreditsRoll& roll) {
  Lists& t = *lists_;
  std::lock_guard lock(t.mutex);
  // The keys are spelled out in byte order, with started_at between raiders and subs, to match
  // what writing the whole value gives. A new member of the roll must be added here at its sorted
  // place.
  std::string out = "{\"credits\":{\"followers\":";
  t.followers.append(roll.followers, out);
  out += ",\"gifters\":";
  t.gifters.append(roll.gifters, out);
  out += ",\"mods\":";
  t.mods.append(roll.mods, out);
  out += ",\"raiders\":";
  t.raiders.append(roll.raiders, out);
  out += ",\"started_at\":";
  // A roll without a start time still writes the member, as null.
  out += roll.started_at ? std::to_string(*roll.started_at) : std::string("null");
  out += ",\"subs\":";
  t.subs.append(roll.subs, out);
  out += ",\"tippers\":";
  t.tippers.append(roll.tippers, out);
  out += "}}";
  return out;
}

OverlayFrame build_credits_frame(CreditsTexts& texts, std::uint64_t seq, const core::CreditsRoll& roll) {
  std::string text;
  open_frame(text);
  text += texts.state_text(roll);
  close_frame(text, seq, "state");
  return OverlayFrame{overlay_target::All{}, std::make_shared<const std::string>(std::move(text)), seq, "state"};
}

void publish_credits(Engine& engine) {
  LiveBus& bus = engine.bus();
  CreditsTexts& texts = engine.credits_texts();
  // The number and the roll under one read, so frames keep the rolls' order.
  OverlayFrame frame = engine.settings().read(
      [&](const SettingsState& s) { return build_credits_frame(texts, bus.take_seq(), s.stream.credits); });
  // Sent once the settings' read is over, so the state isn't held while the bus passes the frame
  // on.
  bus.send_overlay(std::move(frame));
}

}  // namespace corvalith::engine

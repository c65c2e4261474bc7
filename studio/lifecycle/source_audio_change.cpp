/*
 * Applies an audio patch to one named source, member by member. A patch for the vertical picture
 * takes its own short path and ends there. Otherwise each member present goes either to a
 * dedicated setter or through a small edit of the source's JSON. The first step that fails ends
 * the call with its error, and the steps before it are not undone here.
 */
#include "studio/lifecycle/source_audio_change.hpp"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <vector>

#include "base/try.hpp"
#include "studio/document/document_reading.hpp"
#include "studio/edits/audio_edits.hpp"
#include "studio/edits/edit_frame.hpp"

namespace corvalith::studio {

namespace {

constexpr std::int64_t kForceMono = 2;  // OBS's source flag

StageResult<void> on_source(Stage& stage, std::string_view source, const std::function<void(json::Value&)>& change) {
  return edit_named_source(stage, source, [&](json::Value& s) {
    // Writing by key needs an object, so any other value is left as it is.
    if (s.is_object()) change(s);
  });
}

// Any other word, "off" included, gives 0.
std::uint8_t monitoring_of(std::string_view word) {
  if (word == "only_me") return 1;
  if (word == "me_and_stream") return 2;
  return 0;
}

// Volume and mute are the same patch members the main picture uses; here they reach the vertical
// setters instead.
StageResult<void> change_vertical(Stage& stage, std::string_view source, const AudioPatch& p) {
  if (p.vertical_linked) CORVALITH_CHECK_OR_RETURN(set_vertical_linked(stage, source, *p.vertical_linked));
  if (p.volume_db) CORVALITH_CHECK_OR_RETURN(set_vertical_volume_db(stage, source, *p.volume_db));
  if (p.muted) CORVALITH_CHECK_OR_RETURN(set_vertical_muted(stage, source, *p.muted));
  return {};
}

}  // namespace

StageResult<void> change_source_audio(Stage& stage, std::string_view source, const AudioPatch& p) {
  if (p.picture == PictureChoice::Vertical) return change_vertical(stage, source, p);
  // Both go in one call, so when just one is given the other is handed over empty.
  if (p.global_main || p.global_vertical) {
    CORVALITH_CHECK_OR_RETURN(set_plays_everywhere(stage, source, p.global_main, p.global_vertical));
  }
  if (p.volume_db) CORVALITH_CHECK_OR_RETURN(set_volume_db(stage, source, *p.volume_db));
  if (p.muted) {
    CORVALITH_CHECK_OR_RETURN(on_source(stage, source, [&](json::Value& s) {
      s["muted"] = *p.muted;
      // A source with a vertical mix of its own follows the main mute when asked.
      const auto own = [&](std::string_view key) {
        const json::Value* v = member(s, key);
        return v != nullptr && !v->is_null();
      };
      // A null key counts as absent. With neither key set, mute_both writes nothing vertical, so
      // the source gains no vertical mute of its own.
      if (p.mute_both.value_or(false) && (own("corvalith_vertical_volume") || own("corvalith_vertical_muted"))) {
        s["corvalith_vertical_muted"] = *p.muted;
      }
    }));
  }
  if (p.balance) CORVALITH_CHECK_OR_RETURN(set_balance(stage, source, *p.balance));
  if (p.sync_ms) {
    // Clamped before the conversion to nanoseconds, which also keeps the product within 64 bits:
    // 25000 ms becomes 20000 and is stored as 20000000000.
    const std::int64_t ms = std::clamp<std::int64_t>(*p.sync_ms, -950, 20000);
    CORVALITH_CHECK_OR_RETURN(on_source(stage, source, [&](json::Value& s) { s["sync"] = ms * 1'000'000; }));
  }
  if (p.mono) {
    CORVALITH_CHECK_OR_RETURN(on_source(stage, source, [&](json::Value& s) {
      const json::Value* was = member(s, "flags");
      // Missing, non-integer or negative flags start from 0.
      std::int64_t flags = was != nullptr && was->is_number_integer() && was->get<std::int64_t>() >= 0
                               ? was->get<std::int64_t>()
                               : 0;
      // Only the mono bit changes: flags 5 become 7 with mono on, and 7 become 5 with it off.
      flags = *p.mono ? (flags | kForceMono) : (flags & ~kForceMono);
      s["flags"] = flags;
    }));
  }
  if (p.tracks) {
    std::vector<std::uint8_t> tracks;
    // Capped before the cast, which would otherwise wrap: 257 would turn into track 1, while here
    // it becomes 255.
    for (const auto t : *p.tracks) tracks.push_back(static_cast<std::uint8_t>(std::min<std::uint32_t>(t, 255)));
    CORVALITH_CHECK_OR_RETURN(set_audio_tracks(stage, source, tracks));
  }
  if (p.mic) CORVALITH_CHECK_OR_RETURN(on_source(stage, source, [&](json::Value& s) { s["corvalith_mic"] = *p.mic; }));
  // A delay alone is enough to run this step; the absent switch is passed on empty.
  if (p.push_to_talk || p.push_to_talk_ms) {
    CORVALITH_CHECK_OR_RETURN(on_source(stage, source, [&](json::Value& s) {
      write_push_setting(s, "push-to-talk", p.push_to_talk, p.push_to_talk_ms);
    }));
  }
  if (p.push_to_mute || p.push_to_mute_ms) {
    CORVALITH_CHECK_OR_RETURN(on_source(stage, source, [&](json::Value& s) {
      write_push_setting(s, "push-to-mute", p.push_to_mute, p.push_to_mute_ms);
    }));
  }
  if (p.monitor) CORVALITH_CHECK_OR_RETURN(set_monitoring_type(stage, source, monitoring_of(*p.monitor)));
  return {};
}

}  // namespace corvalith::studio

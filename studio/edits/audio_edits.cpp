/*
 * Writes the sound settings of sources into the stage's document. The per-source setters go
 * through on_source, which finds a source by name, while the channel functions work on the
 * document members named in kChannelSlots. A channel's flags say on which pictures it plays, and
 * changes to them end in set_global_audio_canvases, which may turn the channel's source back into
 * an ordinary one or drop it. That choice depends on the items still showing the source, so items
 * are taken out first.
 */
#include "studio/edits/audio_edits.hpp"

#include <algorithm>
#include <cmath>

#include "base/try.hpp"
#include "studio/document/audio_channel_view.hpp"
#include "studio/document/document_reading.hpp"
#include "studio/document/kind_catalogue.hpp"
#include "studio/document/names.hpp"
#include "studio/document/source_reach.hpp"
#include "studio/edits/edit_frame.hpp"
#include "studio/edits/source_edits.hpp"

namespace corvalith::studio {

namespace {

// At this level and below the gain is exactly 0, not the 0.00001 the formula would give.
constexpr float kSilentDb = -100;
constexpr float kLoudestDb = 26;
constexpr std::uint32_t kLongestPushDelayMs = 5000;

// The change runs only on an object, so the callbacks can set members by key without checking the
// shape themselves.
StageResult<void> on_source(Stage& stage, std::string_view name, const std::function<void(Value&)>& change) {
  return edit_named_source(stage, name, [&](Value& source) {
    if (source.is_object()) change(source);
  });
}

// Looks for an item of that name in the scenes and groups, then in the two program copies, which
// hold their "items" directly. Missing lists count as showing nothing.
bool shown_anywhere(const Value& document, std::string_view name) {
  const auto shows = [&](const Value* items) {
    return items != nullptr && items->is_array() &&
           std::any_of(items->begin(), items->end(), [&](const Value& i) { return name_of(i) == name; });
  };
  if (const Value* sources = sources_of(document)) {
    for (const auto& s : *sources) {
      if (is_scene_or_group(s) && shows(items_of(s))) return true;
    }
  }
  for (const auto key : {"program_copy", "program_prev"}) {
    const Value* copy = member(document, "corvalith", key);
    if (copy != nullptr && shows(member(*copy, "items"))) return true;
  }
  return false;
}

}  // namespace

// For example, -6 dB gives 10^(-0.3), about 0.501, and 40 dB is first held to 26, giving about
// 19.95. NaN skips the clamp and fails the silence test, so it goes on through the formula.
Value gain_multiplier(float db) {
  const float clamped = std::isnan(db) ? db : std::clamp(db, kSilentDb, kLoudestDb);
  if (clamped <= kSilentDb) return 0.0;
  return float_value(std::pow(10.0, static_cast<double>(clamped) / 20.0));
}

StageResult<void> set_volume_db(Stage& stage, std::string_view source, float db) {
  return on_source(stage, source, [&](Value& s) { s["volume"] = gain_multiplier(db); });
}

StageResult<void> set_balance(Stage& stage, std::string_view source, float balance) {
  const float b = std::isnan(balance) ? balance : std::clamp(balance, 0.0F, 1.0F);
  return on_source(stage, source, [&](Value& s) { s["balance"] = float_value(b); });
}

StageResult<void> set_monitoring_type(Stage& stage, std::string_view source, std::uint8_t monitoring) {
  return on_source(stage, source, [&](Value& s) { s["monitoring_type"] = monitoring; });
}

// Tracks 1 to 6 become bits 0 to 5 of "mixers": {1, 3} gives 1 + 4 = 5. A repeated track sets the
// same bit again, and an empty list gives 0. The range is checked before the edit, which also
// keeps the shift from going negative for track 0.
StageResult<void> set_audio_tracks(Stage& stage, std::string_view source, const std::vector<std::uint8_t>& tracks) {
  if (std::any_of(tracks.begin(), tracks.end(), [](std::uint8_t t) { return t < 1 || t > 6; })) {
    return std::unexpected(failure::bad_tracks());
  }
  std::uint64_t mask = 0;
  for (const auto t : tracks) mask |= 1ULL << (t - 1);
  return on_source(stage, source, [&](Value& s) { s["mixers"] = mask; });
}

// Without main values the vertical picture starts at volume 1.0 and unmuted. Each member is seeded
// on its own, so one that already holds a value keeps it.
void seed_vertical_audio(Value& source) {
  if (!source.is_object()) return;
  const auto volume = number_of(member(source, "volume"));
  const bool muted = bool_member(source, "muted").value_or(false);
  if (const Value* v = member(source, "corvalith_vertical_volume"); v == nullptr || v->is_null()) {
    source["corvalith_vertical_volume"] = float_value(volume.value_or(1.0));
  }
  if (const Value* m = member(source, "corvalith_vertical_muted"); m == nullptr || m->is_null()) {
    source["corvalith_vertical_muted"] = muted;
  }
}

// Linked is stored as the absence of both vertical members. Unlinking writes the main values of
// that moment, which later changes to the main fader no longer touch.
StageResult<void> set_vertical_linked(Stage& stage, std::string_view source, bool linked) {
  return on_source(stage, source, [&](Value& s) {
    if (linked) {
      s.erase("corvalith_vertical_volume");
      s.erase("corvalith_vertical_muted");
    } else {
      seed_vertical_audio(s);
    }
  });
}

StageResult<void> set_vertical_volume_db(Stage& stage, std::string_view source, float db) {
  return on_source(stage, source, [&](Value& s) {
    // Seeding first fixes the mute as well: a source muted on the main picture stays muted on the
    // vertical one when only its volume is set here. The seeded volume is then overwritten.
    seed_vertical_audio(s);
    s["corvalith_vertical_volume"] = gain_multiplier(db);
  });
}

StageResult<void> set_vertical_muted(Stage& stage, std::string_view source, bool muted) {
  return on_source(stage, source, [&](Value& s) {
    seed_vertical_audio(s);
    s["corvalith_vertical_muted"] = muted;
  });
}

// An empty optional leaves its member as it was, so the switch and the delay can be set
// separately. A delay of 9000 is stored as 5000.
void write_push_setting(Value& source, std::string_view key, std::optional<bool> on,
                        std::optional<std::uint32_t> delay_ms) {
  if (!source.is_object()) return;
  if (on) source[std::string(key)] = *on;
  if (delay_ms) source[std::string(key) + "-delay"] = std::min(*delay_ms, kLongestPushDelayMs);
}

void set_everywhere(Value& source, bool main, bool vertical) {
  if (!source.is_object()) return;
  // No member at all means both pictures, so that state has one stored form.
  if (main && vertical) {
    source.erase("corvalith_everywhere");
    return;
  }
  Value flags = Value::object();
  flags["main"] = main;
  flags["vertical"] = vertical;
  source["corvalith_everywhere"] = std::move(flags);
}

// Callers take the source's items off a picture before calling this, because with both flags false
// the items that remain decide whether the source survives. An empty slot is left alone.
void set_global_audio_canvases(Value& document, std::string_view slot, bool main, bool vertical) {
  Value* source = member(document, slot);
  if (source == nullptr) return;
  if (main || vertical) {
    set_everywhere(*source, main, vertical);
    return;
  }
  // The source is moved out before the erase, since the pointer refers to the slot that the erase
  // removes.
  Value taken = std::move(*source);
  document.erase(std::string(slot));
  if (!shown_anywhere(document, name_of(taken))) return;
  // The flags belong to a channel, so an ordinary source doesn't carry them.
  if (taken.is_object()) taken.erase("corvalith_everywhere");
  if (Value* sources = sources_of(document)) sources->push_back(std::move(taken));
}

// Channels count from 1, so channel 1 uses the first slot. Without a device the two picture flags
// are ignored, and clearing an empty channel succeeds without a change.
StageResult<void> set_audio_channel(Stage& stage, std::uint32_t channel, std::optional<ChannelDevice> device, bool main,
                                    bool vertical) {
  if (channel < 1 || channel > kChannelSlots.size()) return std::unexpected(failure::bad_channel());
  const std::string slot(kChannelSlots[channel - 1]);
  if (!device) {
    return edit_document(stage, [&](Value& document) {
      const Value* held = member(document, slot);
      if (held == nullptr) return;
      // The name is copied because the slot it is read from is erased below.
      const std::string name(name_of(*held));
      remove_source_items_from_canvas(document, name, CanvasSelector::Both);
      document.erase(slot);
    });
  }
  if (!main && !vertical) return std::unexpected(failure::no_picture_without_sound());
  bool same_name = false;
  {
    // The block ends this read before the edit further down begins.
    CORVALITH_TRY(auto doc, stage.document.read());
    const Value* held = member(*doc, slot);
    same_name = held != nullptr && held->is_object() && text_member(*held, "name") == std::optional<std::string_view>(device->name);
  }
  // Refilling a channel under the name it already holds skips the check, as that name is in use by
  // the channel itself.
  if (!same_name) CORVALITH_CHECK_OR_RETURN(name_free_check(stage, device->name));
  Value source =
      new_input_source(device->kind, device->name, settings_over_defaults(stage.kinds(), device->kind, device->settings));
  set_everywhere(source, main, vertical);
  return edit_document(stage, [&](Value& document) {
    // Items refer to a source by name. With a new name the old items would point at nothing, so
    // they go; with the same name they stay and show the fresh source.
    if (const Value* held = member(document, slot); held != nullptr && name_of(*held) != device->name) {
      const std::string old(name_of(*held));
      remove_source_items_from_canvas(document, old, CanvasSelector::Both);
    }
    if (document.is_object()) document[slot] = std::move(source);
  });
}

// Starting from both pictures, taking off canvas 0 leaves main false and vertical true. Taking off
// canvas 1 next makes both false, and the source leaves its channel.
StageResult<void> take_channel_off_canvas(Stage& stage, std::uint32_t channel, std::uint8_t canvas) {
  if (channel < 1 || channel > kChannelSlots.size()) return std::unexpected(failure::bad_channel());
  const std::string slot(kChannelSlots[channel - 1]);
  return edit_document(stage, [&](Value& document) {
    const Value* held = member(document, slot);
    if (held == nullptr) return;
    const std::string name(name_of(*held));
    auto [main, vertical] = channel_everywhere_flags(*held);
    // Removed before the flags change, so that these items don't count as still showing the
    // source.
    remove_source_items_from_canvas(document, name, canvas == 0 ? CanvasSelector::Main : CanvasSelector::Vertical);
    (canvas == 0 ? main : vertical) = false;
    set_global_audio_canvases(document, slot, main, vertical);
  });
}

// An empty optional keeps that picture's present flag. The source must already sit in a channel;
// an ordinary source is refused.
StageResult<void> set_plays_everywhere(Stage& stage, std::string_view source, std::optional<bool> main,
                                       std::optional<bool> vertical) {
  std::string slot;
  {
    CORVALITH_TRY(auto doc, stage.document.read());
    for (const auto s : kChannelSlots) {
      const Value* held = member(*doc, s);
      if (held != nullptr && held->is_object() && name_of(*held) == source) {
        slot = std::string(s);
        break;
      }
    }
  }
  if (slot.empty()) return std::unexpected(failure::not_everywhere(source));
  return edit_document(stage, [&](Value& document) {
    const Value* held = member(document, slot);
    // The slot was found in an earlier read, so it is looked up again inside the edit and may be
    // empty by now.
    if (held == nullptr) return;
    const auto [now_main, now_vertical] = channel_everywhere_flags(*held);
    const bool new_main = main.value_or(now_main), new_vertical = vertical.value_or(now_vertical);
    // Where the source starts to play everywhere, its single items on that picture are taken out.
    // Turning a picture off removes none, so with both off a source still shown by an item goes
    // back to the ordinary sources.
    if (new_main && !now_main) remove_source_items_from_canvas(document, source, CanvasSelector::Main);
    if (new_vertical && !now_vertical) remove_source_items_from_canvas(document, source, CanvasSelector::Vertical);
    set_global_audio_canvases(document, slot, new_main, new_vertical);
  });
}

}  // namespace corvalith::studio

/*
 * A scene goes on air in up to two attempts. A stinger with a path is tried first through the
 * engine's stinger; everything else, and a stinger that didn't start, goes through
 * transition_descriptor, which turns the kind and its settings into a transition. The shared state
 * is updated after the engine has accepted the change, so a failed transition leaves the
 * remembered scene and the fade to black as they were.
 */
#include "studio/bridge/engine_transitions.hpp"

#include <algorithm>
#include <memory>

#include "base/log.hpp"
#include "studio/document/document_reading.hpp"
#include "ziroraraz/engine/media_engine.hpp"
#include "ziroraraz/picture/picture_file.hpp"

namespace corvalith::studio {

namespace {

constexpr base::LogTarget kTarget{"corvalith::studio"};
constexpr std::uint64_t kStingerFps = 60;
constexpr std::uint32_t kOpaqueBlack = 0xFF000000;

// Any other text, or no direction at all, gives 0.
std::uint8_t direction_of(const Value& settings) {
  const auto d = text_member(settings, "direction");
  if (d == "right") return 1;
  if (d == "up") return 2;
  if (d == "down") return 3;
  return 0;
}

}  // namespace

std::uint64_t stinger_point_ms(const Value& settings) {
  const Value* point = member(settings, "transition_point");
  // A missing, negative or fractional point counts as 0, so the switch falls at the very start.
  const std::uint64_t p = point != nullptr && point->is_number_unsigned() ? point->get<std::uint64_t>() : 0;
  const Value* type = member(settings, "transition_point_type");
  const bool frames = type != nullptr && type->is_number_unsigned() && type->get<std::uint64_t>() == 1;
  // Thirty frames give 30 * 1000 / 60 = 500 ms; 50 frames give 833, as the division rounds down.
  return frames ? p * 1000 / kStingerFps : p;
}

ziroraraz::TransitionKind transition_descriptor(std::string_view kind, const Value& settings) {
  namespace t = ziroraraz::transitions;
  if (kind == "cut_transition") return t::Cut{};
  if (kind == "move_transition" || kind == "corvalith_move") return t::Move{};
  if (kind == "fade_to_color_transition") {
    t::FadeToColor f;
    const Value* color = member(settings, "color");
    // The cast keeps the low 32 bits of a larger number.
    f.color = color != nullptr && color->is_number_unsigned() ? static_cast<std::uint32_t>(color->get<std::uint64_t>())
                                                              : kOpaqueBlack;
    // The setting is a percentage and the engine takes a fraction: 25 becomes 0.25, 150 is held at
    // 1.0, and a missing value gives 0.5.
    const double percent = std::clamp(number_of(member(settings, "switch_point")).value_or(50.0), 0.0, 100.0);
    f.switch_point = static_cast<float>(percent) / 100.0F;
    return f;
  }
  if (kind == "slide_transition") return t::Slide{direction_of(settings)};
  if (kind == "swipe_transition") {
    return t::Swipe{bool_member(settings, "swipe_in").value_or(false), direction_of(settings)};
  }
  if (kind == "wipe_transition") {
    const auto path = text_or_empty(settings, "luma_image");
    if (!path.empty()) {
      // An empty path or a picture that won't open ends in the fade below. Of a picture with
      // several frames, the first is used.
      if (auto picture = ziroraraz::open_picture_file(std::string(path), ziroraraz::AlphaForm::Straight)) {
        auto& first = picture->frames.front().picture;
        t::Luma luma;
        luma.picture.width = first.width;
        luma.picture.height = first.height;
        // The pixels are moved, not copied, into a shared constant buffer, so copies of the
        // transition share them.
        luma.picture.bytes = std::make_shared<const std::vector<std::uint8_t>>(std::move(first.bytes));
        luma.invert = bool_member(settings, "luma_invert").value_or(false);
        luma.softness = static_cast<float>(number_of(member(settings, "luma_softness")).value_or(0.03));
        return luma;
      }
    }
    return t::Fade{};
  }
  return t::Fade{};
}

StageResult<void> transition_to_scene(EngineSyncState& state, ziroraraz::MediaEngine& engine, std::string_view scene,
                                      std::string_view kind, std::uint64_t duration_ms, const Value& settings) {
  const std::string name(scene);
  // Stays false for another kind, a stinger without a path and a stinger that failed, and all
  // three take the path below.
  bool started = false;
  if (kind == "obs_stinger_transition") {
    const auto path = text_or_empty(settings, "path");
    if (!path.empty()) {
      if (auto s = engine.start_stinger(name, std::string(path), stinger_point_ms(settings))) {
        started = true;
      } else {
        base::log_warn(kTarget, "the stinger couldn't play: fading instead error={}",
                       ziroraraz::engine_error_text(s.error()));
      }
    }
  }
  if (!started) {
    // The stinger's kind is unknown to transition_descriptor, so a failed stinger becomes a fade
    // with the caller's duration.
    const auto descriptor = transition_descriptor(kind, settings);
    // A cut has no length, so the caller's duration is dropped.
    const auto ms = std::holds_alternative<ziroraraz::transitions::Cut>(descriptor) ? 0 : duration_ms;
    if (auto s = engine.start_transition(name, descriptor, ms); !s) {
      return std::unexpected(StageError{ziroraraz::engine_error_text(s.error())});
    }
  }
  // Locked after the engine calls, not around them. Clearing faded_to_black matters for the next
  // rebuild, which would otherwise cut back to black.
  std::lock_guard lock(state.lock);
  state.program_scene = name;
  state.faded_to_black = false;
  return {};
}

}  // namespace corvalith::studio

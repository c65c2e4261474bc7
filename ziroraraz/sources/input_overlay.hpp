// The input overlay source: a small keyboard-and-mouse diagram whose keys light up
// while held, redrawn only when a key changes. Key states come from the X server;
// when it can't say where the keyboard's focus is, or the focus is a password
// prompt, no key is shown held.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "ziroraraz/graph/source_spec.hpp"
#include "ziroraraz/graph/text/key_layout.hpp"
#include "ziroraraz/source/picture_feed.hpp"
#include "ziroraraz/sources/text_picture.hpp"

namespace corvalith::ziroraraz {

// The held flags of the keys in layout order (spacers skipped).
using KeyStateQuery = std::function<std::vector<std::uint8_t>(const std::vector<OverlayKey>& keys)>;

[[nodiscard]] std::vector<OverlayKey> layout_keys(const KeyLayout& layout);
[[nodiscard]] std::vector<Picture> prepare_key_labels(TextRenderer& renderer, const spec::InputOverlay& spec);
[[nodiscard]] Picture draw_key_overlay(const spec::InputOverlay& spec, const std::vector<std::uint8_t>& held,
                                       const std::vector<Picture>& labels);

// The X server's answer: fails closed (nothing held) without a readable focus.
[[nodiscard]] KeyStateQuery x11_key_state_query();

void run_input_overlay(const spec::InputOverlay& spec, std::shared_ptr<TextRenderer> renderer, KeyStateQuery query,
                       PictureSlot& slot, const std::atomic<bool>& stop);
[[nodiscard]] std::shared_ptr<PictureFeed> input_overlay_feed(const spec::InputOverlay& spec,
                                                              std::shared_ptr<TextRenderer> renderer,
                                                              KeyStateQuery query = x11_key_state_query());

}  // namespace corvalith::ziroraraz

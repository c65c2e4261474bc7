/*
 * Sizes and draws the labels laid over a view. The two size functions turn a labelled height into
 * a font size and an outline width; set_view_labels uses both, draws each text once and swaps the
 * finished set into the view's state.
 */
#include "ziroraraz/engine/frame/view_labels.hpp"

#include <algorithm>
#include <cmath>
#include <mutex>

#include "ziroraraz/engine/media_engine.hpp"
#include "ziroraraz/sources/text_picture.hpp"

namespace corvalith::ziroraraz {

float view_label_font_size(float size) { return std::clamp(size * 0.07F, 12.0F, 48.0F); }

// The floor comes after the clamp, so a part pixel is dropped: a height of 500 gives 7.5 and
// returns 7.
std::uint32_t view_label_outline_width(float size) {
  return static_cast<std::uint32_t>(std::floor(std::clamp(size * 0.015F, 2.0F, 10.0F)));
}

void MediaEngine::set_view_labels(ViewKey key, std::vector<ViewLabel> labels, ViewLabelValues values) {
  std::optional<ViewLabels> prepared;
  if (!labels.empty()) {
    prepared.emplace();
    prepared->values = values;
    prepared->labels.reserve(labels.size());
    // Drawn before the engine's lock is taken: the text system's own lock is never held
    // together with it.
    for (auto& label : labels) {
      PreparedViewLabel p;
      p.font_size = view_label_font_size(label.size);
      p.outline_width = view_label_outline_width(label.size);
      if (label.text && shared_->text) {
        TextStyle style;
        style.size = p.font_size;
        style.outline = true;
        style.outline_width = static_cast<float>(p.outline_width);
        p.picture = render_text_picture(*shared_->text, *label.text, style);
      }
      // Moved last, since the size and text were read from the label just above.
      p.label = std::move(label);
      prepared->labels.push_back(std::move(p));
    }
  }
  std::lock_guard guard(shared_->lock);
  // An empty list leaves prepared unset, which clears the view's labels; a key with no view is
  // ignored.
  if (auto it = shared_->state.views.find(key); it != shared_->state.views.end()) it->second.labels = std::move(prepared);
}

}  // namespace corvalith::ziroraraz

/*
 * Turns a scene's items into the outlines and the guide thickness drawn over its picture. The item
 * tree is first flattened, each group before its children, and an item's place in that list picks
 * its colour. One pass then adds the plain outlines straight away and sets the picked ones aside
 * by rank, so that they come last and in the order of the pick.
 */
#include "studio/lifecycle/view_marks.hpp"

#include <algorithm>
#include <array>
#include <cmath>

#include "studio/document/item_view.hpp"

namespace corvalith::studio {

namespace {

// Distinct hues that read on dark and light pictures alike.
constexpr std::array<std::array<float, 4>, 8> kPalette{{{1.0F, 0.353F, 0.122F, 1},
                                                        {0.2F, 0.831F, 1.0F, 1},
                                                        {0.639F, 0.902F, 0.208F, 1},
                                                        {0.957F, 0.447F, 0.714F, 1},
                                                        {0.98F, 0.8F, 0.082F, 1},
                                                        {0.655F, 0.545F, 0.98F, 1},
                                                        {0.176F, 0.831F, 0.749F, 1},
                                                        {0.376F, 0.647F, 0.98F, 1}}};

// Zero, negative, infinite and NaN scales count as 1, since they give no usable line thickness.
float view_scale(double scale) { return std::isfinite(scale) && scale > 0 ? static_cast<float>(scale) : 1.0F; }

// The frame's corners around the item: top left, top right, bottom right, bottom left.
std::optional<std::array<std::array<float, 2>, 4>> corners_of(const ItemView& item) {
  const auto& f = item.frame;
  if (f.size() != 6 || !std::all_of(f.begin(), f.end(), [](float v) { return std::isfinite(v); })) return std::nullopt;
  // A missing source has no picture to frame.
  if ((f[0] == 0 && f[1] == 0) || (f[2] == 0 && f[3] == 0)) return std::nullopt;
  // The six numbers are the top edge, the left edge and the top-left corner, each as x and y. {0,
  // 100, -50, 0, 300, 0} gives (300, 0), (300, 100), (250, 100), (250, 0).
  return std::array<std::array<float, 2>, 4>{
      {{f[4], f[5]}, {f[4] + f[0], f[5] + f[1]}, {f[4] + f[0] + f[2], f[5] + f[1] + f[3]}, {f[4] + f[2], f[5] + f[3]}}};
}

// The pointers lead into the caller's vectors, so the list is good only while those stay
// unchanged.
void flatten(const std::vector<ItemView>& items, std::vector<const ItemView*>& out) {
  for (const auto& item : items) {
    out.push_back(&item);
    flatten(item.children, out);
  }
}

}  // namespace

ViewMarks view_marks(const std::vector<ItemView>& items, const std::vector<std::int64_t>& picked, bool frames,
                     bool guides, double scale) {
  const float s = view_scale(scale);
  std::vector<const ItemView*> all;
  flatten(items, all);
  ViewMarks marks;
  // The picked ones in the order they were picked, so the primary one gets the guides.
  std::vector<ziroraraz::PreviewOutline> chosen(picked.size());
  std::vector<bool> found(picked.size(), false);
  // Items without a usable frame still use up a place, so the others keep their colours. After
  // eight places the colours repeat.
  for (std::size_t k = 0; k < all.size(); ++k) {
    const auto& item = *all[k];
    const auto corners = corners_of(item);
    if (!corners) continue;
    ziroraraz::PreviewOutline outline{*corners, kPalette[k % kPalette.size()], s, false};
    const auto at = std::find(picked.begin(), picked.end(), item.id);
    if (at != picked.end()) {
      const auto rank = static_cast<std::size_t>(at - picked.begin());
      // When two items share a picked id, the first in the list gets the outline and the later one
      // gets none.
      if (found[rank]) continue;
      outline.selected = true;
      outline.thickness = 2 * s;
      chosen[rank] = outline;
      found[rank] = true;
    } else if (frames && item.visible) {
      marks.outlines.push_back(outline);
    }
  }
  for (std::size_t rank = 0; rank < chosen.size(); ++rank) {
    if (found[rank]) marks.outlines.push_back(chosen[rank]);
  }
  // A pick that matched no item with a frame brings no guides.
  if (guides && std::any_of(found.begin(), found.end(), [](bool f) { return f; })) marks.guides = s;
  return marks;
}

}  // namespace corvalith::studio

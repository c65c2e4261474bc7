/*
 * Flattens graphics card messages to one line and records them in the shared ErrorState. Both
 * reporters log the message and build a sentence for the user from it; the sentence is written
 * under the state's mutex, and a later one replaces an earlier one.
 */
#include "ziroraraz/gpu/graphics_error.hpp"

#include <bit>

namespace corvalith::ziroraraz {

// A gap is only noted when met and written before the next visible character, so runs shrink to
// one space and both ends are trimmed. Other characters beyond ASCII are copied byte by byte,
// which keeps them whole because the bytes stay in order.
std::string collapse_whitespace(std::string_view text) {
  std::string out;
  bool gap = false;
  for (std::size_t i = 0; i < text.size();) {
    const auto c = static_cast<unsigned char>(text[i]);
    std::size_t len = 1;
    bool space = c == ' ' || (c >= '\t' && c <= '\r');
    // The Unicode White_Space characters beyond ASCII, as UTF-8.
    if (c == 0xC2 && i + 1 < text.size()) {
      // These are U+0085 and U+00A0.
      const auto d = static_cast<unsigned char>(text[i + 1]);
      if (d == 0x85 || d == 0xA0) space = true, len = 2;
    } else if (c == 0xE1 && text.substr(i, 3) == "\xE1\x9A\x80") {
      space = true, len = 3;
    } else if (c == 0xE2 && i + 2 < text.size()) {
      const auto d = static_cast<unsigned char>(text[i + 1]);
      const auto e = static_cast<unsigned char>(text[i + 2]);
      // After 0x80 the last byte selects U+2000 to U+200A, U+2028, U+2029 or U+202F; the other
      // pair is U+205F.
      if ((d == 0x80 && (e <= 0x8A || e == 0xA8 || e == 0xA9 || e == 0xAF)) ||
          (d == 0x81 && e == 0x9F)) {
        space = true, len = 3;
      }
    } else if (c == 0xE3 && text.substr(i, 3) == "\xE3\x80\x80") {
      space = true, len = 3;
    }
    if (space) {
      gap = !out.empty();
    } else {
      if (gap) out.push_back(' ');
      gap = false;
      out.append(text.substr(i, len));
    }
    i += len;
  }
  return out;
}

void graphics_error_text(ErrorState& state, const vk::GpuError& error) {
  // fetch_add returns the count before this error, so the sum is this error's own number even when
  // threads report together.
  const std::uint64_t n = state.count.fetch_add(1) + 1;
  const std::string text =
      error.kind == vk::GpuError::Kind::OutOfMemory ? "Out of Memory" : error.text;
  const std::string short_text = collapse_whitespace(text);
  if (std::has_single_bit(n)) {
    base::log_error(kComposeLog, "the graphics card refused something: {} times={}", short_text, n);
  }
  if (error.kind != vk::GpuError::Kind::Validation) {
    std::lock_guard lock(state.mutex);
    state.problem =
        "The graphics card had a problem (" + short_text +
        "). Stop and start the Studio; if it keeps happening, use fewer or smaller sources.";
  }
}

void device_lost_text(ErrorState& state, std::string_view message) {
  // Set before the sentence is written, so another thread can see the loss while problem still
  // holds older text.
  state.lost.store(true);
  const std::string short_text = collapse_whitespace(message);
  base::log_error(kComposeLog, "the graphics card device was lost: {} reason=unknown", short_text);
  std::lock_guard lock(state.mutex);
  state.problem = "The graphics card stopped (" + short_text + "). Stop and start the Studio.";
}

}  // namespace corvalith::ziroraraz

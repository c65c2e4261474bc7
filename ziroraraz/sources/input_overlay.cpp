/*
 * Draws a diagram of keys and mouse buttons into an RGBA picture and keeps it in step with what a
 * query reports as held. A loop asks the query about every 16 ms, compares the flags with the last
 * ones, and draws and publishes only on a change; the labels are rendered once, before the loop.
 * Key list, held flags and labels share one index, the key's place in the layout without spacers,
 * so flattening and drawing must walk the layout in the same order.
 */
#include "ziroraraz/sources/input_overlay.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <string>
#include <string_view>
#include <chrono>
#include <cmath>
#include <cstring>
#include <thread>

#include "base/text/utf8.hpp"

// After our own headers: Xlib's macros would rename their names.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

namespace corvalith::ziroraraz {
namespace {

float width_factor(KeyKind k) {
  switch (k) {
    case KeyKind::Space: return 3.0F;
    case KeyKind::Shift:
    case KeyKind::Ctrl:
    case KeyKind::Tab:
    case KeyKind::Enter: return 1.5F;
    default: return 1.0F;
  }
}

}  // namespace

std::vector<OverlayKey> layout_keys(const KeyLayout& layout) {
  std::vector<OverlayKey> keys;
  for (const auto& row : layout) {
    for (const auto& e : row) {
      if (e) keys.push_back(*e);
    }
  }
  return keys;
}

std::vector<Picture> prepare_key_labels(TextRenderer& renderer, const spec::InputOverlay& spec) {
  const auto s = static_cast<float>(std::clamp<std::uint32_t>(spec.size, 16, 256));
  std::vector<Picture> labels;
  for (const auto& key : layout_keys(spec.layout)) {
    const auto text = key_label(key);
    TextStyle style;
    // Counted in characters, not bytes, so a single multi-byte character still gets the larger
    // size: at 64 that is 26.9, against 19.2 for longer labels.
    style.size = base::count_chars(text) == 1 ? 0.42F * s : 0.30F * s;
    style.color1 = spec.color_text;
    labels.push_back(render_text_picture(renderer, text, style));
  }
  return labels;
}

Picture draw_key_overlay(const spec::InputOverlay& spec, const std::vector<std::uint8_t>& held,
                         const std::vector<Picture>& labels) {
  const int s = static_cast<int>(std::clamp<std::uint32_t>(spec.size, 16, 256));
  const int b = static_cast<int>(std::lround(0.12 * s));
  const double c = s + b;
  double widest = 0;
  for (const auto& row : spec.layout) {
    double units = 0;
    for (const auto& e : row) units += e ? width_factor(e->kind) : 1.0;
    // Each unit brings a gap with it, but the last key of a row has none after it: six units at
    // size 64 give 6 × 72 − 8 = 424.
    widest = std::max(widest, units * c - b);
  }
  const auto rows = std::max<std::size_t>(spec.layout.size(), 1);
  // A layout without rows still gets the blank square of one key, so the picture never has a zero
  // side.
  const int width = static_cast<int>(std::ceil(std::max<double>(s, widest)));
  const int height = static_cast<int>(std::ceil(static_cast<double>(rows) * c - b));
  Picture out{std::vector<std::uint8_t>(static_cast<std::size_t>(width) * height * 4, 0),
              static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height), false};
  auto px = [&](int x, int y) { return out.bytes.data() + (static_cast<std::size_t>(y) * width + x) * 4; };
  auto rgba = [](std::uint32_t colour) {
    return std::array<std::uint8_t, 4>{static_cast<std::uint8_t>(colour), static_cast<std::uint8_t>(colour >> 8),
                                       static_cast<std::uint8_t>(colour >> 16), static_cast<std::uint8_t>(colour >> 24)};
  };
  const auto rest = rgba(spec.color_rest);
  const auto lit = rgba(spec.color_held);
  std::size_t key_index = 0;
  for (std::size_t r = 0; r < spec.layout.size(); ++r) {
    const int top = static_cast<int>(std::floor(static_cast<double>(r) * c));
    double x = 0;
    for (const auto& e : spec.layout[r]) {
      if (!e) {
        // A spacer takes one unit of room but no index, since neither the held flags nor the
        // labels have an entry for it.
        x += c;
        continue;
      }
      const double d = width_factor(e->kind) * c - b;
      const int left = static_cast<int>(std::floor(x));
      const int kw = static_cast<int>(std::floor(d));
      const int radius = std::min({kw / 2, static_cast<int>(std::floor(0.18 * s)), s / 2});
      const bool on = key_index < held.size() && held[key_index] != 0;
      const auto& fill = on ? lit : rest;
      for (int j = 0; j < s; ++j) {
        for (int i = 0; i < kw; ++i) {
          // k and m are how far the pixel reaches into a corner's square, and 0 along the straight
          // edges. With radius 11 and s 64, row 0 gives k = 11 and rows 11 to 52 give 0, so the
          // top left pixel has 121 + 121 > 121 and stays clear.
          const int k = std::max({radius - j, j - (s - 1 - radius), 0});
          const int m = std::max({radius - i, i - (kw - 1 - radius), 0});
          if (k * k + m * m > radius * radius) continue;
          const int X = left + i;
          const int Y = top + j;
          if (X >= width || Y >= height) continue;
          std::memcpy(px(X, Y), fill.data(), 4);
        }
      }
      if (key_index < labels.size() && labels[key_index].width > 0 && labels[key_index].height > 0) {
        const auto& label = labels[key_index];
        const int ly = top + (s - static_cast<int>(label.height)) / 2;
        const int lx = left + (kw - static_cast<int>(label.width)) / 2;
        for (int j = 0; j < static_cast<int>(label.height); ++j) {
          for (int i = 0; i < static_cast<int>(label.width); ++i) {
            const int X = lx + i;
            const int Y = ly + j;
            // A label larger than its key starts left of it or above it, even at a negative
            // position, so what falls off the picture is dropped.
            if (X < 0 || Y < 0 || X >= width || Y >= height) continue;
            const auto* l = label.bytes.data() + (static_cast<std::size_t>(j) * label.width + i) * 4;
            if (l[3] == 0) continue;
            auto* d0 = px(X, Y);
            const float o = static_cast<float>(l[3]) / 255.0F;
            const float p = static_cast<float>(d0[3]) / 255.0F;
            // Straight-alpha "over": q is the resulting opacity, and the colours are weighted by
            // their own alpha, then divided by q. An opaque label pixel replaces the key's colour,
            // since o and q are then both 1.
            const float q = (1 - o) * p + o;
            for (int ch = 0; ch < 3; ++ch) {
              const float v = std::round((static_cast<float>(d0[ch]) * p * (1 - o) + static_cast<float>(l[ch]) * o) /
                                         std::max(q, 0.000001F));
              d0[ch] = static_cast<std::uint8_t>(std::clamp(v, 0.0F, 255.0F));
            }
            d0[3] = static_cast<std::uint8_t>(std::clamp(std::round(q * 255.0F), 0.0F, 255.0F));
          }
        }
      }
      x += d + b;
      ++key_index;
    }
  }
  return out;
}

namespace {

// Windows whose class says they ask for a password: nothing typed there is shown.
bool is_password_prompt(Display* d, Window w) {
  static constexpr std::string_view kPrompts[] = {"pinentry", "gcr-prompter", "ssh-askpass", "polkit", "kwalletd",
                                                  "gnome-keyring", "lxpolkit", "xscreensaver", "i3lock", "xsecurelock"};
  // The focus may sit on a child window without a class of its own, so its parents are searched
  // too, up to the top-level window or eight windows in all.
  for (int depth = 0; w != 0 && w != PointerRoot && depth < 8; ++depth) {
    XClassHint hint{};
    if (XGetClassHint(d, w, &hint) != 0) {
      std::string names;
      if (hint.res_name != nullptr) names += hint.res_name;
      names += ' ';
      if (hint.res_class != nullptr) names += hint.res_class;
      if (hint.res_name != nullptr) XFree(hint.res_name);
      if (hint.res_class != nullptr) XFree(hint.res_class);
      // The prompts are spelled in lower case and matched as parts of the name, so
      // "Pinentry-gtk-2" is found by "pinentry".
      std::transform(names.begin(), names.end(), names.begin(), [](unsigned char ch) { return static_cast<char>(std::tolower(ch)); });
      for (auto p : kPrompts) {
        if (names.find(p) != std::string::npos) return true;
      }
    }
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned int n = 0;
    if (XQueryTree(d, w, &root, &parent, &children, &n) == 0) return true;  // unreadable: closed
    if (children != nullptr) XFree(children);
    if (parent == root) break;
    w = parent;
  }
  return false;
}

// Gives a key's left or main keysym, or with `second` its twin, such as the right Shift or the
// keypad's Enter; keys without a twin give the same one both times. Letter codes count from 'A',
// so 'W' becomes XK_a + 22, which is XK_w.
KeySym keysym_of(const OverlayKey& k, bool second) {
  switch (k.kind) {
    case KeyKind::Letter: return static_cast<KeySym>(XK_a + (k.code - 'A'));
    case KeyKind::Digit: return static_cast<KeySym>(XK_0 + (k.code - '0'));
    case KeyKind::Space: return XK_space;
    case KeyKind::Shift: return second ? XK_Shift_R : XK_Shift_L;
    case KeyKind::Ctrl: return second ? XK_Control_R : XK_Control_L;
    case KeyKind::Alt: return second ? XK_Alt_R : XK_Alt_L;
    case KeyKind::Tab: return XK_Tab;
    case KeyKind::Esc: return XK_Escape;
    case KeyKind::Enter: return second ? XK_KP_Enter : XK_Return;
    case KeyKind::Up: return XK_Up;
    case KeyKind::Down: return XK_Down;
    case KeyKind::Left: return XK_Left;
    case KeyKind::Right: return XK_Right;
    default: return NoSymbol;
  }
}

}  // namespace

KeyStateQuery x11_key_state_query() {
  struct Connection {
    Display* d = XOpenDisplay(nullptr);
    ~Connection() {
      if (d != nullptr) XCloseDisplay(d);
    }
  };
  // std::function needs a copyable callable, so its copies share one connection, closed when the
  // last of them goes.
  auto conn = std::make_shared<Connection>();
  return [conn](const std::vector<OverlayKey>& keys) {
    std::vector<std::uint8_t> held(keys.size(), 0);
    Display* d = conn->d;
    if (d == nullptr) return held;
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(d, &focus, &revert);
    // Tested before the key map is read, so with a prompt in focus neither keys nor mouse buttons
    // are reported.
    if (focus == 0 /* None */ || is_password_prompt(d, focus)) return held;
    char keymap[32] = {};
    XQueryKeymap(d, keymap);
    Window root = 0;
    Window child = 0;
    int rx = 0, ry = 0, wx = 0, wy = 0;
    unsigned int mask = 0;
    XQueryPointer(d, DefaultRootWindow(d), &root, &child, &rx, &ry, &wx, &wy, &mask);
    auto down = [&](KeySym sym) {
      if (sym == NoSymbol) return false;
      const KeyCode code = XKeysymToKeycode(d, sym);
      // The map holds one bit per keycode: code 25 is bit 1 of byte 3. A keysym with no key on
      // this keyboard gives code 0 and counts as up.
      return code != 0 && (keymap[code / 8] & (1 << (code % 8))) != 0;
    };
    for (std::size_t i = 0; i < keys.size(); ++i) {
      const auto& k = keys[i];
      bool on = false;
      switch (k.kind) {
        case KeyKind::LeftButton: on = (mask & Button1Mask) != 0; break;
        case KeyKind::MiddleButton: on = (mask & Button2Mask) != 0; break;
        case KeyKind::RightButton: on = (mask & Button3Mask) != 0; break;
        default: on = down(keysym_of(k, false)) || down(keysym_of(k, true)); break;
      }
      held[i] = on ? 1 : 0;
    }
    return held;
  };
}

void run_input_overlay(const spec::InputOverlay& spec, std::shared_ptr<TextRenderer> renderer, KeyStateQuery query,
                       PictureSlot& slot, const std::atomic<bool>& stop) {
  const auto labels = prepare_key_labels(*renderer, spec);
  const auto keys = layout_keys(spec.layout);
  std::optional<std::vector<std::uint8_t>> last;
  while (!stop.load()) {
    auto held = query ? query(keys) : std::vector<std::uint8_t>(keys.size(), 0);
    // A query may answer with too few or too many flags; comparing and drawing still get one per
    // key.
    held.resize(keys.size(), 0);
    if (!last || *last != held) {
      auto p = draw_key_overlay(spec, held, labels);
      slot.publish(RgbaPicture{std::make_shared<const std::vector<std::uint8_t>>(std::move(p.bytes)), p.width, p.height});
      last = std::move(held);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(16));
  }
}


std::shared_ptr<PictureFeed> input_overlay_feed(const spec::InputOverlay& spec, std::shared_ptr<TextRenderer> renderer,
                                                KeyStateQuery query) {
  // The body holds its own copy of the spec, because it may still run when the caller's reference
  // is gone.
  return std::make_shared<SlotFeed>(
      "corvalith-input-overlay",
      [spec, renderer = std::move(renderer), query = std::move(query)](PictureSlot& slot, const std::atomic<bool>& stop) {
        run_input_overlay(spec, renderer, query, slot, stop);
      });
}

}  // namespace corvalith::ziroraraz

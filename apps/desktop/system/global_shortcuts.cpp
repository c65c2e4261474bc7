/*
 * Reads accelerator texts into key chords, grabs them on the X root window and reports their
 * presses and releases. Opening makes a separate X connection and starts a thread that waits on
 * that connection and on a stop pipe. The registering calls and that thread share the sets of
 * registered and held chords under one mutex, and the handler is called with the mutex released. X
 * errors arrive through a process-wide handler, which is how a refused grab becomes known.
 */
#include "apps/desktop/system/global_shortcuts.hpp"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <vector>

#include "base/text/ascii.hpp"

// Xlib's macros (None, Bool, Status...) come after every header of ours.
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>

namespace corvalith::desktop {

namespace {

// The names for either Cmd or Ctrl give Control here, while "cmd" alone gives Super.
std::optional<std::uint32_t> modifier_named(std::string_view name) {
  const std::string n = base::ascii_lower(name);
  if (n == "cmdorctrl" || n == "commandorcontrol" || n == "ctrl" || n == "control") return kControl;
  if (n == "alt" || n == "option") return kAlt;
  if (n == "shift") return kShift;
  if (n == "super" || n == "meta" || n == "cmd" || n == "command") return kSuper;
  return std::nullopt;
}

std::optional<KeySym> key_named(std::string_view name) {
  if (name.size() == 1) {
    const char c = base::ascii_lower(name[0]);
    // The keysyms of ASCII letters and digits equal their character codes. Lower case is needed
    // because the event loop looks keys up without Shift, where the F key gives "f".
    if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return static_cast<KeySym>(c);
  }
  const std::string n = base::ascii_lower(name);
  if (n.size() >= 2 && n[0] == 'f' && std::all_of(n.begin() + 1, n.end(), ::isdigit)) {
    const int k = std::stoi(n.substr(1));
    // The function keys' keysyms follow one another, so "f5" becomes XK_F1 + 4. A number outside 1
    // to 24, such as 25, names no key.
    if (k >= 1 && k <= 24) return static_cast<KeySym>(XK_F1 + k - 1);
    return std::nullopt;
  }
  struct Named {
    std::string_view name;
    KeySym sym;
  };
  static constexpr Named kNames[] = {
      {"space", XK_space},     {"tab", XK_Tab},         {"enter", XK_Return},       {"return", XK_Return},
      {"escape", XK_Escape},   {"esc", XK_Escape},      {"backspace", XK_BackSpace}, {"delete", XK_Delete},
      {"insert", XK_Insert},   {"home", XK_Home},       {"end", XK_End},            {"pageup", XK_Prior},
      {"pagedown", XK_Next},   {"up", XK_Up},           {"down", XK_Down},          {"left", XK_Left},
      {"right", XK_Right},     {"plus", XK_plus},       {"minus", XK_minus},        {"-", XK_minus},
      {"=", XK_equal},         {",", XK_comma},         {".", XK_period},           {"/", XK_slash},
      {";", XK_semicolon},     {"'", XK_apostrophe},    {"[", XK_bracketleft},      {"]", XK_bracketright},
      {"`", XK_grave},         {"printscreen", XK_Print}, {"pause", XK_Pause},
      {"numpad0", XK_KP_0},    {"numpad1", XK_KP_1},    {"numpad2", XK_KP_2},       {"numpad3", XK_KP_3},
      {"numpad4", XK_KP_4},    {"numpad5", XK_KP_5},    {"numpad6", XK_KP_6},       {"numpad7", XK_KP_7},
      {"numpad8", XK_KP_8},    {"numpad9", XK_KP_9}};
  for (const auto& k : kNames) {
    if (k.name == n) return k.sym;
  }
  return std::nullopt;
}

// The grabs one chord needs: Caps Lock and Num Lock on or off.
constexpr unsigned kLockVariants[] = {0, LockMask, Mod2Mask, LockMask | Mod2Mask};
// Keeps just the four modifiers a chord can have, so the lock keys and mouse buttons also reported
// in an event's state don't spoil the comparison.
constexpr unsigned kChordModifiers = ShiftMask | ControlMask | Mod1Mask | Mod4Mask;

// Xlib reports errors through one process-wide handler; ours notes the errors
// of our own connection and passes every other one on (GTK has its own).
std::atomic<Display*> our_display{nullptr};
// Set by the error handler while XSync runs, and read by register_chord straight after it.
std::atomic<int> grab_error{0};
XErrorHandler previous_handler = nullptr;

// Returning from here keeps the program running; Xlib's default handler would end it over a
// refused grab.
int on_x_error(Display* d, XErrorEvent* e) {
  if (d == our_display.load()) {
    grab_error.store(e->error_code);
    return 0;
  }
  return previous_handler ? previous_handler(d, e) : 0;
}

}  // namespace

// Defined here so that Xlib's types and macros stay out of the header.
struct GlobalShortcuts::X {
  Display* display = nullptr;
  Window root = 0;
};

std::optional<KeyChord> parse_accelerator(std::string_view text) {
  KeyChord chord;
  std::optional<KeySym> key;
  std::size_t start = 0;
  // The comparison lets one more round run at the very end of the text, where the part is empty.
  // That is how "Ctrl+" and an empty text are refused.
  while (start <= text.size()) {
    auto plus = text.find('+', start);
    // "Ctrl+Plus" and a trailing "+" as the key itself.
    if (plus == start && plus + 1 == text.size()) plus = std::string_view::npos;
    const std::string_view part = text.substr(start, plus == std::string_view::npos ? text.npos : plus - start);
    // Nothing may follow the key, so "F+G" fails at its second part.
    if (part.empty() || key) return std::nullopt;
    if (auto m = modifier_named(part)) {
      chord.modifiers |= *m;
    } else if (auto k = key_named(part == "+" ? "plus" : part)) {
      key = *k;
    } else {
      return std::nullopt;
    }
    if (plus == std::string_view::npos) break;
    start = plus + 1;
  }
  if (!key) return std::nullopt;
  chord.keysym = *key;
  return chord;
}

std::string chord_text(KeyChord chord) {
  std::string out;
  if (chord.modifiers & kControl) out += "Ctrl+";
  if (chord.modifiers & kAlt) out += "Alt+";
  if (chord.modifiers & kShift) out += "Shift+";
  if (chord.modifiers & kSuper) out += "Super+";
  const char* name = XKeysymToString(static_cast<KeySym>(chord.keysym));
  std::string key = name ? name : "?";
  // Only one-letter names are raised, so "f" shows as "F"; longer names such as "F9" stay as Xlib
  // spells them.
  if (key.size() == 1) key[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(key[0])));
  return out + key;
}

std::expected<std::unique_ptr<GlobalShortcuts>, ShortcutError> GlobalShortcuts::open(const char* display,
                                                                                   ShortcutHandler handler) {
  auto x = std::make_unique<X>();
  x->display = XOpenDisplay(display);
  if (x->display == nullptr) return std::unexpected(ShortcutError{"no X display for global shortcuts"});
  x->root = DefaultRootWindow(x->display);
  // Held keys repeat presses only, so a release means the key went up.
  XkbSetDetectableAutoRepeat(x->display, True, nullptr);
  XSelectInput(x->display, x->root, KeyPressMask | KeyReleaseMask);
  our_display.store(x->display);
  // On a second opening our handler is already in place. Keeping it as the previous one would make
  // it call itself without end.
  if (auto current = XSetErrorHandler(&on_x_error); current != &on_x_error) previous_handler = current;
  return std::unique_ptr<GlobalShortcuts>(new GlobalShortcuts(std::move(x), std::move(handler)));
}

GlobalShortcuts::GlobalShortcuts(std::unique_ptr<X> x, ShortcutHandler handler)
    : x_(std::move(x)), handler_(std::move(handler)) {
  if (::pipe2(stop_, O_CLOEXEC) != 0) stop_[0] = stop_[1] = -1;
  // Started last, because the thread uses the connection, the handler and the pipe as soon as it
  // runs.
  thread_ = std::thread([this] { run(); });
}

// The order matters: the byte in the pipe wakes the thread from poll, and only after it is joined
// are the grabs released and the connection closed, since the thread reads from that connection.
GlobalShortcuts::~GlobalShortcuts() {
  if (stop_[1] >= 0) {
    const char b = 1;
    [[maybe_unused]] const auto w = ::write(stop_[1], &b, 1);
  }
  if (thread_.joinable()) thread_.join();
  unregister_all();
  our_display.store(nullptr);
  XCloseDisplay(x_->display);
  for (int fd : stop_) {
    if (fd >= 0) ::close(fd);
  }
}

std::expected<void, ShortcutError> GlobalShortcuts::register_chord(KeyChord chord) {
  const std::lock_guard lock(mutex_);
  // A chord that is already registered counts as a success and isn't grabbed twice.
  if (registered_.contains(chord)) return {};
  const KeyCode code = XKeysymToKeycode(x_->display, static_cast<KeySym>(chord.keysym));
  if (code == 0) return std::unexpected(ShortcutError{chord_text(chord) + " has no key on this keyboard"});
  // Errors reach us only once the server has answered. This first sync brings in those of earlier
  // requests before the note is cleared, so what the second sync brings belongs to the grabs
  // between them.
  XSync(x_->display, False);
  grab_error.store(0);
  // X matches a grab's modifiers exactly, so the chord is grabbed once for each state of the two
  // lock keys; otherwise it would go unnoticed with Caps Lock on.
  for (const unsigned locks : kLockVariants) {
    XGrabKey(x_->display, code, chord.modifiers | locks, x_->root, False, GrabModeAsync, GrabModeAsync);
  }
  XSync(x_->display, False);
  if (grab_error.load() != 0) {
    // Some of the four grabs may have succeeded, so all are released to leave no half-registered
    // chord.
    for (const unsigned locks : kLockVariants) XUngrabKey(x_->display, code, chord.modifiers | locks, x_->root);
    XSync(x_->display, False);
    return std::unexpected(ShortcutError{chord_text(chord) + " is held by another program"});
  }
  registered_.insert(chord);
  return {};
}

void GlobalShortcuts::unregister(KeyChord chord) {
  const std::lock_guard lock(mutex_);
  if (registered_.erase(chord) == 0) return;
  // Without this the chord would still count as held, and its first press after registering again
  // would be dropped as a repeat.
  held_.erase(chord);
  const KeyCode code = XKeysymToKeycode(x_->display, static_cast<KeySym>(chord.keysym));
  for (const unsigned locks : kLockVariants) XUngrabKey(x_->display, code, chord.modifiers | locks, x_->root);
  XSync(x_->display, False);
}

void GlobalShortcuts::unregister_all() {
  // Works on a copy, because unregister takes the same mutex itself and erases from the set being
  // walked.
  std::set<KeyChord> all;
  {
    const std::lock_guard lock(mutex_);
    all = registered_;
  }
  for (const auto& c : all) unregister(c);
}

bool GlobalShortcuts::is_registered(KeyChord chord) const {
  const std::lock_guard lock(mutex_);
  return registered_.contains(chord);
}

void GlobalShortcuts::run() {
  const int xfd = ConnectionNumber(x_->display);
  for (;;) {
    // Gathered under the mutex and delivered after it is released, so a handler may register or
    // unregister chords without blocking itself.
    std::vector<std::pair<KeyChord, bool>> events;
    {
      const std::lock_guard lock(mutex_);
      while (XPending(x_->display) > 0) {
        XEvent e;
        XNextEvent(x_->display, &e);
        if (e.type != KeyPress && e.type != KeyRelease) continue;
        // Looked up at the unshifted level: Shift and the F key give "f", the keysym a parsed
        // chord holds, with Shift kept in the modifiers.
        const KeySym sym = XkbKeycodeToKeysym(x_->display, static_cast<KeyCode>(e.xkey.keycode), 0, 0);
        const KeyChord chord{e.xkey.state & kChordModifiers, static_cast<std::uint64_t>(sym)};
        if (!registered_.contains(chord)) {
          // A release after a modifier went up first still ends the held chord.
          if (e.type == KeyRelease) {
            for (auto it = held_.begin(); it != held_.end(); ++it) {
              if (it->keysym == chord.keysym) {
                events.emplace_back(*it, false);
                held_.erase(it);
                break;
              }
            }
          }
          continue;
        }
        const bool pressed = e.type == KeyPress;
        if (pressed && !held_.insert(chord).second) continue;  // a repeat of a held key
        if (!pressed) held_.erase(chord);
        events.emplace_back(chord, pressed);
      }
    }
    for (const auto& [chord, pressed] : events) handler_(chord, pressed);
    // Waits without a time limit for either new X data or the destructor's byte.
    pollfd fds[2] = {{xfd, POLLIN, 0}, {stop_[0], POLLIN, 0}};
    if (::poll(fds, stop_[0] >= 0 ? 2 : 1, -1) < 0 && errno != EINTR) return;
    if (fds[1].revents != 0) return;
  }
}

}  // namespace corvalith::desktop

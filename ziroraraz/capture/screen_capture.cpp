/*
 * Captures a display or a window of the X server on a thread of its own and hands scaled pictures
 * to the frame. The open functions find the target and make an X11CaptureFeed, whose thread runs
 * run_screen_capture or run_window_capture. Both pass a grab function to drive_capture, which
 * decides when to read, and publish puts the result in the slot that take_picture empties. The two
 * threads meet in CaptureShared, where an eventfd lets the frame wake the capture. A fault ends
 * the capture thread and is reported through progress.
 */
#include "ziroraraz/capture/screen_capture.hpp"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <X11/extensions/Xcomposite.h>
#include <X11/extensions/Xfixes.h>
#include <sys/eventfd.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <mutex>
#include <thread>
#include <utility>

#include "base/async/thread_name.hpp"
#include "base/log.hpp"
#include "ziroraraz/capture/capture_frame_pacer.hpp"
#include "ziroraraz/capture/media_probe.hpp"
#include "ziroraraz/capture/x11_change_watch.hpp"
#include "ziroraraz/capture/x11_targets.hpp"
#include "ziroraraz/clock.hpp"

namespace corvalith::ziroraraz {
namespace {

constexpr base::LogTarget kTarget{"ziroraraz::screen"};

// X reports a request on a window that went away through the error handler, whose
// default ends the process; ours notes the error for the thread that made it.
thread_local int t_x_error = 0;
// Errors for requests without a reply arrive later, so a caller sets t_x_error to 0 first and
// makes a round trip, such as XSync, before it reads the value.
int note_x_error(Display*, XErrorEvent* e) {
  t_x_error = e->error_code;
  return 0;
}
void install_x_error_handler() {
  // Xlib has one handler for the whole process, so setting it once serves all capture threads.
  static std::once_flag once;
  std::call_once(once, [] { XSetErrorHandler(note_x_error); });
}

struct DisplayCloser {
  void operator()(Display* d) const { XCloseDisplay(d); }
};
using DisplayPtr = std::unique_ptr<Display, DisplayCloser>;

// What a capture thread and the frame share.
struct CaptureShared {
  PictureSlot slot;
  // Set before wake(), so that a woken thread finds it.
  std::atomic<bool> stop{false};
  std::mutex fault_lock;
  std::optional<std::string> fault;
  // A capture that waits for changes paces its pictures; the frame takes a held one.
  std::mutex pace_lock;
  CaptureFramePacer pacer;  // under pace_lock
  bool grab_wanted = false;  // under pace_lock: the frame took a held picture
  // Set once the pacer has its interval. Until then take_picture leaves the pacer alone.
  std::atomic<bool> change_driven{false};
  std::atomic<std::uint64_t> changes{0};
  // Non-blocking, so a wake can't hold up the frame. If it couldn't be made, drive_capture reads
  // at a fixed rate instead.
  const int wake_fd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);

  CaptureShared() = default;
  CaptureShared(const CaptureShared&) = delete;
  CaptureShared& operator=(const CaptureShared&) = delete;
  ~CaptureShared() {
    if (wake_fd >= 0) close(wake_fd);
  }
  void fail(std::string text) {
    std::lock_guard lock(fault_lock);
    fault = std::move(text);
  }
  void wake() const {
    const std::uint64_t one = 1;
    if (wake_fd >= 0 && write(wake_fd, &one, sizeof one) < 0) return;  // full: it wakes anyway
  }
};

class X11CaptureFeed final : public PictureFeed {
 public:
  template <typename Body>
  X11CaptureFeed(const char* name, Body body) {
    // The thread holds its own reference to the shared state. The members are already built when
    // the constructor's body runs, so shared_ is there to copy.
    thread_ = std::thread([shared = shared_, name, body = std::move(body)]() mutable {
      async::name_current_thread(name);
      body(*shared);
    });
  }
  ~X11CaptureFeed() override {
    shared_->stop.store(true);
    shared_->wake();
    // The join waits for a grab in progress to finish, after which no capture code runs for this
    // feed.
    if (thread_.joinable()) thread_.join();
  }
  X11CaptureFeed(const X11CaptureFeed&) = delete;
  X11CaptureFeed& operator=(const X11CaptureFeed&) = delete;

  // The frame's look at the source: a picture held back by the pacer is taken as
  // soon as the pacer allows, and the capture thread reads it at once.
  std::optional<SourcePicture> take_picture(std::uint64_t) override {
    // The finished picture is taken first. The request below is for a later one, so the frame
    // doesn't wait for the X server.
    auto picture = shared_->slot.take();
    if (shared_->change_driven.load()) {
      std::lock_guard lock(shared_->pace_lock);
      if (pacer_take_held(shared_->pacer, monotonic_now_ns())) {
        // The pacer has already granted this picture, so drive_capture reads it without asking
        // again.
        shared_->grab_wanted = true;
        shared_->wake();
      }
    }
    return picture;
  }
  FeedProgress progress() const override {
    // The fault's text is copied under the lock because the capture thread may be writing it.
    std::lock_guard lock(shared_->fault_lock);
    return {shared_->slot.published(), shared_->fault, shared_->change_driven.load()};
  }
  [[nodiscard]] CaptureStats stats() const {
    return {shared_->change_driven.load(), shared_->changes.load(), shared_->slot.published()};
  }

 private:
  std::shared_ptr<CaptureShared> shared_ = std::make_shared<CaptureShared>();
  std::thread thread_;
};

// Draws the pointer (premultiplied ARGB from XFixes) over a captured rectangle.
void draw_cursor(Display* d, std::int32_t left, std::int32_t top, std::uint8_t* pixels, std::uint32_t width,
                 std::uint32_t height, std::uint32_t pitch) {
  XFixesCursorImage* c = XFixesGetCursorImage(d);
  if (c == nullptr) return;
  // XFixes gives the hotspot's place on the root window. Subtracting the hotspot's offset and the
  // rectangle's origin gives the image's corner in the picture: x 1930, hotspot 4 and left 1920
  // give 6. A negative corner is cropped by the loops.
  const int x0 = c->x - c->xhot - left;
  const int y0 = c->y - c->yhot - top;
  for (int cy = 0; cy < c->height; ++cy) {
    const int y = y0 + cy;
    if (y < 0 || y >= static_cast<int>(height)) continue;
    for (int cx = 0; cx < c->width; ++cx) {
      const int x = x0 + cx;
      if (x < 0 || x >= static_cast<int>(width)) continue;
      // XFixes stores each pixel in an unsigned long, which may be 64 bits wide, with the colour
      // in the low 32.
      const auto argb = static_cast<std::uint32_t>(c->pixels[cy * c->width + cx]);
      const std::uint32_t a = argb >> 24;
      if (a == 0) continue;
      auto* px = pixels + static_cast<std::size_t>(y) * pitch + static_cast<std::size_t>(x) * 4;
      for (int ch = 0; ch < 3; ++ch) {
        const std::uint32_t src = (argb >> (8 * ch)) & 0xFF;
        // The colour is already multiplied by its alpha, so only the background is weighted:
        // source 100, alpha 128 and background 200 give 100 + 200 x 127 / 255 = 199.
        px[ch] = static_cast<std::uint8_t>(src + px[ch] * (255 - a) / 255);
      }
    }
  }
  XFree(c);
}

// Picture buffers the frame is done with come back: a fresh 8 MB buffer a frame
// would cost its page faults every time.
class BufferRing {
 public:
  std::shared_ptr<std::vector<std::uint8_t>> next() {
    for (auto& b : buffers_) {
      // A count of 1 means the ring holds the sole reference, so nobody else can be reading the
      // buffer or copying the pointer.
      if (b.use_count() == 1) return b;
    }
    auto b = std::make_shared<std::vector<std::uint8_t>>();
    // Up to three buffers are kept. With all of them in use, a further one is handed out and freed
    // by its last holder.
    if (buffers_.size() < 3) buffers_.push_back(b);
    return b;
  }

 private:
  std::vector<std::shared_ptr<std::vector<std::uint8_t>>> buffers_;
};

// Scales straight out of the X image into a ring buffer, so the image can be reused or destroyed
// as soon as this returns.
void publish(CaptureShared& shared, BufferRing& ring, const XImage& img, std::uint32_t box_w, std::uint32_t box_h) {
  const auto w = static_cast<std::uint32_t>(img.width);
  const auto h = static_cast<std::uint32_t>(img.height);
  const auto fitted = fit_even_size(w, h, box_w, box_h);
  auto bytes = ring.next();
  scale_bgrx_picture({reinterpret_cast<const std::uint8_t*>(img.data), static_cast<std::size_t>(img.bytes_per_line) * h},
                     w, h, static_cast<std::uint32_t>(img.bytes_per_line), fitted.width, fitted.height, *bytes);
  shared.slot.publish(ScreenPicture{std::move(bytes), fitted.width, fitted.height});
}

// Returns true when the next tick is due and false when the capture must stop. Sleeping in slices
// of at most 20 ms keeps a slow rate from delaying the stop.
template <typename Clock = std::chrono::steady_clock>
bool wait_tick(CaptureShared& shared, typename Clock::time_point& next, std::chrono::nanoseconds interval) {
  next += interval;
  const auto now = Clock::now();
  if (next < now) next = now;  // behind: no burst to catch up
  while (!shared.stop.load()) {
    const auto left = next - Clock::now();
    if (left <= std::chrono::nanoseconds(0)) return true;
    std::this_thread::sleep_for(std::min<std::chrono::nanoseconds>(left, std::chrono::milliseconds(20)));
  }
  return false;
}

// 60 pictures a second give 16,666,666 ns. A rate of 0 counts as 1, which avoids dividing by zero,
// and rates over 120 count as 120.
std::chrono::nanoseconds frame_interval(const EngineParams& params) {
  return std::chrono::nanoseconds(1'000'000'000LL / std::clamp<std::uint32_t>(params.fps, 1, 120));
}

// Done waits for the next change, even if nothing was published. Again asks for another read an
// interval later. Stop ends the thread, and the grab has set the fault by then.
enum class Grab { Done, Again, Stop };

// With nothing to tell, a capture thread still looks at its stop flag this often.
constexpr auto kIdleWait = std::chrono::milliseconds(250);

// Reads a picture only when the X server reported a change, through the pacer; the
// frame keeps the last picture meanwhile. Without damage reports, every frame.
template <typename GrabFn>
void drive_capture(CaptureShared& shared, Display* d, Window target, bool is_root, bool cursor,
                   std::chrono::nanoseconds interval, GrabFn grab) {
  // The watch gets the descriptor that wake() writes to, along with the target.
  X11ChangeWatch watch(d, target, is_root, cursor, shared.wake_fd);
  if (!watch.watching() || shared.wake_fd < 0) {
    static std::once_flag said;
    std::call_once(said, [] {
      base::log_info(kTarget, "the X server sends no damage reports: captures read their picture every frame");
    });
    auto next = std::chrono::steady_clock::now();
    // The first read comes at once, and the waits follow it.
    do {
      if (grab() == Grab::Stop) return;
    } while (wait_tick(shared, next, interval));
    return;
  }
  {
    std::lock_guard lock(shared.pace_lock);
    shared.pacer = CaptureFramePacer{.interval = static_cast<std::uint64_t>(interval.count())};
  }
  // Stored after the pacer is set up: from here on take_picture may take a held picture from it.
  shared.change_driven.store(true);
  bool changed = true;  // the first picture
  bool again = false;   // a read that failed is tried once more an interval on
  while (!shared.stop.load()) {
    bool take = false;
    {
      std::lock_guard lock(shared.pace_lock);
      // If the pacer refuses, the change isn't lost: take_picture asks for the held picture and
      // sets grab_wanted.
      if (changed) take = pacer_take(shared.pacer, monotonic_now_ns());
      take = take || std::exchange(shared.grab_wanted, false);
    }
    // The lock is released by now, so a slow read doesn't hold up the frame in take_picture.
    if (take) {
      const auto r = grab();
      if (r == Grab::Stop) return;
      again = r == Grab::Again;
    }
    // With a retry due or the pointer drawn, the wait is one frame interval. Otherwise it is up to
    // 250 ms.
    const auto seen = watch.wait(again || cursor ? interval : std::chrono::nanoseconds(kIdleWait));
    if (seen.gone) return shared.fail("what it captured closed");
    if (seen.changed) shared.changes.fetch_add(1);
    // A failed read counts as a change, so the next pass asks the pacer for another try even if
    // the server reported nothing.
    changed = seen.changed || again;
    again = false;
  }
}

void run_screen_capture(CaptureShared& shared, DisplayRecord display, bool cursor, EngineParams params) {
  install_x_error_handler();
  // Each capture thread has a connection of its own, which no other thread uses. It closes on
  // return, after the images are released.
  DisplayPtr d(XOpenDisplay(nullptr));
  if (!d) return shared.fail("the X display isn't there");
  const int screen = DefaultScreen(d.get());
  const Window root = RootWindow(d.get(), screen);
  // X refuses pictures with a side of 0.
  const auto w = static_cast<unsigned>(std::max(display.width, 1));
  const auto h = static_cast<unsigned>(std::max(display.height, 1));
  const bool shm = XShmQueryExtension(d.get()) != 0;
  XShmSegmentInfo info{};
  XImage* img = nullptr;
  if (shm) {
    // With shared memory the server writes the pixels straight into this image, where XGetImage
    // would send them through the connection for each picture.
    img = XShmCreateImage(d.get(), DefaultVisual(d.get(), screen), static_cast<unsigned>(DefaultDepth(d.get(), screen)),
                          ZPixmap, nullptr, &info, w, h);
    if (img != nullptr) {
      // Sized by bytes_per_line, since a row may be padded beyond its pixels.
      info.shmid = shmget(IPC_PRIVATE, static_cast<std::size_t>(img->bytes_per_line) * h, IPC_CREAT | 0600);
      info.shmaddr = img->data = static_cast<char*>(shmat(info.shmid, nullptr, 0));
      info.readOnly = False;
      XShmAttach(d.get(), &info);
      // The server must have handled the attach before the segment is marked for removal on the
      // next line.
      XSync(d.get(), False);
      shmctl(info.shmid, IPC_RMID, nullptr);  // gone once both sides detach
    }
  }
  BufferRing ring;
  // The shared image's format is known up front. Without shared memory the same check is made on
  // each picture read.
  if (img != nullptr && img->bits_per_pixel != 32) {
    shared.fail("the display's pixels aren't 32-bit");
  } else {
    drive_capture(shared, d.get(), root, true, cursor, frame_interval(params), [&] {
      t_x_error = 0;
      XImage* frame = img;
      if (img != nullptr) {
        // Fills the same image each time, while XGetImage below makes a new one that must be
        // destroyed after use.
        if (XShmGetImage(d.get(), root, img, display.left, display.top, AllPlanes) == 0) frame = nullptr;
      } else {
        frame = XGetImage(d.get(), root, display.left, display.top, w, h, AllPlanes, ZPixmap);
      }
      if (frame == nullptr || t_x_error != 0 || frame->bits_per_pixel != 32) {
        shared.fail("the display couldn't be read");
        if (frame != nullptr && frame != img) XDestroyImage(frame);
        return Grab::Stop;
      }
      // Drawing into the image itself leaves no trace, as the next read overwrites the whole
      // rectangle.
      if (cursor) {
        draw_cursor(d.get(), display.left, display.top, reinterpret_cast<std::uint8_t*>(frame->data), w, h,
                    static_cast<std::uint32_t>(frame->bytes_per_line));
      }
      publish(shared, ring, *frame, params.width, params.height);
      if (frame != img) XDestroyImage(frame);
      return Grab::Done;
    });
  }
  // The server lets go first, and XSync waits for that. Then this side detaches, and the image
  // forgets its pixels before it is destroyed, since that memory is no longer mapped.
  if (img != nullptr) {
    XShmDetach(d.get(), &info);
    XSync(d.get(), False);
    shmdt(info.shmaddr);
    img->data = nullptr;
    XDestroyImage(img);
  }
}

void run_window_capture(CaptureShared& shared, Window window, bool cursor, EngineParams params) {
  install_x_error_handler();
  DisplayPtr d(XOpenDisplay(nullptr));
  if (!d) return shared.fail("the X display isn't there");
  t_x_error = 0;
  // Redirection keeps the window's content in off-screen storage, so a window covered by others
  // can still be read. Automatic mode leaves the server painting it on the screen as usual.
  XCompositeRedirectWindow(d.get(), window, CompositeRedirectAutomatic);
  XSync(d.get(), False);
  BufferRing ring;
  drive_capture(shared, d.get(), window, false, cursor, frame_interval(params), [&] {
    t_x_error = 0;
    XWindowAttributes attrs;
    // Asked before each read, since the window may have been resized, hidden or closed since the
    // last one.
    if (XGetWindowAttributes(d.get(), window, &attrs) == 0 || t_x_error != 0) {
      shared.fail("what it captured closed");
      return Grab::Stop;
    }
    if (attrs.map_state != IsViewable) return Grab::Done;  // minimised or hidden: keep the last picture
    // A name stays tied to the storage it was made for, and a resize gives the window new storage.
    // So the pixmap is named afresh for each read and its name freed right after.
    const Pixmap pixmap = XCompositeNameWindowPixmap(d.get(), window);
    XImage* frame = XGetImage(d.get(), pixmap, 0, 0, static_cast<unsigned>(attrs.width),
                              static_cast<unsigned>(attrs.height), AllPlanes, ZPixmap);
    XFreePixmap(d.get(), pixmap);
    // Brings in errors from the requests above before t_x_error is read.
    XSync(d.get(), False);
    if (frame == nullptr || t_x_error != 0) {
      if (frame != nullptr) XDestroyImage(frame);
      // The window may have gone between the two requests: the next look says which.
      return Grab::Again;
    }
    if (frame->bits_per_pixel == 32) {
      if (cursor) {
        Window child = 0;
        int x = 0;
        int y = 0;
        // draw_cursor needs the rectangle's place on the root window, so the window's corner is
        // translated to root coordinates.
        XTranslateCoordinates(d.get(), window, DefaultRootWindow(d.get()), 0, 0, &x, &y, &child);
        draw_cursor(d.get(), x, y, reinterpret_cast<std::uint8_t*>(frame->data), static_cast<std::uint32_t>(attrs.width),
                    static_cast<std::uint32_t>(attrs.height), static_cast<std::uint32_t>(frame->bytes_per_line));
      }
      publish(shared, ring, *frame, params.width, params.height);
    }
    XDestroyImage(frame);
    return Grab::Done;
  });
  // If the window is gone by now, the error handler just notes the failed request.
  XCompositeUnredirectWindow(d.get(), window, CompositeRedirectAutomatic);
  XSync(d.get(), False);
}

}  // namespace

// A feed of another kind gives nullopt, so callers may pass any PictureFeed.
std::optional<CaptureStats> x11_capture_stats(const PictureFeed& feed) {
  const auto* capture = dynamic_cast<const X11CaptureFeed*>(&feed);
  if (capture == nullptr) return std::nullopt;
  return capture->stats();
}

void scale_bgrx_picture(std::span<const std::uint8_t> source, std::uint32_t width, std::uint32_t height,
                        std::uint32_t pitch, std::uint32_t out_width, std::uint32_t out_height,
                        std::vector<std::uint8_t>& out) {
  // A reused buffer that is already large enough isn't allocated again.
  out.resize(static_cast<std::size_t>(out_width) * out_height * 4);
  for (std::uint32_t y = 0; y < out_height; ++y) {
    // Picks the nearest source row at or above, with no blending. The product is taken in 64 bits
    // because it could overflow 32, and y < out_height keeps sy below height.
    const auto sy = static_cast<std::uint32_t>(std::uint64_t{y} * height / out_height);
    const std::uint8_t* row = source.data() + static_cast<std::size_t>(sy) * pitch;
    std::uint8_t* dst = out.data() + static_cast<std::size_t>(y) * out_width * 4;
    // One pass: each pixel copied as a word with its alpha byte set.
    auto* out_px = reinterpret_cast<std::uint32_t*>(dst);
    // Pixels are read as whole words, so the pitch must be a multiple of 4.
    const auto* in_px = reinterpret_cast<const std::uint32_t*>(row);
    // At equal width no column needs a division, which makes an unscaled row a plain copy.
    if (out_width == width) {
      for (std::uint32_t x = 0; x < out_width; ++x) out_px[x] = in_px[x] | 0xFF000000U;
    } else {
      for (std::uint32_t x = 0; x < out_width; ++x) {
        // From 1920 to 1280 columns, output 0, 1, 2 and 3 read source 0, 1, 3 and 4.
        out_px[x] = in_px[std::uint64_t{x} * width / out_width] | 0xFF000000U;
      }
    }
  }
}

EngineResult<std::shared_ptr<PictureFeed>> open_screen_feed(const spec::ScreenCapture& spec,
                                                            const EngineParams& params) {
  if (!spec.hidden_apps.empty()) {
    base::log_info(kTarget, "the privacy guard can't leave apps out here: the whole screen shows");
  }
  const auto displays = list_display_records();
  if (displays.empty()) return std::unexpected(message_error("the X display isn't there"));
  std::string error;
  auto display = find_display(displays, spec.screen_index, spec.screen_name, error);
  if (!display) return std::unexpected(message_error(error));
  // The display, cursor choice and parameters are copied into the thread's function, because the
  // references passed in may not live as long as the feed.
  return std::make_shared<X11CaptureFeed>(
      "corvalith-screen", [display = *display, cursor = spec.capture_cursor, params](CaptureShared& shared) {
        run_screen_capture(shared, display, cursor, params);
      });
}

EngineResult<std::shared_ptr<PictureFeed>> open_window_feed(const spec::WindowCapture& spec,
                                                            const EngineParams& params) {
  const auto windows = list_windows();
  std::optional<WindowRecord> found;
  for (const auto& w : windows) {
    // A handle of 0 means none was given, and the search goes by title alone.
    if (spec.window != 0 && w.handle == spec.window) found = w;
  }
  // A window opened again has a new handle: its title (and app) find it.
  for (const auto& w : windows) {
    // Skipped when the handle matched or there is no title to look for. The first match ends the
    // search, so of several windows with the same title the earliest in the list is taken.
    if (found || spec.window_title.empty()) break;
    // An empty app name matches windows of all apps.
    if (w.title == spec.window_title && (spec.app_name.empty() || w.app == spec.app_name)) found = w;
  }
  if (!found) {
    return std::unexpected(message_error(spec.window == 0 ? "its window is closed (open it, or pick the window again)"
                                                          : "that window is closed"));
  }
  return std::make_shared<X11CaptureFeed>(
      "corvalith-window", [window = static_cast<Window>(found->handle), cursor = spec.capture_cursor,
                           params](CaptureShared& shared) { run_window_capture(shared, window, cursor, params); });
}

}  // namespace corvalith::ziroraraz

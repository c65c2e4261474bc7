#include "apps/desktop/start/app_context.hpp"

#include <pthread.h>

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <utility>

#include "base/json/json.hpp"
#include "base/log.hpp"
#include "base/version.hpp"

namespace corvalith::desktop {

namespace {

constexpr base::LogTarget kLog{"corvalith"};
constexpr int kIconSize = 32;

// The placeholder page; its style is admitted by the page policy's inline styles.
constexpr std::string_view kStartPage =
    "<!doctype html><html lang=\"en\"><head><meta charset=\"utf-8\">"
    "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'self'; style-src 'self' 'unsafe-inline'\">"
    "<title>Corvalith</title><style>html,body{margin:0;height:100%;background:#0c0e12;color:#c3cad6;"
    "font:15px system-ui,sans-serif;display:grid;place-items:center}</style></head>"
    "<body><p>Starting Corvalith\u2026</p></body></html>";

// The program's own icon, drawn into the program file: a light disc on the
// page's dark ground.
GdkPixbuf* make_default_icon() {
  GdkPixbuf* icon = gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, kIconSize, kIconSize);
  if (icon == nullptr) return nullptr;
  const int stride = gdk_pixbuf_get_rowstride(icon);
  guchar* pixels = gdk_pixbuf_get_pixels(icon);
  for (int y = 0; y < kIconSize; ++y) {
    for (int x = 0; x < kIconSize; ++x) {
      const int dx = 2 * x - kIconSize + 1, dy = 2 * y - kIconSize + 1;
      const bool disc = dx * dx + dy * dy <= 18 * 18;
      guchar* p = pixels + y * stride + x * 4;
      p[0] = disc ? 0xc3 : 0x0c;
      p[1] = disc ? 0xca : 0x0e;
      p[2] = disc ? 0xd6 : 0x12;
      p[3] = 0xff;
    }
  }
  return icon;
}

int version_part(std::string_view& rest) {
  int value = 0;
  auto [end, ec] = std::from_chars(rest.data(), rest.data() + rest.size(), value);
  rest.remove_prefix(static_cast<std::size_t>(end - rest.data()));
  if (!rest.empty() && rest.front() == '.') rest.remove_prefix(1);
  return ec == std::errc() ? value : 0;
}

struct ThreadJob {
  std::function<AppContext()> build;
  std::expected<AppContext, std::string> result = std::unexpected(std::string("the context wasn't built"));
};

void* run_context_job(void* data) {
  auto& job = *static_cast<ThreadJob*>(data);
  try {
    job.result = job.build();
  } catch (const std::exception& e) {
    job.result = std::unexpected(std::string(e.what()));
  } catch (...) {
    job.result = std::unexpected(std::string("an unknown fault"));
  }
  return nullptr;
}

}  // namespace

AppContext::AppContext(AppContext&& other) noexcept
    : config(std::move(other.config)),
      package(std::move(other.package)),
      assets(std::move(other.assets)),
      default_icon(std::exchange(other.default_icon, nullptr)) {}

AppContext& AppContext::operator=(AppContext&& other) noexcept {
  if (this != &other) {
    if (default_icon != nullptr) g_object_unref(default_icon);
    config = std::move(other.config);
    package = std::move(other.package);
    assets = std::move(other.assets);
    default_icon = std::exchange(other.default_icon, nullptr);
  }
  return *this;
}

AppContext::~AppContext() {
  if (default_icon != nullptr) g_object_unref(default_icon);
}

std::map<std::string, std::string> builtin_assets() { return {{"/index.html", std::string(kStartPage)}}; }

AppContext build_app_context(std::map<std::string, std::string> assets) {
  AppContext context;
  context.assets = std::move(assets);
  context.default_icon = make_default_icon();
  if (context.default_icon == nullptr) {
    base::log_warn(kLog, "failed to load the default window icon from the application icon resource: {}",
                   "no memory for the image");
  }
  context.package.name = context.config.product_name;
  std::string_view version = base::version();
  context.package.major = version_part(version);
  context.package.minor = version_part(version);
  context.package.patch = version_part(version);
  context.package.description = "The Corvalith desktop app: tray, one window, the engine and the local server.";
  context.package.package_name = "corvalith-desktop";
  return context;
}

std::expected<AppContext, std::string> build_on_context_thread(std::function<AppContext()> build) {
  ThreadJob job{std::move(build)};
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setstacksize(&attr, kContextThreadStack);
  pthread_t thread;
  const int made = pthread_create(&thread, &attr, &run_context_job, &job);
  pthread_attr_destroy(&attr);
  if (made != 0) {
    // Nothing can start without the context.
    std::fputs("unable to create thread with 8MiB stack\n", stderr);
    std::abort();
  }
  pthread_join(thread, nullptr);
  return std::move(job.result);
}

std::string start_failure_script(std::string_view reason) {
  return "document.querySelector('p').textContent = " +
         json::to_text(std::string("Corvalith couldn't start: ") + std::string(reason)) + ";";
}

}  // namespace corvalith::desktop

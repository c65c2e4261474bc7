/*
 * Builds the value the window shell starts from and supplies the texts around it.
 * build_on_context_thread runs a given builder on a thread with a larger stack and hands back its
 * context or the text of its failure. build_app_context is such a builder: it takes the assets,
 * decodes the icon and splits the version into numbers. The start page and start_failure_script
 * belong together, as the script rewrites that page's one paragraph.
 */
#include "apps/desktop/start/app_context.hpp"

#include <pthread.h>

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <utility>

#include "apps/desktop/system/desktop_files.hpp"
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

// The program's own icon, built into the program file, at the size a window
// icon is taken at.
GdkPixbuf* load_default_icon(std::string& why) {
  for (const IconPicture& picture : icon_pictures()) {
    if (picture.size == kIconSize) return picture_from_png(picture.png, why);
  }
  why = "no picture of its size";
  return nullptr;
}

// Takes one number off the front of the view and the dot after it: "1.4.2" gives 1 and leaves
// "4.2". Text that doesn't start with a number gives 0, as does an empty rest.
int version_part(std::string_view& rest) {
  int value = 0;
  auto [end, ec] = std::from_chars(rest.data(), rest.data() + rest.size(), value);
  rest.remove_prefix(static_cast<std::size_t>(end - rest.data()));
  if (!rest.empty() && rest.front() == '.') rest.remove_prefix(1);
  return ec == std::errc() ? value : 0;
}

struct ThreadJob {
  std::function<AppContext()> build;
  // Starts as a failure, so the job holds an error until build has returned a context.
  std::expected<AppContext, std::string> result = std::unexpected(std::string("the context wasn't built"));
};

void* run_context_job(void* data) {
  auto& job = *static_cast<ThreadJob*>(data);
  // An exception leaving a thread's start function would end the process, so it is turned into the
  // error text here.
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

GdkPixbuf* picture_from_png(std::span<const std::uint8_t> png, std::string& why) {
  GdkPixbufLoader* loader = gdk_pixbuf_loader_new_with_type("png", nullptr);
  GError* error = nullptr;
  GdkPixbuf* picture = nullptr;
  if (loader != nullptr && gdk_pixbuf_loader_write(loader, png.data(), png.size(), &error) &&
      gdk_pixbuf_loader_close(loader, &error)) {
    picture = gdk_pixbuf_loader_get_pixbuf(loader);
    // The loader owns the picture it returns. This extra reference keeps it alive after the loader
    // is released below and is the one the caller must drop.
    if (picture != nullptr) g_object_ref(picture);
  }
  // The message is copied into why before the error that holds it is freed.
  if (picture == nullptr) why = error ? error->message : "the picture can't be read";
  if (error) g_error_free(error);
  if (loader != nullptr) g_object_unref(loader);
  return picture;
}

// The icon pointer is taken and left null in the source, so only one of the two destructors drops
// the reference.
AppContext::AppContext(AppContext&& other) noexcept
    : config(std::move(other.config)),
      package(std::move(other.package)),
      assets(std::move(other.assets)),
      default_icon(std::exchange(other.default_icon, nullptr)) {}

AppContext& AppContext::operator=(AppContext&& other) noexcept {
  // Without this check, assigning a context to itself would release the icon it is about to keep.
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
  std::string why;
  context.default_icon = load_default_icon(why);
  // A missing icon is only logged: the context is still returned, with a null default_icon.
  if (context.default_icon == nullptr) {
    base::log_warn(kLog, "failed to load the default window icon from the application icon resource: {}", why);
  }
  context.package.name = context.config.product_name;
  std::string_view version = base::version();
  // Each call moves the same view past the part it read, so the three must stay in this order.
  context.package.major = version_part(version);
  context.package.minor = version_part(version);
  context.package.patch = version_part(version);
  context.package.description = "The Corvalith desktop app: tray, one window, the engine and the local server.";
  context.package.package_name = "corvalith-desktop";
  return context;
}

std::expected<AppContext, std::string> build_on_context_thread(std::function<AppContext()> build) {
  // The job lives on this function's stack and the thread works on it by pointer, so the join
  // below must come before the result is read or the function returns.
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
  // The script adds no quotes of its own: to_text supplies the quoted string, so a quote or line
  // break in the reason doesn't end the literal early.
  return "document.querySelector('p').textContent = " +
         json::to_text(std::string("Corvalith couldn't start: ") + std::string(reason)) + ";";
}

}  // namespace corvalith::desktop

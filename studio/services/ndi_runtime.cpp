/*
 * Finds the NDI library on disk, loads it and binds its functions into one table shared by the
 * whole process. ndi_runtime returns that table if it exists; otherwise it takes the first
 * candidate file present, has load open and bind it, and stores the result under g_lock. The
 * library stays open for as long as the table is stored, so the pointers in it remain valid.
 * find_ndi_sources is built on the same table and shows the order a finder needs: create, wait,
 * read, destroy.
 */
#include "studio/services/ndi_runtime.hpp"

#include <dlfcn.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <string_view>

#include <fmt/format.h>

#include "base/text/utf8.hpp"

namespace corvalith::studio {

namespace {

constexpr std::string_view kNotInstalled =
    "NDI isn't installed: install NDI Tools from https://ndi.video/tools/ (on a Mac, brew install --cask libndi "
    "also works), then try again.";

// Guards g_runtime only. It isn't held while the library loads, so two threads may load at once
// and ndi_runtime settles which result stays.
std::mutex g_lock;
std::shared_ptr<const NdiRuntime> g_runtime;  // set once, never cleared

// dlerror clears its message when read, so it's called once and the result kept.
std::string loader_reason() {
  const char* e = ::dlerror();
  return e != nullptr ? e : "unknown";
}

// The SDK installs libndi.so.N as a link to the versioned file, so a link to a
// regular file counts here.
bool library_file(const std::filesystem::path& p) {
  // The error_code overload doesn't throw: a folder that can't be read simply counts as having no
  // library.
  std::error_code ec;
  return std::filesystem::is_regular_file(p, ec);
}

template <class Fn>
bool bind(void* library, const char* name, Fn& into, std::string& error) {
  (void)::dlerror();
  // The older loader message was discarded just before, so a reason reported below belongs to this
  // lookup.
  void* symbol = ::dlsym(library, name);
  if (symbol == nullptr) {
    error = fmt::format("NDI's library has no b\"{}\\0\" ({})", name, loader_reason());
    return false;
  }
  into = reinterpret_cast<Fn>(symbol);
  return true;
}

std::expected<std::shared_ptr<const NdiRuntime>, std::string> load(const std::filesystem::path& file) {
  // RTLD_NOW makes unresolved functions fail here rather than at a later call. RTLD_LOCAL keeps
  // the library's names out of the global scope, so bind looks them up through the handle.
  void* library = ::dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) return std::unexpected(fmt::format("NDI's library didn't load ({})", loader_reason()));
  std::string error;
  ndi::Initialize initialize = nullptr;
  auto t = std::make_shared<NdiRuntime>();
  t->library = library;
  // Initialize is needed only here and isn't kept in the table. NdiRuntime has no destructor that
  // closes the library, so each failure from here on closes it by hand.
  if (!bind(library, "NDIlib_initialize", initialize, error)) {
    ::dlclose(library);
    return std::unexpected(error);
  }
  if (!initialize()) {
    ::dlclose(library);
    return std::unexpected("NDI didn't start on this computer (its CPU isn't supported)");
  }
  // The chain stops at the first missing name, so error names that one. A single missing function
  // refuses the whole library, and callers needn't test pointers one by one.
  const bool all = bind(library, "NDIlib_find_create_v2", t->find_create_v2, error) &&
                   bind(library, "NDIlib_find_wait_for_sources", t->find_wait_for_sources, error) &&
                   bind(library, "NDIlib_find_get_current_sources", t->find_get_current_sources, error) &&
                   bind(library, "NDIlib_find_destroy", t->find_destroy, error) &&
                   bind(library, "NDIlib_recv_create_v3", t->recv_create_v3, error) &&
                   bind(library, "NDIlib_recv_capture_v3", t->recv_capture_v3, error) &&
                   bind(library, "NDIlib_recv_free_video_v2", t->recv_free_video_v2, error) &&
                   bind(library, "NDIlib_recv_free_audio_v3", t->recv_free_audio_v3, error) &&
                   bind(library, "NDIlib_recv_destroy", t->recv_destroy, error) &&
                   bind(library, "NDIlib_send_create", t->send_create, error) &&
                   bind(library, "NDIlib_send_send_video_v2", t->send_send_video_v2, error) &&
                   bind(library, "NDIlib_send_destroy", t->send_destroy, error);
  if (!all) {
    ::dlclose(library);
    return std::unexpected(error);
  }
  return t;
}

}  // namespace

std::vector<std::filesystem::path> ndi_library_candidates() {
  std::vector<std::filesystem::path> out;
  // An empty variable counts as unset; joined with the file name it would give a relative path,
  // looked up in the working directory.
  if (const char* v6 = std::getenv("NDI_RUNTIME_DIR_V6"); v6 != nullptr && *v6 != '\0') {
    out.push_back(std::filesystem::path(v6) / "libndi.so.6");
  }
  if (const char* v5 = std::getenv("NDI_RUNTIME_DIR_V5"); v5 != nullptr && *v5 != '\0') {
    out.push_back(std::filesystem::path(v5) / "libndi.so.5");
  }
  for (const char* dir : {"/usr/lib/x86_64-linux-gnu", "/usr/lib", "/usr/local/lib"}) {
    out.push_back(std::filesystem::path(dir) / "libndi.so.6");
  }
  return out;
}

std::expected<std::shared_ptr<const NdiRuntime>, std::string> ndi_runtime() {
  {
    std::lock_guard guard(g_lock);
    if (g_runtime) return g_runtime;
  }
  std::optional<std::filesystem::path> file;
  // Only the first file that exists is tried. If it doesn't load, its error is returned and the
  // later candidates aren't opened.
  for (const auto& c : ndi_library_candidates()) {
    if (library_file(c)) {
      file = c;
      break;
    }
  }
  if (!file) return std::unexpected(std::string(kNotInstalled));
  auto loaded = load(*file);
  if (!loaded) return loaded;
  std::lock_guard guard(g_lock);
  // The loser closes its own handle and uses the stored table. The loader counts opens, so the
  // winner's library stays loaded.
  if (g_runtime) {
    ::dlclose((*loaded)->library);  // another thread got there first
    return g_runtime;
  }
  g_runtime = *loaded;
  return g_runtime;
}

std::expected<std::vector<std::string>, std::string> find_ndi_sources() {
  auto runtime = ndi_runtime();
  if (!runtime) return std::unexpected(runtime.error());
  const auto& rt = **runtime;
  const ndi::FindCreate settings{true, nullptr, nullptr};
  void* finder = rt.find_create_v2(&settings);
  if (finder == nullptr) return std::unexpected("NDI couldn't look for sources");
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(1500);
  std::uint32_t previous = 0;
  // Ends early once two passes in a row see the same count above 0: counts of 0, 2, 2 stop at the
  // third pass. With no sources it runs until the deadline.
  while (std::chrono::steady_clock::now() < deadline) {
    (void)rt.find_wait_for_sources(finder, 300);
    std::uint32_t count = 0;
    (void)rt.find_get_current_sources(finder, &count);
    if (count != 0 && count == previous) break;
    previous = count;
  }
  std::uint32_t count = 0;
  // Read afresh, since the loop kept only the count. The array belongs to the finder, so the names
  // are copied before it is destroyed.
  const ndi::Source* sources = rt.find_get_current_sources(finder, &count);
  std::vector<std::string> names;
  for (std::uint32_t i = 0; sources != nullptr && i < count; ++i) {
    if (sources[i].ndi_name != nullptr) names.push_back(base::to_valid_utf8(sources[i].ndi_name));
  }
  rt.find_destroy(finder);
  return names;
}

}  // namespace corvalith::studio

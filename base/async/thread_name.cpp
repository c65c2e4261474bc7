/*
 * Keeps each thread's full name in thread-local storage and hands the system a form that fits its
 * limit. A thread started here names itself before its body runs, so the body already sees its
 * name. Exceptions are caught at the thread's outermost function, because one leaving it would
 * terminate the process.
 */
#include "base/async/thread_name.hpp"

#include <pthread.h>

#include <exception>
#include <utility>

#include "base/log.hpp"

namespace corvalith::async {

namespace {

constexpr base::LogTarget kTarget{"corvalith::async"};
constexpr std::size_t kOsNameLimit = 15;
constexpr std::string_view kLongPrefix = "corvalith-";
constexpr std::string_view kShortPrefix = "cv-";

thread_local std::string full_name;

}  // namespace

std::string os_thread_name(std::string_view name) {
  if (name.size() <= kOsNameLimit) return std::string(name);
  std::string shortened;
  if (name.starts_with(kLongPrefix)) {
    shortened = std::string(kShortPrefix) + std::string(name.substr(kLongPrefix.size()));
  } else {
    shortened = std::string(name);
  }
  if (shortened.size() <= kOsNameLimit) return shortened;
  // The byte at index 15 is the first one dropped; if it continues a character, the cut moves back
  // to that character's lead byte. "corvalith-watch-sender" needs no cut: it becomes
  // "cv-watch-sender", exactly 15 bytes.
  std::size_t cut = kOsNameLimit;
  // Step back over UTF-8 continuation bytes so no character is split.
  while (cut > 0 && (static_cast<unsigned char>(shortened[cut]) & 0xC0) == 0x80) --cut;
  shortened.resize(cut);
  return shortened;
}

void name_current_thread(std::string_view name) {
  full_name = std::string(name);
  const std::string os_name = os_thread_name(name);
  // Linux rejects a longer name outright instead of truncating it, hence the shortening first.
  pthread_setname_np(pthread_self(), os_name.c_str());
}

// The view points into the calling thread's own string: it is invalid once that thread is renamed
// or ends.
std::string_view current_thread_name() { return full_name; }

std::jthread start_thread(std::string name, std::move_only_function<void()> body) {
  return std::jthread([name = std::move(name), body = std::move(body)]() mutable {
    name_current_thread(name);
    try {
      body();
    } catch (const std::exception& e) {
      base::log_error(kTarget, "a thread stopped unexpectedly thread={} error={}", name, e.what());
    } catch (...) {
      base::log_error(kTarget, "a thread stopped unexpectedly thread={} error=unknown", name);
    }
  });
}

}  // namespace corvalith::async

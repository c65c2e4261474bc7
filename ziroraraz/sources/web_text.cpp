/*
 * Turns a value read from a web address into a picture of text, renewed on a timer. A feed owns a
 * worker thread; each round fetches a body through the installed fetcher, picks a value out by
 * path, records the outcome, fits the value into the template and publishes a new picture if the
 * text has changed. The fetcher and the recorded results are shared by the whole process, each
 * behind its own lock. A fetcher has to be installed before a reading can succeed, and a feed ends
 * its worker by raising a shared stop flag and joining.
 */
#include "ziroraraz/sources/web_text.hpp"

#include <algorithm>
#include <map>
#include <mutex>
#include <shared_mutex>
#include <thread>

#include <curl/curl.h>

#include "base/async/thread_name.hpp"
#include "base/json/json.hpp"
#include "base/json/value.hpp"
#include "base/log.hpp"
#include "base/text/ascii.hpp"
#include "base/text/utf8.hpp"
#include "base/text/whitespace.hpp"

namespace corvalith::ziroraraz {
namespace {

constexpr base::LogTarget kTarget{"ziroraraz::sources"};
constexpr const char* kNotAnAddress = "that isn't a web address (it starts with https://)";

// Fetches hold this shared and can run side by side; installing holds it exclusively, so the
// fetcher isn't replaced during a call.
std::shared_mutex g_fetcher_lock;
WebFetcher g_fetcher;

std::mutex g_results_lock;
std::map<std::pair<std::string, std::string>, WebTextResult> g_results;

// Only s is lowered, and only its ASCII letters, so p has to be given in lower case.
bool starts_with_ci(std::string_view s, std::string_view p) {
  if (s.size() < p.size()) return false;
  for (std::size_t i = 0; i < p.size(); ++i) {
    const char c = s[i] >= 'A' && s[i] <= 'Z' ? static_cast<char>(s[i] - 'A' + 'a') : s[i];
    if (c != p[i]) return false;
  }
  return true;
}

// Counts characters, not bytes: 300 two-byte letters pass whole, as 600 bytes.
std::string cut_300(std::string_view v) { return std::string(base::take_chars(v, 300)); }

// Reads a path segment as an array index. Brackets at either end and one leading plus are dropped,
// so "[1]" and "+1" both give 1; "-1" gives nullopt.
std::optional<std::uint64_t> array_index(std::string_view seg) {
  while (!seg.empty() && (seg.front() == '[' || seg.front() == ']')) seg.remove_prefix(1);
  while (!seg.empty() && (seg.back() == '[' || seg.back() == ']')) seg.remove_suffix(1);
  if (!seg.empty() && seg.front() == '+') seg.remove_prefix(1);
  if (!base::is_ascii_digits(seg)) return std::nullopt;
  std::uint64_t v = 0;
  for (char c : seg) {
    const auto d = static_cast<std::uint64_t>(c - '0');
    // Tests before multiplying, as unsigned overflow would wrap to a wrong but valid-looking
    // index. At v = 1844674407370955161 a next digit of 5 just fits in 64 bits, and a 6 is
    // refused.
    if (v > (UINT64_MAX - d) / 10) return std::nullopt;
    v = v * 10 + d;
  }
  return v;
}

std::uint64_t unix_ms() {
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch()).count();
  // A clock set before 1970 gives a negative count, which would turn into a huge number as
  // unsigned.
  return ms < 0 ? 0 : static_cast<std::uint64_t>(ms);
}

// Sleeps at most 20 ms at a time so a raised stop flag is noticed soon. True means the full time
// passed, false that stop came first.
bool wait_slices(std::chrono::milliseconds total, const std::atomic<bool>& stop) {
  const auto until = std::chrono::steady_clock::now() + total;
  while (!stop.load()) {
    const auto left = until - std::chrono::steady_clock::now();
    if (left <= std::chrono::nanoseconds(0)) return true;
    std::this_thread::sleep_for(std::min<std::chrono::nanoseconds>(left, std::chrono::milliseconds(20)));
  }
  return false;
}

}  // namespace

// Waits for fetches in progress, since they hold the lock shared. An empty fetcher turns reading
// off.
void install_web_fetcher(WebFetcher fetcher) {
  std::unique_lock lock(g_fetcher_lock);
  g_fetcher = std::move(fetcher);
}

// The checks work on a trimmed view, but the fetcher gets the address exactly as passed in, so it
// has to do its own trimming.
std::expected<std::string, std::string> fetch_web_text(const std::string& address) {
  const auto a = base::trim(address);
  if (a.empty()) return std::unexpected("add an address to read from");
  std::string_view rest;
  if (starts_with_ci(a, "https://")) rest = a.substr(8);
  else if (starts_with_ci(a, "http://")) rest = a.substr(7);
  else return std::unexpected(kNotAnAddress);
  // Also true when nothing follows the scheme, so front() below has a character to read.
  if (rest.find_first_not_of('/') == std::string_view::npos) return std::unexpected("add an address to read from");
  if (rest.front() == '/' || rest.front() == '?' || rest.front() == '#' || rest.front() == ':') {
    return std::unexpected(kNotAnAddress);
  }
  for (const char32_t c : base::text_to_chars(rest)) {
    if (base::is_white_space(c)) return std::unexpected(kNotAnAddress);
  }
  std::shared_lock lock(g_fetcher_lock);
  if (!g_fetcher) return std::unexpected("this app can't read web addresses");
  return g_fetcher(address);
}

// Walks the JSON one dotted segment at a time, taking a segment as a key in an object and as an
// index in an array. For {"a":{"b":[10,20]}} and "$.a.b.1", the "$." is dropped, a and b are
// looked up as keys and 1 as an index, giving 20. nullopt means the path leads nowhere; a JSON
// null found there gives an empty string instead.
std::optional<std::string> extract_web_value(std::string_view body, std::string_view path) {
  path = base::trim(path);
  while (!path.empty() && path.front() == '$') path.remove_prefix(1);
  while (!path.empty() && path.front() == '.') path.remove_prefix(1);
  auto parsed = json::parse_value(body);
  // Without a path the body needn't be JSON: a JSON string loses its quotes, and anything else is
  // used as its trimmed text.
  if (path.empty()) {
    if (parsed && parsed->is_string()) return cut_300(parsed->get_ref<const std::string&>());
    return cut_300(base::trim(body));
  }
  if (!parsed) return std::nullopt;
  const json::Value* at = &*parsed;
  std::size_t start = 0;
  // With <=, a path ending in a dot still gets its last, empty segment looked up.
  while (start <= path.size()) {
    const auto dot = path.find('.', start);
    const auto seg = path.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start);
    if (at->is_object()) {
      auto it = at->find(std::string(seg));
      if (it == at->end()) return std::nullopt;
      at = &*it;
    } else if (at->is_array()) {
      const auto index = array_index(seg);
      if (!index || *index >= at->size()) return std::nullopt;
      at = &(*at)[static_cast<std::size_t>(*index)];
    } else {
      return std::nullopt;
    }
    if (dot == std::string_view::npos) break;
    start = dot + 1;
  }
  if (at->is_string()) return cut_300(at->get_ref<const std::string&>());
  if (at->is_null()) return std::string{};
  return cut_300(json::value_to_text(*at));
}

// Only the first {} is filled, and braces inside the value are not looked at again. Words without
// {} act as a prefix.
std::string apply_web_template(std::string_view words, std::string_view value) {
  const auto at = words.find("{}");
  if (at == std::string_view::npos) return std::string(words) + std::string(value);
  return std::string(words.substr(0, at)) + std::string(value) + std::string(words.substr(at + 2));
}

void record_web_text_result(const std::string& address, const std::string& path,
                            const std::expected<std::string, std::string>& outcome, std::uint64_t at_ms) {
  std::lock_guard lock(g_results_lock);
  const auto key = std::pair{address, path};
  auto it = g_results.find(key);
  if (it == g_results.end()) {
    // Only a new key can push another out, which holds the map to 256 entries. The entry with the
    // smallest at_ms goes.
    if (g_results.size() > 255) {
      g_results.erase(std::min_element(g_results.begin(), g_results.end(),
                                       [](const auto& a, const auto& b) { return a.second.at_ms < b.second.at_ms; }));
    }
    it = g_results.emplace(key, WebTextResult{}).first;
  }
  if (outcome) {
    it->second.text = *outcome;
    it->second.error.reset();
  } else {
    it->second.error = outcome.error();
  }
  it->second.at_ms = at_ms;
}

std::optional<WebTextResult> web_text_result(const std::string& address, const std::string& path) {
  std::lock_guard lock(g_results_lock);
  auto it = g_results.find({address, path});
  if (it == g_results.end()) return std::nullopt;
  return it->second;
}

namespace {

struct Body {
  std::string text;
  std::size_t most = 0;
  bool too_big = false;
};

// curl may hand over a body in many pieces, so the limit is tested against the running total
// before appending. A body of exactly `most` bytes still fits.
std::size_t take_body(char* data, std::size_t size, std::size_t n, void* user) {
  auto* b = static_cast<Body*>(user);
  const std::size_t len = size * n;
  if (b->text.size() + len > b->most) {
    b->too_big = true;
    return 0;  // stops the transfer
  }
  b->text.append(data, len);
  return len;
}

}  // namespace

WebFetcher bounded_web_fetcher(std::chrono::milliseconds limit, std::size_t most_bytes) {
  static std::once_flag once;
  // curl's global setup must happen before its handles are used and is done once, however many
  // fetchers are made.
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
  return [limit, most_bytes](const std::string& address) -> std::expected<std::string, std::string> {
    CURL* curl = curl_easy_init();
    if (curl == nullptr) return std::unexpected("the address couldn't be read (no web client)");
    Body body{{}, most_bytes, false};
    const std::string url(base::trim(address));
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 5L);
    // Covers the whole transfer, redirects included, not each hop.
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(limit.count()));
    // Fetches run on threads of their own, where curl's signal-based timeouts don't belong.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_USERAGENT, "Corvalith");
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, take_body);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);
    const CURLcode code = curl_easy_perform(curl);
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    curl_easy_cleanup(curl);
    // Has to come before the check of code: stopping the transfer from take_body makes curl report
    // a write error, which would hide the real reason.
    if (body.too_big) {
      return std::unexpected("the answer is over " + std::to_string(most_bytes / 1024) + " KB: point at something smaller");
    }
    if (code == CURLE_OPERATION_TIMEDOUT) return std::unexpected("the address didn't answer in time");
    if (code != CURLE_OK) return std::unexpected(std::string("the address couldn't be read (") + curl_easy_strerror(code) + ")");
    // To curl a 404 is a completed transfer, so the status needs its own check.
    if (status < 200 || status > 299) return std::unexpected("the address answered " + std::to_string(status));
    return base::to_valid_utf8(body.text);
  };
}

// Runs until stop is raised. A failed reading publishes nothing, so the last published picture
// stays in place.
void run_web_text(const spec::WebText& spec, std::shared_ptr<TextRenderer> renderer, std::shared_ptr<PictureSlot> slot,
                  std::shared_ptr<std::atomic<bool>> stop) {
  std::optional<std::string> last_text;
  bool last_failed = false;
  // An interval of 0 becomes 5 seconds and one of 10,000 becomes 3,600.
  const auto period = std::chrono::seconds(std::clamp<std::uint64_t>(spec.every_s, 5, 3600));
  while (!stop->load()) {
    struct Answer {
      std::mutex m;
      std::optional<std::expected<std::string, std::string>> outcome;
    };
    // Shared by this loop and the fetching thread, so whichever finishes last frees it. The loop
    // can then return on stop without waiting for a slow fetch.
    auto answer = std::make_shared<Answer>();
    std::thread([address = spec.url, answer] {
      auto outcome = fetch_web_text(address);
      std::lock_guard lock(answer->m);
      answer->outcome = std::move(outcome);
    }).detach();  // a fetch still running when the source goes finishes on its own
    std::expected<std::string, std::string> outcome = std::unexpected(std::string());
    for (;;) {
      {
        std::lock_guard lock(answer->m);
        if (answer->outcome) {
          outcome = std::move(*answer->outcome);
          break;
        }
      }
      if (!wait_slices(std::chrono::milliseconds(100), *stop)) return;
    }
    if (outcome) {
      auto value = extract_web_value(*outcome, spec.path);
      outcome = value ? std::expected<std::string, std::string>(std::move(*value))
                      : std::unexpected("nothing at \"" + spec.path + "\"");
    }
    record_web_text_result(spec.url, spec.path, outcome, unix_ms());
    if (!outcome) {
      // Warns only on the first failure in a row; a success arms the warning again.
      if (!last_failed) base::log_warn(kTarget, "a web text source couldn't read its address: {} url={}", outcome.error(), spec.url);
    } else {
      const auto text = apply_web_template(spec.words, *outcome);
      if (!last_text || *last_text != text) {
        // Text that is blank after trimming becomes one transparent pixel, which replaces the
        // earlier picture instead of leaving old words up.
        Picture p{{0, 0, 0, 0}, 1, 1, false};
        if (!base::trim(text).empty()) p = render_text_picture(*renderer, text, spec.style);
        slot->publish(RgbaPicture{std::make_shared<const std::vector<std::uint8_t>>(std::move(p.bytes)), p.width, p.height});
        last_text = text;
      }
    }
    last_failed = !outcome;
    // Counted from the end of the round, so readings lie a full period plus the time of the fetch
    // and drawing apart.
    if (!wait_slices(period, *stop)) return;
  }
}

namespace {
// Ties the worker's life to the feed. The thread gets its own copies of the spec and the shared
// pointers and doesn't touch the feed object.
class WebTextFeed final : public PictureFeed {
 public:
  WebTextFeed(const spec::WebText& spec, std::shared_ptr<TextRenderer> renderer)
      : thread_([spec, renderer = std::move(renderer), slot = slot_, stop = stop_] {
          async::name_current_thread("corvalith-web-text");
          run_web_text(spec, renderer, slot, stop);
        }) {}
  // The flag must be raised before the join, or the worker would keep looping and the join would
  // not return.
  ~WebTextFeed() override {
    stop_->store(true);
    if (thread_.joinable()) thread_.join();
  }
  WebTextFeed(const WebTextFeed&) = delete;
  WebTextFeed& operator=(const WebTextFeed&) = delete;
  std::optional<SourcePicture> take_picture(std::uint64_t) override { return slot_->take(); }

 private:
  std::shared_ptr<PictureSlot> slot_ = std::make_shared<PictureSlot>();
  std::shared_ptr<std::atomic<bool>> stop_ = std::make_shared<std::atomic<bool>>(false);
  // Declared last because members are initialised in order: the thread's lambda copies slot_ and
  // stop_, which must exist by then.
  std::thread thread_;
};
}  // namespace

std::shared_ptr<PictureFeed> web_text_feed(const spec::WebText& spec, std::shared_ptr<TextRenderer> renderer) {
  return std::make_shared<WebTextFeed>(spec, std::move(renderer));
}

}  // namespace corvalith::ziroraraz

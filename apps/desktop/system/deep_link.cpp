/*
 * Checks link texts, filters repeats, holds a waiting link and renders links for the page. One
 * check decides both what is picked from the arguments and what the repeat filter accepts; the
 * holder and the two page forms take whatever text they get, so the check has to come before them.
 * The filter and the holder each guard their state with a mutex of their own.
 */
#include "apps/desktop/system/deep_link.hpp"

#include "base/json/declare.hpp"
#include "base/json/form.hpp"
#include "base/json/json.hpp"
#include "base/text/ascii.hpp"

namespace corvalith::desktop {

namespace {

struct DeepLinkDetail {
  std::string uri;
};
CORVALITH_JSON_RECORD(DeepLinkDetail);
CORVALITH_JSON_RECORD_FORM(DeepLinkDetail, "DeepLinkDetail", json::field("uri", &DeepLinkDetail::uri));

char lower_ascii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

bool is_deep_link(std::string_view text) {
  if (text.size() < kDeepLinkMinBytes || text.size() > kDeepLinkMaxBytes) return false;
  constexpr std::string_view kScheme = "corvalith://";
  // Indexing stays in range because the size check above requires at least the scheme's own 12
  // bytes.
  for (std::size_t i = 0; i < kScheme.size(); ++i) {
    if (lower_ascii(text[i]) != kScheme[i]) return false;
  }
  for (const char c : text) {
    // Where char is signed, a byte such as 0xc3 would be negative and the comparisons below would
    // misjudge it.
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x80 || byte < 0x20 || byte == 0x7f || c == '\\') return false;
  }
  return true;
}

std::optional<std::string> first_deep_link(const std::vector<std::string>& args) {
  for (const auto& a : args) {
    if (is_deep_link(a)) return a;
  }
  return std::nullopt;
}

bool RecentLinks::note(std::string_view link, Clock::time_point now) {
  if (!is_deep_link(link)) return false;
  const std::lock_guard lock(mutex_);
  // An entry goes once it is exactly 2 s old. One stamped later than `now` stays, since its age
  // would be negative.
  std::erase_if(entries_, [&](const Entry& e) { return now >= e.at && now - e.at >= kDeepLinkRepeatWindow; });
  for (const auto& e : entries_) {
    // The first delivery's time stays: the window counts from it.
    if (e.link == link) return false;
  }
  // New links go on at the back, so the front is the oldest.
  if (entries_.size() >= kRecentLinksKept) entries_.erase(entries_.begin());
  entries_.push_back({std::string(link), now});
  return true;
}

void PendingDeepLink::set(std::string link) {
  const std::lock_guard lock(mutex_);
  link_ = std::move(link);
}

std::optional<std::string> PendingDeepLink::get() const {
  const std::lock_guard lock(mutex_);
  return link_;
}

void PendingDeepLink::clear_if(std::string_view link) {
  const std::lock_guard lock(mutex_);
  // Compared and emptied under one lock, so a newer link set meanwhile isn't lost.
  if (link_ && *link_ == link) link_.reset();
}

void PendingDeepLink::clear() {
  const std::lock_guard lock(mutex_);
  link_.reset();
}

std::string percent_encode(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size() * 3);
  for (const char c : text) {
    const auto b = static_cast<unsigned char>(c);
    const bool plain = base::is_ascii_alnum(c) || c == '-' || c == '.' || c == '_' || c == '~';
    if (plain) {
      out.push_back(c);
    } else {
      out.push_back('%');
      // High half first: ':' is 0x3A and becomes "%3A".
      out.push_back(kHex[b >> 4]);
      out.push_back(kHex[b & 0xf]);
    }
  }
  return out;
}

std::string deep_link_route(std::string_view link) { return "#/store?link=" + percent_encode(link); }

std::string deep_link_event_script(std::string_view link) {
  // The JSON text serves as the script's object literal, so a double quote in the link is escaped
  // and doesn't end the string.
  return "window.dispatchEvent(new CustomEvent('corvalith:deeplink', { detail: " +
         json::to_text(DeepLinkDetail{std::string(link)}) + " }))";
}

}  // namespace corvalith::desktop

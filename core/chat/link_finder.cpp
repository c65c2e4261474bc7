/*
 * Turns a chat line into a list of link hosts in four passes, each relying on the one before. The
 * text is cleaned, lower-cased and single-spaced, then disguised dots and scheme separators are
 * rewritten, then hosts split over two words are joined, and last each word is tested on its own.
 * The joining pass and the final test share the same ending lists, so ordinary words with a dot in
 * them are dropped unless they finish in a known ending.
 */
#include "core/chat/link_finder.hpp"

#include <algorithm>
#include <array>
#include <optional>

#include "base/text/unicode.hpp"
#include "base/text/utf8.hpp"
#include "base/text/whitespace.hpp"
#include "core/chat/text_fold.hpp"

namespace corvalith::core {

namespace {

// The array size must equal the number of entries. A larger one would be filled up with empty
// views, and then an empty label would count as an ending.
constexpr std::array<std::string_view, 38> kGenericEndings = {
    "com",  "net",  "org",   "dev",   "app",   "xyz",   "info",    "biz",   "live",  "link",
    "site", "online", "store", "shop", "club",  "top",   "vip",     "fun",   "pro",   "art",
    "blog", "chat", "click", "cloud", "games", "icu",   "lol",     "monster", "rest", "sbs",
    "space", "tech", "today", "website", "win", "zip",  "gay",     "ink"};

constexpr std::array<std::string_view, 120> kCountryEndings = {
    "ac", "ae", "ag", "ai", "al", "am", "ar", "at", "au", "az", "ba", "bd", "be", "bg", "bh", "br", "by", "bz",
    "ca", "cc", "cf", "ch", "cl", "cn", "co", "cx", "cz", "de", "dk", "ee", "eg", "es", "fi", "fm", "fo", "fr",
    "ga", "ge", "gg", "gl", "gq", "gr", "gy", "hk", "hr", "hu", "id", "ie", "il", "im", "in", "io", "ir", "is",
    "it", "jo", "jp", "ke", "kr", "kw", "kz", "la", "lb", "lc", "li", "lk", "lt", "lu", "lv", "ly", "ma", "md",
    "me", "mk", "ml", "mn", "ms", "mu", "mx", "my", "ng", "nl", "no", "np", "nu", "nz", "om", "pe", "ph", "pk",
    "pl", "pt", "pw", "qa", "ro", "rs", "ru", "sa", "sc", "se", "sg", "sh", "si", "sk", "so", "su", "th", "tk",
    "to", "tr", "tv", "tw", "ua", "uk", "us", "uz", "vg", "vn", "ws", "za"};

// A host written as the word after "example." without any path must end in
// one of these to be glued on: short words such as "us" or "in" are too
// common in chat.
constexpr std::array<std::string_view, 37> kStrictEndings = {
    "io",  "gg",  "ly",  "co",  "uk",  "ru",  "de",  "fr",  "jp",  "cn",      "br",     "kr",  "pl",
    "nl",  "se",  "cz",  "ua",  "tr",  "hk",  "sg",  "tw",  "vg",  "tk",      "pw",     "cc",  "ws",
    "com", "net", "org", "xyz", "dev", "app", "biz", "icu", "sbs", "monster", "website"};

template <std::size_t N>
bool in(const std::array<std::string_view, N>& list, std::string_view s) {
  return std::find(list.begin(), list.end(), s) != list.end();
}

bool is_strict_ending(std::string_view s) { return in(kStrictEndings, s); }

// Replaces in one pass from left to right without rescanning what it wrote: replacing " . " by "."
// turns "a . . b" into "a.. b". `from` must not be empty, or the search would never advance.
// Without a match `s` is left untouched.
void replace_all(std::string& s, std::string_view from, std::string_view to) {
  std::string out;
  std::size_t pos = 0;
  bool changed = false;
  for (;;) {
    const std::size_t hit = s.find(from, pos);
    if (hit == std::string::npos) break;
    out.append(s, pos, hit - pos);
    out.append(to);
    pos = hit + from.size();
    changed = true;
  }
  if (!changed) return;
  out.append(s, pos, std::string::npos);
  s = std::move(out);
}

// The last character of a text, or 0 for an empty one.
char32_t last_char(std::string_view s) {
  if (s.empty()) return 0;
  // Steps back over UTF-8 continuation bytes (10xxxxxx) to the lead byte, so a two-byte letter
  // such as C3 A9 is decoded whole.
  std::size_t start = s.size() - 1;
  while (start > 0 && (static_cast<unsigned char>(s[start]) & 0xC0) == 0x80) --start;
  return base::decode_utf8(s, start).scalar;
}

// `s` cut after its last character that passes `keep`.
template <class Keep>
std::string_view cut_after_last(std::string_view s, Keep keep) {
  // Stays 0 when no character passes, which makes the result empty.
  std::size_t end = 0;
  for (auto it = base::Utf8Chars(s).begin(), e = base::Utf8Chars(s).end(); it != e; ++it) {
    if (keep(*it)) end = it.offset() + it.size();
  }
  return s.substr(0, end);
}

bool is_alnum(char32_t c) { return base::is_alphanumeric(c); }

// Drops a ":digits" port at the end.
std::string_view without_port(std::string_view s) {
  const std::size_t colon = s.rfind(':');
  // A colon with nothing after it is not a port, and the text comes back whole.
  if (colon == std::string_view::npos || colon + 1 == s.size()) return s;
  for (std::size_t i = colon + 1; i < s.size(); ++i) {
    if (s[i] < '0' || s[i] > '9') return s;
  }
  return s.substr(0, colon);
}

std::string_view up_to_any(std::string_view s, std::string_view stops) {
  const std::size_t at = s.find_first_of(stops);
  return at == std::string_view::npos ? s : s.substr(0, at);
}

// ".com/x" glued onto "example".
bool glues_as_ending(std::string_view prev, std::string_view token) {
  // Two dots at the start are an ellipsis rather than a split host.
  if (!token.starts_with('.') || token.starts_with("..")) return false;
  if (prev.empty() || !is_alnum(last_char(prev))) return false;
  std::string_view label = up_to_any(token.substr(1), "/?@#");
  // The port goes first, then trailing punctuation: "com:8080" and "com)" both leave "com".
  label = cut_after_last(without_port(label), is_alnum);
  return is_link_ending(label);
}

// "com" glued onto "example.".
bool glues_as_host(std::string_view prev, std::string_view token) {
  // Needs at least one character before the dot, and a single dot, so "wait.." never takes the
  // next word.
  if (prev.size() < 2 || !prev.ends_with('.') || prev.ends_with("..")) return false;
  if (!is_alnum(last_char(prev.substr(0, prev.size() - 1)))) return false;
  // Trailing punctuation is cut before looking for a path. Otherwise the question mark in "it.
  // us?" would pass for one and let "us" through the wider list.
  const std::string_view cut = cut_after_last(token, [](char32_t c) { return is_alnum(c) || c == U'/'; });
  std::string_view host = up_to_any(cut, "/?@#");
  host = cut_after_last(without_port(host), is_alnum);
  const bool has_path = cut.find_first_of("/?@#") != std::string_view::npos;
  // A path is strong evidence of an address, so any ending will do: "example. us/path" is joined,
  // while "it. us too" is not.
  return has_path ? is_link_ending(host) : is_strict_ending(host);
}

// The host of one token when it is a link.
std::optional<std::string> link_host(std::string_view token) {
  const auto keep = [](char32_t c) { return is_alnum(c) || c == U':' || c == U'.' || c == U'/'; };
  // Trim from both ends what cannot be part of an address.
  std::size_t begin = token.size();
  for (auto it = base::Utf8Chars(token).begin(), e = base::Utf8Chars(token).end(); it != e; ++it) {
    if (keep(*it)) {
      begin = it.offset();
      break;
    }
  }
  // When nothing was kept, `begin` is the token's size, so `t` is empty and the label loop rejects
  // it.
  std::string_view t = cut_after_last(token.substr(begin), keep);

  // The scheme has to go before the cut at "/" below, which would otherwise leave just "https:" as
  // the host.
  for (std::string_view scheme : {"https://", "http://", "hxxps://", "hxxp://"}) {
    if (t.starts_with(scheme)) {
      t.remove_prefix(scheme.size());
      break;
    }
  }
  std::string_view host = without_port(up_to_any(t, "#/?"));
  while (host.ends_with('.')) host.remove_suffix(1);
  if (host.size() >= 4 && host.starts_with("www.")) host.remove_prefix(4);

  std::size_t labels = 0;
  std::string_view last;
  std::string_view rest = host;
  for (;;) {
    const std::size_t dot = rest.find('.');
    const std::string_view label = rest.substr(0, dot);
    // Rejects empty labels, as in "a..b.com", and also an empty host.
    if (label.empty()) return std::nullopt;
    ++labels;
    last = label;
    if (dot == std::string_view::npos) break;
    rest.remove_prefix(dot + 1);
  }
  // One label is not a host, so a lone "com" gives nothing; with two or more, the last must be a
  // known ending.
  if (labels < 2 || !is_link_ending(last)) return std::nullopt;
  return std::string(host);
}

}  // namespace

bool is_link_ending(std::string_view label) noexcept {
  // The length picks the list: the country endings all have two letters and the generic ones at
  // least three.
  if (label.size() == 2) return in(kCountryEndings, label);
  return in(kGenericEndings, label);
}

std::vector<std::string> find_links(std::string_view text) {
  // 1. Cleaned, lower case, one space between words.
  const std::string lowered = base::to_lower(clean_text(text));
  // The patterns below contain single spaces, so runs of white space must be collapsed before they
  // can match.
  std::string t;
  t.reserve(lowered.size());
  for (std::string_view piece : base::split_white_space(lowered)) {
    if (!t.empty()) t.push_back(' ');
    t.append(piece);
  }

  // 2. Dots and scheme separators written out or spaced.
  for (std::string_view from : {"[ . ]", "( . )", "{ . }", "[.]", "(.)", "{.}", " dot ", " . "}) replace_all(t, from, ".");
  for (std::string_view from : {" : //", ": //", " ://", ":// "}) replace_all(t, from, "://");
  for (std::string_view from : {"www . ", "www. "}) replace_all(t, from, "www.");

  // 3. A host split over two words is glued back together.
  const std::vector<std::string_view> tokens = base::split_white_space(t);
  std::string glued;
  if (tokens.size() < 2) {
    glued = t;
  } else {
    // Owned strings, because joined words grow; the tokens are views into `t`, which must stay
    // unchanged until the loop ends.
    std::vector<std::string> entries;
    for (std::string_view token : tokens) {
      // Compares with the joined text so far, so a host in several pieces grows step by step:
      // "example", ".co", ".uk" gives "example.co" and then "example.co.uk".
      if (!entries.empty() && (glues_as_ending(entries.back(), token) || glues_as_host(entries.back(), token))) {
        entries.back().append(token);
      } else {
        entries.emplace_back(token);
      }
    }
    for (const auto& e : entries) {
      if (!glued.empty()) glued.push_back(' ');
      glued.append(e);
    }
  }

  // 4. Each word that reads as an address gives its host.
  std::vector<std::string> hosts;
  for (std::string_view token : base::split_white_space(glued)) {
    if (auto host = link_host(token)) hosts.push_back(std::move(*host));
  }
  return hosts;
}

}  // namespace corvalith::core

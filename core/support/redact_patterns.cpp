#include "core/support/redact_patterns.hpp"

#include <algorithm>
#include <array>
#include <string>

#include "base/text/ascii.hpp"
#include "base/text/utf8.hpp"
#include "base/text/whitespace.hpp"
#include "core/support/redact_ip.hpp"

namespace corvalith::core {
namespace {

constexpr std::size_t npos = std::string_view::npos;

constexpr bool is_lower(char c) noexcept { return c >= 'a' && c <= 'z'; }
constexpr bool is_upper(char c) noexcept { return c >= 'A' && c <= 'Z'; }

bool one_of(char c, std::string_view set) noexcept { return set.find(c) != npos; }

// Bytes of the white space character at pos (ASCII white space, or a
// Unicode White_Space character above 0x7F), 0 when there is none.
std::size_t white_space_at(std::string_view text, std::size_t pos) noexcept {
  unsigned char c = static_cast<unsigned char>(text[pos]);
  if (c < 0x80) return (c == ' ' || (c >= 0x09 && c <= 0x0D)) ? 1 : 0;
  auto step = base::decode_utf8(text, pos);
  return (step.valid && base::is_white_space(step.scalar)) ? step.size : 0;
}

void add(std::vector<RedactionSpan>& spans, std::size_t start, std::size_t end, RedactionKind kind,
         bool bracketed = false) {
  if (start < end) spans.push_back({start, end, kind, bracketed});
}

// Pass 1: the user name in home-folder paths.

constexpr std::string_view kHomePrefixes[] = {"/users/", "/home/", "\\users\\", "/users\\", "\\users/"};
constexpr std::string_view kSharedFolders[] = {"Public",       "Shared", "Default", "All Users",
                                               "Default User", "[REDACTED_USER]", "\u2022\u2022\u2022"};

bool home_prefix_may_follow(char c) noexcept { return one_of(c, "\t\n\f\r \"'(,/:;<=[\\{|"); }
bool ends_home_name(char c) noexcept { return one_of(c, "\t\n\r\"&'),/;=>?\\]`}"); }

// Whether the space at `at` belongs to the name ("C:\Users\ann b\AppData").
bool space_joins_name(std::string_view text, std::size_t name_start, std::size_t at, int spaces) {
  if (at == name_start || spaces >= 2) return false;
  // Past 33 bytes the stretch is too long whether or not a separator follows.
  std::size_t limit = std::min(text.size(), at + 1 + 33);
  std::size_t sep = npos;
  for (std::size_t i = at + 1; i < limit; ++i) {
    if (text[i] == '/' || text[i] == '\\') {
      sep = i;
      break;
    }
  }
  if (sep == npos) return false;
  std::string_view stretch = text.substr(at + 1, sep - at - 1);
  if (stretch.empty() || stretch.size() > 32) return false;
  for (char c : stretch) {
    if (one_of(c, "\t\n\r\"&'),:;=>?]`}")) return false;
  }
  return stretch.front() != ' ' && stretch.back() != ' ';
}

void pass_home_folders(std::string_view text, std::string_view low, std::vector<RedactionSpan>& spans) {
  std::size_t i = 0;
  while (i < text.size()) {
    if (text[i] != '/' && text[i] != '\\') {
      ++i;
      continue;
    }
    std::size_t prefix = 0;
    for (auto p : kHomePrefixes) {
      if (low.compare(i, p.size(), p) == 0) {
        prefix = p.size();
        break;
      }
    }
    if (prefix == 0 || (i > 0 && !home_prefix_may_follow(text[i - 1]))) {
      ++i;
      continue;
    }
    std::size_t start = i + prefix;
    std::size_t j = start;
    int spaces = 0;
    while (j < text.size() && !ends_home_name(text[j])) {
      if (text[j] == ' ') {
        if (!space_joins_name(text, start, j, spaces)) break;
        ++spaces;
      }
      ++j;
    }
    std::string_view name = text.substr(start, j - start);
    bool shared = std::find(std::begin(kSharedFolders), std::end(kSharedFolders), name) != std::end(kSharedFolders);
    if (!name.empty() && !shared) {
      add(spans, start, j, RedactionKind::User);
      i = j;
    } else {
      ++i;
    }
  }
}

// Pass 2: the bodies of private-key blocks.

bool key_block_line(std::string_view line) {
  line = base::trim(line);
  if (line.empty()) return true;
  for (std::string_view head : {"Proc-Type:", "DEK-Info:", "Version:", "Comment:"}) {
    if (line.starts_with(head)) return true;
  }
  if (line.size() < 4) return false;
  return std::all_of(line.begin(), line.end(),
                     [](char c) { return base::is_ascii_alnum(c) || c == '+' || c == '/' || c == '='; });
}

std::size_t trim_line_ends(std::string_view text, std::size_t start, std::size_t end) {
  while (end > start && (text[end - 1] == '\r' || text[end - 1] == '\n')) --end;
  return end;
}

void pass_key_blocks(std::string_view text, std::string_view low, std::vector<RedactionSpan>& spans) {
  std::size_t pos = 0;
  while (true) {
    std::size_t begin = low.find("-----begin ", pos);
    if (begin == npos) return;
    std::size_t label = begin + 11;
    std::size_t close = text.find("-----", label);
    if (close == npos) return;
    std::string_view name = low.substr(label, close - label);
    std::size_t after = close + 5;
    if (name.find("private key") == npos && name.find("secret key") == npos) {
      pos = after;
      continue;
    }
    std::size_t body = after;
    if (text.compare(body, 2, "\r\n") == 0) {
      body += 2;
    } else if (body < text.size() && text[body] == '\n') {
      body += 1;
    }
    std::size_t end_mark = low.find("-----end ", body);
    if (end_mark != npos) {
      add(spans, body, trim_line_ends(text, body, end_mark), RedactionKind::Generic);
      pos = end_mark + 5;
      continue;
    }
    // No closing line: take what still looks like key material.
    std::size_t j = body;
    while (j < text.size()) {
      std::size_t nl = text.find('\n', j);
      std::size_t line_end = nl == npos ? text.size() : nl;
      if (!key_block_line(text.substr(j, line_end - j))) break;
      j = nl == npos ? text.size() : nl + 1;
    }
    add(spans, body, trim_line_ends(text, body, j), RedactionKind::Generic);
    pos = j;
  }
}

// Pass 3: credentials inside URLs.

bool scheme_char(char c) noexcept { return base::is_ascii_alnum(c) || c == '+' || c == '-' || c == '.'; }
bool ends_url(char c) noexcept { return one_of(c, "\t\n\f\r \"')<>`"); }

// Searches only [from, to), so a marker missing from one URL costs nothing
// beyond that URL.
std::size_t find_in(std::string_view low, std::string_view what, std::size_t from, std::size_t to) {
  if (from >= to) return npos;
  std::size_t at = low.substr(from, to - from).find(what);
  return at == npos ? npos : from + at;
}

std::size_t find_char_in(std::string_view text, char c, std::size_t from, std::size_t to) {
  if (from >= to) return npos;
  std::size_t at = text.substr(from, to - from).find(c);
  return at == npos ? npos : from + at;
}

void pass_urls(std::string_view text, std::string_view low, std::vector<RedactionSpan>& spans) {
  std::size_t previous_end = 0;
  std::size_t pos = 0;
  while (true) {
    std::size_t mark = text.find("://", pos);
    if (mark == npos) return;
    std::size_t s = mark;
    while (s > previous_end && scheme_char(text[s - 1])) --s;
    std::string_view scheme = low.substr(s, mark - s);
    std::size_t rest = mark + 3;
    std::size_t end = rest;
    while (end < text.size() && !ends_url(text[end])) ++end;
    std::size_t authority_end = end;
    std::size_t path_end = end;
    for (std::size_t i = rest; i < end; ++i) {
      char c = text[i];
      if (authority_end == end && (c == '/' || c == '?' || c == '#')) authority_end = i;
      if (c == '?' || c == '#') {
        path_end = i;
        break;
      }
    }
    while (path_end > rest && text[path_end - 1] == '/') --path_end;

    std::string_view authority = text.substr(rest, authority_end - rest);
    if (std::size_t at = authority.rfind('@'); at != npos) add(spans, rest, rest + at, RedactionKind::Generic);

    bool webhook = false;
    for (std::string_view marker : {"/api/webhooks/", "/services/"}) {
      std::size_t m = find_in(low, marker, rest, end);
      if (m == npos) continue;
      std::size_t slash = find_char_in(text, '/', m + marker.size(), end);
      if (slash == npos) continue;
      add(spans, slash + 1, end, RedactionKind::Generic);
      webhook = true;
      break;
    }

    if (!webhook) {
      static constexpr std::string_view kKeyed[] = {"rtmp", "rtmps", "rtmpt", "rtmpe", "rtmpte",
                                                    "srt",  "srtla", "rist"};
      bool keyed = std::find(std::begin(kKeyed), std::end(kKeyed), scheme) != std::end(kKeyed);
      if (keyed || scheme == "whip") {
        std::size_t host_end = find_char_in(text, '/', rest, end);
        std::size_t segment_end = host_end == npos ? npos : find_char_in(text, '/', host_end + 1, end);
        if (segment_end != npos && segment_end < path_end) {
          add(spans, segment_end + 1, keyed ? end : path_end, RedactionKind::Generic);
        } else if (!keyed && host_end != npos && host_end < path_end) {
          add(spans, host_end + 1, path_end, RedactionKind::Generic);
        }
      } else if (scheme == "http" || scheme == "https") {
        for (std::string_view marker : {"/whip/", "/webrtc/publish/"}) {
          std::size_t m = find_in(low, marker, rest, path_end);
          if (m == npos) continue;
          add(spans, m + marker.size(), path_end, RedactionKind::Generic);
          break;
        }
      }
    }
    previous_end = end;
    pos = std::max(end, rest);
  }
}

// Pass 4: values of secret-named keys.

constexpr std::string_view kKeyNames[] = {
    "x-amz-security-token", "x-amz-signature", "webhook_secret", "signing_secret", "install_secret",
    "client_secret",        "code_verifier",   "access_token",   "refresh_token",  "authorization",
    "x-auth-token",         "x-csrf-token",    "obsidian_key",   "obs_password",   "private_key",
    "webhook_url",          "oauth_code",      "session_id",     "passphrase",     "stream_key",
    "streamkey",            "stream_id",       "streamid",       "id_token",       "csrf_token",
    "set-cookie",           "x-api-key",       "auth_code",      "signature",      "password",
    "webhook",              "api_key",         "apikey",         "session",        "passwd",
    "secret",               "bearer",          "cookie",         "ticket",         "token",
    "pass",                 "auth",            "pair",           "code",           "jwt",
    "pwd",                  "key",             "sig"};
static_assert(std::size(kKeyNames) == 48);

enum class KeyForm { EscapedJson, Json, Bare };

std::size_t skip_json_space(std::string_view text, std::size_t i) {
  while (i < text.size() && one_of(text[i], " \t\r\n")) ++i;
  return i;
}

// A plain value: up to white space or one of the bytes that end it.
std::size_t token_end(std::string_view text, std::size_t i) {
  while (i < text.size()) {
    if (one_of(text[i], "\"&'),;]|}") || white_space_at(text, i)) break;
    ++i;
  }
  return i;
}

// Where the value of the key at `name_at` starts, or npos when the name is
// not written as a key there.
std::size_t key_value_start(std::string_view text, std::size_t start, std::size_t name_at, std::string_view name,
                            KeyForm form, bool& with_colon) {
  std::size_t q = name_at + name.size();
  switch (form) {
    case KeyForm::EscapedJson:
      if (text.compare(q, 2, "\\\"") != 0) return npos;
      q = skip_json_space(text, q + 2);
      if (q >= text.size() || text[q] != ':') return npos;
      with_colon = true;
      return skip_json_space(text, q + 1);
    case KeyForm::Json:
      if (name == "code" || q >= text.size() || text[q] != '"') return npos;
      q = skip_json_space(text, q + 1);
      if (q >= text.size() || text[q] != ':') return npos;
      with_colon = true;
      return skip_json_space(text, q + 1);
    case KeyForm::Bare: {
      if (q >= text.size() || (text[q] != '=' && text[q] != ':')) return npos;
      char sep = text[q];
      char before = start > 0 ? text[start - 1] : '\0';
      if (name == "code" && !(sep == '=' && (before == '?' || before == '&'))) return npos;
      if (name == "pair" && !(sep == '=' && (before == '#' || before == '&' || before == '?'))) return npos;
      with_colon = sep == ':';
      ++q;
      while (q < text.size() && (text[q] == ' ' || text[q] == '\t')) ++q;
      return q;
    }
  }
  return npos;
}

void pass_key_values(std::string_view text, std::string_view low, std::vector<RedactionSpan>& spans) {
  std::size_t p = 0;
  const std::size_t n = text.size();
  while (p < n) {
    KeyForm form;
    std::size_t name_at;
    if (text[p] == '\\' && p + 1 < n && text[p + 1] == '"') {
      form = KeyForm::EscapedJson;
      name_at = p + 2;
    } else if (text[p] == '"') {
      form = KeyForm::Json;
      name_at = p + 1;
    } else if (base::is_ascii_letter(text[p]) && (p == 0 || !base::is_ascii_alnum(text[p - 1]))) {
      form = KeyForm::Bare;
      name_at = p;
    } else {
      ++p;
      continue;
    }
    std::string_view name;
    std::size_t q = npos;
    bool with_colon = false;
    if (name_at < n) {
      for (auto candidate : kKeyNames) {
        if (candidate[0] != low[name_at] || low.compare(name_at, candidate.size(), candidate) != 0) continue;
        q = key_value_start(text, p, name_at, candidate, form, with_colon);
        if (q != npos) {
          name = candidate;
          break;
        }
      }
    }
    if (q == npos) {
      ++p;
      continue;
    }

    std::size_t vs = q;
    std::size_t ve = q;
    std::size_t next = q;
    if (form == KeyForm::EscapedJson && text.compare(q, 2, "\\\"") == 0) {
      vs = ve = q + 2;
      while (ve < n) {
        char c = text[ve];
        if (c == '\n' || c == '\r') break;
        if (c == '"') {
          std::size_t run = 0;
          while (ve - run > vs && text[ve - run - 1] == '\\') ++run;
          if (run == 0) break;
          if (run % 4 == 1) {
            --ve;
            break;
          }
        }
        ++ve;
      }
      next = ve;
    } else if (q < n && (text[q] == '"' || text[q] == '\'')) {
      char quote = text[q];
      vs = ve = q + 1;
      while (ve < n && text[ve] != quote) ve += text[ve] == '\\' ? 2 : 1;
      ve = std::min(ve, n);
      next = std::min(ve + 1, n);
    } else if (with_colon && (name == "cookie" || name == "set-cookie")) {
      while (ve < n && !one_of(text[ve], "\n\r\"'")) ++ve;
      next = ve;
      while (ve > vs) {
        // Step back over one whole character.
        std::size_t back = ve - 1;
        while (back > vs && (static_cast<unsigned char>(text[back]) & 0xC0) == 0x80) --back;
        std::size_t w = white_space_at(text, back);
        if (w == 0 || back + w != ve) break;
        ve = back;
      }
    } else if (with_colon && name == "authorization") {
      ve = token_end(text, q);
      next = ve;
      std::string scheme = base::ascii_lower(text.substr(q, ve - q));
      if (scheme == "basic" || scheme == "bearer") {
        vs = ve;  // the credential is the next word's: credential words mark it
      } else {
        std::size_t k = ve;
        while (k < n && (text[k] == ' ' || text[k] == '\t')) ++k;
        if (k > ve) {
          std::size_t second = token_end(text, k);
          if (second > k) ve = next = second;
        }
      }
    } else {
      ve = next = token_end(text, q);
    }
    std::string_view value = text.substr(vs, ve - vs);
    if (!value.empty() && !is_placeholder_value(value)) add(spans, vs, ve, RedactionKind::Generic);
    p = std::max(next, p + 1);
  }
}

// Pass 5: words that look like credentials.

struct TokenPrefix {
  std::string_view prefix;  // lower case; compared ignoring case
  std::size_t min_chars;
};
constexpr TokenPrefix kTokenPrefixes[] = {
    {"live_", 8},                 // Twitch stream key
    {"oauth:", 9},                // Twitch chat login token
    {"sk_live_", 11},             // Stripe secret keys
    {"sk_test_", 11},
    {"whsec_", 9},                // Stripe webhook signing secret
    {"ghp_", 7},                  // GitHub tokens
    {"gho_", 7},
    {"ghu_", 7},
    {"aiza", 7},                  // Google API key
    {"xoxb-", 8},                 // Slack tokens
    {"xoxp-", 8},
    {"qxr_", 7},                  // our own tokens
    {"qxa_", 7},
    {"qx_key_", 10},
    {"age-secret-key-1", 19},     // age secret key
};

bool ends_word(char c) noexcept { return one_of(c, "\"&'(),;<>[]{}"); }

bool credential_word(std::string_view word) {
  std::string low = base::ascii_lower(word);
  std::size_t chars = base::count_chars(word);
  for (const auto& t : kTokenPrefixes) {
    if (low.starts_with(t.prefix) && chars >= t.min_chars) return true;
  }
  if (word.starts_with("eyJ")) {
    std::size_t a = word.find('.');
    std::size_t b = a == npos ? npos : word.find('.', a + 1);
    if (b != npos && word.find('.', b + 1) == npos && a > 0 && b > a + 1 && b + 1 < word.size()) return true;
  }
  if (word.size() < 24) return false;
  bool lower = false, upper = false, digit = false, underscore = false;
  for (char c : word) {
    if (is_lower(c)) {
      lower = true;
    } else if (is_upper(c)) {
      upper = true;
    } else if (base::is_ascii_digit(c)) {
      digit = true;
    } else if (c == '_') {
      underscore = true;
    } else if (c != '-') {
      return false;
    }
  }
  if (!lower) return false;
  if (digit) return upper || underscore;
  return upper && underscore && word.size() >= 28;
}

void pass_credential_words(std::string_view text, std::vector<RedactionSpan>& spans) {
  const std::size_t n = text.size();
  std::size_t i = 0;
  bool marking = false;  // the previous word was Basic or Bearer
  while (i < n) {
    bool only_space = true;
    while (i < n) {
      if (std::size_t w = white_space_at(text, i)) {
        i += w;
      } else if (ends_word(text[i]) || text[i] == '=') {
        only_space = false;
        ++i;
      } else {
        break;
      }
    }
    if (i >= n) break;
    bool marked = marking && only_space;
    std::size_t start = i;
    while (i < n && !ends_word(text[i]) && !(text[i] == '=' && !marked) && !white_space_at(text, i)) ++i;
    std::string_view word = text.substr(start, i - start);
    if (marked) {
      if (!is_placeholder_value(word)) add(spans, start, i, RedactionKind::Generic);
      marking = false;
      continue;
    }
    marking = base::eq_ignore_ascii_case(word, "basic") || base::eq_ignore_ascii_case(word, "bearer");
    if (!marking && credential_word(word)) add(spans, start, i, RedactionKind::Generic);
  }
}

// Pass 6: our own API keys, wherever they stand.

void pass_api_keys(std::string_view text, std::string_view low, std::vector<RedactionSpan>& spans) {
  std::size_t pos = 0;
  while ((pos = low.find("qx_key_", pos)) != npos) {
    std::size_t end = pos + 7;
    while (end < text.size() && (base::is_ascii_alnum(text[end]) || text[end] == '_' || text[end] == '-')) ++end;
    if (end - pos - 7 >= 3) {
      add(spans, pos, end, RedactionKind::Generic);
      pos = end;
    } else {
      pos += 1;
    }
  }
}

// Pass 7: e-mail addresses.

void pass_emails(std::string_view text, std::vector<RedactionSpan>& spans) {
  std::size_t previous_end = 0;
  std::size_t pos = 0;
  while ((pos = text.find('@', pos)) != npos) {
    std::size_t local = pos;
    while (local > previous_end && (base::is_ascii_alnum(text[local - 1]) || one_of(text[local - 1], "%+-._"))) --local;
    while (local < pos && text[local] == '.') ++local;
    std::size_t end = pos + 1;
    while (end < text.size() && (base::is_ascii_alnum(text[end]) || text[end] == '-' || text[end] == '.')) ++end;
    while (end > pos + 1 && (text[end - 1] == '-' || text[end - 1] == '.')) --end;
    std::string_view domain = text.substr(pos + 1, end - pos - 1);
    std::size_t last_dot = domain.rfind('.');
    bool address = local < pos && domain.size() >= 4 && last_dot != npos && domain.find("..") == npos &&
                   domain.size() - last_dot - 1 >= 2 &&
                   std::all_of(domain.begin() + static_cast<std::ptrdiff_t>(last_dot) + 1, domain.end(),
                               base::is_ascii_letter);
    if (address) {
      add(spans, local, end, RedactionKind::Email);
      previous_end = end;
      pos = end;
    } else {
      pos += 1;
    }
  }
}

}  // namespace

bool is_placeholder_value(std::string_view value) noexcept {
  for (std::string_view word : {"null", "true", "none", "false"}) {
    if (base::eq_ignore_ascii_case(value, word)) return true;
  }
  for (std::string_view label :
       {"[REDACTED]", "[REDACTED_IP]", "[REDACTED_USER]", "[REDACTED_EMAIL]", "\u2022\u2022\u2022"}) {
    if (value == label) return true;
  }
  return false;
}

void collect_pattern_spans(std::string_view text, std::vector<RedactionSpan>& spans) {
  if (text.empty()) return;
  // Folded copy of the same length, so offsets carry over.
  std::string low = base::ascii_lower(text);
  pass_home_folders(text, low, spans);
  pass_key_blocks(text, low, spans);
  pass_urls(text, low, spans);
  pass_key_values(text, low, spans);
  pass_credential_words(text, spans);
  pass_api_keys(text, low, spans);
  pass_emails(text, spans);
  collect_ip_spans(text, spans);
}

}  // namespace corvalith::core

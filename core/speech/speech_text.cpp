/*
 * Prepares chat text for reading aloud and judges it. event_tts_decision takes an event's message
 * past the amount limits, the chat filter and speakable_text, and ends in skip, hold or speak.
 * contains_blocked_content turns each word into a normalised key; probe_pass then runs once for
 * the strict and once for the loose rules, both filling one Probes, and a single batch of digests
 * is compared with the lists at the end. Keys and joined words lie in Probes::bytes and are passed
 * around as offsets, because that buffer grows during the passes.
 */
#include "core/speech/speech_text.hpp"

#include <algorithm>
#include <cstring>

#include <fmt/format.h>

#include "base/text/ascii.hpp"
#include "base/text/unicode.hpp"
#include "base/text/utf8.hpp"
#include "base/text/whitespace.hpp"
#include "core/chat/digest_batch.hpp"
#include "core/alerts/choice/event_measures.hpp"
#include "core/chat/link_finder.hpp"
#include "core/chat/lookalike.hpp"
#include "core/chat/text_fold.hpp"

namespace corvalith::core {

namespace {

// Digests of the loose keys: lower case, look-alikes folded, letters and
// digits only, runs squeezed except doubled "g" and "o". Words whose strict
// key would collide with ordinary words live here.
constexpr TermDigest kLooseWholeWords[] = {
    {0x12, 0x0f, 0x6e, 0x5b, 0x4e, 0xa3, 0x2f, 0x65, 0xbd, 0xa6, 0x84, 0x52, 0xfc, 0xfa, 0xae, 0xf0},
    {0x08, 0xa8, 0x41, 0xe9, 0x96, 0x78, 0x1e, 0x9e, 0x77, 0xd3, 0x0a, 0x4e, 0x44, 0x20, 0xa8, 0xf5},
    {0x8f, 0x50, 0x83, 0xe3, 0xe5, 0xc7, 0xdc, 0x89, 0x32, 0xf2, 0xbf, 0x58, 0x21, 0x2f, 0x96, 0x3f},
    {0xcc, 0x02, 0x03, 0x23, 0x49, 0xc8, 0x33, 0xac, 0x5e, 0x97, 0xba, 0xc0, 0x94, 0x56, 0x0e, 0xd4},
    {0x60, 0xa2, 0xbd, 0x4c, 0x34, 0xb9, 0x65, 0x6f, 0x8e, 0x5b, 0x04, 0x8f, 0xd8, 0xd9, 0xa2, 0x6a},
    {0xe7, 0xb9, 0x8c, 0x6a, 0xa5, 0xb9, 0x44, 0xe0, 0xb3, 0x15, 0xd3, 0x50, 0xd4, 0x23, 0xf8, 0x95},
};
// These match inside a longer key as well as on their own, since probe_key cuts windows out of
// every long enough key.
constexpr TermDigest kLooseFragments[] = {
    {0x12, 0x0f, 0x6e, 0x5b, 0x4e, 0xa3, 0x2f, 0x65, 0xbd, 0xa6, 0x84, 0x52, 0xfc, 0xfa, 0xae, 0xf0},
    {0x8f, 0x50, 0x83, 0xe3, 0xe5, 0xc7, 0xdc, 0x89, 0x32, 0xf2, 0xbf, 0x58, 0x21, 0x2f, 0x96, 0x3f},
    {0x87, 0xd1, 0x69, 0x0e, 0x74, 0xa1, 0xd8, 0x27, 0x6d, 0x11, 0x40, 0x1d, 0xc3, 0xda, 0x66, 0xb7},
    {0x04, 0x5c, 0x89, 0xd1, 0x3d, 0x24, 0x44, 0x09, 0xef, 0x71, 0x33, 0x37, 0xf7, 0x97, 0x46, 0x9f},
};

// The longest window probe_key considers for a loose key. Within it the length mask in
// loose_blocked_terms lets only 6 characters through.
constexpr std::size_t kLooseFragmentChars = 8;

bool has_alnum(std::string_view s) {
  for (char32_t c : base::Utf8Chars(s)) {
    if (base::is_alphanumeric(c)) return true;
  }
  return false;
}

// Adds a space unless the text is empty or already ends in white space. The loop steps back over
// UTF-8 continuation bytes to the start of the last character, so a multi-byte space such as
// U+3000 is recognised too.
void push_space(std::string& s) {
  if (s.empty()) return;
  std::size_t start = s.size() - 1;
  while (start > 0 && (static_cast<unsigned char>(s[start]) & 0xC0) == 0x80) --start;
  const base::Utf8Step last = base::decode_utf8(s, start);
  if (last.valid && base::is_white_space(last.scalar)) return;
  s.push_back(' ');
}

// Runs of one character cut to at most three ("sooooo" is "sooo").
std::string cut_runs_to_three(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  char32_t prev = 0;
  int run = 0;
  for (auto it = base::Utf8Chars(s).begin(), end = base::Utf8Chars(s).end(); it != end; ++it) {
    // The run > 0 test keeps a leading U+0000 from counting as a repeat of the starting value of
    // prev.
    run = (run > 0 && *it == prev) ? run + 1 : 1;
    prev = *it;
    if (run <= 3) out.append(s.substr(it.offset(), it.size()));
  }
  return out;
}

// The form in which one token is read, or none when it is dropped: links, anything with an "@",
// and tokens without a letter or digit.
std::optional<std::string> speakable_word(std::string_view token) {
  const std::string lower = base::to_lower(token);
  if (lower.find("://") != std::string::npos || (lower.size() > 3 && lower.starts_with("www."))) return std::nullopt;
  if (!find_links(token).empty()) return std::nullopt;
  if (token.find('@') != std::string_view::npos) return std::nullopt;
  const auto digits = std::count_if(token.begin(), token.end(), [](char c) { return c >= '0' && c <= '9'; });
  // The digits needn't be adjacent, and the whole token is replaced: "room12345" is read as
  // "number", while "1,234" has four digits and stays.
  std::string word = digits >= 5 ? std::string("number") : cut_runs_to_three(token);
  if (!has_alnum(word)) return std::nullopt;
  return word;
}

bool is_ascii(std::string_view s) {
  return std::all_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// The key of one token: lower case, look-alikes folded, letters and digits
// only, appended to `out`.
void append_raw_key(std::string& out, std::string_view token) {
  if (is_ascii(token)) {
    for (char ch : token) {
      // Folding comes before the letter and digit test, so a symbol that folds to a letter stays
      // in the key instead of being dropped.
      const char32_t c = fold_lookalike(static_cast<char32_t>(ch >= 'A' && ch <= 'Z' ? ch - 'A' + 'a' : ch));
      if ((c >= U'a' && c <= U'z') || (c >= U'0' && c <= U'9')) out.push_back(static_cast<char>(c));
    }
    return;
  }
  std::string lowered;
  for (char32_t c : base::Utf8Chars(token)) {
    // The characters from U+0080 to U+00BF have no separate lower-case form, so they are copied as
    // they are.
    if (c >= 0x80 && c < 0xC0) {
      base::append_utf8(lowered, c);
    } else {
      append_lower_char(lowered, c);
    }
  }
  // A second loop, because lowering may turn one character into several, and each of them has to
  // be folded and tested.
  for (char32_t c : base::Utf8Chars(lowered)) {
    const char32_t f = fold_lookalike(c);
    if (base::is_alphanumeric(f)) base::append_utf8(out, f);
  }
}

// A text of the lookups: a byte range of one buffer, so that building
// hundreds of them allocates nothing.
struct Piece {
  // Offsets stay right when the buffer reallocates, where a string_view would dangle. For ASCII,
  // chars equals size.
  std::uint32_t at = 0;
  std::uint32_t size = 0;
  std::uint32_t chars = 0;
  bool ascii = true;
};

// The view is good only until bytes next grows, so take it afresh after an append.
std::string_view view(const std::string& bytes, const Piece& p) { return std::string_view(bytes).substr(p.at, p.size); }

// The squeezes of the term lists appended to `out`, with ASCII (nearly all
// keys) done here without decoding. `s` must not lie in `out`.
template <bool kKeepDouble>
Piece append_squeezed(std::string& out, std::string_view s, bool ascii) {
  Piece p;
  p.at = static_cast<std::uint32_t>(out.size());
  p.ascii = ascii;
  if (!ascii) {
    out += kKeepDouble ? squeeze_repeats_keep_double(s) : squeeze_repeats(s);
    p.size = static_cast<std::uint32_t>(out.size() - p.at);
    p.chars = static_cast<std::uint32_t>(base::count_chars(view(out, p)));
    return p;
  }
  std::size_t run = 0;
  for (std::size_t i = 0; i < s.size(); ++i) {
    run = (i > 0 && s[i] == s[i - 1]) ? run + 1 : 1;
    // For "goood" the strict squeeze gives "god", while the one that keeps doubles lets two "o"
    // through and gives "good".
    const std::size_t keep = kKeepDouble && (s[i] == 'g' || s[i] == 'o') ? 2 : 1;
    if (run <= keep) out.push_back(s[i]);
  }
  p.size = static_cast<std::uint32_t>(out.size() - p.at);
  p.chars = p.size;
  return p;
}

// Which lists a text is looked up in.
enum : std::uint8_t { kStrictWhole = 1, kStrictFragment = 2, kLooseWhole = 4, kLooseFragment = 8 };

// Every text the rules would hash, each once with the lists it is looked
// up in. The verdict is only "some text is listed", so the order of the
// lookups does not matter, and a text met in both passes is hashed once.
class Probes {
 public:
  Probes() {
    bytes.reserve(1024);
    probes_.reserve(256);
    // The size must be a power of two, since the slot index is masked with size - 1; grow keeps
    // that by doubling.
    slots_.assign(512, kEmpty);
  }

  // The keys and joined words, back to back; every probe is a range of it.
  std::string bytes;

  // Records the text at that range of bytes, which must be written already. A text seen before
  // gets no second probe; its list bits are merged into the first one.
  void add(std::uint32_t at, std::uint32_t size, std::size_t chars, std::uint8_t lists, std::uint64_t lengths) {
    // Bit n of lengths says whether the lists hold terms of n characters. With 0b100'0000 a text
    // of 6 passes and one of 5 is dropped unhashed; from 64 characters on there is no bit, so the
    // text is kept.
    if (chars < 64 && !(lengths >> chars & 1)) return;
    // Open addressing over a small table; it grows when half full.
    if ((probes_.size() + 1) * 2 > slots_.size()) grow();
    const char* text = bytes.data() + at;
    std::size_t i = hash(text, size) & (slots_.size() - 1);
    // Ends at a free slot at the latest, as at least half of the table is free: 512 slots grow
    // before the 257th probe goes in.
    while (slots_[i] != kEmpty) {
      Probe& p = probes_[slots_[i]];
      if (p.size == size && std::memcmp(bytes.data() + p.at, text, size) == 0) {
        p.lists |= lists;
        return;
      }
      i = (i + 1) & (slots_.size() - 1);
    }
    slots_[i] = static_cast<std::uint32_t>(probes_.size());
    probes_.push_back({at, size, lists});
  }

  // Call it once all passes are done: digests are not kept, so every call hashes all the probes
  // again.
  bool any_listed(const BlockedTermPair& strict, const BlockedTermPair& loose) const {
    std::vector<std::string_view> texts;
    texts.reserve(probes_.size());
    for (const Probe& p : probes_) texts.push_back(std::string_view(bytes).substr(p.at, p.size));
    std::vector<TermDigest> digests(texts.size());
    // Digest i belongs to text i and so to probes_[i], which is how the loop below finds its list
    // bits.
    sha256_128_many(texts, digests);
    // The order must follow the list bits: bit 0 strict whole words, bit 1 strict fragments, bit 2
    // loose whole words, bit 3 loose fragments.
    const Lookup lists[4] = {Lookup(strict.whole_words), Lookup(strict.fragments), Lookup(loose.whole_words),
                             Lookup(loose.fragments)};
    for (std::size_t i = 0; i < texts.size(); ++i) {
      for (int l = 0; l < 4; ++l) {
        // A digest is compared only with the lists its probe asked for, so a window cut from
        // inside a word can't match a term that is listed as a whole word only.
        if ((probes_[i].lists >> l & 1) && lists[l].has(digests[i])) return true;
      }
    }
    return false;
  }

 private:
  // Marks a free slot. Zero couldn't, since it is the index of the first probe.
  static constexpr std::uint32_t kEmpty = ~std::uint32_t{0};

  struct Probe {
    std::uint32_t at;
    std::uint32_t size;
    std::uint8_t lists;
  };

  // A digest list with a bitmap of the first bytes its digests start with,
  // so that nearly every text is turned away by one bit test.
  struct Lookup {
    explicit Lookup(std::span<const TermDigest> l) : list(l) {
      // The 256 possible first bytes are spread over four 64-bit words: 0x41 is 65, so word 1, bit
      // 1.
      for (const TermDigest& d : l) first[d[0] >> 6] |= std::uint64_t{1} << (d[0] & 63);
    }
    bool has(const TermDigest& d) const {
      if (!(first[d[0] >> 6] >> (d[0] & 63) & 1)) return false;
      std::uint64_t a[2];
      std::memcpy(a, d.data(), 16);
      // A set bit shows only that some digest starts with this byte, so all 16 bytes are compared,
      // as two halves. Copying them out with memcpy avoids any demand on alignment.
      for (const TermDigest& e : list) {
        std::uint64_t b[2];
        std::memcpy(b, e.data(), 16);
        if (a[0] == b[0] && a[1] == b[1]) return true;
      }
      return false;
    }
    std::span<const TermDigest> list;
    std::uint64_t first[4] = {};
  };

  // Probes are short: the first and last eight bytes (overlapping when
  // shorter) and the length tell nearly all of them apart.
  static std::size_t hash(const char* s, std::size_t n) {
    std::uint64_t a = 0, b = 0;
    if (n >= 8) {
      std::memcpy(&a, s, 8);
      std::memcpy(&b, s + n - 8, 8);
      // Mixes in the blocks between the two ends. With 20 bytes it takes 8 to 15, and the last
      // eight, 12 to 19, cover the rest; up to 16 bytes the ends cover everything and the loop
      // doesn't run.
      for (std::size_t i = 8; i + 8 < n; i += 8) {
        std::uint64_t m;
        std::memcpy(&m, s + i, 8);
        a = (a ^ m) * 0x9e3779b97f4a7c15ull;
      }
    } else if (n >= 4) {
      std::uint32_t x, y;
      std::memcpy(&x, s, 4);
      std::memcpy(&y, s + n - 4, 4);
      a = x;
      b = y;
    } else if (n > 0) {
      // For one to three bytes these picks cover the whole text: with two they are s[0], s[1] and
      // s[1] again. The length goes in below and tells such cases apart.
      a = static_cast<unsigned char>(s[0]) | static_cast<unsigned>(static_cast<unsigned char>(s[n / 2])) << 8 |
          static_cast<unsigned>(static_cast<unsigned char>(s[n - 1])) << 16;
    }
    std::uint64_t h = (a * 0x9e3779b97f4a7c15ull) ^ ((b + n) * 0xc2b2ae3d27d4eb4full);
    // The table uses only the low bits of the hash, so the high bits are folded down into them.
    return static_cast<std::size_t>(h ^ (h >> 29) ^ (h >> 47));
  }

  // Only the slots are rebuilt; probes keep their indexes. The probes are already distinct, so a
  // free slot is all that has to be found and no texts are compared.
  void grow() {
    slots_.assign(slots_.size() * 2, kEmpty);
    for (std::uint32_t k = 0; k < probes_.size(); ++k) {
      std::size_t i = hash(bytes.data() + probes_[k].at, probes_[k].size) & (slots_.size() - 1);
      while (slots_[i] != kEmpty) i = (i + 1) & (slots_.size() - 1);
      slots_[i] = k;
    }
  }

  std::vector<Probe> probes_;
  std::vector<std::uint32_t> slots_;
};

// What sets one pass apart: its term lists, the list bits its probes carry, and the longest joined
// window, in characters, that is looked up as a whole word or as a fragment. The pair is held by
// reference and must outlive the pass.
struct PassLists {
  const BlockedTermPair& pair;
  std::uint8_t whole;
  std::uint8_t fragment;
  std::size_t window_whole_max;
  std::size_t window_fragment_max;
};

// A key as a word: whole, less a plural "s" (more than 3 characters left),
// and every window of 5 to the longest fragment characters.
void probe_key(Probes& p, const Piece& key, const PassLists& l, std::vector<std::uint32_t>& at) {
  const std::size_t chars = key.chars;
  p.add(key.at, key.size, chars, l.whole, l.pair.whole_lengths);
  // Reads the last byte, so the key must not be empty; contains_blocked_content leaves empty keys
  // out. "birds" is also probed as "bird", but "cats" would leave only 3 characters and is not. An
  // "s" byte can't be part of a longer UTF-8 character.
  if (p.bytes[key.at + key.size - 1] == 's' && chars - 1 > 3) {
    p.add(key.at, key.size - 1, chars - 1, l.whole, l.pair.whole_lengths);
  }
  if (chars <= 4) return;
  const std::size_t longest = std::min(chars, l.pair.max_fragment_chars);
  if (longest < 5) return;
  // Byte offsets of the character boundaries, the end included.
  at.clear();
  // The list gets one offset more than there are characters, so at[start + len] is valid for the
  // last window as well.
  if (key.ascii) {
    for (std::uint32_t i = 0; i <= key.size; ++i) at.push_back(key.at + i);
  } else {
    const std::string_view s = view(p.bytes, key);
    for (auto it = base::Utf8Chars(s).begin(), end = base::Utf8Chars(s).end(); it != end; ++it) {
      at.push_back(key.at + static_cast<std::uint32_t>(it.offset()));
    }
    at.push_back(key.at + key.size);
  }
  for (std::size_t len = 5; len <= longest; ++len) {
    // Add makes the same test, but here it spares a whole round of windows.
    if (len < 64 && !(l.pair.fragment_lengths >> len & 1)) continue;
    // A key of 7 characters has three windows of 5, at starts 0, 1 and 2. When len equals chars,
    // the window is the key itself.
    for (std::size_t start = 0; start + len <= chars; ++start) {
      p.add(at[start], at[start + len] - at[start], len, l.fragment, l.pair.fragment_lengths);
    }
  }
}

// A window of 2 to 4 keys, within the window bounds: a whole word or its
// plural, a fragment or its plural.
void probe_window(Probes& p, const Piece& w, const PassLists& l) {
  const std::size_t c = w.chars;
  const bool plural = w.size > 0 && p.bytes[w.at + w.size - 1] == 's';
  const std::uint32_t stem = w.size - (plural ? 1 : 0);
  // The bounds count the window with its "s"; the stem is then held to the lower bound again.
  if (c >= 4 && c <= l.window_whole_max) {
    p.add(w.at, w.size, c, l.whole, l.pair.whole_lengths);
    if (plural && c - 1 >= 4) p.add(w.at, stem, c - 1, l.whole, l.pair.whole_lengths);
  }
  if (c >= 5 && c <= l.window_fragment_max) {
    p.add(w.at, w.size, c, l.fragment, l.pair.fragment_lengths);
    if (plural && c - 1 >= 5) p.add(w.at, stem, c - 1, l.fragment, l.pair.fragment_lengths);
  }
}

// Scratch of the passes, kept between them.
struct PassBuffers {
  std::vector<Piece> keys;
  std::vector<Piece> merged;
  std::vector<std::uint32_t> at;
  // Joins are built here and not in Probes::bytes, because append_squeezed must not read from the
  // string it appends to.
  std::string joined;
};

template <bool kKeepDouble>
void probe_pass(Probes& p, const std::string& raw, const std::vector<Piece>& raw_keys, const PassLists& l,
                PassBuffers& b) {
  b.keys.clear();
  // Each pass starts from the raw keys again, since the strict squeeze has lost the doubled
  // letters that the loose one keeps.
  for (const Piece& k : raw_keys) b.keys.push_back(append_squeezed<kKeepDouble>(p.bytes, view(raw, k), k.ascii));
  for (const Piece& k : b.keys) probe_key(p, k, l, b.at);
  // Letters typed apart ("b a d") are one word; a lone letter stays itself
  // and was probed above.
  b.merged.clear();
  for (std::size_t i = 0; i < b.keys.size();) {
    // Counted after squeezing, so "bb aa dd" is also taken as letters typed apart. In the loose
    // pass "gg" keeps two characters and ends such a run.
    if (b.keys[i].chars != 1) {
      b.merged.push_back(b.keys[i++]);
      continue;
    }
    const std::size_t first = i;
    bool ascii = true;
    b.joined.clear();
    while (i < b.keys.size() && b.keys[i].chars == 1) {
      b.joined += view(p.bytes, b.keys[i]);
      ascii = ascii && b.keys[i].ascii;
      ++i;
    }
    if (i - first == 1) {
      b.merged.push_back(b.keys[first]);
      continue;
    }
    // Squeezed again because neighbours may now be equal: "b b a d" joins to "bbad" and becomes
    // "bad".
    const Piece m = append_squeezed<kKeepDouble>(p.bytes, b.joined, ascii);
    probe_key(p, m, l, b.at);
    b.merged.push_back(m);
  }
  // A word split over two to four words. Joining squeezed words and
  // squeezing again takes at most one character per seam (two where "g" or
  // "o" may stay doubled), so longer joins are skipped unbuilt.
  const std::size_t seam = kKeepDouble ? 2 : 1;
  const std::size_t longest = std::max(l.window_whole_max, l.window_fragment_max);
  for (std::size_t n = 2; n <= 4; ++n) {
    for (std::size_t i = 0; i + n <= b.merged.size(); ++i) {
      std::size_t chars = 0;
      bool ascii = true;
      for (std::size_t j = i; j < i + n; ++j) {
        chars += b.merged[j].chars;
        ascii = ascii && b.merged[j].ascii;
      }
      // Here chars is the length before the second squeeze. With the strict limits of 14 and 13,
      // three words may hold up to 14 + 2 = 16 characters. Below 4 characters probe_window would
      // add nothing.
      if (chars < 4 || chars > longest + seam * (n - 1)) continue;
      b.joined.clear();
      for (std::size_t j = i; j < i + n; ++j) b.joined += view(p.bytes, b.merged[j]);
      probe_window(p, append_squeezed<kKeepDouble>(p.bytes, b.joined, ascii), l);
    }
  }
}

// Outer punctuation is trimmed first, so an address in brackets or at the end of a sentence still
// counts.
bool is_email(std::string_view token) {
  constexpr std::string_view kTrim = "!\"'(),.:;?";
  while (!token.empty() && kTrim.find(token.front()) != std::string_view::npos) token.remove_prefix(1);
  while (!token.empty() && kTrim.find(token.back()) != std::string_view::npos) token.remove_suffix(1);
  const std::size_t at = token.find('@');
  // An "@" in front makes the token a mention, not an address.
  if (at == std::string_view::npos || at == 0) return false;
  // A path or scheme sign before the "@" points to a link that contains a handle. A second "@" is
  // caught below, in the domain.
  if (token.substr(0, at).find_first_of("/?#:\\") != std::string_view::npos) return false;
  const std::string_view domain = token.substr(at + 1);
  return !domain.empty() && domain.find('.') != std::string_view::npos &&
         domain.find_first_of("/?#:@\\") == std::string_view::npos;
}

}  // namespace

ReadableText readable_message_text(const Content& content) {
  // Without fragments the plain text is used as it is, and emotes and links are reported as 0 and
  // false, whatever the text holds.
  if (content.fragments.empty()) return {content.text, 0, false};
  ReadableText out;
  for (const Fragment& f : content.fragments) {
    if (const auto* t = std::get_if<Fragment::Text>(&f)) {
      out.text += t->text;
    } else if (std::holds_alternative<Fragment::Emote>(f)) {
      // The space keeps the words on both sides apart, so an emote between "hi" and "there" gives
      // "hi there".
      push_space(out.text);
      ++out.emotes;
    } else if (const auto* m = std::get_if<Fragment::Mention>(&f)) {
      // The name goes in without its "@", as speakable_word would drop a token that has one. A
      // login with nothing left adds nothing, not even a space.
      std::string_view login = m->login;
      while (login.starts_with('@')) login.remove_prefix(1);
      login = base::trim(login);
      if (!login.empty()) {
        push_space(out.text);
        out.text += login;
      }
    } else {
      // Every other kind of fragment is treated as a link: its content is left out, and only the
      // flag tells that it was there.
      push_space(out.text);
      out.had_link = true;
    }
  }
  return out;
}

std::string speech_safe_text(std::string_view text) {
  std::string s = clean_text(text);
  for (char& c : s) {
    // A space instead of nothing keeps "a<b" two words. The four signs are ASCII, so replacing
    // single bytes can't damage a longer UTF-8 character.
    if (c == '<' || c == '>' || c == '[' || c == ']') c = ' ';
  }
  return s;
}

// Builds the text word by word up to limit characters, the spaces between words included. Dropped
// tokens cost nothing, and a limit of 0 gives an empty text.
std::string speakable_text(std::string_view text, std::uint64_t limit) {
  const std::string safe = speech_safe_text(text);
  std::string out;
  std::uint64_t chars = 0;
  for (std::string_view token : base::split_white_space(safe)) {
    auto word = speakable_word(token);
    if (!word) continue;
    const std::uint64_t n = base::count_chars(*word) + (out.empty() ? 0 : 1);
    // Stops at the first word that doesn't fit, without cutting it or trying shorter ones after
    // it: with a limit of 7, "hello big a" gives "hello".
    if (chars + n > limit) break;
    if (!out.empty()) out.push_back(' ');
    out += *word;
    chars += n;
  }
  return out;
}

// Expects the emotes to be counted apart from the text, as readable_message_text returns them.
// Words are compared in lower case, and tokens without a letter or digit count as noise.
bool is_emote_or_repeat_spam(std::string_view text, std::uint64_t emotes) {
  if (emotes > 5) return true;
  const std::vector<std::string_view> tokens = base::split_white_space(text);
  std::vector<std::string> words;
  std::uint64_t noise_tokens = 0;
  for (std::string_view t : tokens) {
    if (has_alnum(t)) {
      words.push_back(base::to_lower(t));
    } else {
      ++noise_tokens;
    }
  }
  if (emotes >= 3 && words.size() < 2) return true;
  const std::uint64_t total = tokens.size() + emotes;
  const std::uint64_t noise = emotes + noise_tokens;
  // Spam when noise is more than 60 percent of everything, in whole numbers: 3 emotes with 2 words
  // give 300 against 300 and pass, 4 emotes with 2 words give 400 against 360 and don't.
  if (total > 0 && noise * 100 > total * 60) return true;
  // Four equal words in a row. Noise tokens are not in words, so they don't break the row, and i +
  // 3 keeps lists shorter than four out of the loop.
  for (std::size_t i = 0; i + 3 < words.size(); ++i) {
    if (words[i] == words[i + 1] && words[i] == words[i + 2] && words[i] == words[i + 3]) return true;
  }
  if (words.size() >= 4) {
    std::vector<std::string> distinct = words;
    std::sort(distinct.begin(), distinct.end());
    distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
    // Seven words made of two different ones are spam, as 6 < 7; six made of two are not.
    if (distinct.size() == 1 || distinct.size() * 3 < words.size()) return true;
  }
  return false;
}

BlockedTermPair strict_blocked_terms() noexcept {
  return {builtin_whole_word_digests(), builtin_fragment_digests(), kBuiltinFragmentChars};
}

// The two masks have to change along with the tables: Probes::add drops a text whose length bit is
// clear before it is hashed, so a term of a new length would not be found.
BlockedTermPair loose_blocked_terms() noexcept {
  // The loose words have 4 to 6 characters and the fragments 6.
  return {kLooseWholeWords, kLooseFragments, kLooseFragmentChars, 0b111'0000, 0b100'0000};
}

bool contains_blocked_content(std::string_view text) {
  return contains_blocked_content(text, strict_blocked_terms(), loose_blocked_terms());
}

bool contains_blocked_content(std::string_view text, const BlockedTermPair& strict, const BlockedTermPair& loose) {
  const std::string cleaned = clean_text(text);
  std::string raw;
  raw.reserve(cleaned.size());
  std::vector<Piece> keys;
  for (std::string_view token : base::split_white_space(cleaned)) {
    Piece k;
    k.at = static_cast<std::uint32_t>(raw.size());
    append_raw_key(raw, token);
    k.size = static_cast<std::uint32_t>(raw.size() - k.at);
    // A token of punctuation alone leaves no key, so it doesn't part its neighbours: "b - a - d"
    // is still joined.
    if (k.size == 0) continue;
    k.ascii = is_ascii(view(raw, k));
    k.chars = static_cast<std::uint32_t>(k.ascii ? k.size : base::count_chars(view(raw, k)));
    keys.push_back(k);
  }
  if (keys.empty()) return false;
  Probes probes;
  PassBuffers buffers;
  // Both passes must fill the probes before the one lookup below. The numbers are the longest
  // joined windows, for whole words and then for fragments.
  probe_pass<false>(probes, raw, keys, PassLists{strict, kStrictWhole, kStrictFragment, 14, 13}, buffers);
  probe_pass<true>(probes, raw, keys, PassLists{loose, kLooseWhole, kLooseFragment, 10, 9}, buffers);
  return probes.any_listed(strict, loose);
}

// Drops everything but letters and digits inside each word and keeps the case: "it's" becomes
// "its", and a token of signs alone disappears.
std::vector<std::string> alnum_words(std::string_view text) {
  std::vector<std::string> out;
  for (std::string_view token : base::split_white_space(text)) {
    std::string w;
    for (char32_t c : base::Utf8Chars(token)) {
      if (base::is_alphanumeric(c)) base::append_utf8(w, c);
    }
    if (!w.empty()) out.push_back(std::move(w));
  }
  return out;
}

// The tokens are views into text, which must outlive them, and they keep their outer punctuation;
// is_email trims only its own copy of the view.
std::vector<std::string_view> non_email_tokens(std::string_view text) {
  std::vector<std::string_view> out;
  for (std::string_view token : base::split_white_space(text)) {
    if (!is_email(token)) out.push_back(token);
  }
  return out;
}

// Control characters that are not white space, such as U+0000, part the words here as well.
std::vector<std::string_view> split_on_space_or_control(std::string_view text) {
  return base::split_where(text, [](char32_t c) { return base::is_white_space(c) || base::is_control(c); });
}

// The cheap refusals come first: the switch, the event type with its minimum, and an empty
// message. Only then is the text filtered, shortened and given its name. Skip carries the reason,
// Hold and Speak the text.
TtsDecision event_tts_decision(const TtsPolicy& policy, const FilterConfig& filter, const Event& event) {
  if (!policy.enabled) return TtsDecision::Skip{"TTS is off"};
  std::optional<std::string> message;
  const Actor* author = event_person(event.kind);
  // Passes when some minimum in the same currency is met: with a minimum of 500, an amount of 500
  // passes and 499 doesn't. A currency without a minimum in the policy is refused, so an empty
  // list refuses every amount.
  const auto amount_ok = [&](const Money& m) {
    return std::any_of(policy.min_amounts.begin(), policy.min_amounts.end(), [&](const Money& min) {
      return base::eq_ignore_ascii_case(min.currency, m.currency) && min.minor <= m.minor;
    });
  };
  if (const auto* g = std::get_if<kind::PlatformGift>(&event.kind)) {
    if (g->value.amount < policy.min_platform_value) return TtsDecision::Skip{"below the minimum amount"};
    if (g->message) message = g->message->text;
  } else if (const auto* p = std::get_if<kind::PaidMessage>(&event.kind)) {
    if (!amount_ok(p->money)) return TtsDecision::Skip{"below the minimum amount"};
    if (p->content) message = p->content->text;
  } else if (const auto* t = std::get_if<kind::Tip>(&event.kind)) {
    if (!amount_ok(t->money)) return TtsDecision::Skip{"below the minimum amount"};
    message = t->message;
  } else if (const auto* r = std::get_if<kind::RewardRedemption>(&event.kind)) {
    // A redemption has no minimum to meet; only its input counts.
    message = r->input;
  } else {
    return TtsDecision::Skip{"this event type isn't read aloud"};
  }
  if (!message || base::trim(*message).empty()) return TtsDecision::Skip{"no message"};

  const std::uint16_t roles = author ? author->roles : 0;
  // The filter sees the message as it was written, because speakable_text would already have
  // dropped links and replaced long numbers.
  if (apply_chat_filter(filter, roles, *message, 0).action != VerdictAction::Allow) {
    return TtsDecision::Hold{speakable_text(*message, policy.max_chars)};
  }
  std::string text = speakable_text(*message, policy.max_chars);
  if (text.empty()) return TtsDecision::Skip{"nothing readable left"};
  // Checked again because the text has changed: dropping a token can bring together words that
  // stood apart in the original.
  if (apply_chat_filter(filter, roles, text, 0).action != VerdictAction::Allow) return TtsDecision::Hold{text};
  // The name is cut to 40 characters of its own, which don't count against max_chars.
  if (policy.read_names && author && !author->anonymous) {
    text = fmt::format("{} says: {}", speakable_text(author->display_name, 40), text);
  }
  // Comes last, so the text held for approval is just what would be spoken, the name included.
  if (policy.hold_for_approval) return TtsDecision::Hold{std::move(text)};
  return TtsDecision::Speak{std::move(text)};
}

}  // namespace corvalith::core

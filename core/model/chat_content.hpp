// What a person wrote: the plain text and the same text cut into fragments
// (text runs, emotes, mentions, links), so views can draw emotes as pictures
// without parsing the text again.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "base/json/declare.hpp"

namespace corvalith::core {

enum class EmoteProvider : std::uint8_t { Native, SevenTv, Bttv, Ffz };
CORVALITH_JSON_ENUM(EmoteProvider);

namespace fragment {

struct Text {
  std::string text;
  bool operator==(const Text&) const = default;
};
CORVALITH_JSON_RECORD(Text);

struct Emote {
  EmoteProvider provider = EmoteProvider::Native;
  std::string id;    // at the provider
  std::string name;  // the code as typed; shown when the picture can't load
  std::string url;
  bool zero_width = false;  // laid over its neighbour
  bool operator==(const Emote&) const = default;
};
CORVALITH_JSON_RECORD(Emote);

struct Mention {
  std::string login;
  bool operator==(const Mention&) const = default;
};
CORVALITH_JSON_RECORD(Mention);

struct Link {
  std::string url;
  bool operator==(const Link&) const = default;
};
CORVALITH_JSON_RECORD(Link);

}  // namespace fragment

struct Fragment : std::variant<fragment::Text, fragment::Emote, fragment::Mention, fragment::Link> {
  using variant::variant;
  using Text = fragment::Text;
  using Emote = fragment::Emote;
  using Mention = fragment::Mention;
  using Link = fragment::Link;
};
CORVALITH_JSON_UNION(Fragment);

struct Content {
  std::string text;
  std::vector<Fragment> fragments;  // in message order; need not add up to `text`
  bool operator==(const Content&) const = default;
};
CORVALITH_JSON_RECORD(Content);

// The text with one text fragment holding all of it, also when empty.
Content content_from_text(std::string_view text);

}  // namespace corvalith::core

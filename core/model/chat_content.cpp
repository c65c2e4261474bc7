/*
 * Declares the JSON shape of chat content and wraps plain text as content. A fragment's "type"
 * word names its kind, and a content holds the list of fragments beside the whole text.
 */
#include "core/model/chat_content.hpp"

#include "base/json/form.hpp"

namespace corvalith::core {

namespace json = ::corvalith::json;

// The words follow the order of the enumerators, Native first, so a new provider needs its word at
// the matching place.
CORVALITH_JSON_ENUM_FORM(EmoteProvider, "native", "seven_tv", "bttv", "ffz")

namespace fragment {

CORVALITH_JSON_RECORD_FORM(Text, "Text", json::field("text", &Text::text))
CORVALITH_JSON_RECORD_FORM(Emote, "Emote", json::field("provider", &Emote::provider), json::field("id", &Emote::id),
                           json::field("name", &Emote::name), json::field("url", &Emote::url),
                           json::field("zero_width", &Emote::zero_width))
CORVALITH_JSON_RECORD_FORM(Mention, "Mention", json::field("login", &Mention::login))
CORVALITH_JSON_RECORD_FORM(Link, "Link", json::field("url", &Link::url))

}  // namespace fragment

CORVALITH_JSON_UNION_FORM(Fragment, "Fragment", json::tag("type"), json::alt<fragment::Text>("text"),
                          json::alt<fragment::Emote>("emote"), json::alt<fragment::Mention>("mention"),
                          json::alt<fragment::Link>("link"))

CORVALITH_JSON_RECORD_FORM(Content, "Content", json::field("text", &Content::text),
                           json::field("fragments", &Content::fragments))

Content content_from_text(std::string_view text) {
  Content c;
  c.text = std::string(text);
  // Copied rather than moved, as `text` must keep the string too: "hi" ends up in both.
  c.fragments.emplace_back(fragment::Text{c.text});
  return c;
}

}  // namespace corvalith::core

/*
 * Tells which platforms can take stream info and resolves typed category names.
 * `reconnect_hint_text` joins the stored accounts with the live connectors, row by row of one
 * table. `find_platform_category` searches a platform and lets `match_category` choose among the
 * hits by comparing the word lists from `text_words`, so case and punctuation don't count. The
 * apply step uses the same matching, and `as_sentence` for its messages.
 */
#include "engine/streaminfo/stream_info_status.hpp"

#include <algorithm>
#include <chrono>
#include <utility>

#include "base/async/first_of.hpp"
#include "base/json/form.hpp"
#include "base/text/ascii.hpp"
#include "base/text/unicode.hpp"
#include "base/text/utf8.hpp"
#include "engine/accounts/connectors.hpp"
#include "engine/jobs/run_blocking.hpp"
#include "store/tables/access/accounts.hpp"

namespace corvalith::engine {

CORVALITH_JSON_RECORD_FORM(StreamInfoSupports, "StreamInfoSupports", json::field("title", &StreamInfoSupports::title),
                           json::field("category", &StreamInfoSupports::category),
                           json::field("tags", &StreamInfoSupports::tags),
                           json::field("language", &StreamInfoSupports::language),
                           json::field("description", &StreamInfoSupports::description),
                           json::field("thumbnail", &StreamInfoSupports::thumbnail))

CORVALITH_JSON_RECORD_FORM(StreamInfoPlatformStatus, "PlatformEditState",
                           json::field("platform", &StreamInfoPlatformStatus::platform),
                           json::field("connected", &StreamInfoPlatformStatus::connected),
                           json::field("can_edit", &StreamInfoPlatformStatus::can_edit),
                           json::field("needs", &StreamInfoPlatformStatus::needs),
                           json::field("supports", &StreamInfoPlatformStatus::supports))

namespace {

constexpr std::chrono::seconds kLookupLimit{15};
constexpr std::string_view kYoutubeScope = "https://www.googleapis.com/auth/youtube.force-ssl";

struct PlatformRow {
  core::Platform platform;
  StreamInfoSupports supports;
  std::string_view scope;
};

// Row order is reply order. `apply_stream_info_platform` has its own rules for what it skips, such
// as Kick's language, so a change to what a platform supports belongs in both places.
constexpr PlatformRow kRows[] = {
    {core::Platform::Twitch, {true, true, true, true, false, false}, "channel:manage:broadcast"},
    {core::Platform::Youtube, {true, true, true, true, true, true}, kYoutubeScope},
    {core::Platform::Kick, {true, true, true, false, false, false}, "channel:write"},
};

bool is_word_char(char32_t c) {
  // The range check must come first: only a code point below 128 fits the cast to `char`
  // unchanged.
  return (c < 128 && base::is_ascii_alnum(static_cast<char>(c))) || base::is_alphanumeric(c);
}

}  // namespace

async::Task<EngineResult<std::vector<StreamInfoPlatformStatus>>> reconnect_hint_text(const Engine& engine) {
  auto listing = run_blocking(engine, [](store::Database& db) { return store::list_accounts(db); });
  auto accounts = co_await std::move(listing);
  if (!accounts) co_return std::unexpected(std::move(accounts.error()));
  std::vector<StreamInfoPlatformStatus> out;
  for (const auto& row : kRows) {
    StreamInfoPlatformStatus s{row.platform, false, false, std::nullopt, row.supports};
    const std::string_view label = core::platform_label(row.platform);
    const auto account = std::find_if(accounts->begin(), accounts->end(), [&](const store::ConnectedAccount& a) {
      return a.platform == core::platform_name(row.platform);
    });
    s.connected = engine.connectors().connector_for(row.platform) != nullptr;
    // Permission counts as lacking only when a connected platform's account lists scopes and the
    // needed one isn't among them. With no account row, or an empty scope list, a connected
    // platform goes to the last branch and can be edited.
    if (account != accounts->end() && !account->scopes.empty() && s.connected &&
        std::find(account->scopes.begin(), account->scopes.end(), row.scope) == account->scopes.end()) {
      s.needs = "Reconnect " + std::string(label) + " in Settings, Accounts to allow stream info changes (\"" +
                std::string(row.scope) + "\").";
    } else if (!s.connected) {
      s.needs = "Connect " + std::string(label) + " in Settings, Accounts.";
    } else {
      s.can_edit = true;
    }
    out.push_back(std::move(s));
  }
  co_return out;
}

async::Task<PlatformCategory> find_platform_category(core::Platform platform, connector::ConnectorHandle connector,
                                                     std::string name) {
  const std::string label(core::platform_label(platform));
  // Answered before the handle is looked at, so YouTube needs neither a connector nor a search.
  if (platform == core::Platform::Youtube) {
    co_return PlatformCategory{platform, "Gaming", "YouTube picks the game from your stream; change it in YouTube Studio."};
  }
  auto held = std::move(connector);
  if (!held) co_return PlatformCategory{platform, std::nullopt, label + " didn't answer."};
  auto search = async::with_timeout(held->search_categories(name), kLookupLimit);
  auto hits = co_await std::move(search);
  if (!hits || !*hits) co_return PlatformCategory{platform, std::nullopt, label + " didn't answer."};
  if (auto match = match_category(name, **hits)) co_return PlatformCategory{platform, match->name, std::nullopt};
  co_return PlatformCategory{platform, std::nullopt, label + " has no category called \"" + name + "\"."};
}

std::string as_sentence(std::string_view text) {
  // Cuts to 300 characters before adding a full stop, so the result can have 301: "thumbnail: too
  // big" becomes "Thumbnail: too big." and an empty text becomes ".". A first byte of 128 or more
  // belongs to a longer UTF-8 character and is left alone.
  std::string out(base::take_chars(text, 300));
  if (!out.empty() && static_cast<unsigned char>(out[0]) < 128) out[0] = base::ascii_upper(out[0]);
  if (out.empty() || !(out.back() == '.' || out.back() == '!' || out.back() == '?')) out.push_back('.');
  return out;
}

std::vector<std::string> text_words(std::string_view text) {
  std::vector<std::string> words;
  std::string current;
  // Anything but a letter or digit ends a word, and runs of such characters add no empty ones:
  // "Let's Chat!" gives let, s, chat.
  for (const char32_t c : base::Utf8Chars(text)) {
    if (is_word_char(c)) {
      base::append_utf8(current, c);
    } else if (!current.empty()) {
      words.push_back(base::to_lower(current));
      current.clear();
    }
  }
  if (!current.empty()) words.push_back(base::to_lower(current));
  return words;
}

std::optional<connector::CategoryMatch> match_category(std::string_view asked,
                                                       const std::vector<connector::CategoryMatch>& hits) {
  const auto want = text_words(asked);
  // A text such as "!!!" has no words and would otherwise equal any hit whose name has none
  // either.
  if (want.empty()) return std::nullopt;
  // Equal word lists are tried over all hits first, so "Just Chatting" wins even behind a longer
  // name that also contains both words.
  for (const auto& hit : hits) {
    if (text_words(hit.name) == want) return hit;
  }
  // The looser pass needs one telling word of three characters or more. "of the" could sit in many
  // names, so it matches only exactly.
  const bool significant = std::any_of(want.begin(), want.end(), [](const std::string& w) {
    return base::count_chars(w) >= 3 && w != "the" && w != "and" && w != "for";
  });
  if (!significant) return std::nullopt;
  for (const auto& hit : hits) {
    const auto words = text_words(hit.name);
    // Whole words in any order: "dance" finds "Just Dance", but "chat" doesn't find "Just
    // Chatting". The first such hit in the platform's order wins.
    if (std::all_of(want.begin(), want.end(), [&](const std::string& w) {
          return std::find(words.begin(), words.end(), w) != words.end();
        })) {
      return hit;
    }
  }
  return std::nullopt;
}

}  // namespace corvalith::engine

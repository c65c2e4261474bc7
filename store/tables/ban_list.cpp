/*
 * Turns the ban list into JSON and back, and keeps it as a single settings value under
 * kBanListKey. The codec for linked accounts comes first because the BanEntry form below has a
 * field made of such pairs. Saving replaces the whole document, so a change means loading the
 * list, editing it and saving it again.
 */
#include "store/tables/ban_list.hpp"

#include "base/json/form.hpp"
#include "base/json/json.hpp"
#include "base/time.hpp"
#include "store/db/try.hpp"
#include "store/settings_by_key.hpp"
#include "store/tables/columns.hpp"

namespace corvalith::json {

// A linked account: a JSON array of exactly a platform name and a text.
template <>
struct Codec<std::pair<core::Platform, std::string>> {
  using Pair = std::pair<core::Platform, std::string>;
  // Fills the caller's pair in place, so a read that fails at the second element leaves the first
  // already set.
  struct Reader final : Visitor {
    explicit Reader(Pair& out) : out_(out) {}
    void expecting(std::string& out) const override { out += "a tuple of size 2"; }
    Status visit_seq(SeqAccess& seq) override {
      std::size_t n = 0;
      for (;; ++n) {
        // Two layers: an error from the parser, or an empty value at the end of the array.
        auto d = seq.next();
        if (!d) return std::unexpected(d.error());
        if (!*d) break;
        if (n == 0) {
          if (auto s = Codec<core::Platform>::read(**d, out_.first); !s) return s;
        } else if (n == 1) {
          if (auto s = Codec<std::string>::read(**d, out_.second); !s) return s;
        } else {
          // Stops at the first extra element. At that point n is 2, so the error reports length 3,
          // however many follow.
          return std::unexpected(invalid_length(n + 1, "a tuple of size 2"));
        }
      }
      // A short array ends the loop early: ["kick"] gives n = 1 and fails with length 1.
      if (n < 2) return std::unexpected(invalid_length(n, "a tuple of size 2"));
      return {};
    }
    Pair& out_;
  };
  static Status read(Deserializer& de, Pair& out) {
    Reader r(out);
    return de.read_seq(r);
  }
  // Writes the same two-element form the reader demands, for example ["twitch","t1"].
  static void write(Serializer& s, const Pair& v) {
    s.begin_array();
    Codec<core::Platform>::write(s, v.first);
    s.write_string(v.second);
    s.end_array();
  }
};

}  // namespace corvalith::json

namespace corvalith::store {

// Fields marked kDefault may be missing from stored text and keep their initial values; platform,
// login and at must be present. A field added later needs the mark, or lists saved before it will
// no longer load.
CORVALITH_JSON_RECORD_FORM(BanEntry, "BanEntry",
                           json::field("platform", &BanEntry::platform),
                           json::field("user_id", &BanEntry::user_id, json::kDefault),
                           json::field("login", &BanEntry::login),
                           json::field("reason", &BanEntry::reason, json::kDefault),
                           json::field("at", &BanEntry::at),
                           json::field("linked", &BanEntry::linked, json::kDefault),
                           json::field("display_name", &BanEntry::display_name, json::kDefault),
                           json::field("everywhere", &BanEntry::everywhere, json::kDefault),
                           json::field("by", &BanEntry::by, json::kDefault),
                           json::field("offline", &BanEntry::offline, json::kDefault));

CORVALITH_JSON_RECORD_FORM(BanList, "BanList",
                           json::field("entries", &BanList::entries),
                           json::field("match_names", &BanList::match_names));

StoreStatus save_ban_list(Database& db, const BanList& list) {
  return upsert_setting(db, kBanListKey, json::to_text(list));
}

StoreResult<BanList> load_ban_list(Database& db) {
  STORE_TRY(auto text, db.with_reader_connection([](Connection& c) { return read_setting_text(c, kBanListKey); }));
  if (!text) return BanList{};
  auto list = json::from_text<BanList>(*text);
  // Unreadable text is reported, so a caller can tell it from having no bans and doesn't save an
  // empty list over it.
  if (!list) return std::unexpected(StoreError::encode(json::to_text(list.error())));
  return std::move(*list);
}

}  // namespace corvalith::store

/*
 * Lends a reader connection to one lookup and returns the text unparsed; get_setting does the
 * parsing.
 */
#include "engine/settings/settings_docs.hpp"

namespace corvalith::engine {

store::StoreResult<std::optional<std::string>> read_setting(store::Database& db, std::string_view key) {
  return db.with_reader_connection([&](store::Connection& c) { return store::read_setting_text(c, key); });
}

}  // namespace corvalith::engine

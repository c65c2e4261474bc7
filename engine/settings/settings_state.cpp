/*
 * Builds the settings state from the store, starting from defaults and replacing one part at a
 * time. Each read has three outcomes: a stored value, a default because nothing is stored, or a
 * default plus a damage note. An Encode error counts as damage, and other store errors end the
 * load at once, dropping what was read so far.
 */
#include "engine/settings/settings_state.hpp"

#include <utility>

#include "base/json/form.hpp"
#include "base/log.hpp"
#include "engine/settings/settings_docs.hpp"
#include "engine/settings/settings_keys.hpp"

namespace corvalith::engine {

CORVALITH_JSON_RECORD_FORM(AccountStatus, "AccountStatus", json::kAllDefault,
                           json::field("state", &AccountStatus::state), json::field("name", &AccountStatus::name),
                           json::field("avatar_url", &AccountStatus::avatar_url),
                           json::field("login", &AccountStatus::login), json::field("url", &AccountStatus::url),
                           json::field("detail", &AccountStatus::detail));

namespace {

constexpr base::LogTarget kLog{"corvalith_engine::settings"};

void note_damage(std::vector<DamagedSetting>& damaged, std::string_view key, const store::StoreError& error) {
  std::string text = store::to_text(error);
  base::log_error(kLog, "a settings document couldn't be read; its defaults are used until it is saved again key={} error={}",
                  key, text);
  // The text is moved only here, after the log line has used it.
  damaged.push_back(DamagedSetting{std::string(key), std::move(text)});
}

// The document, its default when there is none, or its default and a note when
// it can't be read; only a database failure stops the load.
template <class T, class Default>
store::StoreResult<T> load_document(store::Database& db, std::string_view key, Default make_default,
                                    std::vector<DamagedSetting>& damaged) {
  auto doc = get_setting<T>(db, key);
  // The first dereference opens the result and the second the optional inside it. An empty
  // optional means that no row exists, which is normal and leaves no note.
  if (doc) return *doc ? std::move(**doc) : make_default();
  if (!doc.error().template is<store::StoreError::Encode>()) return std::unexpected(std::move(doc.error()));
  note_damage(damaged, key, doc.error());
  return make_default();
}

}  // namespace

AccountStatus platform_state_default() { return AccountStatus{}; }

SettingsState settings_state_default() {
  SettingsState s;
  s.app = app_settings_default();
  return s;
}

store::StoreResult<LoadedSettings> load_engine_settings(store::Database& db) {
  LoadedSettings loaded;
  SettingsState& s = loaded.state;
  s = settings_state_default();

  auto app = load_document<EngineSettings>(db, settings_key::kEngine, app_settings_default, loaded.damaged);
  if (!app) return std::unexpected(std::move(app.error()));
  s.app = std::move(*app);

  auto filter = load_document<core::FilterConfig>(db, settings_key::kFilter, [] { return core::FilterConfig{}; },
                                                   loaded.damaged);
  if (!filter) return std::unexpected(std::move(filter.error()));
  s.filter = std::move(*filter);

  // The ban list has its own loader, so the rules of load_document are repeated here. On damage
  // nothing is assigned, and the list from settings_state_default stays.
  auto bans = store::load_ban_list(db);
  if (!bans) {
    if (!bans.error().is<store::StoreError::Encode>()) return std::unexpected(std::move(bans.error()));
    note_damage(loaded.damaged, settings_key::kBanList, bans.error());
  } else {
    s.ban_list = std::move(*bans);
  }

  // The statuses aren't read from the store; each name starts with the default, "off". The map
  // sorts by key, so walking it begins with "facebook", whatever the order of the array.
  for (std::string_view name : kAccountStatusNames) s.platform_states.emplace(name, platform_state_default());
  return loaded;
}

}  // namespace corvalith::engine

/*
 * Builds the settings state from the database, starting from the defaults and replacing one part
 * after another with what is stored. A store error has one of two results: it is logged and added
 * to `damaged` while that part keeps its defaults, or it ends the load and goes to the caller.
 * Alert rules, commands, timers and goals have no such fallback, so an error in one of them ends
 * the load.
 */
#include "engine/settings/settings_load.hpp"

#include <utility>

#include "base/log.hpp"
#include "core/settings/feature_defaults.hpp"
#include "engine/settings/settings_docs.hpp"
#include "engine/settings/settings_keys.hpp"
#include "store/tables/alerts/alert_queue.hpp"
#include "store/tables/alerts/alert_rules.hpp"
#include "store/tables/chat/chatbot_rows.hpp"
#include "store/tables/audience/goals.hpp"

namespace corvalith::engine {

namespace {

constexpr base::LogTarget kLog{"corvalith_engine::settings"};

// Uses the same log target and wording as note_damaged_setting. The text is logged before it is
// moved into the note.
void note_damage(std::vector<DamagedSetting>& damaged, std::string_view key, const store::StoreError& error) {
  std::string text = store::to_text(error);
  base::log_error(kLog, "a settings document couldn't be read; its defaults are used until it is saved again key={} error={}",
                  key, text);
  damaged.push_back(DamagedSetting{std::string(key), std::move(text)});
}

// The document, its default when there is none, or its default and a note when
// it can't be read; only a database failure stops the load.
template <class T, class Default>
store::StoreResult<T> load_document(store::Database& db, std::string_view key, Default make_default,
                                    std::vector<DamagedSetting>& damaged) {
  auto doc = get_setting<T>(db, key);
  // The outer result tells whether the read worked, the inner optional whether there was a row.
  // The default is made only when it is needed, which for the application settings spares the
  // currency lookup.
  if (doc) return *doc ? std::move(**doc) : make_default();
  if (!doc.error().template is<store::StoreError::Encode>()) return std::unexpected(std::move(doc.error()));
  note_damage(damaged, key, doc.error());
  return make_default();
}

}  // namespace

store::StoreResult<LoadedSettings> load_engine_settings(store::Database& db) {
  LoadedSettings loaded;
  SettingsState& s = loaded.state;
  // Must come before the reads below, because a part that isn't assigned later keeps the value set
  // here.
  s = settings_state_default();
  auto& damaged = loaded.damaged;

  auto app = load_document<EngineSettings>(db, settings_key::kEngine, app_settings_default, damaged);
  if (!app) return std::unexpected(std::move(app.error()));
  s.app = std::move(*app);

  auto rules = store::list_alert_rules(db);
  if (!rules) return std::unexpected(std::move(rules.error()));
  s.alert_rules = std::move(*rules);

  auto filter = load_document<core::FilterConfig>(db, settings_key::kFilter, core::default_filter_config, damaged);
  if (!filter) return std::unexpected(std::move(filter.error()));
  s.filter = std::move(*filter);

  auto tts = load_document<core::TtsPolicy>(db, settings_key::kTts, core::default_tts_policy, damaged);
  if (!tts) return std::unexpected(std::move(tts.error()));
  s.tts = std::move(*tts);

  auto commands = store::list_commands(db);
  if (!commands) return std::unexpected(std::move(commands.error()));
  s.commands = std::move(*commands);

  auto timers = store::list_timers(db);
  if (!timers) return std::unexpected(std::move(timers.error()));
  s.timers = std::move(*timers);

  auto bans = store::load_ban_list(db);
  if (!bans) {
    if (!bans.error().is<store::StoreError::Encode>()) return std::unexpected(std::move(bans.error()));
    // Nothing is assigned in this branch, so s.ban_list keeps its value from
    // settings_state_default().
    note_damage(damaged, settings_key::kBanList, bans.error());
  } else {
    s.ban_list = std::move(*bans);
  }

  // load_document takes a callable for the default, so the plain PanicConfig is wrapped in a
  // lambda.
  auto panic = load_document<core::PanicConfig>(db, settings_key::kPanic, [] { return core::PanicConfig{}; }, damaged);
  if (!panic) return std::unexpected(std::move(panic.error()));
  s.panic = std::move(*panic);

  auto goals = store::load_goals(db);
  if (!goals) return std::unexpected(std::move(goals.error()));
  s.goals = std::move(*goals);

  auto loyalty =
      load_document<core::LoyaltyConfig>(db, settings_key::kLoyalty, core::default_loyalty_config, damaged);
  if (!loyalty) return std::unexpected(std::move(loyalty.error()));
  s.loyalty = std::move(*loyalty);

  auto welcome =
      load_document<core::WelcomeConfig>(db, settings_key::kWelcome, core::default_welcome_config, damaged);
  if (!welcome) return std::unexpected(std::move(welcome.error()));
  s.welcome = std::move(*welcome);

  // No status is read from the database here. An emplace leaves an existing entry alone, so only
  // names that the default state lacks are added.
  for (std::string_view name : kAccountStatusNames) s.platform_states.emplace(name, platform_state_default());

  auto queue = store::load_alert_queue(db);
  if (queue) {
    // The queue goes beside the state, not into it; with nothing stored, loaded.alert_queue stays
    // as it was constructed.
    if (*queue) loaded.alert_queue = std::move(**queue);
  } else if (queue.error().is<store::StoreError::Damaged>()) {
    // The key is written out because settings_key has no constant for the queue.
    note_damage(damaged, "alert_queue", queue.error());
  } else {
    return std::unexpected(std::move(queue.error()));
  }
  // Reached only when no error ended the load, so a caller never gets a half-filled state; it
  // still has to look at `damaged` to learn which parts fell back.
  return loaded;
}

}  // namespace corvalith::engine

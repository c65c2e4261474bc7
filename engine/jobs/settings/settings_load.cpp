/*
 * Builds the engine's settings from the database in one blocking pass, starting from the defaults
 * and replacing them part by part. Unreadable documents and rows do not stop the load: they are
 * collected in two lists returned with the state, one for settings and one for table rows. A
 * database failure ends the load at once and no partial state is returned. Nothing is written
 * back.
 */
#include "engine/jobs/settings/settings_load.hpp"

#include <utility>

#include "base/log.hpp"
#include "core/settings/feature_defaults.hpp"
#include "engine/jobs/settings/setting_jobs.hpp"
#include "engine/settings/settings_keys.hpp"
#include "store/tables/alerts/alert_queue.hpp"
#include "store/tables/alerts/alert_rules.hpp"
#include "store/tables/chat/chatbot_rows.hpp"
#include "store/tables/audience/goals.hpp"

namespace corvalith::engine {

namespace {

constexpr base::LogTarget kLog{"corvalith_engine::settings"};

void note_damage(std::vector<DamagedSetting>& damaged, std::string_view key, const store::StoreError& error) {
  damaged.push_back(note_damaged_setting(key, error));
}

// The document, its default when there is none, or its default and a note when
// it can't be read; only a database failure stops the load.
template <class S>
store::StoreResult<typename S::Doc> load_document(store::Database& db, std::vector<DamagedSetting>& damaged) {
  auto doc = load_setting_doc<S>(db);
  if (doc) return doc;
  // Every other error goes back to the caller. Answering a failed database with defaults would
  // make the user's settings look as if they had been reset.
  if (!store::is_decoding_failure(doc.error())) return doc;
  note_damage(damaged, S::key, doc.error());
  return S::fallback();
}

// The rows that read; the others are logged and listed, and stay stored as they are.
template <class T>
store::StoreResult<std::vector<T>> readable_rows(store::StoreResult<store::ReadableRows<T>> read,
                                                 std::vector<store::DamagedRow>& damaged) {
  if (!read) return std::unexpected(std::move(read.error()));
  for (auto& row : read->damaged) {
    base::log_error(kLog, "a saved row couldn't be read; it is left out until it is saved again table={} id={} error={}",
                    row.table, row.id, row.error);
    // Moved after the log line, which still needs the row's texts.
    damaged.push_back(std::move(row));
  }
  return std::move(read->rows);
}

}  // namespace

store::StoreResult<LoadedSettings> load_engine_settings(store::Database& db) {
  LoadedSettings loaded;
  SettingsState& s = loaded.state;
  // Must come before the loads: a part that is skipped as unreadable, such as the ban list, keeps
  // the value set here.
  s = settings_state_default();
  auto& damaged = loaded.damaged;

  auto app = load_document<EngineSetting>(db, damaged);
  if (!app) return std::unexpected(std::move(app.error()));
  s.app = std::move(*app);

  auto rules = readable_rows(store::list_readable_alert_rules(db), loaded.damaged_rows);
  if (!rules) return std::unexpected(std::move(rules.error()));
  s.alert_rules = std::move(*rules);

  auto filter = load_document<FilterSetting>(db, damaged);
  if (!filter) return std::unexpected(std::move(filter.error()));
  s.filter = std::move(*filter);

  auto tts = load_document<TtsSetting>(db, damaged);
  if (!tts) return std::unexpected(std::move(tts.error()));
  s.tts = std::move(*tts);

  auto commands = readable_rows(store::list_readable_commands(db), loaded.damaged_rows);
  if (!commands) return std::unexpected(std::move(commands.error()));
  s.commands = std::move(*commands);

  auto timers = readable_rows(store::list_readable_timers(db), loaded.damaged_rows);
  if (!timers) return std::unexpected(std::move(timers.error()));
  s.timers = std::move(*timers);

  auto bans = store::load_ban_list(db);
  // The ban list does not go through load_document, so its damage is sorted out here. No fallback
  // is assigned, because the state already holds the default list.
  if (!bans) {
    if (!store::is_decoding_failure(bans.error())) return std::unexpected(std::move(bans.error()));
    note_damage(damaged, settings_key::kBanList, bans.error());
  } else {
    s.ban_list = std::move(*bans);
  }

  auto panic = load_document<PanicSetting>(db, damaged);
  if (!panic) return std::unexpected(std::move(panic.error()));
  s.panic = std::move(*panic);

  auto goals = readable_rows(store::load_readable_goals(db), loaded.damaged_rows);
  if (!goals) return std::unexpected(std::move(goals.error()));
  s.goals = std::move(*goals);

  auto loyalty =
      load_document<LoyaltySetting>(db, damaged);
  if (!loyalty) return std::unexpected(std::move(loyalty.error()));
  s.loyalty = std::move(*loyalty);

  auto welcome =
      load_document<WelcomeSetting>(db, damaged);
  if (!welcome) return std::unexpected(std::move(welcome.error()));
  s.welcome = std::move(*welcome);

  // These states are not read from the database; each name starts from the default on every load.
  for (std::string_view name : kAccountStatusNames) s.platform_states.emplace(name, platform_state_default());

  auto queue = store::load_alert_queue(db);
  // There are three outcomes: a stored queue is taken, an absent one leaves alert_queue as it was
  // created, and an unreadable one does the same but is also listed as damaged. Other errors end
  // the load.
  if (queue) {
    if (*queue) loaded.alert_queue = std::move(**queue);
  } else if (store::is_decoding_failure(queue.error())) {
    note_damage(damaged, "alert_queue", queue.error());
  } else {
    return std::unexpected(std::move(queue.error()));
  }
  return loaded;
}

}  // namespace corvalith::engine

#include "engine/studio/studio_settings_load.hpp"

#include "base/log.hpp"
#include "engine/settings/settings_docs.hpp"
#include "engine/settings/settings_keys.hpp"
#include "store/tables/chat/quotes.hpp"

namespace corvalith::engine {

namespace {

template <class T>
store::StoreResult<T> document_or_default(store::Database& db, std::string_view key) {
  auto doc = get_setting<T>(db, key);
  if (!doc) return std::unexpected(std::move(doc.error()));
  return *doc ? std::move(**doc) : T{};
}

}  // namespace

LoadedStudioSettings load_studio_settings(store::Database& db) {
  LoadedStudioSettings out{
      document_or_default<std::vector<core::CounterDef>>(db, settings_key::kStudioCounters),
      document_or_default<core::ModulesConfig>(db, settings_key::kStudioModules),
      document_or_default<core::ScenesConfig>(db, settings_key::kStudioScenes),
      document_or_default<core::MomentsConfig>(db, settings_key::kStudioMoments),
      document_or_default<core::ShowConfig>(db, settings_key::kStudioShow),
      get_setting<PersistedStudioBench>(db, settings_key::kStudioBench),
      store::list_counters(db),
  };
  return out;
}

void log_studio_setting_error(std::string_view what, const store::StoreError& error) {
  base::log_error(base::LogTarget{"corvalith_engine::studio"}, "a Studio setting couldn't be read what={} error={}",
                  what, store::to_text(error));
}

}  // namespace corvalith::engine

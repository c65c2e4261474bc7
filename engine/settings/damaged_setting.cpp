/*
 * Formats the store error once, logs it with the key, then moves that same text into the note, so
 * the page shows the words the log holds.
 */
#include "engine/settings/damaged_setting.hpp"

#include <utility>

#include "base/log.hpp"

namespace corvalith::engine {

DamagedSetting note_damaged_setting(std::string_view key, const store::StoreError& error) {
  std::string text = store::to_text(error);
  base::log_error(base::LogTarget{"corvalith_engine::settings"},
                  "a settings document couldn't be read; its defaults are used until it is saved again key={} error={}",
                  key, text);
  return DamagedSetting{std::string(key), std::move(text)};
}

}  // namespace corvalith::engine

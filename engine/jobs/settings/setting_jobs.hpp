// Loading and saving one settings document of the table in setting_docs.hpp,
// each as one blocking job.
//
//   auto links = co_await load_setting_job<CreatorLinksSetting>(*engine);   // EngineResult<core::CreatorLinks>
//   auto saved = co_await save_setting_job<FilterSetting>(*engine, filter); // EngineResult<void>
//   auto next = co_await update_setting_job<LoyaltySetting>(*engine, [](core::LoyaltyConfig& c) { c.name = "gems"; });
//
// A load reads the row on a reader connection and decodes it after that
// connection is given back. A key without a row gives the entry's missing-key
// outcome; a row that does not decode is the store's JSON error, and the row
// is never rewritten by a load. A save encodes before it takes the writer and
// upserts in one transaction. Saves of one key are serialised by the key's
// lock (setting_save_locks.hpp), held from before the job is spawned until it
// ends, so the later ask always commits last; an update reads, changes and
// saves under that one hold, so two updates never lose each other's change.
#pragma once

#include <optional>
#include <string>
#include <type_traits>
#include <utility>

#include "base/json/json.hpp"
#include "engine/jobs/run_blocking.hpp"
#include "engine/jobs/settings/setting_docs.hpp"
#include "engine/jobs/settings/setting_save_locks.hpp"
#include "engine/settings/damaged_setting.hpp"
#include "engine/settings/settings_docs.hpp"
#include "engine/settings/start_report.hpp"
#include "store/settings_by_key.hpp"

namespace corvalith::engine {

// Blocking: the document of `S`, by the table's missing-key rule.
template <class S>
[[nodiscard]] store::StoreResult<SettingValue<S>> load_setting_doc(store::Database& db) {
  auto doc = get_setting<typename S::Doc>(db, S::key);
  if (!doc) return std::unexpected(std::move(doc.error()));
  if constexpr (S::missing == MissingSetting::nothing) {
    return std::move(*doc);
  } else {
    if (!*doc) return S::fallback();
    return std::move(**doc);
  }
}

// Blocking: the document as compact JSON under its key, stamped with the time
// of the write.
template <class S>
[[nodiscard]] store::StoreStatus save_setting_doc(store::Database& db, const typename S::Doc& doc) {
  const std::string text = json::to_text(doc);
  return store::upsert_setting(db, S::key, text);
}

template <class S>
[[nodiscard]] async::Task<EngineResult<SettingValue<S>>> load_setting_job(const Engine& engine) {
  auto job = run_blocking(engine, [](store::Database& db) { return load_setting_doc<S>(db); });
  co_return co_await std::move(job);
}

// The document for this run: a row that does not decode is logged once and
// listed as damaged for the page, and its default stands in (the row stays as
// it is until the user saves that setting again). A database failure or a
// failed job is still the caller's.
template <class S>
  requires(S::missing == MissingSetting::fallback)
[[nodiscard]] async::Task<EngineResult<typename S::Doc>> load_setting_for_run(const Engine& engine) {
  auto loading = load_setting_job<S>(engine);
  auto loaded = co_await std::move(loading);
  if (loaded) co_return loaded;
  const auto* store_error = loaded.error().template as<EngineError::Store>();
  if (store_error == nullptr || !store::is_decoding_failure(store_error->error)) co_return loaded;
  engine.start_report().note_damaged(note_damaged_setting(S::key, store_error->error));
  co_return S::fallback();
}

namespace detail {

// The save itself, for a caller that holds the key's lock.
template <class S>
async::Task<EngineResult<void>> save_setting_held(const Engine& engine, typename S::Doc doc) {
  auto job = run_blocking(engine, [doc = std::move(doc)](store::Database& db) { return save_setting_doc<S>(db, doc); });
  auto saved = co_await std::move(job);
  if (saved) engine.start_report().forget_damaged(S::key);
  co_return saved;
}

}  // namespace detail

// Stores `doc` whole under the entry's key; the stored row and the caller's
// copy are untouched on failure.
template <class S>
[[nodiscard]] async::Task<EngineResult<void>> save_setting_job(const Engine& engine, typename S::Doc doc) {
  auto locking = engine.setting_saves().lock(S::key);
  auto guard = co_await std::move(locking);
  auto saving = detail::save_setting_held<S>(engine, std::move(doc));
  co_return co_await std::move(saving);
}

// Reads the stored document (its default when there is none), applies
// `change` to it and saves the result, all under the key's lock; the saved
// document is the answer. A stored document that does not decode refuses the
// change: saving over it would lose what the user had. `change` takes the
// document by reference and returns nothing or an EngineResult<void> that
// refuses the change.
template <class S, class Change>
  requires(S::missing == MissingSetting::fallback)
[[nodiscard]] async::Task<EngineResult<typename S::Doc>> update_setting_job(const Engine& engine, Change change) {
  auto locking = engine.setting_saves().lock(S::key);
  auto guard = co_await std::move(locking);
  auto loading = load_setting_job<S>(engine);
  auto doc = co_await std::move(loading);
  if (!doc) co_return std::unexpected(std::move(doc.error()));
  if constexpr (std::is_void_v<std::invoke_result_t<Change&, typename S::Doc&>>) {
    change(*doc);
  } else {
    auto changed = change(*doc);
    if (!changed) co_return std::unexpected(std::move(changed.error()));
  }
  auto saving = detail::save_setting_held<S>(engine, *doc);
  auto saved = co_await std::move(saving);
  if (!saved) co_return std::unexpected(std::move(saved.error()));
  co_return std::move(*doc);
}

}  // namespace corvalith::engine

// Writing a whole settings document back after the engine changed it in
// memory: one blocking job serialises the job's own copy and upserts it under
// its key with the time of writing. Nothing is logged; the caller decides
// what a failure means.
#pragma once

#include <string>
#include <utility>

#include "base/async/task.hpp"
#include "engine/engine.hpp"
#include "engine/error.hpp"
#include "engine/jobs/run_blocking.hpp"
#include "engine/settings/settings_docs.hpp"

namespace corvalith::engine {

// `doc` is taken by value: the save works on its own copy, so later changes
// to the caller's document don't reach it.
template <class T>
[[nodiscard]] async::Task<EngineResult<void>> save_settings_document(EngineRef engine, std::string key, T doc) {
  auto job = run_blocking(*engine, [key = std::move(key), doc = std::move(doc)](store::Database& db) {
    return put_setting(db, key, doc);
  });
  co_return co_await std::move(job);
}

}  // namespace corvalith::engine

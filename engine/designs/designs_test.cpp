/*
 * Checks which chosen ids become the active alert design and where ids are looked up. Each test
 * writes rows and the setting straight to the store, then reloads through load_design and reads
 * the result from the engine's settings, so the assertions cover the whole path from saved id to
 * loaded design.
 */
#include "engine/designs/designs.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "base/async/runtime.hpp"
#include "base/json/json.hpp"
#include "engine/designs/builtin_designs.hpp"
#include "engine/settings/settings_service.hpp"
#include "engine/testing/test_engine.hpp"
#include "store/db/sqlite.hpp"
#include "store/tables/settings/settings_docs.hpp"

namespace corvalith::engine {
namespace {

core::Design design(std::string id, core::DesignContent content) {
  core::Design d;
  d.id = std::move(id);
  d.name = "Look";
  d.content = std::move(content);
  return d;
}

class Designs : public testing::EngineTest {
 protected:
  // Plain SQL lets a test place a row under any id, built-in ones included. The kind column is
  // passed separately and must be kept matching the content by the caller.
  void store_raw(const core::Design& d, std::string_view kind) {
    auto r = engine_->store().with_write_transaction([&](store::Connection& c) {
      return store::execute(c, "INSERT INTO designs(id, kind, name, data, created_at, updated_at) VALUES (?1, ?2, ?3, ?4, 0, 0)",
                            {d.id, kind, d.name, json::to_text(d)});
    });
    ASSERT_TRUE(r);
  }
  // Changes the saved setting alone; the loaded design stays as it was until active() runs
  // load_design.
  void choose(std::optional<std::string> id) { ASSERT_TRUE(store::set_alert_design_id(engine_->store(), id)); }
  // Reloads before reading, so each check sees the current setting. The outcome of block_on is
  // dropped because a load that finds nothing shows up as none.
  std::optional<std::string> active() {
    (void)async::block_on(runtime_.executor(), load_design(engine_));
    return engine_->settings().read([](const SettingsState& s) -> std::optional<std::string> {
      if (!s.alert_design) return std::nullopt;
      return s.alert_design->id;
    });
  }
  // Two results are nested here: the outer says whether the runtime finished the task, the inner
  // is what resolve_design answered.
  EngineResult<core::Design> resolve(std::string id) {
    auto got = async::block_on(runtime_.executor(), resolve_design(engine_, std::move(id)));
    EXPECT_TRUE(got);
    return got ? std::move(*got) : std::unexpected(EngineError::internal("the runtime stopped"));
  }
};

TEST_F(Designs, OnlyAChosenAlertDesignThatIsFoundBecomesActive) {
  store_raw(design("mine", core::AlertContent{}), "alert");
  store_raw(design("a-theme", core::ThemeContent{}), "theme");
  choose("mine");
  EXPECT_EQ(active(), "mine");
  choose("a-theme");
  EXPECT_EQ(active(), std::nullopt);  // a theme is no alert design
  choose("gone");
  EXPECT_EQ(active(), std::nullopt);
  // Something must be active before the choice is cleared, or the none expected next would prove
  // nothing.
  choose("mine");
  ASSERT_EQ(active(), "mine");
  choose(std::nullopt);
  EXPECT_EQ(active(), std::nullopt);  // a null choice clears the slot

  choose("mine");
  ASSERT_EQ(active(), "mine");
  // Without its table the setting can't be read, which reaches none by a failed read and not by an
  // empty choice.
  ASSERT_TRUE(engine_->store().with_write_transaction(
      [](store::Connection& c) { return c.execute_batch("DROP TABLE settings"); }));
  EXPECT_EQ(active(), std::nullopt);  // a failed read clears it too
}

TEST_F(Designs, BuiltInIdsAreFoundInTheInstalledSetAndNeverInTheStore) {
  // A stored row under a built-in id is never read.
  store_raw(design("builtin.pop", core::AlertContent{}), "alert");
  // The bare prefix is the shortest id the prefix rule covers.
  store_raw(design("builtin.", core::AlertContent{}), "alert");
  choose("builtin.pop");
  EXPECT_EQ(active(), std::nullopt);
  for (const char* id : {"builtin.pop", "builtin."}) {
    const auto missing = resolve(id);
    ASSERT_FALSE(missing) << id;
    ASSERT_TRUE(missing.error().is<EngineError::NotFound>());
    EXPECT_EQ(missing.error().as<EngineError::NotFound>()->what, "design");
  }

  core::Design pop = design("builtin.pop", core::AlertContent{});
  pop.name = "Pop";
  engine_->builtin_designs().replace({pop});
  // The choice saved earlier still stands, so installing the design is enough for the next load to
  // find it.
  EXPECT_EQ(active(), "builtin.pop");
  // The stored row is named "Look", so "Pop" shows that the installed list answered.
  EXPECT_EQ(resolve("builtin.pop")->name, "Pop");

  const auto unknown = resolve("nowhere");
  ASSERT_FALSE(unknown);
  EXPECT_TRUE(unknown.error().is<EngineError::NotFound>());
}

}  // namespace
}  // namespace corvalith::engine

/*
 * Tests the API key table and its audit log through the store's calls, with raw SQL to seed rows
 * and to look at what was stored. The first test follows two keys from creation through lookup and
 * revocation to a damaged scope list. The other two fill the tables to their limits, so that one
 * or two more calls show what is refused and what is pruned.
 */
#include "store/tables/access/api_keys.hpp"

#include <fmt/format.h>

#include "store/testing/test_db.hpp"

namespace corvalith::store {
namespace {

using ApiKeysTest = testing::StoreTest;
using core::ApiKeyScope;

TEST_F(ApiKeysTest, KeysAreStoredFoundAndRevoked) {
  const ApiKeyScope scopes[] = {ApiKeyScope::Settings, ApiKeyScope::Chat};
  auto k = create_api_key(db(), "k1", "deck", "cv_abc", "hash1", scopes, std::nullopt);
  ASSERT_TRUE(k) << to_text(k.error());
  EXPECT_EQ(number("SELECT COUNT(*) FROM api_keys WHERE scopes_json = '[\"settings\",\"chat\"]'"), 1);
  auto none = create_api_key(db(), "k2", "bare", "cv_d", "hash2", {}, 5);
  EXPECT_EQ(number("SELECT COUNT(*) FROM api_keys WHERE scopes_json = '[]'"), 1);
  auto found = find_api_key_by_hash(db(), "hash1");
  ASSERT_TRUE(found && *found);
  EXPECT_EQ((*found)->first, *k);
  EXPECT_EQ((*found)->second, "hash1");
  // An unknown hash is a success that holds nothing, not an error.
  EXPECT_EQ(*find_api_key_by_hash(db(), "nope"), std::nullopt);
  ASSERT_TRUE(revoke_api_key(db(), "k1"));
  const auto first = (*find_api_key_by_hash(db(), "hash1"))->first.revoked_at;
  ASSERT_TRUE(first);
  // The stored time is set to 7, which the clock would not give, so a second revocation that wrote
  // its own time would show.
  run("UPDATE api_keys SET revoked_at = 7 WHERE id = 'k1'");
  ASSERT_TRUE(revoke_api_key(db(), "k1"));
  EXPECT_EQ((*find_api_key_by_hash(db(), "hash1"))->first.revoked_at, 7);  // the first time stays
  EXPECT_EQ(to_text(revoke_api_key(db(), "zz").error()), "API key not found");
  EXPECT_FALSE(create_api_key(db(), "k3", "dup", "p", "hash2", {}, std::nullopt));  // digest taken
  // The revoked k1 is still listed, and the refused k3 left no row.
  EXPECT_EQ(list_api_keys(db())->size(), 2u);
  // One unknown scope name in one row fails the whole list, not just that key.
  run("UPDATE api_keys SET scopes_json = '[\"root\"]' WHERE id = 'k2'");
  EXPECT_FALSE(list_api_keys(db()));
}

TEST_F(ApiKeysTest, ActiveKeysAreLimitedAndOldRevokedRowsPruned) {
  run("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 32) "
      "INSERT INTO api_keys(id, name, prefix, key_hash, scopes_json, created_at, expires_at) "
      "SELECT 'a' || i, 'n', 'p', 'ha' || i, '[]', i, 1 FROM n");  // expired keys still count
  auto refused = create_api_key(db(), "new", "n", "p", "hnew", {}, std::nullopt);
  ASSERT_FALSE(refused);
  EXPECT_EQ(to_text(refused.error()), "You can have at most 32 active API keys. Revoke an unused key first.");
  // One revocation leaves 31 active keys, which is room for the new one.
  ASSERT_TRUE(revoke_api_key(db(), "a1"));
  ASSERT_TRUE(create_api_key(db(), "new", "n", "p", "hnew", {}, std::nullopt));

  // Rows 1 to 100 are revoked and 101 to 130 are active, so the limit of 32 does not stop the next
  // key.
  run("DELETE FROM api_keys; WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 130) "
      "INSERT INTO api_keys(id, name, prefix, key_hash, scopes_json, created_at, revoked_at) "
      "SELECT 'old' || i, 'n', 'p', 'h' || i, '[]', i, CASE WHEN i <= 100 THEN 1 END FROM n");
  ASSERT_TRUE(create_api_key(db(), "newer", "n", "p", "hnewer", {}, std::nullopt));
  // 130 rows and the new one make 131; pruning to 128 takes the three oldest revoked rows, old1 to
  // old3.
  EXPECT_EQ(number("SELECT COUNT(*) FROM api_keys"), 128);
  EXPECT_EQ(number("SELECT COUNT(*) FROM api_keys WHERE id IN ('old1', 'old2', 'old3')"), 0);
  EXPECT_EQ(number("SELECT COUNT(*) FROM api_keys WHERE id = 'old4'"), 1);
}

TEST_F(ApiKeysTest, TheAuditLogKeepsTheNewest500) {
  run("INSERT INTO api_keys(id, name, prefix, key_hash, scopes_json, created_at) VALUES ('k', 'n', 'p', 'h', '[]', 0)");
  run("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 500) "
      "INSERT INTO api_key_audit(id, key_id, key_name, method, path, status, at) SELECT 'a' || i, 'k', 'n', 'GET', '/', 70000, 5 FROM n");
  ASSERT_TRUE(insert_api_key_audit(db(), "k", "n", "POST", "/x", 201));
  // No row in api_keys has the id "gone", yet the entry is taken: the audit does not need the key
  // to exist.
  ASSERT_TRUE(insert_api_key_audit(db(), "gone", "n", "GET", "/y", 404));
  EXPECT_EQ(number("SELECT COUNT(*) FROM api_key_audit"), 500);
  EXPECT_EQ(number("SELECT COUNT(*) FROM api_key_audit WHERE id IN ('a1', 'a2')"), 0);  // same `at`: first inserted go first
  // The audit entry for k also set that key's last_used, which the seeding left out.
  EXPECT_GT(number("SELECT last_used FROM api_keys"), 0);
  auto list = list_api_key_audit(db(), 10000);
  ASSERT_EQ(list->size(), 500u);
  EXPECT_EQ((*list)[0].key_id, "gone");
  // The list runs newest first, so the last entry is a seeded one, whose status 70000 is read as
  // 0.
  EXPECT_EQ(list->back().status, 0);  // outside 0 to 65535
}

}  // namespace
}  // namespace corvalith::store

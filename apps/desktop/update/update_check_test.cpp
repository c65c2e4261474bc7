/*
 * Tests the path of an update from signature to download: minisign keys and signatures by
 * themselves, then the reading of a feed from literal JSON, then check and download against a fake
 * HTTP server. The test keys sign data on the spot, so no stored signature files are needed. The
 * last test runs in the order the program must follow, taking the offer from the check and passing
 * it to the download.
 */
#include "apps/desktop/update/update_check.hpp"

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <map>
#include <mutex>
#include <optional>
#include <memory>
#include <thread>

#include "apps/desktop/testing/fake_http.hpp"
#include "apps/desktop/testing/test_key.hpp"
#include "apps/desktop/update/update_signature.hpp"

namespace corvalith::desktop {
namespace {

using testing::base64;
using testing::TestKey;

// Only a view: the string must outlive the span.
std::span<const std::uint8_t> bytes(std::string_view s) {
  return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

TEST(UpdateSignature, OnlyTheConfiguredKeysUntouchedSignatureIsAccepted) {
  const TestKey key;
  const TestKey other("87654321");
  const std::string data = "the release archive";
  auto k = read_minisign_key(key.public_line());
  ASSERT_TRUE(k) << k.error().message;
  // The base64 of a whole key file, as the setting may hold it, reads the same.
  auto from_file = read_minisign_key(base64("untrusted comment: minisign public key\n" + key.public_line() + "\n"));
  ASSERT_TRUE(from_file);
  EXPECT_EQ(from_file->public_key, k->public_key);

  std::string trusted_changed = key.signature_file(data);
  // Swaps eleven characters for eleven others, so just the trusted comment differs. The signature
  // over the data still holds, and only the second signature, which covers the comment, can reveal
  // the change.
  trusted_changed.replace(trusted_changed.find("timestamp:1"), 11, "timestamp:2");
  struct Case {
    std::string name;
    std::string signature;
    std::string data;
    std::string error;  // empty: accepted
  };
  // Both minisign forms are accepted, over the data itself and over its hash, as is the base64 of
  // the whole signature file. Each rejected case expects its own message, which shows which step
  // refused it.
  const Case kCases[] = {
      {"plain", key.signature_file(data), data, ""},
      {"prehashed", key.signature_file(data, true), data, ""},
      {"as the feed carries it", base64(key.signature_file(data)), data, ""},
      {"changed data", key.signature_file(data), data + "!", "the update failed its signature check"},
      {"another key", other.signature_file(data), data, "the update was signed with another key"},
      {"changed trusted comment", trusted_changed, data, "the update's trusted comment failed its signature check"},
      {"garbage", "not a signature", data, "the update's signature can't be read"},
  };
  for (const auto& c : kCases) {
    auto r = verify_minisign(*k, c.signature, bytes(c.data));
    EXPECT_EQ(r ? std::string() : r.error().message, c.error) << c.name;
  }
  EXPECT_FALSE(read_minisign_key("RWQ not a key"));
}

TEST(UpdateFeed, ANewerReleaseForThisComputerIsOffered) {
  // The key is a dummy, which is enough here because read_update_feed doesn't look at it.
  const UpdateConfig config{"https://feed.test/latest.json", "key", "https://example.test/releases"};
  const std::string feed = R"({"version":"v2.0.1","notes":"  Faster.  ","pub_date":"2026-12-01T00:00:00Z",
      "platforms":{"linux-x86_64":{"url":"https://feed.test/c.tar.gz","signature":"c2ln"}}})";
  auto offer = read_update_feed(feed, "2.0.0", config);
  ASSERT_TRUE(offer && *offer);
  EXPECT_EQ((*offer)->version, "v2.0.1");
  // The blanks around the notes in the feed are gone.
  EXPECT_EQ((*offer)->notes, "Faster.");
  EXPECT_EQ((*offer)->published_at, "2026-12-01T00:00:00Z");
  EXPECT_EQ((*offer)->url, "https://feed.test/c.tar.gz");

  // The "v" is ignored, so v2.0.1 is equal to the running 2.0.1 and there is nothing to offer.
  // That is a value holding nullopt, not an error.
  EXPECT_EQ(read_update_feed(feed, "2.0.1", config).value(), std::nullopt);
  // Numbers, not text, decide: {2, 0, 1} is below {10, 0, 0}, although "2" sorts after "1".
  EXPECT_EQ(read_update_feed(feed, "10.0", config).value(), std::nullopt);
  // 9.0.0 is newer than 1.0, so reading goes on to the platform lookup, which finds only an entry
  // for another system.
  auto elsewhere = read_update_feed(R"({"version":"9.0.0","platforms":{"windows-x86_64":{}}})", "1.0", config);
  ASSERT_FALSE(elsewhere);
  EXPECT_EQ(elsewhere.error().code, "no_build");
  EXPECT_EQ(elsewhere.error().hint, "Download it from https://example.test/releases instead.");
  EXPECT_EQ(read_update_feed("<html>", "1.0", config).error().code, "feed_unavailable");
  EXPECT_TRUE(is_newer_version("1.10.0", "1.9.9"));
  EXPECT_FALSE(is_newer_version("1.2", "1.2.0"));
}

TEST(UpdateCheck, ASignedReleaseFromTheFeedIsDownloadedAndAnAlteredOneRefused) {
  const TestKey key;
  const std::string archive = "release archive bytes";
  testing::FakeHttp both;
  // The feed has to name the server's own address, so it is built after the server exists.
  both.put("/latest.json", R"({"version":"99.0.0","platforms":{"linux-x86_64":{"url":")" + both.url("/c.tar.gz") +
                               R"(","signature":")" + base64(key.signature_file(archive)) + R"("}}})");
  both.put("/c.tar.gz", archive);
  both.put("/bad.tar.gz", archive + "!");
  const UpdateConfig config{both.url("/latest.json"), key.public_line(), ""};

  auto offer = check_for_app_update(config, "1.0.0", std::chrono::seconds(5));
  ASSERT_TRUE(offer && *offer) << (offer ? "nothing offered" : offer.error().message);
  auto got = download_update(config, **offer, std::chrono::seconds(5));
  ASSERT_TRUE(got) << got.error().message;
  EXPECT_EQ(std::string(got->begin(), got->end()), archive);

  (*offer)->url = both.url("/bad.tar.gz");
  // The offer still carries the signature of the intact archive, while this path serves one byte
  // more. Transfer and status are fine, so only the signature check can refuse it.
  auto bad = download_update(config, **offer, std::chrono::seconds(5));
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error().code, "bad_signature");

  // Signed by a key that isn't the configured one.
  const TestKey stranger;
  const UpdateConfig other_key{both.url("/latest.json"), stranger.public_line(), ""};
  (*offer)->url = both.url("/c.tar.gz");
  EXPECT_EQ(download_update(other_key, **offer, std::chrono::seconds(5)).error().code, "bad_signature");

  // This path was never put on the server. The key is valid, so the check gets past the settings
  // and fails at the feed.
  EXPECT_EQ(check_for_app_update({both.url("/nothing.json"), key.public_line(), ""}, "1.0.0", std::chrono::seconds(5))
                .error()
                .code,
            "feed_unavailable");
  EXPECT_EQ(check_for_app_update({}, "1.0.0", std::chrono::seconds(5)).error().code, "not_configured");
  // The feed would answer, but without a key the check stops before any request.
  EXPECT_EQ(check_for_app_update({both.url("/latest.json"), "", ""}, "1.0.0", std::chrono::seconds(5)).error().code,
            "not_configured");
}

}  // namespace
}  // namespace corvalith::desktop

/*
 * Feeds the header reader whole files held in memory and checks both the parsed header and where
 * the stream is left, since the body reader carries on from there.
 */
#include "store/backup/backup_header.hpp"

#include <sstream>

#include <gtest/gtest.h>

namespace corvalith::store {
namespace {

TEST(BackupHeader, ReadsTheHeaderAndLeavesTheBodyToRead) {
  struct Case {
    std::string file;
    std::optional<BackupHeader> want;
    std::string_view rest;  // what the body reader gets
  };
  const std::string over(kBackupHeaderLimit, 'x');
  // A carriage return is an ordinary character: it stays in the passphrase "a\r" and makes a magic
  // line that ends in one fail to match. An empty passphrase is still a passphrase, distinct from
  // none.
  const Case cases[] = {
      {"corvalith-backup v1\n\nBODY", BackupHeader{}, "BODY"},
      {"corvalith-backup v1\nnote\npassphrase one\npassphrase two\n\nage", BackupHeader{"two"}, "age"},
      {"corvalith-backup v1\npassphrase \n\n", BackupHeader{""}, ""},
      {"corvalith-backup v1\npassphrase a\r\n\n", BackupHeader{"a\r"}, ""},
      {"corvalith-backup v1\r\n\r\n", std::nullopt, ""},
      {"corvalith-backup v2\n\n", std::nullopt, ""},
      {"\ncorvalith-backup v1\n\n", std::nullopt, ""},
      {"corvalith-backup v1\n", std::nullopt, ""},         // no end of header
      {"corvalith-backup v1\npass", std::nullopt, ""},     // line cut off
      {"corvalith-backup v1\n\xff\xfe\n\n", std::nullopt, ""},  // not text
      {"corvalith-backup v1\n" + over + "\n\n", std::nullopt, ""},
      {"", std::nullopt, ""},
  };
  for (const auto& c : cases) {
    std::istringstream in(c.file);
    EXPECT_EQ(read_backup_header(in), c.want) << c.file.substr(0, 40);
    // The stream's position matters only when a header was accepted.
    if (c.want) {
      std::string rest((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      EXPECT_EQ(rest, c.rest);
    }
  }
}

TEST(BackupHeader, TheLimitCountsEveryLine) {
  // Many short lines that together pass the limit.
  std::string file = "corvalith-backup v1\n";
  while (file.size() < kBackupHeaderLimit) file += "note\n";
  // The magic line takes 20 bytes and each note 5, so 1635 notes reach 8195 bytes. The allowance
  // of 8192 runs out inside the last note.
  std::istringstream in(file + "\n");
  EXPECT_EQ(read_backup_header(in), std::nullopt);

  std::string fits = "corvalith-backup v1\n";
  // 20 + 8170 + 2 = 8192, so the empty line's feed is the last byte allowed.
  fits += std::string(kBackupHeaderLimit - fits.size() - 2, 'n') + "\n\n";
  ASSERT_EQ(fits.size(), kBackupHeaderLimit);
  std::istringstream exact(fits);
  EXPECT_EQ(read_backup_header(exact), BackupHeader{});
}

}  // namespace
}  // namespace corvalith::store

// Fuzzes the backup header reader: whatever the bytes, it reads at most the
// header allowance and never runs past the input.
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "base/testing/fuzz_target.hpp"
#include "store/backup/backup_header.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
  const auto header = corvalith::store::read_backup_header(in);
  if (header) {
    const auto used = static_cast<std::size_t>(in.tellg());
    if (used > corvalith::store::kBackupHeaderLimit || used > size) std::abort();
  }
  return 0;
}

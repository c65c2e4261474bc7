// Fuzzes the durable document reader with arbitrary file contents: whatever
// the bytes, reading gives a value or nothing, never throws or crashes, and
// never writes: the file stays as it was and no ".bak" copy appears.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <unistd.h>

#include "base/testing/fuzz_target.hpp"
#include "base/json/json.hpp"
#include "base/json/value.hpp"
#include "store/backup/cloud_backup_state.hpp"
#include "store/durable/json_document.hpp"
#include "store/pack/overlay_undo.hpp"
#include "store/secrets/saved_sign_in.hpp"

namespace {

const std::filesystem::path& work_folder() {
  static const std::filesystem::path folder = corvalith::base::testing::fuzz_work_folder("document");
  return folder;
}

std::string read_back(const std::filesystem::path& p) {
  std::ifstream f(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace corvalith::store;
  const auto path = work_folder() / "doc.json";
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  {
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  (void)read_json_with_fallback<Saved>(path);
  (void)read_json_with_fallback<Tokens>(path);
  (void)read_json_with_fallback<UndoRecord>(path);
  (void)read_json_with_fallback<std::vector<std::string>>(path);
  if (auto v = read_json_document<corvalith::json::Value>(path)) {
    // A value that reads writes back to text that reads as the same value.
    auto again = corvalith::json::parse_value(corvalith::json::value_to_text(*v));
    if (!again || *again != *v) std::abort();
  }
  if (read_back(path) != bytes || std::filesystem::exists(bak_path(path))) std::abort();
  return 0;
}

// Fuzzes the design-file reader with arbitrary archives: the entry names, the
// limits, the manifest, the design entries and the media checks. Whatever
// the input, no file may appear but the input and media named by digests.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "base/testing/fuzz_target.hpp"
#include "store/design/design_reader.hpp"

namespace {

const std::filesystem::path& work_folder() {
  static const std::filesystem::path folder = corvalith::base::testing::fuzz_work_folder("design");
  return folder;
}

bool is_digest(const std::string& s) {
  return s.size() == 64 && std::all_of(s.begin(), s.end(), [](char c) {
           return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
         });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace corvalith::store;
  const auto& root = work_folder();
  const auto input = root / "in.corvadesign";
  const auto out = root / "out";
  {
    std::ofstream f(input, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  auto opened = open_design_file(input);
  if (opened) {
    for (const auto& name : opened->design_entries) {
      if (classify_design_entry(name) != DesignEntryKind::Design) std::abort();
      (void)read_design_entry(opened->archive, name);
    }
    std::filesystem::create_directories(out);
    (void)extract_design_media(*opened, out);
    for (const auto& e : std::filesystem::recursive_directory_iterator(root)) {
      if (e.path() == input || e.path() == out) continue;
      if (e.path().parent_path() != out || !is_digest(e.path().filename().string())) {
        std::fprintf(stderr, "unexpected file %s\n", e.path().c_str());
        std::abort();
      }
    }
    std::filesystem::remove_all(out);
  }
  return 0;
}

// Builds ZIP archives for tests with libzip directly, so that a test can make
// what our own writer never would: odd names, raw code page 437 names, lying
// headers, thousands of entries.
#pragma once

#include <zip.h>

#include <cstdint>
#include <deque>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

namespace corvalith::store::testing {

class ZipBuilder {
 public:
  explicit ZipBuilder(std::filesystem::path path) : path_(std::move(path)) {
    archive_ = zip_open(path_.c_str(), ZIP_CREATE | ZIP_TRUNCATE, nullptr);
  }
  ~ZipBuilder() {
    if (archive_ != nullptr) zip_discard(archive_);
  }
  ZipBuilder(const ZipBuilder&) = delete;
  ZipBuilder& operator=(const ZipBuilder&) = delete;

  // `raw`: the name's bytes as they are, without a UTF-8 flag.
  ZipBuilder& add(std::string_view name, std::string bytes, bool deflate = true, bool raw = false) {
    const std::string& kept = buffers_.emplace_back(std::move(bytes));
    zip_source_t* s = zip_source_buffer(archive_, kept.data(), kept.size(), 0);
    const std::string n(name);
    const zip_int64_t i = zip_file_add(archive_, n.c_str(), s, raw ? ZIP_FL_ENC_CP437 : ZIP_FL_ENC_UTF_8);
    if (i < 0) {
      zip_source_free(s);
      return *this;
    }
    zip_set_file_compression(archive_, static_cast<zip_uint64_t>(i), deflate ? ZIP_CM_DEFLATE : ZIP_CM_STORE, 0);
    return *this;
  }

  std::filesystem::path close() {
    zip_close(archive_);
    archive_ = nullptr;
    return path_;
  }

 private:
  std::filesystem::path path_;
  zip_t* archive_ = nullptr;
  std::deque<std::string> buffers_;
};

inline std::string read_file_bytes(const std::filesystem::path& p) {
  std::ifstream f(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(f), {}};
}

inline void write_file_bytes(const std::filesystem::path& p, std::string_view s) {
  std::ofstream f(p, std::ios::binary);
  f << s;
}

// Sets the uncompressed size that both headers of the `n`th entry declare
// (entries in archive order, the archive as written by ZipBuilder).
inline void set_declared_size(const std::filesystem::path& archive, int n, std::uint32_t size) {
  std::string bytes = read_file_bytes(archive);
  auto put = [&](std::size_t at) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>((size >> (8 * i)) & 0xff);
  };
  std::size_t local = 0, central = bytes.find(std::string("PK\x01\x02", 4));
  for (int i = 0; i < n; ++i) {
    local = bytes.find(std::string("PK\x03\x04", 4), local + 4);
    central = bytes.find(std::string("PK\x01\x02", 4), central + 4);
  }
  put(local + 22);
  put(central + 24);
  write_file_bytes(archive, bytes);
}

}  // namespace corvalith::store::testing

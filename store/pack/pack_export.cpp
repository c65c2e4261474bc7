/*
 * Writes the pack tables, tips report and media files into a zip archive, and computes a digest
 * over the same data. Both start from collect_pack_data and leave out media with an unsafe id or
 * an unreadable file, so a change to what one includes belongs in the other too. The export holds
 * a lock on its destination from start to end and builds the archive under a partial name. The
 * digest leaves out the manifest, whose program version and time would change it without any
 * change of data.
 */
#include "store/pack/pack_export.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <condition_variable>
#include <mutex>
#include <set>

#include <openssl/evp.h>

#include "base/json/json.hpp"
#include "base/time.hpp"
#include "base/try.hpp"
#include "store/durable/durable.hpp"
#include "store/pack/pack_collect.hpp"
#include "store/pack/pack_reader.hpp"
#include "store/pack/pack_tables.hpp"
#include "store/tables/design/media.hpp"

namespace corvalith::store {

namespace {

// Two exports to one destination would share its temporary file: the second
// waits for the first.
class DestinationLocks {
 public:
  void lock(const std::string& key) {
    std::unique_lock l(mutex_);
    // The wait checks the key under the mutex and returns still holding it, so testing and
    // inserting are one step and two waiters can't both take the key.
    changed_.wait(l, [&] { return !busy_.contains(key); });
    busy_.insert(key);
  }
  void unlock(const std::string& key) {
    {
      std::lock_guard l(mutex_);
      busy_.erase(key);
    }
    // Waiters for different keys share this one condition, so all are woken; waking a single one
    // could pick a thread whose key is still busy.
    changed_.notify_all();
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::set<std::string> busy_;
};

DestinationLocks& destination_locks() {
  static DestinationLocks locks;
  return locks;
}

struct DestinationGuard {
  std::string key;
  // Normalising makes out/../p.corvapack and p.corvapack the same key. It works on the text alone,
  // so the destination needn't exist yet.
  explicit DestinationGuard(const std::filesystem::path& p) : key(std::filesystem::absolute(p).lexically_normal()) {
    destination_locks().lock(key);
  }
  ~DestinationGuard() { destination_locks().unlock(key); }
};

bool is_readable_file(const std::filesystem::path& p) {
  const int fd = ::open(p.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st {};
  // A folder can be opened for reading too, hence the check for a regular file.
  const bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  ::close(fd);
  return ok;
}

std::string rows_text(const std::vector<json::Value>& rows, bool pretty) {
  const json::Value array(rows);
  if (rows.empty()) return "[]";
  return pretty ? json::value_to_pretty_text(array) : json::value_to_text(array);
}

// A name and its bytes, framed so that no two sequences of parts feed the
// digest the same bytes.
void digest_pack_entry(EVP_MD_CTX* ctx, std::string_view name, std::string_view data) {
  // The length goes in as eight bytes, lowest first, whatever the machine's own byte order. It
  // keeps "ab" with "c" apart from "a" with "bc": the joined letters are equal, but the lengths
  // are 2 and 1 against 1 and 2.
  auto length = [&](std::uint64_t n) {
    unsigned char le[8];
    for (int i = 0; i < 8; ++i) le[i] = static_cast<unsigned char>(n >> (8 * i));
    EVP_DigestUpdate(ctx, le, sizeof le);
  };
  length(name.size());
  EVP_DigestUpdate(ctx, name.data(), name.size());
  length(data.size());
  EVP_DigestUpdate(ctx, data.data(), data.size());
}

}  // namespace

StoreError pack_write_error(const ZipWriteError& e) {
  return StoreError::file(zip_write_error_code(ZipArchiveKind::Pack, e));
}

StoreResult<PackManifest> export_pack(Database& db, const std::filesystem::path& destination,
                                      std::string_view app_version) {
  const DestinationGuard guard(destination);
  const std::filesystem::path partial = partial_archive_path(destination, "corvapack");
  {
    // Opening the file here first gives a missing or read-only folder its plain system error, and
    // empties a partial file left by an earlier failure.
    const int fd = ::open(partial.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return std::unexpected(StoreError::file({errno, std::system_category()}));
    ::close(fd);
  }
  auto writer = ZipWriter::create(partial);
  if (!writer) return std::unexpected(pack_write_error(writer.error()));

  CORVALITH_TRY(CollectedPack data, collect_pack_data(db, PackMediaOrder::AsStored));

  PackManifest manifest{std::string(kPackFormat), kPackVersion, std::string(app_version), 0, {}};
  for (auto& table : data.tables) {
    manifest.counts[table.table] = table.rows.size();
    if (auto added = writer->add_bytes(table.table + ".json", rows_text(table.rows, true), ZipCompression::Deflate);
        !added) {
      return std::unexpected(pack_write_error(added.error()));
    }
    table.rows = {};  // the entry holds its own text now
  }
  if (auto added = writer->add_bytes("tips.csv", std::move(data.tips_csv), ZipCompression::Deflate); !added) {
    return std::unexpected(pack_write_error(added.error()));
  }

  const std::filesystem::path media = media_folder(db);
  std::uint64_t media_files = 0;
  for (const auto& id : data.media_ids) {
    // A name the import would refuse would make the whole pack unusable.
    if (!is_safe_media_id(id)) continue;
    const std::filesystem::path file = media / id;
    // The row of a missing file still travels in the media table and is counted there; only
    // media_files leaves it out.
    if (!is_readable_file(file)) continue;
    if (auto added = writer->add_file("media/" + id, file, ZipCompression::Store); !added) {
      return std::unexpected(pack_write_error(added.error()));
    }
    ++media_files;
  }
  manifest.counts["media_files"] = media_files;
  manifest.created_at = base::now_unix_ms();
  if (auto added = writer->add_bytes("manifest.json", json::to_pretty_text(manifest), ZipCompression::Deflate);
      !added) {
    return std::unexpected(pack_write_error(added.error()));
  }

  // The order matters: the archive is completed, then flushed to disk, then given its name.
  // Renaming before the sync could leave the destination incomplete after a crash.
  if (auto done = writer->finish(); !done) return std::unexpected(pack_write_error(done.error()));
  if (auto ec = sync_file(partial)) return std::unexpected(StoreError::file(ec));
  if (auto moved = rename_with_retry(partial, destination); !moved) {
    return std::unexpected(StoreError::file(moved.error()));
  }
  return manifest;
}

StoreResult<std::string> pack_content_hash(Database& db) {
  CORVALITH_TRY(const CollectedPack data, collect_pack_data(db, PackMediaOrder::ById));
  EVP_MD_CTX* ctx = EVP_MD_CTX_new();
  EVP_DigestInit_ex(ctx, EVP_sha256(), nullptr);
  for (const auto& table : data.tables) digest_pack_entry(ctx, table.table, rows_text(table.rows, false));
  digest_pack_entry(ctx, "tips.csv", data.tips_csv);
  const std::filesystem::path media = media_folder(db);
  for (const auto& id : data.media_ids) {
    if (!is_safe_media_id(id)) continue;  // as the export leaves them out
    std::string bytes;
    // The read returns an error code, so a true result means failure.
    if (system_file_ops().read(media / id, bytes)) continue;  // unreadable files are not part of a pack
    digest_pack_entry(ctx, "media/" + id, bytes);
  }
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int len = 0;
  EVP_DigestFinal_ex(ctx, digest, &len);
  EVP_MD_CTX_free(ctx);
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  // Each byte gives two digits, high half first: 0xa3 becomes "a3", and the 32 bytes of SHA-256
  // make 64 digits.
  for (unsigned int i = 0; i < len; ++i) {
    out += kHex[digest[i] >> 4];
    out += kHex[digest[i] & 15];
  }
  return out;
}

}  // namespace corvalith::store

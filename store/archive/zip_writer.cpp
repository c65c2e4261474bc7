/*
 * Builds an archive by handing libzip a list of sources and letting it do the writing at the end.
 * Adding an entry only registers where its bytes will come from; `zip_close` in `finish` reads
 * them, so kept buffers and added files must stay unchanged until then. The calls go `create`, any
 * adds, then one `finish`, after which the writer holds no archive and takes no more calls.
 * Failures travel as a pair of codes, which can be packed into a standard error code and turned
 * back into text later.
 */
#include "store/archive/zip_writer.hpp"

#include <fcntl.h>
#include <unistd.h>
#include <zip.h>

#include <cerrno>
#include <utility>

namespace corvalith::store {

namespace {

// The ZIP format's earliest date: 1 January 1980, 00:00:00.
constexpr zip_uint16_t kDosDate1980 = 0x0021;
constexpr zip_uint16_t kDosTimeMidnight = 0;
constexpr zip_uint32_t kDeflateLevel = 6;

// The error lives inside the archive, so it has to be taken before the archive is discarded.
ZipWriteError error_of(::zip* archive) {
  zip_error_t* e = zip_get_error(archive);
  return {zip_error_code_zip(e), zip_error_code_system(e)};
}

// The archive kind, libzip's code and the system's code packed into one value,
// so that the error's text can be made again from the code alone.
class ZipWriteCategory final : public std::error_category {
 public:
  const char* name() const noexcept override { return "corvalith.zip-write"; }
  // Undoes the packing of `zip_write_error_code`: bit 30 is the kind, bits 16 to 23 libzip's code
  // and the low 16 bits the system's. With libzip code 6 and system code 28, a pack gives 6 *
  // 65536 + 28 = 393244, which splits back into 0, 6 and 28.
  std::string message(int value) const override {
    const auto kind = static_cast<ZipArchiveKind>((value >> 30) & 1);
    const ZipWriteError e{(value >> 16) & 0xff, value & 0xffff};
    const char* what = kind == ZipArchiveKind::Pack ? "the pack" : "the design file";
    return std::string(what) + " couldn't be written: " + to_text(e);
  }
};

// Error codes compare their categories by address, so all of them must share this one object.
const ZipWriteCategory& zip_write_category() {
  static const ZipWriteCategory category;
  return category;
}

}  // namespace

// For real failures only: a pack with both codes 0 packs to 0, which tests as no error. Using bit
// 30 for the kind keeps the value positive.
std::error_code zip_write_error_code(ZipArchiveKind kind, const ZipWriteError& e) {
  const int value = (static_cast<int>(kind) << 30) | ((e.zip & 0xff) << 16) | (e.system & 0xffff);
  return {value, zip_write_category()};
}

std::string to_text(const ZipWriteError& e) {
  zip_error_t z;
  zip_error_init(&z);
  zip_error_set(&z, e.zip, e.system);
  // The text belongs to `z`, so it is copied before `zip_error_fini` releases it.
  std::string text = zip_error_strerror(&z);
  zip_error_fini(&z);
  return text;
}

std::expected<ZipWriter, ZipWriteError> ZipWriter::create(const std::filesystem::path& path) {
  int code = 0;
  ::zip* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
  // There is no archive to ask for details, so only libzip's code is known and the system's stays
  // 0.
  if (archive == nullptr) return std::unexpected(ZipWriteError{code, 0});
  return ZipWriter(archive);
}

// The source is left with null, so its destructor discards nothing. Moving the deque keeps its
// strings where they are, so the pointers libzip already holds stay valid.
ZipWriter::ZipWriter(ZipWriter&& o) noexcept
    : archive_(std::exchange(o.archive_, nullptr)), buffers_(std::move(o.buffers_)) {}

ZipWriter::~ZipWriter() {
  if (archive_ != nullptr) zip_discard(archive_);
}

std::expected<void, ZipWriteError> ZipWriter::place(std::int64_t index, ZipCompression compression) {
  const auto i = static_cast<zip_uint64_t>(index);
  const int rc = compression == ZipCompression::Deflate ? zip_set_file_compression(archive_, i, ZIP_CM_DEFLATE, kDeflateLevel)
                                                        : zip_set_file_compression(archive_, i, ZIP_CM_STORE, 0);
  // A DOS date packs the years since 1980, the month and the day: 0 * 512 + 1 * 32 + 1 = 0x21.
  if (rc != 0 || zip_file_set_dostime(archive_, i, kDosTimeMidnight, kDosDate1980, 0) != 0) {
    return std::unexpected(error_of(archive_));
  }
  return {};
}

std::expected<void, ZipWriteError> ZipWriter::add_bytes(std::string_view name, std::string bytes,
                                                      ZipCompression compression) {
  // libzip keeps the pointer and not a copy. A deque does not move its elements when it grows at
  // the end; a vector could, and short strings would take their bytes with them. The 0 below tells
  // libzip not to free the data.
  const std::string& kept = buffers_.emplace_back(std::move(bytes));
  return add_source(name, zip_source_buffer(archive_, kept.data(), kept.size(), 0), compression);
}

std::expected<void, ZipWriteError> ZipWriter::add_file(std::string_view name, const std::filesystem::path& file,
                                                     ZipCompression compression) {
  // Offset 0 and length -1 mean the whole file.
  return add_source(name, zip_source_file(archive_, file.c_str(), 0, -1), compression);
}

std::expected<void, ZipWriteError> ZipWriter::add_source(std::string_view name, zip_source_t* source,
                                                       ZipCompression compression) {
  if (source == nullptr) return std::unexpected(error_of(archive_));
  // libzip needs a terminated string, which a view does not promise.
  const std::string entry(name);
  // Without the overwrite flag, a name already in the archive is an error and does not replace the
  // earlier entry.
  const zip_int64_t index = zip_file_add(archive_, entry.c_str(), source, ZIP_FL_ENC_UTF_8);
  if (index < 0) {
    zip_source_free(source);
    return std::unexpected(error_of(archive_));
  }
  return place(index, compression);
}

std::expected<void, ZipWriteError> ZipWriter::finish() {
  // A successful close frees the archive, but a failed one leaves it open, so that path must read
  // the error and then discard it. Setting the pointer to null on both paths keeps the destructor
  // from freeing it again.
  if (zip_close(archive_) != 0) {
    const ZipWriteError e = error_of(archive_);
    zip_discard(archive_);
    archive_ = nullptr;
    return std::unexpected(e);
  }
  archive_ = nullptr;
  buffers_.clear();
  return {};
}

std::filesystem::path partial_archive_path(const std::filesystem::path& target, std::string_view kind) {
  std::filesystem::path out = target;
  out.replace_extension(std::string(kind) + ".partial");
  return out;
}

// `fsync` works on the file and not on the descriptor that wrote it, so opening it anew is enough.
// The descriptor is closed even when the flush fails, and the first error is the one returned.
std::error_code sync_file(const std::filesystem::path& path) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
  if (fd < 0) return {errno, std::system_category()};
  std::error_code ec;
  if (::fsync(fd) != 0) ec = {errno, std::system_category()};
  if (::close(fd) != 0 && !ec) ec = {errno, std::system_category()};
  return ec;
}

}  // namespace corvalith::store

/*
 * Encodes RGBA pixels as a PNG through one template, write_png, whose sink is either a buffered
 * file descriptor or a byte vector in memory. The picture's size is checked before the signature
 * goes out; then each row passes through zlib's deflate into an 8 KiB block, which put_chunk
 * frames as an IDAT chunk. A write error doesn't interrupt put: the sink remembers the first one,
 * and write_png asks for it between rows and again after the last flush.
 */
#include "studio/services/screenshot_file.hpp"

#include <fcntl.h>
#include <unistd.h>
#include <zlib.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <string_view>
#include <vector>

#include <fmt/format.h>

namespace corvalith::studio {

namespace {

constexpr std::size_t kBuffer = 8192;

std::unexpected<std::string> failed(std::string_view reason) {
  return std::unexpected(fmt::format("The screenshot couldn't be saved: {}", reason));
}

// Writes through an 8 KiB buffer; the first failure sticks.
class FileOut {
 public:
  explicit FileOut(int fd) : fd_(fd) { buffer_.reserve(kBuffer); }
  // Closes without flushing: bytes still in the buffer are lost unless flush ran first.
  ~FileOut() { ::close(fd_); }
  FileOut(const FileOut&) = delete;
  FileOut& operator=(const FileOut&) = delete;

  void put(std::span<const std::uint8_t> bytes) {
    for (auto b : bytes) {
      buffer_.push_back(b);
      if (buffer_.size() == kBuffer) flush();
    }
  }
  // A write may take fewer bytes than asked, so the loop goes on from done; an interrupted call is
  // repeated, and a write of 0 bytes becomes EIO instead of looping for ever. After a failure the
  // buffer is still emptied, so later puts discard their bytes rather than grow it.
  void flush() {
    std::size_t done = 0;
    while (error_ == 0 && done < buffer_.size()) {
      const auto n = ::write(fd_, buffer_.data() + done, buffer_.size() - done);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) error_ = n < 0 ? errno : EIO;
      else done += static_cast<std::size_t>(n);
    }
    buffer_.clear();
  }
  [[nodiscard]] int error() const { return error_; }

 private:
  int fd_;
  int error_ = 0;
  std::vector<std::uint8_t> buffer_;
};

// Bytes kept in memory; never fails.
class MemoryOut {
 public:
  void put(std::span<const std::uint8_t> bytes) { bytes_.insert(bytes_.end(), bytes.begin(), bytes.end()); }
  void flush() {}
  [[nodiscard]] int error() const { return 0; }
  [[nodiscard]] std::vector<std::uint8_t> take() { return std::move(bytes_); }

 private:
  std::vector<std::uint8_t> bytes_;
};

// Highest byte first, as PNG stores its integers: 640 (0x280) becomes 00 00 02 80.
void put_u32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(v >> shift));
}

// The length counts the data alone, while the CRC covers the type and the data. Taking 4 of the 5
// characters leaves out the string's closing zero.
template <class Out>
void put_chunk(Out& file, const char (&type)[5], std::span<const std::uint8_t> data) {
  std::vector<std::uint8_t> head;
  put_u32(head, static_cast<std::uint32_t>(data.size()));
  head.insert(head.end(), type, type + 4);
  file.put(head);
  file.put(data);
  uLong crc = crc32(0, reinterpret_cast<const Bytef*>(type), 4);
  // zlib's crc32 answers its start value for a null buffer, so calling it for the empty IEND would
  // lose the CRC of the type.
  if (!data.empty()) crc = crc32(crc, data.data(), static_cast<uInt>(data.size()));
  std::vector<std::uint8_t> tail;
  put_u32(tail, static_cast<std::uint32_t>(crc));
  file.put(tail);
}

template <class Out>
std::expected<void, std::string> write_png(Out& file, std::span<const std::uint8_t> pixels, std::uint32_t width,
                                           std::uint32_t height) {
  if (width == 0 || height == 0) return failed(fmt::format("a picture of {} x {} has no pixels", width, height));
  // Widened before multiplying: 65536 x 16384 x 4 is 2^32, which would wrap to 0 in 32 bits.
  const std::uint64_t want = std::uint64_t{width} * height * 4;
  if (pixels.size() != want) {
    return failed(fmt::format("the picture has {} bytes where {} x {} RGBA needs {}", pixels.size(), width, height,
                              want));
  }
  static constexpr std::array<std::uint8_t, 8> kSignature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  file.put(kSignature);
  std::vector<std::uint8_t> header;
  put_u32(header, width);
  put_u32(header, height);
  header.insert(header.end(), {8, 6, 0, 0, 0});  // depth 8, RGBA, deflate, no filter method, no interlace
  put_chunk(file, "IHDR", header);

  z_stream z{};
  if (deflateInit(&z, Z_DEFAULT_COMPRESSION) != Z_OK) return failed("the compressor didn't start");
  // One byte more than the pixels, for the filter type that leads each PNG row.
  std::vector<std::uint8_t> row(std::size_t{width} * 4 + 1);
  std::vector<std::uint8_t> out(kBuffer);
  // IDAT chunks of 8 KiB each, the last one shorter.
  z.next_out = out.data();
  z.avail_out = static_cast<uInt>(out.size());
  // Sends what deflate has made so far and hands it the whole block again; with nothing made, no
  // empty IDAT is written.
  const auto emit = [&] {
    const std::size_t made = out.size() - z.avail_out;
    if (made > 0) put_chunk(file, "IDAT", std::span(out.data(), made));
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
  };
  // A full block may mean that more output is waiting, so deflate is called again after each emit.
  // Between rows a part-filled block stays for the next row to fill; with Z_FINISH the loop runs
  // until the stream ends and the rest is emitted.
  const auto drain = [&](int flush) {
    int status = Z_OK;
    for (;;) {
      status = deflate(&z, flush);
      if (z.avail_out == 0) {
        emit();
        continue;
      }
      if (flush != Z_FINISH || status != Z_OK) break;
    }
    if (flush == Z_FINISH) emit();
    return status;
  };
  int status = Z_OK;
  for (std::uint32_t y = 0; y < height && file.error() == 0; ++y) {
    row[0] = 0;  // each row unfiltered
    std::memcpy(row.data() + 1, pixels.data() + std::size_t{y} * width * 4, std::size_t{width} * 4);
    z.next_in = row.data();
    z.avail_in = static_cast<uInt>(row.size());
    status = drain(Z_NO_FLUSH);
    // Z_BUF_ERROR is no failure here: when a row's output fills the block exactly, the extra
    // deflate call may find nothing left to do.
    if (status != Z_OK && status != Z_BUF_ERROR) break;
  }
  if (file.error() == 0 && (status == Z_OK || status == Z_BUF_ERROR)) status = drain(Z_FINISH);
  deflateEnd(&z);
  // Skipped after a write error, which ends the rows early, so that the caller gets the write's
  // reason and not the compressor's.
  if (file.error() == 0 && status != Z_STREAM_END) return failed("the compressor failed");
  put_chunk(file, "IEND", {});
  // Has to come before the last look at error(): a small picture may sit wholly in the buffer
  // until now.
  file.flush();
  if (file.error() != 0) return failed(std::strerror(file.error()));
  return {};
}

}  // namespace

std::expected<void, std::string> save_screenshot_png(const std::filesystem::path& path,
                                                     std::span<const std::uint8_t> pixels, std::uint32_t width,
                                                     std::uint32_t height) {
  // The file is created or emptied before write_png checks the picture, so a refused picture
  // leaves an empty file behind.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return failed(std::strerror(errno));
  FileOut file(fd);
  return write_png(file, pixels, width, height);
}

std::expected<std::vector<std::uint8_t>, std::string> png_bytes(std::span<const std::uint8_t> pixels,
                                                                std::uint32_t width, std::uint32_t height) {
  MemoryOut memory;
  if (auto written = write_png(memory, pixels, width, height); !written) return std::unexpected(written.error());
  return memory.take();
}

}  // namespace corvalith::studio

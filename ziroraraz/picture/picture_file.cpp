/*
 * Turns the bytes of a picture file into RGBA frames. open_picture_file reads the file and passes
 * it to decode_picture, which picks a decoder by the leading bytes. A still picture becomes one
 * frame with delay 0, while GIF and animated WebP frames are composed onto a whole canvas and go
 * through add_animation_frame, which limits the total size and sets the delay. Alpha is kept
 * straight or multiplied into the colours after decoding, as the caller asks. For playback,
 * animation_frame_at finds the frame that belongs to an elapsed time.
 */
#include "ziroraraz/picture/picture_file.hpp"

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <optional>
#include <limits>
#include <string>

#include <gif_lib.h>
#include <jpeglib.h>
#include <png.h>
#include <webp/decode.h>
#include <webp/demux.h>

#include "ziroraraz/file_reading.hpp"
#include "ziroraraz/picture_size.hpp"
#include "ziroraraz/picture/jpeg_errors.hpp"

namespace corvalith::ziroraraz {
namespace {

constexpr const char* kNotAPicture = "not a picture this source opens (PNG, JPEG, GIF, WebP, BMP)";

EngineError unreadable(const std::string& why) { return message_error("the picture couldn't be read (" + why + ")"); }

enum class Format : std::uint8_t { Png, Jpeg, Gif, Webp, Bmp, Unknown };

// Judges by content alone, so a wrong file extension doesn't matter. An input shorter than a
// signature simply doesn't match it.
Format sniff(std::span<const std::uint8_t> b) {
  auto starts = [&](std::initializer_list<std::uint8_t> sig) {
    return b.size() >= sig.size() && std::equal(sig.begin(), sig.end(), b.begin());
  };
  if (starts({0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A})) return Format::Png;
  if (starts({0xFF, 0xD8, 0xFF})) return Format::Jpeg;
  if (starts({'G', 'I', 'F', '8'})) return Format::Gif;
  // RIFF also wraps other kinds of file, such as WAV, so the tag at byte 8 has to say WEBP. The
  // length test comes first to keep the comparison inside the bytes.
  if (b.size() >= 12 && starts({'R', 'I', 'F', 'F'}) && std::memcmp(b.data() + 8, "WEBP", 4) == 0) return Format::Webp;
  if (starts({'B', 'M'})) return Format::Bmp;
  return Format::Unknown;
}

// The decoder may allocate this much for one still picture.
bool within_still_limit(std::uint64_t w, std::uint64_t h) { return w * h * 4 <= kMostDecodedPictureBytes; }

EngineResult<std::vector<std::uint8_t>> decode_png(std::span<const std::uint8_t> b, std::uint32_t& w,
                                                   std::uint32_t& h) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  // Reads only the header, which gives the size for the limit check before any pixel memory is
  // allocated.
  if (png_image_begin_read_from_memory(&image, b.data(), b.size()) == 0) return std::unexpected(unreadable(image.message));
  // Has to be set before PNG_IMAGE_SIZE, which works out the buffer size from the format. Whatever
  // the file holds, libpng then delivers four bytes a pixel.
  image.format = PNG_FORMAT_RGBA;
  w = image.width;
  h = image.height;
  if (!within_still_limit(w, h)) {
    png_image_free(&image);
    return std::unexpected(unreadable("it is too big to open"));
  }
  std::vector<std::uint8_t> out(PNG_IMAGE_SIZE(image));
  if (png_image_finish_read(&image, nullptr, out.data(), 0, nullptr) == 0) {
    const std::string why = image.message;
    png_image_free(&image);
    return std::unexpected(unreadable(why));
  }
  return out;
}

// Works like run_encoder in reverse, with the same setjmp pattern. Each way out, the jump
// included, must destroy the decompressor and delete the heap vector.
EngineResult<std::vector<std::uint8_t>> decode_jpeg(std::span<const std::uint8_t> b, std::uint32_t& w,
                                                    std::uint32_t& h) {
  jpeg_decompress_struct info{};
  JpegError err{};
  info.err = jpeg_std_error(&err.mgr);
  err.mgr.error_exit = jpeg_fail;
  // The pointer is set before setjmp and not changed afterwards, so it still holds its value when
  // the jump lands.
  std::vector<std::uint8_t>* out = new std::vector<std::uint8_t>();  // survives a long jump
  if (setjmp(err.jump) != 0) {
    jpeg_destroy_decompress(&info);
    delete out;
    return std::unexpected(unreadable(err.text));
  }
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, b.data(), static_cast<unsigned long>(b.size()));
  jpeg_read_header(&info, TRUE);
  // jpeg_read_header picks a default output colour space, so this must come after it. JCS_EXT_RGBA
  // is a libjpeg-turbo extension that writes alpha as 255.
  info.out_color_space = JCS_EXT_RGBA;
  w = info.image_width;
  h = info.image_height;
  // Checked between header and decompression, so an oversized picture costs no pixel buffer.
  if (!within_still_limit(w, h)) {
    jpeg_destroy_decompress(&info);
    delete out;
    return std::unexpected(unreadable("it is too big to open"));
  }
  jpeg_start_decompress(&info);
  // The output size is settled only by jpeg_start_decompress, so the buffer can't be sized
  // earlier.
  out->resize(std::size_t{info.output_width} * info.output_height * 4);
  while (info.output_scanline < info.output_height) {
    JSAMPROW row = out->data() + std::size_t{info.output_scanline} * info.output_width * 4;
    jpeg_read_scanlines(&info, &row, 1);
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  std::vector<std::uint8_t> result = std::move(*out);
  delete out;
  return result;
}

// Handles still WebP only; decode_picture sends animations to decode_animated_webp. The rows are
// packed, so the stride is four times the width.
EngineResult<std::vector<std::uint8_t>> decode_webp(std::span<const std::uint8_t> b, std::uint32_t& w,
                                                    std::uint32_t& h) {
  int iw = 0;
  int ih = 0;
  if (WebPGetInfo(b.data(), b.size(), &iw, &ih) == 0) return std::unexpected(unreadable("not a WebP picture it can read"));
  w = static_cast<std::uint32_t>(iw);
  h = static_cast<std::uint32_t>(ih);
  if (!within_still_limit(w, h)) return std::unexpected(unreadable("it is too big to open"));
  std::vector<std::uint8_t> out(std::size_t{w} * h * 4);
  if (WebPDecodeRGBAInto(b.data(), b.size(), out.data(), out.size(), static_cast<int>(w * 4)) == nullptr) {
    return std::unexpected(unreadable("the WebP data is damaged"));
  }
  return out;
}

// Reads n bytes, least significant first, by starting from the last one: 36 01 in hex gives 0x0136
// = 310. It checks no bounds, so the caller must know that at + n fits.
std::uint32_t le(std::span<const std::uint8_t> b, std::size_t at, int n) {
  std::uint32_t v = 0;
  for (int i = n - 1; i >= 0; --i) v = (v << 8) | b[at + static_cast<std::size_t>(i)];
  return v;
}

// Uncompressed 24- and 32-bit BMP; other layouts are refused by name.
EngineResult<std::vector<std::uint8_t>> decode_bmp(std::span<const std::uint8_t> b, std::uint32_t& w,
                                                   std::uint32_t& h) {
  // Covers all the header reads below, the furthest of which ends at byte 34.
  if (b.size() < 54) return std::unexpected(unreadable("the BMP header is cut short"));
  const std::uint32_t offset = le(b, 10, 4);
  const auto iw = static_cast<std::int32_t>(le(b, 18, 4));
  const auto ih = static_cast<std::int32_t>(le(b, 22, 4));
  const std::uint32_t bits = le(b, 28, 2);
  const std::uint32_t compression = le(b, 30, 4);
  if ((bits != 24 && bits != 32) || (compression != 0 && !(compression == 3 && bits == 32))) {
    return std::unexpected(unreadable("only uncompressed 24- and 32-bit BMP pictures open"));
  }
  // The smallest 32-bit value has no positive counterpart, so negating it for the height below
  // would overflow.
  if (iw <= 0 || ih == 0 || ih == std::numeric_limits<std::int32_t>::min()) {
    return std::unexpected(unreadable("the BMP has no size"));
  }
  w = static_cast<std::uint32_t>(iw);
  h = static_cast<std::uint32_t>(ih < 0 ? -ih : ih);
  if (!within_still_limit(w, h)) return std::unexpected(unreadable("it is too big to open"));
  // BMP rows are padded to a multiple of four bytes: 5 pixels at 24 bits take 15 bytes, and (15 +
  // 3) & ~3 gives 16.
  const std::uint64_t row = (std::uint64_t{w} * bits / 8 + 3) & ~3ULL;
  // The offset is tested first, because the subtraction would wrap if it lay past the end.
  if (offset > b.size() || row * h > b.size() - offset) return std::unexpected(unreadable("the BMP data is cut short"));
  std::vector<std::uint8_t> out(std::size_t{w} * h * 4);
  for (std::uint32_t y = 0; y < h; ++y) {
    // With a height of 4, output row 0 comes from stored row 3; a negative height means the rows
    // are already top-down.
    const std::uint32_t src_y = ih < 0 ? y : h - 1 - y;  // bottom-up unless the height is negative
    const std::uint8_t* src = b.data() + offset + src_y * row;
    for (std::uint32_t x = 0; x < w; ++x) {
      const std::uint8_t* px = src + std::size_t{x} * (bits / 8);
      std::uint8_t* dst = out.data() + (std::size_t{y} * w + x) * 4;
      // BMP stores blue first, so the first and third bytes change places.
      dst[0] = px[2];
      dst[1] = px[1];
      dst[2] = px[0];
      // The fourth byte counts as alpha only with compression 3; in a plain 32-bit file it is
      // ignored and the pixel is opaque.
      dst[3] = bits == 32 && compression == 3 ? px[3] : 255;
    }
  }
  return out;
}

// The read cursor handed to giflib as user data; it must outlive the open GIF, and at never passes
// the end of bytes.
struct GifReader {
  std::span<const std::uint8_t> bytes;
  std::size_t at = 0;
};

// At the end of the data it returns fewer bytes than asked, which giflib takes as a failed read.
int gif_read(GifFileType* gif, GifByteType* out, int n) {
  auto* r = static_cast<GifReader*>(gif->UserData);
  const auto take = std::min<std::size_t>(static_cast<std::size_t>(n), r->bytes.size() - r->at);
  std::memcpy(out, r->bytes.data() + r->at, take);
  r->at += take;
  return static_cast<int>(take);
}

// One more frame of an animation: the running decoded size grows by the whole
// canvas (saturating) and may not pass the limit; a delay is 20 ms at the least.
std::optional<EngineError> add_animation_frame(PictureAnimation& anim, std::uint64_t& decoded,
                                               const std::vector<std::uint8_t>& canvas, std::uint32_t cw,
                                               std::uint32_t ch, std::uint64_t delay_ms, AlphaForm alpha,
                                               const char* kind) {
  const std::uint64_t frame_bytes = std::uint64_t{cw} * ch * 4;
  // The room left is compared before adding, so the sum can't wrap round and slip under the limit.
  decoded = decoded > std::numeric_limits<std::uint64_t>::max() - frame_bytes ? std::numeric_limits<std::uint64_t>::max()
                                                                               : decoded + frame_bytes;
  // The limit is on all frames together, as each one is stored as a full canvas however small the
  // part it changed.
  if (decoded > kMostDecodedPictureBytes) {
    return message_error(std::string("the ") + kind + " is too long or too big to play here (over 512 MB once opened); "
                         "a shorter or smaller one, or a video, plays");
  }
  Picture picture{canvas, cw, ch, false};
  // premultiply_picture checks the size itself, so only the straight path needs its own check.
  if (alpha == AlphaForm::Premultiplied) {
    auto p = premultiply_picture(cw, ch, canvas);
    if (!p) return p.error();
    picture = std::move(*p);
  } else if (auto ok = check_picture_size(cw, ch); !ok) {
    return ok.error();
  }
  // A file delay of 0 becomes 20 ms, stored as 20'000'000 ns. The same value goes into the frame
  // and the total, which animation_frame_at relies on.
  delay_ms = std::max<std::uint64_t>(delay_ms, 20);
  anim.frames.push_back({std::move(picture), delay_ms * 1'000'000});
  anim.total_ns += delay_ms * 1'000'000;
  return std::nullopt;
}

// Reads the whole GIF first, then paints frame after frame onto one canvas that carries over,
// since a GIF frame may cover only part of the picture.
EngineResult<PictureAnimation> decode_gif(std::span<const std::uint8_t> b, AlphaForm alpha) {
  GifReader reader{b};
  int error = 0;
  GifFileType* gif = DGifOpen(&reader, gif_read, &error);
  if (gif == nullptr) return std::unexpected(unreadable(GifErrorString(error)));
  // Closes the GIF on every return from here on. It is declared after reader, so it runs while
  // reader still exists.
  struct Closer {
    GifFileType* g;
    ~Closer() {
      int e = 0;
      DGifCloseFile(g, &e);
    }
  } closer{gif};
  if (DGifSlurp(gif) != GIF_OK) return std::unexpected(unreadable(GifErrorString(gif->Error)));
  const auto cw = static_cast<std::uint32_t>(std::max(gif->SWidth, 0));
  const auto ch = static_cast<std::uint32_t>(std::max(gif->SHeight, 0));
  if (gif->ImageCount <= 0) return std::unexpected(message_error("the GIF has no frames"));
  std::vector<std::uint8_t> canvas(std::size_t{cw} * ch * 4, 0);
  PictureAnimation anim;
  std::uint64_t decoded = 0;
  for (int i = 0; i < gif->ImageCount; ++i) {
    const SavedImage& frame = gif->SavedImages[i];
    GraphicsControlBlock gcb{};
    // A frame without a control block leaves these presets in place: no transparent colour, no
    // delay and no disposal.
    gcb.TransparentColor = NO_TRANSPARENT_COLOR;
    DGifSavedExtensionToGCB(gif, i, &gcb);
    // A frame's own colour table wins over the shared one. With neither, the frame paints nothing
    // but still counts as a frame.
    const ColorMapObject* map = frame.ImageDesc.ColorMap != nullptr ? frame.ImageDesc.ColorMap : gif->SColorMap;
    // Taken before painting, as this is the state to go back to; other disposal modes skip the
    // copy.
    const std::vector<std::uint8_t> before = gcb.DisposalMode == DISPOSE_PREVIOUS ? canvas : std::vector<std::uint8_t>{};
    const int fl = frame.ImageDesc.Left;
    const int ft = frame.ImageDesc.Top;
    const int fw = frame.ImageDesc.Width;
    const int fh = frame.ImageDesc.Height;
    for (int y = 0; y < fh && map != nullptr; ++y) {
      for (int x = 0; x < fw; ++x) {
        const int cx = fl + x;
        const int cy = ft + y;
        // A frame's rectangle may reach beyond the canvas, and those pixels are dropped.
        if (cx < 0 || cy < 0 || cx >= static_cast<int>(cw) || cy >= static_cast<int>(ch)) continue;
        const int index = frame.RasterBits[y * fw + x];
        // A transparent pixel lets the earlier frames show through. An index outside the colour
        // table is skipped the same way.
        if (index == gcb.TransparentColor || index >= map->ColorCount) continue;
        auto* px = canvas.data() + (static_cast<std::size_t>(cy) * cw + static_cast<std::size_t>(cx)) * 4;
        px[0] = map->Colors[index].Red;
        px[1] = map->Colors[index].Green;
        px[2] = map->Colors[index].Blue;
        px[3] = 255;
      }
    }
    // Delays are hundredths of a second in the file.
    const auto delay_ms = static_cast<std::uint64_t>(std::max(gcb.DelayTime, 0)) * 10;
    // Stored before disposal, which only prepares the canvas for the next frame.
    if (auto e = add_animation_frame(anim, decoded, canvas, cw, ch, delay_ms, alpha, "GIF")) return std::unexpected(*e);
    // The frame's rectangle, clipped to the canvas, goes back to fully transparent, not to the
    // file's background colour.
    if (gcb.DisposalMode == DISPOSE_BACKGROUND) {
      for (int y = std::max(ft, 0); y < std::min<int>(ft + fh, static_cast<int>(ch)); ++y) {
        for (int x = std::max(fl, 0); x < std::min<int>(fl + fw, static_cast<int>(cw)); ++x) {
          std::memset(canvas.data() + (static_cast<std::size_t>(y) * cw + static_cast<std::size_t>(x)) * 4, 0, 4);
        }
      }
    } else if (gcb.DisposalMode == DISPOSE_PREVIOUS) {
      canvas = before;
    }
  }
  return anim;
}

// An animated WebP: each frame composed onto the whole canvas by the decoder, its
// delay the gap between the frames' end times.
EngineResult<PictureAnimation> decode_animated_webp(std::span<const std::uint8_t> b, const WebPBitstreamFeatures& features,
                                                    AlphaForm alpha) {
  // The decoder holds a whole canvas of its own: refuse a huge one before it is made.
  if (auto ok = check_picture_size(static_cast<std::uint32_t>(std::max(features.width, 0)),
                                   static_cast<std::uint32_t>(std::max(features.height, 0)));
      !ok) {
    return std::unexpected(ok.error());
  }
  // The check above has refused sides of 0 or less, so these casts can't turn a negative number
  // into a huge one.
  if (!within_still_limit(static_cast<std::uint64_t>(features.width), static_cast<std::uint64_t>(features.height))) {
    return std::unexpected(unreadable("it is too big to open"));
  }
  WebPAnimDecoderOptions options;
  // Fills in every option, so our own choices have to come after it.
  if (WebPAnimDecoderOptionsInit(&options) == 0) return std::unexpected(unreadable("the WebP decoder couldn't start"));
  options.color_mode = MODE_RGBA;
  options.use_threads = 0;
  // Only points at the input; the decoder goes on reading from b, which must stay alive until the
  // decoder is deleted.
  const WebPData data{b.data(), b.size()};
  WebPAnimDecoder* decoder = WebPAnimDecoderNew(&data, &options);
  if (decoder == nullptr) return std::unexpected(unreadable("the WebP animation is damaged"));
  struct Closer {
    WebPAnimDecoder* d;
    ~Closer() { WebPAnimDecoderDelete(d); }
  } closer{decoder};
  WebPAnimInfo info{};
  if (WebPAnimDecoderGetInfo(decoder, &info) == 0) return std::unexpected(unreadable("the WebP animation is damaged"));
  const std::uint32_t cw = info.canvas_width;
  const std::uint32_t ch = info.canvas_height;
  if (auto ok = check_picture_size(cw, ch); !ok) return std::unexpected(ok.error());
  PictureAnimation anim;
  std::uint64_t decoded = 0;
  int previous_end = 0;
  while (WebPAnimDecoderHasMoreFrames(decoder) != 0) {
    std::uint8_t* pixels = nullptr;
    int end_ms = 0;
    if (WebPAnimDecoderGetNext(decoder, &pixels, &end_ms) == 0) {
      return std::unexpected(unreadable("the WebP animation is damaged"));
    }
    // The pixels belong to the decoder and are overwritten by the next frame, so they are copied.
    const std::vector<std::uint8_t> canvas(pixels, pixels + std::size_t{cw} * ch * 4);
    // End times count from the start of the animation: ends at 100 and 150 ms give delays of 100
    // and 50.
    const auto delay_ms = static_cast<std::uint64_t>(std::max(end_ms - previous_end, 0));
    previous_end = end_ms;
    if (auto e = add_animation_frame(anim, decoded, canvas, cw, ch, delay_ms, alpha, "WebP animation")) {
      return std::unexpected(*e);
    }
  }
  if (anim.frames.empty()) return std::unexpected(message_error("the WebP animation has no frames"));
  return anim;
}

// Returns nothing for a still picture and also for a header it can't parse; both then go to
// decode_webp, which reports the damage.
std::optional<WebPBitstreamFeatures> animated_webp(std::span<const std::uint8_t> b) {
  WebPBitstreamFeatures features{};
  if (WebPGetFeatures(b.data(), b.size(), &features) != VP8_STATUS_OK || features.has_animation == 0) return std::nullopt;
  return features;
}

}  // namespace

// Takes the pixels by value so that callers can move them in and have them changed in place.
// Adding 127 rounds to nearest: 255 at alpha 128 gives 128.
EngineResult<Picture> premultiply_picture(std::uint32_t width, std::uint32_t height, std::vector<std::uint8_t> rgba) {
  if (auto ok = check_picture_size(width, height); !ok) return std::unexpected(ok.error());
  for (std::size_t i = 0; i + 3 < rgba.size(); i += 4) {
    const unsigned a = rgba[i + 3];
    for (int c = 0; c < 3; ++c) rgba[i + c] = static_cast<std::uint8_t>((rgba[i + c] * a + 127) / 255);
  }
  return Picture{std::move(rgba), width, height, true};
}

EngineResult<PictureAnimation> decode_picture(std::span<const std::uint8_t> bytes, AlphaForm alpha) {
  const Format format = sniff(bytes);
  if (format == Format::Unknown) return std::unexpected(message_error(kNotAPicture));
  if (format == Format::Gif) return decode_gif(bytes, alpha);
  if (format == Format::Webp) {
    if (const auto features = animated_webp(bytes)) return decode_animated_webp(bytes, *features, alpha);
  }
  std::uint32_t w = 0;
  std::uint32_t h = 0;
  // An error to start from, which the decoder chosen in the switch replaces.
  EngineResult<std::vector<std::uint8_t>> rgba = std::unexpected(unreadable("unknown format"));
  switch (format) {
    case Format::Png: rgba = decode_png(bytes, w, h); break;
    case Format::Jpeg: rgba = decode_jpeg(bytes, w, h); break;
    case Format::Webp: rgba = decode_webp(bytes, w, h); break;
    case Format::Bmp: rgba = decode_bmp(bytes, w, h); break;
    default: break;
  }
  if (!rgba) return std::unexpected(rgba.error());
  PictureAnimation anim;
  if (alpha == AlphaForm::Straight) {
    if (auto ok = check_picture_size(w, h); !ok) return std::unexpected(ok.error());
    anim.frames.push_back({Picture{std::move(*rgba), w, h, false}, 0});
    return anim;
  }
  auto picture = premultiply_picture(w, h, std::move(*rgba));
  if (!picture) return std::unexpected(picture.error());
  anim.frames.push_back({std::move(*picture), 0});
  return anim;
}

EngineResult<PictureAnimation> open_picture_file(const std::filesystem::path& path, AlphaForm alpha) {
  auto bytes = read_whole_file(path, kMostPictureFileBytes);
  if (!bytes) return std::unexpected(message_error(path.string() + " can't be read (" + bytes.error() + ")"));
  // Views the file's characters as bytes without copying; the decoded frames own their pixels, so
  // the file's bytes can go afterwards.
  auto decoded = decode_picture({reinterpret_cast<const std::uint8_t*>(bytes->data()), bytes->size()}, alpha);
  // The file's name goes with every refusal, a picture too large too.
  if (!decoded) return std::unexpected(message_error(path.string() + ": " + engine_error_text(decoded.error())));
  return decoded;
}

// Loops the animation: with delays of 100 and 50 ms, 270 ms elapsed leaves 120, the first frame
// uses up 100, and the remaining 20 falls in the second. There must be at least one frame, and the
// reference lives only as long as the animation.
const AnimationFrame& animation_frame_at(const PictureAnimation& a, std::uint64_t elapsed_ns) {
  if (a.frames.size() == 1 || a.total_ns == 0) return a.frames.front();
  std::uint64_t t = elapsed_ns % a.total_ns;
  for (const auto& f : a.frames) {
    if (f.delay_ns > t) return f;
    t -= f.delay_ns;
  }
  // Reached only if the delays add up to less than total_ns.
  return a.frames.back();
}

}  // namespace corvalith::ziroraraz

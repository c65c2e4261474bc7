/*
 * Turns styled text into RGBA pixels in stages. A font is matched for the style, each paragraph is
 * wrapped and split into runs by face, HarfBuzz places the glyphs of each run, and FreeType
 * bitmaps are gathered into float planes that are blended row by row into the picture. Faces, font
 * rankings, fallback choices and glyph images stay in the renderer's state between renders, so a
 * render holds the lock from start to end. Faces must be sized before they are shaped or drawn,
 * and the style's own face must be first in the set before a character is looked up.
 */
#include "ziroraraz/sources/text_picture.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include <hb-ft.h>
#include <hb.h>

#include <fmt/format.h>

#include "ziroraraz/sources/font_families.hpp"

namespace corvalith::ziroraraz {

// A rasterised glyph as kept in the cache, already scaled to the size it is drawn at. Rows are
// packed with no padding, at one byte a pixel for a mask and four for a colour glyph.
struct GlyphImage {
  // Pixels from the pen position to the left edge, and below it the pixels from the baseline up to
  // the top row. Both can be negative.
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
  bool colour = false;
  std::vector<std::uint8_t> pixels;  // alpha for a mask, BGRA for a colour glyph
};

// What renders share. The raw pointers are owned here and released by the renderer's destructor;
// the fallback map and the glyph keys merely borrow faces from `faces`, so a face must not be
// freed while they are in use.
struct TextRendererState {
  FcConfig* config = nullptr;
  FT_Library library = nullptr;
  std::map<std::string, FT_Face> faces;  // by file and index
  // Keyed by face, glyph index and pixel size. The scale of a fixed-size face follows from the
  // face and the pixel size, so it needs no place in the key.
  std::map<std::tuple<FT_Face, unsigned, unsigned>, GlyphImage> glyphs;
  // The face drawing a character the style's own face lacks, by style and character.
  std::map<std::pair<std::string, char32_t>, FT_Face> fallbacks;
  // Every font in the order fontconfig ranks them for a style, by style.
  std::map<std::string, FcFontSet*> ranked_fonts;
  std::uint64_t renders = 0;
};

// Either library may fail to start; its pointer then stays null, `face_for` finds no face, and
// pictures come out without text instead of the constructor failing.
TextRenderer::TextRenderer(const std::optional<std::filesystem::path>& fonts_folder)
    : state_(std::make_unique<TextRendererState>()) {
  // A configuration of its own, so fonts added from the folder below do not enter fontconfig's
  // current configuration for the rest of the process.
  state_->config = FcInitLoadConfigAndFonts();
  std::error_code ec;
  if (state_->config != nullptr && fonts_folder && std::filesystem::is_directory(*fonts_folder, ec)) {
    FcConfigAppFontAddDir(state_->config, reinterpret_cast<const FcChar8*>(fonts_folder->c_str()));
  }
  FT_Init_FreeType(&state_->library);
}

TextRenderer::~TextRenderer() {
  // Order matters here: font sets go before the configuration, and faces before the FreeType
  // library that created them. A set can be null when sorting failed, hence the test.
  for (auto& [key, fonts] : state_->ranked_fonts) {
    if (fonts != nullptr) FcFontSetDestroy(fonts);
  }
  for (auto& [key, face] : state_->faces) FT_Done_Face(face);
  if (state_->library != nullptr) FT_Done_FreeType(state_->library);
  if (state_->config != nullptr) FcConfigDestroy(state_->config);
}

// Renders counted since the glyph cache was last emptied, not over the renderer's lifetime: the
// count returns to 0 on reaching `kGlyphCacheRenders`.
std::uint64_t TextRenderer::renders() const {
  std::lock_guard guard(lock_);
  return state_->renders;
}
std::size_t TextRenderer::cached_glyphs() const {
  std::lock_guard guard(lock_);
  return state_->glyphs.size();
}

std::shared_ptr<TextRenderer> new_text_renderer(const std::optional<std::filesystem::path>& fonts_folder) {
  return std::make_shared<TextRenderer>(fonts_folder);
}

// The folder is looked up at this call and handed to the constructor, which is where it is added,
// so a later change of folder does not reach a renderer already made.
std::shared_ptr<TextRenderer> make_text_system() { return new_text_renderer(fonts_folder_now()); }

namespace {

struct Rgba {
  float r = 0, g = 0, b = 0, a = 0;
};
// Red sits in the low byte and alpha in the high one: 0x80FF0000 gives r 0, g 0, b 1 and a
// 128/255, about 0.5. Alpha is not multiplied into the colours.
Rgba colour_of(std::uint32_t c) {
  return {static_cast<float>(c & 0xFF) / 255.0F, static_cast<float>((c >> 8) & 0xFF) / 255.0F,
          static_cast<float>((c >> 16) & 0xFF) / 255.0F, static_cast<float>(c >> 24) / 255.0F};
}

// The caller owns the returned pattern and must destroy it. `face_for` and `fallback_face` both
// build from it, so the best match and the ranking answer the same request.
FcPattern* style_pattern(const TextStyle& style) {
  FcPattern* pattern = FcPatternCreate();
  FcPatternAddString(pattern, FC_FAMILY,
                     reinterpret_cast<const FcChar8*>(style.face.empty() ? "sans-serif" : style.face.c_str()));
  FcPatternAddInteger(pattern, FC_WEIGHT, style.bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
  FcPatternAddInteger(pattern, FC_SLANT, style.italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  return pattern;
}

// A font file's face, opened once and kept.
FT_Face open_face(TextRendererState& s, FcPattern* font) {
  // This string belongs to the pattern, so it is copied into the key and the pattern has to
  // outlive this call.
  FcChar8* file = nullptr;
  int index = 0;
  if (FcPatternGetString(font, FC_FILE, 0, &file) != FcResultMatch) return nullptr;
  // A pattern without an index leaves 0, the first face in the file. The index is part of the key
  // because one collection file can hold several faces.
  FcPatternGetInteger(font, FC_INDEX, 0, &index);
  const auto key = std::string(reinterpret_cast<const char*>(file)) + "#" + std::to_string(index);
  if (auto it = s.faces.find(key); it != s.faces.end()) return it->second;
  FT_Face face = nullptr;
  // A failed open is not recorded, so a later request for the same file tries again.
  if (FT_New_Face(s.library, reinterpret_cast<const char*>(file), index, &face) != 0) return nullptr;
  s.faces.emplace(key, face);
  return face;
}

// Fontconfig returns its closest font, even for a family it does not know, and that font may lack
// characters of the text; `FaceSet` fills those gaps. The returned face stays owned by the state.
FT_Face face_for(TextRendererState& s, const TextStyle& style) {
  if (s.config == nullptr || s.library == nullptr) return nullptr;
  FcPattern* pattern = style_pattern(style);
  // The configuration's rules and then the defaults have to be filled in before matching, as
  // fontconfig's matching expects a completed pattern.
  FcConfigSubstitute(s.config, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(s.config, pattern, &result);
  FcPatternDestroy(pattern);
  if (match == nullptr) return nullptr;
  FT_Face face = open_face(s, match);
  FcPatternDestroy(match);
  return face;
}

// The first font, in the order fontconfig ranks them for the style, that has the
// character (with `colour`, the first colour font); nothing when none has.
FT_Face fallback_face(TextRendererState& s, const TextStyle& style, char32_t c, bool colour) {
  // Bold italic "Sans" gives "Sans/bi", and "Sans/bic" in the key for a colour search. The ranking
  // is stored without the "c", so colour and plain searches share one sort. Size is left out
  // because it does not affect which font has a character.
  const auto style_key = style.face + (style.bold ? "/b" : "/") + (style.italic ? "i" : "");
  const auto key = std::pair{style_key + (colour ? "c" : ""), c};
  if (auto it = s.fallbacks.find(key); it != s.fallbacks.end()) return it->second;
  auto ranked = s.ranked_fonts.find(style_key);
  if (ranked == s.ranked_fonts.end()) {
    FcPattern* pattern = style_pattern(style);
    FcConfigSubstitute(s.config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    // Sorting goes through the installed fonts and is costly, so it is done once per style and the
    // set is kept until the renderer is destroyed. `FcFalse` keeps fonts that add no new
    // characters, which a colour search may still need.
    ranked = s.ranked_fonts.emplace(style_key, FcFontSort(s.config, pattern, FcFalse, nullptr, &result)).first;
    FcPatternDestroy(pattern);
  }
  const FcFontSet* fonts = ranked->second;
  FT_Face face = nullptr;
  for (int i = 0; fonts != nullptr && i < fonts->nfont && face == nullptr; ++i) {
    FcPattern* font = fonts->fonts[i];
    FcBool is_colour = FcFalse;
    // A font that does not state whether it has colour counts as having none.
    if (colour && (FcPatternGetBool(font, FC_COLOR, 0, &is_colour) != FcResultMatch || is_colour == FcFalse)) continue;
    FcCharSet* charset = nullptr;
    if (FcPatternGetCharSet(font, FC_CHARSET, 0, &charset) == FcResultMatch && FcCharSetHasChar(charset, c) != 0) {
      // If the file cannot be opened, `face` stays null and the loop goes on to the next ranked
      // font.
      face = open_face(s, font);
    }
  }
  // A null result is stored too, so a character that no font has costs one search and not one per
  // occurrence.
  s.fallbacks.emplace(key, face);
  return face;
}

// Characters shown as emoji unless a text selector follows (the pictograph, emoticon,
// transport, flag and supplemental symbol blocks, and the common ones before them).
bool emoji_by_default(char32_t c) {
  static constexpr std::pair<char32_t, char32_t> kRanges[] = {
      {0x231A, 0x231B}, {0x23E9, 0x23EC}, {0x23F0, 0x23F0}, {0x23F3, 0x23F3}, {0x25FD, 0x25FE},
      {0x2614, 0x2615}, {0x2648, 0x2653}, {0x267F, 0x267F}, {0x2693, 0x2693}, {0x26A1, 0x26A1},
      {0x26AA, 0x26AB}, {0x26BD, 0x26BE}, {0x26C4, 0x26C5}, {0x26CE, 0x26CE}, {0x26D4, 0x26D4},
      {0x26EA, 0x26EA}, {0x26F2, 0x26F3}, {0x26F5, 0x26F5}, {0x26FA, 0x26FA}, {0x26FD, 0x26FD},
      {0x2705, 0x2705}, {0x270A, 0x270B}, {0x2728, 0x2728}, {0x274C, 0x274C}, {0x274E, 0x274E},
      {0x2753, 0x2755}, {0x2757, 0x2757}, {0x2795, 0x2797}, {0x27B0, 0x27B0}, {0x27BF, 0x27BF},
      {0x2B1B, 0x2B1C}, {0x2B50, 0x2B50}, {0x2B55, 0x2B55}, {0x1F004, 0x1F004}, {0x1F0CF, 0x1F0CF},
      {0x1F18E, 0x1F18E}, {0x1F191, 0x1F19A}, {0x1F1E6, 0x1F1FF}, {0x1F201, 0x1F201}, {0x1F21A, 0x1F21A},
      {0x1F22F, 0x1F22F}, {0x1F232, 0x1F236}, {0x1F238, 0x1F23A}, {0x1F250, 0x1F251}, {0x1F300, 0x1F64F},
      {0x1F680, 0x1F6FF}, {0x1F7E0, 0x1F7EB}, {0x1F90C, 0x1F9FF}, {0x1FA70, 0x1FAFF}};
  // Both ends of a range are included; single characters are written as ranges of one.
  return std::ranges::any_of(kRanges, [c](const auto& r) { return c >= r.first && c <= r.second; });
}

// One face as a render draws it: bitmap-only faces (colour emoji) come in fixed
// sizes, so their glyphs are drawn at the nearest size and scaled by `scale`.
struct RunFace {
  // Borrowed from the renderer's state, while the HarfBuzz font below is released by the `FaceSet`
  // that holds this entry.
  FT_Face face = nullptr;
  hb_font_t* font = nullptr;
  // Multiplies advances, offsets, the ascender and bitmaps alike; it is 1 for scalable faces.
  float scale = 1;
};

// Sets the size on the shared FreeType face itself, so it has to run in each render before the
// face is shaped or drawn. Nothing is returned when the face cannot be sized.
std::optional<RunFace> prepare_face(FT_Face face, unsigned pixel_size) {
  RunFace out{face};
  if (FT_IS_SCALABLE(face)) {
    if (FT_Set_Pixel_Sizes(face, 0, pixel_size) != 0) return std::nullopt;
  } else if (face->num_fixed_sizes > 0) {
    int best = 0;
    for (int i = 1; i < face->num_fixed_sizes; ++i) {
      const auto ppem = face->available_sizes[i].y_ppem;
      const auto have = face->available_sizes[best].y_ppem;
      const auto want = static_cast<FT_Pos>(pixel_size) * 64;
      // The smallest size at least as big as wanted, else the biggest.
      if ((ppem >= want && (have < want || ppem < have)) || (have < want && ppem > have)) best = i;
    }
    if (FT_Select_Size(face, best) != 0) return std::nullopt;
    const auto ppem = static_cast<float>(face->available_sizes[best].y_ppem) / 64.0F;
    if (ppem <= 0) return std::nullopt;
    out.scale = static_cast<float>(pixel_size) / ppem;
  } else {
    return std::nullopt;
  }
  // HarfBuzz takes its scale from the face's current size, so this must follow the size selection
  // above. The font holds its own reference to the face, which `FaceSet` drops when it destroys
  // the font.
  out.font = hb_ft_font_create_referenced(face);
  // The same flags as in `glyph_image`, so the advances measured belong to the glyphs that are
  // drawn.
  hb_ft_font_set_load_flags(out.font, FT_LOAD_DEFAULT | FT_LOAD_COLOR);
  return out;
}

// The faces one render uses: the style's own first, then those drawing the
// characters it lacks.
struct FaceSet {
  // These references mean the set may live no longer than the render that holds the lock and the
  // style.
  TextRendererState& s;
  const TextStyle& style;
  unsigned pixel_size = 0;
  std::vector<RunFace> faces;
  FaceSet(TextRendererState& state, const TextStyle& st, unsigned size) : s(state), style(st), pixel_size(size) {}
  FaceSet(const FaceSet&) = delete;
  FaceSet& operator=(const FaceSet&) = delete;
  ~FaceSet() {
    // Each entry's font is destroyed exactly once, which is why copying the set is deleted.
    for (auto& f : faces) hb_font_destroy(f.font);
  }
  // The face for a character: a colour font for an emoji, else the style's own when
  // it has the character (or nothing else does).
  std::size_t face_of(char32_t c, bool emoji) {
    // An emoji tries a colour font first, even when the style's own face has the character. If no
    // colour font has it, the lookup goes on as for plain text.
    FT_Face fallback = emoji ? fallback_face(s, style, c, true) : nullptr;
    if (fallback == nullptr) {
      if (FT_Get_Char_Index(faces[0].face, c) != 0) return 0;
      fallback = fallback_face(s, style, c, false);
    }
    // Index 0 stands for the style's own face, so a character no font has is drawn as that face's
    // missing-glyph shape. `faces[0]` must therefore exist before this method is called.
    if (fallback == nullptr || fallback == faces[0].face) return 0;
    for (std::size_t i = 0; i < faces.size(); ++i) {
      if (faces[i].face == fallback) return i;
    }
    auto prepared = prepare_face(fallback, pixel_size);
    if (!prepared) return 0;
    // Appending leaves earlier indexes valid, so glyphs can store them, but it may move the
    // entries: do not hold a reference into `faces` across a call to this method.
    faces.push_back(*prepared);
    return faces.size() - 1;
  }
};

// Positions are in pixels from the start of the line, with the face's scale already applied.
// `y_offset` points up, against the picture's downward y.
struct ShapedGlyph {
  unsigned index = 0;
  std::size_t face = 0;  // in the render's face set
  float x = 0;           // pen position of the glyph's origin
  float y_offset = 0;
};
struct ShapedLine {
  std::vector<ShapedGlyph> glyphs;
  float width = 0;
};

// The character at `at` and its length in bytes; a broken sequence reads as one byte.
std::pair<char32_t, std::size_t> next_char(std::string_view s, std::size_t at) {
  const auto c = static_cast<unsigned char>(s[at]);
  // The lead byte gives the length, and the mask below keeps its payload bits. For E2 82 AC the
  // length is 3, the lead gives 2, and adding six bits at a time gives 0x82 and then 0x20AC.
  const std::size_t n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
  if (n == 1 || at + n > s.size()) return {c, 1};
  char32_t v = c & (0xFF >> (n + 1));
  for (std::size_t i = 1; i < n; ++i) v = (v << 6) | (static_cast<unsigned char>(s[at + i]) & 0x3F);
  return {v, n};
}

// Joiners, variation selectors, skin tones, tags and the keycap mark stay with the
// character before them, so an emoji sequence is shaped by one face.
bool joins_previous(char32_t c) {
  return c == 0x200D || c == 0xFE0E || c == 0xFE0F || (c >= 0x1F3FB && c <= 0x1F3FF) || (c >= 0xE0020 && c <= 0xE007F) ||
         c == 0x20E3;
}

// Shapes the bytes from `from` to `to` with one face, appends the glyphs to `line` and moves `pen`
// on, so consecutive runs join up on the same line.
void shape_run(FaceSet& set, std::size_t face, std::string_view text, std::size_t from, std::size_t to, float& pen,
               ShapedLine& line) {
  const RunFace& rf = set.faces[face];
  hb_buffer_t* buf = hb_buffer_create();
  // HarfBuzz gets the whole text with the run marked by offset and length, so it can see the
  // characters on either side of the run as context.
  hb_buffer_add_utf8(buf, text.data(), static_cast<int>(text.size()), static_cast<unsigned>(from),
                     static_cast<int>(to - from));
  hb_buffer_guess_segment_properties(buf);
  hb_shape(rf.font, buf, nullptr, 0);
  unsigned n = 0;
  const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buf, &n);
  const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buf, &n);
  for (unsigned i = 0; i < n; ++i) {
    // After shaping, `codepoint` holds a glyph index in this face, not a character. Positions come
    // in 1/64 pixel, so an advance of 640 at scale 0.5 moves the pen 5 pixels.
    line.glyphs.push_back({info[i].codepoint, face, pen + static_cast<float>(pos[i].x_offset) / 64.0F * rf.scale,
                           static_cast<float>(pos[i].y_offset) / 64.0F * rf.scale});
    pen += static_cast<float>(pos[i].x_advance) / 64.0F * rf.scale;
  }
  hb_buffer_destroy(buf);
}

// Splits one line into runs of a single face. For two letters and a four-byte emoji, the change of
// face at byte 2 shapes bytes 0 to 2, and the rest is shaped after the loop. Empty text gives no
// glyphs and width 0.
ShapedLine shape(FaceSet& set, std::string_view text) {
  ShapedLine line;
  float pen = 0;
  std::size_t run_start = 0;
  std::size_t run_face = 0;
  for (std::size_t at = 0; at < text.size();) {
    const auto [c, n] = next_char(text, at);
    const char32_t after = at + n < text.size() ? next_char(text, at + n).first : 0;
    // The following selector overrides the default: U+2764 is not in the table, so it is plain by
    // itself and an emoji when U+FE0F follows.
    const bool emoji = after == 0xFE0F || (after != 0xFE0E && emoji_by_default(c));
    // A joining character takes the current run's face without a lookup, since a face of its own
    // would split the sequence. At the start of the text there is no run yet, so it is looked up.
    const std::size_t face = at == 0 || !joins_previous(c) ? set.face_of(c, emoji) : run_face;
    // The second test avoids shaping an empty run when the very first character already uses
    // another face.
    if (face != run_face && at > run_start) {
      shape_run(set, run_face, text, run_start, at, pen, line);
      run_start = at;
    }
    run_face = face;
    at += n;
  }
  if (run_start < text.size()) shape_run(set, run_face, text, run_start, text.size(), pen, line);
  line.width = pen;
  return line;
}

// Stops at the end of the text for a cut-off sequence, so `substr` and the loop in
// `wrap_paragraph` advance by at least one byte and never past the end. `at` must be inside the
// text.
std::size_t utf8_char_length(std::string_view s, std::size_t at) {
  const auto c = static_cast<unsigned char>(s[at]);
  std::size_t n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
  return std::min(n, s.size() - at);
}

// Greedy wrapping at word boundaries; a word wider than the line alone is broken
// between its characters.
std::vector<std::string> wrap_paragraph(FaceSet& font, std::string_view para, float width) {
  // An empty paragraph still yields one empty line, so blank lines keep their height.
  std::vector<std::string> lines;
  std::string current;
  std::size_t at = 0;
  while (at < para.size()) {
    std::size_t end = para.find(' ', at);
    end = end == std::string_view::npos ? para.size() : end + 1;  // the word with its space
    std::string word(para.substr(at, end - at));
    at = end;
    const std::string candidate = current + word;
    std::string trimmed = candidate;
    while (!trimmed.empty() && trimmed.back() == ' ') trimmed.pop_back();
    // The whole candidate is shaped again, because kerning and ligatures mean that word widths
    // need not add up. Trailing spaces are not measured. With words 40 wide, spaces 10 and a limit
    // of 100, two words (90) fit and a third (140) starts a new line.
    if (shape(font, trimmed).width <= width || current.empty()) {
      if (current.empty()) {
        std::string bare = word;
        while (!bare.empty() && bare.back() == ' ') bare.pop_back();
        if (shape(font, bare).width > width) {
          // Break inside the word.
          std::string piece;
          for (std::size_t i = 0; i < word.size();) {
            const auto n = utf8_char_length(word, i);
            const std::string next = piece + word.substr(i, n);
            // A piece takes its first character whatever its width, so the loop advances even when
            // the limit is narrower than one character.
            if (!piece.empty() && shape(font, next).width > width) {
              lines.push_back(piece);
              piece = word.substr(i, n);
            } else {
              piece = next;
            }
            i += n;
          }
          // The last piece stays open as the current line, so the next word can follow it.
          current = piece;
          continue;
        }
      }
      current = candidate;
    } else {
      while (!current.empty() && current.back() == ' ') current.pop_back();
      lines.push_back(current);
      current = word;
    }
  }
  while (!current.empty() && current.back() == ' ') current.pop_back();
  lines.push_back(current);
  return lines;
}

// A glyph drawn at a fixed size, scaled by `k`: each new pixel the mean of the old
// ones it covers (colour glyphs are premultiplied, so the mean is right).
void scale_glyph(GlyphImage& img, float k) {
  // Width and height must be above zero, which `glyph_image` checks; otherwise the index limits
  // below would be negative.
  const int bpp = img.colour ? 4 : 1;
  const int w = std::max(1, static_cast<int>(std::lround(static_cast<float>(img.width) * k)));
  const int h = std::max(1, static_cast<int>(std::lround(static_cast<float>(img.height) * k)));
  std::vector<std::uint8_t> out(static_cast<std::size_t>(w) * h * bpp);
  for (int y = 0; y < h; ++y) {
    const int y0 = std::min(img.height - 1, static_cast<int>(static_cast<float>(y) / k));
    // Each target row covers at least one source row. At k = 0.5, row 1 averages source rows 2 and
    // 3; at k = 2, row 1 reads only source row 0.
    const int y1 = std::clamp(static_cast<int>(std::ceil(static_cast<float>(y + 1) / k)), y0 + 1, img.height);
    for (int x = 0; x < w; ++x) {
      const int x0 = std::min(img.width - 1, static_cast<int>(static_cast<float>(x) / k));
      const int x1 = std::clamp(static_cast<int>(std::ceil(static_cast<float>(x + 1) / k)), x0 + 1, img.width);
      for (int c = 0; c < bpp; ++c) {
        unsigned sum = 0;
        for (int sy = y0; sy < y1; ++sy) {
          for (int sx = x0; sx < x1; ++sx) sum += img.pixels[(static_cast<std::size_t>(sy) * img.width + sx) * bpp + c];
        }
        const auto count = static_cast<unsigned>((y1 - y0) * (x1 - x0));
        // Adding half the count rounds to the nearest value instead of down.
        out[(static_cast<std::size_t>(y) * w + x) * bpp + c] = static_cast<std::uint8_t>((sum + count / 2) / count);
      }
    }
  }
  // The offsets scale with the pixels, or the glyph would sit away from its pen position and
  // baseline.
  img.left = static_cast<int>(std::lround(static_cast<float>(img.left) * k));
  img.top = static_cast<int>(std::lround(static_cast<float>(img.top) * k));
  img.width = w;
  img.height = h;
  img.pixels = std::move(out);
}

// `size` must be the pixel size the face was prepared with, as FreeType draws at the face's
// current size. The pointer refers to a map entry, which later insertions leave in place, and is
// valid until the cache is cleared. A glyph that fails to load gives null and is not cached.
const GlyphImage* glyph_image(TextRendererState& s, const RunFace& rf, unsigned index, unsigned size) {
  FT_Face face = rf.face;
  const auto key = std::tuple{face, index, size};
  if (auto it = s.glyphs.find(key); it != s.glyphs.end()) return &it->second;
  if (FT_Load_Glyph(face, index, FT_LOAD_DEFAULT | FT_LOAD_COLOR) != 0) return nullptr;
  if (FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL) != 0) return nullptr;
  const FT_Bitmap& bm = face->glyph->bitmap;
  GlyphImage img;
  img.left = face->glyph->bitmap_left;
  img.top = face->glyph->bitmap_top;
  img.width = static_cast<int>(bm.width);
  img.height = static_cast<int>(bm.rows);
  img.colour = bm.pixel_mode == FT_PIXEL_MODE_BGRA;
  if (bm.pixel_mode == FT_PIXEL_MODE_GRAY || img.colour) {
    const int bpp = img.colour ? 4 : 1;
    img.pixels.resize(static_cast<std::size_t>(img.width) * img.height * bpp);
    for (int y = 0; y < img.height; ++y) {
      // FreeType rows can carry padding, so they are copied one at a time by pitch into the packed
      // image.
      std::copy_n(bm.buffer + static_cast<std::ptrdiff_t>(y) * bm.pitch, img.width * bpp,
                  img.pixels.data() + static_cast<std::size_t>(y) * img.width * bpp);
    }
    if (rf.scale != 1 && img.width > 0 && img.height > 0) scale_glyph(img, rf.scale);
  } else {
    img.width = img.height = 0;  // other bitmap kinds (mono, sub-pixel) are not drawn
  }
  return &s.glyphs.emplace(key, std::move(img)).first->second;
}

// Per-pixel layers gathered before blending. `coverage` collects both masks and colour glyphs, for
// the shadow and outline to follow, while `fill` holds what is painted in the text colour.
struct Planes {
  int w, h;
  std::vector<float> coverage, fill, outline;
  std::vector<Rgba> colour;
  Planes(int w_, int h_) : w(w_), h(h_), coverage(std::size_t(w_) * h_), fill(std::size_t(w_) * h_), colour(std::size_t(w_) * h_) {}
  void sink(int x, int y, std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a) {
    // Parts of glyphs outside the picture are dropped here, so callers need not clip.
    if (x < 0 || y < 0 || x >= w || y >= h) return;
    const auto i = static_cast<std::size_t>(y) * w + x;
    const float af = static_cast<float>(a) / 255.0F;
    // Overlapping glyphs add up but stop at 1, so 0.5 and 0.8 give full coverage.
    coverage[i] = std::min(coverage[i] + af, 1.0F);
    // Mask glyphs are sent as pure white, which stands for "use the style's colour".
    if (r == 255 && g == 255 && b == 255) {
      fill[i] = std::min(fill[i] + af, 1.0F);
    } else {
      colour[i] = {static_cast<float>(r) / 255.0F, static_cast<float>(g) / 255.0F, static_cast<float>(b) / 255.0F, af};
    }
  }
};

void over(Rgba& d, const Rgba& s, float a) {
  if (a <= 0) return;
  const float out_a = a + d.a * (1 - a);
  const float k = std::max(out_a, 0.000001F);
  d.r = (s.r * a + d.r * d.a * (1 - a)) / k;
  d.g = (s.g * a + d.g * d.a * (1 - a)) / k;
  d.b = (s.b * a + d.b * d.a * (1 - a)) / k;
  d.a = out_a;
}

std::uint8_t to_byte(float v) { return static_cast<std::uint8_t>(std::round(std::clamp(v, 0.0F, 1.0F) * 255.0F)); }

}  // namespace

Picture render_text_picture(TextRenderer& renderer, std::string_view text, const TextStyle& style) {
  std::lock_guard guard(renderer.lock_);
  auto& s = *renderer.state_;
  if (s.renders < UINT64_MAX) ++s.renders;
  // Emptying the cache bounds its growth over time. It happens before any glyph is fetched, so no
  // pointer from `glyph_image` is in use.
  if (s.renders >= kGlyphCacheRenders) {
    s.glyphs.clear();
    s.renders = 0;
  }
  // NaN is handled first because `clamp` would let it through. The lower bound keeps the pixel
  // size at 1 or more.
  const float font_size = std::clamp(std::isnan(style.size) ? 1.0F : style.size, 1.0F, 1000.0F);
  const float line_height = std::ceil(1.2F * font_size);
  FT_Face face = face_for(s, style);
  std::vector<ShapedLine> lines;
  const auto pixel_size = static_cast<unsigned>(std::lround(font_size));
  float ascender = font_size * 0.8F;
  FaceSet set(s, style, pixel_size);
  if (face != nullptr) {
    if (auto own = prepare_face(face, pixel_size)) {
      set.faces.push_back(*own);
    } else {
      // A face that cannot be sized is treated like no face: no lines are made, and the picture
      // shows just the background, if any, at the size of its margins and shadow offset.
      face = nullptr;
    }
  }
  if (face != nullptr) {
    ascender = static_cast<float>(face->size->metrics.ascender) / 64.0F * set.faces[0].scale;
    std::size_t start = 0;
    // `<=` lets a final newline add an empty last line, and makes empty text one empty line.
    while (start <= text.size()) {
      auto nl = text.find('\n', start);
      auto para = text.substr(start, nl == std::string_view::npos ? std::string_view::npos : nl - start);
      if (para.ends_with('\r')) para.remove_suffix(1);
      if (style.wrap) {
        for (const auto& l : wrap_paragraph(set, para, static_cast<float>(style.wrap_width))) lines.push_back(shape(set, l));
      } else {
        lines.push_back(shape(set, para));
      }
      if (nl == std::string_view::npos) break;
      start = nl + 1;
    }
  }
  float text_width = 0;
  for (const auto& l : lines) text_width = std::max(text_width, l.width);
  const float text_bottom = static_cast<float>(lines.size()) * line_height;
  const auto content_h = static_cast<std::int64_t>(std::ceil(text_bottom));
  // Wrapped text takes the full wrap width even if its lines are shorter, so alignment works
  // against that box.
  const auto content_w = style.wrap ? static_cast<std::int64_t>(style.wrap_width)
                                    : static_cast<std::int64_t>(std::ceil(text_width));
  // The outline's reach is added on every side so that it is not cut off at the picture's edge.
  const std::int64_t margin = style.outline ? static_cast<std::int64_t>(std::ceil(std::max(style.outline_width, 0.0F))) +
                                                  style.margin
                                            : style.margin;
  const std::int64_t dx = style.drop_shadow ? static_cast<std::int32_t>(style.shadow_offset_x) : 0;
  const std::int64_t dy = style.drop_shadow ? static_cast<std::int32_t>(style.shadow_offset_y) : 0;
  // The sums are 64-bit and are limited before narrowing to int. Content 100 wide with a margin of
  // 4 and a shadow offset of -3 gives 100 + 3 + 8 = 111.
  const int width = static_cast<int>(std::clamp<std::int64_t>(content_w + std::abs(dx) + 2 * margin, 1, kMostTextSide));
  const int height = static_cast<int>(std::clamp<std::int64_t>(content_h + std::abs(dy) + 2 * margin, 1, kMostTextSide));
  // A shadow to the left or above pushes the text the other way to make room: margin 4 and offset
  // -3 put the text at 7.
  const auto x0 = static_cast<float>(margin + (dx < 0 ? -dx : 0));
  const auto y0 = static_cast<float>(margin + (dy < 0 ? -dy : 0));

  Planes planes(width, height);
  const float layout_w = static_cast<float>(content_w);
  for (std::size_t li = 0; li < lines.size() && face != nullptr; ++li) {
    const auto& line = lines[li];
    float shift = 0;
    if (style.align == 1) shift = (layout_w - line.width) / 2;
    if (style.align == 2) shift = layout_w - line.width;
    const float baseline = static_cast<float>(li) * line_height + ascender;
    for (const auto& g : line.glyphs) {
      const GlyphImage* img = glyph_image(s, set.faces[g.face], g.index, pixel_size);
      if (img == nullptr) continue;
      const int gx = static_cast<int>(std::lround(x0 + shift + g.x)) + img->left;
      // Picture y runs downwards, while the glyph's offset and top are measured upwards, so both
      // are subtracted.
      const int gy = static_cast<int>(std::lround(y0 + baseline - g.y_offset)) - img->top;
      for (int row = 0; row < img->height; ++row) {
        for (int col = 0; col < img->width; ++col) {
          const auto i = static_cast<std::size_t>(row) * img->width + col;
          if (img->colour) {
            const auto* p = img->pixels.data() + i * 4;  // BGRA, premultiplied by FreeType
            const std::uint8_t a = p[3];
            // Undoes the premultiplication, since the planes and the blending use straight colour:
            // value 64 at alpha 128 becomes 127. Alpha 0 is caught before the division.
            auto un = [&](std::uint8_t c) { return a == 0 ? std::uint8_t{0} : static_cast<std::uint8_t>(std::min(255, c * 255 / a)); };
            planes.sink(gx + col, gy + row, un(p[2]), un(p[1]), un(p[0]), a);
          } else if (img->pixels[i] != 0) {
            planes.sink(gx + col, gy + row, 255, 255, 255, img->pixels[i]);
          }
        }
      }
    }
  }

  // The outlined shape: the coverage grown by the outline's radius.
  std::vector<float> mask = planes.coverage;
  if (style.outline) {
    const float size = std::max(style.outline_width, 0.0F);
    const int r = static_cast<int>(std::ceil(size));
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        float best = 0;
        // Looks at every pixel in a square of side 2r + 1, so the cost grows with the square of
        // the outline width.
        for (int j = -r; j <= r; ++j) {
          for (int i = -r; i <= r; ++i) {
            const int sx = x + i;
            const int sy = y + j;
            if (sx < 0 || sy < 0 || sx >= width || sy >= height) continue;
            // The weight fades over one pixel at the rim for a smooth edge. For width 2, a pixel
            // at distance 1 counts fully and one at distance 2 counts half.
            const float w = std::clamp(size + 0.5F - std::sqrt(static_cast<float>(i * i + j * j)), 0.0F, 1.0F);
            if (w > 0) best = std::max(best, w * planes.coverage[static_cast<std::size_t>(sy) * width + sx]);
          }
        }
        mask[static_cast<std::size_t>(y) * width + x] = best;
      }
    }
  }

  const Rgba background = colour_of(style.background_color);
  const Rgba shadow = colour_of(style.shadow_color);
  const Rgba outline = colour_of(style.outline_color);
  const Rgba c1 = colour_of(style.color1);
  Picture out{std::vector<std::uint8_t>(static_cast<std::size_t>(width) * height * 4), static_cast<std::uint32_t>(width),
              static_cast<std::uint32_t>(height), false};
  for (int y = 0; y < height; ++y) {
    Rgba fill = c1;
    if (style.gradient) {
      // Runs from 0 at the top of the text to 1 at its bottom, and holds those ends in the
      // margins. With the text starting at 10 and 100 high, row 60 gives 0.5, and a channel going
      // from 0 to 255 becomes 128. Alpha is mixed too.
      const float t = std::clamp((static_cast<float>(y) - y0) / std::max(text_bottom, 1.0F), 0.0F, 1.0F);
      auto mix = [&](int shift) {
        const float a = static_cast<float>((style.color1 >> shift) & 0xFF);
        const float b = static_cast<float>((style.color2 >> shift) & 0xFF);
        return std::clamp(std::round((1 - t) * a + t * b), 0.0F, 255.0F) / 255.0F;
      };
      fill = {mix(0), mix(8), mix(16), mix(24)};
    }
    for (int x = 0; x < width; ++x) {
      const auto i = static_cast<std::size_t>(y) * width + x;
      Rgba r;
      if (style.background) over(r, background, background.a);
      if (style.drop_shadow) {
        // Reads the mask at the place the shadow falls from. The mask includes the outline when
        // there is one, so the shadow has the outlined shape.
        const std::int64_t sx = x - dx;
        const std::int64_t sy = y - dy;
        const float m = sx >= 0 && sy >= 0 && sx < width && sy < height ? mask[static_cast<std::size_t>(sy) * width + sx] : 0;
        over(r, shadow, shadow.a * m);
      }
      if (style.outline) over(r, outline, outline.a * mask[i]);
      over(r, fill, fill.a * planes.fill[i]);
      const Rgba& k = planes.colour[i];
      if (k.a > 0) {
        over(r, {std::round(k.r * 255) / 255, std::round(k.g * 255) / 255, std::round(k.b * 255) / 255, k.a}, k.a);
      }
      auto* px = out.bytes.data() + i * 4;
      px[0] = to_byte(r.r);
      px[1] = to_byte(r.g);
      px[2] = to_byte(r.b);
      px[3] = to_byte(r.a);
    }
  }
  return out;
}

// Part seconds round up: 59.5 seconds left shows "1:00", and 3725 seconds shows "1:02:05". The end
// text appears when no time is given or when seconds and nanoseconds are both zero.
std::string format_countdown_text(std::string_view before, std::string_view end,
                                  std::optional<std::pair<std::uint64_t, std::uint32_t>> remaining) {
  if (!remaining) return std::string(end);
  const std::uint64_t ms = remaining->first * 1000 + remaining->second / 1'000'000;
  if (remaining->first == 0 && remaining->second == 0) return std::string(end);
  const std::uint64_t s = (ms + 999) / 1000;
  if (s > 3599) return fmt::format("{}{}:{:02}:{:02}", before, s / 3600, (s / 60) % 60, s % 60);
  return fmt::format("{}{}:{:02}", before, s / 60, s % 60);
}

// The returned function shares ownership of the renderer, keeping it alive as long as any copy of
// the function exists. A spec of another kind gives an error, and the pixels are moved, not
// copied, into the shared result.
PictureMaker text_picture_service(std::shared_ptr<TextRenderer> renderer) {
  return [renderer = std::move(renderer)](const SourceSpec& spec) -> EngineResult<RgbaPicture> {
    const auto* t = std::get_if<spec::Text>(&spec);
    if (t == nullptr) return std::unexpected(message_error("not a text source"));
    Picture p = render_text_picture(*renderer, t->text, t->style);
    return RgbaPicture{std::make_shared<const std::vector<std::uint8_t>>(std::move(p.bytes)), p.width, p.height};
  };
}

}  // namespace corvalith::ziroraraz

/*
 * Resolves engine face names to installed font files through fontconfig and draws text into 8-bit
 * coverage buffers with FreeType. FindFontFace caches each resolution under one lock, keyed by the
 * name without the leading '@' that marks vertical writing; ResolveFace tries a list of preferred
 * families, then the faces fontconfig ranks for a generic family. CFontRasterizer::SelectFont
 * loads a face at a pixel size into SImpl and must succeed before DrawText draws anything.
 * DrawText walks the UTF-8 code points, moving a pen along x and merging each glyph in by taking
 * the larger coverage; in vertical mode full-width characters get em-wide cells, some turned or
 * moved.
 */
#include "platform/fonts.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <mutex>
#include <vector>

#include "platform/leaksuppressions.h"

namespace platform {

namespace {

// ---- face resolution ----------------------------------------------------------

struct SFaceChoice {
  // For a custom choice this holds the name's own buffer, so the choice is usable only while that
  // name string lives.
  std::vector<const char*> families;  // preferred, in order
  const char* generic;                // fontconfig's generic family for the fallback
};

// Characters a face must have to count as Japanese: a kana and a kanji.
constexpr FcChar32 kJapaneseProbe[] = {0x3042, 0x6F22};

// The two full-width names map to fixed lists; any other name becomes a one-family list with a
// sans-serif fallback, written into the caller's custom, which ResolveFace tells apart by address.
const SFaceChoice& ChoiceFor(const std::string& name, SFaceChoice& custom) {
  static const SFaceChoice gothic{{"IPAGothic", "IPAexGothic", "Noto Sans Mono CJK JP", "Noto Sans CJK JP",
                                   "Source Han Sans JP", "TakaoGothic", "VL Gothic"},
                                  "monospace"};
  static const SFaceChoice mincho{
      {"IPAMincho", "IPAexMincho", "Noto Serif CJK JP", "Source Han Serif JP", "TakaoMincho"}, "serif"};
  if (name == "ＭＳ ゴシック")
    return gothic;
  if (name == "ＭＳ 明朝")
    return mincho;
  custom.families = {name.c_str()};
  custom.generic = "sans-serif";
  return custom;
}

// No charset counts as no coverage; both probe characters must be present.
bool HasJapanese(FcPattern* pattern) {
  FcCharSet* charset = nullptr;
  if (FcPatternGetCharSet(pattern, FC_CHARSET, 0, &charset) != FcResultMatch || !charset)
    return false;
  for (FcChar32 c : kJapaneseProbe)
    if (!FcCharSetHasChar(charset, c))
      return false;
  return true;
}

// Every family value of the pattern is checked, since one face can carry several family names;
// comparison ignores case.
bool HasFamily(FcPattern* pattern, const char* family) {
  FcChar8* name = nullptr;
  for (int i = 0; FcPatternGetString(pattern, FC_FAMILY, i, &name) == FcResultMatch; ++i)
    if (FcStrCmpIgnoreCase(name, reinterpret_cast<const FcChar8*>(family)) == 0)
      return true;
  return false;
}

// The strings are copied out because they belong to the pattern, which the callers destroy right
// after; a missing index means face 0, a missing family an empty string.
bool TakeFile(FcPattern* pattern, SFontFaceInfo& out) {
  FcChar8* file = nullptr;
  if (FcPatternGetString(pattern, FC_FILE, 0, &file) != FcResultMatch || !file)
    return false;
  out.file = reinterpret_cast<const char*>(file);
  int index = 0;
  out.index = FcPatternGetInteger(pattern, FC_INDEX, 0, &index) == FcResultMatch ? index : 0;
  FcChar8* family = nullptr;
  out.family = FcPatternGetString(pattern, FC_FAMILY, 0, &family) == FcResultMatch && family
                   ? reinterpret_cast<const char*>(family)
                   : std::string();
  return true;
}

// The caller owns the returned pattern; substitution has to run before FcFontMatch or FcFontSort
// see it.
FcPattern* MakePattern(FcConfig* config, const char* family) {
  FcPattern* pattern = FcPatternCreate();
  if (!pattern)
    return nullptr;
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
  FcPatternAddString(pattern, FC_LANG, reinterpret_cast<const FcChar8*>("ja"));
  FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
  FcConfigSubstitute(config, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  return pattern;
}

// The installed face of exactly this family, with Japanese coverage unless
// the family was asked for by a name of its own.
bool MatchFamily(FcConfig* config, const char* family, bool needJapanese, SFontFaceInfo& out) {
  FcPattern* pattern = MakePattern(config, family);
  if (!pattern)
    return false;
  FcResult result = FcResultNoMatch;
  // FcFontMatch returns the closest face even when its family differs, so HasFamily below rejects
  // such substitutes.
  FcPattern* match = FcFontMatch(config, pattern, &result);
  FcPatternDestroy(pattern);
  if (!match)
    return false;
  const bool ok = HasFamily(match, family) && (!needJapanese || HasJapanese(match)) && TakeFile(match, out);
  FcPatternDestroy(match);
  return ok;
}

// The first face fontconfig ranks for the generic family that has Japanese
// coverage; failing that, the first face it ranks at all.
bool MatchFallback(FcConfig* config, const char* generic, SFontFaceInfo& out) {
  FcPattern* pattern = MakePattern(config, generic);
  if (!pattern)
    return false;
  FcResult result = FcResultNoMatch;
  // Untrimmed, the set holds every face in rank order; the first loop wants Japanese coverage, the
  // second takes the first face with a file.
  FcFontSet* set = FcFontSort(config, pattern, FcFalse, nullptr, &result);
  FcPatternDestroy(pattern);
  if (!set)
    return false;
  bool ok = false;
  for (int i = 0; i < set->nfont && !ok; ++i)
    ok = HasJapanese(set->fonts[i]) && TakeFile(set->fonts[i], out);
  for (int i = 0; i < set->nfont && !ok; ++i)
    ok = TakeFile(set->fonts[i], out);
  FcFontSetDestroy(set);
  return ok;
}

std::mutex& ResolveLock() {
  static std::mutex lock;
  return lock;
}

// When LeakSuppressionsLinked() gives false the static stays null, and every resolution fails for
// the life of the process.
bool ResolveFace(const std::string& baseName, SFontFaceInfo& out) {
  // Under ResolveLock.  The configuration lives as long as the process.
  static FcConfig* config = LeakSuppressionsLinked() ? FcInitLoadConfigAndFonts() : nullptr;
  if (!config)
    return false;
  SFaceChoice custom;
  const SFaceChoice& choice = ChoiceFor(baseName, custom);
  // The fixed lists for the two MS names demand Japanese coverage; a name given by the caller is
  // taken as found.
  const bool ownName = &choice == &custom;
  for (const char* family : choice.families)
    if (MatchFamily(config, family, !ownName, out))
      return true;
  // A failed fallback returns false, and FindFontFace then caches nothing, so the name is resolved
  // again next time.
  out.fallback = true;
  return MatchFallback(config, choice.generic, out);
}

// ---- UTF-8 ------------------------------------------------------------------------

// The next code point; a malformed sequence yields U+FFFD for its first byte.
char32_t NextCodePoint(std::string_view text, size_t& at) {
  // The caller must keep at below text.size(). Example: "あ" is E3 81 82; E3 gives extra 2 and cp =
  // 3, then 3<<6|1 = 0xC1, then 0xC1<<6|2 = 0x3042, and at moves by 3.
  const auto byte = [&](size_t i) { return static_cast<uint8_t>(text[i]); };
  const uint8_t lead = byte(at);
  const int extra = lead < 0x80             ? 0
                    : (lead & 0xE0) == 0xC0 ? 1
                    : (lead & 0xF0) == 0xE0 ? 2
                    : (lead & 0xF8) == 0xF0 ? 3
                                            : -1;
  if (extra == 0) {
    ++at;
    return lead;
  }
  // Too few bytes left for the continuation bytes: with extra 2 and only two bytes from at, the
  // lead byte alone is consumed.
  if (extra < 0 || text.size() - at <= static_cast<size_t>(extra)) {
    ++at;
    return 0xFFFD;
  }
  char32_t cp = lead & (0x3F >> extra);
  for (int i = 1; i <= extra; ++i) {
    if ((byte(at + static_cast<size_t>(i)) & 0xC0) != 0x80) {
      ++at;
      return 0xFFFD;
    }
    cp = (cp << 6) | (byte(at + static_cast<size_t>(i)) & 0x3F);
  }
  at += static_cast<size_t>(extra) + 1;
  return cp;
}

// ---- vertical-writing forms --------------------------------------------------------

enum class EVerticalForm { kUpright, kTurned, kUpperRight, kSmallKana };

// Characters drawn a quarter turn clockwise in vertical cells.
constexpr char32_t kTurned[] = {
    0x2010, 0x2014, 0x2015, 0x2025, 0x2026,                  // ‐ — ― ‥ …
    0x3008, 0x3009, 0x300A, 0x300B, 0x300C, 0x300D, 0x300E,  // 〈〉《》「」『
    0x300F, 0x3010, 0x3011, 0x3014, 0x3015, 0x3016, 0x3017,  // 』【】〔〕〖〗
    0x3018, 0x3019, 0x301A, 0x301B, 0x301C, 0x30FC,          // 〘〙〚〛〜ー
    0xFF08, 0xFF09, 0xFF0D, 0xFF1C, 0xFF1D, 0xFF1E,          // （）－＜＝＞
    0xFF3B, 0xFF3D, 0xFF5B, 0xFF5D, 0xFF5E,                  // ［］｛｝～
};
constexpr char32_t kUpperRight[] = {0x3001, 0x3002, 0xFF0C, 0xFF0E};  // 、。，．
constexpr char32_t kSmallKana[] = {
    0x3041, 0x3043, 0x3045, 0x3047, 0x3049, 0x3063, 0x3083, 0x3085, 0x3087, 0x308E, 0x3095, 0x3096,  // ぁ…ゖ
    0x30A1, 0x30A3, 0x30A5, 0x30A7, 0x30A9, 0x30C3, 0x30E3, 0x30E5, 0x30E7, 0x30EE, 0x30F5, 0x30F6,  // ァ…ヶ
};

template <size_t N>
bool Contains(const char32_t (&table)[N], char32_t cp) {
  return std::find(std::begin(table), std::end(table), cp) != std::end(table);
}

EVerticalForm VerticalFormOf(char32_t cp) {
  if (Contains(kTurned, cp))
    return EVerticalForm::kTurned;
  if (Contains(kUpperRight, cp))
    return EVerticalForm::kUpperRight;
  if (Contains(kSmallKana, cp))
    return EVerticalForm::kSmallKana;
  return EVerticalForm::kUpright;
}

// ASCII and the half-width katakana block stay horizontal even in vertical text.
bool IsHalfWidth(char32_t cp) { return cp < 0x80 || (cp >= 0xFF61 && cp <= 0xFF9F); }

// FreeType 26.6 fixed point, rounded half up: 416 (6.5 px) becomes 448 >> 6 = 7.
int RoundPixels(FT_Pos value) { return static_cast<int>((value + 32) >> 6); }

// Each covered pixel of the view takes the larger of the two values.
void BlitMax(const SCoverageView& view, const uint8_t* src, int width, int height, int pitch, int x0, int y0) {
  const int left = std::max(0, -x0);
  const int right = std::min(width, view.width - x0);
  const int top = std::max(0, -y0);
  const int bottom = std::min(height, view.height - y0);
  for (int y = top; y < bottom; ++y) {
    const uint8_t* s = src + static_cast<ptrdiff_t>(y) * pitch;
    uint8_t* d = view.pixels + static_cast<ptrdiff_t>(y + y0) * view.pitch + x0;
    for (int x = left; x < right; ++x)
      d[x] = std::max(d[x], s[x]);
  }
}

// Only 8-bit gray bitmaps are drawn; others, and empty ones, are skipped silently.
void BlitBitmap(const SCoverageView& view, const FT_Bitmap& bitmap, int x0, int y0) {
  if (bitmap.pixel_mode != FT_PIXEL_MODE_GRAY || !bitmap.buffer || bitmap.rows == 0 || bitmap.width == 0)
    return;
  const uint8_t* first = bitmap.buffer;
  // With a negative pitch the buffer begins at the bottom row, so the pointer moves to the top row
  // and adding pitch still steps down.
  if (bitmap.pitch < 0)
    first -= static_cast<ptrdiff_t>(bitmap.pitch) * (static_cast<ptrdiff_t>(bitmap.rows) - 1);
  BlitMax(view, first, static_cast<int>(bitmap.width), static_cast<int>(bitmap.rows), bitmap.pitch, x0, y0);
}

// Without embedded bitmaps every glyph comes from its outline and renders to the gray mode
// BlitBitmap accepts.
constexpr FT_Int32 kLoadFlags = FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP;

}  // namespace

// "@X" and "X" share one cache entry; only the returned copy carries the vertical flag. The lock
// also serialises the fontconfig calls in ResolveFace.
bool FindFontFace(const std::string& faceName, SFontFaceInfo& out) {
  const bool vertical = !faceName.empty() && faceName[0] == '@';
  const std::string baseName = vertical ? faceName.substr(1) : faceName;
  std::lock_guard lock(ResolveLock());
  static std::map<std::string, SFontFaceInfo> resolved;
  auto found = resolved.find(baseName);
  if (found == resolved.end()) {
    SFontFaceInfo info;
    if (!ResolveFace(baseName, info))
      return false;
    found = resolved.emplace(baseName, info).first;
  }
  out = found->second;
  out.vertical = vertical;
  return true;
}

// ---- the rasterizer -----------------------------------------------------------------

struct CFontRasterizer::SImpl {
  FT_Library library = nullptr;
  FT_Face face = nullptr;
  SFontFaceInfo info;
  std::string faceName;
  int em = 0;
  int baseline = 0;
  // Reused between characters so its allocation persists; DrawVertical zeroes it first because
  // BlitMax only raises values.
  std::vector<uint8_t> scratch;  // em x em, for the moved and turned forms

  ~SImpl() {
    if (face)
      FT_Done_Face(face);
    if (library)
      FT_Done_FreeType(library);
  }

  // The library and info stay; clearing faceName and em makes the next SelectFont load again.
  void DropFace() {
    if (face)
      FT_Done_Face(face);
    face = nullptr;
    faceName.clear();
    em = 0;
  }

  // The glyph of one character rendered as coverage; null when the face
  // lacks it or FreeType fails.
  FT_GlyphSlot Render(char32_t cp, FT_Int32 extraFlags) {
    // Index 0 is FreeType's missing glyph. The returned slot is the face's own and is overwritten
    // by the next Render.
    const FT_UInt index = FT_Get_Char_Index(face, cp);
    if (index == 0 || FT_Load_Glyph(face, index, kLoadFlags | extraFlags) != 0)
      return nullptr;
    if (FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL) != 0)
      return nullptr;
    return face->glyph;
  }

  // Draws a horizontal-form glyph with its pen at (penX, baseline); the pen
  // advance in pixels, or -1 when the glyph was not there.
  int DrawHorizontal(const SCoverageView& view, char32_t cp, int penX) {
    FT_GlyphSlot slot = Render(cp, 0);
    if (!slot)
      return -1;
    // bitmap_top is the height of the top row above the baseline, so the row is baseline minus it.
    BlitBitmap(view, slot->bitmap, penX + slot->bitmap_left, baseline - slot->bitmap_top);
    return RoundPixels(slot->advance.x);
  }

  void DrawVertical(const SCoverageView& view, char32_t cp, int penX) {
    const EVerticalForm form = VerticalFormOf(cp);
    if (form == EVerticalForm::kUpright) {
      // The vertical origin is the top of the cell's centre line.
      FT_GlyphSlot slot = Render(cp, FT_LOAD_VERTICAL_LAYOUT);
      // vertBearingX is measured from the cell's centre line, hence the em/2; vertBearingY places
      // the top below row 0.
      if (slot)
        BlitBitmap(view, slot->bitmap, penX + em / 2 + RoundPixels(slot->metrics.vertBearingX),
                   RoundPixels(slot->metrics.vertBearingY));
      return;
    }
    // The other forms start from the horizontal glyph in an em square.
    scratch.assign(static_cast<size_t>(em) * static_cast<size_t>(em), 0);
    const SCoverageView square{scratch.data(), em, em, em};
    if (DrawHorizontal(square, cp, 0) < 0)
      return;
    if (form == EVerticalForm::kTurned) {
      // A quarter turn clockwise about the square's centre.
      std::vector<uint8_t> turned(scratch.size(), 0);
      // Pixel (x, y) goes to column em-1-y of row x; with em 4, the top-left pixel ends top-right.
      for (int y = 0; y < em; ++y)
        for (int x = 0; x < em; ++x)
          turned[static_cast<size_t>(x) * static_cast<size_t>(em) + static_cast<size_t>(em - 1 - y)] =
              scratch[static_cast<size_t>(y) * static_cast<size_t>(em) + static_cast<size_t>(x)];
      BlitMax(view, turned.data(), em, em, em, penX, 0);
      return;
    }
    // Small kana move right and up by an eighth of the em: 4 pixels each at em 32.
    int dx = em / 8;
    int dy = -em / 8;
    if (form == EVerticalForm::kUpperRight) {
      // The ink box mirrored through the square's centre, the shape kept.
      int left = em, right = 0, top = em, bottom = 0;
      for (int y = 0; y < em; ++y)
        for (int x = 0; x < em; ++x)
          if (scratch[static_cast<size_t>(y) * static_cast<size_t>(em) + static_cast<size_t>(x)] != 0) {
            left = std::min(left, x);
            right = std::max(right, x + 1);
            top = std::min(top, y);
            bottom = std::max(bottom, y + 1);
          }
      // A character without ink draws nothing.
      if (right <= left)
        return;
      // Example at em 32: ink at x 2 to 9 and y 24 to 31 gives dx = 32-10-2 = 20 and dy = 32-32-24
      // = -24, so the ink lands at x 22 to 31, y 0 to 7.
      dx = (em - right) - left;
      dy = (em - bottom) - top;
    }
    BlitMax(view, scratch.data(), em, em, em, penX + dx, dy);
  }
};

CFontRasterizer::CFontRasterizer() : m_impl(std::make_unique<SImpl>()) {}
CFontRasterizer::~CFontRasterizer() = default;

bool CFontRasterizer::HasFont() const { return m_impl->face != nullptr; }
const SFontFaceInfo& CFontRasterizer::Face() const { return m_impl->info; }

// A size out of range, or any failure below, leaves no face, and DrawText then refuses.
bool CFontRasterizer::SelectFont(const std::string& faceName, int emPixels) {
  SImpl& s = *m_impl;
  if (emPixels < 1 || emPixels > kMaxEmPixels) {
    s.DropFace();
    return false;
  }
  // Same name and size: nothing to reload.
  if (s.face && s.faceName == faceName && s.em == emPixels)
    return true;
  SFontFaceInfo info;
  if (!FindFontFace(faceName, info)) {
    s.DropFace();
    return false;
  }
  if (!s.library && FT_Init_FreeType(&s.library) != 0) {
    s.library = nullptr;
    s.DropFace();
    return false;
  }
  // A face is reused when file and index match, as for "@X" after "X"; only the pixel size is set
  // again.
  if (!s.face || info.file != s.info.file || info.index != s.info.index) {
    s.DropFace();
    if (FT_New_Face(s.library, info.file.c_str(), info.index, &s.face) != 0) {
      s.face = nullptr;
      return false;
    }
    FT_Select_Charmap(s.face, FT_ENCODING_UNICODE);
  }
  if (FT_Set_Pixel_Sizes(s.face, 0, static_cast<FT_UInt>(emPixels)) != 0) {
    s.DropFace();
    return false;
  }
  const long ascent = s.face->ascender;
  const long span = static_cast<long>(s.face->ascender) - s.face->descender;
  // The baseline splits the em as the ascender splits ascender minus descender: ascender 880,
  // descender -120 at em 32 gives 32*880/1000 = 28.16, row 28; a face without these metrics falls
  // back to 7/8, 28 at em 32.
  s.baseline = span > 0 ? static_cast<int>(std::lround(static_cast<double>(emPixels) * static_cast<double>(ascent) /
                                                       static_cast<double>(span)))
                        : emPixels * 7 / 8;
  s.info = info;
  s.faceName = faceName;
  s.em = emPixels;
  return true;
}

bool CFontRasterizer::DrawText(const SCoverageView& view, std::string_view utf8) {
  SImpl& s = *m_impl;
  // The pitch must cover a row, since BlitMax indexes rows by pitch.
  if (!s.face || !view.pixels || view.width < 1 || view.height < 1 || view.pitch < view.width)
    return false;
  int penX = 0;
  // Drawing stops once the pen reaches the view's width; the rest of the text is dropped.
  for (size_t at = 0; at < utf8.size() && penX < view.width;) {
    const char32_t cp = NextCodePoint(utf8, at);
    const bool halfWidth = IsHalfWidth(cp);
    if (s.info.vertical && !halfWidth) {
      s.DrawVertical(view, cp, penX);
      penX += s.em;
      continue;
    }
    const int advance = s.DrawHorizontal(view, cp, penX);
    // A missing glyph still advances, half an em for half-width characters and a full em
    // otherwise, so later characters keep their places.
    penX += advance >= 0 ? advance : halfWidth ? s.em / 2 : s.em;
  }
  return true;
}

}  // namespace platform

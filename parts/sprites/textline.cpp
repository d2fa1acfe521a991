/*
 * Lays out one text segment, with optional ruby, as a row of sprite holders, one per character,
 * each showing a rectangle of a shared glyph page; runs of dashes become joined bar pieces and
 * highlight rectangles are drawn before the glyphs. A CTextBuildContext shared by a layout caches
 * glyph surfaces per text property, budgets characters and pixels, and, while a layout is open,
 * collects segments whose glyphs wait so FinishLayout can pack them all onto one set of pages, or
 * reuse pages kept from an earlier layout when every distinct glyph is found there. Process-wide
 * caches of dash pieces and glyph pages sit behind a mutex and drop entries of an older
 * glyph-source generation. SetText builds the holders; DrawText and DrawRuby place them each
 * frame, skipping a holder whose placement is bit for bit unchanged.
 */
#include "parts/sprites/textline.h"

#include <algorithm>
#include <bit>
#include <limits>
#include <mutex>
#include <optional>
#include <unordered_map>

#include "base/debugoutput.h"
#include "base/path.h"
#include "base/sjis.h"
#include "graphics/sprites/sprite.h"
#include "media/surface/graphcomponent.h"
#include "media/surface/surfacefactory.h"
#include "parts/core/surfacepack.h"
#include "parts/surface/drawstate.h"
#include "parts/surface/glyphsource.h"
#include "parts/surface/projection.h"
#include "parts/surface/spritesurface.h"

namespace partsengine {

namespace {

bool IsDash(const std::string& character) {
  // Only a two-byte character equal to the kDashLead, kDashTrail pair counts; single-byte
  // characters never do.
  return character.size() == 2 && character[0] == kDashLead && character[1] == kDashTrail;
}

// Clamps to the int32 range: 3e9 gives INT32_MAX.
int32_t SaturateLine(int64_t value) {
  return static_cast<int32_t>(
      std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

// The glyph pages kept from earlier layouts (below).
std::shared_ptr<const CSurfacePackList> FindKeptGlyphPages(const std::vector<ISurface*>& surfaces);
// Declared ahead because FinishLayout uses them before the cache class below is defined.
void KeepGlyphPages(const std::shared_ptr<const CSurfacePackList>& packs);

// A character as a number: its bytes and its length.
uint32_t CharacterKey(const std::string& character) {
  // The length goes in bits 16 and up, the first byte in bits 0-7 and the second in bits 8-15:
  // one-byte 0x41 gives 0x10041, the pair 0x81 0x40 gives 0x24081. SplitTextCharacters yields only
  // one- or two-byte characters, so each gets a distinct key.
  uint32_t key = static_cast<uint32_t>(character.size()) << 16;
  for (size_t i = 0; i < character.size() && i < 2; ++i)
    key |= uint32_t{static_cast<uint8_t>(character[i])} << (8 * i);
  return key;
}

}  // namespace

// ===========================================================================
// The layout's shared fetches and budget
// ===========================================================================

struct CTextBuildContext::SFetched {
  // The property these surfaces were made with; FetchedFor matches on it.
  textsurface::CTextSurfaceProperty property;
  // Character key to surface; a null surface from the glyph source is stored too, so a failing
  // character is not asked for again.
  std::unordered_map<uint32_t, common::CInterfacePtr<ISurface>> surfaces;
};

CTextBuildContext::CTextBuildContext() = default;
CTextBuildContext::~CTextBuildContext() = default;

// FinishLayout runs first so segments still waiting get placed before the fetched surfaces and the
// budget are cleared; clearing m_refused lets the next overflow print its message again.
void CTextBuildContext::Reset() {
  FinishLayout();
  m_fetched.clear();
  m_characters = 0;
  m_pixels = 0;
  m_refused = false;
}

// Linear search with move to front: a hit is rotated to the front, e.g. [A, B, C] looking up C
// becomes [C, A, B], and a miss is inserted at the front, so recently used properties are found
// first.
CTextBuildContext::SFetched& CTextBuildContext::FetchedFor(const textsurface::CTextSurfaceProperty& property) {
  auto found = std::find_if(m_fetched.begin(), m_fetched.end(),
                            [&](const std::unique_ptr<SFetched>& f) { return f->property == property; });
  if (found == m_fetched.end()) {
    auto fetched = std::make_unique<SFetched>();
    fetched->property = property;
    m_fetched.insert(m_fetched.begin(), std::move(fetched));
    found = m_fetched.begin();
  } else if (found != m_fetched.begin()) {
    std::rotate(m_fetched.begin(), found, found + 1);
    found = m_fetched.begin();
  }
  return **found;
}

// Returns the cached surface for the character, or makes one and caches it; the raw pointer stays
// valid while the map entry does.
ISurface* CTextBuildContext::FetchFrom(SFetched& fetched, const std::string& character) {
  auto& surfaces = fetched.surfaces;
  const uint32_t key = CharacterKey(character);
  auto known = surfaces.find(key);
  if (known != surfaces.end())
    return known->second.Get();
  return surfaces.emplace(key, GetGlyphSource().MakeTextSurface(fetched.property, character))
      .first->second.Get();
}

common::CInterfacePtr<ISurface> CTextBuildContext::Fetch(const textsurface::CTextSurfaceProperty& property,
                                                         const std::string& character) {
  return common::CInterfacePtr<ISurface>(FetchFrom(FetchedFor(property), character));
}

void CTextBuildContext::FetchEach(const textsurface::CTextSurfaceProperty& property,
                                  const std::vector<std::string>& characters, std::vector<ISurface*>& surfaces) {
  // An empty list returns before FetchedFor, so no entry is created or moved to the front;
  // otherwise surfaces are appended, not replaced.
  if (characters.empty())
    return;
  SFetched& fetched = FetchedFor(property);
  for (const std::string& character : characters)
    surfaces.push_back(FetchFrom(fetched, character));
}

// Any earlier layout is finished first, so waiting segments never span two layouts.
void CTextBuildContext::BeginLayout() {
  FinishLayout();
  m_layoutOpen = true;
}

// Clearing the flag first means segments built from here on place their glyphs at once.
void CTextBuildContext::FinishLayout() {
  m_layoutOpen = false;
  if (m_waiting.empty())
    return;
  std::vector<CTextLineSprite*> waiting;
  // Swapped out so the context's list is empty while the segments are placed.
  waiting.swap(m_waiting);
  std::vector<ISurface*> all;
  for (const CTextLineSprite* segment : waiting)
    segment->CollectWaitingSurfaces(all);
  // Every waiting glyph of every segment, without duplicates, is what a page set must hold.
  const std::vector<ISurface*> surfaces = CollectGlyphSurfaces(all);
  std::shared_ptr<const CSurfacePackList> packs = FindKeptGlyphPages(surfaces);
  // No kept page set holds all of them, so a new one is built and, if the build succeeds, kept for
  // later layouts; on failure packs stays null and each segment builds pages of its own.
  if (!packs) {
    const common::CInterfacePtr<ISurfaceFactory> factory = surfacefactory::GetSurfaceFactory();
    common::CInterfacePtr<IGraph> graph;
    graph::AssignGlobalGraph(graph);
    auto made = std::make_shared<CSurfacePackList>(kGlyphPageSize);
    if (made->Build(surfaces, factory.Get(), graph.Get())) {
      packs = made;
      KeepGlyphPages(packs);
    }
  }
  for (CTextLineSprite* segment : waiting)
    segment->PlaceWaitingGlyphs(packs.get());
}

// A segment is listed once even if it calls in twice during one layout.
void CTextBuildContext::AddWaitingSegment(CTextLineSprite* segment) {
  if (std::find(m_waiting.begin(), m_waiting.end(), segment) == m_waiting.end())
    m_waiting.push_back(segment);
}

void CTextBuildContext::ForgetWaitingSegment(CTextLineSprite* segment) { std::erase(m_waiting, segment); }

bool CTextBuildContext::TakeCharacters(int64_t count) {
  // Compared with what remains instead of adding, so m_characters + count cannot overflow: with 10
  // remaining, a count of 11 is refused and nothing is taken.
  if (count > kMaxCharacters - m_characters) {
    Refuse();
    return false;
  }
  m_characters += count;
  return true;
}

bool CTextBuildContext::TakePixels(int64_t count) {
  // The same remaining-budget test as TakeCharacters, for pixels.
  if (count > kMaxPixels - m_pixels) {
    Refuse();
    return false;
  }
  m_pixels += count;
  return true;
}

namespace {

// The dash bar pieces kept for every text sprite, oldest first: a look's
// three pieces, a few looks over (the text and its ruby, a tag's colour).
class CKeptDashPieces {
public:
  // At most this many pieces; the oldest is dropped to make room.
  static constexpr size_t kPieces = 12;
  // Larger pieces (of very large type) are made again each time.
  static constexpr int64_t kMaxPixels = 65536;

  // A piece matches only with the same glyph source object and generation, kind, size and
  // property; the surface pointer is copied while the lock is held.
  common::CInterfacePtr<ISurface> Find(const textsurface::CTextSurfaceProperty& property, int32_t width,
                                       int32_t height, int kind) {
    const IGlyphSource* source = &GetGlyphSource();
    const uint64_t generation = GetGlyphSourceGeneration();
    std::lock_guard lock(m_lock);
    for (const SPiece& piece : m_pieces)
      if (piece.source == source && piece.generation == generation && piece.kind == kind && piece.width == width &&
          piece.height == height && piece.property == property)
        return piece.surface;
    return {};
  }

  void Keep(const textsurface::CTextSurfaceProperty& property, int32_t width, int32_t height, int kind,
            const common::CInterfacePtr<ISurface>& surface) {
    // Null surfaces and pieces over kMaxPixels are not kept: 256 x 256 = 65536 is kept, 300 x 300
    // = 90000 is not.
    if (surface.IsNull() || int64_t{width} * height > kMaxPixels)
      return;
    // Built before taking the lock, so the glyph-source calls run outside it.
    SPiece piece{&GetGlyphSource(), GetGlyphSourceGeneration(), property, width, height, kind, surface};
    std::lock_guard lock(m_lock);
    // Pieces of a source no longer in use are never found again.
    std::erase_if(m_pieces, [&](const SPiece& p) { return p.generation != piece.generation; });
    // At capacity the oldest piece, at the front, goes before the new one is appended, so the list
    // never exceeds kPieces.
    if (m_pieces.size() >= kPieces)
      m_pieces.erase(m_pieces.begin());
    m_pieces.push_back(std::move(piece));
  }

private:
  // One kept piece and everything that must match for it to be reused.
  struct SPiece {
    const IGlyphSource* source = nullptr;  // the pieces are cut from its bars
    uint64_t generation = 0;
    textsurface::CTextSurfaceProperty property;
    int32_t width = 0;
    int32_t height = 0;
    int kind = 0;
    common::CInterfacePtr<ISurface> surface;
  };

  std::mutex m_lock;
  std::vector<SPiece> m_pieces;
};

// Never destroyed: its surfaces may outlive the components at exit.
CKeptDashPieces& KeptDashPieces() {
  static CKeptDashPieces* pieces = new CKeptDashPieces();
  return *pieces;
}

// The glyph pages of the last few layouts, of every text sprite, most
// recently used first.  A layout whose distinct glyphs all lie on a kept
// page shows that page instead of copying them again: a page never changes
// once made, and a text shown again (a screen made anew, a second sprite
// with the same text) is common.  A kept page holds its glyph surfaces, so
// a glyph found there by identity is the very picture that was copied.
class CKeptGlyphPages {
public:

  // Only page sets of the current generation qualify, and only when every surface is found on
  // them; a hit is moved to the front. An empty list matches the first current set, since all_of
  // over nothing is true.
  std::shared_ptr<const CSurfacePackList> Find(const std::vector<ISurface*>& surfaces) {
    const uint64_t generation = GetGlyphSourceGeneration();
    std::lock_guard lock(m_lock);
    for (auto it = m_pages.begin(); it != m_pages.end(); ++it) {
      if (it->generation != generation)
        continue;
      // Outputs of Find that only the test needs; the position is not used.
      ISurface* atlas = nullptr;
      common::CPoint position;
      if (!std::all_of(surfaces.begin(), surfaces.end(),
                       [&](ISurface* surface) { return it->packs->Find(surface, atlas, position); }))
        continue;
      std::rotate(m_pages.begin(), it, it + 1);
      return m_pages.front().packs;
    }
    return nullptr;
  }

  void Keep(const std::shared_ptr<const CSurfacePackList>& packs) {
    // A page set's size is the sum of pitch times height over its atlases; a set larger than the
    // whole budget is not kept at all.
    int64_t bytes = 0;
    for (const auto& pack : packs->GetPacks())
      if (ISurface* atlas = pack->GetAtlas())
        bytes += int64_t{atlas->GetPitch()} * atlas->GetHeight();
    if (bytes > kMaxKeptGlyphPageBytes)
      return;
    const uint64_t generation = GetGlyphSourceGeneration();
    // Declared before the lock guard, so it is destroyed after the lock is released and the page
    // lists are freed outside the lock.
    std::vector<SPages> dropped;  // released outside the lock
    std::lock_guard lock(m_lock);
    // Page sets of an older generation are dropped first; Find would never match them.
    for (auto it = m_pages.begin(); it != m_pages.end();) {
      if (it->generation != generation) {
        m_bytes -= it->bytes;
        dropped.push_back(std::move(*it));
        it = m_pages.erase(it);
      } else {
        ++it;
      }
    }
    // The new set goes in front as the most recent.
    m_pages.insert(m_pages.begin(), SPages{generation, bytes, packs});
    m_bytes += bytes;
    // Trims from the back, the least recently used, until both the count and the byte limits hold.
    while (m_pages.size() > kKeptGlyphLayouts || m_bytes > kMaxKeptGlyphPageBytes) {
      m_bytes -= m_pages.back().bytes;
      dropped.push_back(std::move(m_pages.back()));
      m_pages.pop_back();
    }
  }

  // The pages are swapped into a local declared before the lock, so they are released after
  // unlocking.
  void Clear() {
    std::vector<SPages> dropped;
    std::lock_guard lock(m_lock);
    dropped.swap(m_pages);
    m_bytes = 0;
  }

  size_t Count() {
    std::lock_guard lock(m_lock);
    return m_pages.size();
  }

private:
  struct SPages {
    uint64_t generation = 0;
    int64_t bytes = 0;
    std::shared_ptr<const CSurfacePackList> packs;
  };

  std::mutex m_lock;
  std::vector<SPages> m_pages;
  // The running total of the kept sets' bytes; Keep and Clear keep it equal to the sum over
  // m_pages.
  int64_t m_bytes = 0;
};

// Never destroyed, as the dash pieces.
CKeptGlyphPages& KeptGlyphPages() {
  static CKeptGlyphPages* pages = new CKeptGlyphPages();
  return *pages;
}

std::shared_ptr<const CSurfacePackList> FindKeptGlyphPages(const std::vector<ISurface*>& surfaces) {
  return KeptGlyphPages().Find(surfaces);
}

void KeepGlyphPages(const std::shared_ptr<const CSurfacePackList>& packs) { KeptGlyphPages().Keep(packs); }

}  // namespace

// Drops every kept page set; the next layout builds anew.
void ReleaseKeptGlyphPages() { KeptGlyphPages().Clear(); }

size_t CountKeptGlyphPages() { return KeptGlyphPages().Count(); }

// Const because the dash-piece cache is process-wide, not part of the context.
common::CInterfacePtr<ISurface> CTextBuildContext::FindDashPiece(const textsurface::CTextSurfaceProperty& property,
                                                                 int32_t width, int32_t height, int kind) const {
  return KeptDashPieces().Find(property, width, height, kind);
}

void CTextBuildContext::KeepDashPiece(const textsurface::CTextSurfaceProperty& property, int32_t width,
                                      int32_t height, int kind, const common::CInterfacePtr<ISurface>& surface) {
  KeptDashPieces().Keep(property, width, height, kind, surface);
}

// Tests without taking: negative counts fail, and nothing is refused or printed.
bool CTextBuildContext::CanTake(int64_t characters, int64_t pixels) const {
  return characters >= 0 && pixels >= 0 && characters <= kMaxCharacters - m_characters &&
         pixels <= kMaxPixels - m_pixels;
}

// Prints once; later refusals stay silent until Reset clears the flag.
void CTextBuildContext::Refuse() {
  if (m_refused)
    return;
  m_refused = true;
  DebugPrint(SJIS("テキストが大きすぎるため、一部の文字を表示しません\n"));
}

// ===========================================================================
// Shared pieces of the layout
// ===========================================================================

std::vector<std::string> SplitTextCharacters(const std::string& text) {
  // Line breaks are dropped; a lead byte with a following byte forms one two-byte character, even
  // when that byte is a line break, and a lead byte at the very end stands alone.
  std::vector<std::string> characters;
  characters.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    if (text[i] == '\n') {
      ++i;
    } else if (common::IsSJISLeadByte(text[i]) && i + 1 < text.size()) {
      characters.emplace_back(text, i, 2);
      i += 2;
    } else {
      characters.emplace_back(1, text[i]);
      ++i;
    }
  }
  return characters;
}

int32_t CountTextCharacters(const std::string& text) {
  int64_t count = 0;
  // Steps through the text as SplitTextCharacters does, counting without building strings, so the
  // count equals its size, saturated to int32.
  for (size_t i = 0; i < text.size();) {
    if (text[i] != '\n')
      ++count;
    i += common::IsSJISLeadByte(text[i]) && i + 1 < text.size() ? 2 : 1;
  }
  return SaturateLine(count);
}

// With a context the surfaces are borrowed from its cache and list.held stays empty; without one
// each surface is held in list.held, so the raw pointers stay valid as long as the list, and
// repeated characters each get a surface of their own.
SGlyphList MakeGlyphList(const std::vector<std::string>& characters, const textsurface::CTextSurfaceProperty& property,
                         CTextBuildContext* context) {
  SGlyphList list;
  list.surfaces.reserve(characters.size());
  if (context != nullptr) {
    context->FetchEach(property, characters, list.surfaces);
    return list;
  }
  list.held.reserve(characters.size());
  for (const std::string& character : characters) {
    list.held.push_back(GetGlyphSource().MakeTextSurface(property, character));
    list.surfaces.push_back(list.held.back().Get());
  }
  return list;
}

// Removes nulls and repeated surfaces by identity, keeping first-seen order.
std::vector<ISurface*> CollectGlyphSurfaces(const std::vector<ISurface*>& glyphs) {
  std::vector<ISurface*> surfaces;
  // A segment's few characters are checked against those kept so far; a
  // long one goes through a set.
  constexpr size_t kScanned = 32;
  // Up to 32 glyphs a quadratic scan is cheap enough.
  if (glyphs.size() <= kScanned) {
    surfaces.reserve(glyphs.size());
    for (ISurface* surface : glyphs) {
      if (surface != nullptr && std::none_of(surfaces.begin(), surfaces.end(), [surface](const auto& kept) {
            return kept == surface;
          }))
        surfaces.emplace_back(surface);
    }
    return surfaces;
  }
  // Open addressing by identity, at most half full.
  size_t slots = 64;
  while (slots < 2 * glyphs.size())
    slots *= 2;
  // Slots double from 64 until at least twice the glyph count: 40 glyphs give 128. At most half
  // full, so the probe loop always reaches a free slot.
  std::vector<ISurface*> seen(slots, nullptr);
  const size_t mask = slots - 1;
  for (ISurface* surface : glyphs) {
    if (surface == nullptr)
      continue;
    // A multiplicative hash of the pointer's bits, shifted and masked to a slot; collisions probe
    // linearly.
    size_t slot = size_t((uint64_t(reinterpret_cast<uintptr_t>(surface)) * 0x9E3779B97F4A7C15u) >> 32) & mask;
    while (seen[slot] != nullptr && seen[slot] != surface)
      slot = (slot + 1) & mask;
    if (seen[slot] == nullptr) {
      seen[slot] = surface;
      surfaces.emplace_back(surface);
    }
  }
  return surfaces;
}

// Points the holder at the glyph's rectangle on its page, sized from the glyph surface. A null
// glyph, or one not on the pages, returns false and leaves the holder unchanged.
bool PlaceGlyph(CSpriteSurface& holder, const CSurfacePackList& packs, ISurface* surface) {
  if (surface == nullptr)
    return false;
  ISurface* page = nullptr;
  common::CPoint position;
  if (!packs.Find(surface, page, position) || page == nullptr)
    return false;
  holder.SetSurface(page);
  holder.SetArea(common::CRect(position.x, position.y, surface->GetWidth(), surface->GetHeight()));
  return true;
}

int32_t GetGlyphRowWidth(int32_t charSpacing, const SpriteSurfaceList& holders) {
  if (holders.empty())
    return 0;
  // Spacing goes between characters, not after the last: widths 10, 12 and 8 with spacing 2 give
  // 30 + 4 = 34; a negative spacing narrows the row.
  int64_t width = int64_t{charSpacing} * static_cast<int64_t>(holders.size() - 1);
  for (const auto& holder : holders)
    width += holder->GetWidth();
  return SaturateLine(width);
}

// At least the property's cell size, else the tallest holder.
int32_t GetGlyphRowHeight(const SpriteSurfaceList& holders, const textsurface::CTextSurfaceProperty& property) {
  int32_t height = property.GetCellSize();
  for (const auto& holder : holders)
    height = std::max(height, holder->GetHeight());
  return height;
}

// Fits a glyph box at (gx, gy) into the clip and returns where to draw it, which part of it to
// show, and whether it shows at all.
SGlyphClip ClipGlyphToArea(float gx, float gy, int32_t gw, int32_t gh, float dx, float dy, const common::CRect& clip) {
  SGlyphClip out;
  out.drawX = gx;
  out.drawY = gy;
  // An empty clip does no clipping: the glyph draws at its own position with the clip as its area.
  if (clip.size.width <= 0 || clip.size.height <= 0) {
    out.crop = clip;
    return out;
  }
  const float left = static_cast<float>(clip.position.x);
  const float top = static_cast<float>(clip.position.y);
  // Summed in 64 bits so position plus size cannot overflow.
  const float right = static_cast<float>(int64_t{clip.position.x} + clip.size.width);
  const float bottom = static_cast<float>(int64_t{clip.position.y} + clip.size.height);
  const float x1 = gx + static_cast<float>(gw);
  const float y1 = gy + static_cast<float>(gh);
  // No overlap at all: the holder is hidden.
  if (right <= gx || bottom <= gy || x1 <= left || y1 <= top) {
    out.visible = false;
    return out;
  }
  // Strictly inside needs no crop; a glyph touching a clip edge exactly takes the crop path.
  if (gx > left && gy > top && x1 < right && y1 < bottom) {
    out.crop = common::CRect();
  } else {
    // The crop offset is how far the glyph starts before the clip. Example: clip left 100, width
    // 50, dx 10; glyph gx 90, width 20 gives cropX 10, cropW min(60, 10) = 10, and draws at dx =
    // 10.
    const int32_t cropX = left - gx > 0.0f ? FloatToIntSaturated(left - gx) : 0;
    const int32_t cropY = top - gy > 0.0f ? FloatToIntSaturated(top - gy) : 0;
    const bool overhangsX = gx < left && x1 > right;
    const bool overhangsY = gy < top && y1 > bottom;
    const int32_t cropW = overhangsX ? clip.size.width : FloatToIntSaturated(std::min(right - gx, x1 - left));
    const int32_t cropH = overhangsY ? clip.size.height : FloatToIntSaturated(std::min(bottom - gy, y1 - top));
    out.crop = common::CRect(cropX, cropY, cropW, cropH);
  }
  // A glyph cut on the left draws at the clip's draw origin; otherwise it keeps its offset from
  // the clip edge: gx 120 with left 100 and dx 10 draws at 30.
  out.drawX = left > gx ? dx : gx - (left - dx);
  out.drawY = top > gy ? dy : gy - (top - dy);
  return out;
}

void ApplyGlyphDrawState(CSpriteSurface& holder, const SPartsDrawState& state, SPartsDrawState& scratch, float drawX,
                         float drawY, const common::CRect& crop, float fade) {
  // The transform is copied into the scratch state and translated there, so the caller's state is
  // not changed.
  scratch.transform = state.transform;
  scratch.transform.Translate(drawX, drawY, state.GetProjection());
  scratch.surfaceArea = crop;
  scratch.originMode = 1;
  scratch.alpha = GlyphAlpha(fade, state.alpha);
  holder.ApplyDrawState(scratch);
}

// The fade scales the state's alpha: fade 1 with alpha 200 gives 200, fade 0 gives 0.
int32_t GlyphAlpha(float fade, int32_t stateAlpha) {
  const int64_t faded = FloatToIntSaturated(fade * 255.0f);
  return FloatToIntSaturated(static_cast<float>(faded * stateAlpha) * (1.0f / 255.0f));
}

// A linear ramp over 200 units of elapsed time: elapsed 150 with start 100 gives 0.25. The negated
// test also sends NaN to 0.
float GlyphFade(int32_t elapsed, int64_t start) {
  const float t = static_cast<float>(int64_t{elapsed} - start) * 0.005f;
  if (!(t > 0.0f))
    return 0.0f;
  return t >= 1.0f ? 1.0f : t;
}

// ===========================================================================
// Placing holders
// ===========================================================================

class CTextLineSprite::CScratchState {
public:
  // The state is copied on the first Get only, so a draw in which no holder changed copies
  // nothing; the referenced state must outlive this object, as DrawText's and DrawRuby's argument
  // does.
  explicit CScratchState(const SPartsDrawState& state) : m_state(state) {}
  SPartsDrawState& Get() {
    if (!m_copy)
      m_copy.emplace(m_state);
    return *m_copy;
  }

private:
  const SPartsDrawState& m_state;
  std::optional<SPartsDrawState> m_copy;
};

// A new serial forgets the recorded placements, so the next draw reapplies every holder.
void CTextLineSprite::SetPlacementSerial(uint64_t serial) {
  if (serial == m_placementSerial)
    return;
  ForgetPlacements();
  m_placementSerial = serial;
}

void CTextLineSprite::ForgetPlacements() {
  m_glyphPlacements.clear();
  m_rubyPlacements.clear();
  m_highlightPlacements.clear();
}

void CTextLineSprite::PlaceHolder(CSpriteSurface& holder, SPlacement& last, const SPartsDrawState& state,
                                  CScratchState& scratch, const SGlyphClip& placed, float fade) {
  // Serial 0 turns skipping off; otherwise a holder already placed with the same visibility,
  // alpha, corners and crop is left alone.
  const int32_t alpha = GlyphAlpha(fade, state.alpha);
  // Bit for bit: the same inputs give the same corners.
  auto same = [](float a, float b) { return std::bit_cast<uint32_t>(a) == std::bit_cast<uint32_t>(b); };
  if (m_placementSerial != 0 && last.placed && last.visible == placed.visible && last.alpha == alpha &&
      same(last.drawX, placed.drawX) && same(last.drawY, placed.drawY) && last.crop == placed.crop)
    return;
  // Visibility is set only on holders that have a sprite.
  if (holder.HasSprite())
    holder.SetVisible(placed.visible);
  ApplyGlyphDrawState(holder, state, scratch.Get(), placed.drawX, placed.drawY, placed.crop, fade);
  last = SPlacement{placed.drawX, placed.drawY, placed.crop, alpha, placed.visible, true};
}

// ===========================================================================
// The segment
// ===========================================================================

CTextLineSprite::CTextLineSprite() { UpdateMeasures(); }

// Taking itself off the context's waiting list keeps FinishLayout from calling a destroyed
// segment.
CTextLineSprite::~CTextLineSprite() {
  if (!m_waiting.empty() && m_context != nullptr)
    m_context->ForgetWaitingSegment(this);
}

// An equal decoration changes nothing; a new one rebuilds every holder through Rebuild and
// measures again.
void CTextLineSprite::SetDecoration(const CTextDecoration& decoration) {
  if (decoration == m_decoration)
    return;
  m_decoration = decoration;
  Rebuild();
  UpdateMeasures();
}

void CTextLineSprite::SetRubyDecoration(const CTextDecoration& decoration) {
  if (decoration == m_rubyDecoration)
    return;
  m_rubyDecoration = decoration;
  Rebuild();
  UpdateMeasures();
}

void CTextLineSprite::SetText(const std::string& text, const std::string& ruby, bool dashJoin, int32_t charTime,
                              int32_t& cursor) {
  // Unchanged input returns at once, before anything is cleared.
  if (text == m_text && ruby == m_ruby && dashJoin == m_dashJoin && charTime == m_charTime && m_startTime == cursor)
    return;
  // Waiting entries point at holders about to be cleared, so they and the context's reference go
  // first.
  if (!m_waiting.empty()) {
    m_waiting.clear();
    if (m_context != nullptr)
      m_context->ForgetWaitingSegment(this);
  }
  m_glyphs.clear();
  m_rubyGlyphs.clear();
  ForgetPlacements();
  // A lone line break gets no holders and zero counts; the times stay as they were and the cursor
  // does not move.
  if (text.size() == 1 && text[0] == '\n') {
    m_text = text;
    m_ruby.clear();
    m_characterCount = 0;
    m_rubyCharacterCount = 0;
    UpdateMeasures();
    return;
  }
  m_builtCharacters = 0;
  m_builtPixels = 0;
  // Complete starts true only with a context; BuildGlyphs sets it false on a refusal or a failed
  // page build.
  m_buildComplete = m_context != nullptr;
  BuildGlyphs(text, m_glyphs, dashJoin, m_decoration.property);
  BuildGlyphs(ruby, m_rubyGlyphs, dashJoin, m_rubyDecoration.property);
  m_text = text;
  m_ruby = ruby;
  m_dashJoin = dashJoin;
  m_charTime = charTime;
  m_characterCount = CountTextCharacters(text);
  m_rubyCharacterCount = CountTextCharacters(ruby);
  m_startTime = cursor;
  // The segment ends when its last character has started: cursor 100, charTime 30 and 4 characters
  // give 220, which becomes the next segment's start.
  m_endTime = SaturateLine(int64_t{cursor} + int64_t{charTime} * m_characterCount);
  cursor = m_endTime;
  // Glyphs waiting for the layout's pages are measured once placed.
  if (m_waiting.empty())
    UpdateMeasures();
  else
    m_context->AddWaitingSegment(this);
}

// The text is moved out and the members cleared, so SetText's unchanged test fails and everything
// is rebuilt; starting from m_startTime keeps the timing. The clears are needed because a
// moved-from string's contents are unspecified.
void CTextLineSprite::Rebuild() {
  const std::string text = std::move(m_text);
  const std::string ruby = std::move(m_ruby);
  m_text.clear();
  m_ruby.clear();
  int32_t cursor = m_startTime;
  SetText(text, ruby, m_dashJoin, m_charTime, cursor);
}

// A failed width query gives 0; the height is the cell size. A width or height below 1 makes no
// dash pieces.
void CTextLineSprite::GetDashSize(int32_t& width, int32_t& height) const {
  const std::string dash{kDashLead, kDashTrail};
  width = 0;
  if (!GetGlyphSource().GetCharWidth(m_decoration.property, dash, width))
    width = 0;
  height = m_decoration.property.GetCellSize();
}

// A new holder inherits the segment's suspended state, so holders made while suspended stay
// suspended.
CSpriteSurface& CTextLineSprite::AddHolder(SpriteSurfaceList& target,
                                           const common::CInterfacePtr<ISurfaceFactory>& factory,
                                           const common::CInterfacePtr<IGraph>& graph) {
  target.push_back(std::make_unique<CSpriteSurface>(factory, graph));
  CSpriteSurface& holder = *target.back();
  if (m_noTexture)
    holder.SuspendTexture();
  return holder;
}

void CTextLineSprite::BuildGlyphs(const std::string& text, SpriteSurfaceList& target, bool dashJoin,
                                  const textsurface::CTextSurfaceProperty& property) {
  const std::vector<std::string> characters = SplitTextCharacters(text);
  if (characters.empty())
    return;
  if (m_context != nullptr) {
    // The character budget is taken before any surface is made; a refusal leaves this text without
    // holders.
    if (!m_context->TakeCharacters(static_cast<int64_t>(characters.size()))) {
      m_buildComplete = false;
      return;
    }
    m_builtCharacters += static_cast<int64_t>(characters.size());
  }
  const SGlyphList glyphs = MakeGlyphList(characters, property, m_context);
  const std::vector<ISurface*> surfaces = CollectGlyphSurfaces(glyphs.surfaces);
  // Fetched once for the pages and the dash holders, when there are any.
  common::CInterfacePtr<ISurfaceFactory> factory;
  common::CInterfacePtr<IGraph> graph;
  // The factory and graph are fetched at most once, and only when pages are built now or dash
  // holders are made.
  auto fetchTools = [&] {
    if (factory.IsNotNull())
      return;
    factory = surfacefactory::GetSurfaceFactory();
    graph::AssignGlobalGraph(graph);
  };
  // In an open layout the glyphs go onto the layout's pages later.
  const bool wait = m_context != nullptr && m_context->IsLayoutOpen();
  // Pages for building outside a layout; while waiting they stay empty.
  CSurfacePackList packs(kGlyphPageSize);
  if (!surfaces.empty()) {
    if (m_context != nullptr) {
      // Each glyph costs its area with a one-pixel border on every side: a 10 x 12 glyph costs 12
      // x 14 = 168.
      int64_t cells = 0;
      for (const auto& surface : surfaces)
        cells += (int64_t{surface->GetWidth()} + 2) * (int64_t{surface->GetHeight()} + 2);
      if (!m_context->TakePixels(cells)) {
        m_buildComplete = false;
        return;
      }
      m_builtPixels += cells;
    }
    // The comma operator fetches the tools just before the build, and only when not waiting.
    if (!wait && (fetchTools(), !packs.Build(surfaces, factory.Get(), graph.Get()))) {
      m_buildComplete = false;
      return;
    }
  }

  // Dash pieces of one look are alike: each kind is made once and shared.
  common::CInterfacePtr<ISurface> pieces[3];
  // Each kind is tried once per call; later holders of that kind reuse the piece, or stay blank if
  // it could not be made.
  bool tried[3] = {false, false, false};
  int32_t dashWidth = 0, dashHeight = 0;
  auto makePiece = [&](CSpriteSurface& holder, int kind) {
    holder.SetTextProperty(property);
    if (tried[kind]) {
      if (pieces[kind].IsNotNull())
        holder.SetSurface(pieces[kind].Get());
      return;
    }
    tried[kind] = true;
    // Marked tried first, so a zero-size dash is not retried for later holders.
    if (dashWidth < 1 || dashHeight < 1)
      return;
    // The bar a piece is cut from is three (a middle piece four) pieces
    // wide; the sides of a huge font can make that more than a count holds.
    const int64_t area = int64_t{dashWidth} * dashHeight;
    // A middle bar costs four piece areas, the sides three: 20 x 24 gives 1920 and 1440. An area
    // too large to multiply saturates, so TakePixels refuses instead of overflowing.
    const int64_t pixels = area > std::numeric_limits<int64_t>::max() / 4 ? std::numeric_limits<int64_t>::max() : area * (kind == 1 ? 4 : 3);
    if (m_context != nullptr) {
      if (!m_context->TakePixels(pixels)) {
        m_buildComplete = false;
        return;
      }
      m_builtPixels += pixels;
      // A piece of this look and size made before is the same picture.
      common::CInterfacePtr<ISurface> kept = m_context->FindDashPiece(property, dashWidth, dashHeight, kind);
      // A piece found in the cache is shared; the budget is still charged for it.
      if (kept.IsNotNull()) {
        holder.SetSurface(kept.Get());
        pieces[kind] = kept;
        return;
      }
    }
    // Kind 0 is the left piece, 1 a middle piece, 2 the right piece.
    const bool made = kind == 0   ? holder.CreateDashLeft(dashWidth, dashHeight)
                      : kind == 1 ? holder.CreateDashMiddle(dashWidth, dashHeight)
                                  : holder.CreateDashRight(dashWidth, dashHeight);
    if (made) {
      pieces[kind] = holder.GetTexture();
      if (m_context != nullptr)
        m_context->KeepDashPiece(property, dashWidth, dashHeight, kind, pieces[kind]);
    }
  };

  // A glyph's holder only shows its part of a page and never draws on it:
  // it goes without surface factory and pixel engine (and the references
  // to them).  Dash pieces are drawn by their holders.
  const common::CInterfacePtr<ISurfaceFactory> noFactory;
  const common::CInterfacePtr<IGraph> noGraph;
  const size_t count = characters.size();
  target.reserve(target.size() + count);
  // A run of two or more dashes becomes left, middles, right: four dashes give left, two middles
  // and right. A single dash stays an ordinary glyph.
  for (size_t i = 0; i < count;) {
    if (dashJoin && IsDash(characters[i])) {
      size_t end = i + 1;
      while (end < count && IsDash(characters[end]))
        ++end;
      if (end - i >= 2) {
        // The dash size is asked for only before the first piece of this call.
        if (!tried[0] && !tried[1] && !tried[2])
          GetDashSize(dashWidth, dashHeight);
        fetchTools();
        makePiece(AddHolder(target, factory, graph), 0);
        for (size_t k = i + 1; k + 1 < end; ++k)
          makePiece(AddHolder(target, factory, graph), 1);
        makePiece(AddHolder(target, factory, graph), 2);
        i = end;
        continue;
      }
    }
    CSpriteSurface& holder = AddHolder(target, noFactory, noGraph);
    // Outside a layout the glyph is placed now; inside one it is recorded by list, index and
    // surface for FinishLayout. A null glyph is never recorded, so its holder stays blank.
    if (!wait)
      PlaceGlyph(holder, packs, glyphs.surfaces[i]);
    else if (glyphs.surfaces[i] != nullptr)
      m_waiting.push_back({&target == &m_rubyGlyphs, static_cast<uint32_t>(target.size() - 1), glyphs.surfaces[i]});
    ++i;
  }
}

// Appends, so FinishLayout can gather every segment into one list.
void CTextLineSprite::CollectWaitingSurfaces(std::vector<ISurface*>& surfaces) const {
  for (const SWaitingGlyph& glyph : m_waiting)
    surfaces.push_back(glyph.surface);
}

void CTextLineSprite::PlaceWaitingGlyphs(const CSurfacePackList* packs) {
  std::vector<SWaitingGlyph> waiting;
  waiting.swap(m_waiting);
  // The index is checked because the lists may have been cleared since it was recorded.
  auto holderOf = [this](const SWaitingGlyph& glyph) -> CSpriteSurface* {
    SpriteSurfaceList& list = glyph.ruby ? m_rubyGlyphs : m_glyphs;
    return glyph.index < list.size() ? list[glyph.index].get() : nullptr;
  };
  // With the layout's shared pages every waiting glyph is placed on them.
  if (packs != nullptr) {
    for (const SWaitingGlyph& glyph : waiting)
      if (CSpriteSurface* holder = holderOf(glyph))
        PlaceGlyph(*holder, *packs, glyph.surface);
  } else {
    // Each list on pages of its own; one whose pages cannot be made shows
    // nothing, as when its segment is built outside a layout.
    const common::CInterfacePtr<ISurfaceFactory> factory = surfacefactory::GetSurfaceFactory();
    common::CInterfacePtr<IGraph> graph;
    graph::AssignGlobalGraph(graph);
    // Each list gets pages of its own; one whose pages fail loses all its holders and marks the
    // build incomplete.
    for (const bool ruby : {false, true}) {
      std::vector<ISurface*> own;
      for (const SWaitingGlyph& glyph : waiting)
        if (glyph.ruby == ruby)
          own.push_back(glyph.surface);
      if (own.empty())
        continue;
      CSurfacePackList ownPacks(kGlyphPageSize);
      if (!ownPacks.Build(CollectGlyphSurfaces(own), factory.Get(), graph.Get())) {
        (ruby ? m_rubyGlyphs : m_glyphs).clear();
        m_buildComplete = false;
        continue;
      }
      for (const SWaitingGlyph& glyph : waiting)
        if (glyph.ruby == ruby)
          if (CSpriteSurface* holder = holderOf(glyph))
            PlaceGlyph(*holder, ownPacks, glyph.surface);
    }
  }
  // Measured now that the waiting glyphs have their sizes.
  UpdateMeasures();
}

void CTextLineSprite::UpdateMeasures() {
  m_width = GetGlyphRowWidth(m_decoration.charSpacing, m_glyphs);
  m_height = GetGlyphRowHeight(m_glyphs, m_decoration.property);
  // The ruby row's height is not measured.
  m_rubyWidth = GetGlyphRowWidth(m_rubyDecoration.charSpacing, m_rubyGlyphs);
}

void CTextLineSprite::DrawText(float x, float y, int32_t, const SPartsDrawState& state, float dx, float dy,
                               const common::CRect& clip, int32_t elapsed) {
  const int32_t height = m_height;
  const float bottom = y + static_cast<float>(height);
  size_t rects = 0;
  // Without glyphs the highlights are cleared and fading stops.
  if (m_glyphs.empty()) {
    m_charTime = 0;
    m_highlightRects.clear();
    m_highlightLooks.clear();
    m_highlightPlacements.clear();
    return;
  }
  m_glyphPlacements.resize(m_glyphs.size());
  // One scratch copy serves all glyphs and highlights of this draw.
  CScratchState scratch(state);
  int64_t advanceSum = 0;
  bool allShown = true;
  for (size_t i = 0; i < m_glyphs.size(); ++i) {
    CSpriteSurface& holder = *m_glyphs[i];
    const int32_t gw = holder.GetWidth();
    const int32_t gh = holder.GetHeight();
    const float gx = x + static_cast<float>(advanceSum);
    // Glyphs stand on a common bottom line, the row's height below y.
    const float gy = bottom - static_cast<float>(gh);
    const int32_t advance = SaturateLine(int64_t{gw} + m_decoration.charSpacing);
    advanceSum += advance;
    const SGlyphClip placed = ClipGlyphToArea(gx, gy, gw, gh, dx, dy, clip);
    float fade = 1.0f;
    // Glyph i starts at start + i x charTime: with charTime 30 and start 100 glyph 2 begins at 160
    // and is full at 360.
    if (m_charTime > 0) {
      fade = GlyphFade(elapsed, static_cast<int64_t>(i) * m_charTime + m_startTime);
      if (fade < 1.0f)
        allShown = false;
    }
    PlaceHolder(holder, m_glyphPlacements[i], state, scratch, placed, fade);
    // Capped to the int32 range of the highlight bounds.
    const int32_t index = static_cast<int32_t>(std::min<size_t>(i, std::numeric_limits<int32_t>::max()));
    // The first range containing the glyph gives its rectangle; a glyph in no range gets none.
    for (const CTextHighlightModel& h : m_highlights) {
      if (h.start <= index && index <= h.end) {
        AddHighlightRect(rects++, advance, height, state, scratch, gx, y, dx, dy, clip, fade, h);
        break;
      }
    }
  }
  // Rectangles past the count used this time are dropped.
  m_highlightRects.resize(rects);
  m_highlightLooks.resize(rects);
  m_highlightPlacements.resize(rects);
  // Once every glyph is fully shown fading stops, so later draws give fade 1.
  if (allShown)
    m_charTime = 0;
}

void CTextLineSprite::AddHighlightRect(size_t index, int32_t width, int32_t height, const SPartsDrawState& state,
                                       CScratchState& scratch, float x, float y, float dx, float dy,
                                       const common::CRect& clip, float fade, const CTextHighlightModel& colour) {
  // The width is the glyph's advance, spacing included; both sides are capped.
  width = std::min(width, kMaxHighlightSide);
  height = std::min(height, kMaxHighlightSide);
  const SHighlightRect look{width, height, colour.red, colour.green, colour.blue};
  // The placement list may be shorter when rectangles were dropped or the serial changed.
  if (m_highlightPlacements.size() <= index)
    m_highlightPlacements.resize(index + 1);
  // A rectangle of the same size and colour as last time is kept.
  const bool same = index < m_highlightRects.size() && m_highlightLooks[index].width == look.width &&
                    m_highlightLooks[index].height == look.height && m_highlightLooks[index].red == look.red &&
                    m_highlightLooks[index].green == look.green && m_highlightLooks[index].blue == look.blue;
  // A changed or new rectangle gets a fresh holder and a reset placement, so it is placed anew
  // below.
  if (!same) {
    auto holder = std::make_unique<CSpriteSurface>();
    if (m_noTexture)
      holder->SuspendTexture();
    // Rectangles of one look share one flat surface: each highlighted glyph
    // of a large line would otherwise hold its own, up to 16 MB apiece.
    common::CInterfacePtr<ISurface> shared;
    // Stops at the first other rectangle of the same look.
    for (size_t k = 0; k < m_highlightRects.size() && shared.IsNull(); ++k) {
      const SHighlightRect& other = m_highlightLooks[k];
      if (k != index && other.width == look.width && other.height == look.height && other.red == look.red &&
          other.green == look.green && other.blue == look.blue)
        shared = m_highlightRects[k]->GetTexture();
    }
    if (shared.IsNotNull())
      holder->SetSurface(shared.Get());
    else
      holder->CreateSurface(width, height, colour.red, colour.green, colour.blue, 255);
    if (index < m_highlightRects.size()) {
      m_highlightRects[index] = std::move(holder);
      m_highlightLooks[index] = look;
    } else {
      m_highlightRects.push_back(std::move(holder));
      m_highlightLooks.push_back(look);
    }
    m_highlightPlacements[index] = SPlacement();
  }
  CSpriteSurface& rect = *m_highlightRects[index];
  // Placed at the row's top y, not the glyph's top, so it covers the whole row height.
  const SGlyphClip placed = ClipGlyphToArea(x, y, rect.GetWidth(), rect.GetHeight(), dx, dy, clip);
  PlaceHolder(rect, m_highlightPlacements[index], state, scratch, placed, fade);
}

void CTextLineSprite::DrawRuby(float x, float y, const SPartsDrawState& state, float dx, float dy,
                               const common::CRect& clip, int32_t elapsed) {
  if (m_rubyGlyphs.empty())
    return;
  m_rubyPlacements.resize(m_rubyGlyphs.size());
  // Ruby characters share the text's time span evenly: start 100, end 220 and 3 ruby characters
  // give 40 apiece; max(1, ...) keeps an empty count from dividing by zero.
  const float rubyCharTime =
      static_cast<float>(int64_t{m_endTime} - m_startTime) / static_cast<float>(std::max(1, m_rubyCharacterCount));
  // The ruby stands lineSpacing above the text's top, glyphs resting on that line.
  const float baseline = y - static_cast<float>(m_rubyDecoration.lineSpacing);
  // Centred over the text: width 60 under ruby 40 starts the ruby 10 in; a wider ruby starts
  // before x.
  float rx = x + static_cast<float>(int64_t{m_width} - m_rubyWidth) * 0.5f;
  CScratchState scratch(state);
  for (size_t k = 0; k < m_rubyGlyphs.size(); ++k) {
    CSpriteSurface& holder = *m_rubyGlyphs[k];
    const int32_t gw = holder.GetWidth();
    const int32_t gh = holder.GetHeight();
    const float gx = rx;
    const float gy = baseline - static_cast<float>(gh);
    rx += static_cast<float>(int64_t{gw} + m_rubyDecoration.charSpacing);
    const SGlyphClip placed = ClipGlyphToArea(gx, gy, gw, gh, dx, dy, clip);
    float fade = 1.0f;
    if (m_charTime > 0) {
      // The same 200-unit ramp as GlyphFade, computed in float.
      const float t = (static_cast<float>(elapsed) -
                       (static_cast<float>(k) * rubyCharTime + static_cast<float>(m_startTime))) *
                      0.005f;
      fade = t > 0.0f ? (t < 1.0f ? t : 1.0f) : 0.0f;
    }
    PlaceHolder(holder, m_rubyPlacements[k], state, scratch, placed, fade);
  }
}

// Shows every glyph holder again and drops highlights and placements; serial 0 turns skipping off
// until a serial is set.
void CTextLineSprite::ResetForReuse() {
  for (const SpriteSurfaceList* holders : {&m_glyphs, &m_rubyGlyphs})
    for (const auto& holder : *holders)
      if (holder->HasSprite())
        holder->SetVisible(true);
  ClearHighlights();
  ForgetPlacements();
  m_placementSerial = 0;
}

void CTextLineSprite::ClearHighlights() {
  m_highlightRects.clear();
  m_highlightLooks.clear();
  m_highlightPlacements.clear();
  m_highlights.clear();
}

// Highlights first, so glyphs and ruby draw over them.
void CTextLineSprite::Draw() {
  for (const auto& holder : m_highlightRects)
    holder->Draw();
  for (const auto& holder : m_glyphs)
    holder->Draw();
  for (const auto& holder : m_rubyGlyphs)
    holder->Draw();
}

void CTextLineSprite::SetMipmap(bool mipmap) {
  for (const SpriteSurfaceList* list : {&m_glyphs, &m_rubyGlyphs, &m_highlightRects})
    for (const auto& holder : *list)
      if (holder->HasSprite())
        holder->GetSprite()->mipmap = mipmap;
}

// Order here is glyphs, ruby, highlights, unlike Draw.
void CTextLineSprite::CollectEngineSprites(EngineSpriteList& list) const {
  for (const SpriteSurfaceList* holders : {&m_glyphs, &m_rubyGlyphs, &m_highlightRects})
    for (const auto& holder : *holders)
      list.push_back(holder->GetSprite());
}

// True at the first visible holder hit in any of the three lists.
bool CTextLineSprite::HitTest(int32_t x, int32_t y, bool pixelTest) const {
  for (const SpriteSurfaceList* holders : {&m_glyphs, &m_rubyGlyphs, &m_highlightRects})
    for (const auto& holder : *holders)
      if (holder->IsVisible() && holder->HitTest(x, y, pixelTest))
        return true;
  return false;
}

void CTextLineSprite::SuspendTextures() {
  // The flag makes holders added later start suspended too.
  m_noTexture = true;
  for (const SpriteSurfaceList* holders : {&m_glyphs, &m_rubyGlyphs, &m_highlightRects})
    for (const auto& holder : *holders)
      holder->SuspendTexture();
}

void CTextLineSprite::ResumeTextures() {
  m_noTexture = false;
  for (const SpriteSurfaceList* holders : {&m_glyphs, &m_rubyGlyphs, &m_highlightRects})
    for (const auto& holder : *holders)
      holder->ResumeTexture();
}

}  // namespace partsengine

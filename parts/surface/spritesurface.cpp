// The sprite surface holder: its record, loading, made surfaces, textures and
// bounds.  Placement and hit test are in spritesurfaceplacement.cpp, the
// pixel operations in spritesurfacepixels.cpp.
#include "parts/surface/spritesurface.h"

#include <algorithm>

#include "base/debugoutput.h"
#include "base/sjis.h"
#include "graphics/sprites/sprite.h"
#include "graphics/sprites/spriteengine.h"
#include "media/cg/cgmanager.h"
#include "media/surface/graphcomponent.h"
#include "media/surface/surface.h"
#include "media/surface/surfacefactory.h"
#include "parts/surface/glyphsource.h"

namespace partsengine {

// ===========================================================================
// Life and the record
// ===========================================================================

CSpriteSurface::CSpriteSurface() : m_surfaceFactory(surfacefactory::GetSurfaceFactory()) {
  // The default holder takes the factory surfacefactory::GetSurfaceFactory gives and lets
  // AssignGlobalGraph fill m_graph; without a pixel engine the made surfaces stay as the factory
  // made them.
  graph::AssignGlobalGraph(m_graph);
}

CSpriteSurface::CSpriteSurface(const common::CInterfacePtr<ISurfaceFactory>& factory,
                               const common::CInterfacePtr<IGraph>& graph)
    // The caller's pointers hold their objects: a reference of our own is
    // all it takes (no copy of a pointer, with its lock).
    : m_surfaceFactory(factory.Get()), m_graph(graph.Get()) {}

CSpriteSurface::~CSpriteSurface() = default;

void CSpriteSurface::CreateSprite() { CreateSpriteShowing(nullptr); }

void CSpriteSurface::CreateSpriteShowing(ISurface* surface) {
  ++m_writes;
  // Release drops the old record together with the CG information, so a loader has to call
  // TakeMargins after CreateSprite, as TakeCG and LoadCGAsync do, or the information it takes is
  // lost again.
  Release();
  m_sprite = std::allocate_shared<chipmunk::CSprite>(memory::CCachedBlockAllocator<chipmunk::CSprite>(), surface);
  // The new record holds no quads, so the next ApplyDrawState cannot keep any and places it in
  // full.
  m_placedValid = false;
  if (m_noTexture)
    m_sprite->ReleaseTexture();
}

void CSpriteSurface::Release() {
  ++m_writes;
  m_sprite.reset();
  m_placedValid = false;
  if (m_cgInfo.IsNotNull())
    m_cgInfo.Release();
  // A released holder is visible again: a SetVisible(false) made before a reload does not carry
  // over to the next image.
  m_visible = true;
}

void CSpriteSurface::SetSurface(ISurface* surface) {
  ++m_writes;
  if (!m_sprite)
    CreateSpriteShowing(surface);
  else
    m_sprite->SetSurface(surface);
  // Clearing the area makes the new surface show, size and hit-test whole, even when the old one
  // was a shared page.
  m_hasArea = false;
  // A surface without pixels yet ends the one-frame hold, so after LoadCGAsync the hold stays only
  // when the requested surface already has a size.
  if (IsTextureEmpty())
    m_holdOneFrame = false;
}

common::CInterfacePtr<ISurface> CSpriteSurface::GetTexture() const {
  if (!m_sprite)
    return {};
  return m_sprite->surface;
}

common::CInterfacePtr<ISurface> CSpriteSurface::GetWritableTexture() {
  if (!m_sprite)
    return {};
  ISurface* source = m_sprite->surface.Get();
  if (source == nullptr)
    return {};
  // The record's reference and this probe's: nobody else can see a change.
  const int32_t count = source->AddRef();
  source->Release();
  if (count == 2)
    return common::CInterfacePtr<ISurface>(source);
  // Someone else also holds the surface (another holder, or a caller's pointer), so the drawing
  // goes to a full copy that replaces the record's source and leaves the shared surface as it was.
  common::CInterfacePtr<ISurface> copy = DuplicateSurface(source);
  // A copy cannot be made without a factory or for a source of neither colour nor alpha; the
  // caller then has nothing to draw on.
  if (copy.IsNull())
    return {};
  // Only swapping the source counts as a write; handing out the unshared surface changes nothing a
  // placement reads.
  ++m_writes;
  m_sprite->SetSurface(copy.Get());
  return copy;
}

bool CSpriteSurface::HasTexture() const { return m_sprite && m_sprite->surface.IsNotNull(); }

bool CSpriteSurface::HasAlphaMap() const {
  if (!m_sprite)
    return false;
  ISurface* surface = m_sprite->surface.Get();
  return surface != nullptr && surface->HasAlpha();
}

bool CSpriteSurface::IsTextureEmpty() const {
  if (!m_sprite)
    return false;
  ISurface* surface = m_sprite->surface.Get();
  return surface != nullptr && (surface->GetWidth() <= 0 || surface->GetHeight() <= 0);
}

int32_t CSpriteSurface::GetWidth() const {
  if (!m_sprite)
    return 0;
  // Precedence decides the size: with an explicit area 16 wide on a CG whose canvas is 100 wide
  // and stored trim 80 wide, the answer is 16; without the area it is 100; without CG information,
  // 80.
  if (m_hasArea)
    return m_area.size.width;
  if (ICGInfo* info = m_cgInfo.Get())
    return info->GetWidth();
  return m_sprite->GetSurfaceWidth();
}

int32_t CSpriteSurface::GetHeight() const {
  if (!m_sprite)
    return 0;
  if (m_hasArea)
    return m_area.size.height;
  if (ICGInfo* info = m_cgInfo.Get())
    return info->GetHeight();
  return m_sprite->GetSurfaceHeight();
}

void CSpriteSurface::SetVisible(bool visible) {
  ++m_writes;
  m_visible = visible;
  // Both flags change: the holder's own, which Draw and ApplyDrawState honour, and the record's
  // visible byte.
  if (m_sprite)
    m_sprite->visible = visible;
}

void CSpriteSurface::SetArea(const common::CRect& area) {
  // The area is an input of the placement, so the write count makes the next placement redo the
  // quads.
  ++m_writes;
  m_hasArea = true;
  m_area = area;
}

bool CSpriteSurface::HasMargins() const { return m_cgInfo.IsNotNull() && m_infoHasMargins; }

void CSpriteSurface::TakeMargins(ICGInfo* info) {
  ++m_writes;
  m_cgInfo.Reset(info);
  // Without information both margins go to zero and HasMargins is false, so sizes come from the
  // area or the surface alone.
  if (info == nullptr) {
    m_leftTopMargin = common::CSize();
    m_rightBottomMargin = common::CSize();
    m_infoHasMargins = false;
    return;
  }
  m_leftTopMargin = common::CSize(info->GetMarginLeft(), info->GetMarginTop());
  m_rightBottomMargin = common::CSize(info->GetMarginRight(), info->GetMarginBottom());
  // The record never changes: what it reports is read once.
  m_infoHasMargins = m_leftTopMargin != common::CSize() || m_rightBottomMargin != common::CSize();
}

// ===========================================================================
// Loading
// ===========================================================================

bool CSpriteSurface::LoadCG(const std::string& name, bool keepMargins) {
  if (name.empty()) {
    ++m_writes;
    Release();
    return true;
  }
  return TakeCG(name, cgmanager::LookUpCG(name, cgmanager::ECGFetch::kLoad, false), keepMargins);
}

bool CSpriteSurface::TakeCG(const std::string& name, cgmanager::SCGLookUp&& cg, bool keepMargins) {
  ++m_writes;
  common::CInterfacePtr<ISurface> loaded = std::move(cg.surface);
  // A failed load returns before CreateSprite, so the old record, surface and margins stay.
  if (loaded.IsNull()) {
    DebugPrintLine(SJIS("ＣＧの読み込みに失敗しました【") + name + SJIS("】"));
    return false;
  }
  CreateSprite();
  // The temporary pointer owns the moved information until TakeMargins has stored it in m_cgInfo.
  TakeMargins(common::CInterfacePtr<ICGInfo>(std::move(cg.info)).Get());
  // Kept trimmed: the loaded image is the source and the sizes answer the canvas through m_cgInfo,
  // the margins placing it when drawn.
  if (keepMargins || !HasMargins()) {
    SetSurface(loaded.Get());
    return true;
  }
  ICGInfo* info = m_cgInfo.Get();
  // Expanded instead: a canvas-sized surface of the loaded kind, e.g. a 100x80 canvas with margins
  // left 10 and top 5 takes the trimmed image at (10, 5).
  common::CInterfacePtr<ISurface> canvas = CreateSurfaceLike(loaded.Get(), info->GetWidth(), info->GetHeight());
  if (canvas.IsNull())
    return false;
  SetSurface(canvas.Get());
  // The record's reference alone, so the copy below draws in place.
  canvas.Release();
  CopySurface(m_leftTopMargin.width, m_leftTopMargin.height, loaded.Get(), 0, 0, loaded->GetWidth(),
              loaded->GetHeight());
  return true;
}

bool CSpriteSurface::LoadCGAsync(const std::string& name) {
  if (name.empty()) {
    ++m_writes;
    Release();
    return true;
  }
  return LoadCGAsync(cgmanager::LookUpCG(name, cgmanager::ECGFetch::kRequest, false));
}

bool CSpriteSurface::LoadCGAsync(cgmanager::SCGLookUp&& cg) {
  ++m_writes;
  common::CInterfacePtr<ISurface> requested = std::move(cg.surface);
  if (requested.IsNull())
    return false;
  // Set before SetSurface, which clears it again when the requested surface has no size yet.
  m_holdOneFrame = true;
  CreateSprite();
  TakeMargins(common::CInterfacePtr<ICGInfo>(std::move(cg.info)).Get());
  SetSurface(requested.Get());
  return true;
}

bool CSpriteSurface::LoadCGWithReverse(const std::string& name, int32_t transform) {
  if (!LoadCG(name, true))
    return false;
  // An empty name has released the holder; there is nothing to reverse.
  if (name.empty())
    return true;
  return ApplyReverse(transform);
}

bool CSpriteSurface::LoadCGWithReverse(const std::string& name, cgmanager::SCGLookUp&& cg, int32_t transform) {
  return TakeCG(name, std::move(cg), true) && ApplyReverse(transform);
}

bool CSpriteSurface::ApplyReverse(int32_t transform) {
  switch (transform) {
    // Transform 0 keeps the loaded image as it is and succeeds.
    case 0: return true;
    case 1: return ReverseHorizontal();
    case 2: return ReverseVertical();
    default: return false;
  }
}

bool CSpriteSurface::LoadCGPart(const std::string& name, const common::CRect& crop) {
  // Counted up front, since every path below either releases the holder or may replace its record.
  ++m_writes;
  if (name.empty()) {
    Release();
    return true;
  }
  cgmanager::SCGLookUp cg = cgmanager::LookUpCG(name, cgmanager::ECGFetch::kLoad, false);
  common::CInterfacePtr<ISurface> surface = std::move(cg.surface);
  if (surface.IsNull())
    return false;
  common::CInterfacePtr<ICGInfo> info = std::move(cg.info);
  if (info.IsNull())
    return false;
  const int32_t left = info->GetMarginLeft();
  const int32_t top = info->GetMarginTop();
  const int32_t right = info->GetMarginRight();
  const int32_t bottom = info->GetMarginBottom();
  // The stored image's size is the canvas less its margins, in 64 bits so that no margin values
  // can overflow: a 100x60 canvas with margins 10, 5, 10, 5 holds an 80x50 image; a negative
  // result fails.
  const int64_t visibleWidth = int64_t{info->GetWidth()} - right - left;
  const int64_t visibleHeight = int64_t{info->GetHeight()} - bottom - top;
  if (visibleWidth < 0 || visibleWidth > INT32_MAX || visibleHeight < 0 || visibleHeight > INT32_MAX)
    return false;
  const SSourceArea a = ComputeSourceArea(left, top, right, bottom, static_cast<int32_t>(visibleWidth),
                                          static_cast<int32_t>(visibleHeight), crop, false, false);
  // The part is as large as the crop's share of the margins plus the stored pixels it shows, and
  // must fit a surface size.
  const int64_t width = int64_t{a.left} + a.visibleWidth + a.right;
  const int64_t height = int64_t{a.top} + a.visibleHeight + a.bottom;
  if (width <= 0 || height <= 0 || width > INT32_MAX || height > INT32_MAX)
    return false;
  common::CInterfacePtr<ISurface> part =
      CreateSurfaceLike(surface.Get(), static_cast<int32_t>(width), static_cast<int32_t>(height));
  if (part.IsNull())
    return false;
  if (IGraph* graph = m_graph.Get()) {
    // The texel corners are truncated to whole pixels; the copied width and height are the
    // truncated far corner less the near one.
    const int32_t u0 = static_cast<int32_t>(a.tu0);
    const int32_t v0 = static_cast<int32_t>(a.tv0);
    graph->CopyPixels(part.Get(), a.left, a.top, surface.Get(), u0, v0, static_cast<int32_t>(a.tu1) - u0,
                      static_cast<int32_t>(a.tv1) - v0);
  }
  // CreateSprite drops the CG information and nothing takes new information, so the part has no
  // margins and sizes from its own surface.
  CreateSprite();
  SetSurface(part.Get());
  return true;
}

bool CSpriteSurface::ReplaceByMirror(bool horizontal) {
  ++m_writes;
  common::CInterfacePtr<ISurface> source = GetTexture();
  if (source.IsNull())
    return false;
  // A same-size copy of the source's kind; colour and alpha are mirrored separately, so each
  // channel the pixel engine keeps is turned.
  common::CInterfacePtr<ISurface> copy = CreateSurfaceSameSize(source.Get());
  if (copy.IsNull())
    return false;
  if (IGraph* graph = m_graph.Get()) {
    const int32_t w = source->GetWidth();
    const int32_t h = source->GetHeight();
    if (horizontal) {
      graph->MirrorColour(copy.Get(), 0, 0, source.Get(), 0, 0, w, h);
      graph->MirrorAlpha(copy.Get(), 0, 0, source.Get(), 0, 0, w, h);
    } else {
      graph->FlipColour(copy.Get(), 0, 0, source.Get(), 0, 0, w, h);
      graph->FlipAlpha(copy.Get(), 0, 0, source.Get(), 0, 0, w, h);
    }
  }
  // Replacing the source leaves any other holder of the old surface unchanged, and clears the
  // explicit area.
  SetSurface(copy.Get());
  return true;
}

bool CSpriteSurface::ReverseHorizontal() { return ReplaceByMirror(true); }

bool CSpriteSurface::ReverseVertical() { return ReplaceByMirror(false); }

// ===========================================================================
// Made surfaces
// ===========================================================================

bool CSpriteSurface::CreateSurface(int32_t width, int32_t height, int32_t r, int32_t g, int32_t b, int32_t a) {
  if (width < 1 || height < 1)
    return false;
  ISurfaceFactory* factory = m_surfaceFactory.Get();
  if (factory == nullptr)
    return false;
  // Filled whole at once where the graph library is there, cleared first
  // only where it is not.
  IGraph* graph = m_graph.Get();
  common::CInterfacePtr<ISurface> surface =
      common::AdoptInterface(graph ? surfacefactory::CreateSurfaceToFill(factory, width, height, true, true)
                                   : factory->CreateSurface(width, height, 32));
  if (surface.IsNull())
    return false;
  if (graph)
    graph->FillPixels(surface.Get(), 0, 0, width, height, r & 0xFF, g & 0xFF, b & 0xFF, a & 0xFF);
  SetSurface(surface.Get());
  return true;
}

bool CSpriteSurface::CreatePixelOnlySurface(int32_t width, int32_t height) {
  return MakePixelOnlySurface(width, height, true);
}

bool CSpriteSurface::MakePixelOnlySurface(int32_t width, int32_t height, bool cleared) {
  if (width < 1 || height < 1)
    return false;
  ISurfaceFactory* factory = m_surfaceFactory.Get();
  if (factory == nullptr)
    return false;
  common::CInterfacePtr<ISurface> surface =
      common::AdoptInterface(cleared ? factory->CreateColourSurface(width, height, 32)
                                     : surfacefactory::CreateSurfaceToFill(factory, width, height, true, false));
  if (surface.IsNull())
    return false;
  SetSurface(surface.Get());
  return true;
}

bool CSpriteSurface::CreateTextSurface(const std::string& text) {
  // The text is drawn with m_textProperty, so SetTextProperty has to come first.
  common::CInterfacePtr<ISurface> surface = GetGlyphSource().MakeTextSurface(m_textProperty, text);
  if (surface.IsNull())
    return false;
  SetSurface(surface.Get());
  return true;
}

bool CSpriteSurface::CreateDashSurface(int32_t width, int32_t height) {
  if (width < 1 || height < 1)
    return false;
  common::CInterfacePtr<ISurface> surface = GetGlyphSource().CreateDashTextSurface(width, height, m_textProperty);
  if (surface.IsNull())
    return false;
  SetSurface(surface.Get());
  return true;
}

bool CSpriteSurface::CreateDashPiece(int32_t width, int32_t height, int32_t pieces, int32_t column) {
  // The width test keeps pieces x width within int32: width 100 with 3 pieces asks for a dash 300
  // wide, and the middle piece copies its columns 100 to 199.
  if (width < 1 || height < 1 || width > INT32_MAX / pieces)
    return false;
  common::CInterfacePtr<ISurface> dash = GetGlyphSource().CreateDashTextSurface(pieces * width, height, m_textProperty);
  if (dash.IsNull())
    return false;
  // The piece starts as a transparent surface of its own size, which replaces the source before
  // the copy.
  if (!CreateSurface(width, height, 0, 0, 0, 0))
    return false;
  // CreateSurface's own pointer is gone by now, so the record alone holds the new surface and no
  // copy is made.
  common::CInterfacePtr<ISurface> target = GetWritableTexture();
  IGraph* graph = m_graph.Get();
  if (target.IsNotNull() && graph != nullptr)
    graph->CopyPixels(target.Get(), 0, 0, dash.Get(), column, 0, width, height);
  // Without a pixel engine or writable texture the piece stays transparent and the call still
  // succeeds.
  return true;
}

bool CSpriteSurface::CreateDashLeft(int32_t width, int32_t height) { return CreateDashPiece(width, height, 2, 0); }

bool CSpriteSurface::CreateDashMiddle(int32_t width, int32_t height) {
  return CreateDashPiece(width, height, 3, width);
}

bool CSpriteSurface::CreateDashRight(int32_t width, int32_t height) { return CreateDashPiece(width, height, 2, width); }

bool CSpriteSurface::CaptureScreen() {
  ++m_writes;
  int32_t width = 0;
  int32_t height = 0;
  // The capture has the parts screen's size; a size below 1 makes MakePixelOnlySurface fail.
  GetPartsScreenSize(width, height);
  // Cleared by the fill below where the graph library is there, then drawn on.
  if (!MakePixelOnlySurface(width, height, m_graph.Get() == nullptr))
    return false;
  FillRectWithAlpha(0, 0, width, height, 0, 0, 0, 0);
  // The holder's own record must not be in its picture.
  m_visible = false;
  m_sprite->visible = false;
  common::CInterfacePtr<ISurface> target = GetWritableTexture();
  if (!chipmunk::DrawToSurface(target.Get()))
    return false;
  // Visibility comes back only once the capture has been drawn, so the record is absent from its
  // own picture.
  m_visible = true;
  m_sprite->visible = true;
  return true;
}

// ===========================================================================
// Textures
// ===========================================================================

void CSpriteSurface::SuspendTexture() {
  ++m_writes;
  m_noTexture = true;
  // In no-texture mode every new record drops its texture as CreateSpriteShowing makes it.
  if (m_sprite)
    m_sprite->ReleaseTexture();
}

void CSpriteSurface::ResumeTexture() {
  ++m_writes;
  m_noTexture = false;
  // Resuming only clears the record's flag; no texture is built here.
  if (m_sprite)
    m_sprite->noTexture = false;
}

bool CSpriteSurface::AttachDrawPlugin(IDrawD3DPlugin* plugin) {
  ++m_writes;
  if (!m_sprite)
    return false;
  // The plugin lives on the record, so a later CreateSprite or Release leaves the holder without
  // it.
  m_sprite->drawPlugin.Reset(plugin);
  return true;
}

bool CSpriteSurface::DetachDrawPlugin() {
  ++m_writes;
  if (!m_sprite)
    return false;
  m_sprite->drawPlugin.Release();
  return true;
}

// Clipped when read, so bounds gathered on a larger surface shrink with a smaller image or area.
common::CRect CSpriteSurface::GetDrawnBounds() const { return m_drawnBounds.ClipToSize(GetWidth(), GetHeight()); }

// ===========================================================================
// Surfaces like another
// ===========================================================================

common::CInterfacePtr<ISurface> CSpriteSurface::CreateSurfaceLike(ISurface* source, int32_t width,
                                                                  int32_t height) const {
  ISurfaceFactory* factory = m_surfaceFactory.Get();
  if (source == nullptr || factory == nullptr)
    return {};
  const bool colour = source->HasColour();
  const bool alpha = source->HasAlpha();
  // Colour surfaces keep the source's bits per pixel; an alpha-only surface is made without a
  // depth.
  if (colour && alpha)
    return common::AdoptInterface(factory->CreateSurface(width, height, source->GetBitsPerPixel()));
  if (colour)
    return common::AdoptInterface(factory->CreateColourSurface(width, height, source->GetBitsPerPixel()));
  if (alpha)
    return common::AdoptInterface(factory->CreateAlphaSurface(width, height));
  return {};
}

common::CInterfacePtr<ISurface> CSpriteSurface::CreateSurfaceSameSize(ISurface* source) const {
  if (source == nullptr)
    return {};
  return CreateSurfaceLike(source, source->GetWidth(), source->GetHeight());
}

common::CInterfacePtr<ISurface> CSpriteSurface::DuplicateSurface(ISurface* source) const {
  // A null source gives an empty copy, so the size reads below only happen with a source.
  common::CInterfacePtr<ISurface> copy = CreateSurfaceSameSize(source);
  if (copy.IsNotNull()) {
    if (IGraph* graph = m_graph.Get())
      graph->CopyPixels(copy.Get(), 0, 0, source, 0, 0, source->GetWidth(), source->GetHeight());
  }
  return copy;
}

const std::string& CGNameKey() { return SJIS("ＣＧ名"); }

}  // namespace partsengine

// CSpriteSurface: the drawing backend every sprite kind holds.  It owns the
// sprite engine's record of one drawable (chipmunk::CSprite) and gives that
// record its source surface (a CG, a blank or text surface, a captured
// screen), remembers where a trimmed CG sits inside its canvas, answers size
// queries, places the record each frame, tests hits, and is the target of
// the software drawing operations.
//
// Margins: a CG whose information record reports margins is stored trimmed,
// (canvas width - left - right) x (canvas height - top - bottom) pixels that
// belong at (left, top) of the canvas.  The holder keeps the trimmed image
// and places it inside the canvas when drawing (sizes answer the canvas), or
// expands it onto a canvas-sized surface (LoadCG without keepMargins).
//
// Explicit area: several sprites may share one surface (packed text pages);
// SetArea makes the holder show, size and hit-test only that rectangle of
// it.  SetSurface clears the area.
//
// Copy on write: drawing always goes to GetWritableTexture, which copies the
// source surface first unless the record's own reference is the only one.
// Since the record keeps references to the surface its texture was built
// from, drawing on a shown surface replaces it, and the sprite engine then
// builds a new texture.
//
// The holder is a plain member of its owner, neither counted nor copied.
// One thread uses a holder at a time (the main thread for sprites, the
// construction worker for its own holders).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "base/interfaceptr.h"
#include "base/types.h"
#include "interfaces/icginfo.h"
#include "interfaces/igraph.h"
#include "interfaces/isurface.h"
#include "interfaces/isurfacefactory.h"
#include "interfaces/textsurface.h"
#include "parts/core/projection.h"

class IDrawD3DPlugin;

namespace chipmunk {
class CSprite;
}

namespace partsengine {

struct SPartsDrawState;

// An inclusive pixel box; empty while left > right.
struct SPixelBounds {
  int32_t left = 2147483647;
  int32_t top = 2147483647;
  int32_t right = -2147483647 - 1;
  int32_t bottom = -2147483647 - 1;

  void Include(int32_t x, int32_t y);
  bool IsEmpty() const { return left > right || top > bottom; }
};

// What ComputeSourceArea gives for the shown part of a (possibly trimmed)
// image: texel corners and the shown part's margins and stored size.
struct SSourceArea {
  float tu0 = 0.0f;
  float tv0 = 0.0f;
  float tu1 = 0.0f;
  float tv1 = 0.0f;
  int32_t left = 0;
  int32_t top = 0;
  int32_t right = 0;
  int32_t bottom = 0;
  int32_t visibleWidth = 0;
  int32_t visibleHeight = 0;
};

// The texel rectangle and placement of the part of a canvas that the area
// (canvas coordinates; empty or outside: the whole canvas) shows, for an
// image of visibleWidth x visibleHeight stored at (left, top) of a canvas
// with the given margins.  The flips swap the texel corners.
SSourceArea ComputeSourceArea(int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t visibleWidth,
                              int32_t visibleHeight, const common::CRect& area, bool horizontalFlip,
                              bool verticalFlip);

// The corners top-left, top-right, bottom-left, bottom-right of the box
// (x, y, w, h); a flip exchanges the box's two x (y) values in every corner,
// so each corner keeps the texel ComputeSourceArea swapped onto it.
void BuildQuad(float x, float y, float w, float h, bool horizontalFlip, bool verticalFlip, SPointF out[4]);

class CSpriteSurface {
public:
  CSpriteSurface();
  ~CSpriteSurface();
  CSpriteSurface(const CSpriteSurface&) = delete;
  CSpriteSurface& operator=(const CSpriteSurface&) = delete;

  // ---- the record and its surface ------------------------------------------------
  // Release, then a new record; in no-texture mode its texture is released
  // at once.
  void CreateSprite();
  // Drops the record and the CG information; margins, area and drawn bounds
  // stay.
  void Release();
  // The surface becomes the record's source (a record is made when there is
  // none); the explicit area is cleared.
  void SetSurface(ISurface* surface);
  // A new reference to the record's source surface; empty without one.
  common::CInterfacePtr<ISurface> GetTexture() const;
  // The surface drawing may change (see the file comment); empty without
  // record or source surface, or when a copy cannot be made.
  common::CInterfacePtr<ISurface> GetWritableTexture();
  bool HasAlphaMap() const;
  // True while the source surface has no pixels yet (an asynchronous CG
  // still loading); false without record or surface.
  bool IsTextureEmpty() const;
  // 0 without record; the explicit area's size; else the CG canvas size;
  // else the source surface's size.
  int32_t GetWidth() const;
  int32_t GetHeight() const;
  bool HasSprite() const { return m_sprite != nullptr; }
  const std::shared_ptr<chipmunk::CSprite>& GetSprite() const { return m_sprite; }

  // ---- loading ---------------------------------------------------------------------
  // An empty name releases the holder and succeeds.  A CG that cannot be
  // loaded writes a debug line and fails; the holder keeps its image.
  bool LoadCG(const std::string& name, bool keepMargins);
  // The CG manager's loader fills the surface later; the first Draw after
  // the load pushes nothing.  Fails without a message when no request can
  // be made.
  bool LoadCGAsync(const std::string& name);
  // LoadCG keeping margins, then transform 1 mirrors left to right and 2
  // top to bottom; any other transform fails (the loaded image stays).
  bool LoadCGWithReverse(const std::string& name, int32_t transform);
  // The crop (canvas coordinates, cut at the canvas) of a CG as the new
  // source surface, margins inside the crop kept as transparent pixels.
  bool LoadCGPart(const std::string& name, const common::CRect& crop);
  bool ReverseHorizontal();
  bool ReverseVertical();

  // ---- made surfaces ---------------------------------------------------------------
  // Colour and alpha, every pixel (r, g, b, a) (low bytes).
  bool CreateSurface(int32_t width, int32_t height, int32_t r, int32_t g, int32_t b, int32_t a);
  // Colour only, every byte 0.
  bool CreatePixelOnlySurface(int32_t width, int32_t height);
  bool CreateTextSurface(const std::string& text);
  bool CreateDashSurface(int32_t width, int32_t height);
  // Pieces of a long dash bar: the left, a middle and the right end, each
  // cut out of a dash surface two (three, two) pieces wide.
  bool CreateDashLeft(int32_t width, int32_t height);
  bool CreateDashMiddle(int32_t width, int32_t height);
  bool CreateDashRight(int32_t width, int32_t height);
  // The sprite engine's current view, without this holder's own record, as
  // a colour-only surface of the screen size.
  bool CaptureScreen();

  const textsurface::CTextSurfaceProperty& GetTextProperty() const { return m_textProperty; }
  void SetTextProperty(const textsurface::CTextSurfaceProperty& property) { m_textProperty = property; }

  // ---- explicit area ---------------------------------------------------------------
  void SetArea(const common::CRect& area);
  void ClearArea() { m_hasArea = false; }
  bool HasArea() const { return m_hasArea; }
  const common::CRect& GetArea() const { return m_area; }

  // ---- textures --------------------------------------------------------------------
  void SuspendTexture();
  void ResumeTexture();
  bool IsTextureSuspended() const { return m_noTexture; }
  bool AttachDrawPlugin(IDrawD3DPlugin* plugin);
  bool DetachDrawPlugin();

  // ---- each frame ------------------------------------------------------------------
  // Writes the drawing state into the record: colours, alpha, filters, clip,
  // clipper, and the quads placing the shown part of the image by the
  // anchor, the margins, the state's surface area and flips.  Allocates
  // nothing.
  void ApplyDrawState(const SPartsDrawState& state);
  // Queues the record when it is visible, has pixels and an alpha above 0.
  void Draw();
  // Whether the screen point (pixels from the top left) hits the sprite as
  // the last ApplyDrawState placed it; with pixelTest the texel's alpha
  // must not be 0.
  bool HitTest(int32_t x, int32_t y, bool pixelTest) const;

  // ---- margins and bounds ----------------------------------------------------------
  // Whether the CG information held reports any margin.
  bool HasMargins() const;
  const common::CSize& GetLeftTopMargin() const { return m_leftTopMargin; }
  const common::CSize& GetRightBottomMargin() const { return m_rightBottomMargin; }
  // The box of everything the pixel and shape operations touched, clipped to
  // GetWidth x GetHeight; (0, 0, 0, 0) when empty.
  common::CRect GetDrawnBounds() const;
  void ExtendBoundsByPoint(int32_t x, int32_t y) { m_drawnBounds.Include(x, y); }

  // ---- surfaces like another -------------------------------------------------------
  // A new surface of the source's kind (colour and alpha, colour only or
  // alpha only); empty for a source of neither kind.
  common::CInterfacePtr<ISurface> CreateSurfaceLike(ISurface* source, int32_t width, int32_t height) const;
  common::CInterfacePtr<ISurface> CreateSurfaceSameSize(ISurface* source) const;
  // CreateSurfaceSameSize with all four channels copied.
  common::CInterfacePtr<ISurface> DuplicateSurface(ISurface* source) const;

  // ---- rectangle helpers and pixel operations ------------------------------------------
  // Normalises a rectangle whose width or height is negative (it extends to
  // the left of x, above y) and clips it to GetWidth x GetHeight; nothing
  // without record.
  void ClipRect(int32_t& x, int32_t& y, int32_t& width, int32_t& height) const;
  // True without record, or when the normalised rectangle is empty or
  // reaches outside GetWidth x GetHeight.
  bool IsRectEmpty(int32_t x, int32_t y, int32_t width, int32_t height) const;
  // All four bytes of the rectangle set to the clamped values.
  bool FillRectWithAlpha(int32_t x, int32_t y, int32_t width, int32_t height, int32_t r, int32_t g, int32_t b,
                         int32_t a);
  // All four bytes of the source from its top-left corner (sx, sy are not
  // used) to the clipped destination rectangle.
  bool CopySurface(int32_t x, int32_t y, ISurface* source, int32_t sx, int32_t sy, int32_t width, int32_t height);

private:
  bool PrepareRect(int32_t& x, int32_t& y, int32_t& width, int32_t& height) const;
  bool CreateDashPiece(int32_t width, int32_t height, int32_t pieces, int32_t column);
  bool ReplaceByMirror(bool horizontal);
  bool HitTestPixel(int32_t x, int32_t y, int32_t minX, int32_t maxX, int32_t minY, int32_t maxY) const;
  // corners: the drawn quad's screen corners (x, y, depth, w).
  bool HitTestTransformedPixel(int32_t x, int32_t y, const float corners[4][4]) const;
  // The alpha byte of the texel (u, v) of the source surface, after the
  // tile-mode wrap and the clamp to the surface.
  bool IsTexelOpaque(float u, float v) const;
  void TakeMargins(ICGInfo* info);

  std::shared_ptr<chipmunk::CSprite> m_sprite;
  common::CInterfacePtr<ICGInfo> m_cgInfo;
  common::CSize m_leftTopMargin;
  common::CSize m_rightBottomMargin;
  common::CInterfacePtr<ISurfaceFactory> m_surfaceFactory;
  common::CInterfacePtr<IGraph> m_graph;
  bool m_visible = true;
  bool m_transformed = false;
  bool m_hasArea = false;
  common::CRect m_area;
  bool m_noTexture = false;
  textsurface::CTextSurfaceProperty m_textProperty;
  bool m_holdOneFrame = false;
  SPixelBounds m_drawnBounds;
};

}  // namespace partsengine

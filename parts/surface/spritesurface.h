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
//
// The holder is the drawing target of the construction shapes and steps
// (IShapeTarget): they size its coverage buffer, write its pixels and grow
// its drawn bounds.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/blockcache.h"
#include "base/interfaceptr.h"
#include "base/types.h"
#include "interfaces/icginfo.h"
#include "interfaces/igraph.h"
#include "interfaces/isurface.h"
#include "interfaces/isurfacefactory.h"
#include "interfaces/textsurface.h"
#include "parts/surface/coverage.h"
#include "parts/surface/projection.h"
#include "parts/surface/shapetarget.h"

namespace cgmanager {
struct SCGLookUp;
}

class IDrawD3DPlugin;

namespace chipmunk {
class CSprite;
}

namespace partsengine {

class CCoverageMask;
class CEllipsePointSet;
class CPolygonPath;
struct SPartsDrawState;

using PointList = std::vector<common::CPoint>;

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

// A placement stamp (not 0) vouches that every value of the states given
// to ApplyDrawState under it, except the shown flag, the surface area and
// the projection's address, is bit for bit the same as in the last state a
// holder placed under the same stamp.  A parts' update that keeps its
// drawing state offers a stamp that is new for each drawing state (owner:
// the parts); its sprite list places each sprite that passes the state on
// unchanged under a scope without owner.  Scopes nest (main thread only).
class CPlacementStampScope {
public:
  CPlacementStampScope(uint64_t stamp, const void* owner) : m_outerStamp(s_stamp), m_outerOwner(s_owner) {
    s_stamp = stamp;
    s_owner = owner;
  }
  ~CPlacementStampScope() {
    s_stamp = m_outerStamp;
    s_owner = m_outerOwner;
  }
  CPlacementStampScope(const CPlacementStampScope&) = delete;
  CPlacementStampScope& operator=(const CPlacementStampScope&) = delete;
  // The stamp of the placements made now.
  static uint64_t Current() { return s_owner == nullptr ? s_stamp : 0; }
  // The stamp the owner's update offers now.
  static uint64_t OfferedTo(const void* owner) { return owner != nullptr && owner == s_owner ? s_stamp : 0; }

private:
  static inline uint64_t s_stamp = 0;
  static inline const void* s_owner = nullptr;
  uint64_t m_outerStamp;
  const void* m_outerOwner;
};

class CSpriteSurface final : public IShapeTarget {
public:
  // Holders are made and dropped by the hundred (a text's glyphs): their
  // memory, and their records', comes from the thread's block cache.
  static void* operator new(size_t size) { return memory::AllocateCachedBlock(size); }
  static void operator delete(void* block, size_t size) noexcept { memory::FreeCachedBlock(block, size); }

  CSpriteSurface();
  // A holder drawing through this surface factory and pixel engine, for an
  // owner making many holders that fetched them already; with empty ones it
  // only shows surfaces made elsewhere (it makes and draws nothing).
  CSpriteSurface(const common::CInterfacePtr<ISurfaceFactory>& factory, const common::CInterfacePtr<IGraph>& graph);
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
  common::CInterfacePtr<ISurface> GetWritableTexture() override;
  bool HasAlphaMap() const override;
  // True while the source surface has no pixels yet (an asynchronous CG
  // still loading); false without record or surface.
  bool IsTextureEmpty() const;
  // 0 without record; the explicit area's size; else the CG canvas size;
  // else the source surface's size.
  int32_t GetWidth() const override;
  int32_t GetHeight() const override;
  bool HasSprite() const { return m_sprite != nullptr; }
  // A record with a source surface: something to draw on.
  bool HasTexture() const override;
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
  // LoadCGWithReverse and LoadCGAsync of a name that is not empty, over the
  // caller's own look-up of it (cgmanager::LookUpCG with the matching
  // fetch), which it has asked whether the name exists.
  bool LoadCGWithReverse(const std::string& name, cgmanager::SCGLookUp&& cg, int32_t transform);
  bool LoadCGAsync(cgmanager::SCGLookUp&& cg);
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

  // The holder's own visibility (with its record's visible byte): a hidden
  // holder stays hidden whatever drawing state it is given.
  void SetVisible(bool visible);
  bool IsVisible() const { return m_visible; }

  // ---- explicit area ---------------------------------------------------------------
  void SetArea(const common::CRect& area);
  void ClearArea() {
    ++m_writes;
    m_hasArea = false;
  }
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
  // nothing; quads placed from the same inputs as last time are kept.
  // Under a placement stamp (CPlacementStampScope) equal to the last
  // placement's, a holder nothing wrote to since, given the same shown flag,
  // surface area, size and camera, writes nothing: the record already holds
  // what it would write.
  void ApplyDrawState(const SPartsDrawState& state);
  // Whether nothing wrote to the holder since its last placement, made
  // under this stamp (not 0); also true for a holder without a record,
  // whose placement writes nothing.  What the state and the camera hold is
  // the caller's to compare.
  bool UnwrittenSincePlacedUnder(uint64_t stamp) const {
    return m_sprite == nullptr || (stamp != 0 && stamp == m_placedStamp && m_writes == m_placedWrites && m_placedValid);
  }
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
  common::CRect GetDrawnBounds() const override;
  void ExtendBoundsByPoint(int32_t x, int32_t y) override { m_drawnBounds.Include(x, y); }

  // ---- surfaces like another -------------------------------------------------------
  // A new surface of the source's kind (colour and alpha, colour only or
  // alpha only); empty for a source of neither kind.
  common::CInterfacePtr<ISurface> CreateSurfaceLike(ISurface* source, int32_t width, int32_t height) const;
  common::CInterfacePtr<ISurface> CreateSurfaceSameSize(ISurface* source) const;
  // CreateSurfaceSameSize with all four channels copied.
  common::CInterfacePtr<ISurface> DuplicateSurface(ISurface* source) const;

  // ---- rectangle helpers --------------------------------------------------------------
  // Normalises a rectangle whose width or height is negative (it extends to
  // the left of x, above y) and clips it to GetWidth x GetHeight; nothing
  // without record.
  void ClipRect(int32_t& x, int32_t& y, int32_t& width, int32_t& height) const;
  // True without record, or when the normalised rectangle is empty or
  // reaches outside GetWidth x GetHeight.
  bool IsRectEmpty(int32_t x, int32_t y, int32_t width, int32_t height) const;
  // Clips a line to the drawable area: -1 without record, 0 when nothing of
  // it is inside, 1 with both ends moved inside (integer steps,
  // multiplication before division).
  int32_t ClipLine(int32_t& x0, int32_t& y0, int32_t& x1, int32_t& y1) const;

  // ---- pixel operations ------------------------------------------------------------------
  // Rectangle operations: no record, or an empty clipped rectangle, fails;
  // the pixels of the clipped rectangle of the writable texture change.
  // Colours are clamped to 0..255 unless said otherwise.
  bool FillRect(int32_t x, int32_t y, int32_t width, int32_t height, int32_t r, int32_t g, int32_t b);
  // The low 8 bits of a, not clamped.
  bool FillAlpha(int32_t x, int32_t y, int32_t width, int32_t height, int32_t a);
  // Colour c becomes T[rate][new] + T[255 - rate][c], T[i][j] = (2ij + 1) / 510.
  bool BlendFillRect(int32_t x, int32_t y, int32_t width, int32_t height, int32_t r, int32_t g, int32_t b,
                     int32_t rate);
  bool FillRectWithAlpha(int32_t x, int32_t y, int32_t width, int32_t height, int32_t r, int32_t g, int32_t b,
                         int32_t a);
  // alpha = alpha x (factor's low 8 bits) / 255, also on colour-only
  // surfaces.
  bool MultiplyAlpha(int32_t x, int32_t y, int32_t width, int32_t height, int32_t factor);
  // R = G = B = (306 R + 601 G + 117 B) >> 10.
  bool Grayscale(int32_t x, int32_t y, int32_t width, int32_t height);
  // c = min(255, c + new) / c = T[new][c], through a colour-only surface of
  // the holder's size filled with the colour.
  bool AddColor(int32_t x, int32_t y, int32_t width, int32_t height, int32_t r, int32_t g, int32_t b);
  bool MultiplyColor(int32_t x, int32_t y, int32_t width, int32_t height, int32_t r, int32_t g, int32_t b);
  // Box blur of the colour bytes from a snapshot of the texture; the radius
  // is clamped to 1 .. size / 2 - 1 along the blur.
  bool BlurHorizontal(int32_t x, int32_t y, int32_t width, int32_t height, int32_t radius);
  bool BlurVertical(int32_t x, int32_t y, int32_t width, int32_t height, int32_t radius);

  // Surface operations onto the clipped destination rectangle.  The blends
  // read the source from (sx, sy); the copies from its top-left corner (sx,
  // sy unused).  A destination clipped on its left or top does not move the
  // source position.
  // d += (a x (s - d)) >> 8 with the source alpha a; destination alpha kept.
  bool BlendSurface(int32_t x, int32_t y, ISurface* source, int32_t sx, int32_t sy, int32_t width,
                    int32_t height) override;
  // As BlendSurface, and the destination alpha becomes the larger one.
  bool AlphaBlendSurface(int32_t x, int32_t y, ISurface* source, int32_t sx, int32_t sy, int32_t width,
                         int32_t height) override;
  bool CopySurface(int32_t x, int32_t y, ISurface* source, int32_t sx, int32_t sy, int32_t width, int32_t height);
  bool CopySurfaceAlpha(int32_t x, int32_t y, ISurface* source, int32_t sx, int32_t sy, int32_t width,
                        int32_t height);
  bool CopySurfaceColor(int32_t x, int32_t y, ISurface* source, int32_t sx, int32_t sy, int32_t width,
                        int32_t height);

  // The texture scaled into a new surface of its kind (nearest / bilinear),
  // which becomes the source surface; a size below 1 fails.
  bool Stretch(int32_t width, int32_t height);
  bool StretchSmooth(int32_t width, int32_t height);

  // Single pixels inside the drawable area (GetWidth x GetHeight and the
  // texture itself); each widens the drawn bounds.
  bool SetPixelColor(int32_t x, int32_t y, int32_t r, int32_t g, int32_t b);
  // Without an alpha map: success, nothing written, bounds unchanged.
  bool SetPixelAlpha(int32_t x, int32_t y, int32_t a);
  // Alpha written only with an alpha map.
  bool SetPixel(int32_t x, int32_t y, int32_t r, int32_t g, int32_t b, int32_t a);
  // One-pixel lines in 8.8 fixed point; colour bytes only / the alpha byte
  // only (with an alpha map).  A line wholly outside succeeds without
  // drawing; the drawn bounds are not touched.
  bool DrawThinLine(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t r, int32_t g, int32_t b) override;
  bool DrawThinLineAlpha(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t a) override;

  // The pixel engine's area-reducing copy, when there is one.
  void ShrinkCopy(ISurface* destination, int32_t x, int32_t y, int32_t width, int32_t height, ISurface* source,
                  int32_t sx, int32_t sy, int32_t sourceWidth, int32_t sourceHeight) const;

  // ---- anti-aliased shapes ------------------------------------------------------------------
  // The construction shapes (parts/surface/shapeentry.h) on this
  // holder.  Centre form: centre (x + 0.5, y + 0.5) and the radii;
  // rectangle form (InRect): centre (x + 0.5 + width / 2, y + 0.5 + height /
  // 2) and radii width / 2, height / 2 as doubles.  Equal radii draw circles
  // (the rotation unused).  Modes per covered pixel with coverage c: Color
  // sets the colour x c / 255 (alpha kept), Alpha sets the alpha a x c / 255
  // (only with an alpha map), no suffix sets the colour and the alpha
  // a x c / 255.  Each answers the shape's result; false without texture.
  bool DrawEllipseColor(int32_t x, int32_t y, int32_t rx, int32_t ry, int32_t r, int32_t g, int32_t b,
                        int32_t lineWidth, int32_t rotation);
  bool DrawEllipseAlpha(int32_t x, int32_t y, int32_t rx, int32_t ry, int32_t a, int32_t lineWidth, int32_t rotation);
  bool DrawEllipse(int32_t x, int32_t y, int32_t rx, int32_t ry, int32_t r, int32_t g, int32_t b, int32_t a,
                   int32_t lineWidth, int32_t rotation);
  bool DrawEllipseColorInRect(int32_t x, int32_t y, int32_t width, int32_t height, int32_t r, int32_t g, int32_t b,
                              int32_t lineWidth, int32_t rotation);
  bool DrawEllipseAlphaInRect(int32_t x, int32_t y, int32_t width, int32_t height, int32_t a, int32_t lineWidth,
                              int32_t rotation);
  bool DrawEllipseInRect(int32_t x, int32_t y, int32_t width, int32_t height, int32_t r, int32_t g, int32_t b,
                         int32_t a, int32_t lineWidth, int32_t rotation);
  bool FillEllipseColor(int32_t x, int32_t y, int32_t rx, int32_t ry, int32_t r, int32_t g, int32_t b,
                        int32_t rotation);
  bool FillEllipseAlpha(int32_t x, int32_t y, int32_t rx, int32_t ry, int32_t a, int32_t rotation);
  bool FillEllipse(int32_t x, int32_t y, int32_t rx, int32_t ry, int32_t r, int32_t g, int32_t b, int32_t a,
                   int32_t rotation);
  bool FillEllipseColorInRect(int32_t x, int32_t y, int32_t width, int32_t height, int32_t r, int32_t g, int32_t b,
                              int32_t rotation);
  bool FillEllipseAlphaInRect(int32_t x, int32_t y, int32_t width, int32_t height, int32_t a, int32_t rotation);
  bool FillEllipseInRect(int32_t x, int32_t y, int32_t width, int32_t height, int32_t r, int32_t g, int32_t b,
                         int32_t a, int32_t rotation);
  bool FillSectorColor(int32_t x, int32_t y, int32_t rx, int32_t ry, int32_t start, int32_t sweep, int32_t r,
                       int32_t g, int32_t b, int32_t rotation);
  bool FillSector(int32_t x, int32_t y, int32_t rx, int32_t ry, int32_t start, int32_t sweep, int32_t r, int32_t g,
                  int32_t b, int32_t a, int32_t rotation);
  bool FillSectorColorInRect(int32_t x, int32_t y, int32_t width, int32_t height, int32_t start, int32_t sweep,
                             int32_t r, int32_t g, int32_t b, int32_t rotation);
  bool FillSectorInRect(int32_t x, int32_t y, int32_t width, int32_t height, int32_t start, int32_t sweep, int32_t r,
                        int32_t g, int32_t b, int32_t a, int32_t rotation);
  // Arcs are buffered: the arc prepares the coverage buffer, fills it and
  // flushes it in mode 1 (Color) or 3; rounding draws rounded ends.
  bool DrawArcColor(int32_t x, int32_t y, int32_t rx, int32_t ry, int32_t start, int32_t sweep, int32_t r, int32_t g,
                    int32_t b, int32_t lineWidth, int32_t rounding, int32_t rotation);
  bool DrawArc(int32_t x, int32_t y, int32_t rx, int32_t ry, int32_t start, int32_t sweep, int32_t r, int32_t g,
               int32_t b, int32_t a, int32_t lineWidth, int32_t rounding, int32_t rotation);
  bool DrawArcColorInRect(int32_t x, int32_t y, int32_t width, int32_t height, int32_t start, int32_t sweep,
                          int32_t r, int32_t g, int32_t b, int32_t lineWidth, int32_t rounding, int32_t rotation);
  bool DrawArcInRect(int32_t x, int32_t y, int32_t width, int32_t height, int32_t start, int32_t sweep, int32_t r,
                     int32_t g, int32_t b, int32_t a, int32_t lineWidth, int32_t rounding, int32_t rotation);
  // The ring of an arc over a point set the caller prepared (its angles
  // set), into the coverage buffer only; the caller prepares and flushes.
  bool DrawArcCoverage(int32_t lineWidth, int32_t rotation, const CEllipsePointSet& points, double cx, double cy,
                       double rx, double ry);

  // Lines in mode 1 (Color), 2 (Alpha), 3 (both) and 4 (coverage only).
  // Below width 2: one-pixel lines on the truncated end points, both end
  // points into the drawn bounds (mode 4: only that).  From 2: a thick line
  // with its caps through the coverage buffer, flushed once (not in mode 4)
  // and emptied.
  bool DrawLineColor(int32_t r, int32_t g, int32_t b, int32_t lineWidth, int32_t startCap, int32_t endCap, double x0,
                     double y0, double x1, double y1);
  bool DrawLineAlpha(int32_t a, int32_t lineWidth, int32_t startCap, int32_t endCap, double x0, double y0, double x1,
                     double y1);
  bool DrawLineColorAlpha(int32_t r, int32_t g, int32_t b, int32_t a, int32_t lineWidth, int32_t startCap,
                          int32_t endCap, double x0, double y0, double x1, double y1);
  bool DrawLineMode4(int32_t lineWidth, int32_t startCap, int32_t endCap, const CCoverageMask* mask, double x0,
                     double y0, double x1, double y1);
  // One-pixel polylines through the points; the four trailing values are
  // not used.  Fewer than 2 points fail.
  bool DrawPolylineColor(const PointList& points, int32_t r, int32_t g, int32_t b, int32_t, int32_t, int32_t,
                         int32_t);
  bool DrawPolylineAlpha(const PointList& points, int32_t a, int32_t, int32_t, int32_t, int32_t);
  bool DrawPolylineColorAlpha(const PointList& points, int32_t r, int32_t g, int32_t b, int32_t a, int32_t, int32_t,
                              int32_t, int32_t);

  // Polygons: the points at pixel centres as a closed outline (every corner
  // chamfered when rounding is set and there are more than 2 points),
  // turned by whole degrees about their box centre, then filled.
  bool FillPolygonColor(const PointList& points, int32_t r, int32_t g, int32_t b, bool rounding, int32_t rotation);
  bool FillPolygonAlpha(const PointList& points, int32_t a, bool rounding, int32_t rotation);
  bool FillPolygon(const PointList& points, int32_t r, int32_t g, int32_t b, int32_t a, bool rounding,
                   int32_t rotation);
  bool FillRegionColor(const CPolygonPath& region, int32_t r, int32_t g, int32_t b);
  bool FillRegionAlpha(const CPolygonPath& region, int32_t a);
  bool FillRegion(const CPolygonPath& region, int32_t r, int32_t g, int32_t b, int32_t a);
  // The region's coverage into the coverage buffer, limited by the mask.
  bool FillRegionValue(const CPolygonPath& region, const CCoverageMask* mask);

  // ---- coverage buffer ------------------------------------------------------------------------
  // Clears and sizes the buffer to GetWidth x GetHeight; false below 1.
  bool PrepareCoverage();
  // Writes the buffer into the writable texture in mode 1, 2 or 3 (other
  // modes fail); the drawn bounds take the touched box's corners.  False
  // for a buffer never prepared or without texture.  The buffer keeps its
  // cells.
  bool FlushShape(int32_t mode, int32_t r, int32_t g, int32_t b, int32_t a);
  CCoverageBuffer& GetCoverageBuffer() override { return m_coverage; }
  // Each point of the region, truncated, into the drawn bounds.
  void ExtendBoundsByPoints(const CPolygonPath& region);

private:
  // CreateSprite with the new record showing the surface (null: none).
  void CreateSpriteShowing(ISurface* surface);
  bool PrepareRect(int32_t& x, int32_t& y, int32_t& width, int32_t& height) const;
  // The rectangle also inside the texture's own size (for the holder's own
  // loops); false when nothing is left.
  static bool ClipToSurface(ISurface* surface, int32_t& x, int32_t& y, int32_t& width, int32_t& height);
  // The drawable width and height: GetWidth x GetHeight, within the
  // texture's own size.
  void DrawableSize(ISurface* texture, int32_t& width, int32_t& height) const;
  template <class TBlit>
  bool SurfaceOperation(int32_t x, int32_t y, ISurface* source, int32_t width, int32_t height, const TBlit& blit);
  bool Blur(int32_t x, int32_t y, int32_t width, int32_t height, int32_t radius, bool vertical);
  bool StretchTo(int32_t width, int32_t height, bool smooth);
  bool ColorThroughSurface(int32_t x, int32_t y, int32_t width, int32_t height, int32_t r, int32_t g, int32_t b,
                           bool multiply);
  bool ThinLine(int32_t x0, int32_t y0, int32_t x1, int32_t y1, bool alpha, int32_t r, int32_t g, int32_t b,
                int32_t a);
  bool CreateDashPiece(int32_t width, int32_t height, int32_t pieces, int32_t column);
  // A colour-only surface; its pixel bytes 0, or (not `cleared`) left for
  // a caller that writes every pixel of it at once.
  bool MakePixelOnlySurface(int32_t width, int32_t height, bool cleared);
  bool ReplaceByMirror(bool horizontal);
  bool HitTestPixel(int32_t x, int32_t y, int32_t minX, int32_t maxX, int32_t minY, int32_t maxY) const;
  // corners: the drawn quad's screen corners (x, y, depth, w).
  bool HitTestTransformedPixel(int32_t x, int32_t y, const float corners[4][4]) const;
  // The alpha byte of the texel (u, v) of the source surface, after the
  // tile-mode wrap and the clamp to the surface.
  bool IsTexelOpaque(float u, float v) const;
  void TakeMargins(ICGInfo* info);
  // LoadCG of a name that is not empty, over its look-up.
  bool TakeCG(const std::string& name, cgmanager::SCGLookUp&& cg, bool keepMargins);
  bool ApplyReverse(int32_t transform);

  // Everything the record's quads and texels are computed from, bit for
  // bit: equal inputs give the quads the record already holds.  Four-byte
  // fields only, so the struct has no padding and compares with memcmp.
  struct SPlacementInputs {
    float matrix[16];
    float halfScreenWidth;
    float halfScreenHeight;
    int32_t flips;
    int32_t originMode;
    int32_t surfaceArea[4];
    int32_t size[2];
    int32_t margins[4];
    int32_t hasMargins;
    int32_t hasArea;
    int32_t area[4];
    float projection[8];
    int32_t viewSize[2];
  };
  void ReadPlacementInputs(const SPartsDrawState& state, const CProjection& projection,
                           SPlacementInputs& inputs) const;
  bool KeepsPlacement(const SPartsDrawState& state, const CProjection& projection) const;

  std::shared_ptr<chipmunk::CSprite> m_sprite;
  // Counts the writes to the record and to the holder's values a placement
  // reads (surface, CG information, margins, area, visibility, textures),
  // the placements included.  Every member that writes them counts.
  uint64_t m_writes = 0;
  // The count, the state's stamp and its shown flag as the last placement
  // left them.
  uint64_t m_placedWrites = 0;
  uint64_t m_placedStamp = 0;
  uint8_t m_placedShown = 0;
  // The inputs of the quads the record holds; invalid for a new record.
  SPlacementInputs m_placed{};
  bool m_placedValid = false;
  common::CInterfacePtr<ICGInfo> m_cgInfo;
  bool m_infoHasMargins = false;  // what m_cgInfo reports, read when taken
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
  CPixelBounds m_drawnBounds;
  CCoverageBuffer m_coverage;
};

// The EX key that names a sprite's CG: "ＣＧ名" in Shift-JIS.
const std::string& CGNameKey();

// What a sprite showing one holder vouches for about its last placement:
// that ApplyDrawState ran under a placement stamp, nothing wrote to the
// holder since, and the picture kept its size where a loader or worker
// thread can change it without a write to the holder.
class CKeptPlacement {
public:
  // Called first by every member that may change the placement.
  void Forget() { m_stamp = 0; }
  // Whether the picture's size is compared: for a picture another thread
  // fills, or a holder handed out to be changed.
  void WatchSize(bool watch) { m_watchSize = watch; }
  // At the start of the sprite's ApplyDrawState.
  void Record(const CSpriteSurface& holder) {
    m_stamp = CPlacementStampScope::Current();
    if (m_stamp != 0 && m_watchSize) {
      m_width = holder.GetWidth();
      m_height = holder.GetHeight();
    }
  }
  bool Keeps(uint64_t stamp, const CSpriteSurface& holder) const {
    return stamp != 0 && stamp == m_stamp && holder.UnwrittenSincePlacedUnder(stamp) &&
           (!m_watchSize || (holder.GetWidth() == m_width && holder.GetHeight() == m_height));
  }

private:
  uint64_t m_stamp = 0;
  int32_t m_width = 0;
  int32_t m_height = 0;
  bool m_watchSize = false;
};

}  // namespace partsengine

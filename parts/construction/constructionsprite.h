// The construction sprite (type 24): a parts state whose picture a drawing
// program paints.  It owns the step list, lets its users append steps, and
// builds through the engine's construction worker, synchronously (Build) or
// on the worker thread (BuildAsync: the thread surface shows nothing until
// the worker has painted it).  The surface area chooses the part shown; an
// area whose width and height are both below 1 shows the whole surface.
//
// The program operations never build or mark the sprite dirty: the caller
// builds when the program is complete.  The three creating operations
// (kinds 0, 1, 2) clear the list first.
//
// EX text: "手順リスト" with one group "*\t手順N" (N from 1) per step holding
// the step's lines, then "サーフェイスエリア = [x, y, width, height]".
// Save block: the construction stream (constructionstream.h); Load runs the
// program it read.
//
// The parts engine owns one CConstructionWorker (in its sprite context); the
// low-level parts make a construction sprite over it for type code 24.
#pragma once

#include <cstdint>
#include <string>

#include "base/types.h"
#include "parts/construction/constructionkinds.h"
#include "parts/construction/constructionprocess.h"
#include "parts/core/sprite.h"
#include "parts/surface/spritesurface.h"

namespace partsengine {

class CConstructionWorker;

class CConstructionSprite final : public CSprite {
public:
  // The worker is borrowed; it outlives every sprite of its engine.
  explicit CConstructionSprite(CConstructionWorker* worker) : m_worker(worker) {}

  // ---- the program -------------------------------------------------------------------
  bool AddCreateSurface(int32_t width, int32_t height);
  bool AddCreatePixelOnlySurface(int32_t width, int32_t height);
  // False (the list already cleared) for a CG the CG manager does not know.
  bool AddCreateCGSurface(const std::string& name);
  bool AddFill(int32_t width, int32_t height, int32_t r, int32_t g, int32_t b);
  // Alpha 255.
  bool AddBlendFill(int32_t width, int32_t height, int32_t r, int32_t g, int32_t b);
  bool AddFillWithAlpha(int32_t width, int32_t height, int32_t r, int32_t g, int32_t b, int32_t a);
  bool AddGradient(int32_t width, int32_t height, int32_t r1, int32_t g1, int32_t b1, int32_t r2, int32_t g2,
                   int32_t b2);
  // The outline in one colour, width 1, no corner rounding, no rotation.
  bool AddRectangle(int32_t x, int32_t y, int32_t width, int32_t height, int32_t r, int32_t g, int32_t b);
  // Destination and source at (0, 0), interpolation 1; false, nothing
  // appended, for a CG the CG manager does not know.
  bool AddCGPartCopy(const std::string& name, int32_t destWidth, int32_t destHeight, int32_t sourceWidth,
                     int32_t sourceHeight);
  bool AddAlphaMapGradientVertical(int32_t y, int32_t width, int32_t height, int32_t fromAlpha, int32_t toAlpha);
  bool AddAlphaMapGradientHorizontal(int32_t x, int32_t width, int32_t height, int32_t fromAlpha, int32_t toAlpha);
  // Width 1, alpha 255, no end rounding, no rotation.
  bool AddLineWithAlpha(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t r, int32_t g, int32_t b);
  bool AddStep(const CConstructionProcess& step);
  void ClearSteps() { m_steps.Clear(); }
  int32_t GetStepCount() const { return m_steps.Count(); }
  // An empty step outside the list.
  CConstructionProcess GetStep(int32_t index) const { return m_steps.At(index); }
  const CConstructionProcessList& GetSteps() const { return m_steps; }

  // Ignored when any value is negative; else sets the area and marks dirty.
  void SetSurfaceArea(int32_t x, int32_t y, int32_t width, int32_t height);
  const common::CRect& GetSurfaceArea() const { return m_area; }

  // An empty list: true, the picture kept.  Otherwise the picture is dropped,
  // the program runs on this thread and its surface is shown; false when no
  // surface came back or a step failed (the partly painted surface is shown).
  bool Build();
  // As Build with the program on the worker thread: false only when the
  // worker cannot start; the sprite shows nothing until the worker is done.
  bool BuildAsync();

  // Taking the holder to change it ends what KeepsPlacementUnder vouches
  // for, and from then on the picture's size is watched as for a picture
  // the worker paints.  Later writes through a holder kept from here are
  // seen by the holder's own count.
  CSpriteSurface& Surface() {
    m_kept.Forget();
    m_kept.WatchSize(true);
    return m_surface;
  }
  const CSpriteSurface& Surface() const { return m_surface; }
  // Whether the last ApplyDrawState ran under this placement stamp (not 0)
  // and nothing changed the sprite, its holder or the size of its picture
  // since: SetMipmap with the value given then, an ApplyDrawState under the
  // stamp with the same shown flag and camera, and ClearDirty would change
  // nothing.  Only a picture the worker thread paints changes its size by
  // itself.
  bool KeepsPlacementUnder(uint64_t stamp) const override {
    return !m_dirty && m_kept.Keeps(stamp, m_surface);
  }

  // ---- the sprite --------------------------------------------------------------------
  int32_t GetType() const override { return kSpriteTypeConstruction; }
  bool IsDirty() const override { return m_dirty; }
  // The image is empty until the loader or the worker has filled it; asking
  // takes the holder as Surface() does.
  bool IsLoading() override { return Surface().IsTextureEmpty(); }
  bool IsPlacedUnderStamp() const override { return true; }
  bool OffersClipperSprite() const override { return true; }
  void ClearDirty() override { m_dirty = false; }
  void Draw() override { m_surface.Draw(); }
  void ApplyDrawState(SPartsDrawState& state) override;
  void SetMipmap(bool mipmap) override;
  bool HasSprite() const override { return m_surface.HasSprite(); }
  bool HitTest(int32_t x, int32_t y, const SPartsDrawState& state, bool pixelTest) override;
  int32_t GetWidth() const override;
  int32_t GetHeight() const override;
  void SuspendTextures() override {
    ForgetPlacement();
    m_surface.SuspendTexture();
  }
  void ResumeTextures() override {
    ForgetPlacement();
    m_surface.ResumeTexture();
  }
  void AdvanceTime(int32_t) override {}
  void RestartTime() override {}
  bool Save(fileimage::CFileImageMaker& writer) const override;
  bool Load(int32_t version, fileimage::CFileImageAnalyser& reader, bool texturesSuspended) override;
  bool Dump(const std::string& indent, std::string& out) const override;
  bool ReadEX(int32_t version, const common::CEXTreeReader& tree, bool texturesSuspended) override;
  void CollectEngineSprites(EngineSpriteList& list) const override;

private:
  bool Append(CConstructionProcess& step);
  // Drops the picture and marks dirty; false for an empty list.
  bool BeginBuild();
  void Show(ISurface* surface);
  // Every member that may write to the holder calls this first.
  void ForgetPlacement() { m_kept.Forget(); }

  CConstructionWorker* const m_worker;
  CSpriteSurface m_surface;
  CConstructionProcessList m_steps;
  common::CRect m_area;
  bool m_dirty = true;
  // The stamp of the last placement and, while the picture's size may
  // still change, the size read before it.
  CKeptPlacement m_kept;
};

}  // namespace partsengine

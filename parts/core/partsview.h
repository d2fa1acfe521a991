// CGUIPartsView: the view of every parts whose type code is above 15.  It
// owns the parts' low-level parts (the three state sprites), and the parts'
// input controller, whose events it passes on to the component (all but
// Focus and LostFocus, which stop here).
//
// Per-sprite operations run three steps: take the low-level parts, give the
// state's slot the sprite type the operation is about (a sprite of another
// type is replaced by a default one of the type; one of the type keeps its
// settings), then act on the slot's sprite.  A getter on a slot of another
// type therefore answers the new sprite's default.  A state outside 0..3
// names no slot: setters do nothing (false), getters answer their empty
// value.
//
// The typed sprite operations below are defined in the kind folders, next
// to the kinds they work on (parts/sprites/partsviewsprites.cpp and
// partsviewmedia.cpp, parts/flat/partsviewflat.cpp,
// parts/construction/partsviewconstruction.cpp); this file's own code
// names no kind.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "base/interfaceptr.h"
#include "parts/core/llparts.h"
#include "parts/core/partscontroller.h"
#include "parts/core/view.h"

namespace partsengine {

class C3DLayerSprite;
class CCGDetectionSprite;
class CCGSprite;
class CConstructionSprite;
class CFlatSprite;
class CGaugeSprite;
class CLoopCGSprite;
class CMovieSprite;
class CNumeralSprite;
class CPartsListTable;
class CRectangleDetectionSprite;
class CTextSprite;
struct SSpriteContext;

class CGUIPartsView final : public CGUIView {
public:
  CGUIPartsView(SSpriteContext* context, CPartsListTable* registry, CGUIComponent& component);
  CGUIPartsView(const CGUIPartsView&) = delete;
  CGUIPartsView& operator=(const CGUIPartsView&) = delete;

  // ---- the view ------------------------------------------------------------------
  int32_t GetSpriteType(int32_t state) const override;
  int32_t GetViewType() const override { return kViewType; }
  void SetSpriteType(int32_t type, int32_t state) override;
  void OnEvent(IEventSender* sender, const IEventArgs& args) override;
  void Update(int32_t elapsed, const SPartsDrawState& state, int32_t extraWidth, int32_t extraHeight) override;
  bool IsFocused() const override { return m_controller->focused; }
  void SetFocus(bool on) override;
  void GetSize(int32_t& width, int32_t& height, int32_t state) const override;
  int32_t GetWidth(int32_t state) const override;
  int32_t GetHeight(int32_t state) const override;
  // Ignored while the state is held; the resolved state is stored and its
  // sprite restarts.
  void SetState(int32_t state) override;
  int32_t GetState() const override;
  void CollectControllers(PartsControllerList& first, PartsControllerList& second, bool toSecond) override;
  void CollectDrawParts(LLPartsList& list, bool collect) override;
  // Outside the clip rectangle, or off the alpha clipper's pixels: false;
  // then the resolved state's sprite decides.
  bool HitTest(int32_t x, int32_t y, int32_t state) override;
  bool IsMouseOver() const override { return m_controller->over; }
  void SuspendTextures() override;
  void ResumeTextures() override;
  bool Save(fileimage::CFileImageMaker& writer) const override;
  bool Load(int32_t version, fileimage::CFileImageAnalyser& reader) override;
  bool Dump(const std::string& indent, std::string& out, const PartsNameOf& nameOf) const override;
  bool ReadEX(int32_t partsVersion, int32_t activityVersion, const common::CEXTreeReader& tree,
              const PartsNumberOf& numberOf) override;
  CEventSubject& Subject() override { return m_subject; }
  // The state-1 sprite's first sprite-engine sprite when its kind offers
  // one as a clipper (CSprite::OffersClipperSprite: the CG and the
  // construction sprite).
  std::shared_ptr<chipmunk::CSprite> GetClipperSprite() const override;

  static constexpr int32_t kViewType = 16;

  // ---- the parts view's own -------------------------------------------------------
  CLLParts* GetLLParts() const { return m_llparts.Get(); }
  const std::shared_ptr<CPartsController>& GetController() const { return m_controller; }
  CGUIComponent* GetComponent() const { return m_component; }
  CPartsListTable* GetRegistry() const { return m_registry; }
  bool PlayOnCursorSound();
  // The state's image is still being loaded or built on a worker thread;
  // the slot keeps its type.
  bool IsLoading(int32_t state) const;
  bool HitTestState(int32_t x, int32_t y, int32_t state, bool pixelTest);
  // While set, a click on this parts is reported with its top owning parts
  // number; cleared for the base parts of a layer.
  bool clickReport = true;
  // While clear, a parts under a parts view shows its parent's state (a
  // layer's root or auxiliary parts is not such a parent).
  bool ownState = false;

  // ---- CG sprite (17) -------------------------------------------------------------------
  CCGSprite* GetCGSprite(int32_t state);
  // False when the CG does not exist or cannot be shown; true at once when
  // unchanged.
  bool SetCG(const std::string& name, int32_t transform, int32_t state);
  bool SetCGName(const std::string& name, int32_t state);
  std::string GetCGName(int32_t state);
  int32_t GetCGOption(int32_t state);
  // All four must be 0 or above, else nothing changes; true.
  bool SetCGSurfaceArea(int32_t x, int32_t y, int32_t width, int32_t height, int32_t state);
  // False (and nothing written) for no slot.
  bool GetCGSurfaceArea(int32_t& x, int32_t& y, int32_t& width, int32_t& height, int32_t state);

  // ---- 3D layer (27) and movie (28): parts/sprites/partsviewmedia.cpp --------------------
  C3DLayerSprite* Get3DLayerSprite(int32_t state);
  bool Create3DLayer(int32_t state);
  // -1 without a plug-in or slot.
  int32_t Get3DLayerPluginId(int32_t state);
  bool Release3DLayer(int32_t state);
  CMovieSprite* GetMovieSprite(int32_t state);
  bool CreateMovie(const std::string& fileName, int32_t soundId, int32_t soundGroup, int32_t red, int32_t green,
                   int32_t blue, int32_t state);
  bool ReleaseMovie(int32_t state);
  // The sprite's player: false, false, true, 0 and 0 without one.
  bool PlayMovie(int32_t time, int32_t state);
  bool ResetMovieToTime(int32_t time, int32_t state);
  bool IsMovieFinished(int32_t state);
  int32_t GetMovieLength(int32_t state);
  int32_t GetMovieTime(int32_t state);

  // ---- rectangle detection (23) --------------------------------------------------------
  CRectangleDetectionSprite* GetDetectionSprite(int32_t state);
  bool SetDetectionRectSize(int32_t width, int32_t height, int32_t state);
  // Top left, top right, bottom left, bottom right (x, y each).
  bool SetDetectionCorners(const int32_t corners[8], int32_t state);
  bool GetDetectionCorners(int32_t corners[8], int32_t state);
  bool SetDetectionSurfaceArea(int32_t x, int32_t y, int32_t width, int32_t height, int32_t state);
  bool GetDetectionSurfaceArea(int32_t& x, int32_t& y, int32_t& width, int32_t& height, int32_t state);

  // ---- loop CG (18), text (19), gauges (20, 21), numeral (22), CG detection (25) ----
  // The slot's sprite after giving the slot the kind; null for no slot.
  // The script functions work on these sprites directly.
  CLoopCGSprite* GetLoopCGSprite(int32_t state);
  CTextSprite* GetTextSprite(int32_t state);
  // The horizontal gauge, or the vertical one.
  CGaugeSprite* GetGaugeSprite(bool vertical, int32_t state);
  CNumeralSprite* GetNumeralSprite(int32_t state);
  CCGDetectionSprite* GetCGDetectionSprite(int32_t state);

  // ---- flat (26) and construction (24) sprites (parts/flat/partsviewflat.cpp,
  // parts/construction/partsviewconstruction.cpp) ----------------------------------------
  // The state's slot as a sprite of the kind; null for no slot.
  CFlatSprite* GetFlatSprite(int32_t state);
  CConstructionSprite* GetConstructionSprite(int32_t state);

private:
  ~CGUIPartsView() override;
  // Steps 1-3 of every sprite operation; null for no slot.
  CSprite* SpriteOfType(int32_t type, int32_t state);

  CEventSubject m_subject;
  common::CInterfacePtr<CLLParts> m_llparts;
  std::shared_ptr<CPartsController> m_controller;
  CPartsListTable* m_registry;
  CGUIComponent* m_component;
  bool m_inHitTest = false;
};

}  // namespace partsengine

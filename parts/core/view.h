// CGUIView: what a parts shows and how it takes input.  Every component owns
// exactly one view, chosen by its type code: a widget view for codes 0 to 15
// or the parts view (parts/core/partsview.h) for every code above 15.  The
// component updates, draws, sizes, hit-tests, saves and dumps its parts
// through this interface without knowing the kind.
//
// Views are reference counted: a new view holds one reference, which the
// component adopts; replacing the view releases it.  A view keeps a raw
// pointer to its component and never outlives the component's reference
// unless somebody else took one.  Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/interface.h"
#include "parts/core/dumpwriter.h"
#include "parts/core/eventsubject.h"

namespace chipmunk {
class CSprite;
}
namespace common {
class CEXTreeReader;
}
namespace fileimage {
class CFileImageAnalyser;
class CFileImageMaker;
}  // namespace fileimage

namespace partsengine {

class CGUIComponent;
class CLLParts;
class CPartsController;
struct SPartsDrawState;

using PartsControllerList = std::vector<std::shared_ptr<CPartsController>>;
using LLPartsList = std::vector<CLLParts*>;

class CGUIView : public common::SuicideRefCounter<IInterface>, public IEventObserver {
public:
  CGUIView() = default;

  // The type code of the state's sprite (a widget answers its widget type).
  virtual int32_t GetSpriteType(int32_t state) const = 0;
  // 16 for the parts view, 0 to 15 for a widget.
  virtual int32_t GetViewType() const = 0;
  // The parts view gives the state's slot a sprite of that type code; a
  // widget ignores it.
  virtual void SetSpriteType(int32_t type, int32_t state) { (void)type, (void)state; }
  // Called on the view of every ancestor while an event bubbles up.
  virtual void OnChildEvent(CGUIComponent* child, IEventSender* sender, const IEventArgs& args) {
    (void)child, (void)sender, (void)args;
  }
  virtual void Update(int32_t elapsed, const SPartsDrawState& state, int32_t extraWidth, int32_t extraHeight) = 0;
  virtual bool IsFocused() const = 0;
  virtual void SetFocus(bool on) = 0;
  virtual void GetSize(int32_t& width, int32_t& height, int32_t state) const = 0;
  virtual int32_t GetWidth(int32_t state) const = 0;
  virtual int32_t GetHeight(int32_t state) const = 0;
  virtual void SetState(int32_t state) = 0;
  virtual int32_t GetState() const = 0;
  virtual void BeginTextInput() {}
  virtual void EndTextInput() {}
  // Appends the view's parts controllers to `second` when asked, else to
  // `first`.
  virtual void CollectControllers(PartsControllerList& first, PartsControllerList& second, bool toSecond) = 0;
  // collect: appends the view's low-level parts to the list; otherwise they
  // draw at once.
  virtual void CollectDrawParts(LLPartsList& list, bool collect) = 0;
  // Appends what the view draws on top of all other parts (an open
  // drop-down list); the core gathers these after every other parts.
  virtual void CollectTopDrawParts(LLPartsList& list) { (void)list; }
  // A screen point in view pixels.
  virtual bool HitTest(int32_t x, int32_t y, int32_t state) = 0;
  virtual bool IsMouseOver() const = 0;
  virtual void SuspendTextures() = 0;
  virtual void ResumeTextures() = 0;

  // The view's data in the parts data, the text dump and EX definitions
  // (what follows the model's).  False at the first failing read.
  virtual bool Save(fileimage::CFileImageMaker& writer) const = 0;
  virtual bool Load(int32_t version, fileimage::CFileImageAnalyser& reader) = 0;
  virtual bool Dump(const std::string& indent, std::string& out, const PartsNameOf& nameOf) const = 0;
  virtual bool ReadEX(int32_t partsVersion, int32_t activityVersion, const common::CEXTreeReader& tree,
                      const PartsNumberOf& numberOf) = 0;

  // The view's own observers (its component).
  virtual CEventSubject& Subject() = 0;

  // ---- what the core reads of particular widgets ---------------------------------
  // A scrollbar's position and rate; a check box's state; a layout box's
  // layout type (0: none).
  virtual int32_t GetScrollPos() const { return 0; }
  virtual float GetScrollRate() const { return 0.0f; }
  virtual bool IsChecked() const { return false; }
  virtual uint8_t GetLayoutType() const { return 0; }
  // The mask this parts offers as somebody's alpha clipper; empty when none.
  virtual std::shared_ptr<chipmunk::CSprite> GetClipperSprite() const { return nullptr; }
  // After a load or an EX read of the view's data: what needs the whole
  // scene (a radio-button box re-binds its items, a spin box shows its
  // value).
  virtual void AfterLoad() {}

protected:
  ~CGUIView() override = default;
};

}  // namespace partsengine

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

  // ---- what the node asks its view ---------------------------------------------------
  // The node never tests its kind: each answer below is the one most views
  // give, and the views that behave otherwise override it.
  //
  // A scroll bar's position and rate; a check box's state.
  virtual int32_t GetScrollPos() const { return 0; }
  virtual float GetScrollRate() const { return 0.0f; }
  virtual bool IsChecked() const { return false; }
  // The wheel over the parts goes to it whatever its wheel flag (a list
  // takes it always; a scroll bar, combo box or spin box while focused).
  virtual bool TakesWheel() const { return false; }
  // Parts that link their scroll position (x, y) or alpha to this parts
  // follow GetScrollPos and GetScrollRate; otherwise they see position 0
  // and rate 1.
  virtual bool ScrollsLinkedParts() const { return false; }
  // Parts that link their shown state to this parts are shown.
  virtual bool ShowsLinkedParts() const { return true; }
  // A size change handed to the parts goes to its children as it is, and to
  // the view without the anchors' moves (a layout box without a layout).
  virtual bool PassesSizeChangeThrough() const { return false; }
  // After the view's update: the change of its own size since it last
  // remembered it, which the children get, and remembers the size now.
  // False (and nothing set) for a view whose children get no change.
  virtual bool TakeChildSizeChange(int32_t& width, int32_t& height) {
    (void)width, (void)height;
    return false;
  }
  // Remembers the view's size for TakeChildSizeChange.
  virtual void RememberSize() {}
  // A view loaded from parts data, or read from an EX definition, counts as
  // created already: the node marks Created sent before the view's data is
  // read, and the view's first update does not announce it again.
  virtual bool IsCreatedWhenLoaded() const { return false; }
  // The mask this parts offers as somebody's alpha clipper; empty when none.
  virtual std::shared_ptr<chipmunk::CSprite> GetClipperSprite() const { return nullptr; }
  // Once the whole scene is loaded (and after the view's own data is
  // loaded): binds again the parts it names by number (a radio-button box's
  // members).
  virtual void RelinkMembers() {}
  // After a load or an EX read of the view's data: what needs the whole
  // scene (a spin box takes its value as the last one reported).
  virtual void AfterLoad() {}

protected:
  ~CGUIView() override = default;
};

}  // namespace partsengine

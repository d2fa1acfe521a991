/*
 * Holds the single log viewer of a component start and exposes it to scripts through a table of
 * seven functions. The viewer keeps the lines and the setting and lends them to its window through
 * Connect. The script functions reach it through GetViewer and do nothing, or report failure, when
 * no component exists. Opening registers a CFinalizer with the main system's callback list; when
 * the list releases it, OnRunEnd closes the window, and a viewer destroyed before that detaches
 * it.
 */
#include "devtools/logwindow/crayfishlogviewer.h"

#include <memory>

#include "base/interface.h"
#include "base/interfaceid.h"
#include "base/sjis.h"
#include "interfaces/imainsystem.h"

namespace crayfish {

// What the main system's callback list holds for the viewer: its release
// at the end of a script run closes the window.  It is counted on its own,
// so a viewer destroyed before the list is emptied leaves it harmless.
class CFinalizer final : public common::SuicideRefCounter<IInterface> {
public:
  // Holds a plain pointer to the viewer, so the viewer's destructor must call Detach before the
  // viewer is freed.
  explicit CFinalizer(CCrayfishLogViewer* viewer) : m_viewer(viewer) {}
  void Detach() { m_viewer = nullptr; }
  // Acts only when the last reference goes: the viewer, if still attached, closes its window, and
  // then the object frees itself.
  void OnRelease(int32_t count) override {
    if (count != 0)
      return;
    if (m_viewer != nullptr)
      m_viewer->OnRunEnd(this);
    delete this;
  }

private:
  CCrayfishLogViewer* m_viewer;
};

CCrayfishLogViewer::CCrayfishLogViewer(uintptr_t instance)
    : m_caption(SJIS("ログビューワ")), m_instance(instance) {
  m_window.Connect(&m_lines, &m_setting);
}

// Detaching first keeps a later release from calling OnRunEnd on a freed viewer; the finalizer
// stays owned by the callback list.
CCrayfishLogViewer::~CCrayfishLogViewer() {
  if (m_finalizer != nullptr)
    m_finalizer->Detach();
  m_window.Destroy();
}

bool CCrayfishLogViewer::Open() {
  IMainSystem* mainSystem = mainsystem::GetMainSystem();
  auto* callbacks = mainSystem ? common::Query<ISetCallback>(mainSystem) : nullptr;
  // Without the main system or its ISetCallback interface, nothing is registered and no window is
  // made.
  if (callbacks == nullptr)
    return false;
  // One finalizer per run: the list takes over its one reference.
  if (m_finalizer == nullptr) {
    m_finalizer = new CFinalizer(this);
    callbacks->SetCallback(m_finalizer);
  }
  m_window.Connect(&m_lines, &m_setting);
  // Create returns true at once for a window that is already open, and that window keeps its old
  // caption and folder.
  return m_window.Create(m_caption, m_folder);
}

bool CCrayfishLogViewer::Close() {
  m_window.Destroy();
  // Reports whether the window is closed afterwards, so closing a window that is already closed
  // also gives true.
  return !m_window.IsOpen();
}

bool CCrayfishLogViewer::AddText(const std::string& text) {
  m_lines.AddText(text);
  // Refresh does nothing while the window is closed, so lines added then appear at the next Open.
  m_window.Refresh();
  return true;
}

bool CCrayfishLogViewer::Clear() {
  m_lines.Clear();
  m_window.Refresh();
  return true;
}

void CCrayfishLogViewer::OnRunEnd(CFinalizer* finalizer) {
  // Only the finalizer the viewer still holds closes the window; clearing it lets the next Open
  // register a new one.
  if (finalizer != m_finalizer)
    return;
  m_finalizer = nullptr;
  m_window.Destroy();
}

// ===========================================================================
// The component

namespace {

std::unique_ptr<CCrayfishLogViewer>& Viewer() {
  // One viewer per process, kept in a function-local static and freed at exit if DestroyComponent
  // was not called.
  static std::unique_ptr<CCrayfishLogViewer> viewer;
  return viewer;
}

}  // namespace

bool CreateComponent(uintptr_t instance) {
  // The old viewer goes first, so its window is destroyed and its finalizer detached before the
  // new viewer exists.
  DestroyComponent();
  Viewer() = std::make_unique<CCrayfishLogViewer>(instance);
  return true;
}

void DestroyComponent() { Viewer().reset(); }

bool ComponentExists() { return Viewer() != nullptr; }

CCrayfishLogViewer* GetViewer() { return Viewer().get(); }

}  // namespace crayfish

// ===========================================================================
// The script library

namespace {

using qeb43vm::ArgAt;
using qeb43vm::CHLLValue;
using qeb43vm::HLLArgs;

CHLLValue Open(HLLArgs) {
  crayfish::CCrayfishLogViewer* viewer = crayfish::GetViewer();
  return CHLLValue::ConstructBool(viewer != nullptr && viewer->Open());
}

CHLLValue Close(HLLArgs) {
  crayfish::CCrayfishLogViewer* viewer = crayfish::GetViewer();
  // With no viewer there is no window, so closing counts as done.
  return CHLLValue::ConstructBool(viewer == nullptr || viewer->Close());
}

CHLLValue IsOpen(HLLArgs) {
  crayfish::CCrayfishLogViewer* viewer = crayfish::GetViewer();
  return CHLLValue::ConstructBool(viewer != nullptr && viewer->IsOpen());
}

CHLLValue SetCaption(HLLArgs args) {
  // Ignored without a viewer; the caption takes effect at the next window creation.
  if (crayfish::CCrayfishLogViewer* viewer = crayfish::GetViewer())
    viewer->SetCaption(ArgAt(args, 0).GetString());
  return CHLLValue::ConstructVoid();
}

CHLLValue AddText(HLLArgs args) {
  crayfish::CCrayfishLogViewer* viewer = crayfish::GetViewer();
  return CHLLValue::ConstructBool(viewer != nullptr && viewer->AddText(ArgAt(args, 0).GetString()));
}

CHLLValue Clear(HLLArgs) {
  crayfish::CCrayfishLogViewer* viewer = crayfish::GetViewer();
  return CHLLValue::ConstructBool(viewer != nullptr && viewer->Clear());
}

CHLLValue SetFolder(HLLArgs args) {
  if (crayfish::CCrayfishLogViewer* viewer = crayfish::GetViewer())
    viewer->SetFolder(ArgAt(args, 0).GetString());
  return CHLLValue::ConstructVoid();
}

// The order of the rows fixes the script indices listed in the header.
constexpr qeb43vm::SHLLRow kRows[] = {
    {"Open", Open},       {"Close", Close}, {"IsOpen", IsOpen},       {"SetCaption", SetCaption},
    {"AddText", AddText}, {"Clear", Clear}, {"SetFolder", SetFolder},
};

}  // namespace

TAZRE_HLL_LIBRARY(CrayfishLogViewer, kRows)

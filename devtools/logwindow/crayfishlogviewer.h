// "CrayfishLogViewer": a log window the script fills itself.
//
// The viewer is a component (one per engine start): it keeps the lines,
// the caption ("ログビューワ" at first), the folder and the auto-scroll flag
// across the window being closed and opened again, and owns the window
// object.  Opening registers a finalizer with the main system's callback
// list (ISetCallback), so the window closes when the script run ends.
// Caption and folder are taken when the window is next made; an open window
// keeps the ones it was made with.
//
// Script library "CrayfishLogViewer":
//   0 Open() -> bool        true when the window is open afterwards; false
//                           without the main system's callback list or when
//                           the window cannot be made
//   1 Close() -> bool       true
//   2 IsOpen() -> bool
//   3 SetCaption(string)
//   4 AddText(string) -> bool    the text added (see loglist.h); true
//   5 Clear() -> bool            one empty line; true
//   6 SetFolder(string)
// Any other index gives the empty value.
#pragma once

#include <cstdint>
#include <string>

#include "devtools/logwindow/loglist.h"
#include "devtools/logwindow/logviewerwindow.h"
#include "vm/hll/hlltable.h"

namespace crayfish {

class CFinalizer;

class CCrayfishLogViewer {
public:
  explicit CCrayfishLogViewer(uintptr_t instance);
  virtual ~CCrayfishLogViewer();
  CCrayfishLogViewer(const CCrayfishLogViewer&) = delete;
  CCrayfishLogViewer& operator=(const CCrayfishLogViewer&) = delete;

  bool Open();
  bool Close();
  bool IsOpen() const { return m_window.IsOpen(); }
  void SetCaption(const std::string& caption) { m_caption = caption; }
  bool AddText(const std::string& text);
  bool Clear();
  void SetFolder(const std::string& folder) { m_folder = folder; }

  // The script run ended: the window closes.
  void OnRunEnd(CFinalizer* finalizer);

  const CLogList& GetLines() const { return m_lines; }
  const CCrayfishSetting& GetSetting() const { return m_setting; }
  const std::string& GetCaption() const { return m_caption; }
  const std::string& GetFolder() const { return m_folder; }
  CLogViewerWindow& GetWindow() { return m_window; }
  uintptr_t GetInstance() const { return m_instance; }

private:
  CCrayfishSetting m_setting;
  CLogList m_lines;
  std::string m_caption;
  CLogViewerWindow m_window;
  std::string m_folder;
  uintptr_t m_instance;
  // Registered with the main system; it tells us when the run ends unless
  // we are gone first (then it only dies with the main system's list).
  CFinalizer* m_finalizer = nullptr;
};

// Component start-up: replaces the viewer with a new one; true.
bool CreateComponent(uintptr_t instance);
void DestroyComponent();
bool ComponentExists();
// The viewer, or null outside an engine start.
CCrayfishLogViewer* GetViewer();

}  // namespace crayfish

TAZRE_HLL_LIBRARY_DECL(CrayfishLogViewer);

// The "SystemService" component and library: the services of the main
// system and the main window as scripts see them (the game's version and
// name, full screen and the window's sizes, the view size and the display
// scale, screen captures, window and cursor settings, the two text tables
// that live across engine restarts, the manual, machine information, the
// screensaver guard), and the queue of window events the script reads one
// by one (close request, reload, snapshots, dropped files, messages from
// other programs).
//
// The state is one CApp per engine start, in a global the component manager
// replaces at every start and restart.  It takes its services from the main
// system on first use (Init), not at creation, so the window and everything
// else exist by then.  Main thread only: the script, the window procedure
// that posts events and the parts engine.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "base/interfaceptr.h"
#include "interfaces/igraph.h"
#include "interfaces/imainsystem.h"
#include "vm/hll/hlltable.h"

class IComponentSupplier;
class IDXOption;
class IDisableScreensaver;
class IGameVersion;
class IMainWindow;
class IMouseCursorConfig;
class IOpenWeb;
class IQeb40Ini2;
class IQeb4xPath;
class ISurface;
class ISystemVariable;
class IWindowSetting;

namespace systemservice {

// One event for the script: a code message (empty text) or a text message
// (code 0).
struct SSystemMessage {
  int code = 0;
  std::string text;
  bool operator==(const SSystemMessage&) const = default;
};

// What the library reports of the machine.  The host layer hands these to
// the component; one left null answers empty texts and zeros.
struct SMachineInformation {
  // Vendor, signature, feature bits (MMX, SSE, SSE2, SSE3, SSSE3, SSE4.1,
  // SSE4.2, AVX, AVX2 from bit 0) and brand of the processor.
  void (*cpu)(std::string& vendor, uint32_t& signature, uint32_t& features, std::string& brand) = nullptr;
  // Physical memory in MiB: the total and what is in use.
  void (*memory)(int& total, int& used) = nullptr;
  std::string (*osText)() = nullptr;          // Shift-JIS
  std::string (*screenModeText)() = nullptr;  // "1920 x 1080 (32bpp)"
  std::string (*countryCode)() = nullptr;     // "81" for Japan; empty when unknown
};

class CApp {
public:
  // The supplier hands out the pixel operations and the surface factory.
  CApp(IComponentSupplier* supplier, const SMachineInformation& machine);
  virtual ~CApp() = default;
  CApp(const CApp&) = delete;
  CApp& operator=(const CApp&) = delete;

  // True once every service below was found; each call before that asks
  // the main system again, from the start.
  bool Init();

  IMainSystem* MainSystem() const { return m_mainSystem; }
  IComponentSupplier* Supplier() const { return m_supplier.Get(); }
  IGameVersion* GameVersion() const { return m_gameVersion; }
  IGraph* Graph() const { return m_graph.Get(); }
  IDXOption* DXOption() const { return m_dxOption; }
  IQeb40Ini2* Settings() const { return m_settings; }
  IQeb4xPath* Paths() const { return m_paths; }
  IWindowSetting* WindowSetting() const { return m_windowSetting; }
  IMouseCursorConfig* CursorConfig() const { return m_cursorConfig; }
  IDisableScreensaver* Screensaver() const { return m_screensaver; }
  IMainWindow* Window() const { return m_window; }
  IOpenWeb* OpenWeb() const { return m_openWeb; }
  ISystemVariable* Variables() const { return m_variables; }
  const SMachineInformation& Machine() const { return m_machine; }

  // The events for the script, oldest first.
  std::deque<SSystemMessage>& Messages() { return m_messages; }
  // While set, closing the window becomes event 7 for the script.
  bool closeRequestNotify = false;
  // The surfaces screen captures render and reduce into, kept from one
  // capture to the next while the size holds: a capture a frame then writes
  // into the same memory instead of fresh pages each time.
  common::CInterfacePtr<ISurface> captureFull;
  common::CInterfacePtr<ISurface> captureReduced;

private:
  bool m_initialised = false;
  common::CInterfacePtr<IComponentSupplier> m_supplier;
  IMainSystem* m_mainSystem = nullptr;
  IGameVersion* m_gameVersion = nullptr;
  common::CInterfacePtr<IGraph> m_graph;
  IDXOption* m_dxOption = nullptr;
  IQeb40Ini2* m_settings = nullptr;
  IQeb4xPath* m_paths = nullptr;
  IWindowSetting* m_windowSetting = nullptr;
  IMouseCursorConfig* m_cursorConfig = nullptr;
  IDisableScreensaver* m_screensaver = nullptr;
  IMainWindow* m_window = nullptr;
  IOpenWeb* m_openWeb = nullptr;
  ISystemVariable* m_variables = nullptr;
  SMachineInformation m_machine;
  std::deque<SSystemMessage> m_messages;
};

// ---------------------------------------------------------------------------
// The component

// Replaces the state with a new one that takes the components it uses from
// `supplier` (null: none) and reports the machine through `machine`; true.
bool CreateComponent(IComponentSupplier* supplier, const SMachineInformation& machine = {});
void DestroyComponent();
// The state of this start; null before the first start and after the end.
CApp* GetApp();
// The state once it has its services; null otherwise.
CApp* GetInitialisedApp();

// ---------------------------------------------------------------------------
// For other components

// Appends an event for the script; false when the state is missing or has
// no services.  The main window posts through these.
bool PostSystemMessageCode(int code);
bool PostSystemMessageText(const std::string& text);

// The window's client size (its window view size), the view (render) size
// and the display scale; 0, 0 and 1.0 without the state's services.
int GetWindowClientWidth();
int GetWindowClientHeight();
int GetViewWidth();
int GetViewHeight();
float GetDisplayScale();
// A length in window pixels as view pixels: divided by the display scale
// (single precision; truncated toward zero for ints).  Unchanged at scale
// 1.0 and without the state's services.
int WindowToViewInt(int x);
float WindowToViewFloat(float x);

// ---------------------------------------------------------------------------
// Screen capture

// The picture of the view, at the view size, in a 32-bit surface (one int
// per pixel: red in the low byte, alpha in the high byte; rows top first),
// reduced by `divisor` (a power of two, 1 for the whole size; each side
// divided, rounded down, by bilinear sampling).  The surface is the state's
// own, kept for the next capture: it holds this picture until then.  Null
// without the state's services, for a divisor that is no power of two, an
// empty view, or when the picture cannot be rendered.
ISurface* CaptureScreen(int divisor);

// Renders the current picture into a 32-bit surface of its size; false when
// nothing can be rendered.  The graphics engine's read-back by default.
using ViewRenderer = bool (*)(ISurface* surface);
// Installs a renderer (null restores the engine's); returns the previous.
ViewRenderer SetViewRenderer(ViewRenderer renderer);

}  // namespace systemservice

TAZRE_HLL_LIBRARY_DECL(SystemService);

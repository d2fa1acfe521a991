// The "SystemService" state: its services, the event queue, the window's
// link to it, the view-size helpers and the screen capture.
#include "scriptlibs/system/systemservice.h"

#include <climits>
#include <cmath>
#include <cstring>
#include <memory>

#include "base/types.h"
#include "interfaces/igraphengine.h"
#include "interfaces/imainsystem.h"
#include "interfaces/imainwindow.h"
#include "interfaces/isurface.h"
#include "interfaces/isurfacefactory.h"
#include "interfaces/isystemservicelink.h"
#include "interfaces/iwindowservices.h"

namespace systemservice {

namespace {

// CreateComponent replaces this state and DestroyComponent empties it, so a CApp pointer from
// GetApp stays valid only until the next of those calls.
std::unique_ptr<CApp> g_app;

}  // namespace

// ---------------------------------------------------------------------------
// CApp

CApp::CApp(IComponentSupplier* supplier, const SMachineInformation& machine)
    : m_supplier(supplier), m_machine(machine) {}

bool CApp::Init() {
  // Once every service is found later calls return at once; GetInitialisedApp depends on this,
  // since it calls Init every time.
  if (m_initialised)
    return true;
  // The main system is asked again on every attempt rather than kept from a failed one.
  m_mainSystem = mainsystem::GetMainSystem();
  if (m_mainSystem == nullptr)
    return false;
  // In this order; the first one missing ends the attempt, and the next call
  // asks again from the start.
  m_gameVersion = common::Query<IGameVersion>(m_mainSystem);
  if (m_gameVersion == nullptr)
    return false;
  // The pixel operations come with a reference of their own.
  if (m_graph.IsNull() && m_supplier.IsNotNull())
    m_graph.Attach(static_cast<IGraph*>(m_supplier->GetComponent(&mainsystem::kGraphId)));
  // A graph found by an earlier failed attempt stays attached, since it is fetched only while
  // m_graph is empty; a null supplier leaves it empty and Init false.
  if (m_graph.IsNull())
    return false;
  // These nine are queried together and checked at once, so any later attempt queries all nine
  // again.
  m_dxOption = common::Query<IDXOption>(m_mainSystem);
  m_settings = common::Query<IQeb40Ini2>(m_mainSystem);
  m_paths = common::Query<IQeb4xPath>(m_mainSystem);
  m_windowSetting = common::Query<IWindowSetting>(m_mainSystem);
  m_cursorConfig = common::Query<IMouseCursorConfig>(m_mainSystem);
  m_screensaver = common::Query<IDisableScreensaver>(m_mainSystem);
  m_window = common::Query<IMainWindow>(m_mainSystem);
  m_openWeb = common::Query<IOpenWeb>(m_mainSystem);
  m_variables = common::Query<ISystemVariable>(m_mainSystem);
  if (m_dxOption == nullptr || m_settings == nullptr || m_paths == nullptr || m_windowSetting == nullptr ||
      m_cursorConfig == nullptr || m_screensaver == nullptr || m_window == nullptr || m_openWeb == nullptr ||
      m_variables == nullptr)
    return false;
  // Success starts the state with no events and with closing not yet turned into an event.
  m_messages.clear();
  closeRequestNotify = false;
  m_initialised = true;
  return true;
}

// ---------------------------------------------------------------------------
// The component

bool CreateComponent(IComponentSupplier* supplier, const SMachineInformation& machine) {
  // The old state, with its kept capture surfaces and supplier reference, goes before the new one
  // is built; the new one has no services until its first Init.
  DestroyComponent();
  g_app = std::make_unique<CApp>(supplier, machine);
  return true;
}

void DestroyComponent() { g_app.reset(); }

CApp* GetApp() { return g_app.get(); }

// Every caller below goes through this, so services are fetched on first use and a state that
// cannot find them answers like a missing one.
CApp* GetInitialisedApp() { return g_app && g_app->Init() ? g_app.get() : nullptr; }

// ---------------------------------------------------------------------------
// For other components

bool PostSystemMessageCode(int code) {
  CApp* app = GetInitialisedApp();
  if (app == nullptr)
    return false;
  app->Messages().push_back({code, std::string()});
  return true;
}

bool PostSystemMessageText(const std::string& text) {
  CApp* app = GetInitialisedApp();
  if (app == nullptr)
    return false;
  app->Messages().push_back({0, text});
  return true;
}

int GetWindowClientWidth() {
  CApp* app = GetInitialisedApp();
  // Window() is not null here: Init succeeds only with a main window.
  return app != nullptr ? app->Window()->GetWindowViewWidth() : 0;
}

int GetWindowClientHeight() {
  CApp* app = GetInitialisedApp();
  return app != nullptr ? app->Window()->GetWindowViewHeight() : 0;
}

int GetViewWidth() {
  CApp* app = GetInitialisedApp();
  return app != nullptr ? app->Window()->GetRenderWidth() : 0;
}

int GetViewHeight() {
  CApp* app = GetInitialisedApp();
  return app != nullptr ? app->Window()->GetRenderHeight() : 0;
}

float GetDisplayScale() {
  CApp* app = GetInitialisedApp();
  // 1.0 without services, so the conversions below leave lengths unchanged.
  return app != nullptr ? app->Window()->GetScale() : 1.0f;
}

float WindowToViewFloat(float x) {
  const float scale = GetDisplayScale();
  // Scale 0 passes the length through instead of dividing by it; at scale 2.0 a length of 300
  // becomes 150.
  if (scale == 1.0f || scale == 0.0f)
    return x;
  return x / scale;
}

int WindowToViewInt(int x) {
  // float(INT_MAX) rounds up to 2147483648, so the strict test sends it to INT_MAX before the cast
  // could overflow; a NaN fails both tests and, not being below 0, also becomes INT_MAX.
  const float view = WindowToViewFloat(static_cast<float>(x));
  // Kept inside the int range: the window's scale is never below 0.1.
  if (!(view > static_cast<float>(INT_MIN)) || !(view < static_cast<float>(INT_MAX)))
    return view < 0 ? INT_MIN : INT_MAX;
  // Truncates toward zero: at scale 2.0, 301 gives 150 and -3 gives -1.
  return static_cast<int>(view);
}

// ---------------------------------------------------------------------------
// Screen capture

namespace {

// The engine's read-back: the current frame at the surface's size, copied
// into it row by row.
bool RenderThroughEngine(ISurface* surface) {
  // Adopted, so the engine reference is released when the function returns.
  common::CInterfacePtr<IGraphEngine> engine(common::Query<IGraphEngine>(mainsystem::GetMainSystem()),
                                             common::AdoptRef);
  if (engine.IsNull() || surface == nullptr)
    return false;
  return engine->RenderToSurface(surface);
}

// Null means RenderThroughEngine is used; only SetViewRenderer changes it.
ViewRenderer g_renderer = nullptr;

// The kept surface when it has the size, else a new one kept in its place.
ISurface* KeptSurface(common::CInterfacePtr<ISurface>& kept, ISurfaceFactory* factory, int width, int height) {
  // A different size replaces the kept surface; a failed creation leaves it null, so the caller
  // gets null and the next capture tries again.
  if (kept.IsNull() || kept->GetWidth() != width || kept->GetHeight() != height)
    kept = common::CInterfacePtr<ISurface>(factory->CreateColourSurface(width, height, 32), common::AdoptRef);
  return kept.Get();
}

}  // namespace

// Returns the renderer it replaces so a caller can put it back.
ViewRenderer SetViewRenderer(ViewRenderer renderer) {
  const ViewRenderer previous = g_renderer;
  g_renderer = renderer;
  return previous;
}

ISurface* CaptureScreen(int divisor) {
  CApp* app = GetInitialisedApp();
  // Rejects 0, negatives and any divisor that rounding up to a power of two changes: 3 becomes 4
  // and fails, 4 passes.
  if (app == nullptr || divisor < 1 || common::RoundUpToPowerOfTwo(divisor) != divisor)
    return nullptr;
  const int viewWidth = app->Window()->GetRenderWidth();
  const int viewHeight = app->Window()->GetRenderHeight();
  if (viewWidth < 1 || viewHeight < 1)
    return nullptr;
  IComponentSupplier* supplier = app->Supplier();
  // Fetched and adopted per capture; only the surfaces it creates are kept past this call.
  common::CInterfacePtr<ISurfaceFactory> factory(
      supplier != nullptr ? static_cast<ISurfaceFactory*>(supplier->GetComponent(&mainsystem::kSurfaceFactoryId))
                          : nullptr,
      common::AdoptRef);
  if (factory.IsNull())
    return nullptr;
  ISurface* full = KeptSurface(app->captureFull, factory.Get(), viewWidth, viewHeight);
  // An installed renderer takes the place of the engine's read-back.
  const ViewRenderer render = g_renderer != nullptr ? g_renderer : &RenderThroughEngine;
  if (full == nullptr || !render(full))
    return nullptr;
  // Divisor 1 answers the full surface itself, the one the next capture overwrites.
  if (divisor == 1)
    return full;
  // Each side is divided rounding down: a 1920 x 1080 view at divisor 4 gives 480 x 270, and that
  // reduced surface is reused while the size holds.
  ISurface* reduced = KeptSurface(app->captureReduced, factory.Get(), viewWidth / divisor, viewHeight / divisor);
  if (reduced == nullptr || app->Graph() == nullptr)
    return nullptr;
  // The whole full surface is stretched onto the whole reduced one.
  app->Graph()->StretchPixelsBilinear(reduced, 0, 0, static_cast<float>(reduced->GetWidth()),
                                      static_cast<float>(reduced->GetHeight()), full, 0, 0,
                                      static_cast<float>(viewWidth), static_cast<float>(viewHeight));
  return reduced;
}

}  // namespace systemservice

// ---------------------------------------------------------------------------
// The window's link: events go to the state of this start, while it has its
// services.

namespace mainwindow {

namespace {

// Holds nothing itself: each call looks up the current state, so after a restart it follows the
// new CApp, and posts made while no state has services are dropped, their results being ignored.
class CSystemServiceLink final : public ISystemServiceLink {
public:
  bool StateExists() override { return systemservice::GetInitialisedApp() != nullptr; }
  bool ScriptHandlesClose() override {
    systemservice::CApp* app = systemservice::GetInitialisedApp();
    // Closing becomes an event only while a state with services has closeRequestNotify set.
    return app != nullptr && app->closeRequestNotify;
  }
  void PostCode(int code) override { systemservice::PostSystemMessageCode(code); }
  void PostText(const std::string& text) override { systemservice::PostSystemMessageText(text); }
};

}  // namespace

ISystemServiceLink& DefaultSystemServiceLink() {
  // A function-local static, built on first use and handed to every caller as the same object.
  static CSystemServiceLink link;
  return link;
}

}  // namespace mainwindow

/*
 * Builds and tears down the global state a headless parts test needs: services registered on a
 * fake main system, SystemService started over a component supplier, the pixel engine, the surface
 * factory and the global projection. Teardown runs in the reverse order of setup.
 */
#include "tests/support/partsscreen.h"

#include "media/surface/graphcomponent.h"
#include "media/surface/surfacefactory.h"
#include "parts/surface/projection.h"
#include "scriptlibs/system/systemservice.h"
#include "system/mainsystem/components.h"

namespace testsupport {

CSystemServiceRun::CSystemServiceRun(CFakeMainSystem& system, IMainWindow* window, bool serveDXOption)
    : m_supplier(new mainsystem::CComponentSupplier, common::AdoptRef) {
  system.Serve<IGameVersion>(&m_services);
  if (serveDXOption)
    system.Serve<IDXOption>(&m_services);
  system.Serve<IQeb40Ini2>(&m_ini);
  system.Serve<IQeb4xPath>(&m_paths);
  system.Serve<IWindowSetting>(&m_services);
  system.Serve<IMouseCursorConfig>(&m_services);
  system.Serve<IDisableScreensaver>(&m_services);
  system.Serve<IOpenWeb>(&m_services);
  system.Serve<ISystemVariable>(&m_services);
  system.Serve<IMainWindow>(window);
  // The main system must be global before CreateComponent, since SystemService reaches the served
  // interfaces through it; ready then reports whether it came up initialised.
  mainsystem::SetMainSystem(&system);
  systemservice::CreateComponent(m_supplier.Get());
  ready = systemservice::GetInitialisedApp() != nullptr;
}

CSystemServiceRun::~CSystemServiceRun() { systemservice::DestroyComponent(); }

CPartsScreen::CPartsScreen(int width, int height, float scale) {
  // The pixel engine and surface factory are created first because SystemService's start needs
  // them, and the window's size and scale are set before the run is built.
  graph::CreateComponent();
  surfacefactory::CreateComponent();
  m_window.renderWidth = width;
  m_window.renderHeight = height;
  m_window.scale = scale;
  m_run = std::make_unique<CSystemServiceRun>(m_system, &m_window);
  partsengine::CreateGlobalProjection(width, height);
  ready = m_run->ready;
}

CPartsScreen::~CPartsScreen() {
  partsengine::DestroyGlobalProjection();
  // The run is destroyed first, so that SystemService goes down while the main system is still
  // global; only then is the global cleared.
  m_run.reset();
  mainsystem::SetMainSystem(nullptr);
  surfacefactory::DestroyComponent();
  graph::DestroyComponent();
}

}  // namespace testsupport

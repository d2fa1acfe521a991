// The layer input against the real main window under SDL's offscreen
// driver: the cursor placed on a parts, a left press and release injected as
// the platform delivers them, and the scene's queue gets the parts' click.
#include <gtest/gtest.h>

#include <memory>

#include "base/globals/globals.h"
#include "media/surface/graphcomponent.h"
#include "media/surface/surfacefactory.h"
#include "parts/core/component.h"
#include "parts/core/engine.h"
#include "parts/core/partsview.h"
#include "parts/surface/projection.h"
#include "platform/events.h"
#include "platform/keymap.h"
#include "platform/window.h"
#include "system/mainwindow/mainwindow.h"
#include "tests/support/fakemainsystem.h"
#include "tests/support/gamefolder.h"
#include "tests/support/partsscreen.h"

namespace {

using namespace partsengine;

// Fixture that builds a real main window, the graph and surface factory components, the system
// services and the global projection. SetUp order matters: the services take the created window,
// and the projection is sized from that window's render area.
class PartsInputWindowTest : public testing::Test {
protected:
  void SetUp() override {
    // The global save folder is saved here so TearDown can put it back after pointing it at the
    // temporary game folder.
    m_oldSaveFolder = globals::SaveFolder();
    globals::SaveFolder() = m_folder.EnginePath();
    m_system.paths.gameFolder = m_folder.EnginePath();
    m_window = new mainwindow::CMainWindow(0);
    ASSERT_TRUE(m_window->Create(&m_system));
    m_system.window = m_window;
    // The window's pending messages are pumped once before any component is made; the test fails
    // at once if the pump reports failure.
    ASSERT_TRUE(m_window->PumpMessages());
    graph::CreateComponent();
    surfacefactory::CreateComponent();
    m_services = std::make_unique<testsupport::CSystemServiceRun>(m_system, m_window);
    ASSERT_TRUE(m_services->ready);
    // The projection is sized to the window's render width and height, which is the space the
    // injected click coordinates are given in.
    CreateGlobalProjection(m_window->GetRenderWidth(), m_window->GetRenderHeight());
  }
  // Teardown runs roughly in reverse of SetUp: the scene goes first, then the projection, then the
  // services. The main system pointer is cleared and the components are destroyed in reverse
  // order. The window is released through its reference count. Injected events and held keys are
  // cleared so that no state leaks into the next test.
  void TearDown() override {
    m_scene.reset();
    DestroyGlobalProjection();
    m_services.reset();
    mainsystem::SetMainSystem(nullptr);
    surfacefactory::DestroyComponent();
    graph::DestroyComponent();
    m_system.window = nullptr;
    if (m_window)
      m_window->Release();
    globals::SaveFolder() = m_oldSaveFolder;
    platform::ClearInjectedEvents();
    platform::keymap::ReleaseAllKeys();
  }

  // Every injected event is the left button at (120, 90), the point the test moves the cursor to.
  // Pumping right after injecting delivers the event to the window before the next frame runs.
  void Inject(platform::EEventKind kind) {
    platform::SEvent event;
    event.kind = kind;
    event.virtualKey = platform::vk::kLButton;
    event.x = 120;
    event.y = 90;
    platform::InjectEvent(event);
    ASSERT_TRUE(m_window->PumpMessages());
  }
  // Advances the scene's controller stack by one update with fixed arguments, so the press and the
  // release are seen in separate updates.
  void Frame() { m_scene->Stack().Update(16, 16, true, 1.0f, 1.0f); }

  testsupport::CGameFolder m_folder;
  std::string m_oldSaveFolder;
  testsupport::CFakeMainSystem m_system{testsupport::CFakeMainSystem::kWithSettings};
  mainwindow::CMainWindow* m_window = nullptr;
  std::unique_ptr<testsupport::CSystemServiceRun> m_services;
  std::unique_ptr<CGUIScene> m_scene;
};

TEST_F(PartsInputWindowTest, AnInjectedClickOnAPartsReachesTheScenesQueue) {
  // The test needs the platform cursor at (120, 90); a video driver that cannot move it makes the
  // test skip rather than fail.
  m_window->PlatformWindow()->SetCursorPos(120, 90);
  int cx = 0, cy = 0;
  if (!m_window->PlatformWindow()->GetCursorPos(cx, cy) || cx != 120 || cy != 90)
    GTEST_SKIP() << "this video driver does not move the cursor";

  // Parts 7 sits at (100, 50) with a 100 x 100 detection rectangle for state 1. It therefore
  // covers x 100..199 and y 50..149, so the click at (120, 90) lands inside it.
  m_scene = std::make_unique<CGUIScene>(nullptr, nullptr);
  std::shared_ptr<CGUIComponent> parts = m_scene->Stack().GetOrCreateComponent(7);
  parts->GetPartsView()->SetDetectionRectSize(100, 100, 1);
  parts->Model().x = 100.0f;
  parts->Model().y = 50.0f;
  parts->Model().clickAllowed = true;
  // The trees are updated before the first frame so that the parts' position and detection
  // rectangle are in place when input is read.
  m_scene->Stack().UpdateTrees(true, 1.0f, 1.0f);
  Frame();
  Inject(platform::EEventKind::MouseDown);
  Frame();
  Inject(platform::EEventKind::MouseUp);
  Frame();
  // Pending messages are flushed into the queue before the queue is read; without this, the click
  // could still be waiting.
  m_scene->Messages().FlushPending();

  bool clicked = false;
  // Looks for parts 7's click among all queued messages. Its three values are expected to be the
  // click point (120, 90) followed by 1.
  for (const auto& message : m_scene->Messages().Queue()) {
    if (message->number == 7 && message->eventType == kEventMouseClick) {
      ASSERT_EQ(message->values.size(), 3u);
      EXPECT_EQ(message->values[0].intValue, 120);
      EXPECT_EQ(message->values[1].intValue, 90);
      EXPECT_EQ(message->values[2].intValue, 1);
      clicked = true;
    }
  }
  // On failure, the whole queue is printed as text to show what arrived instead.
  EXPECT_TRUE(clicked) << m_scene->Messages().ToText(true);
  // Besides the message, the active controller's input must also report parts 7 as the clicked
  // parts.
  EXPECT_EQ(m_scene->Stack().GetActiveController()->Input().GetClickedPartsNumber(), 7);
}

}  // namespace

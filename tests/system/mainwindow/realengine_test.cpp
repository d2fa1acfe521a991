// The main window with the real graphics engine: the first request makes the
// engine, the first frame its device, and the screenshot command reads the
// frame back.  Once headless (SDL's offscreen driver) and once in a real X11
// window on a private Xvfb server.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "base/globals/globals.h"
#include "interfaces/igraphengine.h"
#include "interfaces/igraphplugin.h"
#include "interfaces/irendertexture.h"
#include "interfaces/ivertexbuffer.h"
#include "platform/dialogs.h"
#include "platform/filedialogs.h"
#include "platform/gfx/device.h"
#include "platform/window.h"
#include "system/mainwindow/graphenginefactory.h"
#include "scriptlibs/stores/filedialog.h"
#include "system/mainwindow/mainwindow.h"
#include "tests/support/fakemainsystem.h"
#include "tests/support/gamefolder.h"
#include "tests/support/glcontext.h"
#include "tests/support/notices.h"
#include "tests/support/sanitizers.h"
#include "tests/support/scripteddialog.h"
#include "tests/support/xvfb.h"

#ifdef TAZRE_TEST_ASAN
#include <sanitizer/lsan_interface.h>
#define TAZRE_LSAN_DISABLE() __lsan_disable()
#define TAZRE_LSAN_ENABLE() __lsan_enable()
#else
#define TAZRE_LSAN_DISABLE()
#define TAZRE_LSAN_ENABLE()
#endif

namespace mainwindow {
namespace {

// Clears the frame and copies a red picture over its top-left quarter.
class CQuarterPlugin final : public common::UncountedInterface<IGraphPlugin> {
public:
  CQuarterPlugin(IGraphEngine& engine, uint32_t color) : m_engine(engine), m_color(color) {}
  bool Prepare() override { return true; }
  bool Draw() override {
    if (!m_engine.Clear(m_color))
      return false;
    if (m_red.IsNull() && !MakeQuarter())
      return false;
    return m_engine.SetupTransformedSpriteDraw(true, false, false, false, false, 0xFFFFFFFF) &&
           m_engine.SetCullMode(0) && m_red->Bind(0, 0, 0, true) && m_quad->Bind() && m_quad->DrawStrip();
  }
  void Detach() override {
    m_quad.Release();
    m_red.Release();
  }
  bool IsActive() override { return true; }

private:
  bool MakeQuarter() {
    m_red.Attach(m_engine.CreateRenderTexture());
    if (!m_red->Create(4, 4, 0, 1, 0, false) || !m_red->Begin())
      return false;
    const bool cleared = m_engine.Clear(0xFFFF0000);
    if (!m_red->End() || !cleared)
      return false;
    struct SVertex {
      float x, y, z, rhw;
      uint32_t color;
      float u, v;
    };
    const float w = m_engine.GetViewWidth() / 2.0f, h = m_engine.GetViewHeight() / 2.0f;
    const SVertex quad[4] = {{0, 0, 0.5f, 1, 0xFFFFFFFF, 0, 0},
                             {w, 0, 0.5f, 1, 0xFFFFFFFF, 1, 0},
                             {0, h, 0.5f, 1, 0xFFFFFFFF, 0, 1},
                             {w, h, 0.5f, 1, 0xFFFFFFFF, 1, 1}};
    const int32_t codes[] = {0, 4, 6};
    m_quad.Attach(m_engine.CreateVertexBuffer());
    return m_quad->CreateStatic(4, codes, 3, quad);
  }

  IGraphEngine& m_engine;
  uint32_t m_color;
  common::CInterfacePtr<IRenderTexture> m_red;
  common::CInterfacePtr<IVertexBuffer> m_quad;
};

// Answers the save dialog with one path.
class CRealAnsweringDialog final : public platform::IDialogProgram {
public:
  explicit CRealAnsweringDialog(std::string chosen) : m_chosen(std::move(chosen)) {
    m_previous = platform::SetDialogProgram(this);
  }
  ~CRealAnsweringDialog() override { platform::SetDialogProgram(m_previous); }
  bool Run(const std::vector<std::string>&, std::string& output, int& status) override {
    output = m_chosen + "\n";
    status = 0;
    return true;
  }

private:
  std::string m_chosen;
  platform::IDialogProgram* m_previous;
};

class RealEngineTest : public ::testing::Test {
protected:
  void SetUp() override {
    m_oldSaveFolder = globals::SaveFolder();
    globals::SaveFolder() = m_folder.EnginePath();
    m_system.paths.gameFolder = m_folder.EnginePath();
    SetGraphEngineFactory(nullptr);  // the real engine
  }
  void TearDown() override {
    if (m_window != nullptr)
      m_window->Release();
    globals::SaveFolder() = m_oldSaveFolder;
  }

  // Opens the window, has a plug-in clear each frame, draws, and saves a
  // screenshot; checks its pixels.
  void DrawAndShoot() {
    m_window = new CMainWindow(0);
    ASSERT_TRUE(m_window->Create(&m_system));
    m_window->PumpMessages();
    const SInterfaceId id = common::InterfaceIdOf<IGraphEngine>();
    common::CInterfacePtr<IGraphEngine> engine(static_cast<IGraphEngine*>(m_window->QueryService(&id)),
                                               common::AdoptRef);
    ASSERT_TRUE(engine);
    EXPECT_FALSE(engine->HasDevice());  // made by the first frame, not by the request
    CQuarterPlugin plugin(*engine.Get(), 0xFF102030);
    ASSERT_TRUE(engine->AddPlugin(&plugin));
    for (int frame = 0; frame < 3; ++frame)
      ASSERT_TRUE(m_window->Draw());
    EXPECT_TRUE(engine->HasDevice());

    const std::string shot = m_folder.HostPath() + "/Screenshot/shot.bmp";
    {
      CRealAnsweringDialog dialog(shot);
      ASSERT_TRUE(m_window->RunMenuCommand(command::kScreenshot));
    }
    std::ifstream in(shot, std::ios::binary);
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    ASSERT_EQ(bytes.size(), 54u + 3840u * 720u);
    // The file's rows run bottom to top: the red quarter is at the file's
    // end, left half.
    const auto pixel = [&](int x, int y) {
      const size_t at = 54 + static_cast<size_t>(719 - y) * 3840 + static_cast<size_t>(x) * 3;
      return std::vector<uint8_t>{bytes[at + 2], bytes[at + 1], bytes[at]};
    };
    const std::vector<uint8_t> red{255, 0, 0}, clear{0x10, 0x20, 0x30};
    EXPECT_EQ(pixel(0, 0), red);
    EXPECT_EQ(pixel(639, 359), red);
    EXPECT_EQ(pixel(640, 0), clear);
    EXPECT_EQ(pixel(0, 360), clear);
    EXPECT_EQ(pixel(1279, 719), clear);
    engine->RemovePlugin(&plugin);
    plugin.Detach();
    const std::vector<std::string> lines = m_notices.Lines();
    EXPECT_TRUE(std::none_of(lines.begin(), lines.end(),
                             [](const std::string& line) { return line.find("GL error") != std::string::npos; }));
  }

  testsupport::CGameFolder m_folder;
  std::string m_oldSaveFolder;
  testsupport::CFakeMainSystem m_system{testsupport::CFakeMainSystem::kWithSettings};
  testsupport::CNoticeCapture m_notices;
  CMainWindow* m_window = nullptr;
};

TEST_F(RealEngineTest, HeadlessWindowDrawsAndScreenshotsTheClearedFrame) {
  TAZRE_REQUIRE_GL();
  DrawAndShoot();
}

TEST_F(RealEngineTest, AWindowOnAnXServerDrawsThroughTheEngine) {
  // SDL picks its video driver once per process: this test needs its own.
  if (platform::IsVideoRunning())
    GTEST_SKIP() << "SDL video already runs in this process (run one test per process, as ctest does)";
  // Earlier tests of this process may have drawn through the surfaceless
  // context: it ends first, so the driver takes the X server's display
  // afresh.
  platform::gfx::CDevice::EndSurfaceless();
  testsupport::CXvfb server;
  ASSERT_FALSE(server.display.empty()) << "Xvfb did not start";
  const char* oldDriver = std::getenv("SDL_VIDEODRIVER");
  const std::string savedDriver = oldDriver != nullptr ? oldDriver : "";
  setenv("DISPLAY", server.display.c_str(), 1);
  setenv("SDL_VIDEODRIVER", "x11", 1);
  // No session bus: SDL's X11 driver would look for one (and start one).
  setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 1);
  // The X11 client libraries keep a few blocks for the life of the process;
  // the same code of ours runs leak-checked in the headless test.
  TAZRE_LSAN_DISABLE();
  // A loaded machine may take a moment before the new server takes clients.
  bool started = false;
  std::string error;
  for (int attempt = 0; attempt < 50 && !started; ++attempt) {
    started = platform::HoldVideo(error);
    if (!started)
      usleep(100000);
  }
  ASSERT_TRUE(started) << error;
  EXPECT_EQ(platform::VideoDriverName(), "x11");
  DrawAndShoot();
  // A script's file dialog is attached to this window by its X11 id.
  if (m_window != nullptr) {
    const uint64_t id = platform::SystemWindowIdOf(m_window->GetHandle());
    EXPECT_NE(id, 0u);
    testsupport::CScriptedDialog dialog("/tmp/chosen.txt\n", 0);
    m_system.Serve<IMainWindow>(m_window);
    mainsystem::SetMainSystem(&m_system);
    std::string path;
    EXPECT_TRUE(filedialog::ShowFileDialog(false, path, "t", "", {}));
    mainsystem::SetMainSystem(nullptr);
    EXPECT_TRUE(dialog.Has("--attach=" + std::to_string(id)));
  }
  if (m_window != nullptr)
    m_window->Release();
  m_window = nullptr;
  platform::ReleaseVideo();
  TAZRE_LSAN_ENABLE();
  setenv("SDL_VIDEODRIVER", savedDriver.c_str(), 1);
}

}  // namespace
}  // namespace mainwindow

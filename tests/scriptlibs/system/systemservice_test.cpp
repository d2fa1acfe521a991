// The "SystemService" library and component over a main system of fakes:
// what each function forwards to the window and the services, what it
// answers without them, the view-size helpers, the capture and the event
// queue.
#include "scriptlibs/system/systemservice.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "base/globals/globals.h"
#include "interfaces/imainsystem.h"
#include "interfaces/imainwindow.h"
#include "interfaces/isurface.h"
#include "interfaces/isystemservicelink.h"
#include "interfaces/iwindowservices.h"
#include "media/surface/graphcomponent.h"
#include "media/surface/surfacefactory.h"
#include "system/mainsystem/components.h"
#include "tests/support/fakemainsystem.h"
#include "tests/support/fakemainwindow.h"
#include "tests/support/gamefolder.h"
#include "tests/support/hllharness.h"
#include "tests/support/pagefixtures.h"
#include "tests/support/recordinggraphengine.h"
#include "vm/pages/arraypage.h"
#include "vm/pages/pagetable.h"

namespace {

namespace pf = pagefixtures;
using hllharness::CHLLHarness;
using qeb43vm::CHLLValue;

// ---------------------------------------------------------------------------
// Fakes

// A window that keeps what it is told and logs each operation by name.
class CFakeWindow final : public testsupport::CNullMainWindowOf<common::UncountedInterface<IMainWindow>> {
public:
  // Keeps each logged operation in call order. Only the operations that go through Note are
  // logged: ResetPlacement, Draw, SetRenderSize, Move, EnterFullScreen, LeaveFullScreen and
  // SaveScreenshot. The scale, auto-fit and resizable setters store state instead, so
  // WindowFunctionsReachTheWindow can compare the whole log against one exact list.
  std::vector<std::string> calls;
  // The view size starts equal to the render size set in the constructor; tests change one or the
  // other to see which one a function reads.
  int viewWidth = 1280, viewHeight = 720;
  float scale = 1.0f;
  bool fullScreen = false, autoFit = false, resizable = true, drawn = true;
  int left = 0, top = 0;

  // renderWidth and renderHeight belong to the null base window. The capture tests take their
  // default 1280 x 720 as the picture size, so changing them changes every expected array length.
  CFakeWindow() {
    renderWidth = 1280;
    renderHeight = 720;
  }
  bool SetTitle(const char*) override { return true; }
  bool PumpMessages() override { return true; }
  uintptr_t GetHandle() override { return 1; }
  bool ResetPlacement() override { return Note("ResetPlacement"); }
  // The log entry is written before drawn is checked, so a failed frame still appears in calls.
  bool Draw() override { return Note("Draw") && drawn; }
  int GetWindowViewWidth() override { return viewWidth; }
  int GetWindowViewHeight() override { return viewHeight; }
  int SetRenderSize(int width, int height) override {
    Note("SetRenderSize " + std::to_string(width) + " " + std::to_string(height));
    return 0;
  }
  void SetScale(float value) override { scale = value; }
  float GetScale() override { return scale; }
  void Move(int x, int y) override { Note("Move " + std::to_string(x) + " " + std::to_string(y)); }
  int GetLeft() override { return left; }
  int GetTop() override { return top; }
  bool IsFullScreen() override { return fullScreen; }
  bool EnterFullScreen() override { return Note("EnterFullScreen"); }
  bool LeaveFullScreen() override { return Note("LeaveFullScreen"); }
  void SetAutoFit(bool on) override { autoFit = on; }
  bool GetAutoFit() override { return autoFit; }
  bool SaveScreenshot(const char* path, int x, int y, int width, int height) override {
    Note(std::string("SaveScreenshot ") + path + " " + std::to_string(x) + " " + std::to_string(y) + " " +
         std::to_string(width) + " " + std::to_string(height));
    // Success needs a positive width and height. A call with width 0 is logged but fails, which
    // lets a test show that the library passes the window's answer on.
    return width > 0 && height > 0;
  }
  void SetResizable(bool on) override { resizable = on; }
  bool IsResizable() override { return resizable; }

private:
  // Always returns true, so callers can return or combine the result of Note directly.
  bool Note(const std::string& call) {
    calls.push_back(call);
    return true;
  }
};

// One object answers for every service interface; ServeAll registers it under each one, so all
// service state the tests check lives in its public fields.
class CFakeServices final : public IGameVersion,
                            public IDXOption,
                            public IWindowSetting,
                            public IMouseCursorConfig,
                            public IDisableScreensaver,
                            public IOpenWeb,
                            public ISystemVariable {
public:
  // IGameVersion
  void SetVersion(int value) override { version = value; }
  int GetVersion() override { return version; }
  // IDXOption
  bool SetOption(int type, int value) override { return type == 0 && (dxOption = value, true); }
  bool GetOption(int type, int* value) override { return type == 0 && (*value = dxOption, true); }
  // IWindowSetting
  bool SetValue(unsigned type, int value) override { return type < 5 && (windowSettings[type] = value, true); }
  bool GetValue(unsigned type, int* value) override { return type < 5 && (*value = windowSettings[type], true); }
  // IMouseCursorConfig
  bool SetConfig(int type, int value) override { return type >= 0 && type < 3 && (cursor[type] = value, true); }
  bool GetConfig(int type, int* value) override { return type >= 0 && type < 3 && (*value = cursor[type], true); }
  // IDisableScreensaver
  void SetDisabled(bool disabled) override { screensaverCalls.push_back(disabled); }
  bool IsDisabled() override { return false; }
  // IOpenWeb
  void OpenURL(const char* url) override { opened.push_back(std::string("url ") + url); }
  void OpenLocalPage(const char* path) override { opened.push_back(std::string("page ") + path); }
  // ISystemVariable: two ordered tables
  bool Exists(const char* name) override { return tables[0].count(name) != 0; }
  void Set(const char* name, const char* value) override { tables[0][name] = value; }
  const char* Get(const char* name) override { return Lookup(0, name); }
  int Count() override { return static_cast<int>(tables[0].size()); }
  const char* ValueAt(int index) override { return At(0, index); }
  void Erase(const char* name) override { tables[0].erase(name); }
  bool Exists2(const char* name) override { return tables[1].count(name) != 0; }
  void Set2(const char* name, const char* value) override { tables[1][name] = value; }
  const char* Get2(const char* name) override { return Lookup(1, name); }
  int Count2() override { return static_cast<int>(tables[1].size()); }
  const char* ValueAt2(int index) override { return At(1, index); }
  void Erase2(const char* name) override { tables[1].erase(name); }

  int version = 123;
  int dxOption = 0;
  int windowSettings[5] = {1, 1, 1, 1, 1};
  int cursor[3] = {};
  std::vector<bool> screensaverCalls;
  std::vector<std::string> opened;
  std::map<std::string, std::string> tables[2];

private:
  // A missing name answers an empty string rather than null. A found value is returned as a
  // pointer into the map entry itself.
  const char* Lookup(int table, const char* name) {
    const auto found = tables[table].find(name);
    return found == tables[table].end() ? "" : found->second.c_str();
  }
  // Index counts in std::map order, which is sorted by name and not by insertion. A negative index
  // or one at or past the size answers an empty string; with one entry, index 1 gives "".
  const char* At(int table, int index) {
    if (index < 0 || index >= static_cast<int>(tables[table].size()))
      return "";
    auto it = tables[table].begin();
    std::advance(it, index);
    return it->second.c_str();
  }
};

// A frame of the view size whose pixel at (x, y) holds x in red, y in green.
bool RenderGradient(ISurface* surface) {
  for (int y = 0; y < surface->GetHeight(); ++y) {
    for (int x = 0; x < surface->GetWidth(); ++x) {
      uint8_t* pixel = surface->GetPixelAddress(x, y);
      pixel[0] = static_cast<uint8_t>(x), pixel[1] = static_cast<uint8_t>(y), pixel[2] = 7, pixel[3] = 255;
    }
  }
  return true;
}

// A renderer that always fails, used to show that a failed picture leaves the capture's array
// unchanged.
bool RenderNothing(ISurface*) { return false; }

// Each picture one grey, a step lighter than the one before, and the
// surfaces it was rendered into.
int g_frameGrey = 0;
// Records the surface of each render, so a test can count the distinct surfaces the captures used.
std::vector<ISurface*> g_framesRenderedInto;
// g_frameGrey goes up before the fill, so the n-th render after a reset is grey n. memset writes
// that value into all four bytes of every pixel, one row at a time from each row's own address.
bool RenderNextFrame(ISurface* surface) {
  ++g_frameGrey;
  g_framesRenderedInto.push_back(surface);
  for (int y = 0; y < surface->GetHeight(); ++y)
    std::memset(surface->GetPixelAddress(0, y), g_frameGrey, size_t(surface->GetWidth()) * 4);
  return true;
}

// "ref array<int>", as the capture functions declare their array.
qeb43vm::CObjType RefIntArray() {
  // Builds the argument type the capture functions declare, so Page arguments match what the
  // dispatcher expects.
  qeb43vm::CObjType type(qeb43vm::kTypeRefArray);
  type.AddSubType(pf::Int());
  return type;
}

// ---------------------------------------------------------------------------
// Fixture: the component of one engine start, over the fakes

class SystemServiceTest : public ::testing::Test {
protected:
  // Services are served and the game folder is set before the components are created. The graph
  // and surface factory components come before the SystemService component, whose Init fails
  // without the graph component (see InitNeedsEveryService...).
  void SetUp() override {
    ServeAll();
    // The trailing backslash is kept; function 30 is expected to return this text unchanged.
    m_system.paths.gameFolder = m_folder.EnginePath() + "\\";
    ASSERT_TRUE(graph::CreateComponent());
    ASSERT_TRUE(surfacefactory::CreateComponent());
    ASSERT_TRUE(systemservice::CreateComponent(m_supplier.Get()));
    mainsystem::SetMainSystem(&m_system);
    // SetViewRenderer answers the renderer it replaces, which is kept so TearDown can put it back.
    m_previousRenderer = systemservice::SetViewRenderer(&RenderGradient);
  }
  // Undoes SetUp in reverse order: the renderer, then the main system, then the components in the
  // opposite order of their creation.
  void TearDown() override {
    systemservice::SetViewRenderer(m_previousRenderer);
    mainsystem::SetMainSystem(nullptr);
    systemservice::DestroyComponent();
    surfacefactory::DestroyComponent();
    graph::DestroyComponent();
  }

  // Re-serving everything undoes any Withhold, so the retry test can restore the full set of
  // services between rounds.
  void ServeAll() {
    m_system.Serve<IGameVersion>(&m_services);
    m_system.Serve<IDXOption>(&m_services);
    m_system.Serve<IQeb40Ini2>(&m_system.ini);
    m_system.Serve<IQeb4xPath>(&m_system.paths);
    m_system.Serve<IWindowSetting>(&m_services);
    m_system.Serve<IMouseCursorConfig>(&m_services);
    m_system.Serve<IDisableScreensaver>(&m_services);
    m_system.Serve<IOpenWeb>(&m_services);
    m_system.Serve<ISystemVariable>(&m_services);
    m_system.Serve<IMainWindow>(&m_window);
  }

  // The index is the function's place in the library's table, the same order as the declaration
  // list the program test uses.
  CHLLValue Call(int index, hllharness::CArgBuilder args) {
    std::vector<qeb43vm::CHLLArg> built = args.Build();
    return m_h.Call(SystemServiceDispatcher, index, built);
  }
  CHLLValue Call(int index) { return Call(index, m_h.Args()); }
  // Any nonzero value counts as true.
  bool CallBool(int index, hllharness::CArgBuilder args) { return Call(index, std::move(args)).GetValue() != 0; }
  std::string CallText(int index, hllharness::CArgBuilder args) { return m_h.ResultText(Call(index, std::move(args))); }
  // A page that is not an array gives an empty vector, so a missing array and an empty one look
  // the same here.
  std::vector<int32_t> ArrayInts(int32_t page) {
    qeb43vm::CArrayPage* array = m_h.Pages().GetArrayPage(page);
    std::vector<int32_t> values;
    for (int32_t i = 0; array != nullptr && i < array->Numof(); ++i)
      values.push_back(*array->GetIntPointer(i));
    return values;
  }

  CHLLHarness m_h;
  testsupport::CFakeMainSystem m_system{testsupport::CFakeMainSystem::kWithSettings};
  testsupport::CGameFolder m_folder;
  CFakeServices m_services;
  CFakeWindow m_window;
  systemservice::ViewRenderer m_previousRenderer = nullptr;
  // AdoptRef takes over the supplier's first reference instead of adding one.
  common::CInterfacePtr<IComponentSupplier> m_supplier{new mainsystem::CComponentSupplier, common::AdoptRef};
};

// ---------------------------------------------------------------------------
// Services

TEST_F(SystemServiceTest, WithoutItsServicesEveryFunctionAnswersItsNeutralValue) {
  // With no main system, the component has no services to use; everything below checks what each
  // function answers on its own.
  mainsystem::SetMainSystem(nullptr);
  // Without a window the scale counts as 1, so a length passes through unchanged.
  EXPECT_EQ(systemservice::WindowToViewInt(101), 101);
  EXPECT_FLOAT_EQ(systemservice::GetDisplayScale(), 1.0f);
  EXPECT_EQ(systemservice::GetViewWidth(), 0);
  EXPECT_FALSE(systemservice::PostSystemMessageCode(7));
  EXPECT_FALSE(mainwindow::DefaultSystemServiceLink().StateExists());

  // Every case is called with two int arguments, even where the function takes fewer. Resizable
  // (23), the window setting (26) and the restarted flag (33) answer true without services; the
  // others answer zero or false.
  const struct {
    int index;
    int type;
    int value;
  } cases[] = {
      {0, qeb43vm::kTypeInt, 0},   {2, qeb43vm::kTypeBool, 0},  {6, qeb43vm::kTypeBool, 0},
      {9, qeb43vm::kTypeInt, 0},   {23, qeb43vm::kTypeBool, 1},  // resizable
      {26, qeb43vm::kTypeBool, 1}, {33, qeb43vm::kTypeBool, 1},  // window setting, restarted
      {52, qeb43vm::kTypeBool, 0}, {57, qeb43vm::kTypeBool, 0}, {46, qeb43vm::kTypeInt, 0},
  };
  for (const auto& c : cases) {
    const CHLLValue result = Call(c.index, m_h.Args().Int(0).Int(0));
    EXPECT_EQ(result.GetType(), c.type) << c.index;
    EXPECT_EQ(result.GetValue(), c.value) << c.index;
  }
  EXPECT_FLOAT_EQ(Call(12).GetFloatValue(), 1.0f);
  EXPECT_EQ(CallText(1, m_h.Args()), "");
  // Index 68 is past the last function, so the dispatcher returns no value at all.
  EXPECT_TRUE(Call(68).IsNone());  // beyond the table
  EXPECT_TRUE(m_window.calls.empty());
}

// Init takes every service or none: one missing keeps the state without
// services, and the next call asks again from the start.
TEST_F(SystemServiceTest, InitNeedsEveryServiceAndRetriesUntilItHasThem) {
  // Each entry removes exactly one dependency of Init; the last one destroys the graph component
  // rather than a service.
  const std::function<void()> withhold[] = {
      [this] { m_system.Withhold<IGameVersion>(); },
      [this] { m_system.Withhold<IDXOption>(); },
      [this] { m_system.Withhold<IQeb40Ini2>(); },
      [this] { m_system.Withhold<IQeb4xPath>(); },
      [this] { m_system.Withhold<IWindowSetting>(); },
      [this] { m_system.Withhold<IMouseCursorConfig>(); },
      [this] { m_system.Withhold<IDisableScreensaver>(); },
      [this] { m_system.Withhold<IMainWindow>(); },
      [this] { m_system.Withhold<IOpenWeb>(); },
      [this] { m_system.Withhold<ISystemVariable>(); },
      [] { graph::DestroyComponent(); },
  };
  // Each round serves everything, withholds one dependency and creates a fresh component. Init and
  // posting must fail; once the dependency is back, posting succeeds without a new component, so
  // Init is retried on demand.
  for (size_t i = 0; i < std::size(withhold); ++i) {
    ServeAll();
    // The graph component is recreated every round because the last entry destroys it.
    ASSERT_TRUE(graph::CreateComponent());
    withhold[i]();
    ASSERT_TRUE(systemservice::CreateComponent(m_supplier.Get()));
    EXPECT_FALSE(systemservice::GetApp()->Init()) << i;
    EXPECT_FALSE(systemservice::PostSystemMessageCode(4)) << i;
    // Found once they are there, on the next call.
    ServeAll();
    // Serving again alone is not enough after the last entry, which destroyed the graph component.
    ASSERT_TRUE(graph::CreateComponent());
    EXPECT_TRUE(systemservice::PostSystemMessageCode(4)) << i;
  }
}

TEST_F(SystemServiceTest, WindowFunctionsReachTheWindow) {
  // Full screen is on, so the first entry in the log, from function 3, shows that function 3
  // leaves full screen.
  m_window.fullScreen = true;
  m_window.left = 40, m_window.top = 30;
  // All four sizes differ, so each getter shows its source: 7 and 8 read the view size (640, 360),
  // 9 and 10 the render size (800, 600).
  m_window.viewWidth = 640, m_window.viewHeight = 360, m_window.renderWidth = 800, m_window.renderHeight = 600;
  EXPECT_TRUE(CallBool(2, m_h.Args()));  // IsFullScreen
  EXPECT_TRUE(CallBool(3, m_h.Args()));
  EXPECT_TRUE(CallBool(4, m_h.Args()));
  EXPECT_TRUE(CallBool(5, m_h.Args()));
  EXPECT_TRUE(CallBool(6, m_h.Args()));
  const struct {
    int index;
    int expected;
  } sizes[] = {{7, 640}, {8, 360}, {9, 800}, {10, 600}, {15, 40}, {16, 30}};
  for (const auto& size : sizes)
    EXPECT_EQ(Call(size.index).GetValue(), size.expected) << size.index;
  // The scale goes straight into the window, and function 12 reads it back from there.
  Call(11, m_h.Args().Float(0.5f));
  EXPECT_FLOAT_EQ(m_window.scale, 0.5f);
  EXPECT_FLOAT_EQ(Call(12).GetFloatValue(), 0.5f);
  Call(13, m_h.Args().Int(1024).Int(576));
  Call(14, m_h.Args().Int(-5).Int(7));
  // Function 19 sets the window's auto-fit, and function 20 reads it back.
  Call(19, m_h.Args().Bool(true));
  EXPECT_TRUE(CallBool(20, m_h.Args()));
  // The path reaches the window exactly as the script gave it, backslash included.
  EXPECT_TRUE(CallBool(21, m_h.Args().String("a\\b.bmp").Int(1).Int(2).Int(3).Int(4)));
  // Width 0 still reaches the window and is logged, but its failure comes back as false.
  EXPECT_FALSE(CallBool(21, m_h.Args().String("c.bmp").Int(0).Int(0).Int(0).Int(4)));
  Call(22, m_h.Args().Bool(false));
  EXPECT_FALSE(CallBool(23, m_h.Args()));
  // The log follows call order; the earlier calls to functions 2 and 7 to 12 add nothing, since
  // those only read or set state.
  EXPECT_EQ(m_window.calls,
            (std::vector<std::string>{"LeaveFullScreen", "EnterFullScreen", "ResetPlacement", "Draw",
                                      "SetRenderSize 1024 576", "Move -5 7", "SaveScreenshot a\\b.bmp 1 2 3 4",
                                      "SaveScreenshot c.bmp 0 0 0 4"}));
  // With drawn off, Draw fails, and function 6 reports the failure.
  m_window.drawn = false;
  EXPECT_FALSE(CallBool(6, m_h.Args()));  // a frame that failed
}

TEST_F(SystemServiceTest, SettingsOfTheWindowTheCursorAndTheDevice) {
  // The fake accepts only option type 0, so true here shows that function 24 stores its one
  // argument under type 0.
  EXPECT_TRUE(CallBool(24, m_h.Args().Int(3)));
  EXPECT_EQ(Call(25).GetValue(), 3);
  // The slot starts at -1, so a 0 read back below must have been written by the call.
  const hllharness::SSlot value = m_h.NewIntVariable(-1);
  EXPECT_TRUE(CallBool(26, m_h.Args().Int(4).Int(0)));
  EXPECT_TRUE(CallBool(27, m_h.Args().Int(4).RefInt(value)));
  EXPECT_EQ(m_h.ReadSlot(value), 0);
  // Type 5 is past the fake's five settings; the library hands back the service's refusal.
  EXPECT_FALSE(CallBool(26, m_h.Args().Int(5).Int(0)));  // no such setting
  EXPECT_TRUE(CallBool(28, m_h.Args().Int(2).Int(1)));
  EXPECT_TRUE(CallBool(29, m_h.Args().Int(2).RefInt(value)));
  EXPECT_EQ(m_h.ReadSlot(value), 1);
  // Cursor type 3 is outside 0 to 2, so the call is refused.
  EXPECT_FALSE(CallBool(29, m_h.Args().Int(3).RefInt(value)));
  // One call to function 63 disables the screensaver exactly once, passing true.
  Call(63);
  EXPECT_EQ(m_services.screensaverCalls, (std::vector<bool>{true}));
  EXPECT_EQ(Call(0).GetValue(), 123);
  // The game name comes from the main system's ini and not from the services object.
  EXPECT_EQ(CallText(1, m_h.Args()), m_system.ini.gameName);
  // The folder comes back exactly as SetUp stored it, trailing backslash included.
  EXPECT_EQ(CallText(30, m_h.Args()), m_system.paths.gameFolder);
}

TEST_F(SystemServiceTest, RestartedFlagComesFromTheMainSystem) {
  EXPECT_FALSE(CallBool(33, m_h.Args()));
  // Only the main system's secondFlag decides function 33.
  m_system.secondFlag = true;
  EXPECT_TRUE(CallBool(33, m_h.Args()));
}

// ---------------------------------------------------------------------------
// Window and view coordinates

TEST_F(SystemServiceTest, WindowLengthsBecomeViewLengthsThroughTheScale) {
  // A view length is the window length divided by the scale. For example, 101 / 0.5 = 202, and 10
  // / 0.3 is about 33.3, which becomes 33. 300000000 / 0.1 would exceed the int range, so it stops
  // at 2147483647.
  const struct {
    float scale;
    int in;
    int out;
  } cases[] = {{0.5f, 101, 202}, {0.5f, -3, -6}, {0.3f, 10, 33}, {1.0f, 77, 77}, {0.1f, 300000000, 2147483647}};
  for (const auto& c : cases) {
    m_window.scale = c.scale;
    EXPECT_EQ(systemservice::WindowToViewInt(c.in), c.out) << c.scale << " " << c.in;
  }
  m_window.scale = 0.3f;
  // The float form keeps the fraction that the int form drops.
  EXPECT_NEAR(systemservice::WindowToViewFloat(10.0f), 33.3333f, 1e-3);
}

// ---------------------------------------------------------------------------
// Capture

TEST_F(SystemServiceTest, CaptureFillsTheArrayAtFullOrReducedSize) {
  // The array starts as {5, 6}, so it is plain to see whether a capture replaced its contents.
  const int32_t page = m_h.NewIntArray({5, 6});
  // Function 17 captures the whole view at the render size, 1280 x 720.
  ASSERT_TRUE(CallBool(17, m_h.Args().Page(RefIntArray(), page)));
  std::vector<int32_t> pixels = ArrayInts(page);
  ASSERT_EQ(pixels.size(), 1280u * 720u);
  // Red in the low byte, alpha in the high byte; rows top first.
  EXPECT_EQ(static_cast<uint32_t>(pixels[0]), 0xFF070000u);
  // Index 1280 * 2 + 3 is row 2, column 3, so each row is 1280 pixels long. The value holds x = 3
  // in the low byte, then y = 2, 7 and 255.
  EXPECT_EQ(static_cast<uint32_t>(pixels[1280 * 2 + 3]), 0xFF070203u);

  // Divisor 2 halves both sides, giving 640 x 360.
  ASSERT_TRUE(CallBool(18, m_h.Args().Page(RefIntArray(), page).Int(2)));
  EXPECT_EQ(ArrayInts(page).size(), 640u * 360u);

  // A divisor that is no power of two, or a picture that cannot be made,
  // leaves the array as it was.
  const int32_t kept = m_h.NewIntArray({5, 6});
  // 3 is no power of two, and 0 and -2 are not positive; each is refused before the array is
  // touched.
  for (int divisor : {3, 0, -2}) {
    EXPECT_FALSE(CallBool(18, m_h.Args().Page(RefIntArray(), kept).Int(divisor))) << divisor;
    EXPECT_EQ(ArrayInts(kept), (std::vector<int32_t>{5, 6})) << divisor;
  }
  // A renderer that fails makes the capture fail and leaves the array unchanged.
  systemservice::SetViewRenderer(&RenderNothing);
  EXPECT_FALSE(CallBool(17, m_h.Args().Page(RefIntArray(), kept)));
  EXPECT_EQ(ArrayInts(kept), (std::vector<int32_t>{5, 6}));
  systemservice::SetViewRenderer(&RenderGradient);
  // With a render width of 0 there is no picture to take, so the capture fails.
  m_window.renderWidth = 0;
  EXPECT_FALSE(CallBool(17, m_h.Args().Page(RefIntArray(), kept)));
}

// Captures in turn render into one kept surface while the view's size holds
// (a new one when it changes), and each fills the array with its own
// picture, reduced or not.
TEST_F(SystemServiceTest, CapturesInTurnShareTheirSurfaceAndEachShowsItsOwnPicture) {
  // Each render is one grey step lighter, so every capture must show a fresh frame, not a copy of
  // an earlier one.
  systemservice::SetViewRenderer(&RenderNextFrame);
  g_frameGrey = 0;
  g_framesRenderedInto.clear();
  const int32_t page = m_h.NewIntArray({});
  // Every byte of the pixel equals v; for example, v = 2 gives 0x02020202.
  auto grey = [](int v) { return static_cast<int32_t>(0x01010101u * static_cast<uint32_t>(v)); };
  struct SCase {
    int divisor;
    int width;
    int height;
  };
  // The divisors 1, 2 and 4 divide 1280 x 720 exactly, for example 1280 / 4 = 320 and 720 / 4 =
  // 180, and the size of each array shows which reduction was applied.
  const SCase cases[] = {{1, 1280, 720}, {1, 1280, 720}, {2, 640, 360}, {4, 320, 180}, {1, 1280, 720}};
  for (size_t i = 0; i < std::size(cases); ++i) {
    const SCase& c = cases[i];
    ASSERT_TRUE(c.divisor == 1 ? CallBool(17, m_h.Args().Page(RefIntArray(), page))
                               : CallBool(18, m_h.Args().Page(RefIntArray(), page).Int(c.divisor)));
    const std::vector<int32_t> pixels = ArrayInts(page);
    ASSERT_EQ(pixels.size(), size_t(c.width) * size_t(c.height)) << i;
    // Capture i renders frame i + 1. The first and last pixels both carry that grey, so a reduced
    // capture is built from the new frame, not from an older one.
    EXPECT_EQ(pixels.front(), grey(int(i) + 1)) << i;
    EXPECT_EQ(pixels.back(), grey(int(i) + 1)) << i;
  }
  // The view size never changed across the five captures, so all five renders went into one
  // surface.
  EXPECT_EQ(std::set<ISurface*>(g_framesRenderedInto.begin(), g_framesRenderedInto.end()).size(), 1u);
  // A new render size gets a new surface, and the sixth render fills all 640 x 480 pixels with
  // grey 6.
  m_window.renderWidth = 640, m_window.renderHeight = 480;
  ASSERT_TRUE(CallBool(17, m_h.Args().Page(RefIntArray(), page)));
  EXPECT_EQ(ArrayInts(page), std::vector<int32_t>(640 * 480, grey(6)));
}

// Without a renderer of its own the capture reads the graphics engine back.
TEST_F(SystemServiceTest, CaptureReadsTheGraphicsEngineBack) {
  // With no renderer, the capture asks the main system for a graphics engine; none is served yet,
  // so it fails.
  systemservice::SetViewRenderer(nullptr);
  const int32_t page = m_h.NewIntArray({});
  EXPECT_FALSE(CallBool(17, m_h.Args().Page(RefIntArray(), page)));  // no engine yet

  testsupport::CRecordingGraphEngine* engine = new testsupport::CRecordingGraphEngine({});
  // ARGB 0xFF102030 comes back in the array as 0xFF302010: red in the low byte and alpha in the
  // high byte, the same order as the gradient test.
  engine->clearColor = 0xFF102030;  // ARGB
  // The factory adds a reference on every request, so each reference the component takes is one of
  // its own.
  m_system.Serve(common::InterfaceIdOf<IGraphEngine>(), [engine]() -> void* {
    engine->AddRef();  // the window hands out a reference of the caller's own
    return static_cast<IGraphEngine*>(engine);
  });
  m_window.renderWidth = 4, m_window.renderHeight = 2;
  ASSERT_TRUE(CallBool(17, m_h.Args().Page(RefIntArray(), page)));
  EXPECT_EQ(ArrayInts(page), std::vector<int32_t>(8, static_cast<int32_t>(0xFF302010)));
  // The engine's last recorded call rendered a surface at the render size, 4 x 2.
  EXPECT_EQ(engine->calls.back(), "RenderToSurface 4x2");
  engine->Release();
}

// ---------------------------------------------------------------------------
// The event queue

TEST_F(SystemServiceTest, EventsAreReadOneByOneInTheOrderPosted) {
  // An empty queue reports no message.
  EXPECT_FALSE(CallBool(52, m_h.Args()));
  ASSERT_TRUE(systemservice::PostSystemMessageCode(9));
  ASSERT_TRUE(systemservice::PostSystemMessageCode(1));
  // The text message comes after the two codes, so the reads below show that code and text
  // messages share one first-in, first-out queue.
  ASSERT_TRUE(systemservice::PostSystemMessageText("C:\\a.txt"));
  EXPECT_TRUE(CallBool(52, m_h.Args()));

  const hllharness::SSlot code = m_h.NewIntVariable(-1);
  const int32_t text = m_h.NewString("old");
  // The first code posted, 9, is read first.
  EXPECT_TRUE(CallBool(53, m_h.Args().RefInt(code)));
  EXPECT_EQ(m_h.ReadSlot(code), 9);
  EXPECT_TRUE(CallBool(53, m_h.Args().RefInt(code)));
  EXPECT_EQ(m_h.ReadSlot(code), 1);
  // Reading a text message as a code gives 0; either way it is gone.
  ASSERT_TRUE(systemservice::PostSystemMessageText("x"));
  EXPECT_TRUE(CallBool(54, m_h.Args().Page(pf::RefString(), text)));
  EXPECT_EQ(m_h.PageText(text), "C:\\a.txt");
  EXPECT_TRUE(CallBool(53, m_h.Args().RefInt(code)));
  EXPECT_EQ(m_h.ReadSlot(code), 0);
  // All four messages have been read, so the queue is empty again.
  EXPECT_FALSE(CallBool(52, m_h.Args()));
  // The slot is set to 42 by hand so that the failed read below can show it writes nothing.
  m_h.Pages().GetArrayPage(code.page)->SetInt(0, 42);
  EXPECT_FALSE(CallBool(53, m_h.Args().RefInt(code)));
  EXPECT_EQ(m_h.ReadSlot(code), 42);
  // Reading text from an empty queue also fails.
  EXPECT_FALSE(CallBool(54, m_h.Args().Page(pf::RefString(), text)));
}

// The window's link: closing becomes event 7 only while the script asked
// for it, and a new engine start forgets the request and the events.
TEST_F(SystemServiceTest, TheCloseRequestFlagAndTheWindowsLink) {
  // The link is the default one that the window uses; it reports state only while a component
  // exists, unlike in the first test.
  mainwindow::ISystemServiceLink& link = mainwindow::DefaultSystemServiceLink();
  EXPECT_TRUE(link.StateExists());
  EXPECT_FALSE(link.ScriptHandlesClose());
  // Function 56 sets the close-request flag, which both function 57 and the window's link then
  // report.
  Call(56, m_h.Args().Bool(true));
  EXPECT_TRUE(CallBool(57, m_h.Args()));
  EXPECT_TRUE(link.ScriptHandlesClose());
  // Messages posted through the link go into the script's queue: a code carries empty text, and a
  // text carries code 0.
  link.PostCode(7);
  link.PostText("t");
  EXPECT_EQ(systemservice::GetApp()->Messages(), (std::deque<systemservice::SSystemMessage>{{7, ""}, {0, "t"}}));

  // A new component starts with the flag off and the queue empty.
  ASSERT_TRUE(systemservice::CreateComponent(m_supplier.Get()));  // the next engine start
  EXPECT_FALSE(link.ScriptHandlesClose());
  EXPECT_FALSE(CallBool(52, m_h.Args()));
}

// ---------------------------------------------------------------------------
// The tables, the manual, the machine

TEST_F(SystemServiceTest, TheTwoTablesAreSeparate) {
  for (int table : {0, 1}) {
    // Table 0 uses functions 34 to 39 and table 1 uses 40 to 45. The offsets are 0 exists, 1 set,
    // 2 get, 3 count, 4 value at and 5 erase; for example, table 1's get is 42.
    const int base = 34 + table * 6;
    Call(base + 1, m_h.Args().String("key").String(table == 0 ? "one" : "two"));
    EXPECT_TRUE(CallBool(base, m_h.Args().String("key"))) << table;
    EXPECT_EQ(CallText(base + 2, m_h.Args().String("key")), table == 0 ? "one" : "two");
    EXPECT_EQ(CallText(base + 2, m_h.Args().String("missing")), "");
    // One key set, so a count of 1.
    EXPECT_EQ(Call(base + 3).GetValue(), 1);
    EXPECT_EQ(CallText(base + 4, m_h.Args().Int(0)), table == 0 ? "one" : "two");
    EXPECT_EQ(CallText(base + 4, m_h.Args().Int(-1)), "");
    // Index 1 is past the only entry, so the answer is an empty string.
    EXPECT_EQ(CallText(base + 4, m_h.Args().Int(1)), "");
  }
  // Function 39 erases from table 0 only; function 40 still finds the key in table 1.
  Call(39, m_h.Args().String("key"));
  EXPECT_FALSE(CallBool(34, m_h.Args().String("key")));
  EXPECT_TRUE(CallBool(40, m_h.Args().String("key")));
}

TEST_F(SystemServiceTest, TheManualIsTheGamesIndexPage) {
  // No manual exists yet, and the call to 50 opens nothing.
  EXPECT_FALSE(CallBool(51, m_h.Args()));
  Call(50);
  // A folder with the manual's name does not count as a manual.
  m_folder.MakeFolder("Manual/index.html");  // a folder of that name is no manual
  EXPECT_FALSE(CallBool(51, m_h.Args()));
  EXPECT_TRUE(m_services.opened.empty());

  testsupport::CGameFolder other;
  // Without a trailing backslash, the library must add the separator itself, as the expected path
  // below shows.
  m_system.paths.gameFolder = other.EnginePath();  // without the trailing backslash
  // The file's letters differ in case from the expected path. It is still found, and the page
  // opened is always named Manual\index.html.
  other.WriteFile("manual/INDEX.HTML", "<html>");
  EXPECT_TRUE(CallBool(51, m_h.Args()));
  Call(50);
  EXPECT_EQ(m_services.opened, (std::vector<std::string>{"page " + other.EnginePath() + "\\Manual\\index.html"}));
}

TEST_F(SystemServiceTest, MachineInformationAsTheHostGivesIt) {
  // Each callback stands in for a host query; osText is set, but the function-61 callback is left
  // unset, so 61 answers an empty string.
  systemservice::SMachineInformation machine;
  machine.cpu = [](std::string& vendor, uint32_t& signature, uint32_t& features, std::string& brand) {
    vendor = "GenuineTest", signature = 0x906EA, features = 0x1FF, brand = "Test CPU";
  };
  machine.memory = [](int& total, int& used) { total = 16000, used = 4000; };
  machine.osText = [] { return std::string("OS"); };
  machine.countryCode = [] { return std::string("81"); };
  // Creating the component again with the machine data replaces the one from SetUp.
  ASSERT_TRUE(systemservice::CreateComponent(m_supplier.Get(), machine));

  const int32_t vendor = m_h.NewString("");
  const int32_t brand = m_h.NewString("");
  const hllharness::SSlot signature = m_h.NewIntVariable(0), features = m_h.NewIntVariable(0);
  // Function 58 writes all four references in the order they are passed.
  Call(58, m_h.Args().Page(pf::RefString(), vendor).RefInt(signature).RefInt(features).Page(pf::RefString(), brand));
  EXPECT_EQ(m_h.PageText(vendor), "GenuineTest");
  EXPECT_EQ(m_h.ReadSlot(signature), 0x906EA);
  EXPECT_EQ(m_h.ReadSlot(features), 0x1FF);
  EXPECT_EQ(m_h.PageText(brand), "Test CPU");
  const hllharness::SSlot total = m_h.NewIntVariable(-1), used = m_h.NewIntVariable(-1);
  Call(59, m_h.Args().RefInt(total).RefInt(used));
  EXPECT_EQ(m_h.ReadSlot(total), 16000);
  EXPECT_EQ(m_h.ReadSlot(used), 4000);
  EXPECT_EQ(CallText(60, m_h.Args()), "OS");
  EXPECT_EQ(CallText(61, m_h.Args()), "");  // not given
  EXPECT_EQ(CallText(62, m_h.Args()), "81");

  // A reference that leads nowhere: nothing is written.
  const hllharness::SSlot untouched = m_h.NewIntVariable(-5);
  // The second argument is a plain int, not a reference; then nothing is written, not even into
  // the first reference, which stays -5.
  Call(59, m_h.Args().RefInt(untouched).Int(0));
  EXPECT_EQ(m_h.ReadSlot(untouched), -5);
  // Function 55 returns the global startup token as it stands when called.
  globals::StartupToken() = "abc";
  EXPECT_EQ(CallText(55, m_h.Args()), "abc");
  // Function 64 asks the host for this process's working set, so only its sign is checked.
  EXPECT_GT(Call(64).GetValue(), 0);  // this process's working set
}

TEST_F(SystemServiceTest, DateAndTimeAreTheLocalOnes) {
  const hllharness::SSlot year = m_h.NewIntVariable(0), month = m_h.NewIntVariable(0), day = m_h.NewIntVariable(0),
                          weekday = m_h.NewIntVariable(-1), hour = m_h.NewIntVariable(-1);
  // The values come from the local clock, so only their ranges are checked: month 1 to 12, day
  // from 1 and weekday 0 to 6.
  Call(31, m_h.Args().RefInt(year).RefInt(month).RefInt(day).RefInt(weekday));
  EXPECT_GE(m_h.ReadSlot(year), 2024);
  EXPECT_GE(m_h.ReadSlot(month), 1);
  EXPECT_LE(m_h.ReadSlot(month), 12);
  EXPECT_GE(m_h.ReadSlot(day), 1);
  EXPECT_GE(m_h.ReadSlot(weekday), 0);
  EXPECT_LE(m_h.ReadSlot(weekday), 6);
  // Only the hour reference is passed; it is still written, unlike function 59, where one bad
  // reference stops every write.
  Call(32, m_h.Args().RefInt(hour));  // the other two references missing
  EXPECT_GE(m_h.ReadSlot(hour), 0);
  EXPECT_LE(m_h.ReadSlot(hour), 23);
}

}  // namespace

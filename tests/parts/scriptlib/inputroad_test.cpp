// Input on its whole road, no hop skipped: system events pushed through the
// platform layer onto SDL's queue (offscreen driver), taken by the main
// window, served to the parts engine by the window's input services, turned
// into events by the active layer's input and the widgets, and read by the
// script with the "PartsEngine" message functions.  The pointer is placed
// with the platform window's SetCursorPos (SDL's own pointer state).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "base/globals/globals.h"
#include "base/sjis.h"
#include "media/surface/graphcomponent.h"
#include "media/surface/surfacefactory.h"
#include "parts/core/events.h"
#include "parts/scriptlib/partscomponent.h"
#include "parts/scriptlib/partslibrary.h"
#include "platform/events.h"
#include "platform/keymap.h"
#include "platform/textinput.h"
#include "platform/window.h"
#include "scriptlibs/system/inputstring.h"
#include "scriptlibs/system/systemservice.h"
#include "system/mainwindow/mainwindow.h"
#include "tests/parts/scriptlib/partscall.h"
#include "tests/support/fakemainsystem.h"
#include "tests/support/gamefolder.h"
#include "tests/support/partsscreen.h"

namespace partstest {
namespace {

using namespace partsengine;

// One message as the script reads it: "number:event(int values)".
using Messages = std::vector<std::string>;

class InputRoadTest : public testing::Test {
protected:
  void SetUp() override {
    m_oldSaveFolder = globals::SaveFolder();
    globals::SaveFolder() = m_folder.EnginePath();
    m_system.paths.gameFolder = m_folder.EnginePath();
    m_window = new mainwindow::CMainWindow(0);
    ASSERT_TRUE(m_window->Create(&m_system));
    m_system.window = m_window;
    ASSERT_TRUE(m_window->PumpMessages());
    graph::CreateComponent();
    surfacefactory::CreateComponent();
    m_services = std::make_unique<testsupport::CSystemServiceRun>(m_system, m_window);
    ASSERT_TRUE(m_services->ready);
    ASSERT_TRUE(partsengine::CreateComponent());
    // The "InputString" library, through which a fresh text box opens the
    // input method.
    ASSERT_TRUE(inputstring::CreateComponent());
    platform::keymap::ReleaseAllKeys();
    // The pointer must be the system's to place.
    Point(2, 2);
    int x = 0, y = 0;
    if (!m_window->PlatformWindow()->GetCursorPos(x, y) || x != 2 || y != 2)
      GTEST_SKIP() << "this video driver does not move the pointer";
    Frame();
    Read();
  }
  void TearDown() override {
    inputstring::DestroyComponent();
    partsengine::DestroyComponent();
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

  // ---- the script's side -----------------------------------------------------------
  static int32_t IndexOf(std::string_view name) {
    for (const SScriptSignature& row : PartsEngineSignatures())
      if (name == row.name)
        return row.index;
    ADD_FAILURE() << "no function " << name;
    return -1;
  }
  qeb43vm::CHLLValue Call(std::string_view name, hllharness::CArgBuilder& args) {
    std::vector<qeb43vm::CHLLArg> built = args.Build();
    return h.Call(&PartsEngineDispatcher, IndexOf(name), built);
  }
  qeb43vm::CHLLValue Call(std::string_view name) {
    hllharness::CArgBuilder none = h.Args();
    return Call(name, none);
  }
  int32_t Int(std::string_view name, hllharness::CArgBuilder& args) { return Call(name, args).GetValue(); }
  int32_t Int(std::string_view name) { return Call(name).GetValue(); }
  // A "SystemService" function by name.
  void CallSystem(std::string_view name, hllharness::CArgBuilder args) {
    const qeb43vm::SHLLTable& table = SystemServiceLibrary();
    for (size_t i = 0; i < table.rows.size(); ++i) {
      if (std::string_view(table.rows[i].name) == name) {
        std::vector<qeb43vm::CHLLArg> built = args.Build();
        h.Call(table.dispatcher, int(i), built);
        return;
      }
    }
    ADD_FAILURE() << "no " << name;
  }
  void SetDisplayScale(float scale) { CallSystem("SetDisplayScale", h.Args().Float(scale)); }
  // The script's frame: the window's messages, then the parts update.
  void Frame() {
    ASSERT_TRUE(m_window->PumpMessages());
    Call("UpdateFrame", h.Args().Int(16).Int(16).Bool(true).Float(1.0f).Float(1.0f));
  }
  // Every message queued, popped from the head; the pointer's own moves
  // and hovers and the held keys' repeats are left out.
  Messages Read() {
    Messages out;
    while (Int("GetMessageEventID") != -1) {
      const int32_t event = Int("GetMessageEventID");
      const int32_t number = Int("GetMessagePartsNumber");
      if (event != kEventMouseMove && event != kEventMouseOnCursor && event != kEventKeyDown &&
          event != kEventMouseEnter && event != kEventMouseLeave) {
        std::ostringstream line;
        line << Name(number) << ":" << event << "(";
        for (int32_t i = 0; i < 3; ++i) {
          if (i > 0)
            line << ",";
          line << Int("GetMessageArgInt", h.Args().Int(i));
        }
        line << ")";
        out.push_back(line.str());
      }
      Call("PopMessage");
    }
    return out;
  }
  std::string Name(int32_t number) const {
    for (const auto& [name, n] : m_names)
      if (n == number)
        return name;
    return std::to_string(number);
  }

  // ---- the player's side -------------------------------------------------------------
  void Point(int clientX, int clientY) { m_window->PlatformWindow()->SetCursorPos(clientX, clientY); }
  void Push(platform::EEventKind kind, int virtualKey, const std::string& text = std::string()) {
    platform::SEvent event;
    event.kind = kind;
    event.virtualKey = virtualKey;
    event.text = text;
    int x = 0, y = 0;
    m_window->PlatformWindow()->GetCursorPos(x, y);
    event.x = x;
    event.y = y;
    ASSERT_TRUE(platform::PushSystemEvent(event));
  }
  // A press and a release of the left button, a frame after each.
  void Click() {
    Push(platform::EEventKind::MouseDown, platform::vk::kLButton);
    Frame();
    Push(platform::EEventKind::MouseUp, platform::vk::kLButton);
    Frame();
  }
  void Key(int virtualKey) {
    Push(platform::EEventKind::KeyDown, virtualKey);
    Frame();
    Push(platform::EEventKind::KeyUp, virtualKey);
    Frame();
  }
  // The client point of a view point under the window's current fit.
  void PointAtView(int viewX, int viewY) {
    const float scale = systemservice::GetDisplayScale();
    mainwindow::SPoint client;
    m_window->View().ViewToClient({int(float(viewX) * scale), int(float(viewY) * scale)}, client);
    Point(client.x, client.y);
  }

  // A button of 100 x 40 at (x, y) in view coordinates.
  int32_t Button(const std::string& name, int x, int y) {
    const int32_t number = 100 + int32_t(m_names.size());
    m_names.emplace_back(name, number);
    Call("SetButtonSize", h.Args().Int(number).Int(100).Int(40));
    Call("SetPartsPos", h.Args().Int(number).Float(float(x)).Float(float(y)));
    return number;
  }
  static std::string Clicked(const std::string& name, int x, int y) {
    return name + ":" + std::to_string(kEventMouseClick) + "(" + std::to_string(x) + "," + std::to_string(y) + ",1)";
  }
  static bool Has(const Messages& messages, const std::string& message) {
    for (const std::string& m : messages)
      if (m == message)
        return true;
    return false;
  }
  // The pointer message, or one a pixel off in x or y (a window that
  // scales the picture rounds the pointer's position).
  static bool HasNear(const Messages& messages, const std::string& message) {
    for (const std::string& m : messages)
      if (m == message || NearlyEqual(m, message))
        return true;
    return false;
  }
  static bool NearlyEqual(const std::string& a, const std::string& b) {
    int ea = 0, xa = 0, ya = 0, eb = 0, xb = 0, yb = 0;
    const size_t ca = a.find(':'), cb = b.find(':');
    if (ca == std::string::npos || cb == std::string::npos || a.substr(0, ca) != b.substr(0, cb))
      return false;
    if (std::sscanf(a.c_str() + ca + 1, "%d(%d,%d,", &ea, &xa, &ya) != 3 ||
        std::sscanf(b.c_str() + cb + 1, "%d(%d,%d,", &eb, &xb, &yb) != 3)
      return false;
    return ea == eb && std::abs(xa - xb) <= 1 && std::abs(ya - yb) <= 1;
  }
  static bool HasEvent(const Messages& messages, const std::string& name, int32_t event) {
    const std::string prefix = name + ":" + std::to_string(event) + "(";
    for (const std::string& m : messages)
      if (m.rfind(prefix, 0) == 0)
        return true;
    return false;
  }
  // A key event of the layer itself (parts 0).
  static std::string LayerKey(int32_t event, int key) {
    return "0:" + std::to_string(event) + "(" + std::to_string(key) + ",0,0)";
  }
  static std::string Text(const Messages& messages) {
    std::string out;
    for (const std::string& m : messages)
      out += m + " ";
    return out;
  }

  testsupport::CGameFolder m_folder;
  std::string m_oldSaveFolder;
  testsupport::CFakeMainSystem m_system{testsupport::CFakeMainSystem::kWithSettings};
  mainwindow::CMainWindow* m_window = nullptr;
  std::unique_ptr<testsupport::CSystemServiceRun> m_services;
  CHLLHarness h;
  std::vector<std::pair<std::string, int32_t>> m_names;
};

TEST_F(InputRoadTest, AClickReachesTheScriptOnlyWhileInputIsNotSuspended) {
  const int32_t ok = Button("ok", 200, 100);
  Frame();
  Read();
  // A script that never suspended input gets its click.
  PointAtView(220, 120);
  Frame();
  Click();
  Messages read = Read();
  EXPECT_TRUE(Has(read, Clicked("ok", 220, 120))) << Text(read);

  Call("SuspendInput");
  Click();
  read = Read();
  EXPECT_FALSE(HasEvent(read, "ok", kEventMouseClick)) << Text(read);
  // A button pressed while suspended and let go after the resume does not
  // click either.
  Push(platform::EEventKind::MouseDown, platform::vk::kLButton);
  Frame();
  Call("ResumeInput");
  Frame();
  Push(platform::EEventKind::MouseUp, platform::vk::kLButton);
  Frame();
  read = Read();
  EXPECT_FALSE(HasEvent(read, "ok", kEventMouseClick)) << Text(read);
  // Nor one pressed before a suspend and let go after the resume.
  Push(platform::EEventKind::MouseDown, platform::vk::kLButton);
  Frame();
  Call("SuspendInput");
  Frame();
  Call("ResumeInput");
  Frame();
  Push(platform::EEventKind::MouseUp, platform::vk::kLButton);
  Frame();
  read = Read();
  EXPECT_FALSE(HasEvent(read, "ok", kEventMouseClick)) << Text(read);
  // Resumed: clicks again.
  Click();
  read = Read();
  EXPECT_TRUE(Has(read, Clicked("ok", 220, 120))) << Text(read);
  EXPECT_EQ(Int("GetMessageEventID"), -1);
  (void)ok;
}

// A parts at the top of a layer, a face for each state: the pointer over
// it shows the hover face, a press the pressed face, for as long as they
// last; a parts under it shows the same face.
TEST_F(InputRoadTest, APartsAtTheTopOfALayerShowsItsHoverAndPressedFaces) {
  const int32_t face = 12, under = 13;
  for (int32_t state : {1, 2, 3}) {
    Call("SetPartsDetectionRectSize", h.Args().Int(face).Int(100).Int(40).Int(state));
    Call("SetPartsDetectionRectSize", h.Args().Int(under).Int(10).Int(10).Int(state));
  }
  Call("SetPartsPos", h.Args().Int(face).Float(200.0f).Float(100.0f));
  Call("SetPartsClickable", h.Args().Int(face).Bool(true));
  Call("AddPartsChild", h.Args().Int(face).Int(under));
  Call("SetPartsPos", h.Args().Int(under).Float(300.0f).Float(200.0f));
  auto state = [&](int32_t parts) { return Int("GetPartsState", h.Args().Int(parts)); };
  Frame();
  EXPECT_EQ(state(face), 1);
  EXPECT_EQ(state(under), 1);

  PointAtView(220, 120);
  for (int i = 0; i < 3; ++i) {
    Frame();
    EXPECT_EQ(state(face), 2) << "hovered, frame " << i;
    EXPECT_EQ(state(under), 2) << "hovered, frame " << i;
  }
  Push(platform::EEventKind::MouseDown, platform::vk::kLButton);
  for (int i = 0; i < 3; ++i) {
    Frame();
    EXPECT_EQ(state(face), 3) << "held, frame " << i;
    EXPECT_EQ(state(under), 3) << "held, frame " << i;
  }
  Push(platform::EEventKind::MouseUp, platform::vk::kLButton);
  Frame();
  EXPECT_EQ(state(face), 2);
  PointAtView(600, 400);
  Frame();
  EXPECT_EQ(state(face), 1);
  EXPECT_EQ(state(under), 1);
}

// Suspending input lets go of a hovered or held parts' face at once, and
// it stays normal while input is off; a button held across the suspend
// stays seen and does not click.
TEST_F(InputRoadTest, SuspendingInputLetsGoOfTheHoverAndPressedFaces) {
  const int32_t face = 12;
  m_names.emplace_back("face", face);
  for (int32_t state : {1, 2, 3})
    Call("SetPartsDetectionRectSize", h.Args().Int(face).Int(100).Int(40).Int(state));
  Call("SetPartsPos", h.Args().Int(face).Float(200.0f).Float(100.0f));
  Call("SetPartsClickable", h.Args().Int(face).Bool(true));
  auto state = [&] { return Int("GetPartsState", h.Args().Int(face)); };
  Frame();
  PointAtView(220, 120);
  Frame();
  ASSERT_EQ(state(), 2);
  Read();
  Call("SuspendInput");
  EXPECT_EQ(state(), 1) << "hovered";
  Frame();
  Frame();
  EXPECT_EQ(state(), 1) << "hovered, suspended";
  Call("ResumeInput");
  Frame();
  EXPECT_EQ(state(), 2) << "resumed under the pointer";

  Push(platform::EEventKind::MouseDown, platform::vk::kLButton);
  Frame();
  ASSERT_EQ(state(), 3);
  Call("SuspendInput");
  EXPECT_EQ(state(), 1) << "held";
  Frame();
  EXPECT_EQ(state(), 1) << "held, suspended";
  Call("ResumeInput");
  Frame();
  EXPECT_EQ(state(), 2) << "still held after the resume: hovered, not pressed anew";
  Push(platform::EEventKind::MouseUp, platform::vk::kLButton);
  Frame();
  const Messages read = Read();
  EXPECT_FALSE(HasEvent(read, "face", kEventMouseClick)) << Text(read);
  EXPECT_EQ(state(), 2);
}

TEST_F(InputRoadTest, TwoQuickClicksAreADoubleClick) {
  Button("ok", 200, 100);
  PointAtView(210, 110);
  Frame();
  Click();
  Click();
  const Messages read = Read();
  EXPECT_TRUE(Has(read, "ok:" + std::to_string(kEventMouseDoubleClick) + "(210,110,1)")) << Text(read);
}

TEST_F(InputRoadTest, AClickLandsWhereThePlayerPointsAtEveryScaleAndShape) {
  Button("ok", 300, 200);
  struct SCase {
    float scale;
    int clientWidth, clientHeight;  // 0: as the scale makes it
  };
  // The window takes scales from 0.1 to 1.0.  A size the player gives the
  // window keeps the picture's shape but not its size: the picture is then
  // scaled into the client area, and the pointer scaled back.
  for (const SCase& c : {SCase{1.0f, 0, 0}, SCase{0.75f, 0, 0}, SCase{0.5f, 0, 0}, SCase{1.0f, 1000, 1000},
                         SCase{0.75f, 2000, 900}}) {
    SCOPED_TRACE(testing::Message() << "scale " << c.scale << " client " << c.clientWidth << "x" << c.clientHeight);
    SetDisplayScale(c.scale);
    if (c.clientWidth > 0) {
      m_window->PlatformWindow()->SetClientSize(c.clientWidth, c.clientHeight);
      platform::SEvent resize;
      resize.kind = platform::EEventKind::Resize;
      resize.width = c.clientWidth;
      resize.height = c.clientHeight;
      platform::InjectEvent(resize);
    }
    Frame();
    Read();
    EXPECT_EQ(systemservice::GetDisplayScale(), c.scale);
    const mainwindow::SFrameFit& fit = m_window->View().Fit();
    SCOPED_TRACE(testing::Message() << "fitted " << fit.fitted.width << "x" << fit.fitted.height << " at "
                                    << fit.origin.x << "," << fit.origin.y << " render "
                                    << m_window->GetRenderWidth() << "x" << m_window->GetRenderHeight());
    // Inside near the far corner, then just outside it.
    PointAtView(395, 235);
    Frame();
    Click();
    Messages read = Read();
    EXPECT_TRUE(HasNear(read, Clicked("ok", 395, 235))) << Text(read);
    PointAtView(405, 245);
    Frame();
    Click();
    read = Read();
    EXPECT_FALSE(HasEvent(read, "ok", kEventMouseClick)) << Text(read);
  }
}

// A 4:3 view makes a 4:3 window: the parts take the view's size and the
// pointer the window's.
TEST_F(InputRoadTest, AClickLandsInAFourToThreeWindow) {
  CallSystem("SetViewSize", h.Args().Int(960).Int(720));
  Button("ok", 300, 200);
  for (int i = 0; i < 3; ++i)
    Frame();
  Read();
  int width = 0, height = 0;
  m_window->PlatformWindow()->GetClientSize(width, height);
  ASSERT_EQ(width * 3, height * 4);
  // The offscreen driver's pointer outside its focus is read relative to the
  // window, not the screen: the window is kept at the screen's origin so the
  // two agree.
  m_window->PlatformWindow()->SetPosition(0, 0);
  Frame();
  PointAtView(395, 235);
  Frame();
  Click();
  Messages read = Read();
  EXPECT_TRUE(HasNear(read, Clicked("ok", 395, 235))) << Text(read);
  PointAtView(405, 245);
  Frame();
  Click();
  read = Read();
  EXPECT_FALSE(HasEvent(read, "ok", kEventMouseClick)) << Text(read);
  // The right-hand edge of the 4:3 window still takes the pointer.
  PointAtView(950, 700);
  Frame();
  Click();
  read = Read();
  EXPECT_TRUE(HasNear(read, "0:" + std::to_string(kEventMouseClick) + "(950,700,1)")) << Text(read);
}

TEST_F(InputRoadTest, TypedTextReachesTheFocusedTextBoxAndLetterKeysReachTheGameWithout) {
  const int32_t box = 150;
  m_names.emplace_back("box", box);
  Call("SetTextBoxSize", h.Args().Int(box).Int(200).Int(30));
  Call("SetPartsPos", h.Args().Int(box).Float(100.0f).Float(100.0f));
  Frame();
  Read();
  // No text box collects: text input is off and a letter is a key.
  EXPECT_FALSE(platform::SystemTextInput().IsActive());
  Key(platform::vk::kA);
  Messages read = Read();
  EXPECT_TRUE(Has(read, LayerKey(kEventKeyPress, platform::vk::kA))) << Text(read);

  PointAtView(120, 110);
  Frame();
  Click();
  read = Read();
  EXPECT_TRUE(HasEvent(read, "box", kEventFocus)) << Text(read);
  EXPECT_TRUE(platform::SystemTextInput().IsActive()) << "the focused box collects";
  // A composition is shown, not yet text; the commit is.
  Push(platform::EEventKind::TextEditing, 0, "\xE3\x81\x82");
  Frame();
  EXPECT_TRUE(m_window->InputString().IsComposing());
  EXPECT_EQ(std::string(m_window->InputString().GetComposition()), SJIS("あ"));
  Push(platform::EEventKind::TextEditing, 0, "");
  Push(platform::EEventKind::TextInput, 0, "hi\xE3\x81\x82");
  Frame();
  Frame();
  read = Read();
  EXPECT_TRUE(HasEvent(read, "box", kEventChanged)) << Text(read);
  EXPECT_EQ(h.ResultText(Call("GetTextBoxText", h.Args().Int(box))), "hi" + SJIS("あ"));
  Key(platform::vk::kReturn);
  read = Read();
  EXPECT_TRUE(HasEvent(read, "box", kEventFixed)) << Text(read);

  // The focus elsewhere: collecting stops, and so does text input.
  PointAtView(600, 400);
  Frame();
  Click();
  read = Read();
  EXPECT_TRUE(HasEvent(read, "box", kEventLostFocus)) << Text(read);
  EXPECT_FALSE(platform::SystemTextInput().IsActive());
  Key(platform::vk::kA);
  read = Read();
  EXPECT_TRUE(Has(read, LayerKey(kEventKeyPress, platform::vk::kA))) << Text(read);
}

// A text box that goes while the player composes in it ends its text
// input and the input method on every road: removed after the script moved
// the focus or suspended input in the same frame, taken with its spin box
// or its layer, or replaced with the whole scene.  Letter keys then reach
// the game again.
TEST_F(InputRoadTest, TextInputEndsOnEveryRoadThatTakesAFocusedTextBoxAway) {
  const int32_t saved = h.NewIntArray({});
  ASSERT_NE(Int("SavePartsData", h.Args().Page(RefArrayOf(qeb43vm::kTypeInt), saved).Bool(true)), 0);
  struct SRoad {
    const char* what;
    bool spinBox;   // the box is the text box of a spin box
    bool ownLayer;  // the box lies in a layer of its own
    bool suspend;   // the script suspends input first, else it moves the focus
    enum { kRemoveBox, kRemoveLayer, kLoadScene } away;
  };
  const SRoad roads[] = {
      {"focus moved, box removed", false, false, false, SRoad::kRemoveBox},
      {"input suspended, box removed", false, false, true, SRoad::kRemoveBox},
      {"focus moved, spin box removed", true, false, false, SRoad::kRemoveBox},
      {"input suspended, spin box removed", true, false, true, SRoad::kRemoveBox},
      {"focus moved, layer removed", false, true, false, SRoad::kRemoveLayer},
      {"input suspended, layer removed", false, true, true, SRoad::kRemoveLayer},
      {"focus moved, scene loaded", false, false, false, SRoad::kLoadScene},
      {"input suspended, scene loaded", false, false, true, SRoad::kLoadScene},
  };
  for (const SRoad& road : roads) {
    SCOPED_TRACE(road.what);
    const int32_t layer = road.ownLayer ? Int("CreateLayer", h.Args().Int(0)) : 0;
    const int32_t box = 150, other = 151;
    if (road.spinBox)
      Call("SetSpinBoxSize", h.Args().Int(box).Int(200).Int(30));
    else
      Call("SetTextBoxSize", h.Args().Int(box).Int(200).Int(30));
    Call("SetPartsPos", h.Args().Int(box).Float(100.0f).Float(100.0f));
    Call("SetButtonSize", h.Args().Int(other).Int(100).Int(40));
    Call("SetPartsPos", h.Args().Int(other).Float(400.0f).Float(300.0f));
    Frame();
    PointAtView(110, 110);
    Frame();
    Click();
    Push(platform::EEventKind::TextEditing, 0, "\xE3\x81\x82");
    Frame();
    ASSERT_TRUE(m_window->InputString().IsComposing());
    ASSERT_TRUE(platform::SystemTextInput().IsActive());
    // (A fresh text box opens the input method; a spin box's holds a number.)
    ASSERT_EQ(m_window->InputString().IsIMEOpen(), !road.spinBox);
    Read();

    // One frame: the focus or the input goes first, then the box.
    if (road.suspend)
      Call("SuspendInput");
    else
      Call("SetPartsFocus", h.Args().Int(other));
    switch (road.away) {
      case SRoad::kRemoveBox:
        Call("RemoveParts", h.Args().Int(box));
        break;
      case SRoad::kRemoveLayer:
        Call("RemoveLayer", h.Args().Page(RefArrayOf(qeb43vm::kTypeInt), h.NewIntArray({})).Int(layer));
        break;
      case SRoad::kLoadScene:
        ASSERT_NE(Int("LoadPartsData", h.Args().Page(RefArrayOf(qeb43vm::kTypeInt), saved)), 0);
        break;
    }
    Frame();
    Frame();
    EXPECT_FALSE(Int("ExistsParts", h.Args().Int(box)));
    EXPECT_FALSE(m_window->InputString().IsIMEOpen());
    EXPECT_FALSE(m_window->InputString().IsComposing());
    EXPECT_FALSE(platform::SystemTextInput().IsActive());
    if (road.suspend)
      Call("ResumeInput");
    Read();
    Key(platform::vk::kA);
    const Messages read = Read();
    EXPECT_TRUE(Has(read, LayerKey(kEventKeyPress, platform::vk::kA))) << Text(read);
    Call("RemoveParts", h.Args().Int(other));
    Frame();
  }
}

// Forty kana composed, shown whole at the caret, then committed whole into
// the box.
TEST_F(InputRoadTest, AFortyKanaCompositionIsShownAndCommittedWhole) {
  const int32_t box = 150;
  Call("SetTextBoxSize", h.Args().Int(box).Int(600).Int(30));
  Call("SetPartsPos", h.Args().Int(box).Float(100.0f).Float(100.0f));
  Frame();
  PointAtView(120, 110);
  Frame();
  Click();
  ASSERT_TRUE(platform::SystemTextInput().IsActive());
  std::string kana;  // UTF-8, 120 bytes
  for (int i = 0; i < 4; ++i)
    kana += "\xE3\x81\x82\xE3\x81\x84\xE3\x81\x86\xE3\x81\x88\xE3\x81\x8A"  // a i u e o
            "\xE3\x81\x8B\xE3\x81\x8D\xE3\x81\x8F\xE3\x81\x91\xE3\x81\x93";  // ka ki ku ke ko
  std::string expected;
  ASSERT_TRUE(common::UTF8ToSJIS(expected, kana));
  ASSERT_EQ(expected.size(), 80u);
  Push(platform::EEventKind::TextEditing, 0, kana);
  Frame();
  Frame();
  EXPECT_EQ(std::string(m_window->InputString().GetComposition()), expected);
  Push(platform::EEventKind::TextEditing, 0, "");
  Push(platform::EEventKind::TextInput, 0, kana);
  Frame();
  Frame();
  EXPECT_EQ(h.ResultText(Call("GetTextBoxText", h.Args().Int(box))), expected);
}

TEST_F(InputRoadTest, TheScriptMovesTheFocusOnAKeyPress) {
  const int32_t ok = Button("ok", 200, 100);
  const int32_t cancel = Button("cancel", 200, 200);
  PointAtView(210, 110);
  Frame();
  Click();
  Messages read = Read();
  EXPECT_TRUE(HasEvent(read, "ok", kEventFocus)) << Text(read);
  EXPECT_EQ(Int("GetActiveComponent"), ok);
  // Tab: the script sees the key and hands the focus on.
  Key(platform::vk::kTab);
  read = Read();
  ASSERT_TRUE(Has(read, LayerKey(kEventKeyPress, platform::vk::kTab))) << Text(read);
  Call("SetPartsFocus", h.Args().Int(cancel));
  Frame();
  read = Read();
  EXPECT_TRUE(HasEvent(read, "cancel", kEventFocus)) << Text(read);
  EXPECT_EQ(Int("GetActiveComponent"), cancel);
  EXPECT_EQ(Int("IsPartsFocused", h.Args().Int(ok)), 0);
}

TEST_F(InputRoadTest, DraggingAScrollBarsBarScrollsIt) {
  const int32_t bar = 160;
  m_names.emplace_back("bar", bar);
  Call("SetVScrollbarSize", h.Args().Int(bar).Int(20).Int(228));
  Call("SetVScrollbarPrevSize", h.Args().Int(bar).Int(10));
  Call("SetVScrollbarNextSize", h.Args().Int(bar).Int(10));
  Call("SetVScrollbarTotal", h.Args().Int(bar).Int(100));
  Call("SetVScrollbarVisible", h.Args().Int(bar).Int(10));
  Call("SetPartsPos", h.Args().Int(bar).Float(500.0f).Float(100.0f));
  Frame();
  Frame();
  Read();
  // The bar (20 long) at the top of the track (188 free): held in its
  // middle and pulled down half the free track.
  PointAtView(510, 100 + 10 + 10);
  Frame();
  Push(platform::EEventKind::MouseDown, platform::vk::kLButton);
  Frame();
  for (int step = 1; step <= 4; ++step) {
    PointAtView(510, 120 + 94 * step / 4);
    Frame();
  }
  Push(platform::EEventKind::MouseUp, platform::vk::kLButton);
  Frame();
  Frame();
  const Messages read = Read();
  EXPECT_EQ(Int("GetVScrollbarPos", h.Args().Int(bar)), 45) << Text(read);
  EXPECT_TRUE(HasEvent(read, "bar", kEventScroll)) << Text(read);
}

// A list box of 200 rows of 16, taller than the view: placed far above the
// view's top, or drawn a quarter high, a click low on the screen selects
// the item under the pointer.
TEST_F(InputRoadTest, AClickLowOnATallListBoxSelectsTheItemUnderIt) {
  const int32_t list = 160;
  m_names.emplace_back("list", list);
  Call("SetListBoxSize", h.Args().Int(list).Int(200).Int(200 * 16));
  Call("SetListBoxRowHeight", h.Args().Int(list).Int(16));
  for (int i = 0; i < 200; ++i)
    Call("AddListBoxItem", h.Args().Int(list).String("item" + std::to_string(i)));
  struct SCase {
    const char* what;
    float y, scaleY;
    int32_t selected;  // clicked at view y 400
  };
  for (const SCase& c : {SCase{"1000 above the view's top", -1000.0f, 1.0f, 87},
                         SCase{"drawn a quarter high", 0.0f, 0.25f, 100}}) {
    SCOPED_TRACE(c.what);
    Call("SetPartsPos", h.Args().Int(list).Float(100.0f).Float(c.y));
    Call("SetPartsScaleY", h.Args().Int(list).Float(c.scaleY));
    Frame();
    Frame();
    Read();
    PointAtView(150, 400);
    Frame();
    Click();
    const Messages read = Read();
    EXPECT_TRUE(Has(read, "list:" + std::to_string(kEventSelected) + "(" + std::to_string(c.selected) + ",0,0)"))
        << Text(read);
    EXPECT_EQ(Int("GetListBoxSelectedIndex", h.Args().Int(list)), c.selected);
  }
}

TEST_F(InputRoadTest, AComboBoxsListIsChosenByKeys) {
  const int32_t combo = 170;
  m_names.emplace_back("combo", combo);
  Call("SetComboBoxSize", h.Args().Int(combo).Int(150).Int(24));
  for (const char* item : {"red", "green", "blue"})
    Call("AddComboBoxItem", h.Args().Int(combo).String(item));
  Call("SetPartsPos", h.Args().Int(combo).Float(100.0f).Float(100.0f));
  Frame();
  Frame();
  Read();
  // A click takes the focus and opens the list with no item under the
  // cursor; Down twice (the first item, the second) and Enter.
  PointAtView(110, 110);
  Frame();
  Click();
  Read();
  Key(platform::vk::kDown);
  Key(platform::vk::kDown);
  Key(platform::vk::kReturn);
  Frame();
  const Messages read = Read();
  EXPECT_TRUE(Has(read, "combo:" + std::to_string(kEventSelected) + "(1,0,0)")) << Text(read);
  EXPECT_EQ(h.ResultText(Call("GetComboBoxText", h.Args().Int(combo))), "green");
}

}  // namespace
}  // namespace partstest

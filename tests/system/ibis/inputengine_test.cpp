// The "IbisInputEngine" library through its dispatcher, against a main
// system that answers stand-in window services.
#include "system/ibis/inputengine.h"
#include "system/ibis/inputenginelibrary.h"
#include "system/mainsystem/libraries.h"

#include <gtest/gtest.h>

#include <set>

#include "interfaces/imainsystem.h"
#include "interfaces/iwindowservices.h"
#include "platform/clock.h"
#include "platform/cursor.h"
#include "system/ibis/mousecursor.h"
#include "system/mainwindow/textinput.h"
#include "tests/support/fakemainsystem.h"
#include "tests/support/hllharness.h"
#include "vm/program/hllbinder.h"

namespace {

using qeb43vm::CHLLArg;
using qeb43vm::CHLLValue;

// A function-local static holds the keys the tests mark as held, so ReadHeldKey, a plain function
// pointer, can reach them.
std::set<int>& HeldKeys() {
  static std::set<int> keys;
  return keys;
}
// Installed as the engine's key state reader in SetUp, so key queries read this set.
bool ReadHeldKey(int key) { return HeldKeys().count(key) != 0; }

// A pad service that counts its polls.
class CCountingJoystick final : public common::SuicideRefCounter<IJoystick> {
public:
  // Counts each poll so tests can see when the engine polls; the answers are fixed: two pads, only
  // index 5 of pad 1 down, and axis 5 of pad 0 at -0.75.
  bool Poll() override {
    ++polls;
    return true;
  }
  int GetCount() override { return 2; }
  bool IsDown(int device, int index) override { return device == 1 && index == 5; }
  float GetAxis(int device, int axis) override { return device == 0 && axis == 5 ? -0.75f : 0.0f; }
  int polls = 0;
};

// The window services the library reaches through the main system.
class CFakeWindow final : public testsupport::CFakeMainSystem,
                          public IInputDevice,
                          public IMouseWheel,
                          public IMouseCursorPos,
                          public IWindowActiveState {
public:
  // IInputDevice and IJoystick are served through lambdas evaluated at each lookup, so flipping
  // hasInputDevice or hasJoystick in a test changes what the next lookup finds.
  CFakeWindow() {
    joystick.Attach(new CCountingJoystick);
    Serve(common::InterfaceIdOf<IInputDevice>(),
          [this]() -> void* { return hasInputDevice ? static_cast<IInputDevice*>(this) : nullptr; });
    Serve<IWindowActiveState>(this);
    Serve<IMouseWheel>(this);
    Serve<IMouseCursorPos>(this);
    Serve<IHideMouseCursorByGame>(&hideProxy);
    Serve(common::InterfaceIdOf<IJoystick>(), [this]() -> void* {
      if (!hasJoystick)
        return nullptr;
      joystick->AddRef();  // the window hands out a new reference
      return static_cast<IJoystick*>(joystick.Get());
    });
  }

  // ---- IInputDevice: (0, 0) and false while inactive, as the window does
  bool GetCursorPos(int* x, int* y) override {
    *x = active ? cursorX : 0;
    *y = active ? cursorY : 0;
    // The position is written even when it lies outside the 1280 by 720 area, but only a position
    // inside that area returns true.
    return active && cursorX >= 0 && cursorX < 1280 && cursorY >= 0 && cursorY < 720;
  }
  // ---- IMouseWheel
  void Reset() override { up = down = 0; }
  int GetUpCount() override { return up; }
  int GetDownCount() override { return down; }
  // ---- IMouseCursorPos
  bool SetCursorPos(int x, int y) override {
    // Records the target even while inactive; the result tells whether the window was active.
    movedTo = {x, y};
    return active;
  }
  // ---- IWindowActiveState
  bool IsActive() override { return active; }

  bool hasInputDevice = true;
  bool hasJoystick = true;
  bool active = true;
  int cursorX = 100;
  int cursorY = 200;
  int up = 0;
  int down = 0;
  std::pair<int, int> movedTo{-1, -1};
  // Hide requests from the game reach a cursor object through this proxy, once one is connected.
  mainwindow::CHideMouseCursorByGameProxy hideProxy;
  // The window's own reference to the pad object; the lambda above adds one reference for each
  // caller.
  common::CInterfacePtr<CCountingJoystick> joystick;
};

class InputEngineTest : public ::testing::Test {
protected:
  // The main system is switched before the component is created, and TearDown undoes the steps in
  // reverse, restoring the previous main system and key reader.
  void SetUp() override {
    m_previousSystem = mainsystem::GetMainSystem();
    mainsystem::SetMainSystem(&m_window);
    m_previousReader = ibis::SetKeyStateReader(ReadHeldKey);
    HeldKeys().clear();
    ibis::CreateComponent();
  }
  void TearDown() override {
    ibis::DestroyComponent();
    ibis::SetKeyStateReader(m_previousReader);
    mainsystem::SetMainSystem(m_previousSystem);
  }

  // Calls the library's dispatcher by function index through the harness.
  CHLLValue Call(int index, std::vector<CHLLArg> args = {}) {
    return m_h.Call(ibis::IbisInputEngineDispatcher, index, args);
  }
  CHLLValue Call(int index, hllharness::CArgBuilder builder) { return Call(index, builder.Build()); }
  // Fails the test when a function meant to return bool returns another type.
  static bool Bool(const CHLLValue& value) {
    EXPECT_EQ(value.GetType(), qeb43vm::kTypeBool);
    return value.GetValue() != 0;
  }

  hllharness::CHLLHarness m_h;
  CFakeWindow m_window;
  IMainSystem* m_previousSystem = nullptr;
  ibis::KeyStateReader m_previousReader = nullptr;
};

// Index 0 writes the cursor position through its two reference arguments.
TEST_F(InputEngineTest, CursorPositionIsWrittenWheneverTheWindowIsReached) {
  hllharness::SSlot x = m_h.NewIntVariable(7);
  hllharness::SSlot y = m_h.NewIntVariable(7);
  EXPECT_TRUE(Bool(Call(0, m_h.Args().RefInt(x).RefInt(y))));
  EXPECT_EQ(m_h.ReadSlot(x), 100);
  EXPECT_EQ(m_h.ReadSlot(y), 200);

  m_window.cursorX = 1400;  // outside the picture: written, but false
  EXPECT_FALSE(Bool(Call(0, m_h.Args().RefInt(x).RefInt(y))));
  EXPECT_EQ(m_h.ReadSlot(x), 1400);

  // While the window is inactive it reports (0, 0) and false, and those zeros are written.
  m_window.active = false;
  EXPECT_FALSE(Bool(Call(0, m_h.Args().RefInt(x).RefInt(y))));
  EXPECT_EQ(m_h.ReadSlot(x), 0);
  EXPECT_EQ(m_h.ReadSlot(y), 0);
}

// Without IInputDevice no function connects, the reference slots keep their 7, and the pads are
// never polled.
TEST_F(InputEngineTest, WithoutTheRequiredServicesNothingIsConnectedOrWritten) {
  m_window.hasInputDevice = false;
  hllharness::SSlot x = m_h.NewIntVariable(7);
  hllharness::SSlot y = m_h.NewIntVariable(7);
  EXPECT_FALSE(Bool(Call(0, m_h.Args().RefInt(x).RefInt(y))));
  EXPECT_EQ(m_h.ReadSlot(x), 7);
  EXPECT_FALSE(Bool(Call(1, m_h.Args().Int(1).Int(2))));
  EXPECT_FALSE(Bool(Call(2, m_h.Args().Bool(true))));
  EXPECT_EQ(Call(9).GetValue(), 0);
  EXPECT_EQ(Call(11, m_h.Args().Int(0).Int(5)).GetFloatValue(), 0.0f);
  Call(6, m_h.Args().RefInt(x).RefInt(y));
  EXPECT_EQ(m_h.ReadSlot(x), 0);  // the wheel counts read 0 and 0
  EXPECT_EQ(m_h.ReadSlot(y), 0);
  EXPECT_EQ(m_window.joystick->polls, 0);

  // Found as soon as the window offers it.
  m_window.hasInputDevice = true;
  EXPECT_TRUE(Bool(Call(0, m_h.Args().RefInt(x).RefInt(y))));

  // With no engine state (before the component starts) every call is empty.
  ibis::DestroyComponent();
  // After DestroyComponent, calls still answer with their result type but carry empty values.
  EXPECT_FALSE(Bool(Call(7, m_h.Args().Int('A'))));
  EXPECT_EQ(Call(4).GetType(), qeb43vm::kTypeVoid);
}

TEST_F(InputEngineTest, CursorMovesAndTheGameHide) {
  // Index 1 moves the cursor to the given point, and its result follows whether the window is
  // active.
  EXPECT_TRUE(Bool(Call(1, m_h.Args().Int(640).Int(360))));
  EXPECT_EQ(m_window.movedTo, std::make_pair(640, 360));

  // Without a cursor object in the window the hide has nowhere to go.
  EXPECT_TRUE(Bool(Call(2, m_h.Args().Bool(true))));
  // The hide request was accepted, but with no cursor connected, index 3 reports the cursor as not
  // hidden.
  EXPECT_FALSE(Bool(Call(3)));

  platform::CCountingCursorDisplay display;
  auto cursor = std::make_shared<ibis::CMouseCursor>(&display);
  m_window.hideProxy.Connect(cursor);
  EXPECT_TRUE(Bool(Call(2, m_h.Args().Bool(true))));
  EXPECT_TRUE(Bool(Call(3)));
  // Hiding lowers the display counter by one, and showing brings it back to 0.
  EXPECT_EQ(display.counter, -1);
  Call(2, m_h.Args().Bool(false));
  EXPECT_FALSE(Bool(Call(3)));
  EXPECT_EQ(display.counter, 0);
  m_window.hideProxy.Connect(nullptr);  // the cursor goes before its display
}

TEST_F(InputEngineTest, PadUseReachesTheEnginesCursorObject) {
  // The engine keeps one cursor object and hands out the same pointer on every call.
  std::shared_ptr<ibis::CMouseCursor> cursor = ibis::GetInputEngine()->GetMouseCursor();
  EXPECT_EQ(cursor, ibis::GetInputEngine()->GetMouseCursor());
  platform::CManualClock clock(5000);
  cursor->SetClock(&clock);
  cursor->SetConfig(2, 1);
  // Index 4 returns void and, as checked next, hides the engine's cursor.
  EXPECT_EQ(Call(4).GetType(), qeb43vm::kTypeVoid);
  EXPECT_FALSE(cursor->IsShown());
  cursor->Show();  // leave the system cursor as found
}

TEST_F(InputEngineTest, WheelCountsAndReset) {
  m_window.up = 2;
  hllharness::SSlot up = m_h.NewIntVariable(-1);
  hllharness::SSlot down = m_h.NewIntVariable(-1);
  // Index 6 writes the up and down counts into its reference arguments and returns void.
  EXPECT_EQ(Call(6, m_h.Args().RefInt(up).RefInt(down)).GetType(), qeb43vm::kTypeVoid);
  EXPECT_EQ(m_h.ReadSlot(up), 2);
  EXPECT_EQ(m_h.ReadSlot(down), 0);
  m_window.down = 3;
  // Index 5 resets both counts, so the 3 just set is cleared too.
  Call(5);
  Call(6, m_h.Args().RefInt(up).RefInt(down));
  EXPECT_EQ(m_h.ReadSlot(up), 0);
  EXPECT_EQ(m_h.ReadSlot(down), 0);
}

TEST_F(InputEngineTest, KeyStateRefusesF10ToF24AndReadsNothingWhileInactive) {
  // Every key from 1 to 255 is held, so any false result below comes from the engine refusing the
  // key.
  for (int key = 1; key < 256; ++key)
    HeldKeys().insert(key);
  for (int key : {0x01, 0x0D, 0x1B, 0x10, 0x41, 0x30, 0x70, 0x78, 0x25, 0xBA, 120, 136}) {
    EXPECT_TRUE(Bool(Call(7, m_h.Args().Int(key)))) << key;
  }
  // Keys 121 to 135 inclusive are refused, while 120 and 136 on either side are accepted above.
  for (int key = 121; key <= 135; ++key)
    EXPECT_FALSE(Bool(Call(7, m_h.Args().Int(key)))) << key;

  HeldKeys().erase('A');
  EXPECT_FALSE(Bool(Call(7, m_h.Args().Int('A'))));
  // While the window is inactive, no key reads as down even when it is held.
  m_window.active = false;
  EXPECT_FALSE(Bool(Call(7, m_h.Args().Int('B'))));
}

TEST_F(InputEngineTest, PadsArePolledOnceUntilFunction8MarksThemStale) {
  // Index 9 returns the pad count without polling.
  EXPECT_EQ(Call(9).GetValue(), 2);
  EXPECT_EQ(m_window.joystick->polls, 0);  // counting does not poll

  // The first pad query polls once, and later queries through index 10 and 11 reuse that reading.
  EXPECT_TRUE(Bool(Call(10, m_h.Args().Int(1).Int(5))));
  EXPECT_EQ(m_window.joystick->polls, 1);
  EXPECT_FALSE(Bool(Call(10, m_h.Args().Int(0).Int(5))));
  const CHLLValue axis = Call(11, m_h.Args().Int(0).Int(5));
  EXPECT_EQ(axis.GetType(), qeb43vm::kTypeFloat);
  EXPECT_FLOAT_EQ(axis.GetFloatValue(), -0.75f);
  EXPECT_EQ(m_window.joystick->polls, 1);

  // Index 8 only marks the readings stale, so repeated marks still cause a single poll on the next
  // query.
  Call(8);
  Call(8);
  EXPECT_EQ(m_window.joystick->polls, 1);
  Call(11, m_h.Args().Int(0).Int(0));
  Call(10, m_h.Args().Int(0).Int(0));
  EXPECT_EQ(m_window.joystick->polls, 2);
}

TEST_F(InputEngineTest, WithoutAJoystickPadQueriesAreEmpty) {
  m_window.hasJoystick = false;
  // Without the joystick service, the count, the buttons and the axes all read as empty values.
  EXPECT_EQ(Call(9).GetValue(), 0);
  EXPECT_FALSE(Bool(Call(10, m_h.Args().Int(1).Int(5))));
  EXPECT_EQ(Call(11, m_h.Args().Int(0).Int(5)).GetFloatValue(), 0.0f);
}

TEST_F(InputEngineTest, OnlyTheTwelveFunctionsAnswer) {
  // Out-of-range indices get a None value, and each of 0 to 11 gets a real one.
  for (int index : {-1, 12, 100})
    EXPECT_TRUE(Call(index).IsNone()) << index;
  for (int index = 0; index < 12; ++index)
    EXPECT_FALSE(Call(index).IsNone()) << index;
}

TEST_F(InputEngineTest, ARestartReplacesTheEngineAndReleasesItsJoystick) {
  // Index 9 makes the engine fetch the pad object, which takes a reference.
  Call(9);
  EXPECT_EQ(m_window.joystick->AddRef(), 3);  // the window's, the engine's and this one
  m_window.joystick->Release();
  // Creating the component again replaces the engine; its reference to the pad object is released,
  // and the new engine starts unconnected.
  ibis::CreateComponent();
  EXPECT_EQ(m_window.joystick->AddRef(), 2);
  m_window.joystick->Release();
  EXPECT_FALSE(ibis::GetInputEngine()->IsConnected());
}

TEST(InputEngineLibraryTest, InterfaceIdentifiersAgreeWithTheWindowsServiceTable) {
  // The library's IJoystick id must equal the id under which the main window serves pads.
  EXPECT_EQ(common::InterfaceIdOf<IJoystick>(), mainwindow::kJoystickId);
}

TEST(InputEngineLibraryTest, RegistersUnderItsName) {
  // After the built-in libraries are registered, binding by name resolves to this library's
  // dispatcher.
  mainsystem::RegisterBuiltinLibraries();
  hllbinder::CHLLBinder binder("IbisInputEngine");
  EXPECT_EQ(binder.GetDispatcher(), &ibis::IbisInputEngineDispatcher);
}

}  // namespace

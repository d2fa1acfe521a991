// The pad tables of the joystick object, fed by a scripted pad source.
#include "system/ibis/joystick.h"

#include <gtest/gtest.h>

#include "base/interfaceptr.h"
#include "interfaces/iwindowservices.h"
#include "platform/clock.h"
#include "platform/cursor.h"
#include "platform/joystick.h"
#include "system/ibis/mousecursor.h"

namespace {

using platform::SPadState;

// Pads whose readings the test sets; a slot can be made unreadable.
struct SScript {
  // Shared with CScriptedPads by reference, so edits made in a test show on the next Poll.
  bool openFails = false;
  int opens = 0;
  int closes = 0;
  int refreshes = 0;
  std::vector<SPadState> pads;
  // Must be as long as pads, because Read indexes it with any slot below the pad count.
  std::vector<bool> readable;
};

class CScriptedPads final : public platform::IPadSource {
public:
  explicit CScriptedPads(SScript& script) : m_script(script) {}
  bool Open() override {
    ++m_script.opens;
    return !m_script.openFails;
  }
  void Close() override { ++m_script.closes; }
  void Refresh() override { ++m_script.refreshes; }
  int GetSlotCount() const override { return static_cast<int>(m_script.pads.size()); }
  bool Read(int slot, SPadState& state) override {
    // A slot that is out of range or marked unreadable fails the read and leaves state untouched.
    if (slot < 0 || slot >= GetSlotCount() || !m_script.readable[static_cast<size_t>(slot)])
      return false;
    state = m_script.pads[static_cast<size_t>(slot)];
    return true;
  }

private:
  SScript& m_script;
};

class CScreensaverSwitch final : public IDisableScreensaver {
public:
  // Only requests to disable are counted, so renewals is how many times activity pushed the
  // screensaver off.
  void SetDisabled(bool disabled) override {
    if (disabled)
      ++renewals;
  }
  bool IsDisabled() override { return renewals > 0; }
  int renewals = 0;
};

class JoystickTest : public ::testing::Test {
protected:
  // Two readable pads; the joystick owns the scripted source, which reads and counts into
  // m_script.
  JoystickTest() {
    m_script.pads.resize(2);
    m_script.readable = {true, true};
    m_joystick.Attach(new ibis::CJoystick(std::make_unique<CScriptedPads>(m_script)));
    m_joystick->SetScreensaver(&m_screensaver);
  }

  // Declared first so it is destroyed last, after the joystick whose source refers to it.
  SScript m_script;
  CScreensaverSwitch m_screensaver;
  common::CInterfacePtr<ibis::CJoystick> m_joystick;
};

// The axis value is (x - 32768) / 32768, and the stick range splits into thirds: up to 21844 is
// left, from 43691 is right, and anything between is neither; y works the same way for up and down
// on entries 3 and 4.
TEST_F(JoystickTest, StickThirdsGiveDirectionsAndAxesScaleToPlusMinusOne) {
  ASSERT_TRUE(m_joystick->Initialize());
  ASSERT_EQ(m_joystick->GetCount(), 2);

  struct SCase {
    int32_t x, y;
    bool left, right, up, down;
    float axisX;
  };
  const SCase cases[] = {
      {32767, 32767, false, false, false, false, -1.0f / 32768},  // resting
      {0, 32768, true, false, false, false, -1.0f},
      {21844, 32768, true, false, false, false, (21844 - 32768) / 32768.0f},
      {21845, 32768, false, false, false, false, (21845 - 32768) / 32768.0f},
      {43690, 32768, false, false, false, false, (43690 - 32768) / 32768.0f},
      {43691, 32768, false, true, false, false, (43691 - 32768) / 32768.0f},
      {65535, 0, false, true, true, false, 32767 / 32768.0f},
      {32768, 65535, false, false, false, true, 0.0f},
  };
  for (const SCase& c : cases) {
    m_script.pads[0].x = c.x;
    m_script.pads[0].y = c.y;
    m_joystick->Poll();
    EXPECT_EQ(m_joystick->IsDown(0, 1), c.left) << c.x;
    EXPECT_EQ(m_joystick->IsDown(0, 2), c.right) << c.x;
    EXPECT_EQ(m_joystick->IsDown(0, 3), c.up) << c.y;
    EXPECT_EQ(m_joystick->IsDown(0, 4), c.down) << c.y;
    EXPECT_FLOAT_EQ(m_joystick->GetAxis(0, 0), c.axisX) << c.x;
  }
}

TEST_F(JoystickTest, ButtonsAxesAndOutOfRangeQueries) {
  m_joystick->Initialize();
  // Button n is entry n + 5: buttons[0] is entry 5, and buttons[31] is entry 36, the last one.
  m_script.pads[1].buttons[0] = true;
  m_script.pads[1].buttons[31] = true;
  m_script.pads[1].y = 16384;
  m_script.pads[1].z = 49152;
  m_script.pads[1].rz = 0;
  m_script.pads[1].padUp = true;
  m_joystick->Poll();

  EXPECT_FALSE(m_joystick->IsDown(1, 0));  // entry 0 is never set
  EXPECT_TRUE(m_joystick->IsDown(1, 3));
  EXPECT_TRUE(m_joystick->IsDown(1, 5));
  EXPECT_FALSE(m_joystick->IsDown(1, 6));
  EXPECT_TRUE(m_joystick->IsDown(1, 36));
  // y 16384 gives (16384 - 32768) / 32768 = -0.5, z 49152 gives 0.5, and rz 0 gives -1 on axis 5.
  EXPECT_FLOAT_EQ(m_joystick->GetAxis(1, 1), -0.5f);
  EXPECT_FLOAT_EQ(m_joystick->GetAxis(1, 2), 0.5f);
  EXPECT_FLOAT_EQ(m_joystick->GetAxis(1, 5), -1.0f);
  for (int axis : {3, 4, 6, -1})
    EXPECT_EQ(m_joystick->GetAxis(1, axis), 0.0f) << axis;
  // Entries past 36, negative entries and devices outside 0 and 1 read as false or 0.0 rather than
  // failing.
  EXPECT_FALSE(m_joystick->IsDown(1, 37));
  EXPECT_FALSE(m_joystick->IsDown(1, -1));
  EXPECT_FALSE(m_joystick->IsDown(2, 5));
  EXPECT_FALSE(m_joystick->IsDown(-1, 5));
  EXPECT_EQ(m_joystick->GetAxis(2, 0), 0.0f);
}

TEST_F(JoystickTest, AnUnreadablePadReadsAsNothingUntilItCanBeReadAgain) {
  m_joystick->Initialize();
  m_script.pads[0].buttons[2] = true;
  m_script.pads[0].x = 0;
  m_joystick->Poll();
  ASSERT_TRUE(m_joystick->IsDown(0, 7));

  // A failed read clears the pad's earlier reading instead of keeping it: all 37 entries and the
  // axis go to nothing.
  m_script.readable[0] = false;
  m_joystick->Poll();
  for (int entry = 0; entry < 37; ++entry)
    EXPECT_FALSE(m_joystick->IsDown(0, entry)) << entry;
  EXPECT_EQ(m_joystick->GetAxis(0, 0), 0.0f);

  // Entry 7 (button 2) returns as soon as the pad can be read again.
  m_script.readable[0] = true;
  m_joystick->Poll();
  EXPECT_TRUE(m_joystick->IsDown(0, 7));
}

TEST_F(JoystickTest, ActivityKeepsTheScreensaverOffAndHidesTheCursor) {
  platform::CManualClock clock(10000);
  platform::CCountingCursorDisplay display;
  auto cursor = std::make_shared<ibis::CMouseCursor>(&display);
  cursor->SetClock(&clock);
  cursor->SetConfig(1, 1);
  m_joystick->SetCursor(cursor);
  m_joystick->Initialize();

  // A stick inside the dead zone is no activity.
  m_script.pads[0].x = 32768 + 6000;
  // 6000 / 32768 is about 0.18, inside the dead zone, so there is no renewal and the cursor stays
  // shown.
  m_joystick->Poll();
  EXPECT_EQ(m_screensaver.renewals, 0);
  EXPECT_TRUE(cursor->IsShown());

  m_script.pads[0].x = 32768 + 7000;  // beyond 0.2
  // 7000 / 32768 is about 0.21, so the poll renews the screensaver once and hides the cursor.
  m_joystick->Poll();
  EXPECT_EQ(m_screensaver.renewals, 1);
  EXPECT_FALSE(cursor->IsShown());
  m_joystick->SetCursor(nullptr);  // the cursor goes before its display
}

TEST_F(JoystickTest, WithoutPadsNothingIsOpenedAndEveryQueryIsEmpty) {
  // With pads switched off, the source is never opened or refreshed, yet Initialize and Poll still
  // report success.
  m_joystick->SetUseJoypad(false);
  EXPECT_TRUE(m_joystick->Initialize());
  EXPECT_TRUE(m_joystick->Poll());
  EXPECT_EQ(m_script.opens, 0);
  EXPECT_EQ(m_script.refreshes, 0);
  EXPECT_EQ(m_joystick->GetCount(), 0);
  EXPECT_FALSE(m_joystick->IsDown(0, 5));
}

TEST_F(JoystickTest, AServiceThatCannotStartLeavesNoDevices) {
  m_script.openFails = true;
  // A failed Open makes Initialize fail, and Poll still returns true without refreshing the
  // source.
  EXPECT_FALSE(m_joystick->Initialize());
  EXPECT_EQ(m_joystick->GetCount(), 0);
  EXPECT_TRUE(m_joystick->Poll());
  EXPECT_EQ(m_script.refreshes, 0);
}

TEST_F(JoystickTest, PadsPluggedInLaterGetDevicesAndStopReleasesThem) {
  m_joystick->Initialize();
  // A third pad appears in the source, and the next Poll raises the device count to 3, with button
  // 1 showing as entry 6.
  m_script.pads.push_back(SPadState{});
  m_script.pads.back().buttons[1] = true;
  m_script.readable.push_back(true);
  m_joystick->Poll();
  EXPECT_EQ(m_joystick->GetCount(), 3);
  EXPECT_TRUE(m_joystick->IsDown(2, 6));

  // Stop closes the source once and drops every device; a second Stop does not close it again.
  m_joystick->Stop();
  EXPECT_EQ(m_joystick->GetCount(), 0);
  EXPECT_EQ(m_script.closes, 1);
  m_joystick->Stop();
  EXPECT_EQ(m_script.closes, 1);
}

}  // namespace

// Pads through SDL: virtual pads made with SDL_JoystickAttachVirtual fill
// the engine's pad tables with the engine's ranges, and come and go while
// the game runs.
#include "platform/joystick.h"

#include <gtest/gtest.h>

#include "base/interfaceptr.h"
#include "system/ibis/joystick.h"

namespace {

class InputJoystickTest : public ::testing::Test {
protected:
  InputJoystickTest() { m_joystick.Attach(new ibis::CJoystick()); }
  common::CInterfacePtr<ibis::CJoystick> m_joystick;
};

TEST_F(InputJoystickTest, AVirtualJoystickFillsTheTableWithTheEngineRanges) {
  ASSERT_TRUE(m_joystick->Initialize());
  EXPECT_EQ(m_joystick->GetCount(), 0);

  platform::CVirtualPad pad(4, 32, 1);
  ASSERT_TRUE(pad.IsAttached());
  m_joystick->Poll();  // plugged in while running
  ASSERT_EQ(m_joystick->GetCount(), 1);
  EXPECT_FLOAT_EQ(m_joystick->GetAxis(0, 0), 0.0f);
  for (int entry = 0; entry < 37; ++entry)
    EXPECT_FALSE(m_joystick->IsDown(0, entry)) << entry;

  ASSERT_TRUE(pad.SetAxis(0, -32768));
  ASSERT_TRUE(pad.SetAxis(1, 32767));
  ASSERT_TRUE(pad.SetAxis(2, 16384));
  ASSERT_TRUE(pad.SetAxis(3, -16384));
  ASSERT_TRUE(pad.SetButton(0, true));
  ASSERT_TRUE(pad.SetButton(31, true));
  m_joystick->Poll();
  EXPECT_TRUE(m_joystick->IsDown(0, 1));  // left
  EXPECT_FALSE(m_joystick->IsDown(0, 2));
  EXPECT_TRUE(m_joystick->IsDown(0, 4));  // down
  EXPECT_TRUE(m_joystick->IsDown(0, 5));  // button 0
  EXPECT_FALSE(m_joystick->IsDown(0, 6));
  EXPECT_TRUE(m_joystick->IsDown(0, 36));  // button 31
  EXPECT_FLOAT_EQ(m_joystick->GetAxis(0, 0), -1.0f);
  EXPECT_FLOAT_EQ(m_joystick->GetAxis(0, 1), 32767.0f / 32768.0f);
  EXPECT_FLOAT_EQ(m_joystick->GetAxis(0, 2), 0.5f);
  EXPECT_FLOAT_EQ(m_joystick->GetAxis(0, 5), -0.5f);
  EXPECT_EQ(m_joystick->GetAxis(0, 3), 0.0f);

  // The hat is a direction pad too.
  pad.SetAxis(0, 0);
  pad.SetAxis(1, 0);
  pad.SetHat(0, 0x02);  // right
  m_joystick->Poll();
  EXPECT_FALSE(m_joystick->IsDown(0, 1));
  EXPECT_TRUE(m_joystick->IsDown(0, 2));
}

TEST_F(InputJoystickTest, AGameControllerGivesItsSticksAsXYZAndRz) {
  ASSERT_TRUE(m_joystick->Initialize());
  platform::CVirtualPad pad(6, 15, 0, true);
  ASSERT_TRUE(pad.IsAttached());
  pad.SetAxis(0, 32767);   // left stick x
  pad.SetAxis(1, -32768);  // left stick y
  pad.SetAxis(2, -16384);  // right stick x
  pad.SetAxis(3, 16384);   // right stick y
  pad.SetButton(0, true);  // A
  m_joystick->Poll();
  ASSERT_EQ(m_joystick->GetCount(), 1);
  EXPECT_TRUE(m_joystick->IsDown(0, 2));
  EXPECT_TRUE(m_joystick->IsDown(0, 3));
  EXPECT_TRUE(m_joystick->IsDown(0, 5));
  EXPECT_FLOAT_EQ(m_joystick->GetAxis(0, 0), 32767.0f / 32768.0f);
  EXPECT_FLOAT_EQ(m_joystick->GetAxis(0, 1), -1.0f);
  EXPECT_FLOAT_EQ(m_joystick->GetAxis(0, 2), -0.5f);
  EXPECT_FLOAT_EQ(m_joystick->GetAxis(0, 5), 0.5f);

  // Buttons come in the pad order (A, B, X, Y, shoulders, Back, Start, stick
  // presses, Guide, triggers), whatever the device numbers them; the
  // direction pad is a direction.
  pad.SetAxis(0, 0);
  pad.SetAxis(1, 0);
  pad.SetButton(0, false);
  pad.SetButton(9, true);   // left shoulder: pad button 4
  pad.SetButton(13, true);  // direction pad left
  pad.SetAxis(5, 32767);    // right trigger: pad button 12
  m_joystick->Poll();
  EXPECT_TRUE(m_joystick->IsDown(0, 1));
  EXPECT_FALSE(m_joystick->IsDown(0, 5));
  EXPECT_TRUE(m_joystick->IsDown(0, 9));
  EXPECT_FALSE(m_joystick->IsDown(0, 14));
  EXPECT_TRUE(m_joystick->IsDown(0, 17));
}

TEST_F(InputJoystickTest, APulledPadKeepsItsSlotAndTheNextPadTakesIt) {
  ASSERT_TRUE(m_joystick->Initialize());
  auto first = std::make_unique<platform::CVirtualPad>(2, 4, 0);
  platform::CVirtualPad second(2, 4, 0);
  m_joystick->Poll();
  ASSERT_EQ(m_joystick->GetCount(), 2);
  first->SetButton(1, true);
  second.SetButton(2, true);
  m_joystick->Poll();
  EXPECT_TRUE(m_joystick->IsDown(0, 6));
  EXPECT_TRUE(m_joystick->IsDown(1, 7));

  first.reset();  // pulled out
  m_joystick->Poll();
  EXPECT_EQ(m_joystick->GetCount(), 2);
  EXPECT_FALSE(m_joystick->IsDown(0, 6));
  EXPECT_TRUE(m_joystick->IsDown(1, 7));  // the other pad keeps its number

  platform::CVirtualPad third(2, 4, 0);
  third.SetButton(3, true);
  m_joystick->Poll();
  EXPECT_EQ(m_joystick->GetCount(), 2);
  EXPECT_TRUE(m_joystick->IsDown(0, 8));
}

}  // namespace

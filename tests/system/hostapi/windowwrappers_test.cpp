// Menus as command tables, accelerators and the window timer.
#include "system/hostapi/windowwrappers.h"

#include <gtest/gtest.h>

#include "platform/clock.h"

namespace win32only {
namespace {

// A CMenu that was never created refuses every change and query and lists no items.
TEST(MenuTest, EveryOperationFailsWithoutAMenu) {
  CMenu menu;
  EXPECT_FALSE(menu.InsertItem(0, "a", 1));
  EXPECT_FALSE(menu.InsertSeparator(0));
  EXPECT_FALSE(menu.InsertSubMenu(0, "p", {}));
  EXPECT_FALSE(menu.DisableItem(1));
  EXPECT_FALSE(menu.SetRadioCheck(1, true));
  EXPECT_FALSE(menu.GetRadioCheck(1));
  EXPECT_FALSE(menu.IsEnabled(1));
  EXPECT_TRUE(menu.Items().empty());
}

TEST(MenuTest, CommandsAreFoundInsidePopupsAndCarryTheirStates) {
  CMenu menu;
  menu.Create();
  SMenuItem open;
  open.command = 10;
  SMenuItem separator;
  separator.separator = true;
  // Traced: the popup goes to index 0, the item inserted at 99 is appended at 1, and the separator
  // inserted at 1 pushes it to 2, which gives three items with command 20 last.
  ASSERT_TRUE(menu.InsertSubMenu(0, "file", {open, separator}));
  ASSERT_TRUE(menu.InsertItem(99, "top", 20));  // past the end appends
  ASSERT_TRUE(menu.InsertSeparator(1));
  ASSERT_EQ(menu.Items().size(), 3u);
  EXPECT_TRUE(menu.IsSubMenuAt(0));
  EXPECT_FALSE(menu.IsSubMenuAt(1));
  // Index 7 is past the end and reads as no popup.
  EXPECT_FALSE(menu.IsSubMenuAt(7));
  EXPECT_EQ(menu.Items()[2].command, 20u);

  // Command 10 lives inside the popup, so command lookups search nested items too.
  EXPECT_TRUE(menu.IsEnabled(10));
  EXPECT_TRUE(menu.DisableItem(10));
  EXPECT_FALSE(menu.IsEnabled(10));
  EXPECT_FALSE(menu.DisableItem(0));  // a separator is no command

  EXPECT_FALSE(menu.GetRadioCheck(20));  // no mark yet
  EXPECT_TRUE(menu.SetRadioCheck(20, true));
  EXPECT_TRUE(menu.GetRadioCheck(20));
  EXPECT_TRUE(menu.SetRadioCheck(20, false));
  EXPECT_FALSE(menu.GetRadioCheck(20));
  EXPECT_FALSE(menu.GetRadioCheck(30));  // missing
  EXPECT_FALSE(menu.SetRadioCheck(30, true));

  // After Destroy the menu behaves as if it was never created.
  menu.Destroy();
  EXPECT_FALSE(menu.IsEnabled(20));
}

// Translate returns the command only when both key and modifier flags are equal; an extra or
// missing flag gives 0, as does an unknown key.
TEST(AcceleratorTest, ModifiersMustMatchExactly) {
  CAccelerator table;
  EXPECT_FALSE(table.IsLoaded());
  table.Load({{0x7A, 0, 40004}, {0x0D, FALT, 40001}, {'R', FALT, 40002}});
  const struct {
    int key;
    uint8_t modifiers;
    uint32_t command;
  } cases[] = {
      {0x7A, 0, 40004},         {0x7A, FSHIFT, 0},  {0x0D, FALT, 40001},       {0x0D, 0, 0},
      {0x0D, FALT | FSHIFT, 0}, {'R', FALT, 40002}, {'R', FALT | FCONTROL, 0}, {'Q', FALT, 0},
  };
  for (const auto& c : cases)
    EXPECT_EQ(table.Translate(c.key, c.modifiers), c.command) << c.key << " " << int(c.modifiers);
}

TEST(TimerTest, TicksOncePerIntervalAndNotWhenStopped) {
  // The timer reads the clock that CScopedClock installs, which starts at 500.
  platform::CManualClock clock(500);
  platform::CScopedClock scoped(clock);
  CTimer timer;
  EXPECT_FALSE(timer.Due());
  // With interval 200 the timer is due at 700: at 699 it is not, at 700 it is, and the first Due
  // uses up that tick.
  timer.Set(1, 200);
  clock.Advance(199);
  EXPECT_FALSE(timer.Due());
  clock.Advance(1);
  EXPECT_TRUE(timer.Due());
  EXPECT_FALSE(timer.Due());
  clock.Advance(1000);  // a long pause gives one tick
  EXPECT_TRUE(timer.Due());
  EXPECT_FALSE(timer.Due());
  clock.Advance(200);
  // Kill drops the tick that the 200 further units would have made due, and it clears the id.
  timer.Kill();
  EXPECT_FALSE(timer.Due());
  EXPECT_EQ(timer.Id(), 0u);
}

}  // namespace
}  // namespace win32only

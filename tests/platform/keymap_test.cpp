// The scancode and mouse-button table: every key the engine's input code,
// hot keys and scripts use maps to its virtual-key code.
#include "platform/keymap.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <set>

#include "platform/events.h"

namespace {

using platform::keymap::MouseButtonToVirtualKey;
using platform::keymap::ScancodeToSidedVirtualKey;
using platform::keymap::ScancodeToVirtualKey;

// Each run maps by adding the index to the run's start, so scancode A+3 gives 'D' and F1+4 gives
// 0x74; F13 and F24 are checked at the run's two ends, 0x7C and 0x87, and the keypad digits
// likewise at 0x60 and 0x69.
TEST(InputKeymapTest, LettersDigitsAndFunctionKeysFollowTheirRuns) {
  for (int i = 0; i < 26; ++i)
    EXPECT_EQ(ScancodeToVirtualKey(SDL_SCANCODE_A + i), 'A' + i) << i;
  // SDL numbers the digit keys 1 through 9 before 0, so 0 is checked alone and the loop starts at
  // SDL_SCANCODE_1.
  EXPECT_EQ(ScancodeToVirtualKey(SDL_SCANCODE_0), '0');
  for (int i = 0; i < 9; ++i)
    EXPECT_EQ(ScancodeToVirtualKey(SDL_SCANCODE_1 + i), '1' + i) << i;
  for (int i = 0; i < 12; ++i)
    EXPECT_EQ(ScancodeToVirtualKey(SDL_SCANCODE_F1 + i), 0x70 + i) << "F" << i + 1;
  EXPECT_EQ(ScancodeToVirtualKey(SDL_SCANCODE_F13), 0x7C);
  EXPECT_EQ(ScancodeToVirtualKey(SDL_SCANCODE_F24), 0x87);
  EXPECT_EQ(ScancodeToVirtualKey(SDL_SCANCODE_KP_0), 0x60);
  EXPECT_EQ(ScancodeToVirtualKey(SDL_SCANCODE_KP_9), 0x69);
}

TEST(InputKeymapTest, NamedKeysAndModifiers) {
  struct SCase {
    SDL_Scancode scancode;
    int virtualKey;
  };
  // Both Return keys give 0x0D, and each side of shift, control and alt gives one shared code;
  // these are among the codes the uniqueness test below lets repeat.
  const SCase cases[] = {
      {SDL_SCANCODE_RETURN, 0x0D},
      {SDL_SCANCODE_KP_ENTER, 0x0D},
      {SDL_SCANCODE_ESCAPE, 0x1B},
      {SDL_SCANCODE_SPACE, 0x20},
      {SDL_SCANCODE_BACKSPACE, 0x08},
      {SDL_SCANCODE_TAB, 0x09},
      {SDL_SCANCODE_LEFT, 0x25},
      {SDL_SCANCODE_UP, 0x26},
      {SDL_SCANCODE_RIGHT, 0x27},
      {SDL_SCANCODE_DOWN, 0x28},
      {SDL_SCANCODE_LSHIFT, 0x10},
      {SDL_SCANCODE_RSHIFT, 0x10},
      {SDL_SCANCODE_LCTRL, 0x11},
      {SDL_SCANCODE_RCTRL, 0x11},
      {SDL_SCANCODE_LALT, 0x12},
      {SDL_SCANCODE_RALT, 0x12},
      {SDL_SCANCODE_DELETE, 0x2E},
      {SDL_SCANCODE_PAGEUP, 0x21},
      {SDL_SCANCODE_PAGEDOWN, 0x22},
      {SDL_SCANCODE_HOME, 0x24},
      {SDL_SCANCODE_END, 0x23},
      // The profiler's hot keys sit on the two keys right of L.
      {SDL_SCANCODE_SEMICOLON, 0xBB},
      {SDL_SCANCODE_APOSTROPHE, 0xBA},
  };
  for (const SCase& c : cases)
    EXPECT_EQ(ScancodeToVirtualKey(c.scancode), c.virtualKey) << SDL_GetScancodeName(c.scancode);

  // The sided lookup tells left from right, and gives 0 for a key that has no side, as A shows.
  EXPECT_EQ(ScancodeToSidedVirtualKey(SDL_SCANCODE_LSHIFT), 0xA0);
  EXPECT_EQ(ScancodeToSidedVirtualKey(SDL_SCANCODE_RSHIFT), 0xA1);
  EXPECT_EQ(ScancodeToSidedVirtualKey(SDL_SCANCODE_RALT), 0xA5);
  EXPECT_EQ(ScancodeToSidedVirtualKey(SDL_SCANCODE_A), 0);
}

TEST(InputKeymapTest, MouseButtons) {
  EXPECT_EQ(MouseButtonToVirtualKey(SDL_BUTTON_LEFT), 0x01);
  EXPECT_EQ(MouseButtonToVirtualKey(SDL_BUTTON_RIGHT), 0x02);
  EXPECT_EQ(MouseButtonToVirtualKey(SDL_BUTTON_MIDDLE), 0x04);
  EXPECT_EQ(MouseButtonToVirtualKey(SDL_BUTTON_X1), 0x05);
  EXPECT_EQ(MouseButtonToVirtualKey(SDL_BUTTON_X2), 0x06);
  // 0 and 9 lie outside the button range and give 0, the same no-key answer as an unknown
  // scancode.
  EXPECT_EQ(MouseButtonToVirtualKey(0), 0);
  EXPECT_EQ(MouseButtonToVirtualKey(9), 0);
}

TEST(InputKeymapTest, UnknownScancodesGiveNoKeyAndNoCodeIsReusedByAccident) {
  EXPECT_EQ(ScancodeToVirtualKey(SDL_SCANCODE_UNKNOWN), 0);
  // -1 and SDL_NUM_SCANCODES sit just past each end of the scancode range, so the lookup has to
  // check the range rather than trust its argument.
  EXPECT_EQ(ScancodeToVirtualKey(-1), 0);
  EXPECT_EQ(ScancodeToVirtualKey(SDL_NUM_SCANCODES), 0);
  // Only keys that are the same key on some keyboard may share a code.
  const std::set<int> sharedOnPurpose = {0x0D, 0x10, 0x11, 0x12, 0xDD};
  std::set<int> seen;
  // Walks every scancode: 0 means no key and is skipped, codes in sharedOnPurpose may repeat, and
  // any other code met twice fails with its value in hex.
  for (int scancode = 0; scancode < SDL_NUM_SCANCODES; ++scancode) {
    const int virtualKey = ScancodeToVirtualKey(scancode);
    if (virtualKey == 0 || sharedOnPurpose.count(virtualKey) != 0)
      continue;
    EXPECT_TRUE(seen.insert(virtualKey).second) << "code 0x" << std::hex << virtualKey << " given twice";
  }
}

// Codes of 0 or below and of 255 or above are expected to read as not held.
TEST(InputKeymapTest, HeldKeyQueryRefusesCodesOutsideTheTable) {
  EXPECT_FALSE(platform::keymap::IsVirtualKeyDown(0));
  EXPECT_FALSE(platform::keymap::IsVirtualKeyDown(-5));
  EXPECT_FALSE(platform::keymap::IsVirtualKeyDown(255));
  EXPECT_FALSE(platform::keymap::IsVirtualKeyDown(1000));
}

// The key state is what was marked: either side of a modifier holds the
// shared code until both are released.
TEST(InputKeymapTest, KeyStateFollowsWhatWasMarked) {
  namespace keymap = platform::keymap;
  namespace vk = platform::vk;
  // The key state outlives each call, so whatever earlier tests marked is cleared first.
  keymap::ReleaseAllKeys();
  const struct {
    int key;
    bool down;
    bool shift, leftShift, a;
  } steps[] = {
      {vk::kLShift, true, true, true, false},   {vk::kRShift, true, true, true, false},
      {vk::kLShift, false, true, false, false}, {vk::kRShift, false, false, false, false},
      {vk::kA, true, false, false, true},       {vk::kA, false, false, false, false},
      {vk::kShift, true, true, false, false},  // a shift of no known side
  };
  // Each step marks one key, then checks three queries: with both shifts down and the left
  // released, kShift stays down until the right is released too; a bare kShift holds the shared
  // code without the left one.
  for (const auto& step : steps) {
    keymap::SetKeyState(step.key, step.down);
    EXPECT_EQ(keymap::IsVirtualKeyDown(vk::kShift), step.shift) << step.key << step.down;
    EXPECT_EQ(keymap::IsVirtualKeyDown(vk::kLShift), step.leftShift) << step.key << step.down;
    EXPECT_EQ(keymap::IsVirtualKeyDown(vk::kA), step.a) << step.key << step.down;
  }
  // The test only needs these out-of-range marks to return; ReleaseAllKeys then clears the bare
  // kShift the last step left down, as the final check shows.
  keymap::SetKeyState(0, true);
  keymap::SetKeyState(255, true);
  keymap::ReleaseAllKeys();
  EXPECT_FALSE(keymap::IsVirtualKeyDown(vk::kShift));
}

}  // namespace

// The key reader's lists and repeat timing, the double-click detector, the
// mouse-button key presses of a parts, and the glide of a released swipe.
#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "parts/core/component.h"
#include "parts/core/key.h"
#include "parts/core/partscontroller.h"
#include "parts/core/partsview.h"
#include "tests/parts/core/fakeinput.h"

namespace {

using namespace partsengine;
using partstest::CEventRecorder;
using partstest::CFakeInput;
using Keys = std::vector<int32_t>;

// Key codes as they appear in the table; every expected list here puts A before B.
constexpr int kKeyA = 65;
constexpr int kKeyB = 66;

class KeyInputTest : public testing::Test {
protected:
  // Installed before any CKey or controller is built, since they reach the input services through
  // the main system; TearDown clears it so nothing later reaches this fixture's system.
  void SetUp() override { mainsystem::SetMainSystem(&system); }
  void TearDown() override { mainsystem::SetMainSystem(nullptr); }

  testsupport::CFakeMainSystem system;
  // Declared after system so it serves into a live system, and destroyed before it; its destructor
  // releases every key, so a key one test leaves held does not carry into the next.
  CFakeInput input{system};
};

TEST_F(KeyInputTest, TheTableHoldsTheEightyKeysInOrder) {
  const auto& table = CKey::Table();
  EXPECT_EQ(table.size(), 80u);
  // The first nine entries are checked as one slice; the spot checks below show the table skips
  // codes, e.g. 108 is absent, so index 68 holds 109.
  EXPECT_EQ((Keys(table.begin(), table.begin() + 9)), (Keys{1, 2, 4, 8, 9, 13, 16, 17, 27}));
  EXPECT_EQ(table[9], 32);
  EXPECT_EQ(table[56], 96);  // numeric pad 0
  EXPECT_EQ(table[68], 109);  // 108 is left out
  EXPECT_EQ(table[79], 120);  // F9; F10 and above are left out
}

TEST_F(KeyInputTest, HeldKeysPressOnceThenRepeatAfterTheDelayAndEveryInterval) {
  struct SStep {
    const char* what;
    int32_t elapsed;         // added before the update
    std::vector<int> down;   // keys going down before the update
    std::vector<int> up;     // keys coming up before the update
    // What Update should fill: triggered when a key goes down, released when it comes up, held
    // while it is down, pressed on going down and on each repeat.
    Keys triggered, released, held, pressed;
  };
  // Time adds up across steps: held 0, 250 and 500 ms gives no repeat, and 501 gives the first.
  // The interval then needs more than 80 ms: 80 more is not enough, 81 is. After B goes down, 500
  // ms gives nothing and 501 repeats both.
  const SStep steps[] = {
      {"A goes down: trigger and press at once", 0, {kKeyA}, {}, {kKeyA}, {}, {kKeyA}, {kKeyA}},
      {"held 250 ms", 250, {}, {}, {}, {}, {kKeyA}, {}},
      {"held 500 ms: not yet", 250, {}, {}, {}, {}, {kKeyA}, {}},
      {"held 501 ms: the first repeat", 1, {}, {}, {}, {}, {kKeyA}, {kKeyA}},
      {"80 ms later: not yet", 80, {}, {}, {}, {}, {kKeyA}, {}},
      {"81 ms later: a repeat", 1, {}, {}, {}, {}, {kKeyA}, {kKeyA}},
      {"50 ms on, B goes down", 50, {kKeyB}, {}, {kKeyB}, {}, {kKeyA, kKeyB}, {kKeyB}},
      {"B restarted the delay for both", 500, {}, {}, {}, {}, {kKeyA, kKeyB}, {}},
      {"both repeat together", 1, {}, {}, {}, {}, {kKeyA, kKeyB}, {kKeyA, kKeyB}},
      {"A comes up", 10, {}, {kKeyA}, {}, {kKeyA}, {kKeyB}, {}},
      {"everything up", 0, {}, {kKeyB}, {}, {kKeyB}, {}, {}},
  };
  // One reader for all steps, so its timers carry over and the steps only hold in this order.
  CKey keys;
  for (const SStep& step : steps) {
    for (int key : step.down)
      platform::keymap::SetKeyState(key, true);
    for (int key : step.up)
      platform::keymap::SetKeyState(key, false);
    keys.AddElapsed(step.elapsed);
    Keys triggered, released, held, pressed;
    keys.Update(triggered, released, held, pressed);
    EXPECT_EQ(triggered, step.triggered) << step.what;
    EXPECT_EQ(released, step.released) << step.what;
    EXPECT_EQ(held, step.held) << step.what;
    EXPECT_EQ(pressed, step.pressed) << step.what;
  }
}

TEST_F(KeyInputTest, KeysReadAsUpWithoutAnActiveConnectedWindow) {
  CKey keys;
  // 120 is F9, the table's last entry; 121 is set held too, to show that it is never read.
  CFakeInput::SetKeys({kKeyA, 120, 121}, true);
  Keys triggered, released, held, pressed;
  keys.Update(triggered, released, held, pressed);
  EXPECT_EQ(held, (Keys{kKeyA, 120}));  // F10 (121) is not in the table
  // An inactive window makes the next update read every key as up, so the keys held before come
  // back as released.
  input.active = false;
  triggered.clear(), held.clear(), pressed.clear();
  keys.Update(triggered, released, held, pressed);
  EXPECT_TRUE(held.empty());
  EXPECT_EQ(released, (Keys{kKeyA, 120}));
  // Held again, then all released without reading a key.
  input.active = true;
  released.clear();
  keys.Update(triggered, released, held, pressed);
  mainsystem::SetMainSystem(nullptr);  // no input services at all
  Keys all;
  // ReleaseAll reports the keys this reader last saw held and forgets them, so a second call
  // reports none.
  keys.ReleaseAll(all);
  EXPECT_EQ(all, (Keys{kKeyA, 120}));
  all.clear();
  keys.ReleaseAll(all);
  EXPECT_TRUE(all.empty());
}

TEST_F(KeyInputTest, DoubleClicksNeedTheSecondClickWithin500Milliseconds) {
  struct SCase {
    const char* what;
    std::vector<int32_t> gaps;  // milliseconds before each click after the first
    int doubles;
  };
  // The window is inclusive: 500 ms makes a pair, 501 does not. A completed pair is used up, so
  // three clicks give one double and four give two. After 900 ms the first click has lapsed, and
  // the second click starts a pair that the third completes 200 ms later.
  const SCase cases[] = {
      {"500 ms apart", {500}, 1},
      {"501 ms apart", {501}, 0},
      {"a third click starts a new pair", {100, 100}, 1},
      {"four quick clicks are two pairs", {10, 10, 10}, 2},
      {"a late second click starts the pair", {900, 200}, 1},
  };
  for (const SCase& c : cases) {
    // A new subject, recorder and worker per case, so no pending click carries into the next case.
    CEventSubject subject;
    CEventRecorder recorder;
    subject.AddObserver(&recorder);
    CPartsDoubleClickWorker worker(&subject);
    worker.OnClick(3, 4);
    for (int32_t gap : c.gaps) {
      worker.AddElapsed(gap);
      worker.OnClick(3, 4);
    }
    EXPECT_EQ(recorder.events, std::vector<std::string>(size_t(c.doubles), "layer:MouseDoubleClick(3,4,1)"))
        << c.what;
  }
  CEventSubject subject;
  CPartsDoubleClickWorker worker(&subject);
  worker.OnClick(0, 0);
  // Two INT_MAX additions would overflow a plain int sum; the counter still has to end at
  // kNothingPending.
  worker.AddElapsed(INT_MAX);
  worker.AddElapsed(INT_MAX);
  EXPECT_EQ(worker.GetCounter(), CPartsDoubleClickWorker::kNothingPending);
}

TEST_F(KeyInputTest, MouseButtonKeyPressesReachAFocusedPartsOnlyWhileThePointerIsOverIt) {
  CPartsController controller(nullptr);
  CEventRecorder recorder;
  recorder.ignored = {kEventKeyDown};
  controller.Subject().AddObserver(&recorder);
  CFakeInput::SetKeys({1, kKeyA}, true);
  controller.UpdateKeys();
  // The pointer is not over the parts yet: button key 1 triggers but, unlike A, does not press.
  EXPECT_EQ(recorder.Take(), (std::vector<std::string>{"layer:KeyTrigger(1)", "layer:KeyTrigger(65)",
                                                        "layer:KeyPress(65)"}));
  controller.over = true;
  // Past the 500 ms repeat delay, so both held keys press on this update and neither triggers
  // again.
  controller.Keys().AddElapsed(501);
  controller.UpdateKeys();
  EXPECT_EQ(recorder.Take(), (std::vector<std::string>{"layer:KeyPress(1)", "layer:KeyPress(65)"}));
  // Without the click switch a released button is only a KeyUp.
  CFakeInput::SetKeys({1, kKeyA}, false);
  controller.UpdateKeys();
  EXPECT_EQ(recorder.Take(), (std::vector<std::string>{"layer:KeyUp(1)", "layer:KeyUp(65)"}));
}

// ---------------------------------------------------------------------------
// The glide of a released swipe

class SwipeGlideTest : public testing::Test {
protected:
  // Swipe mode 1 lets the controller swipe; the recorder has no name function, so its events show
  // the parts number 5.
  SwipeGlideTest() {
    parts->Model().swipeMode = 1;
    controller = parts->GetPartsView()->GetController();
    controller->Subject().AddObserver(&recorder);
  }

  std::shared_ptr<CGUIComponent> parts = std::make_shared<CGUIComponent>(5, nullptr, nullptr, nullptr);
  std::shared_ptr<CPartsController> controller;
  CEventRecorder recorder;
};

TEST_F(SwipeGlideTest, AKnownVelocityGlidesAlongTheDecayAndStopsWhenNoWholePixelIsLeft) {
  // Velocities are in pixels per millisecond from the origin (100,50): the glide tends to 100 +
  // 2×333 = 766 and 50 − 333 = −283.
  controller->velocityX = 2.0f;
  controller->velocityY = -1.0f;
  controller->inertiaOriginX = 100;
  controller->inertiaOriginY = 50;
  controller->inertiaTime = 0;
  // Each step adds its 16 ms to inertiaTime and returns true while the glide goes on; the 10 and
  // 20 passed in come back as the event's first two values.
  EXPECT_TRUE(controller->StepSwipeInertia(16, 10, 20));
  EXPECT_TRUE(controller->StepSwipeInertia(16, 10, 20));
  EXPECT_EQ(recorder.Take(), (std::vector<std::string>{"5:Swiping(10,20,133,34,1)",
                                                       "5:Swiping(10,20,162,19,1)"}));
  EXPECT_EQ(controller->inertiaTime, 32);
  int steps = 0;
  // The step cap turns a glide that never stops into a failed assertion instead of a hang.
  while (controller->StepSwipeInertia(16, 10, 20) && steps < 1000)
    ++steps;
  ASSERT_LT(steps, 1000);
  // The glide ends at the first step that moves no whole pixel, short of
  // the 333 ms worth of the velocity it tends to.
  EXPECT_EQ(recorder.events.back(), "5:Swiping(10,20,751,-275,1)");
}

TEST_F(SwipeGlideTest, ReleasedSwipesTakeTheFastestStepAndSkipStepsOfNoTime) {
  struct SCase {
    const char* what;
    std::vector<std::array<int32_t, 3>> samples;  // elapsed, x, y; the last one lifts the finger
    float velocityX, velocityY;
  };
  // Velocity is the fastest step between neighbouring samples: 0→32 in 16 ms is 2, which beats
  // 32→40 at 0.5. Equal speeds of 1 in x and then in y go to the later step, in y. A 0 ms step is
  // skipped, which leaves 50→60 in 16 ms: 10/16 = 0.625.
  const SCase cases[] = {
      {"one sample has no velocity", {{16, 40, 40}}, 0.0f, 0.0f},
      {"the fastest pair wins", {{16, 0, 0}, {16, 32, 0}, {16, 40, 0}}, 2.0f, 0.0f},
      {"a later pair wins a tie", {{10, 0, 0}, {10, 10, 0}, {10, 10, 10}}, 0.0f, 1.0f},
      {"a step of no time has no speed", {{16, 0, 0}, {0, 50, 0}, {16, 60, 0}}, 0.625f, 0.0f},
      {"only steps of no time", {{16, 0, 0}, {0, 50, 0}}, 0.0f, 0.0f},
  };
  for (const SCase& c : cases) {
    controller->Reset();
    for (size_t i = 0; i < c.samples.size(); ++i) {
      const auto& s = c.samples[i];
      // The finger stays down for every sample except the last.
      EXPECT_TRUE(controller->Swipe(s[0], 0, 0, s[1], s[2], i + 1 < c.samples.size(), false)) << c.what;
    }
    EXPECT_EQ(controller->velocityX, c.velocityX) << c.what;
    EXPECT_EQ(controller->velocityY, c.velocityY) << c.what;
    // Lifting the finger sets the velocity without running a glide step, so no glide time has
    // passed.
    EXPECT_EQ(controller->inertiaTime, 0) << c.what;
    controller->EndSwipe();
  }
  // Without velocity the first glide step moves nothing and ends the glide.
  controller->Reset();
  recorder.Take();
  EXPECT_TRUE(controller->Swipe(16, 1, 2, 40, 40, false, true));
  EXPECT_FALSE(controller->Swipe(16, 1, 2, 40, 40, false, true));
  EXPECT_EQ(recorder.Take(), (std::vector<std::string>{"5:SwipeBegin()", "5:Swiping(1,2,40,40,0)",
                                                       "5:Swiping(1,2,40,40,1)"}));
}

TEST_F(SwipeGlideTest, KeepsTheLastFiveSamplesWhileTheFingerIsDown) {
  for (int i = 0; i < 8; ++i)
    controller->Swipe(16, 0, 0, i, 0, true, false);
  ASSERT_EQ(controller->SwipeSamples().size(), 5u);
  // The eight samples x = 0..7 keep the newest five, so the oldest left is 3.
  EXPECT_EQ(controller->SwipeSamples().front().x, 3);
  // Modes 0 and 4 refuse the swipe: Swipe returns false and raises nothing.
  for (int mode : {0, 4}) {
    controller->Reset();
    parts->Model().swipeMode = uint8_t(mode);
    recorder.Take();
    EXPECT_FALSE(controller->Swipe(16, 0, 0, 9, 9, true, true));
    EXPECT_TRUE(recorder.events.empty()) << mode;
  }
}

}  // namespace

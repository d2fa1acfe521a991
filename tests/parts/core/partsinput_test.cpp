// A layer's input driven like a user: a fake pointer, the engine's key state
// and the window's wheel, stepped frame by frame through the controller
// stack.  Each case lists its steps with the events each frame raises, as
// "who:Event(values)" ("layer" for the layer's own events, "base" for its
// base parts).
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "base/fileimage.h"
#include "base/sjis.h"
#include "exdata/mainexfile.h"
#include "parts/core/component.h"
#include "parts/core/controller.h"
#include "parts/core/inputcontroller.h"
#include "parts/core/partscontroller.h"
#include "parts/core/partsview.h"
#include "tests/parts/core/fakeinput.h"
#include "tests/parts/core/recordingsoundoutput.h"
#include "tests/support/partsscreen.h"
#include "tests/support/tempfolder.h"

namespace {

using namespace partsengine;
using partstest::CEventRecorder;
using partstest::CFakeInput;
using Events = std::vector<std::string>;

// Game screen size in game pixels, before the display scale given to Start.
constexpr int kScreenWidth = 320;
constexpr int kScreenHeight = 240;

// One user action, followed by exactly one frame.
struct SStep {
  // "move X Y", "down K...", "up K...", "off X Y" (the pointer leaves the
  // game screen to X Y), "wheel F B", "frame" (time passes), "disable N"
  // (the parts leaves the layer's input), "remove N".
  std::string action;
  // Events the recorder takes after that frame, in the order they were raised, leaving out the
  // recorder's ignored types.
  Events events;
};

class PartsInputTest : public testing::Test {
protected:
  // Display scale 1. Tests that need another scale, or a fresh stack per case, call Stop and Start
  // themselves.
  void SetUp() override { Start(1.0f); }
  void TearDown() override { Stop(); }

  void Start(float scale) {
    m_screen = std::make_unique<testsupport::CPartsScreen>(kScreenWidth, kScreenHeight, scale);
    // An ASSERT in a void helper returns only from Start; gtest still marks the test as failed.
    ASSERT_TRUE(m_screen->ready);
    m_input = std::make_unique<CFakeInput>(m_screen->System());
    // The recorder is passed to the stack, and every event that a case expects is read back from
    // it.
    m_stack = std::make_unique<CGUIControllerStack>(&m_recorder, nullptr);
    // Names the active controller's auxiliary parts "base", then any number given to Parts by its
    // name, and otherwise the bare number.
    m_recorder.name = [this](int32_t number) {
      CGUIController* layer = m_stack->GetActiveController();
      if (layer && layer->GetAuxiliary() && layer->GetAuxiliary()->GetNumber() == number)
        return std::string("base");
      auto it = m_names.find(number);
      return it != m_names.end() ? it->second : std::to_string(number);
    };
    // Default filter: hover-on-cursor, key-down and mouse-move events are dropped, so a case lists
    // only the others. Tests that expect MouseMove set their own filter.
    m_recorder.ignored = {kEventMouseOnCursor, kEventKeyDown, kEventMouseMove};
  }
  // Destroys in the reverse of Start's creation order: stack, then input, then screen.
  void Stop() {
    m_stack.reset();
    m_input.reset();
    m_screen.reset();
  }

  // A parts that takes clicks: a rectangle of w x h at (x, y).
  CGUIComponent& Parts(int32_t number, const std::string& name, int x, int y, int w, int h, int z = 0) {
    std::shared_ptr<CGUIComponent> parts = m_stack->GetOrCreateComponent(number);
    // Sets a detection rectangle for state 1 only; a test that checks hover or press states adds
    // states 2 and 3 itself.
    parts->GetPartsView()->SetDetectionRectSize(w, h, 1);
    parts->Model().x = float(x);
    parts->Model().y = float(y);
    parts->Model().z = z;
    parts->Model().clickAllowed = true;
    // Lets the recorder print this number as the given name.
    m_names[number] = name;
    return *parts;
  }
  // The parts placed, the pointer at (0, 0) (input is on from the start);
  // what that raised is dropped.
  void Ready() {
    // Only when nothing is pushed yet is the top controller asked for, before the trees are
    // updated; its result is not kept.
    if (m_stack->GetPushedCount() == 0)
      m_stack->GetTopController();
    m_stack->UpdateTrees(true, 1.0f, 1.0f);
    // One frame with the fake pointer where it starts, so that the first step sees a settled
    // layer.
    Frame();
    // Events raised while getting ready are taken and dropped.
    m_recorder.Take();
  }
  // Both time arguments get the same elapsed time, 16 ms per frame by default.
  void Frame(int32_t elapsed = 16) { m_stack->Update(elapsed, elapsed, true, 1.0f, 1.0f); }
  CGUIInputController& Layer() { return m_stack->GetActiveController()->Input(); }

  // Runs one step; the events it raised.
  Events Step(const std::string& action) {
    // Format: a verb, then integers; "down" and "up" read keys until the stream runs out, so "up 1
    // 65" releases two keys in one frame.
    std::istringstream in(action);
    std::string verb;
    in >> verb;
    int a = 0, b = 0;
    if (verb == "move" || verb == "off") {
      in >> a >> b;
      m_input->x = a;
      m_input->y = b;
      // "off" moves the fake pointer while marking it off the game screen; "move" marks it on.
      m_input->onScreen = verb == "move";
    } else if (verb == "down" || verb == "up") {
      // Key state lives in the engine's keymap, not in the fixture, so it outlives Stop. Loops
      // that restart the stack release all keys at the end of each case.
      while (in >> a)
        platform::keymap::SetKeyState(a, verb == "down");
    } else if (verb == "wheel") {
      in >> a >> b;
      // Wheel values stay set until the next "wheel" step, so every later frame raises the wheel
      // again until "wheel 0 0".
      m_input->up = a;
      m_input->down = b;
    } else if (verb == "disable") {
      in >> a;
      // The parts must exist, since the pointer FindComponent returns is dereferenced.
      m_stack->FindComponent(a)->Model().enabled = false;
    } else if (verb == "remove") {
      in >> a;
      m_stack->Registry().RemoveComponents({a});
    } else {
      // Any verb not handled above must be "frame"; an unknown verb fails here but still runs a
      // frame.
      EXPECT_EQ(verb, "frame");
    }
    // Every step ends in exactly one frame, and returns only the events raised during that step.
    Frame();
    return m_recorder.Take();
  }
  void Run(const char* what, const std::vector<SStep>& steps) {
    for (const SStep& step : steps)
      EXPECT_EQ(Step(step.action), step.events) << what << ": " << step.action;
  }

  std::unique_ptr<testsupport::CPartsScreen> m_screen;
  std::unique_ptr<CFakeInput> m_input;
  CEventRecorder m_recorder;
  // Declared after the recorder, so on destruction the stack goes before the recorder whose name
  // callback it may reach.
  std::unique_ptr<CGUIControllerStack> m_stack;
  std::map<int32_t, std::string> m_names;
};

TEST_F(PartsInputTest, AClickWithoutMovementClicksThePartsAndTheLayer) {
  Parts(1, "A", 10, 10, 40, 40);
  Ready();
  // The pointer enters A while leaving the base parts. The press goes first to the layer, then to
  // A, which takes the focus; the release clicks the layer and then A.
  Run("click", {
      {"move 20 20", {"A:MouseEnter(20,20)", "base:MouseLeave(20,20)"}},
      {"down 1", {"layer:KeyTrigger(1)", "layer:KeyPress(1)", "A:KeyTrigger(1)", "A:KeyPress(1)", "A:Focus()"}},
      {"up 1", {"layer:KeyUp(1)", "layer:MouseClick(20,20,1)", "A:MouseClick(20,20,1)", "A:KeyUp(1)"}},
  });
  // The parts under the click, A, is reported by its number.
  EXPECT_EQ(Layer().GetClickedPartsNumber(), 1);
  // A second click within 500 ms of update time is a double click too.
  Run("double click", {
      {"down 1", {"layer:KeyTrigger(1)", "layer:KeyPress(1)", "A:KeyTrigger(1)", "A:KeyPress(1)"}},
      {"up 1",
       {"layer:KeyUp(1)", "layer:MouseClick(20,20,1)", "layer:MouseDoubleClick(20,20,1)", "A:MouseClick(20,20,1)",
        "A:MouseDoubleClick(20,20,1)", "A:KeyUp(1)"}},
      {"frame", {}},
  });
  // After the double click and one more frame, the layer reports no clicked parts.
  EXPECT_EQ(Layer().GetClickedPartsNumber(), 0);
  // Right and middle clicks; a parts without the click switch gets no click.
  Run("other buttons", {
      {"down 2", {"layer:KeyTrigger(2)", "layer:KeyPress(2)", "A:KeyTrigger(2)", "A:KeyPress(2)"}},
      {"up 2", {"layer:KeyUp(2)", "layer:MouseClick(20,20,2)", "A:MouseClick(20,20,2)", "A:KeyUp(2)"}},
  });
  // A still gets the key events of button 4, but only the layer gets its MouseClick.
  m_stack->FindComponent(1)->Model().clickAllowed = false;
  Run("no click switch", {
      {"down 4", {"layer:KeyTrigger(4)", "layer:KeyPress(4)", "A:KeyTrigger(4)", "A:KeyPress(4)"}},
      {"up 4", {"layer:KeyUp(4)", "layer:MouseClick(20,20,4)", "A:KeyUp(4)"}},
  });
}

// A click plays the click sound of the parts it lands on; one that lands on
// no parts lands on the layer's own parts, which plays the layer's click
// sound (the script's SetLayerClickSound), set before or after the layer's
// first frame, changed, and emptied.
TEST_F(PartsInputTest, AClickBesideThePartsPlaysTheLayersClickSound) {
  partstest::CRecordingSoundOutput sounds;
  // Sound slot 3 is the one the recorded "named 3 ..." calls play.
  Parts(1, "A", 10, 10, 40, 40).Model().soundNames[3] = "button";
  // Set before Ready, so the layer has a click sound before its first frame; each case sets it
  // again after.
  m_stack->SetClickSound("layer");
  Ready();
  struct SCase {
    const char* what;
    const char* layerSound;  // set before the click's frames
    int x, y;
    std::vector<std::string> played;
  };
  const SCase cases[] = {
      {"beside the parts", "layer", 200, 200, {"named 3 layer []"}},
      {"on the parts", "layer", 20, 20, {"named 3 button []"}},
      {"beside it, another sound", "other", 200, 200, {"named 3 other []"}},
      {"beside it, none", "", 200, 200, {}},
  };
  for (const SCase& c : cases) {
    // An empty name plays nothing at all, as the last case expects.
    m_stack->SetClickSound(c.layerSound);
    Step("move " + std::to_string(c.x) + " " + std::to_string(c.y));
    // Cleared after the move, so only the click's press, release and one following frame are
    // compared.
    sounds.calls.clear();
    Step("down 1");
    Step("up 1");
    Step("frame");
    EXPECT_EQ(sounds.calls, c.played) << c.what;
  }
}

TEST_F(PartsInputTest, ARightPressDuringALeftDragEndsItAndFreezesHoverUntilTheButtonsAreUp) {
  CGUIComponent& a = Parts(1, "A", 10, 10, 40, 40);
  // Draggable, so the drag moves A by the pointer's travel.
  a.Model().drag = true;
  Ready();
  Run("press and drag", {
      {"move 20 20", {"A:MouseEnter(20,20)", "base:MouseLeave(20,20)"}},
      {"down 1", {"layer:KeyTrigger(1)", "layer:KeyPress(1)", "A:KeyTrigger(1)", "A:KeyPress(1)", "A:Focus()"}},
      {"move 25 20", {}},  // below the start width
      {"move 40 20", {"A:DragBegin(1)", "A:Draging(20,20,40,20,1)", "base:DropEnter(1)", "base:MouseEnter(40,20)"}},
  });
  // The drag began at x = 20 and the pointer is now at x = 40, so A has moved from 10 to 10 + 20 =
  // 30.
  EXPECT_EQ(a.Model().x, 30.0f);
  // The right press ends the drag as forced (the second DragEnd argument is 1), with a last
  // Draging from the press point to itself. While the buttons stay down, the move to (200, 200)
  // raises no hover.
  Run("right press", {
      {"down 2",
       {"layer:KeyTrigger(2)", "layer:KeyPress(2)", "A:Draging(20,20,20,20,1)", "A:DragEnd(1,1)", "base:DropLeave(1)", "base:MouseLeave(40,20)",
        "A:KeyTrigger(2)", "A:KeyPress(2)"}},
      {"move 200 200", {}},
      {"up 1 2",
       {"layer:KeyUp(1)", "layer:KeyUp(2)", "layer:MouseClick(200,200,1)", "layer:MouseClick(200,200,2)", "A:MouseLeave(200,200)",
        "base:MouseEnter(200,200)", "A:KeyUp(1)", "A:KeyUp(2)"}},
  });
  // Ending the drag this way puts A back at its starting x.
  EXPECT_EQ(a.Model().x, 10.0f);
  // Once both buttons are up, the latch is released.
  EXPECT_FALSE(Layer().IsReleaseLatched());
}

TEST_F(PartsInputTest, APressBeforeAnyMoveEndsWithADragFromThePressPointToItself) {
  Parts(1, "A", 10, 10, 40, 40);
  Ready();
  Run("left then right", {
      {"move 20 20", {"A:MouseEnter(20,20)", "base:MouseLeave(20,20)"}},
      {"down 1", {"layer:KeyTrigger(1)", "layer:KeyPress(1)", "A:KeyTrigger(1)", "A:KeyPress(1)", "A:Focus()"}},
      {"down 2",
       {"layer:KeyTrigger(2)", "layer:KeyPress(2)", "A:DragBegin(1)", "A:Draging(20,20,20,20,1)", "A:DragEnd(1,1)", "A:KeyTrigger(2)", "A:KeyPress(2)"}},
  });
  // Button 1 is still down here, so the release stays latched.
  EXPECT_TRUE(Layer().IsReleaseLatched());
}

TEST_F(PartsInputTest, ADropFallsThroughAPassThroughPartsToTheOneBelow) {
  Parts(1, "A", 10, 10, 40, 40);
  Parts(2, "B", 100, 10, 40, 40, 1);
  // P lies on top (z 2) over the same rectangle as B (z 1), but lets the pointer through.
  Parts(3, "P", 100, 10, 40, 40, 2).Model().pointerPassesThrough = true;
  Ready();
  // P gets DropEnter and DropOn, but only B gets Dropped. A's Dragged carries 2, B's number, and
  // its DragEnd is not forced (0). The MouseEnter events after it show hover taken again.
  Run("drop", {
      {"move 20 20", {"A:MouseEnter(20,20)", "base:MouseLeave(20,20)"}},
      {"down 1", {"layer:KeyTrigger(1)", "layer:KeyPress(1)", "A:KeyTrigger(1)", "A:KeyPress(1)", "A:Focus()"}},
      {"move 110 20",
       {"A:DragBegin(1)", "A:Draging(20,20,110,20,1)", "P:DropEnter(1)", "P:MouseEnter(110,20)", "B:DropEnter(1)",
        "B:MouseEnter(110,20)", "A:MouseLeave(110,20)"}},
      {"move 112 20", {"A:Draging(20,20,112,20,1)", "P:DropOn(1,112,20)", "B:DropOn(1,112,20)"}},
      {"up 1",
       {"layer:KeyUp(1)", "layer:MouseClick(112,20,1)", "B:Dropped(1,112,20)", "A:Dragged(2,112,20)", "B:DropLeave(1)",
        "B:MouseLeave(112,20)", "P:DropLeave(1)", "P:MouseLeave(112,20)", "A:DragEnd(1,0)", "P:MouseEnter(112,20)",
        "B:MouseEnter(112,20)", "A:KeyUp(1)"}},
  });
}

TEST_F(PartsInputTest, SwipesAreChosenByDirectionAtTheStartWidth) {
  struct SCase {
    const char* what;
    // Swipe mode of S; the cases use mode 2 to take vertical moves and mode 3 to take horizontal
    // ones.
    int mode;  // of S, under the pointer at (20, 20)
    int otherMode;  // of T, at (60, 10) 40 x 40
    std::vector<SStep> steps;
  };
  // The default start width is 10 (see the main EX data test). A 20-pixel move down swipes S, and
  // after release one frame glides on by the last move's 20 pixels, from 60 to 80. In the last
  // case the press point (45, 20) is on S, yet T swipes.
  const SCase cases[] = {
      {"vertical only, moved sideways: dropped without SwipeBegin", 2, 0,
       {{"move 20 20", {}}, {"down 1", {}}, {"move 40 22", {}}, {"move 45 22", {}}, {"up 1", {}}}},
      {"vertical only, moved down: swipes and glides",
       2,
       0,
       {{"move 20 20", {}},
        {"down 1", {}},
        {"move 22 40", {"S:SwipeBegin()", "S:Swiping(20,20,22,40,0)"}},
        {"move 22 60", {"S:Swiping(20,20,22,60,0)"}},
        {"up 1", {}},
        {"frame", {"S:Swiping(20,20,22,80,1)"}}}},
      {"a mode 4 parts chosen at the start width ends the swipe silently",
       1,
       4,
       {{"move 45 20", {}}, {"down 1", {}}, {"move 70 20", {}}, {"move 80 20", {}}, {"up 1", {}}}},
      {"horizontal only, moved onto another horizontal one: that one swipes",
       3,
       3,
       {{"move 45 20", {}},
        {"down 1", {}},
        {"move 70 20", {"T:SwipeBegin()", "T:Swiping(45,20,70,20,0)"}},
        {"up 1", {}},
        {"frame", {"T:Swiping(45,20,70,20,1)", "T:SwipeEnd()"}}}},
  };
  for (const SCase& c : cases) {
    // A fresh stack per case, so no swipe or hover state carries over.
    Stop();
    Start(1.0f);
    Parts(1, "S", 10, 10, 40, 40).Model().swipeMode = uint8_t(c.mode);
    Parts(2, "T", 60, 10, 40, 40).Model().swipeMode = uint8_t(c.otherMode);
    Ready();
    // Every event type except the three swipe ones is ignored for this test.
    m_recorder.ignored.clear();
    for (int32_t type = 0; type < kEventTypeCount; ++type) {
      if (type != kEventSwipeBegin && type != kEventSwiping && type != kEventSwipeEnd)
        m_recorder.ignored.insert(type);
    }
    Run(c.what, c.steps);
    // Releases the keymap's held keys, which Stop does not reset.
    platform::keymap::ReleaseAllKeys();
  }
}

// The script's end of a swipe: the running swipe ends at once, and the
// parts is let go, so neither the drag nor the release glides it on.
TEST_F(PartsInputTest, TheScriptEndsARunningSwipeAndLetsTheTargetGo) {
  Parts(1, "S", 10, 10, 40, 40).Model().swipeMode = 2;
  Ready();
  m_recorder.ignored.clear();
  for (int32_t type = 0; type < kEventTypeCount; ++type) {
    if (type != kEventSwipeBegin && type != kEventSwiping && type != kEventSwipeEnd)
      m_recorder.ignored.insert(type);
  }
  // With no swipe target, ending the swipe raises nothing.
  Layer().EndSwipe();  // no target: nothing
  EXPECT_EQ(m_recorder.Take(), Events{});
  Run("a swipe under way",
      {{"move 20 20", {}}, {"down 1", {}}, {"move 22 40", {"S:SwipeBegin()", "S:Swiping(20,20,22,40,0)"}}});
  ASSERT_NE(Layer().GetSwipeTarget(), nullptr);
  // Ends the swipe at once, between frames, with a single SwipeEnd.
  Layer().EndSwipe();
  EXPECT_EQ(m_recorder.Take(), Events{"S:SwipeEnd()"});
  EXPECT_EQ(Layer().GetSwipeTarget(), nullptr);
  // A second end with the target already cleared raises nothing.
  Layer().EndSwipe();
  EXPECT_EQ(m_recorder.Take(), Events{});
  // Neither the further drag nor the release moves or glides S once it is let go.
  Run("after the end", {{"move 22 60", {}}, {"up 1", {}}, {"frame", {}}});
  platform::keymap::ReleaseAllKeys();
}

TEST_F(PartsInputTest, APressOnEmptyScreenMovesTheFocusToTheBaseParts) {
  Parts(1, "A", 10, 10, 40, 40);
  Ready();
  // Key 65, pressed while A has the focus, goes to A. The press on empty screen hands both held
  // keys to the base parts as new triggers, sends A the KeyUp(65), and takes A's focus. The layer
  // counts the next release as a double click although it lands elsewhere; the base parts gets a
  // single click.
  Run("focus", {
      {"move 20 20", {"A:MouseEnter(20,20)", "base:MouseLeave(20,20)"}},
      {"down 1", {"layer:KeyTrigger(1)", "layer:KeyPress(1)", "A:KeyTrigger(1)", "A:KeyPress(1)", "A:Focus()"}},
      {"up 1", {"layer:KeyUp(1)", "layer:MouseClick(20,20,1)", "A:MouseClick(20,20,1)", "A:KeyUp(1)"}},
      {"down 65", {"layer:KeyTrigger(65)", "layer:KeyPress(65)", "A:KeyTrigger(65)", "A:KeyPress(65)"}},
      {"move 200 200", {"A:MouseLeave(200,200)", "base:MouseEnter(200,200)"}},
      {"down 1",
       {"layer:KeyTrigger(1)", "layer:KeyPress(1)", "base:KeyTrigger(1)", "base:KeyTrigger(65)", "base:KeyPress(1)", "base:KeyPress(65)", "A:KeyUp(65)",
        "A:LostFocus()"}},
      {"up 1 65",
       {"layer:KeyUp(1)", "layer:KeyUp(65)", "layer:MouseClick(200,200,1)", "layer:MouseDoubleClick(200,200,1)",
        "base:MouseClick(200,200,1)", "base:KeyUp(1)",
        "base:KeyUp(65)"}},
  });
  // The base parts reports no clicked parts.
  EXPECT_EQ(Layer().GetClickedPartsNumber(), 0);
}

TEST_F(PartsInputTest, APartsLeavingTheLayerWhileHeldIsLetGoWithoutADragEnd) {
  // Both ways out of the layer are run on a fresh stack.
  for (const char* leave : {"disable 1", "remove 1"}) {
    Stop();
    Start(1.0f);
    Parts(1, "A", 10, 10, 40, 40);
    Ready();
    Run(leave, {
        {"move 20 20", {"A:MouseEnter(20,20)", "base:MouseLeave(20,20)"}},
        {"down 1", {"layer:KeyTrigger(1)", "layer:KeyPress(1)", "A:KeyTrigger(1)", "A:KeyPress(1)", "A:Focus()"}},
        {"move 40 20", {"A:DragBegin(1)", "A:Draging(20,20,40,20,1)", "base:DropEnter(1)", "base:MouseEnter(40,20)"}},
    });
    const Events left = Step(leave);
    for (const std::string& event : left)
      EXPECT_EQ(event.find("A:Drag"), std::string::npos) << leave << ": " << event;
    const Events released = Step("up 1");
    for (const std::string& event : released)
      EXPECT_EQ(event.find("DragEnd"), std::string::npos) << leave << ": " << event;
    // at(1) throws if fewer than two events come back; the second event is expected to be the
    // layer's click at the last position.
    EXPECT_EQ(released.at(1), "layer:MouseClick(40,20,1)") << leave;
    platform::keymap::ReleaseAllKeys();
  }
}

TEST_F(PartsInputTest, OffTheScreenThePointerStaysAndAReleaseEndsTheDragAsForced) {
  Parts(1, "A", 10, 10, 40, 40);
  Ready();
  // Unlike the default filter, MouseMove is kept here.
  m_recorder.ignored = {kEventMouseOnCursor, kEventKeyDown};
  // Off screen the pointer keeps its last on-screen position, 40, 20. The release then ends the
  // drag as forced, from the press point to itself, and raises no click.
  Run("off screen", {
      {"move 20 20", {"layer:MouseMove(20,20)", "A:MouseEnter(20,20)", "A:MouseMove(20,20)", "base:MouseLeave(20,20)"}},
      {"down 1", {"layer:KeyTrigger(1)", "layer:KeyPress(1)", "A:KeyTrigger(1)", "A:KeyPress(1)", "A:Focus()"}},
      {"move 40 20",
       {"layer:MouseMove(40,20)", "A:DragBegin(1)", "A:Draging(20,20,40,20,1)", "base:DropEnter(1)",
        "base:MouseEnter(40,20)", "base:MouseMove(40,20)", "A:MouseMove(40,20)"}},
      // The drop target and the held parts lose the pointer; no MouseMove.
      {"off 500 20", {"base:DropLeave(1)", "base:MouseLeave(500,20)", "A:MouseLeave(500,20)"}},
      {"off 600 30", {}},
      {"up 1", {"layer:KeyUp(1)", "A:Draging(20,20,20,20,1)", "A:DragEnd(1,1)", "A:KeyUp(1)"}},
      // Back on the screen: hover runs again from where the pointer was
      // last seen on it.
      {"move 200 200", {"layer:MouseMove(200,200)", "base:MouseEnter(200,200)", "base:MouseMove(200,200)"}},
  });
}

TEST_F(PartsInputTest, DisplayScaleTwoHalvesEveryCoordinate) {
  Stop();
  Start(2.0f);
  // Game pixels 10 to 49 at scale 2 are window pixels 20 to 99, so window (90, 90) is game (45,
  // 45) and (110, 90) is game (55, 45), just outside A.
  Parts(1, "A", 10, 10, 40, 40);  // window pixels 20 to 99
  Ready();
  m_recorder.ignored = {kEventMouseOnCursor, kEventKeyDown};
  Run("scaled", {
      {"move 90 90", {"layer:MouseMove(45,45)", "A:MouseEnter(45,45)", "A:MouseMove(45,45)", "base:MouseLeave(45,45)"}},
      {"down 1", {"layer:KeyTrigger(1)", "layer:KeyPress(1)", "A:KeyTrigger(1)", "A:KeyPress(1)", "A:Focus()"}},
      {"up 1", {"layer:KeyUp(1)", "layer:MouseClick(45,45,1)", "A:MouseClick(45,45,1)", "A:KeyUp(1)"}},
      {"move 110 90", {"layer:MouseMove(55,45)", "A:MouseLeave(55,45)", "base:MouseEnter(55,45)", "base:MouseMove(55,45)"}},
      // The base parts covers the whole window, not only its first view's
      // worth of window pixels.
      {"move 300 200", {"layer:MouseMove(150,100)", "base:MouseMove(150,100)"}},
      {"down 1", {"layer:KeyTrigger(1)", "layer:KeyPress(1)", "base:KeyTrigger(1)", "base:KeyPress(1)",
                  "A:LostFocus()"}},
  });
}

TEST_F(PartsInputTest, TheWheelGoesToTheLayerAndTheTopmostPartsThatTakesIt) {
  Parts(1, "A", 10, 10, 40, 40).Model().wheelEnabled = true;
  // B lies above A but does not take the wheel, so the wheel goes past the hovered B to A.
  Parts(2, "B", 10, 10, 40, 40, 1);
  Ready();
  // The wheel values stay set, so the frame of the move raises the wheel again and the base parts,
  // now hovered, gets it too.
  Run("wheel", {
      {"move 20 20", {"B:MouseEnter(20,20)", "base:MouseLeave(20,20)"}},
      {"wheel 2 0", {"layer:MouseWheel(2,0)", "A:MouseWheel(2,0)"}},
      {"move 200 200", {"layer:MouseWheel(2,0)", "B:MouseLeave(200,200)", "base:MouseEnter(200,200)",
                        "base:MouseWheel(2,0)"}},
      {"wheel 0 0", {}},
  });
}

TEST_F(PartsInputTest, ResetsKeepOrForgetTheButtons) {
  Parts(1, "A", 10, 10, 40, 40).Model().drag = true;
  Ready();
  Run("hold", {{"move 20 20", {"A:MouseEnter(20,20)", "base:MouseLeave(20,20)"}},
               {"down 1 65", {"layer:KeyTrigger(1)", "layer:KeyTrigger(65)", "layer:KeyPress(1)", "layer:KeyPress(65)", "A:KeyTrigger(1)", "A:KeyTrigger(65)",
                              "A:KeyPress(1)", "A:KeyPress(65)", "A:Focus()"}}});
  // Kept: the release is still seen, but no hold was started again.
  Layer().ResetKeepingButtons();
  // Moving 20 pixels with the draggable A starts no drag after the reset, yet the release of
  // button 1 still clicks A.
  Run("after the reset", {
      {"move 40 20", {}},
      {"up 1", {"layer:KeyUp(1)", "layer:MouseClick(40,20,1)", "A:MouseClick(40,20,1)", "A:KeyUp(1)"}},
  });
  // Forgotten: the layer's held keys come up at once.
  Layer().ClearAll();
  // Taken without a frame: ClearAll raises the layer's KeyUp(65) at once, and only for the layer.
  EXPECT_EQ(m_recorder.Take(), (Events{"layer:KeyUp(65)"}));
  // Disabled, nothing runs, not even the timers.
  Layer().SetEnabled(false);
  // A disabled layer raises nothing, even for a key release.
  EXPECT_EQ(Step("up 65"), Events{});
  // The layer subject passes only the layer's own events.
  SMouseEnterEventArgs enter(1, 2);
  Layer().Subject().Notify(enter);
  SDraggedEventArgs dragged(3, 4, 5);
  Layer().Subject().Notify(dragged);
  EXPECT_EQ(m_recorder.Take(), (Events{"layer:Dragged(3,4,5)"}));
}

// Suspending the input takes the pointer off the parts it was over and the
// press off the parts it was held on: MouseLeave, and the normal state at
// once, kept while input is off.
TEST_F(PartsInputTest, SuspendingInputLetsGoOfTheHoveredAndHeldParts) {
  CGUIComponent& a = Parts(1, "A", 10, 10, 40, 40);
  // States 2 and 3 get the same rectangle, so GetState reads 1 normal, 2 hovered and 3 pressed.
  for (int32_t state : {2, 3})
    a.GetPartsView()->SetDetectionRectSize(40, 40, state);
  Ready();
  auto shown = [&] { return a.GetView()->GetState(); };
  Step("move 20 20");
  ASSERT_EQ(shown(), 2);
  m_stack->SuspendInput();
  EXPECT_EQ(m_recorder.Take(), (Events{"A:MouseLeave(20,20)"}));
  // The normal state is set at suspend time, not on the next frame.
  EXPECT_EQ(shown(), 1);
  Step("frame");
  EXPECT_EQ(shown(), 1);
  m_stack->ResumeInput();
  EXPECT_EQ(Step("frame"), (Events{"A:MouseEnter(20,20)"}));
  EXPECT_EQ(shown(), 2);

  Step("down 1");
  ASSERT_EQ(shown(), 3);
  m_stack->SuspendInput();
  EXPECT_EQ(m_recorder.Take(), (Events{"A:MouseLeave(20,20)"}));
  EXPECT_EQ(shown(), 1);
  Step("frame");
  EXPECT_EQ(shown(), 1);
  // Nothing more to let go of: a second suspend raises nothing.
  m_stack->SuspendInput();
  EXPECT_EQ(m_recorder.Take(), Events{});
  m_stack->ResumeInput();
  // Resumed twice, to match the two suspends.
  m_stack->ResumeInput();
  Step("frame");
  // After resume A is hovered again, but the still-held button does not count as a new press.
  EXPECT_EQ(shown(), 2) << "the held button does not press anew";
}

TEST_F(PartsInputTest, TheSaveRecordKeepsTheFlagsAndTheLastPosition) {
  Parts(1, "A", 10, 10, 40, 40);
  Ready();
  Step("move 20 20");
  Step("move 30 25");
  fileimage::CFileImageMaker writer;
  Layer().Save(writer);
  const std::vector<uint8_t> bytes = writer.GetBytes();
  // The first two bytes are flags, then the last pointer position (30, 25) as two 4-byte
  // little-endian integers.
  EXPECT_EQ(bytes, (std::vector<uint8_t>{1, 1, 30, 0, 0, 0, 25, 0, 0, 0}));

  struct SCase {
    const char* what;
    std::vector<uint8_t> record;
    bool loads;
    bool enabled;
  };
  // The first byte is the enabled flag: 2 loads but reads as false. A record of 5 bytes fails to
  // load, and IsEnabled keeps the false the previous case left.
  const SCase cases[] = {
      {"saved", bytes, true, true},
      {"a byte other than 1 is false", {2, 1, 0, 0, 0, 0, 0, 0, 0, 0}, true, false},
      {"short", {1, 1, 30, 0, 0}, false, false},
  };
  for (const SCase& c : cases) {
    fileimage::CFileImageAnalyser reader(c.record.data(), c.record.size());
    EXPECT_EQ(Layer().Load(reader), c.loads) << c.what;
    EXPECT_EQ(Layer().IsEnabled(), c.enabled) << c.what;
  }
}

TEST_F(PartsInputTest, TheSwipeStartWidthComesFromTheMainEXData) {
  testsupport::CTempSaveFolder game;
  struct SCase {
    const char* text;
    int32_t width;
  };
  // Without EX data the width is 10; 25 is taken, while 0 and -3 give 10.
  const SCase cases[] = {{nullptr, 10}, {"Ｅ＿スワイプ開始幅 = 25\n", 25}, {"Ｅ＿スワイプ開始幅 = 0\n", 10},
                         {"Ｅ＿スワイプ開始幅 = -3\n", 10}};
  for (const SCase& c : cases) {
    // The main EX component is created and destroyed per case, so no earlier case's text remains.
    ASSERT_TRUE(mainexfile::CreateComponent());
    if (c.text) {
      // The text is converted from UTF-8 to Shift-JIS before it is written.
      game.PutText("main.txtex", common::SJISFromUTF8Literal(c.text));
      ASSERT_TRUE(mainexfile::AddMainEXTextFile(game.EngineAt("main.txtex")));
    }
    // Load reads it again.
    const uint8_t record[10] = {};
    fileimage::CFileImageAnalyser reader(record, 10);
    ASSERT_TRUE(Layer().Load(reader));
    EXPECT_EQ(Layer().GetSwipeStartWidth(), c.width) << (c.text ? c.text : "no EX data");
    mainexfile::DestroyComponent();
  }
}

}  // namespace

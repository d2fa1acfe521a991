// The button on a parts tree: its three plain faces as construction steps,
// the disabled look, the events of its face (injected on the face's input
// subject) as the script sees them, Created once, size changes, placement by
// the origin mode, the face's settings from the owner, text measuring and
// placing, and the button's record, dump and EX reading.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "base/fileimage.h"
#include "exdata/exreaderwrappers.h"
#include "graphics/sprites/sprite.h"
#include "parts/construction/constructionsprite.h"
#include "parts/core/component.h"
#include "parts/core/llparts.h"
#include "parts/core/partsview.h"
#include "parts/core/spritecontext.h"
#include "parts/gui/button.h"
#include "parts/gui/plaincg.h"
#include "parts/gui/widgetfaces.h"
#include "parts/sprites/rectangledetectionsprite.h"
#include "parts/surface/projection.h"
#include "tests/parts/partstest.h"
#include "tests/support/buttonrecordwriter.h"
#include "tests/support/partsscreen.h"

namespace {

using namespace partsengine;
using partstest::ToSJIS;

struct SButtonEventLog : IEventObserver {
  std::vector<int32_t> types;
  void OnEvent(IEventSender*, const IEventArgs& args) override { types.push_back(args.GetEventType()); }
};

class ButtonTest : public testing::Test {
protected:
  std::shared_ptr<CGUIComponent> MakeButton(int32_t number = 1) {
    auto parts = registry.GetOrCreateComponent(number);
    parts->SetType(kPartsTypeButton, 1);
    return parts;
  }
  static CGUIButtonView& ViewOf(CGUIComponent& parts) {
    EXPECT_EQ(parts.GetViewType(), kPartsTypeButton);
    return *static_cast<CGUIButtonView*>(parts.GetView());
  }
  void Update(CGUIComponent& parts, int32_t dw = 0, int32_t dh = 0) { ViewOf(parts).Update(16, drawState, dw, dh); }
  // The steps of a face state.
  static std::vector<CConstructionProcess> Steps(CGUIComponent& parts, int32_t state) {
    CGUIPartsView& face = *ViewOf(parts).Face().GetPartsView();
    EXPECT_EQ(face.GetSpriteType(state), kSpriteTypeConstruction);
    return GetConstructionSprite(face, state)->GetSteps().Steps();
  }
  static void Inject(CGUIComponent& parts, const IEventArgs& args) {
    ViewOf(parts).Face().GetPartsView()->GetController()->Subject().Notify(args);
  }

  testsupport::CPartsScreen screen{640, 480};
  SSpriteContext context;
  CPartsListTable registry{nullptr, &context};
  SPartsDrawState drawState;
};

TEST_F(ButtonTest, ThreePlainFacesWithTheDownTextOnePixelFurther) {
  auto button = MakeButton();
  Update(*button);
  EXPECT_FALSE(ViewOf(*button).Model().IsChanged());
  // Gradient tops of the normal, on-cursor and down faces in colour 200.
  const int32_t tops[] = {210, 240, 200};
  for (int32_t state = 1; state <= 3; ++state) {
    const std::vector<CConstructionProcess> steps = Steps(*button, state);
    ASSERT_EQ(steps.size(), 9u) << state;
    EXPECT_EQ(steps[0].Command, 1);  // the pixel surface
    EXPECT_EQ(steps[0].DestRect[4], 200);
    EXPECT_EQ(steps[0].DestRect[5], 30);
    EXPECT_EQ(steps[1].Command, 9);
    EXPECT_EQ(steps[1].Color1[0], tops[state - 1]) << state;
    EXPECT_EQ(steps[8].Command, 7);
    // An empty text centred in 200 x 30; the down face's one pixel further.
    const int32_t shift = state == 3 ? 1 : 0;
    EXPECT_EQ(steps[8].DestRect[0], 100 + shift) << state;
    EXPECT_EQ(steps[8].DestRect[1], 15 + shift) << state;
  }
}

TEST_F(ButtonTest, TheDisabledFaceFillsAllThreeStatesAndNeverMovesItsText) {
  auto button = MakeButton();
  CGUIButtonView& view = ViewOf(*button);
  view.Model().SetText("OK");
  view.Model().SetEnabled(false);
  Update(*button);
  std::vector<int32_t> firstText;
  for (int32_t state = 1; state <= 3; ++state) {
    const std::vector<CConstructionProcess> steps = Steps(*button, state);
    ASSERT_EQ(steps.size(), 9u);
    EXPECT_EQ((std::vector<int32_t>{steps[1].Color1[0], steps[1].Color2[0]}), (std::vector<int32_t>{240, 230}));
    EXPECT_EQ(steps[8].Text, "OK");
    if (firstText.empty())
      firstText = {steps[8].DestRect[0], steps[8].DestRect[1]};
    EXPECT_EQ((std::vector<int32_t>{steps[8].DestRect[0], steps[8].DestRect[1]}), firstText) << state;
  }
}

TEST_F(ButtonTest, ACustomDrawerDrawsInPlaceOfThePlainFace) {
  struct SRecorder final : IAddConstructionPartsProcess {
    std::vector<std::vector<int32_t>> calls;
    void AddConstruction(CLLParts&, int32_t w, int32_t h, int32_t s) override { calls.push_back({w, h, s}); }
  } recorder;
  auto button = MakeButton();
  ViewOf(*button).Model().SetCustomDrawer(2, &recorder);
  Update(*button);
  EXPECT_EQ(recorder.calls, (std::vector<std::vector<int32_t>>{{200, 30, 3}}));
  // Surface, then the text: the drawer added nothing.
  EXPECT_EQ(Steps(*button, 3).size(), 2u);
  EXPECT_EQ(Steps(*button, 1).size(), 9u);
}

TEST_F(ButtonTest, NoFaceForANonPositiveSize) {
  auto button = MakeButton();
  for (auto [w, h] : {std::pair{0, 30}, std::pair{200, 0}, std::pair{-5, 30}}) {
    ViewOf(*button).Model().SetSize(w, h);
    CGUIPartsView& face = *ViewOf(*button).Face().GetPartsView();
    ClearConstruction(face, 1);
    Update(*button);
    EXPECT_TRUE(Steps(*button, 1).empty()) << w << "x" << h;
  }
}

TEST_F(ButtonTest, FaceEventsReachTheScriptExceptClicksWhileDisabled) {
  struct SEventCase {
    const char* what;
    bool enabled;
    std::vector<int32_t> expected;
  };
  const SEventCase cases[] = {
      {"enabled",
       true,
       {kEventMouseEnter, kEventMouseOnCursor, kEventMouseClick, kEventKeyDown, kEventKeyUp, kEventMouseWheel,
        kEventMouseLeave}},
      {"disabled",
       false,
       {kEventMouseEnter, kEventMouseOnCursor, kEventKeyDown, kEventKeyUp, kEventMouseWheel, kEventMouseLeave}},
  };
  for (const SEventCase& c : cases) {
    auto button = MakeButton(c.enabled ? 1 : 2);
    ViewOf(*button).Model().SetEnabled(c.enabled);
    Update(*button);
    SButtonEventLog log;
    button->AddObserver(&log);
    Inject(*button, SMouseOnCursorEventArgs(5, 5, 0));
    Update(*button);  // the set raises MouseEnter and MouseOnCursor
    Inject(*button, SMouseClickEventArgs(5, 5, 1));
    Inject(*button, SKeyDownEventArgs(1));
    Inject(*button, SKeyUpEventArgs(1));
    Inject(*button, SMouseWheelEventArgs(1, 0));
    // Widget events the button never raises are masked, also from the face.
    Inject(*button, SScrollEventArgs(1, 2));
    Inject(*button, SChangedEventArgs());
    Inject(*button, SChangedFlgEventArgs(true));
    Inject(*button, SSelectedEventArgs(3));
    Inject(*button, SMouseLeaveEventArgs(5, 5));
    Update(*button);
    EXPECT_EQ(log.types, c.expected) << c.what;
    button->RemoveObserver(&log);
  }
}

TEST_F(ButtonTest, FocusAndTheHoveredStateComeFromTheFace) {
  auto button = MakeButton();
  CGUIButtonView& view = ViewOf(*button);
  Update(*button);
  view.SetFocus(true);
  EXPECT_TRUE(view.IsFocused());
  EXPECT_TRUE(view.Face().GetView()->IsFocused());
  view.SetFocus(false);
  EXPECT_FALSE(view.IsFocused());
  EXPECT_EQ(view.GetState(), 1);
  Inject(*button, SMouseOnCursorEventArgs(1, 1, 0));
  Update(*button);
  EXPECT_EQ(view.GetState(), 2);
  EXPECT_TRUE(view.IsMouseOver());
  Inject(*button, SMouseLeaveEventArgs(1, 1));
  Update(*button);
  EXPECT_EQ(view.GetState(), 1);
}

TEST_F(ButtonTest, CreatedOnceAfterTheFirstUpdateAndNeverForALoadedButton) {
  auto button = MakeButton();
  SButtonEventLog log;
  button->AddObserver(&log);
  button->Update(16, 16, drawState, 0, 0);
  button->Update(16, 16, drawState, 0, 0);
  EXPECT_EQ(log.types, (std::vector<int32_t>{kEventCreated}));
  button->RemoveObserver(&log);

  fileimage::CFileImageMaker saved;
  ASSERT_TRUE(button->Save(saved));
  auto loaded = registry.GetOrCreateComponent(2);
  fileimage::CFileImageAnalyser reader(saved.GetData(), saved.GetSize());
  ASSERT_TRUE(loaded->Load(kPartsDataVersion, reader));
  SButtonEventLog loadedLog;
  loaded->AddObserver(&loadedLog);
  loaded->Update(16, 16, drawState, 0, 0);
  EXPECT_TRUE(loadedLog.types.empty());
  loaded->RemoveObserver(&loadedLog);
}

TEST_F(ButtonTest, ASizeChangeRebuildsInTheSameUpdate) {
  auto button = MakeButton();
  Update(*button);
  Update(*button, 5, 0);
  EXPECT_EQ(ViewOf(*button).Model().GetWidth(), 205);
  EXPECT_EQ(ViewOf(*button).Model().GetHeight(), 30);
  EXPECT_EQ(Steps(*button, 1)[0].DestRect[4], 205);
  EXPECT_EQ(ViewOf(*button).GetWidth(3), 205);
  EXPECT_EQ(ViewOf(*button).GetHeight(0), 30);
}

TEST_F(ButtonTest, TheFaceSitsAtTheOwnersOriginOffset) {
  const struct {
    uint8_t mode;
    float x, y;
  } cases[] = {{5, -100, -15}, {0, 0, 0}, {10, 0, 0}, {1, 0, 0}, {9, -200, -30}, {2, -100, 0}};
  auto button = MakeButton();
  for (const auto& c : cases) {
    button->Model().originMode = c.mode;
    Update(*button);
    EXPECT_EQ(ViewOf(*button).Face().Model().x, c.x) << int(c.mode);
    EXPECT_EQ(ViewOf(*button).Face().Model().y, c.y) << int(c.mode);
  }
}

// The face's three state sprites keep their quads while nothing they are
// placed from changes; a change after such an update reaches all three.
TEST_F(ButtonTest, EveryFaceStateFollowsAChangeAfterAnUnchangedUpdate) {
  auto parent = registry.GetOrCreateComponent(10);
  auto button = MakeButton(11);
  ASSERT_TRUE(parent->TreeLink().AttachChild(11));
  parent->Model().AddChildNumber(11);
  parent->Model().x = 40;
  parent->Model().y = 20;
  auto frame = [&] { parent->Update(16, 16, drawState, 0, 0); };
  auto record = [&](int32_t state) -> const chipmunk::CSprite& {
    CGUIPartsView& face = *ViewOf(*button).Face().GetPartsView();
    return *GetConstructionSprite(face, state)->Surface().GetSprite();
  };
  // Left, top, right and bottom of every state's record, and its view size
  // and alpha.
  auto expectEveryState = [&](const char* what, float left, float top, float right, float bottom,
                              common::CSize viewSize, int32_t alpha) {
    for (int32_t state = 1; state <= 3; ++state) {
      const chipmunk::CSprite& s = record(state);
      float box[4] = {s.screenCorners[0][0], s.screenCorners[0][1], s.screenCorners[0][0], s.screenCorners[0][1]};
      for (const auto& corner : s.screenCorners) {
        box[0] = std::min(box[0], corner[0]);
        box[1] = std::min(box[1], corner[1]);
        box[2] = std::max(box[2], corner[0]);
        box[3] = std::max(box[3], corner[1]);
      }
      const float expected[4] = {left, top, right, bottom};
      for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(box[i], expected[i], 1e-3f) << what << ", state " << state << ", edge " << i;
      EXPECT_EQ(s.viewSize, viewSize) << what << ", state " << state;
      EXPECT_EQ(s.alpha, alpha) << what << ", state " << state;
    }
  };
  frame();
  frame();
  expectEveryState("unchanged", 40, 20, 240, 50, common::CSize(640, 480), 255);

  parent->Model().x = 45;
  parent->Model().y = 23;
  frame();
  expectEveryState("the parent moved", 45, 23, 245, 53, common::CSize(640, 480), 255);
  frame();
  button->Model().alpha = 100;
  frame();
  expectEveryState("alpha", 45, 23, 245, 53, common::CSize(640, 480), 100);
  frame();
  CProjection wide;
  wide.Setup(1280, 480, 30.0f);
  drawState.SetProjection(wide);
  frame();
  expectEveryState("the projection", 45, 23, 245, 53, common::CSize(1280, 480), 100);
  frame();
  // A new image of another size on every state.
  ViewOf(*button).Model().SetSize(120, 24);
  frame();
  expectEveryState("the image", 45, 23, 165, 47, common::CSize(1280, 480), 100);
}

// The face keeps its drawing state while what it is computed from stays
// the same; every other kind of change after such an update still reaches
// the face and its three state sprites.
TEST_F(ButtonTest, TheFaceFollowsEveryKindOfChangeAfterAnUnchangedUpdate) {
  auto button = MakeButton();
  button->Model().x = 40;
  button->Model().y = 20;
  CGUIComponent& face = ViewOf(*button).Face();
  auto frame = [&] {
    button->Update(16, 16, drawState, 0, 0);
    button->Update(16, 16, drawState, 0, 0);
  };
  auto record = [&](int32_t state) -> const chipmunk::CSprite& {
    return *GetConstructionSprite(*face.GetPartsView(), state)->Surface().GetSprite();
  };
  // The left, top and right edge of the state's screen corners.
  auto edges = [&](int32_t state) {
    float corners[8] = {};
    face.GetScreenCorners(corners, state);
    return std::vector<float>{std::min(corners[0], corners[4]), std::min(corners[1], corners[3]),
                              std::max(corners[2], corners[6])};
  };
  auto expectLook = [&](const char* what, std::vector<float> expected, int32_t alpha, int32_t shownState,
                        common::CSize viewSize = common::CSize(640, 480)) {
    for (int32_t state = 1; state <= 3; ++state) {
      const std::vector<float> got = edges(state);
      for (size_t i = 0; i < got.size(); ++i)
        EXPECT_NEAR(got[i], expected[i], 1e-3f) << what << ", state " << state << ", edge " << i;
      EXPECT_EQ(record(state).alpha, alpha) << what << ", state " << state;
      EXPECT_EQ(record(state).visible, state == shownState) << what << ", state " << state;
      EXPECT_EQ(record(state).viewSize, viewSize) << what << ", state " << state;
    }
  };
  frame();
  expectLook("unchanged", {40, 20, 240}, 255, 1);

  face.GetPartsView()->SetState(2);
  frame();
  expectLook("the face's state", {40, 20, 240}, 255, 2);
  button->Model().shown = false;
  frame();
  EXPECT_EQ(face.GetDrawState().shown, 0);
  expectLook("hidden", {40, 20, 240}, 255, 0);
  button->Model().shown = true;
  frame();
  expectLook("shown again", {40, 20, 240}, 255, 2);
  face.GetPartsView()->SetState(1);

  // Changes to the face alone (the button places it again at every update,
  // so its position is the button's to give).
  face.Model().alpha = 51;
  frame();
  expectLook("the face's alpha", {40, 20, 240}, 51, 1);
  face.Model().alpha = 255;
  face.Model().scaleX = 2.0f;
  frame();
  expectLook("the face's scale", {40, 20, 440}, 255, 1);
  face.Model().scaleX = 1.0f;
  face.scriptOffsetX = 3.0f;
  frame();
  expectLook("the face's offset", {43, 20, 243}, 255, 1);
  face.scriptOffsetX = 0.0f;
  face.Model().multiplyColor[0] = 128;
  frame();
  EXPECT_EQ(face.GetDrawState().multiplyColor[0], 128);
  EXPECT_EQ(record(1).multiplyColor[0], 128);
  face.Model().multiplyColor[0] = 255;
  frame();
  EXPECT_EQ(record(1).multiplyColor[0], 255);
  // A state written from outside is computed again at the next update.
  face.DrawState().alpha = 3;
  frame();
  EXPECT_EQ(face.GetDrawState().alpha, 255);
  expectLook("the state written from outside", {40, 20, 240}, 255, 1);

  // The button's origin mode moves the face; so does another global
  // projection.
  button->Model().originMode = 5;
  frame();
  expectLook("the origin mode", {-60, 5, 140}, 255, 1);
  button->Model().originMode = 1;
  frame();
  CreateGlobalProjection(1280, 480);
  frame();
  expectLook("the global projection", {40, 20, 240}, 255, 1, common::CSize(1280, 480));
  // A new text rebuilds every state; a disabled button shows its disabled
  // face in all three.
  ViewOf(*button).Model().SetText("A");
  frame();
  EXPECT_FALSE(ViewOf(*button).Model().IsChanged());
  expectLook("the text", {40, 20, 240}, 255, 1, common::CSize(1280, 480));
  ViewOf(*button).Model().SetEnabled(false);
  frame();
  EXPECT_EQ(Steps(*button, 3)[1].Color1[0], 240);  // the disabled gradient's top
  expectLook("disabled", {40, 20, 240}, 255, 1, common::CSize(1280, 480));

  // A button at the origin is placed alike by both projections; its face,
  // 100 pixels to the left, is not.
  button->Model().x = 0;
  button->Model().y = 0;
  button->Model().originMode = 5;
  frame();
  expectLook("at the origin", {-100, -15, 100}, 255, 1, common::CSize(1280, 480));
  CreateGlobalProjection(640, 480);
  frame();
  expectLook("at the origin, the first projection again", {-100, -15, 100}, 255, 1);
}

// Between two updates that keep the face's drawing state, whatever writes a
// state sprite's record (a hit test placing it with the shown flag, a
// visibility switch, another area, a new record) is followed by the record
// the update places.
TEST_F(ButtonTest, AStateSpriteWrittenBetweenUnchangedUpdatesIsPlacedAgain) {
  auto button = MakeButton();
  button->Model().x = 40;
  button->Model().y = 20;
  CGUIComponent& face = ViewOf(*button).Face();
  auto frame = [&] {
    button->Update(16, 16, drawState, 0, 0);
    button->Update(16, 16, drawState, 0, 0);
  };
  auto holder = [&](int32_t state) -> CSpriteSurface& {
    return GetConstructionSprite(*face.GetPartsView(), state)->Surface();
  };
  // Each state's record: shown only in state 1, its left, top and right
  // screen edge.
  auto expectPlaced = [&](const char* what, float right = 240.0f) {
    for (int32_t state = 1; state <= 3; ++state) {
      const chipmunk::CSprite& record = *holder(state).GetSprite();
      EXPECT_EQ(record.visible, state == 1) << what << ", state " << state;
      const auto& c = record.screenCorners;
      EXPECT_NEAR(std::min({c[0][0], c[1][0], c[2][0], c[3][0]}), 40.0f, 1e-3f) << what << ", state " << state;
      EXPECT_NEAR(std::min({c[0][1], c[1][1], c[2][1], c[3][1]}), 20.0f, 1e-3f) << what << ", state " << state;
      EXPECT_NEAR(std::max({c[0][0], c[1][0], c[2][0], c[3][0]}), state == 2 ? right : 240.0f, 1e-3f)
          << what << ", state " << state;
    }
  };
  frame();
  frame();
  expectPlaced("unchanged");

  // A hit test places the hidden state's sprite shown and elsewhere.
  SPartsDrawState hitState = face.GetDrawState();
  hitState.shown = 1;
  hitState.Translate(7.0f, 0.0f);
  GetConstructionSprite(*face.GetPartsView(), 2)->HitTest(50, 25, hitState, false);
  ASSERT_TRUE(holder(2).GetSprite()->visible);
  ASSERT_NEAR(holder(2).GetSprite()->screenCorners[0][0], 47.0f, 1e-3f);
  frame();
  expectPlaced("after a hit test");

  // Visibility switched off and on shows the record of a hidden state.
  holder(2).SetVisible(false);
  holder(2).SetVisible(true);
  ASSERT_TRUE(holder(2).GetSprite()->visible);
  frame();
  expectPlaced("after a visibility switch");

  // Another area gives the sprite another size.
  holder(2).SetArea(common::CRect(0, 0, 100, 30));
  frame();
  expectPlaced("after another area", 140.0f);
  holder(2).ClearArea();
  frame();
  expectPlaced("after the area is cleared");

  // A new record showing the same surface.
  const common::CInterfacePtr<ISurface> surface = holder(2).GetTexture();
  holder(2).CreateSprite();
  holder(2).SetSurface(surface.Get());
  ASSERT_TRUE(holder(2).GetSprite()->visible);
  frame();
  expectPlaced("after a new record");
  EXPECT_EQ(holder(2).GetSprite()->surface.Get(), surface.Get());
}

// While the face keeps its drawing state, what that state does not hold
// still reaches its state sprites: a sprite's own change, the mipmap, the
// shown state, and a rectangle detection sprite in a state's slot, whose
// corners every update writes.  The records are read without taking the
// holders to change them.
TEST_F(ButtonTest, AKeptFaceStillPassesOnWhatItsStateDoesNotHold) {
  auto button = MakeButton();
  button->Model().x = 40;
  button->Model().y = 20;
  CGUIComponent& face = ViewOf(*button).Face();
  CGUIPartsView& view = *face.GetPartsView();
  auto frame = [&] {
    button->Update(16, 16, drawState, 0, 0);
    button->Update(16, 16, drawState, 0, 0);
  };
  auto record = [&](int32_t state) -> const chipmunk::CSprite& {
    const CConstructionSprite& sprite = *GetConstructionSprite(view, state);
    return *sprite.Surface().GetSprite();
  };
  auto right = [&](int32_t state) {
    const auto& c = record(state).screenCorners;
    return std::max({c[0][0], c[1][0], c[2][0], c[3][0]});
  };
  auto expectStates = [&](const char* what, int32_t shownState, bool mipmap, float rightOf2 = 240.0f) {
    for (int32_t state = 1; state <= 3; ++state) {
      EXPECT_EQ(record(state).visible, state == shownState) << what << ", state " << state;
      EXPECT_EQ(record(state).mipmap, mipmap) << what << ", state " << state;
      EXPECT_NEAR(right(state), state == 2 ? rightOf2 : 240.0f, 1e-3f) << what << ", state " << state;
    }
  };
  frame();
  frame();
  expectStates("unchanged", 1, false);

  GetConstructionSprite(view, 2)->SetSurfaceArea(0, 0, 100, 30);
  frame();
  expectStates("a sprite's area", 1, false, 140.0f);
  GetConstructionSprite(view, 2)->SetSurfaceArea(0, 0, 0, 0);
  frame();
  expectStates("the whole picture again", 1, false);

  face.Model().mipmap = true;
  frame();
  expectStates("the face's mipmap", 1, true);
  GetConstructionSprite(view, 3)->SetMipmap(false);
  frame();
  expectStates("a sprite's mipmap set from outside", 1, true);

  // A hidden state's holder, taken before an update and made visible after
  // it: its record shows at once, and the next update hides it again.
  CSpriteSurface& kept = GetConstructionSprite(view, 2)->Surface();
  frame();
  kept.SetVisible(true);
  frame();
  expectStates("a kept holder made visible", 1, true);

  view.SetState(3);
  frame();
  expectStates("the down state", 3, true);
  view.SetState(1);
  frame();
  expectStates("the normal state", 1, true);

  // A rectangle detection sprite's rectangle is cut to its area by the
  // update after it was set.
  view.SetSpriteType(kSpriteTypeRectangleDetection, 3);
  frame();
  auto* detection = static_cast<CRectangleDetectionSprite*>(view.GetLLParts()->GetSlot(3).Get());
  detection->SetRectSize(100, 50);
  detection->SetSurfaceArea(0, 0, 40, 20);
  button->Update(16, 16, drawState, 0, 0);
  EXPECT_EQ(detection->GetCorners()[3].x, 40.0f);
  EXPECT_EQ(detection->GetCorners()[3].y, 20.0f);
}

TEST_F(ButtonTest, TheFaceTakesTheOwnersInputSettingsAndSoundsWhileEnabled) {
  auto button = MakeButton();
  CGUIModel& owner = button->Model();
  owner.pointerPassesThrough = true;
  owner.swipeMode = 3;
  owner.pixelHitTest = true;
  owner.soundNames[2] = "hover";
  owner.soundNames[3] = "click";
  Update(*button);
  const CGUIModel& face = ViewOf(*button).Face().Model();
  EXPECT_TRUE(face.clickAllowed);
  EXPECT_TRUE(face.pointerPassesThrough);
  EXPECT_EQ(face.swipeMode, 3);
  EXPECT_TRUE(face.pixelHitTest);
  EXPECT_EQ(face.soundNames[2], "hover");
  EXPECT_EQ(face.soundNames[3], "click");
  ViewOf(*button).Model().SetEnabled(false);
  Update(*button);
  EXPECT_EQ(face.soundNames[2], "");
  EXPECT_EQ(face.soundNames[3], "");
  // Not shown: the face is left where it was.
  button->Model().originMode = 5;
  drawState.shown = 0;
  Update(*button);
  EXPECT_EQ(face.x, 0.0f);
}

TEST_F(ButtonTest, TextMeasuringAndPlacing) {
  textsurface::CTextSurfaceProperty property = DefaultWidgetTextProperty();
  ASSERT_EQ(property.GetCellSize(), 16);
  int32_t w = -1, h = -1;
  MeasureWidgetText(property, "A\nB", 0, 4, w, h);
  EXPECT_EQ(h, 36);
  MeasureWidgetText(property, "", 3, 4, w, h);
  EXPECT_EQ(std::vector<int32_t>({w, h}), std::vector<int32_t>({0, 0}));
  // A text of 20 x 16 in 200 x 30: X = 174, Y = 8.
  const std::vector<std::vector<int32_t>> places = {{0, 0, 0},   {1, 3, 3},    {2, 90, 3},  {3, 177, 3},
                                                    {4, 3, 7},   {5, 90, 7},   {6, 177, 7}, {7, 3, 11},
                                                    {8, 90, 11}, {9, 177, 11}, {10, 0, 0}};
  for (const std::vector<int32_t>& p : places) {
    int32_t x = -1, y = -1;
    PlaceWidgetText(200, 30, 20, 16, p[0], x, y);
    EXPECT_EQ(std::vector<int32_t>({x, y}), std::vector<int32_t>({p[1], p[2]})) << p[0];
  }
  // Halves truncate toward zero when the text is wider than the area.
  int32_t x = 0, y = 0;
  PlaceWidgetText(10, 10, 15, 10, 5, x, y);
  EXPECT_EQ(std::vector<int32_t>({x, y}), std::vector<int32_t>({-2, 0}));
}

TEST_F(ButtonTest, TheRecordRoundTripsAndReadsTheOlderTextPosition) {
  buttonrecordwriter::SButtonRecord record;
  record.width = 120;
  record.height = 40;
  record.colour[0] = 10, record.colour[1] = 20, record.colour[2] = 300;
  record.fontColour[0] = 1, record.fontColour[1] = 2, record.fontColour[2] = 3;
  record.edgeColour[0] = 7, record.edgeColour[1] = 8, record.edgeColour[2] = 9;
  record.weight = 1.5f;
  record.cgName = "cg";
  record.text = ToSJIS("決定");
  record.textPosition = 9;
  record.charSpacing = 2;
  record.lineSpacing = -1;
  const buttonrecordwriter::Bytes current = buttonrecordwriter::WriteButtonRecord(kPartsDataVersion, record);

  CGUIButtonModel model;
  fileimage::CFileImageAnalyser reader(current.data(), current.size());
  ASSERT_TRUE(model.Load(kPartsDataVersion, reader));
  EXPECT_TRUE(reader.IsAtEnd());
  EXPECT_EQ(model.GetBlue(), 300);
  EXPECT_EQ(model.GetTextProperty().color.b, 3);
  EXPECT_EQ(model.GetTextProperty().color.a, 255);
  EXPECT_EQ(model.GetTextProperty().edgeColor.r, 7);
  EXPECT_EQ(model.GetDerivedCGName(3), "cg" + ToSJIS("／無効"));
  fileimage::CFileImageMaker saved;
  ASSERT_TRUE(model.Save(saved));
  EXPECT_EQ(saved.GetBytes(), current);

  // Before version 39 the text position is four bytes.
  record.textPosition = 0x107;
  const buttonrecordwriter::Bytes old = buttonrecordwriter::WriteButtonRecord(38, record);
  ASSERT_EQ(old.size(), current.size() + 3);
  CGUIButtonModel older;
  fileimage::CFileImageAnalyser oldReader(old.data(), old.size());
  ASSERT_TRUE(older.Load(38, oldReader));
  EXPECT_TRUE(oldReader.IsAtEnd());
  EXPECT_EQ(older.GetTextPosition(), 7);
  EXPECT_EQ(older.GetLineSpacing(), -1);
}

TEST_F(ButtonTest, ShortRecordsFailAndKeepWhatWasRead) {
  buttonrecordwriter::SButtonRecord record;
  record.width = 77;
  record.enabled = 2;  // only 1 is true
  const buttonrecordwriter::Bytes bytes = buttonrecordwriter::WriteButtonRecord(kPartsDataVersion, record);
  for (size_t cut = 0; cut < bytes.size(); ++cut) {
    CGUIButtonModel model;
    model.SetChanged(false);
    fileimage::CFileImageAnalyser reader(bytes.data(), cut);
    EXPECT_FALSE(model.Load(kPartsDataVersion, reader)) << cut;
    if (cut >= 8)
      EXPECT_EQ(model.GetWidth(), 77) << cut;
  }
  CGUIButtonModel whole;
  fileimage::CFileImageAnalyser reader(bytes.data(), bytes.size());
  ASSERT_TRUE(whole.Load(kPartsDataVersion, reader));
  EXPECT_FALSE(whole.IsEnabled());
  EXPECT_TRUE(whole.IsChanged());
}

TEST_F(ButtonTest, TheDumpReadsBackAndMissingKeysReadAsZero) {
  CGUIButtonModel model;
  model.SetSize(64, 20);
  model.SetColour(1, 2, 3);
  model.SetCGName("base");
  model.SetText(ToSJIS("行\n二"));
  model.SetTextPosition(2);
  std::string dump;
  ASSERT_TRUE(model.Dump("*\t", dump));
  EXPECT_NE(dump.find(ToSJIS("ボタンの色 = [1, 2, 3]")), std::string::npos);
  const auto tree = partstest::ReadEXText("B\r\n" + dump);
  ASSERT_TRUE(tree);
  CGUIButtonModel read;
  ASSERT_TRUE(read.ReadEX(common::CEXTreeReader(tree->GetNode("B"))));
  fileimage::CFileImageMaker a, b;
  model.Save(a);
  read.Save(b);
  EXPECT_EQ(a.GetBytes(), b.GetBytes());

  const auto bare = partstest::ReadEXText(ToSJIS("B\r\n*\tＣＧ名 = \"only\"\r\n"));
  ASSERT_TRUE(bare);
  CGUIButtonModel sparse;
  sparse.SetChanged(false);
  ASSERT_TRUE(sparse.ReadEX(common::CEXTreeReader(bare->GetNode("B"))));
  EXPECT_FALSE(sparse.IsEnabled());
  EXPECT_EQ(sparse.GetWidth(), 0);
  EXPECT_EQ(sparse.GetHeight(), 0);
  EXPECT_EQ(sparse.GetTextProperty().fontSize, 0);
  EXPECT_EQ(sparse.GetCGName(), "only");
  EXPECT_EQ(sparse.GetDerivedCGName(0), "only" + ToSJIS("／通常"));
  EXPECT_TRUE(sparse.IsChanged());
}

TEST_F(ButtonTest, AnEmptiedFlatNameFallsBackToTheModelSize) {
  auto button = MakeButton();
  CGUIButtonView& view = ViewOf(*button);
  view.Model().SetSize(64, 20);
  view.Model().SetFlatName("f");
  EXPECT_EQ(view.Model().GetDerivedFlatName(1), "f" + ToSJIS("／オン"));
  int32_t w = -7, h = -7;
  view.GetSize(w, h, 1);  // no such flat: the outputs stay
  EXPECT_EQ(std::vector<int32_t>({w, h}), std::vector<int32_t>({-7, -7}));
  view.Model().SetFlatName("");
  for (int32_t i = 0; i < 4; ++i)
    EXPECT_EQ(view.Model().GetDerivedFlatName(i), "");
  view.GetSize(w, h, 1);
  EXPECT_EQ(std::vector<int32_t>({w, h}), std::vector<int32_t>({64, 20}));
}

TEST_F(ButtonTest, SettersMarkChangedOnlyForADifferentValue) {
  CGUIButtonModel model;
  model.SetChanged(false);
  model.SetSize(200, 30);
  model.SetColour(200, 200, 200);
  model.SetTextProperty(DefaultWidgetTextProperty());
  model.SetCGName("");
  model.SetText("");
  model.SetTextPosition(5);
  EXPECT_FALSE(model.IsChanged());
  textsurface::CTextSurfaceProperty bigger = DefaultWidgetTextProperty();
  bigger.fontSize = 20;
  model.SetTextProperty(bigger);
  EXPECT_TRUE(model.IsChanged());
}

}  // namespace

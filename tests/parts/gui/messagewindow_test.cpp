// The message window on a parts tree, with a program loaded in the machine
// whose speed rate is 0.5 and whose read colour is (300, unchanged, 7): the
// sizes and origin offsets, where the text goes, the script's rate and
// colour, the tint from the drawing state, the read judgement through the
// message-skip store, the key-wait mark's fallbacks, Created and the masked
// events, and the record (both text position forms), dump and EX reading.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "base/fileimage.h"
#include "exdata/exreaderwrappers.h"
#include "exdata/mainexfile.h"
#include "parts/construction/constructionkinds.h"
#include "parts/core/component.h"
#include "parts/core/llparts.h"
#include "parts/core/partsnumber.h"
#include "parts/core/partsview.h"
#include "parts/core/spritecontext.h"
#include "parts/gui/messagewindow.h"
#include "parts/sprites/loopcgsprite.h"
#include "parts/sprites/textsprite.h"
#include "scriptlibs/stores/msgskip.h"
#include "tests/parts/partstest.h"
#include "tests/parts/sprites/spritetestsupport.h"
#include "tests/support/ainassembler.h"
#include "tests/support/ainwriter.h"
#include "tests/support/fakevmhost.h"
#include "tests/support/glyphboxes.h"
#include "tests/support/messagewindowrecordwriter.h"
#include "tests/support/tempfolder.h"
#include "vm/vmservices/machineholder.h"

namespace {

using namespace partsengine;
using messagewindowrecordwriter::SMessageWindowRecord;
using messagewindowrecordwriter::WriteMessageWindowRecord;
using partstest::ToSJIS;

// The required functions: rate 0.5; the read colour sets red to 300 and
// blue to 7 and leaves green.
constexpr const char* kMessageWindowProgram = R"(
func message void
  arg int number
  arg int count
  arg string text
  Return
end
func message::detail::GetMessageSpeedRate float
  Push 0.5
  Return
end
func message::detail::GetReadMessageTextColor void
  arg ref int r
  arg ref int g
  arg ref int b
  PushLocalPage
  Push 0
  Ref 2
  Push 300
  Assign 1
  Pop
  PushLocalPage
  Push 4
  Ref 2
  Push 7
  Assign 1
  Pop
  Return
end
func Main void
Done:
  Jump Done
end
main Main
)";

// Records every event type in arrival order, so a test can check both which events reach the
// window's observers and how many times each one came.
struct SWindowEventLog : IEventObserver {
  std::vector<int32_t> types;
  void OnEvent(IEventSender*, const IEventArgs& args) override { types.push_back(args.GetEventType()); }
};

// Builds, for each test, a message window's setting: three mark pictures in the archive, a main EX
// tree holding the window's brightness multiply colour, an initialised message-skip store and a
// machine running kMessageWindowProgram, whose rate and read colour the window asks for.
class MessageWindowTest : public spritestest::CGTest {
protected:
  void SetUp() override {
    // The base set-up comes first because the archive it provides takes the mark pictures below.
    CGTest::SetUp();
    // "mark1" .. "mark3": the loop CG frames of the mark.
    for (int k = 1; k <= 3; ++k)
      archive->Put("mark" + std::to_string(k),
                   imagewriters::WriteQNT(spritestest::MakePicture(4, 4, spritestest::Marker), true, true));
    ASSERT_TRUE(mainexfile::CreateComponent());
    // The one EX setting (40, 80, 120) is what GetBrightnessColor returns and what the
    // background's multiply colour becomes at a brightness rate of 0.
    const auto ex = partstest::ReadEXText(ToSJIS("Ｅ＿メッセージウィンドウ\n*\t明るさ乗算色 = [40, 80, 120]\n"));
    ASSERT_TRUE(ex.IsNotNull());
    ASSERT_TRUE(mainexfile::GetMainEXReaderList()->AddBack(ex.Get()));
    mainexfile::SetEXReaderByID(0, mainexfile::GetMainEXReaderList().Get());
    ASSERT_TRUE(msgskip::CreateComponent());
    ASSERT_TRUE(msgskip::Init(10, ""));

    ainwriter::SProgram program;
    std::string error;
    ASSERT_TRUE(ainassembler::Assemble(kMessageWindowProgram, program, error)) << error;
    // The assembled program is written as code.ain into the fake host's game folder before the
    // machine is created and initialised with that same host.
    const ainwriter::Bytes bytes = ainwriter::WriteFile(program);
    std::ofstream(host.GameFolder() / "code.ain", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    ASSERT_TRUE(qeb43vm::CreateJaffaVM(0));
    ASSERT_TRUE(qeb43vm::GetJaffaVM()->Initialize(&host, &host)) << qeb43vm::GetJaffaVM()->GetLastReport();
  }
  // Undoes SetUp in reverse order, and empties the parts table before the machine and the stores
  // are released.
  void TearDown() override {
    registry.Clear();
    qeb43vm::ReleaseJaffaVM();
    msgskip::DestroyComponent();
    mainexfile::DestroyComponent();
    CGTest::TearDown();
  }

  // A later call with the same number reuses that number's component, so the looping tests either
  // give each case a new number or clear the table between cases.
  std::shared_ptr<CGUIComponent> MakeWindow(int32_t number = 1) {
    auto parts = registry.GetOrCreateComponent(number);
    parts->SetType(kPartsTypeMessageWindow, 1);
    return parts;
  }
  // The type check turns a wrong view into a failed expectation, but the cast below happens either
  // way.
  static CGUIMessageWindowView& ViewOf(CGUIComponent& parts) {
    EXPECT_EQ(parts.GetViewType(), kPartsTypeMessageWindow);
    return *static_cast<CGUIMessageWindowView*>(parts.GetView());
  }
  // Calls the view's Update directly with the elapsed milliseconds, so no component events are
  // raised here; the Created test calls the component's Update instead.
  void Update(CGUIComponent& parts, int32_t elapsed = 16) { ViewOf(parts).Update(elapsed, drawState, 0, 0); }
  // The kind of sprite in slot 1 of a sub-part, which shows which background or mark form the
  // rebuild chose.
  static int32_t SlotType(CGUIComponent& part) { return part.GetPartsView()->GetLLParts()->GetSpriteType(1); }
  // Only valid when the mark's slot holds a text sprite; the caller checks SlotType first.
  static CTextSprite& MarkText(CGUIComponent& parts) {
    return static_cast<CTextSprite&>(*ViewOf(parts).Mark().GetPartsView()->GetLLParts()->GetSlot(1).Get());
  }
  static std::vector<uint8_t> SaveOf(CGUIComponent& parts) {
    fileimage::CFileImageMaker saved;
    EXPECT_TRUE(ViewOf(parts).Save(saved));
    return saved.GetBytes();
  }

  glyphboxes::CGlyphBoxes boxes;
  glyphboxes::CUseGlyphBoxes useBoxes{boxes};
  testsupport::CTempSaveFolder saveFolder;
  fakevmhost::CFakeVMHost host;
  SSpriteContext context;
  // Declared after the sprite context it points to, so it is destroyed before that context.
  CPartsListTable registry{nullptr, &context};
  SPartsDrawState drawState;
};

// A new window saves as the writer's default record. Then a run of setters shows that only a value
// that really differs marks the model changed.
TEST_F(MessageWindowTest, AFreshWindowSavesItsDefaultsAndOnlyChangesMarkItChanged) {
  auto window = MakeWindow();
  CGUIMessageWindowView& view = ViewOf(*window);
  EXPECT_EQ(view.GetSpriteType(1), 10);
  EXPECT_EQ(SaveOf(*window), WriteMessageWindowRecord(kPartsDataVersion, SMessageWindowRecord{}));
  EXPECT_EQ(view.GetBrightnessColor(0), 40);
  EXPECT_EQ(view.GetBrightnessColor(2), 120);
  EXPECT_TRUE(view.GetTextSprite()->GetTagProcessing());
  Update(*window);
  CGUIMessageWindowModel& model = view.Model();
  // The update applied the pending changes and cleared the flag; each case below also clears it
  // before its edit.
  ASSERT_FALSE(model.IsChanged());

  struct SChangeCase {
    const char* what;
    void (*change)(CGUIMessageWindowModel&);
    bool changed;
  };
  const SChangeCase cases[] = {
      {"same activity", [](CGUIMessageWindowModel& m) { m.SetActive(false); }, false},
      {"same text area", [](CGUIMessageWindowModel& m) { m.SetTextArea(10, 15, 0, 0); }, false},
      {"same property, colour clamped", [](CGUIMessageWindowModel& m) {
         // The red 300 and blue 999 clamp to 255 and the -4 clamps to 0. These are the stored
         // values already, so nothing changes, while the edge colour (0, 1, 0) below does.
         m.SetTextProperty(0, 26, 300, 255, 999, 0.0f, 0.0f, -4, 0, 0);
       }, false},
      {"same spacing", [](CGUIMessageWindowModel& m) { m.SetSpacing(0, 3); }, false},
      {"a frame threshold", [](CGUIMessageWindowModel& m) { m.SetFlatFrameThreshold(12); }, false},
      {"another line spacing", [](CGUIMessageWindowModel& m) { m.SetSpacing(0, 4); }, true},
      {"a loop count", [](CGUIMessageWindowModel& m) { m.SetKeyWaitMarkLoopCG("", 0, 1, 0); }, true},
      {"an edge colour", [](CGUIMessageWindowModel& m) {
         m.SetTextProperty(0, 26, 255, 255, 255, 0.0f, 0.0f, 0, 1, 0);
       }, true},
  };
  for (const SChangeCase& c : cases) {
    model.SetChanged(false);
    c.change(model);
    EXPECT_EQ(model.IsChanged(), c.changed) << c.what;
  }
}

// With no flat and no CG the background is a 1024 x 256 construction. Origin mode 5 moves
// everything by half the size (-512, -128) and mode 9 by the whole size. Modes 0 and 1 do not move
// it.
TEST_F(MessageWindowTest, SizesAndOriginOffsetsPlaceTheSubParts) {
  struct SSizeCase {
    const char* what;
    std::string flat, cg;
    int32_t originMode;
    int32_t width, height;
    int32_t backgroundType;
    float dx, dy;
  };
  const SSizeCase cases[] = {
      {"plain, mode 1", "", "", 1, 1024, 256, kSpriteTypeConstruction, 0, 0},
      {"plain, mode 5", "", "", 5, 1024, 256, kSpriteTypeConstruction, -512, -128},
      {"plain, mode 9", "", "", 9, 1024, 256, kSpriteTypeConstruction, -1024, -256},
      {"plain, mode 0", "", "", 0, 1024, 256, kSpriteTypeConstruction, 0, 0},
      {"unloadable flat", "noflat", "", 9, 0, 0, kSpriteTypeConstruction, 0, 0},
      {"unloadable CG", "", "missing", 5, 0, 0, kSpriteTypeConstruction, 0, 0},
      {"a CG", "", "plain", 5, 100, 50, kSpriteTypeCG, -50, -25},
  };
  // Each case gets its own number, since this loop does not clear the table.
  int32_t number = 1;
  for (const SSizeCase& c : cases) {
    auto window = MakeWindow(number++);
    CGUIMessageWindowView& view = ViewOf(*window);
    view.Model().SetFlatName(c.flat);
    view.Model().SetCGName(c.cg);
    view.Model().SetKeyWaitMarkPos(30, 40, 2);
    window->Model().originMode = uint8_t(c.originMode);
    Update(*window);
    EXPECT_EQ(view.GetWidth(1), c.width) << c.what;
    EXPECT_EQ(view.GetHeight(1), c.height) << c.what;
    EXPECT_EQ(SlotType(view.Background()), c.backgroundType) << c.what;
    EXPECT_EQ(view.Background().Model().x, c.dx) << c.what;
    EXPECT_EQ(view.Background().Model().y, c.dy) << c.what;
    // The mark stands at its own position (30, 40) plus the window's origin offset, and its z is
    // taken as it is.
    EXPECT_EQ(view.Mark().Model().x, 30 + c.dx) << c.what;
    EXPECT_EQ(view.Mark().Model().y, 40 + c.dy) << c.what;
    EXPECT_EQ(view.Mark().Model().z, 2) << c.what;
  }
}

// In a text area at (10, 15) of 800 x 200, position 5 puts the text part at the centre: 10 + 400
// and 15 + 100. Position 3 puts it at (810, 15) and position 7 at (10, 215). The origin offset is
// added on top.
TEST_F(MessageWindowTest, TheTextGoesToThePointOfTheAreaNamedByTheTextPosition) {
  struct SPlaceCase {
    int32_t position;
    int32_t originMode;
    float x, y;
    int32_t spritePosition;
  };
  const SPlaceCase cases[] = {
      {5, 1, 410, 115, 8},    {3, 1, 810, 15, 9},     {7, 1, 10, 215, 7},
      {9, 1, 810, 215, 9},    {1, 1, 10, 15, 7},      {5, 5, 410 - 512, 115 - 128, 8},
  };
  for (const SPlaceCase& c : cases) {
    auto window = MakeWindow();
    CGUIMessageWindowView& view = ViewOf(*window);
    view.Model().SetTextArea(10, 15, 800, 200);
    view.Model().SetTextPosition(uint8_t(c.position));
    window->Model().originMode = uint8_t(c.originMode);
    Update(*window);
    EXPECT_EQ(view.TextPart().Model().x, c.x) << c.position;
    EXPECT_EQ(view.TextPart().Model().y, c.y) << c.position;
    // The text part's own origin mode takes the text position, while the sprite gets the value the
    // table lists for it.
    EXPECT_EQ(view.TextPart().Model().originMode, c.position);
    EXPECT_EQ(view.GetTextSprite()->GetTextPosition(), c.spritePosition) << c.position;
    registry.Clear();
  }

  // Odd sizes: the half is a float and the sum is floored, also below 0.
  auto window = MakeWindow();
  CGUIMessageWindowView& view = ViewOf(*window);
  view.Model().SetTextArea(10, 15, 801, 201);
  view.Model().SetTextPosition(5);
  window->Model().originMode = 5;
  Update(*window);
  EXPECT_EQ(view.TextPart().Model().x, -102.0f);
  EXPECT_EQ(view.TextPart().Model().y, -13.0f);
  // Position 0: the text part stays where it was and the sprite keeps its
  // text position.
  view.Model().SetTextPosition(0);
  // Mode 1 would now give no offset, so an unchanged x of -102 shows that position 0 skips the
  // placement altogether.
  window->Model().originMode = 1;
  Update(*window);
  EXPECT_EQ(view.TextPart().Model().x, -102.0f);
  EXPECT_EQ(view.GetTextSprite()->GetTextPosition(), 8);
  EXPECT_EQ(view.TextPart().Model().originMode, 0);
}

// The model's char speed of 23 is scaled by the script's 0.5 and truncated to 11. Once the message
// counts as read, the sprite takes the script's read colour, laid over the model's own colour
// channel by channel.
TEST_F(MessageWindowTest, TheScriptGivesTheRateAndTheReadColour) {
  auto window = MakeWindow();
  CGUIMessageWindowView& view = ViewOf(*window);
  view.Model().SetTextProperty(0, 26, 10, 20, 30, 0.0f, 0.0f, 0, 0, 0);
  Update(*window);
  CTextSprite& text = *view.GetTextSprite();
  EXPECT_EQ(text.GetCharTime(), 11) << "23 x 0.5, truncated";
  EXPECT_EQ(text.GetTextDecoration().property.color.r, 10);
  EXPECT_EQ(text.GetTextDecoration().property.color.g, 20);
  EXPECT_EQ(text.GetTextDecoration().lineSpacing, 3);

  // Message number 3 is marked read in the store before SetMessage, which is where the read
  // judgement is made.
  msgskip::GetMsgSkip()->MarkRead(3);
  view.SetMessage("read", 3, "", 0, 0);
  ASSERT_TRUE(view.Model().IsAlreadyRead());
  Update(*window);
  const textsurface::CTextSurfaceProperty& read = text.GetTextDecoration().property;
  EXPECT_EQ(read.color.r, 255) << "the script's 300, clamped";
  EXPECT_EQ(read.color.g, 20) << "a channel the script left alone";
  EXPECT_EQ(read.color.b, 7);
  EXPECT_EQ(read.color.a, 255);
  EXPECT_EQ(view.Model().GetTextProperty().color.r, 10) << "the model keeps its own colour";
}

// At brightness rate 1 an active window's background multiply colour is white and an inactive
// one's is its inactive colour clamped to 0..255. At rate 0 both become the EX colour (40, 80,
// 120). At 0.5 each channel lies halfway: 255 + (40 - 255) x 0.5 = 147.5 gives 147. The alpha is
// 255 times the alpha rate, 127 at 0.5 and clamped to 255 at 2.0.
TEST_F(MessageWindowTest, TheDrawingStateTintsTheBackground) {
  struct STintCase {
    const char* what;
    bool active;
    int32_t inactive[3];
    float brightness, alpha;
    int32_t multiply[3];
    int32_t backgroundAlpha;
  };
  const STintCase cases[] = {
      {"active, no effect", true, {1, 2, 3}, 1.0f, 1.0f, {255, 255, 255}, 255},
      {"active, full effect", true, {1, 2, 3}, 0.0f, 1.0f, {40, 80, 120}, 255},
      {"active, half effect", true, {1, 2, 3}, 0.5f, 0.5f, {147, 167, 187}, 127},
      {"inactive, clamped", false, {300, -5, 128}, 1.0f, 0.0f, {255, 0, 128}, 0},
      {"inactive, full effect", false, {300, -5, 128}, 0.0f, 2.0f, {40, 80, 120}, 255},
  };
  for (const STintCase& c : cases) {
    auto window = MakeWindow();
    CGUIMessageWindowView& view = ViewOf(*window);
    view.Model().SetActive(c.active);
    view.Model().SetInactiveMultiplyColor(c.inactive[0], c.inactive[1], c.inactive[2]);
    drawState.windowBrightnessRate = c.brightness;
    drawState.windowAlphaRate = c.alpha;
    Update(*window);
    const CGUIModel& background = view.Background().Model();
    for (int i = 0; i < 3; ++i)
      EXPECT_EQ(background.multiplyColor[i], c.multiply[i]) << c.what << " channel " << i;
    EXPECT_EQ(background.alpha, c.backgroundAlpha) << c.what;
    EXPECT_EQ(view.Model().GetInactiveRed(), c.inactive[0]) << "stored unclamped";
    registry.Clear();
  }

  // A hidden window leaves tint and places for that frame.
  auto window = MakeWindow();
  CGUIMessageWindowView& view = ViewOf(*window);
  // The first update tints with the full EX colour (red 40) and places the background at mode 1's
  // offset, x 0.
  drawState.windowBrightnessRate = 0.0f;
  drawState.windowAlphaRate = 1.0f;
  Update(*window);
  window->Model().originMode = 5;
  drawState.windowBrightnessRate = 1.0f;
  // With shown at 0 the new brightness and mode 5 are not applied, and red stays 40 and x stays 0
  // until the next shown update.
  drawState.shown = 0;
  Update(*window);
  EXPECT_EQ(view.Background().Model().multiplyColor[0], 40);
  EXPECT_EQ(view.Background().Model().x, 0.0f);
  drawState.shown = 1;
  Update(*window);
  EXPECT_EQ(view.Background().Model().multiplyColor[0], 255);
  EXPECT_EQ(view.Background().Model().x, -512.0f);
}

// The store marks message 3 read and records the position 50 under tag 2 for "scene". Each step's
// SetMessage judges the read state anew against that store.
TEST_F(MessageWindowTest, TheReadJudgementFollowsTheStore) {
  msgskip::GetMsgSkip()->MarkRead(3);
  msgskip::GetMsgSkip()->SetReadPosition("scene", 2, 50);
  CGUIMessageWindowModel model;
  struct SReadCase {
    const char* text;
    int32_t number;
    const char* scenario;
    int32_t tag, position;
    bool read;
  };
  const SReadCase steps[] = {
      {"a", 3, "", 0, 0, true},
      {"a", 3, "scene", 9, 0, true},  // the same message: nothing happens
      {"b", 0, "", 0, 0, true},       // neither a number nor a name: kept
      {"c", 4, "", 0, 0, false},
      {"d", -1, "", 0, 0, false},
      {"e", -1, "scene", 2, 50, true},
      {"f", -1, "scene", 2, 51, false},
      {"g", -1, "scene", 3, 10, false},  // another tag, even below the record
      {"h", 3, "other", 2, 0, false},    // a name decides after the number
  };
  for (const SReadCase& s : steps) {
    model.SetMessage(s.text, s.number, s.scenario, s.tag, s.position);
    EXPECT_EQ(model.IsAlreadyRead(), s.read) << s.text << " " << s.scenario;
    EXPECT_EQ(model.GetText(), s.text);
  }
  // Without an initialised store nothing is read.
  ASSERT_TRUE(msgskip::CreateComponent());
  model.SetMessage("i", 3, "", 0, 0);
  EXPECT_FALSE(model.IsAlreadyRead());
}

// SetMessage only marks the model changed. The sprite takes the new text at the next update and
// reveals it over the elapsed time, so 15 ms leave "abc" unfinished and 1000 ms finish it.
TEST_F(MessageWindowTest, ANewMessageRevealsFromTheStartAndRebuildShowsItWhole) {
  auto window = MakeWindow();
  CGUIMessageWindowView& view = ViewOf(*window);
  view.SetMessage("abc", 1, "", 0, 0);
  EXPECT_FALSE(view.IsTextDisplayFinished()) << "changes not applied yet";
  Update(*window, 0);
  CTextSprite& text = *view.GetTextSprite();
  EXPECT_EQ(text.GetText(), "abc");
  EXPECT_FALSE(view.IsTextDisplayFinished());
  Update(*window, 15);
  EXPECT_EQ(text.GetElapsed(), 15);

  // The same text and number: nothing, whatever the scenario says.
  view.SetMessage("abc", 1, "scene", 1, 99);
  EXPECT_FALSE(view.Model().IsChanged());
  EXPECT_EQ(text.GetElapsed(), 15);
  EXPECT_EQ(text.GetText(), "abc");
  // The same text under another number starts again.
  view.SetMessage("abc", 2, "", 0, 0);
  EXPECT_TRUE(view.Model().IsChanged());
  EXPECT_EQ(text.GetElapsed(), 0);
  EXPECT_EQ(text.GetText(), "");
  Update(*window, 0);
  EXPECT_EQ(text.GetText(), "abc");
  EXPECT_FALSE(view.IsTextDisplayFinished());
  Update(*window, 1000);
  EXPECT_TRUE(view.IsTextDisplayFinished()) << "every character whole";

  view.SetMessage("xyz", 2, "", 0, 0);
  // Rebuild applies the pending message straight away, clears the changed flag and shows the whole
  // text without any elapsed time.
  view.Rebuild();
  EXPECT_FALSE(view.Model().IsChanged());
  EXPECT_EQ(text.GetText(), "xyz");
  EXPECT_TRUE(view.IsTextDisplayFinished());
}

// The mark uses a text "▼" of size 24 with an edge of 1 when there is no name or the named CG is
// missing. A loadable name gives a CG, and a loop count makes a loop CG even when its frames are
// missing. Each mark stays hidden until it is asked to show.
TEST_F(MessageWindowTest, TheMarkFallsBackFromFlatToLoopCGToCGToATriangle) {
  struct SMarkCase {
    const char* what;
    std::string cg;
    int32_t start, count, time;
    int32_t type;
  };
  const SMarkCase cases[] = {
      {"nothing", "", 0, 0, 0, kSpriteTypeText},
      {"a missing CG", "none", 0, 0, 0, kSpriteTypeText},
      {"a CG", "abc", 0, 0, 0, kSpriteTypeCG},
      {"a loop", "mark%d", 1, 3, 100, kSpriteTypeLoopCG},
      {"a loop of missing CGs", "none%d", 0, 0, 100, kSpriteTypeLoopCG},
  };
  for (const SMarkCase& c : cases) {
    auto window = MakeWindow();
    CGUIMessageWindowView& view = ViewOf(*window);
    view.Model().SetKeyWaitMarkLoopCG(c.cg, c.start, c.count, c.time);
    Update(*window);
    ASSERT_EQ(SlotType(view.Mark()), c.type) << c.what;
    EXPECT_FALSE(view.Mark().Model().shown) << c.what;
    if (c.type == kSpriteTypeText) {
      EXPECT_EQ(MarkText(*window).GetText(), ToSJIS("▼"));
      EXPECT_EQ(MarkText(*window).GetTextDecoration().property.fontSize, 24);
      EXPECT_EQ(MarkText(*window).GetTextDecoration().property.edgeWidth, 1.0f);
    }
    registry.Clear();
  }
  auto window = MakeWindow();
  CGUIMessageWindowView& view = ViewOf(*window);
  // Start 1, count 3 and 100 ms name mark1 to mark3, which SetUp put in the archive, so the loop
  // holds three frames.
  view.Model().SetKeyWaitMarkLoopCG("mark%d", 1, 3, 100);
  view.Model().SetKeyWaitMarkShow(true);
  Update(*window);
  auto& loop = static_cast<CLoopCGSprite&>(*view.Mark().GetPartsView()->GetLLParts()->GetSlot(1).Get());
  EXPECT_EQ(loop.GetFrames().size(), 3u);
  EXPECT_EQ(loop.GetMilliseconds(), 100);
  EXPECT_TRUE(view.Mark().Model().shown);
}

// Two component updates raise Created only once. Of six events injected into the sub-parts, only
// the click, Changed and Fixed reach the window's observers.
TEST_F(MessageWindowTest, CreatedOnceAndNeverAfterALoadAndTheMaskedEventsStop) {
  auto window = MakeWindow();
  SWindowEventLog log;
  window->AddObserver(&log);
  window->Update(16, 16, drawState, 0, 0);
  window->Update(16, 16, drawState, 0, 0);
  EXPECT_EQ(log.types, (std::vector<int32_t>{kEventCreated}));
  log.types.clear();
  CGUIMessageWindowView& view = ViewOf(*window);
  auto inject = [&](CGUIComponent& part, const IEventArgs& args) {
    part.GetPartsView()->GetController()->Subject().Notify(args);
  };
  inject(view.Background(), SMouseClickEventArgs(5, 5, 1));
  inject(view.TextPart(), SScrollEventArgs(1, 2));
  inject(view.Mark(), SChangedEventArgs());
  inject(view.Mark(), SChangedFlgEventArgs(true));
  inject(view.Background(), SSelectedEventArgs(3));
  inject(view.Background(), SFixedEventArgs());
  EXPECT_EQ(log.types, (std::vector<int32_t>{kEventMouseClick, kEventChanged, kEventFixed}));
  window->RemoveObserver(&log);

  // A window loaded through the tree and one read from EX stay silent.
  fileimage::CFileImageMaker saved;
  ASSERT_TRUE(window->Save(saved));
  auto loaded = registry.GetOrCreateComponent(2);
  fileimage::CFileImageAnalyser reader(saved.GetData(), saved.GetSize());
  ASSERT_TRUE(loaded->Load(kPartsDataVersion, reader));
  std::string dump = "P\r\n";
  ASSERT_TRUE(window->DumpText("*\t", dump, [](int32_t) { return std::string(); }));
  const auto tree = partstest::ReadEXText(dump);
  ASSERT_TRUE(tree.IsNotNull());
  auto read = registry.GetOrCreateComponent(3);
  ASSERT_TRUE(read->ReadEX(kPartsDataVersion, 4, common::CEXTreeReader(tree->GetNode("P")),
                           [](const std::string&) { return 0; }));
  // Neither window raises Created at its first update, and both come back as message windows.
  for (auto* parts : {loaded.get(), read.get()}) {
    SWindowEventLog silent;
    parts->AddObserver(&silent);
    parts->Update(16, 16, drawState, 0, 0);
    EXPECT_TRUE(silent.types.empty());
    EXPECT_EQ(parts->GetViewType(), kPartsTypeMessageWindow);
    parts->RemoveObserver(&silent);
  }
}

// One record is written in the old form (version 38) and in the current form (39), and each is
// loaded into a window whose mark was set to show.
TEST_F(MessageWindowTest, RecordsOfBothVersionsLoadAndShortOnesLeaveTheSubParts) {
  SMessageWindowRecord record;
  record.active = 1;
  record.inactiveColour[0] = 300;
  record.cgName = "plain";
  record.markCGName = "mark%d";
  record.markLoopStart = 1;
  record.markLoopCount = 3;
  record.markLoopTime = 50;
  record.markPos[2] = 4;
  record.text = "hello";
  record.textArea[2] = 600;
  // Either form loads the text position as 5.
  record.textPosition = 0x105;  // the low byte counts in the old form
  record.fontColour[0] = 200;
  record.fontColour[2] = 10;
  // A stored 2 loads as not read.
  record.alreadyRead = 2;  // only 1 is true
  record.messageNumber = 7;
  for (int32_t version : {38, 39}) {
    auto window = MakeWindow();
    CGUIMessageWindowView& view = ViewOf(*window);
    // Set before the load so the test can see that the load resets it.
    view.Model().SetKeyWaitMarkShow(true);
    const std::vector<uint8_t> bytes = WriteMessageWindowRecord(version, record);
    fileimage::CFileImageAnalyser reader(bytes.data(), bytes.size());
    ASSERT_TRUE(view.Load(version, reader)) << version;
    EXPECT_TRUE(reader.IsAtEnd()) << version;
    const CGUIMessageWindowModel& model = view.Model();
    EXPECT_TRUE(model.IsActive());
    EXPECT_EQ(model.GetInactiveRed(), 300);
    EXPECT_EQ(model.GetTextPosition(), 5) << version;
    EXPECT_EQ(model.GetTextProperty().color.r, 200);
    EXPECT_EQ(model.GetTextProperty().color.b, 10);
    EXPECT_FALSE(model.IsAlreadyRead());
    EXPECT_EQ(model.GetMessageNumber(), 7);
    // The load turns the mark's display off, whatever it was before.
    EXPECT_FALSE(model.IsKeyWaitMarkShown());
    // Rebuilt at once, the text whole.
    EXPECT_FALSE(model.IsChanged());
    EXPECT_EQ(SlotType(view.Background()), kSpriteTypeCG);
    EXPECT_EQ(SlotType(view.Mark()), kSpriteTypeLoopCG);
    EXPECT_EQ(view.GetTextSprite()->GetText(), "hello");
    EXPECT_TRUE(view.IsTextDisplayFinished());
    // Saved in the current form: the font colour blue first.
    SMessageWindowRecord expected = record;
    expected.textPosition = 5;
    expected.alreadyRead = 0;
    EXPECT_EQ(SaveOf(*window), WriteMessageWindowRecord(kPartsDataVersion, expected)) << version;
    registry.Clear();
  }

  // Cut anywhere: false, and the sub-parts are not rebuilt.
  const std::vector<uint8_t> bytes = WriteMessageWindowRecord(kPartsDataVersion, record);
  // Cuts at the start, within the first fields, part way in and one byte short of the end.
  for (size_t cut : {size_t(0), size_t(1), size_t(20), bytes.size() - 1}) {
    auto window = MakeWindow();
    CGUIMessageWindowView& view = ViewOf(*window);
    fileimage::CFileImageAnalyser reader(bytes.data(), cut);
    // A failed load leaves the text sprite empty and builds no loop CG mark, though the full
    // record would give one.
    EXPECT_FALSE(view.Load(kPartsDataVersion, reader)) << cut;
    EXPECT_EQ(view.GetTextSprite()->GetText(), "") << cut;
    EXPECT_NE(SlotType(view.Mark()), kSpriteTypeLoopCG) << cut;
    registry.Clear();
  }
}

// The dump lists every field in a fixed order. Texts are quoted with \" and \n escapes, floats
// have six decimals, and the default char speed 23 and line spacing 3 appear as stored.
TEST_F(MessageWindowTest, TheDumpReadsBackAndMissingKeysGiveTheirEXDefaults) {
  auto window = MakeWindow();
  CGUIMessageWindowModel& model = ViewOf(*window).Model();
  model.SetActive(true);
  model.SetInactiveMultiplyColor(1, 2, 3);
  model.SetCGName("plain");
  model.SetKeyWaitMarkLoopCG("mark%d", 1, 3, 50);
  model.SetKeyWaitMarkFlatName("f\"lat");
  model.SetKeyWaitMarkPos(5, 6, 7);
  model.SetMessage("line\n2", 9, "", 0, 0);
  model.SetTextArea(1, 2, 3, 4);
  model.SetTextPosition(5);
  model.SetTextProperty(1, 20, 10, 20, 30, 0.5f, 2.0f, 4, 5, 6);
  std::string dump;
  ASSERT_TRUE(ViewOf(*window).Dump("*\t", dump, [](int32_t) { return std::string(); }));
  EXPECT_EQ(dump, ToSJIS("*\tアクティブ = 1\r\n"
                         "*\t非アクティブ時の乗算カラー = [1, 2, 3]\r\n"
                         "*\tＣＧ名 = \"plain\"\r\n"
                         "*\tフラット名 = \"\"\r\n"
                         "*\tキー待ちマーク\r\n"
                         "*\t*\tＣＧ名 = \"mark%d\"\r\n"
                         "*\t*\tフラット名 = \"f\\\"lat\"\r\n"
                         "*\t*\tループＣＧ開始番号 = 1\r\n"
                         "*\t*\tループＣＧ枚数 = 3\r\n"
                         "*\t*\tループＣＧ切り替え時間 = 50\r\n"
                         "*\t*\t座標 = [5, 6, 7]\r\n"
                         "*\tテキスト = \"line\\n2\"\r\n"
                         "*\tテキストエリア = [1, 2, 3, 4]\r\n"
                         "*\tテキスト位置 = 5\r\n"
                         "*\tフォントタイプ = 1\r\n"
                         "*\tフォントサイズ = 20\r\n"
                         "*\tフォント色 = [10, 20, 30]\r\n"
                         "*\tフォント太さ = 0.500000\r\n"
                         "*\tフォント縁取り = 2.000000\r\n"
                         "*\tフォント縁取り色 = [4, 5, 6]\r\n"
                         "*\t字速度 = 23\r\n"
                         "*\t文字間隔 = 0\r\n"
                         "*\t行間隔 = 3\r\n"
                         "*\t既読判定 = 0\r\n"
                         "*\tメッセージ番号 = 9\r\n"));
  const auto tree = partstest::ReadEXText("W\r\n" + dump);
  ASSERT_TRUE(tree.IsNotNull());
  auto read = MakeWindow(2);
  ViewOf(*read).Model().SetKeyWaitMarkShow(true);
  // Reading the dump back must give a window whose save matches the original byte for byte. It
  // must also hide the mark set to show above and show the text whole.
  ASSERT_TRUE(ViewOf(*read).ReadEX(kPartsDataVersion, 4, common::CEXTreeReader(tree->GetNode("W")), {}));
  EXPECT_EQ(SaveOf(*read), SaveOf(*window));
  EXPECT_FALSE(ViewOf(*read).Model().IsKeyWaitMarkShown());
  EXPECT_TRUE(ViewOf(*read).IsTextDisplayFinished());

  // Only a text: every other key takes its EX default, the mark is reset.
  const auto bare = partstest::ReadEXText(ToSJIS("W\r\n*\tテキスト = \"t\"\r\n"));
  ASSERT_TRUE(bare.IsNotNull());
  // Read into the same window, so any field the bare text leaves out must be reset to its EX
  // default rather than kept from the earlier read.
  ASSERT_TRUE(ViewOf(*read).ReadEX(kPartsDataVersion, 4, common::CEXTreeReader(bare->GetNode("W")), {}));
  const CGUIMessageWindowModel& readModel = ViewOf(*read).Model();
  EXPECT_EQ(readModel.GetTextPosition(), 0);
  // A missing message number reads as -1, not 0.
  EXPECT_EQ(readModel.GetMessageNumber(), -1);
  EXPECT_EQ(readModel.GetInactiveGreen(), 0);
  EXPECT_EQ(readModel.GetCharSpeed(), 0);
  EXPECT_EQ(readModel.GetLineSpacing(), 0);
  EXPECT_EQ(readModel.GetKeyWaitMarkCGName(), "");
  EXPECT_EQ(readModel.GetKeyWaitMarkFlatName(), "");
  EXPECT_EQ(readModel.GetKeyWaitMarkLoopCount(), 0);
  EXPECT_EQ(readModel.GetKeyWaitMarkZ(), 0);
  EXPECT_EQ(readModel.GetTextArea().size.width, 0);
  EXPECT_EQ(readModel.GetTextProperty().fontSize, 0);
  // The alpha stays 255 while the missing colour channels read as 0.
  EXPECT_EQ(readModel.GetTextProperty().color.a, 255);
}

}  // namespace

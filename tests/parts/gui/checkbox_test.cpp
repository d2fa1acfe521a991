// The check box on a parts tree: the box and label driven by injected mouse
// and key events on the box's input subject, the toggle and its events as
// the script sees them, the disabled look, button mode, the size with a
// label, the image names, and the record, dump and EX reading.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "base/fileimage.h"
#include "exdata/exreaderwrappers.h"
#include "parts/construction/constructionsprite.h"
#include "parts/core/component.h"
#include "parts/core/controller.h"
#include "parts/core/messagelist.h"
#include "parts/core/partsview.h"
#include "parts/core/spritecontext.h"
#include "parts/gui/checkbox.h"
#include "parts/gui/widgetfaces.h"
#include "parts/sprites/textsprite.h"
#include "tests/media/cg/cgtestsupport.h"
#include "tests/parts/core/fakeinput.h"
#include "tests/parts/partstest.h"
#include "tests/support/partsscreen.h"
#include "tests/support/widgetrecordwriter.h"

namespace {

using namespace partsengine;
using partstest::ToSJIS;

// What the script hears from the parts: "number:Name", with the flag of a
// ChangedFlg.
class CScriptLog final : public IEventObserver {
public:
  // Events whose type is in ignored are dropped before any formatting, so a test can silence hover
  // events that would otherwise arrive on every update.
  void OnEvent(IEventSender* sender, const IEventArgs& args) override {
    const int32_t type = args.GetEventType();
    if (ignored.count(type))
      return;
    SEventSource source;
    // A null sender, or one that reports no source, puts "?" where the component number would go.
    std::string text = sender && sender->GetEventSource(source) ? std::to_string(source.number) : "?";
    text += ":" + *GetEventName(type);
    if (type == kEventChangedFlg)
      text += static_cast<const SChangedFlgEventArgs&>(args).flag ? "(1)" : "(0)";
    events.push_back(text);
  }
  // Swapping with an empty vector hands back everything logged since the previous call and leaves
  // the log empty, so each expectation sees only its own stretch of events.
  std::vector<std::string> Take() {
    std::vector<std::string> taken;
    taken.swap(events);
    return taken;
  }
  std::vector<std::string> events;
  // Tests change this set mid-test to start or stop hearing a kind of event without re-registering
  // the observer.
  std::set<int32_t> ignored;
};

class CheckBoxTest : public testing::Test {
protected:
  // The registry hands back the component for a number, creating it on first use; a fresh number
  // is needed for a fresh box, since a repeated number returns the one already made.
  std::shared_ptr<CGUIComponent> MakeCheckBox(int32_t number = 1) {
    auto parts = registry.GetOrCreateComponent(number);
    parts->SetType(kPartsTypeCheckBox, 1);
    return parts;
  }
  // The type check is only an expectation, so it reports a mismatch while the static_cast still
  // goes ahead; callers make their components through MakeCheckBox first.
  static CGUICheckBoxView& ViewOf(CGUIComponent& parts) {
    EXPECT_EQ(parts.GetViewType(), kPartsTypeCheckBox);
    return *static_cast<CGUICheckBoxView*>(parts.GetView());
  }
  // Every update shares the one fixture draw state, so anything it carries persists from call to
  // call.
  void Update(CGUIComponent& parts) { ViewOf(parts).Update(16, drawState, 0, 0); }
  // Events go to the subject of the box's own controller, the path input would take, rather than
  // straight to the component's observers; what the script sees is therefore what the box passes
  // on.
  static void Inject(CGUIComponent& parts, const IEventArgs& args) {
    ViewOf(parts).Box().GetPartsView()->GetController()->Subject().Notify(args);
  }
  // Expects the state to be drawn by a construction sprite and returns its steps, which the look
  // tests count and inspect one by one.
  static std::vector<CConstructionProcess> BoxSteps(CGUIComponent& parts, int32_t state) {
    CGUIPartsView& box = *ViewOf(parts).Box().GetPartsView();
    EXPECT_EQ(box.GetSpriteType(state), kSpriteTypeConstruction);
    return GetConstructionSprite(box, state)->GetSteps().Steps();
  }
  // Read back through the box's low-level parts: the tests take 1 as normal, 2 as under the cursor
  // and 3 as held down.
  static int32_t BoxState(CGUIComponent& parts) {
    return ViewOf(parts).Box().GetPartsView()->GetLLParts()->GetCurrentState();
  }

  testsupport::CPartsScreen screen{640, 480};
  SSpriteContext context;
  // Members initialise in declaration order, so context already exists when its address is handed
  // to the registry here.
  CPartsListTable registry{nullptr, &context};
  SPartsDrawState drawState;
};

TEST_F(CheckBoxTest, AReleaseOverTheBoxTogglesAfterPassingTheReleaseOn) {
  auto parts = MakeCheckBox();
  CGUICheckBoxView& view = ViewOf(*parts);
  Update(*parts);
  CScriptLog script;
  // Hover events are muted only until the key is held, so the first Take lists the enter and the
  // key events alone.
  script.ignored = {kEventMouseOnCursor};
  parts->AddObserver(&script);

  // The hover alone changes nothing visible; the state moves to 2 only on the following update.
  Inject(*parts, SMouseOnCursorEventArgs(3, 3, 0));
  Update(*parts);
  EXPECT_EQ(BoxState(*parts), 2);
  // Pressing needs no update: the box is in state 3 straight after the key goes down.
  Inject(*parts, SKeyDownEventArgs(1));
  EXPECT_TRUE(view.IsPressed());
  EXPECT_EQ(BoxState(*parts), 3);
  // Held: the hover's MouseOnCursor stays back and the box stays down.
  script.ignored.clear();
  Update(*parts);
  EXPECT_EQ(BoxState(*parts), 3);
  Inject(*parts, SKeyUpEventArgs(1));
  EXPECT_FALSE(view.IsPressed());
  EXPECT_TRUE(view.IsChecked());
  // ChangedFlg(1) comes last, after the KeyUp has been passed on to the script.
  EXPECT_EQ(script.Take(), (std::vector<std::string>{"1:MouseEnter", "1:KeyDown", "1:KeyUp", "1:ChangedFlg(1)"}));
  // The model was marked: the next update draws the checked look (the
  // check mark's lines after the face).
  EXPECT_EQ(BoxSteps(*parts, 1).size(), 9u);
  Update(*parts);
  EXPECT_GT(BoxSteps(*parts, 1).size(), 9u);

  // Released, the hover's MouseOnCursor goes on again.  Another key, or a
  // release away from the box, toggles nothing.
  Inject(*parts, SKeyUpEventArgs(2));
  // Leaving puts the box back to state 1 after the update; a later key-1 release then finds no
  // press over the box and leaves it checked.
  Inject(*parts, SMouseLeaveEventArgs(3, 3));
  Update(*parts);
  EXPECT_EQ(BoxState(*parts), 1);
  Inject(*parts, SKeyUpEventArgs(1));
  EXPECT_TRUE(view.IsChecked());
  // The MouseOnCursor comes from the update right after the release, while the cursor was still
  // over the box.
  EXPECT_EQ(script.Take(),
            (std::vector<std::string>{"1:MouseOnCursor", "1:KeyUp", "1:MouseLeave", "1:KeyUp"}));
  // script is destroyed before parts, so it is taken off the observer list first.
  parts->RemoveObserver(&script);
}

TEST_F(CheckBoxTest, ADisabledBoxIgnoresSetCheckedAndSwallowsClicksButFollowsTheMouse) {
  auto parts = MakeCheckBox();
  CGUICheckBoxView& view = ViewOf(*parts);
  // Disabling before the first update makes that update build the disabled look.
  view.Model().SetEnabled(false);
  Update(*parts);
  CScriptLog script;
  script.ignored = {kEventMouseOnCursor, kEventMouseEnter};
  parts->AddObserver(&script);
  // While disabled, SetChecked is ignored and the state stays false.
  view.SetChecked(true);
  EXPECT_FALSE(view.IsChecked());
  Inject(*parts, SMouseOnCursorEventArgs(1, 1, 0));
  Update(*parts);
  // The click never reaches the script; only the key events below do, and no ChangedFlg follows.
  Inject(*parts, SMouseClickEventArgs(1, 1, 1));
  Inject(*parts, SKeyDownEventArgs(1));
  // The disabled box still shows the press visually even though it will not toggle.
  EXPECT_EQ(BoxState(*parts), 3);
  Inject(*parts, SKeyUpEventArgs(1));
  EXPECT_FALSE(view.IsChecked());
  EXPECT_EQ(script.Take(), (std::vector<std::string>{"1:KeyDown", "1:KeyUp"}));
  // The disabled look fills all three states with the disabled face; the
  // down state's (empty) text moves by one, at text position 4 in 16 x 16.
  for (int32_t state = 1; state <= 3; ++state) {
    const std::vector<CConstructionProcess> steps = BoxSteps(*parts, state);
    ASSERT_EQ(steps.size(), 9u) << state;
    // Step 1 is the gradient; all three states share the disabled face's colour of 240.
    EXPECT_EQ(steps[1].Color1[0], 240) << state;
    const int32_t shift = state == 3 ? 1 : 0;
    // Step 8 is the text; it sits at (3, 8) in states 1 and 2 and at (4, 9) in state 3.
    EXPECT_EQ(steps[8].DestRect[0], 3 + shift) << state;
    EXPECT_EQ(steps[8].DestRect[1], 8 + shift) << state;
  }
  parts->RemoveObserver(&script);
}

TEST_F(CheckBoxTest, SetCheckedTellsTheCheckSubjectFirstAndNothingWhenEqual) {
  auto parts = MakeCheckBox();
  CGUICheckBoxView& view = ViewOf(*parts);
  std::vector<std::string> order;
  // Each observer writes its tag and the flag into the shared order list and remembers the last
  // sender, so both delivery order and sender can be checked.
  struct SOrder final : IEventObserver {
    std::vector<std::string>* order;
    std::string who;
    IEventSender* sender = nullptr;
    void OnEvent(IEventSender* s, const IEventArgs& args) override {
      sender = s;
      order->push_back(who + std::to_string(static_cast<const SChangedFlgEventArgs&>(args).flag));
    }
  } check, own;
  check.order = own.order = &order;
  check.who = "check:";
  own.who = "own:";
  view.AddCheckObserver(&check);
  // Adding the same observer twice leaves one registration.
  view.AddCheckObserver(&check);
  EXPECT_EQ(view.CheckSubject().GetObserverCount(), 1u);
  view.Subject().AddObserver(&own);
  view.SetChecked(true);
  // Setting the value it already has notifies no one, so three calls give four entries, not six.
  view.SetChecked(true);
  view.SetChecked(false);
  EXPECT_EQ(order, (std::vector<std::string>{"check:1", "own:1", "check:0", "own:0"}));
  // The check subject names the view's own subject as sender.
  EXPECT_EQ(check.sender, static_cast<IEventSender*>(&view.Subject()));
  // An observer of the check subject setting the state back: only that
  // inner change reaches the owner.
  struct SSetBack final : IEventObserver {
    CGUICheckBoxView* view;
    void OnEvent(IEventSender*, const IEventArgs&) override {
      view->RemoveCheckObserver(this);
      view->SetChecked(false);
    }
  } setBack;
  setBack.view = &view;
  view.RemoveCheckObserver(&check);
  view.AddCheckObserver(&setBack);
  order.clear();
  // The outer change to true never reaches own; only the inner change back to false does, and the
  // box ends unchecked.
  view.SetChecked(true);
  EXPECT_FALSE(view.IsChecked());
  EXPECT_EQ(order, (std::vector<std::string>{"own:0"}));
  view.Subject().RemoveObserver(&own);
}

TEST_F(CheckBoxTest, PlainLooksByCheckedStateAndMode) {
  // Gradient tops of states 1-3 (colour 200) and whether a check mark's
  // strokes follow the face.
  struct SLookCase {
    const char* what;
    bool checked, buttonMode;
    int32_t tops[3];
    bool mark;
  } cases[] = {
      {"unchecked", false, false, {210, 240, 200}, false},
      {"checked", true, false, {210, 240, 200}, true},
      {"checked button", true, true, {200, 230, 200}, false},
      {"unchecked button", false, true, {210, 240, 200}, false},
  };
  // Numbers rise from case to case so each case gets a fresh box instead of the previous one back
  // from the registry.
  int32_t number = 1;
  for (const SLookCase& c : cases) {
    auto parts = MakeCheckBox(number++);
    CGUICheckBoxView& view = ViewOf(*parts);
    view.Model().SetChecked(c.checked);
    view.Model().SetButtonMode(c.buttonMode);
    view.Model().SetText("On");
    Update(*parts);
    for (int32_t state = 1; state <= 3; ++state) {
      const std::vector<CConstructionProcess> steps = BoxSteps(*parts, state);
      ASSERT_GE(steps.size(), 9u) << c.what;
      EXPECT_EQ(steps[1].Color1[0], c.tops[state - 1]) << c.what << " " << state;
      // Surface, gradient, six frame steps, the mark's lines, the text.
      EXPECT_EQ(steps.size() > 9u, c.mark) << c.what << " " << state;
      // In button mode the box's last step carries the text; otherwise that step is empty and the
      // label shows it.
      EXPECT_EQ(steps.back().Text, c.buttonMode ? "On" : "") << c.what;
    }
    // The label shows the text only outside button mode.
    EXPECT_EQ(view.Label().Model().shown, !c.buttonMode) << c.what;
    if (!c.buttonMode) {
      // Slot 1 of the label's low-level parts holds the text sprite.
      SpritePtr label = view.Label().GetPartsView()->GetLLParts()->GetSlot(1);
      ASSERT_TRUE(label && label->GetType() == kSpriteTypeText) << c.what;
      EXPECT_EQ(static_cast<CTextSprite&>(*label.Get()).GetText(), "On");
    }
  }
}

TEST_F(CheckBoxTest, ImageNamesFollowTheOverridesAndNeedABaseName) {
  CGUICheckBoxModel model;
  const std::string normal = ToSJIS("／通常");
  const std::string disabled = ToSJIS("／無効");
  model.SetOverrideCGName("over");
  // With no base CG name the result is empty, even though an override is set.
  EXPECT_EQ(model.GetImageCGName(false, 0), "");
  model.SetCGName("base");
  // Once a base exists, the override takes its place for unchecked images, followed by the suffix
  // of index 0.
  EXPECT_EQ(model.GetImageCGName(false, 0), "over" + normal);
  // Checked names without a checked override fall back to the base name, not the override, plus
  // the check part and the index-3 suffix.
  EXPECT_EQ(model.GetImageCGName(true, 3), "base" + ToSJIS("／チェック") + disabled);
  model.SetOverrideCheckedCGName("tick");
  // A checked override drops the check part: the name plus the index-1 suffix.
  EXPECT_EQ(model.GetImageCGName(true, 1), "tick" + ToSJIS("／オン"));
  model.SetFlatName("f");
  // Flat names are built the same way as CG names, here with the index-2 and index-0 suffixes.
  EXPECT_EQ(model.GetImageFlatName(false, 2), "f" + ToSJIS("／ダウン"));
  EXPECT_EQ(model.GetImageFlatName(true, 0), "f" + ToSJIS("／チェック") + normal);
}

TEST_F(CheckBoxTest, TheSizeAddsTheLabelAndTheLabelSitsBesideTheBox) {
  auto parts = MakeCheckBox();
  CGUICheckBoxView& view = ViewOf(*parts);
  int32_t w = 0, h = 0;
  // A box with no text is 16 by 16.
  view.GetSize(w, h, 1);
  EXPECT_EQ(std::vector<int32_t>({w, h}), std::vector<int32_t>({16, 16}));
  view.Model().SetText("A\nB");
  view.Model().SetLineSpacing(4);
  int32_t textWidth = 0, textHeight = 0;
  MeasureWidgetText(view.Model().GetTextProperty(), "A\nB", 0, 4, textWidth, textHeight);
  // Two lines with spacing 4 measure 36 high, which is taller than the box.
  ASSERT_EQ(textHeight, 36);
  view.GetSize(w, h, 3);
  // The width adds the label beside the box; the height is the larger of 16 and 36.
  EXPECT_EQ(std::vector<int32_t>({w, h}), std::vector<int32_t>({16 + textWidth, 36}));
  // Button mode drops the label from the size.
  view.Model().SetButtonMode(true);
  // Button mode leaves the label out of the size, bringing it back to 16 by 16.
  view.GetSize(w, h, 1);
  EXPECT_EQ(std::vector<int32_t>({w, h}), std::vector<int32_t>({16, 16}));
  view.Model().SetButtonMode(false);

  parts->Model().originMode = 5;
  Update(*parts);
  // Box: 16 high, centred on the 36-high whole; label right of the box.
  EXPECT_EQ(view.Box().Model().x, float(-(16 + textWidth) / 2));
  // The whole's top is at -18; the box is centred 18 below that, minus half its 16, giving -8.
  EXPECT_EQ(view.Box().Model().y, float(-18 + 18 - 8));
  // The label starts 16 to the right of the box's left edge.
  EXPECT_EQ(view.Label().Model().x, float(-(16 + textWidth) / 2 + 16));
}

TEST_F(CheckBoxTest, TheRecordRoundTripsAtEachVersion) {
  widgetrecordwriter::SCheckBoxRecord record;
  record.width = 20;
  record.checked = 1;
  record.enabled = 2;  // only 1 is true
  record.colour[2] = 300;
  record.fontColour[0] = 1;
  record.cgName = "cg";
  record.overrideCGName = "ocg";
  record.overrideCheckedCGName = "occg";
  record.flatName = "flat";
  record.overrideFlatName = "of";
  record.overrideCheckedFlatName = "ocf";
  record.text = ToSJIS("選択");
  // Only the low byte survives, so 0x106 reads back as 6, the position each case expects.
  record.textPosition = 0x106;
  record.buttonMode = 1;
  record.lineSpacing = -2;
  struct SVersionCase {
    int32_t version;
    bool overrides;
    uint8_t position;
  } cases[] = {{36, false, 6}, {37, true, 6}, {38, true, 6}, {kPartsDataVersion, true, 6}};
  for (const SVersionCase& c : cases) {
    const widgetrecordwriter::Bytes bytes = widgetrecordwriter::WriteCheckBoxRecord(c.version, record);
    CGUICheckBoxModel model;
    // Clearing the flag first lets IsChanged show that Load itself marks the model.
    model.SetChanged(false);
    fileimage::CFileImageAnalyser reader(bytes.data(), bytes.size());
    ASSERT_TRUE(model.Load(c.version, reader)) << c.version;
    // Being at the end shows the reader consumed exactly the record written for that version.
    EXPECT_TRUE(reader.IsAtEnd()) << c.version;
    EXPECT_TRUE(model.IsChanged());
    EXPECT_FALSE(model.IsEnabled());
    EXPECT_TRUE(model.IsChecked());
    EXPECT_EQ(model.GetBlue(), 300);
    EXPECT_EQ(model.GetTextProperty().color.r, 1);
    EXPECT_EQ(model.GetOverrideCGName(), c.overrides ? "ocg" : "") << c.version;
    EXPECT_EQ(model.GetOverrideCheckedFlatName(), c.overrides ? "ocf" : "") << c.version;
    EXPECT_EQ(model.GetFlatName(), "flat");
    EXPECT_EQ(model.GetTextPosition(), c.position);
    EXPECT_TRUE(model.IsButtonMode());
    EXPECT_EQ(model.GetLineSpacing(), -2);
    if (c.version == kPartsDataVersion) {
      fileimage::CFileImageMaker saved;
      ASSERT_TRUE(model.Save(saved));
      // Save writes the values as loaded, so the expected record becomes disabled (0) with
      // position 6 before the bytes are compared.
      record.enabled = 0;
      record.textPosition = 6;
      EXPECT_EQ(saved.GetBytes(), widgetrecordwriter::WriteCheckBoxRecord(c.version, record));
    }
  }
  // Cut anywhere: false, and what was read stays.
  const widgetrecordwriter::Bytes whole = widgetrecordwriter::WriteCheckBoxRecord(kPartsDataVersion, record);
  for (size_t cut = 0; cut < whole.size(); ++cut) {
    CGUICheckBoxModel model;
    fileimage::CFileImageAnalyser reader(whole.data(), cut);
    EXPECT_FALSE(model.Load(kPartsDataVersion, reader)) << cut;
    // From four bytes on, the width of 20 has been read, so the width sits in the first four
    // bytes.
    if (cut >= 4)
      EXPECT_EQ(model.GetWidth(), 20) << cut;
  }
}

TEST_F(CheckBoxTest, TheDumpReadsBackAndMissingKeysKeepTheFreshValues) {
  CGUICheckBoxModel model;
  model.SetSize(30, 12);
  model.SetChecked(true);
  model.SetColour(1, 2, 3);
  // The quote inside the name checks that the dump escapes it and the reader undoes the escape.
  model.SetOverrideCheckedFlatName("x\"y");
  model.SetText(ToSJIS("行"));
  model.SetButtonMode(true);
  std::string dump;
  ASSERT_TRUE(model.Dump("*\t", dump));
  EXPECT_NE(dump.find(ToSJIS("チェック状態 = 1")), std::string::npos);
  // The "C" line names the node whose body is the dump's tab-prefixed lines.
  const auto tree = partstest::ReadEXText("C\r\n" + dump);
  ASSERT_TRUE(tree);
  CGUICheckBoxModel read;
  ASSERT_TRUE(read.ReadEX(common::CEXTreeReader(tree->GetNode("C"))));
  fileimage::CFileImageMaker a, b;
  model.Save(a);
  read.Save(b);
  // Equal saved bytes show every field survived the dump and the read.
  EXPECT_EQ(a.GetBytes(), b.GetBytes());

  const auto bare = partstest::ReadEXText(ToSJIS("C\r\n*\tＣＧ名 = \"only\"\r\n"));
  ASSERT_TRUE(bare);
  CGUICheckBoxModel sparse;
  sparse.SetChanged(false);
  ASSERT_TRUE(sparse.ReadEX(common::CEXTreeReader(bare->GetNode("C"))));
  fileimage::CFileImageMaker fresh, got;
  CGUICheckBoxModel expected;
  expected.SetCGName("only");
  expected.Save(fresh);
  sparse.Save(got);
  // Keys missing from the dump keep a fresh model's values, so the sparse read saves exactly like
  // a new model with only the CG name set.
  EXPECT_EQ(got.GetBytes(), fresh.GetBytes());
  // Reading marks the model changed, even though it was cleared beforehand.
  EXPECT_TRUE(sparse.IsChanged());
}

TEST_F(CheckBoxTest, ALoadedCheckBoxRaisesNoCreatedAndTheCoreReadsItsState) {
  auto parts = MakeCheckBox();
  ViewOf(*parts).SetChecked(true);
  EXPECT_TRUE(parts->IsChecked());
  auto shown = registry.GetOrCreateComponent(9);
  // Component 9 is linked to box 1, so its shown state follows that box's check.
  shown->Model().checkBoxShowLinkNumber = 1;
  EXPECT_TRUE(shown->IsShownByLinkedCheckBox());
  ViewOf(*parts).SetChecked(false);
  EXPECT_FALSE(shown->IsShownByLinkedCheckBox());

  fileimage::CFileImageMaker saved;
  ViewOf(*parts).SetChecked(true);
  ASSERT_TRUE(parts->Save(saved));
  auto loaded = registry.GetOrCreateComponent(2);
  fileimage::CFileImageAnalyser reader(saved.GetData(), saved.GetSize());
  ASSERT_TRUE(loaded->Load(kPartsDataVersion, reader));
  EXPECT_TRUE(loaded->IsChecked());
  CScriptLog script;
  loaded->AddObserver(&script);
  // The first update after loading raises no events at all, Created included.
  loaded->Update(16, 16, drawState, 0, 0);
  EXPECT_TRUE(script.Take().empty());
  loaded->RemoveObserver(&script);
}

}  // namespace

namespace {

using namespace partsengine;

// A check box whose unchecked normal image is a CG of the game's archive.
TEST_F(CheckBoxTest, ClippedBoxesGoWithTheirLayer) {
  // Boxes masked by themselves, by a sibling and by their parent: each
  // box's sub-parts inherit the clipper from the box's drawing state.
  // When the layer goes, every box goes with it, sub-parts and all.
  CGUIMessageList messages;
  CGUIControllerStack stack{&messages, &context};
  // Only weak pointers are kept, so once each local shared_ptr is gone the registry alone keeps a
  // box alive, and expiry shows its removal.
  std::vector<std::weak_ptr<CGUIComponent>> boxes;
  // The lowest pushed layer is never popped.
  stack.GetTopController();
  // Round 0 removes the boxes by popping their layer, round 1 by removing them from the registry
  // while the layer stays.
  for (int round = 0; round < 2; ++round) {
    const int32_t auxiliary = stack.Registry().NumberAllocator().Allocate();
    const int32_t root = stack.Registry().NumberAllocator().Allocate();
    stack.PushControllerAfter(auxiliary, root, -1);
    // Round 0 uses boxes 100 to 102, round 1 uses 110 to 112.
    const int32_t first = 100 + round * 10;
    for (int32_t number = first; number < first + 3; ++number) {
      auto box = stack.GetOrCreateComponent(number);
      box->SetType(kPartsTypeCheckBox, 1);
      ViewOf(*box).Model().SetText("label");
      boxes.push_back(box);
    }
    stack.FindComponent(first)->Model().alphaClipperNumber = first;
    stack.FindComponent(first + 1)->Model().alphaClipperNumber = first + 2;
    stack.FindComponent(first + 2)->Model().alphaClipperNumber = root;
    // Two frames of updates pass the clipper down to each box's sub-parts before the removal.
    for (int frame = 0; frame < 2; ++frame)
      stack.Update(16, 16, true, 1.0f, 1.0f);
    ASSERT_FALSE(boxes.back().expired());
    std::vector<int32_t> tags;
    if (round == 0) {
      stack.PopControllerByRoot(tags, root);
    } else {
      // Removed one by one from the registry, the layer still there.
      stack.Registry().RemoveComponents({first, first + 1, first + 2});
    }
    // Each round checks every box gathered so far, so round 0's boxes must still be gone in round
    // 1.
    for (size_t i = 0; i < boxes.size(); ++i)
      EXPECT_TRUE(boxes[i].expired()) << "round " << round << ", box " << i;
  }
}

class CheckBoxCGTest : public cgtest::CCGGameFolder {};

TEST_F(CheckBoxCGTest, TheUncheckedNormalCGGivesTheModelItsSize) {
  const imagewriters::SPicture picture{24, 20, imagewriters::Bytes(24 * 20 * 4, 0x80)};
  // The entry name is the base name plus the suffix that image index 0 gets, the unchecked normal
  // look.
  PutArchive(afawriter::CAFAWriter(3).Add(partstest::ToSJIS("box／通常"), imagewriters::WriteQNT(picture, true, true)));
  ASSERT_TRUE(Start());
  SSpriteContext context;
  CPartsListTable registry{nullptr, &context};
  auto parts = registry.GetOrCreateComponent(1);
  parts->SetType(kPartsTypeCheckBox, 1);
  auto& view = *static_cast<CGUICheckBoxView*>(parts->GetView());
  view.Model().SetCGName("box");
  // The CG's size is available from the archive before any update.
  EXPECT_EQ(view.GetCGWidth(), 24);
  EXPECT_EQ(view.GetCGHeight(), 20);
  SPartsDrawState state;
  // The first update makes the CG's size the model's size, replacing the default.
  view.Update(16, state, 0, 0);
  EXPECT_EQ(view.Model().GetWidth(), 24);
  EXPECT_EQ(view.Model().GetHeight(), 20);
  // The new size asks for one more build, and that one changes nothing.
  EXPECT_TRUE(view.Model().IsChanged());
  view.Update(16, state, 0, 0);
  EXPECT_FALSE(view.Model().IsChanged());
  // Image index 0 is drawn as the box's state 1.
  EXPECT_EQ(view.Box().GetPartsView()->GetSpriteType(1), kSpriteTypeCG);
  // The other states have no image of their own: plain faces of the new
  // size.
  EXPECT_EQ(view.Box().GetPartsView()->GetSpriteType(2), kSpriteTypeConstruction);
  int32_t w = 0, h = 0;
  view.GetSize(w, h, 1);
  // GetSize now reports the CG's 24 by 20 rather than the default 16 by 16.
  EXPECT_EQ(std::vector<int32_t>({w, h}), std::vector<int32_t>({24, 20}));
}

}  // namespace

// The radio button box over check boxes of one parts table: clicks injected
// on the members' boxes and what the script hears in which order, the
// members it refuses, the list's record, dump and EX reading, re-binding
// after a load, and detaching when it goes.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "base/fileimage.h"
#include "exdata/exreaderwrappers.h"
#include "parts/core/component.h"
#include "parts/core/partsview.h"
#include "parts/core/spritecontext.h"
#include "parts/gui/checkbox.h"
#include "parts/gui/radiobuttonbox.h"
#include "tests/parts/partstest.h"
#include "tests/support/partsscreen.h"
#include "tests/support/widgetrecordwriter.h"

namespace {

using namespace partsengine;
using partstest::ToSJIS;

// The widget events the script hears, "number:Name", with the flag of a
// ChangedFlg; mouse and key events are left out.
class CRadioScriptLog final : public IEventObserver {
public:
  // Only event types from kEventScroll upward are logged.
  void OnEvent(IEventSender* sender, const IEventArgs& args) override {
    const int32_t type = args.GetEventType();
    if (type < kEventScroll)
      return;
    SEventSource source;
    // A sender that is null or gives no source is logged as "?".
    std::string text = sender && sender->GetEventSource(source) ? std::to_string(source.number) : "?";
    text += ":" + *GetEventName(type);
    // ChangedFlg entries carry the new check state, so a check and an uncheck of the same member
    // read differently.
    if (type == kEventChangedFlg)
      text += static_cast<const SChangedFlgEventArgs&>(args).flag ? "(1)" : "(0)";
    events.push_back(text);
  }
  // Take hands back what was logged and empties the log, so each check sees only the events since
  // the previous one.
  std::vector<std::string> Take() {
    std::vector<std::string> taken;
    taken.swap(events);
    return taken;
  }
  std::vector<std::string> events;
};

class RadioButtonBoxTest : public testing::Test {
protected:
  // Every test starts with check boxes 2, 3 and 4 and a radio button box as parts 9, with none of
  // them yet a member.
  void SetUp() override {
    for (int32_t number : {2, 3, 4})
      MakeCheckBox(number);
    box = registry.GetOrCreateComponent(9);
    box->SetType(kPartsTypeRadioButtonBox, 1);
  }
  // The log is detached from every parts Listen hooked it to, so none keeps its address once the
  // fixture goes.
  void TearDown() override {
    for (const auto& parts : logged)
      parts->RemoveObserver(&script);
  }
  std::shared_ptr<CGUIComponent> MakeCheckBox(int32_t number) {
    auto parts = registry.GetOrCreateComponent(number);
    parts->SetType(kPartsTypeCheckBox, 1);
    return parts;
  }
  CGUIRadioButtonBoxView& Box() {
    // The type is checked on each call because some tests retype the box.
    EXPECT_EQ(box->GetViewType(), kPartsTypeRadioButtonBox);
    return *static_cast<CGUIRadioButtonBoxView*>(box->GetView());
  }
  CGUICheckBoxView& Member(int32_t number) {
    return *static_cast<CGUICheckBoxView*>(registry.FindComponent(number)->GetView());
  }
  std::vector<int32_t> Checked() {
    std::vector<int32_t> checked;
    for (int32_t number : {2, 3, 4})
      if (Member(number).IsChecked())
        checked.push_back(number);
    return checked;
  }
  // The box and all three members report to the same log, so the order of events across parts is
  // kept.
  void Listen() {
    for (int32_t number : {9, 2, 3, 4}) {
      auto parts = registry.FindComponent(number);
      parts->AddObserver(&script);
      logged.push_back(parts);
    }
  }
  // A left click over the member's box, as its input controller raises it.
  void Click(int32_t number) {
    CGUICheckBoxView& member = Member(number);
    // The events go straight to the controller subject of the member's box sprite, without screen
    // hit-testing.
    auto& input = member.Box().GetPartsView()->GetController()->Subject();
    input.Notify(SMouseOnCursorEventArgs(1, 1, 0));
    input.Notify(SKeyDownEventArgs(1));
    input.Notify(SKeyUpEventArgs(1));
    input.Notify(SMouseLeaveEventArgs(1, 1));
  }

  testsupport::CPartsScreen screen{640, 480};
  SSpriteContext context;
  CPartsListTable registry{nullptr, &context};
  SPartsDrawState drawState;
  std::shared_ptr<CGUIComponent> box;
  CRadioScriptLog script;
  std::vector<std::shared_ptr<CGUIComponent>> logged;
};

// All three check boxes are members and none is checked yet.
TEST_F(RadioButtonBoxTest, ClicksKeepOneMemberCheckedInTheScriptsEventOrder) {
  for (int32_t number : {2, 3, 4})
    Box().AddCheckBox(number);
  Listen();
  // Box 9 raises Changed before the member reports its flag.
  Click(2);
  EXPECT_EQ(Checked(), (std::vector<int32_t>{2}));
  EXPECT_EQ(script.Take(), (std::vector<std::string>{"9:Changed", "2:ChangedFlg(1)"}));
  // An unchecked member: Changed, the others' unchecking, then the member.
  Click(3);
  EXPECT_EQ(Checked(), (std::vector<int32_t>{3}));
  EXPECT_EQ(script.Take(), (std::vector<std::string>{"9:Changed", "2:ChangedFlg(0)", "3:ChangedFlg(1)"}));
  // The checked member: it is checked again at once; no Changed.
  Click(3);
  EXPECT_EQ(Checked(), (std::vector<int32_t>{3}));
  EXPECT_EQ(script.Take(), (std::vector<std::string>{"3:ChangedFlg(1)"}));
  // HasCheckedBox is true while member 3 holds the check.
  EXPECT_TRUE(Box().HasCheckedBox());
}

TEST_F(RadioButtonBoxTest, ADisabledCheckedMemberStaysChecked) {
  for (int32_t number : {2, 3})
    Box().AddCheckBox(number);
  Member(2).SetChecked(true);
  Member(2).Model().SetEnabled(false);
  // Checking 3 leaves the disabled member 2 checked, so two are on at once.
  Member(3).SetChecked(true);
  EXPECT_EQ(Checked(), (std::vector<int32_t>{2, 3}));
}

TEST_F(RadioButtonBoxTest, AddCheckBoxRefusesItselfMissingPartsAndOtherKinds) {
  // Parts 5 exists, but as a button.
  registry.GetOrCreateComponent(5)->SetType(kPartsTypeButton, 1);
  for (int32_t number : {9, 42, 5})
    Box().AddCheckBox(number);
  // The box itself, a missing number and a button are each refused: the list stays empty, 42 is
  // not created and 5 is not retyped.
  EXPECT_TRUE(Box().Model().GetNumbers().empty());
  EXPECT_FALSE(registry.Exists(42));
  EXPECT_EQ(registry.FindComponent(5)->GetViewType(), kPartsTypeButton);

  // A checked newcomer joins unchecked when a member is checked already.
  Member(2).SetChecked(true);
  Member(3).SetChecked(true);
  Box().AddCheckBox(2);
  Box().AddCheckBox(3);
  EXPECT_EQ(Checked(), (std::vector<int32_t>{2}));
  // Adding again moves the number to the end.
  Box().AddCheckBox(2);
  EXPECT_EQ(Box().Model().GetNumbers(), (std::vector<int32_t>{3, 2}));
  // The repeated add leaves one observer on member 2, not two.
  EXPECT_EQ(Member(2).CheckSubject().GetObserverCount(), 1u);
}

TEST_F(RadioButtonBoxTest, ListChangesDetachAndDropMembersThatAreGone) {
  for (int32_t number : {2, 3, 4})
    Box().AddCheckBox(number);
  // Removing a member both detaches the box from it and drops its number.
  Box().RemoveCheckBox(3);
  EXPECT_EQ(Member(3).CheckSubject().GetObserverCount(), 0u);
  EXPECT_EQ(Box().Model().GetNumbers(), (std::vector<int32_t>{2, 4}));
  // Parts 4 goes with its view: the next change drops the number.
  registry.RemoveComponents({4});
  ASSERT_FALSE(registry.Exists(4));
  Box().AddCheckBox(3);
  // The list drops the gone 4 and appends the re-added 3.
  EXPECT_EQ(Box().Model().GetNumbers(), (std::vector<int32_t>{2, 3}));
  // A member re-typed and made a check box again is a new view: the box
  // binds the new one.
  registry.FindComponent(2)->SetType(kPartsTypeButton, 1);
  registry.FindComponent(2)->SetType(kPartsTypeCheckBox, 1);
  // Attach binds the box to the member's new view.
  Box().Attach();
  EXPECT_EQ(Member(2).CheckSubject().GetObserverCount(), 1u);
  // Clear empties the list and detaches every member.
  Box().Clear();
  EXPECT_TRUE(Box().Model().GetNumbers().empty());
  EXPECT_EQ(Member(2).CheckSubject().GetObserverCount(), 0u);
}

TEST_F(RadioButtonBoxTest, ATypeChangeOfTheBoxDetachesItFromEveryMember) {
  for (int32_t number : {2, 3})
    Box().AddCheckBox(number);
  // Retyping the box to low level detaches it, so afterwards both members can be checked.
  box->SetType(kPartsTypeLowLevel, 1);
  EXPECT_EQ(Member(2).CheckSubject().GetObserverCount(), 0u);
  Member(2).SetChecked(true);
  Member(3).SetChecked(true);
  EXPECT_EQ(Checked(), (std::vector<int32_t>{2, 3}));
}

TEST_F(RadioButtonBoxTest, TheRecordIsReadNumberByNumber) {
  // Each case writes a count apart from its numbers; a count beyond the record fails the load but
  // keeps the two numbers read before the end, and any negative count, down to INT32_MIN, loads as
  // an empty list.
  struct SLoadCase {
    const char* what;
    int32_t count;
    std::vector<int32_t> numbers;
    bool loads;
    std::vector<int32_t> list;
  } cases[] = {
      {"repeats end up at their last place", 3, {5, 7, 5}, true, {7, 5}},
      {"empty", 0, {}, true, {}},
      {"a count far beyond the record", 0x7FFFFFFF, {1, 2}, false, {1, 2}},
      {"a negative count is an empty list", -1, {}, true, {}},
      {"the lowest count", INT32_MIN, {}, true, {}},
  };
  for (const SLoadCase& c : cases) {
    CGUIRadioButtonBoxModel model;
    // The 99 shows that every load replaces the list, and the mark is cleared so the load itself
    // must set it.
    model.Add(99);
    model.SetChanged(false);
    const widgetrecordwriter::Bytes bytes = widgetrecordwriter::WriteRadioButtonBoxRecord(c.count, c.numbers);
    fileimage::CFileImageAnalyser reader(bytes.data(), bytes.size());
    EXPECT_EQ(model.Load(kPartsDataVersion, reader), c.loads) << c.what;
    EXPECT_EQ(model.GetNumbers(), c.list) << c.what;
    EXPECT_TRUE(model.IsChanged()) << c.what;
    // A loaded list saves with its true count, so {5, 7, 5} written with count 3 saves as count 2
    // with {7, 5}.
    if (c.loads) {
      fileimage::CFileImageMaker saved;
      model.Save(saved);
      EXPECT_EQ(saved.GetBytes(), widgetrecordwriter::WriteRadioButtonBoxRecord(int32_t(c.list.size()), c.list));
    }
  }
}

TEST_F(RadioButtonBoxTest, ABoxLoadedBeforeItsMembersBindsThemAfterTheLoad) {
  for (int32_t number : {2, 3})
    Box().AddCheckBox(number);
  Member(2).SetChecked(true);
  std::vector<widgetrecordwriter::Bytes> saved;
  for (int32_t number : {9, 2, 3}) {
    fileimage::CFileImageMaker out;
    // The records of the box and both members are saved while member 2 is checked.
    ASSERT_TRUE(registry.FindComponent(number)->Save(out));
    saved.push_back(out.GetBytes());
  }
  CPartsListTable other{nullptr, &context};
  const int32_t order[] = {9, 2, 3};
  // The box is loaded into the second table before its members exist there.
  for (size_t i = 0; i < 3; ++i) {
    fileimage::CFileImageAnalyser reader(saved[i].data(), saved[i].size());
    ASSERT_TRUE(other.GetOrCreateComponent(order[i])->Load(kPartsDataVersion, reader));
  }
  auto loadedBox = other.FindComponent(9);
  // RelinkRadioButtons binds the box to the members once they are all loaded.
  loadedBox->RelinkRadioButtons();
  auto& view = *static_cast<CGUIRadioButtonBoxView*>(loadedBox->GetView());
  EXPECT_EQ(view.Model().GetNumbers(), (std::vector<int32_t>{2, 3}));
  auto& three = *static_cast<CGUICheckBoxView*>(other.FindComponent(3)->GetView());
  // Checking 3 unchecks 2, which came back checked from its record, which proves the box is bound.
  three.SetChecked(true);
  EXPECT_FALSE(static_cast<CGUICheckBoxView*>(other.FindComponent(2)->GetView())->IsChecked());
  // No Created from the loaded box.
  CRadioScriptLog log;
  loadedBox->AddObserver(&log);
  // The first update of a loaded box raises no event the log keeps.
  loadedBox->Update(16, 16, drawState, 0, 0);
  EXPECT_TRUE(log.Take().empty());
  loadedBox->RemoveObserver(&log);
}

TEST_F(RadioButtonBoxTest, ALoadedListNamingItsOwnBoxSkipsThatNumber) {
  for (int32_t number : {2, 3})
    Box().AddCheckBox(number);
  fileimage::CFileImageMaker out;
  ASSERT_TRUE(registry.FindComponent(9)->Save(out));
  // The same box record with its own number listed among the members.
  const widgetrecordwriter::Bytes list = widgetrecordwriter::WriteRadioButtonBoxRecord(2, {2, 3});
  const widgetrecordwriter::Bytes selfList = widgetrecordwriter::WriteRadioButtonBoxRecord(3, {2, 9, 3});
  widgetrecordwriter::Bytes bytes = out.GetBytes();
  ASSERT_GE(bytes.size(), list.size());
  // This check confirms the saved record really ends with the list record before it is cut.
  ASSERT_TRUE(std::equal(list.begin(), list.end(), bytes.end() - std::ptrdiff_t(list.size())));
  bytes.resize(bytes.size() - list.size());
  bytes.insert(bytes.end(), selfList.begin(), selfList.end());

  CPartsListTable other{nullptr, &context};
  // Here the members exist as check boxes before the box is loaded.
  for (int32_t number : {2, 3})
    other.GetOrCreateComponent(number)->SetType(kPartsTypeCheckBox, 1);
  fileimage::CFileImageAnalyser reader(bytes.data(), bytes.size());
  auto loadedBox = other.GetOrCreateComponent(9);
  ASSERT_TRUE(loadedBox->Load(kPartsDataVersion, reader));
  // Load, relink and update run with 9 skipped as a member, and the box keeps its type.
  loadedBox->RelinkRadioButtons();
  loadedBox->Update(16, 16, drawState, 0, 0);
  ASSERT_EQ(loadedBox->GetViewType(), kPartsTypeRadioButtonBox) << "the box stays a radio button box";
  auto& two = *static_cast<CGUICheckBoxView*>(other.FindComponent(2)->GetView());
  auto& three = *static_cast<CGUICheckBoxView*>(other.FindComponent(3)->GetView());
  two.SetChecked(true);
  three.SetChecked(true);
  // Member 2 gets unchecked when 3 is checked, so both members were bound.
  EXPECT_FALSE(two.IsChecked()) << "the members are attached";
  EXPECT_EQ(loadedBox->GetViewType(), kPartsTypeRadioButtonBox);
}

TEST_F(RadioButtonBoxTest, TheDumpNamesTheMembersAndReadsBack) {
  for (int32_t number : {3, 2})
    Box().AddCheckBox(number);
  // A member's name is "cb" followed by its number, and numberOf below reverses this by parsing
  // from the third character.
  const PartsNameOf nameOf = [](int32_t number) { return "cb" + std::to_string(number); };
  std::string dump;
  ASSERT_TRUE(Box().Dump("*\t", dump, nameOf));
  // Names follow the list order, 3 then 2, each followed by a comma and a space, before the
  // closing bracket.
  EXPECT_EQ(dump, ToSJIS("*\tチェックボックスリスト = [\"cb3\", \"cb2\", ]\r\n"));

  const auto tree = partstest::ReadEXText("R\r\n" + dump);
  ASSERT_TRUE(tree);
  auto read = registry.GetOrCreateComponent(10);
  read->SetType(kPartsTypeRadioButtonBox, 1);
  auto& view = *static_cast<CGUIRadioButtonBoxView*>(read->GetView());
  const PartsNumberOf numberOf = [](const std::string& name) { return std::stoi(name.substr(2)); };
  // ReadEX rebuilds the list in dump order and attaches the view to member 2.
  ASSERT_TRUE(view.ReadEX(0, 0, common::CEXTreeReader(tree->GetNode("R")), numberOf));
  EXPECT_EQ(view.Model().GetNumbers(), (std::vector<int32_t>{3, 2}));
  EXPECT_TRUE(Member(2).CheckSubject().HasObserver(&view));
  CRadioScriptLog log;
  read->AddObserver(&log);
  // As after a load, the update after ReadEX raises no event the log keeps.
  read->Update(16, 16, drawState, 0, 0);
  EXPECT_TRUE(log.Take().empty());
  read->RemoveObserver(&log);
}

TEST_F(RadioButtonBoxTest, AnEmptyListDumpsTextTheReaderTakesAndReadsBackEmpty) {
  const PartsNameOf nameOf = [](int32_t number) { return "cb" + std::to_string(number); };
  std::string dump = "R\r\n";
  ASSERT_TRUE(Box().Dump("*\t", dump, nameOf));
  // An empty list dumps only the key, with no brackets, and the EX reader still accepts that line.
  EXPECT_EQ(dump, ToSJIS("R\r\n*\tチェックボックスリスト\r\n"));
  const auto tree = partstest::ReadEXText(dump);
  ASSERT_TRUE(tree) << dump;

  // A box that had members reads the empty list as empty.
  auto read = registry.GetOrCreateComponent(10);
  read->SetType(kPartsTypeRadioButtonBox, 1);
  auto& view = *static_cast<CGUIRadioButtonBoxView*>(read->GetView());
  // Member 2 is added first so the read has something to clear.
  view.AddCheckBox(2);
  const PartsNumberOf numberOf = [](const std::string& name) { return std::stoi(name.substr(2)); };
  ASSERT_TRUE(view.ReadEX(0, 0, common::CEXTreeReader(tree->GetNode("R")), numberOf));
  EXPECT_TRUE(view.Model().GetNumbers().empty());
  // The read list is empty and the view no longer observes member 2.
  EXPECT_FALSE(Member(2).CheckSubject().HasObserver(&view));
}

}  // namespace

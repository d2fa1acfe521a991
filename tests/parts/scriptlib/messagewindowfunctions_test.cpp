// "PartsEngine" message window functions through the dispatcher: every
// value a setter stores and its getter or references read back, which
// setters leave the model unchanged, the read judgement against a
// message-skip file written by the store writer, the text's reveal and the
// background flat, and the answers for a number below 1.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "media/archive/afacomponent.h"
#include "parts/core/llparts.h"
#include "parts/core/partsnumber.h"
#include "parts/flat/flatfilemanager.h"
#include "parts/flat/flatkinds.h"
#include "parts/gui/messagewindow.h"
#include "parts/sprites/textsprite.h"
#include "scriptlibs/stores/msgskip.h"
#include "tests/parts/flat/flatplaytest.h"
#include "tests/parts/scriptlib/spritefunctions.h"
#include "tests/support/fakevmhost.h"
#include "tests/support/storewriter.h"
#include "tests/support/tempfolder.h"

namespace partstest {
namespace {

using namespace partsengine;

// The parts number of the window in every test; Window, SetText and Flag default to it.
constexpr int32_t kMessageWindowParts = 30;
// What a variable holds before a getter writes it.
constexpr const char* kMessageWindowUnwritten = "-7";

// The save folder's "MsgSkip.msk": 10 messages, message 3 read; the
// position record "scene" with id 2 at position 50.
storewriter::SMsgSkip MessageWindowSkipFile() {
  storewriter::SMsgSkip file;
  file.messageCount = 10;
  // 0x80 >> 3 is 0x10, the bit for message 3 counting from the first byte's high bit as message 0.
  // The zero second byte leaves messages 8 and 9 unread.
  file.flags = {0x80 >> 3, 0};
  // The read test counts positions up to 50 for id 2 as reached and 51 as not.
  file.records = {{"scene", 2, 50}};
  return file;
}

class MessageWindowFunctionsTest : public SpriteFunctionsTest {
protected:
  void SetUp() override {
    SpriteFunctionsTest::SetUp();
    // The file must be in the save folder before Init, because Init loads it; IsRead(3) proves the
    // load happened.
    saveFolder.Put(msgskip::kFileName, storewriter::MsgSkipFile(MessageWindowSkipFile()));
    ASSERT_TRUE(msgskip::CreateComponent());
    ASSERT_TRUE(msgskip::Init(10, ""));
    ASSERT_TRUE(msgskip::IsRead(3)) << "the written store is loaded";
  }
  void TearDown() override {
    // The flat file manager and the archive factory are torn down only when ServeFrameFlat set
    // them up.
    if (flatHost) {
      Engine().FlatFileManager().Reset();
      afafactory::DestroyComponent();
    }
    msgskip::DestroyComponent();
    SpriteFunctionsTest::TearDown();
  }

  // The flat "frame": frames 0 to 19 of a 4 x 4 picture, read from the
  // game's debug data folder.
  void ServeFrameFlat() {
    flatHost = std::make_unique<fakevmhost::CFakeVMHost>();
    flatHost->SetCodeName("code.ain");
    // Debug mode matches the DebugData path the flat file is written to below.
    flatHost->debugMode = true;
    // The archive factory exists before the manager's Init, and TearDown destroys it again.
    ASSERT_TRUE(afafactory::CreateComponent());
    const std::filesystem::path path = flatHost->GameFolder() / "DebugData/01_First/Flat/frame.flat";
    std::filesystem::create_directories(path.parent_path());
    flatwriter::STimeLine root;
    // A single graphic layer starting at frame 0 for 20 frames, so its last frame is 19, the end
    // frame the flat test sets.
    root.layers.push_back(flattest::GraphicLayer("body", "img", 0, 20));
    const flatwriter::Bytes bytes = flattest::BuildFlat(root, [](flatwriter::CFlatWriter& w) {
      return std::vector<flatwriter::SEntry>{w.Image("img", flattest::Picture(4, 4))};
    });
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    // Init runs only after the file is on disk.
    ASSERT_TRUE(Engine().FlatFileManager().Init(flatHost.get()));
  }

  CGUIMessageWindowView& Window(int32_t parts = kMessageWindowParts) {
    CGUIView* view = Stack().FindComponent(parts)->GetView();
    EXPECT_EQ(view->GetViewType(), kPartsTypeMessageWindow);
    return *static_cast<CGUIMessageWindowView*>(view);
  }
  // The arguments go in the script's order: text, number, then read name, id and position. The
  // defaults give no read record.
  void SetText(const std::string& text, int32_t number, const std::string& readName = "", int32_t readId = 0,
               int32_t readPos = 0) {
    Call("SetMessageWindowText",
         h.Args().Int(kMessageWindowParts).String(text).Int(number).String(readName).Int(readId).Int(readPos));
  }
  bool Flag(std::string_view name, int32_t parts = kMessageWindowParts) { return Int(name, h.Args().Int(parts)) != 0; }
  // The same elapsed value fills both time arguments, with a true flag and both scales at 1.
  void UpdateFrame(int32_t elapsed) {
    Call("UpdateFrame", h.Args().Int(elapsed).Int(elapsed).Bool(true).Float(1.0f).Float(1.0f));
  }

  // A getter of references: `kinds` names each one ('s' string, 'i' int,
  // 'f' float), every variable starts at -7 and `missing` names none.  The
  // values as text, "-" for the missing one.
  std::vector<std::string> ReadRefs(std::string_view getter, int32_t parts, std::string_view kinds, int missing = -1) {
    // The parts number comes first, then one reference per kind in order.
    hllharness::CArgBuilder args = h.Args();
    args.Int(parts);
    std::vector<SSlot> slots(kinds.size());
    std::vector<int32_t> pages(kinds.size(), -1);
    for (size_t k = 0; k < kinds.size(); ++k) {
      // The missing one gets page -1 or NoVariable, so the getter receives a reference to nothing.
      // Its value is never read back.
      const bool none = int(k) == missing;
      if (kinds[k] == 's') {
        pages[k] = none ? -1 : h.NewString(kMessageWindowUnwritten);
        args.Page(RefStringType(), pages[k]);
      } else if (kinds[k] == 'f') {
        slots[k] = none ? NoVariable() : h.NewFloatVariable(-7.0f);
        args.Ref(qeb43vm::kTypeRefFloat, slots[k]);
      } else {
        slots[k] = none ? NoVariable() : h.NewIntVariable(-7);
        args.RefInt(slots[k]);
      }
    }
    Call(getter, args);
    std::vector<std::string> values;
    for (size_t k = 0; k < kinds.size(); ++k) {
      if (int(k) == missing) {
        values.push_back("-");
      } else if (kinds[k] == 's') {
        values.push_back(h.PageText(pages[k]));
      } else if (kinds[k] == 'f') {
        char text[32];
        // %g prints 1.5 as "1.5" and -7 as "-7", matching the expected texts.
        std::snprintf(text, sizeof text, "%g", double(SlotFloat(h, slots[k])));
        values.push_back(text);
      } else {
        values.push_back(std::to_string(h.ReadSlot(slots[k])));
      }
    }
    return values;
  }

  testsupport::CTempSaveFolder saveFolder;
  std::unique_ptr<fakevmhost::CFakeVMHost> flatHost;
};

using MessageWindowTexts = std::vector<std::string>;

// Each setter, what its getters then answer, whether it marks the model
// changed, and that the same values again leave no mark.
TEST_F(MessageWindowFunctionsTest, SettersStoreWhatGettersReadAndAnEqualValueLeavesNoMark) {
  // The answers need not equal the values: SetMessageWindowTextPosition given 0x305 reads back 5.
  // marks says whether the first store marks the model changed.
  struct SFieldCase {
    const char* setter;
    std::vector<int32_t> values;
    std::vector<const char*> getters;
    std::vector<int32_t> answers;
    bool marks;
  };
  // The colour and key-wait values such as 300 and -5 are stored unclamped here, and a new flat
  // end frame never marks the model.
  const SFieldCase cases[] = {
      {"SetMessageWindowInactiveColor",
       {300, -5, 7},
       {"GetMessageWindowInactiveColorR", "GetMessageWindowInactiveColorG", "GetMessageWindowInactiveColorB"},
       {300, -5, 7},
       true},
      {"SetMessageWindowKeyWaitPos",
       {4, -6, 9},
       {"GetMessageWindowKeyWaitPosX", "GetMessageWindowKeyWaitPosY", "GetMessageWindowKeyWaitPosZ"},
       {4, -6, 9},
       true},
      {"SetMessageWindowTextPosition", {0x305}, {"GetMessageWindowTextPosition"}, {5}, true},
      {"SetMessageWindowCharSpeed", {40}, {"GetMessageWindowCharSpeed"}, {40}, true},
      {"SetMessageWindowFlatEndFrame", {12}, {"GetMessageWindowFlatEndFrame"}, {12}, false},
  };
  for (const SFieldCase& c : cases) {
    // Each round starts from a refresh, which clears the mark (the ASSERT checks this). Round 0
    // stores new values; round 1 repeats them and must leave no mark.
    for (int round = 0; round < 2; ++round) {
      Call("RefreshMessageWindowText", h.Args().Int(kMessageWindowParts));
      ASSERT_FALSE(Window().Model().IsChanged());
      hllharness::CArgBuilder args = h.Args();
      args.Int(kMessageWindowParts);
      for (int32_t value : c.values)
        args.Int(value);
      Call(c.setter, args);
      EXPECT_EQ(Window().Model().IsChanged(), c.marks && round == 0) << c.setter << " round " << round;
      for (size_t i = 0; i < c.getters.size(); ++i)
        EXPECT_EQ(Int(c.getters[i], h.Args().Int(kMessageWindowParts)), c.answers[i]) << c.getters[i];
    }
  }

  struct SNameCase {
    const char* setter;
    const char* getter;
  };
  // Every name setter marks on its first store and not on the repeat.
  for (const SNameCase& c : {SNameCase{"SetMessageWindowCGName", "GetMessageWindowCGName"},
                             SNameCase{"SetMessageWindowFlatName", "GetMessageWindowFlatName"},
                             SNameCase{"SetMessageWindowKeyWaitFlatName", "GetMessageWindowKeyWaitFlatName"}}) {
    for (int round = 0; round < 2; ++round) {
      Call("RefreshMessageWindowText", h.Args().Int(kMessageWindowParts));
      Call(c.setter, h.Args().Int(kMessageWindowParts).String("name"));
      EXPECT_EQ(Window().Model().IsChanged(), round == 0) << c.setter;
      EXPECT_EQ(Text(c.getter, h.Args().Int(kMessageWindowParts)), "name") << c.getter;
    }
  }

  // The flags: active has no getter.
  for (int round = 0; round < 2; ++round) {
    Call("RefreshMessageWindowText", h.Args().Int(kMessageWindowParts));
    // Both flags are set in one round, so the mark is expected only in round 0.
    Call("SetMessageWindowActive", h.Args().Int(kMessageWindowParts).Bool(true));
    Call("SetMessageWindowKeyWaitShown", h.Args().Int(kMessageWindowParts).Bool(true));
    EXPECT_EQ(Window().Model().IsChanged(), round == 0);
  }
  EXPECT_TRUE(Window().Model().IsActive());
  EXPECT_TRUE(Flag("IsMessageWindowKeyWaitShown"));
}

TEST_F(MessageWindowFunctionsTest, GroupedValuesGoTogetherAndReferenceGettersSkipAMissingReference) {
  // A parts that showed a CG is given the window view first.
  ASSERT_EQ(Int("SetPartsCG", h.Args().Int(kMessageWindowParts).String("abc").Int(1)), 1);
  // The key-wait CG call gives parts 30 slot 1 the message window view, replacing the CG view that
  // SetPartsCG gave it.
  Call("SetMessageWindowKeyWaitCG", h.Args().Int(kMessageWindowParts).String("frame").Int(1).Int(2).Int(250));
  EXPECT_EQ(TypeOf(kMessageWindowParts, 1), kPartsTypeMessageWindow);
  // The negative -6 is stored as given; there is no clamping here.
  Call("SetMessageWindowTextArea", h.Args().Int(kMessageWindowParts).Int(5).Int(-6).Int(700).Int(80));
  Call("SetMessageWindowSpacing", h.Args().Int(kMessageWindowParts).Int(2).Int(-1));
  // Colours clamped; the script order puts the edge colour before its width.
  Call("SetMessageWindowFont", h.Args()
                                   .Int(kMessageWindowParts)
                                   .Int(1)
                                   .Int(28)
                                   .Int(300)
                                   .Int(-4)
                                   .Int(9)
                                   .Float(1.5f)
                                   .Int(10)
                                   .Int(20)
                                   .Int(256)
                                   .Float(2.5f));

  // The font reads back clamped: 300 becomes 255, -4 becomes 0 and 256 becomes 255, while 1.5 and
  // 2.5 stay as given.
  struct SRefCase {
    const char* getter;
    const char* kinds;
    MessageWindowTexts values;
  };
  const SRefCase cases[] = {
      {"GetMessageWindowKeyWaitCG", "siii", {"frame", "1", "2", "250"}},
      {"GetMessageWindowTextArea", "iiii", {"5", "-6", "700", "80"}},
      {"GetMessageWindowSpacing", "ii", {"2", "-1"}},
      {"GetMessageWindowFont", "iiiiifiiif", {"1", "28", "255", "0", "9", "1.5", "10", "20", "255", "2.5"}},
  };
  for (const SRefCase& c : cases) {
    EXPECT_EQ(ReadRefs(c.getter, kMessageWindowParts, c.kinds), c.values) << c.getter;
    const int count = int(c.values.size());
    // For the four-value key-wait CG these are indexes 0, 2 and 3; for the two spacing values they
    // are 0, 1 and 1.
    for (int missing : {0, count / 2, count - 1}) {
      MessageWindowTexts expected = c.values;
      expected[size_t(missing)] = "-";
      EXPECT_EQ(ReadRefs(c.getter, kMessageWindowParts, c.kinds, missing), expected)
          << c.getter << " missing " << missing;
    }
    // No window: nothing written.
    EXPECT_EQ(ReadRefs(c.getter, 0, c.kinds), MessageWindowTexts(c.values.size(), kMessageWindowUnwritten)) << c.getter;
  }

  // The key-wait CG's four are stored when any one differs, and not again.
  Call("RefreshMessageWindowText", h.Args().Int(kMessageWindowParts));
  // The same key-wait CG, spacing and area as before leave the freshly cleared model unmarked.
  Call("SetMessageWindowKeyWaitCG", h.Args().Int(kMessageWindowParts).String("frame").Int(1).Int(2).Int(250));
  Call("SetMessageWindowSpacing", h.Args().Int(kMessageWindowParts).Int(2).Int(-1));
  Call("SetMessageWindowTextArea", h.Args().Int(kMessageWindowParts).Int(5).Int(-6).Int(700).Int(80));
  EXPECT_FALSE(Window().Model().IsChanged());
  // Only the last value changes, from 250 to 251, yet the model is marked and all four read back
  // together.
  Call("SetMessageWindowKeyWaitCG", h.Args().Int(kMessageWindowParts).String("frame").Int(1).Int(2).Int(251));
  EXPECT_TRUE(Window().Model().IsChanged());
  EXPECT_EQ(ReadRefs("GetMessageWindowKeyWaitCG", kMessageWindowParts, "siii"),
            (MessageWindowTexts{"frame", "1", "2", "251"}));
}

// The judgement is made when the text or number is new: a number above 0
// asks the read marks, then a read name asks its record; neither leaves it.
TEST_F(MessageWindowFunctionsTest, TheReadJudgementComesFromTheMessageSkipStore) {
  struct SReadCase {
    const char* text;
    int32_t number;
    const char* readName;
    int32_t readId, readPos;
    bool read;
  };
  // Number 3 is marked read and 4 is not. 0 and -1 keep the last judgement. Record scene/2 is
  // reached at any position up to 50, including -3. With 3 and the name "other", the name's false
  // wins. 10 lies past marks 0 to 9.
  const SReadCase cases[] = {
      {"read mark", 3, "", 0, 0, true},
      {"neither keeps it", 0, "", 0, 0, true},
      {"no read mark", 4, "", 0, 0, false},
      {"neither keeps it again", -1, "", 0, 0, false},
      {"record reached exactly", 0, "scene", 2, 50, true},
      {"record not reached", 0, "scene", 2, 51, false},
      {"record reached", 0, "scene", 2, -3, true},
      {"another id", 0, "scene", 1, 0, false},
      {"no record", 0, "other", 2, 0, false},
      {"the name decides after the mark", 3, "other", 2, 0, false},
      {"outside the marks", 10, "", 0, 0, false},
  };
  // Each case's text differs from the one before, so every SetText counts as new and is judged
  // afresh.
  for (const SReadCase& c : cases) {
    SetText(c.text, c.number, c.readName, c.readId, c.readPos);
    EXPECT_EQ(Window().Model().IsAlreadyRead(), c.read) << c.text;
    EXPECT_EQ(Text("GetMessageWindowText", h.Args().Int(kMessageWindowParts)), c.text);
  }

  // The same text and number: nothing, whatever the read arguments say.
  SetText("shown", 3);
  ASSERT_TRUE(Window().Model().IsAlreadyRead());
  // The refresh puts "shown" on the text sprite, so the unchanged checks below compare against
  // what is shown.
  Call("RefreshMessageWindowText", h.Args().Int(kMessageWindowParts));
  CTextSprite& sprite = *Window().GetTextSprite();
  ASSERT_EQ(sprite.GetText(), "shown");
  // These read arguments would judge unread, but an unchanged text and number are ignored
  // entirely.
  SetText("shown", 3, "other", 2, 0);
  EXPECT_TRUE(Window().Model().IsAlreadyRead());
  EXPECT_FALSE(Window().Model().IsChanged());
  EXPECT_EQ(sprite.GetText(), "shown");

  // The store switched off: neither a mark nor a record is read.
  msgskip::DestroyComponent();
  // Number 3 was read and record scene/2 at 0 was reached, yet without the component both judge
  // unread. The second call differs only in number, which is still enough to be new.
  SetText("off", 3);
  EXPECT_FALSE(Window().Model().IsAlreadyRead());
  SetText("off", 0, "scene", 2, 0);
  EXPECT_FALSE(Window().Model().IsAlreadyRead());
}

TEST_F(MessageWindowFunctionsTest, ANewTextIsAtStartOnlyOnceTheWindowHasShownIt) {
  SetText("old", 1);
  Call("RefreshMessageWindowText", h.Args().Int(kMessageWindowParts));
  ASSERT_EQ(Window().GetTextSprite()->GetText(), "old");
  // The shown text empties at once, but the new text reaches the sprite only at the next frame
  // update.
  SetText("abc", 2);
  EXPECT_EQ(Window().GetTextSprite()->GetText(), "") << "the shown text is emptied at once";
  EXPECT_FALSE(Flag("IsMessageWindowTextAtStart")) << "not applied yet";
  // A zero-length frame applies the model and clears its mark, but reveals no characters yet.
  UpdateFrame(0);
  EXPECT_EQ(Window().GetTextSprite()->GetText(), "abc");
  EXPECT_FALSE(Window().Model().IsChanged());
  EXPECT_FALSE(Flag("IsMessageWindowTextAtStart")) << "characters still to reveal";
  // 1000 of elapsed time is enough at the current char speed to reveal all three characters.
  UpdateFrame(1000);
  EXPECT_TRUE(Flag("IsMessageWindowTextAtStart"));

  // A refresh applies the model and shows the whole text at once.
  SetText("xyz", 2);
  // The speed set alongside the text reaches the sprite's char time only through the refresh.
  Call("SetMessageWindowCharSpeed", h.Args().Int(kMessageWindowParts).Int(500));
  Call("RefreshMessageWindowText", h.Args().Int(kMessageWindowParts));
  EXPECT_FALSE(Window().Model().IsChanged());
  EXPECT_EQ(Window().GetTextSprite()->GetText(), "xyz");
  EXPECT_EQ(Window().GetTextSprite()->GetCharTime(), 500);
  EXPECT_TRUE(Flag("IsMessageWindowTextAtStart"));
}

TEST_F(MessageWindowFunctionsTest, TheEndFrameIsComparedAtOnceAndACGBackgroundHasNoFlatToMove) {
  Call("SetMessageWindowCGName", h.Args().Int(kMessageWindowParts).String("abc"));
  Call("RefreshMessageWindowText", h.Args().Int(kMessageWindowParts));
  // The CG name gives the background a CG sprite in slot 1, and no flat.
  CGUIComponent& background = Window().Background();
  ASSERT_EQ(background.GetPartsView()->GetLLParts()->GetSpriteType(1), kSpriteTypeCG);
  // A background without a flat is at frame 0.
  for (const auto& [frame, atEnd] : {std::pair{0, true}, std::pair{-1, true}, std::pair{1, false}}) {
    // Setting the end frame never marks the model, and the comparison holds at once: 0 and -1 are
    // at the end, 1 is not.
    Call("SetMessageWindowFlatEndFrame", h.Args().Int(kMessageWindowParts).Int(frame));
    EXPECT_FALSE(Window().Model().IsChanged());
    EXPECT_EQ(Flag("IsMessageWindowFlatAtEnd"), atEnd) << frame;
  }
  // With a CG background, restart and seek both answer false and leave the CG in place.
  EXPECT_FALSE(Flag("RestartMessageWindowFlat"));
  EXPECT_FALSE(Flag("SeekMessageWindowFlatToEnd"));
  EXPECT_EQ(background.GetPartsView()->GetLLParts()->GetSpriteType(1), kSpriteTypeCG) << "the CG stays";
}

TEST_F(MessageWindowFunctionsTest, AFlatBackgroundIsSoughtToItsEndAndRestarted) {
  // The helper uses ASSERTs, so a failure inside it must stop this test here.
  ASSERT_NO_FATAL_FAILURE(ServeFrameFlat());

  Call("SetMessageWindowFlatName", h.Args().Int(kMessageWindowParts).String("frame"));
  // 19 is the flat's last frame.
  Call("SetMessageWindowFlatEndFrame", h.Args().Int(kMessageWindowParts).Int(19));
  Call("RefreshMessageWindowText", h.Args().Int(kMessageWindowParts));
  ASSERT_EQ(Window().Background().GetPartsView()->GetLLParts()->GetSpriteType(1), kSpriteTypeFlat);
  // After the refresh the flat has not reached 19. Seek answers true and moves it to the end;
  // restart answers true and takes effect at the next frame update.
  EXPECT_FALSE(Flag("IsMessageWindowFlatAtEnd"));
  EXPECT_TRUE(Flag("SeekMessageWindowFlatToEnd"));
  EXPECT_TRUE(Flag("IsMessageWindowFlatAtEnd"));
  EXPECT_TRUE(Flag("RestartMessageWindowFlat"));
  UpdateFrame(0);
  EXPECT_FALSE(Flag("IsMessageWindowFlatAtEnd"));
}

TEST_F(MessageWindowFunctionsTest, ANumberBelowOneNamesNoWindow) {
  // 0 and -3 alike: the setters store nothing and the getters answer empty or 0. Of the flags,
  // only flat-at-end answers true.
  for (int32_t parts : {0, -3}) {
    Call("SetMessageWindowCGName", h.Args().Int(parts).String("abc"));
    Call("SetMessageWindowText", h.Args().Int(parts).String("never").Int(3).String("").Int(0).Int(0));
    Call("RefreshMessageWindowText", h.Args().Int(parts));
    EXPECT_EQ(Text("GetMessageWindowCGName", h.Args().Int(parts)), "");
    EXPECT_EQ(Text("GetMessageWindowText", h.Args().Int(parts)), "");
    EXPECT_EQ(Int("GetMessageWindowCharSpeed", h.Args().Int(parts)), 0);
    EXPECT_TRUE(Flag("IsMessageWindowFlatAtEnd", parts)) << "a waiting script is let go";
    EXPECT_FALSE(Flag("RestartMessageWindowFlat", parts));
    EXPECT_FALSE(Flag("SeekMessageWindowFlatToEnd", parts));
    EXPECT_FALSE(Flag("IsMessageWindowTextAtStart", parts));
    EXPECT_FALSE(Flag("IsMessageWindowKeyWaitShown", parts));
  }
}

}  // namespace
}  // namespace partstest

// The "CrayfishLogViewer" library through its dispatcher: the lines text
// makes, the window's open state, caption and folder taken at the next
// open, and the window closed when the script run ends.
#include "devtools/logwindow/crayfishlogviewer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/sjis.h"
#include "interfaces/imainsystem.h"
#include "platform/pixelwindow.h"
#include "tests/support/fakemainsystem.h"
#include "tests/support/hllharness.h"
#include "tests/support/notices.h"

namespace {

using qeb43vm::CHLLValue;

enum EFunction { kOpen, kClose, kIsOpen, kSetCaption, kAddText, kClear, kSetFolder };

// The main system's callback list: releases what it holds when told.
class CCallbackList final : public ISetCallback {
public:
  ~CCallbackList() override { Clear(); }
  void SetCallback(IInterface* object) override { held.push_back(object); }
  void Clear() {
    std::vector<IInterface*> objects;
    objects.swap(held);
    for (IInterface* object : objects)
      object->Release();
  }
  std::vector<IInterface*> held;
};

class CrayfishLibrary : public ::testing::Test {
protected:
  void SetUp() override {
    system.Serve<ISetCallback>(&callbacks);
    mainsystem::SetMainSystem(&system);
    ASSERT_TRUE(crayfish::CreateComponent(0x400000));
  }
  void TearDown() override {
    crayfish::DestroyComponent();
    callbacks.Clear();
    mainsystem::SetMainSystem(nullptr);
  }

  CHLLValue Call(int index, hllharness::CArgBuilder args) {
    std::vector<qeb43vm::CHLLArg> built = args.Build();
    return h.Call(CrayfishLogViewerDispatcher, index, built);
  }
  CHLLValue Call(int index) { return Call(index, h.Args()); }
  bool CallBool(int index) {
    const CHLLValue result = Call(index);
    EXPECT_EQ(result.GetType(), qeb43vm::kTypeBool) << index;
    return result.GetValue() != 0;
  }
  std::vector<std::string> Lines() const {
    std::vector<std::string> lines;
    const crayfish::CLogList& list = crayfish::GetViewer()->GetLines();
    for (size_t i = 0; i < list.GetCount(); ++i)
      lines.push_back(list.GetLine(i));
    return lines;
  }
  std::string Title() const {
    platform::IPixelWindow* window = crayfish::GetViewer()->GetWindow().GetPlatformWindow();
    return window ? window->GetTitle() : "<closed>";
  }

  testsupport::CNoticeCapture quiet;
  hllharness::CHLLHarness h;
  testsupport::CFakeMainSystem system;
  CCallbackList callbacks;
};

TEST_F(CrayfishLibrary, TextBecomesLines) {
  const std::string lead = "\x82";  // a Shift-JIS lead byte
  struct SCase {
    const char* name;
    std::vector<std::string> texts;  // "<clear>" clears
    std::vector<std::string> lines;
    size_t longest;
  };
  const SCase cases[] = {
      {"fresh", {}, {""}, 0},
      {"one call", {"abc"}, {"abc"}, 3},
      {"text without a line feed continues the last line", {"abc", "de\nfg\n"}, {"abcde", "fg", ""}, 5},
      {"a and a line feed and b", {"a\nb"}, {"a", "b"}, 1},
      {"a line feed after a lead byte is its second byte", {lead + "\nx\ny"}, {lead + "\nx", "y"}, 3},
      {"a carriage return is kept", {"a\r\nb\r"}, {"a\r", "b\r"}, 2},
      {"line feeds alone", {"\n\n"}, {"", "", ""}, 0},
      {"a lead byte ending the text", {"ab" + lead}, {"ab" + lead}, 3},
      {"clear leaves one empty line", {"abcdef\nx", "<clear>"}, {""}, 0},
      {"the longest length starts again after a clear", {"abcdef\n", "<clear>", "ab"}, {"ab"}, 2},
      {"two-byte text", {SJIS("ログ") + "\n" + SJIS("表示")}, {SJIS("ログ"), SJIS("表示")}, 4},
  };
  for (const SCase& c : cases) {
    ASSERT_TRUE(crayfish::CreateComponent(0));
    for (const std::string& text : c.texts) {
      const CHLLValue result = text == "<clear>" ? Call(kClear) : Call(kAddText, h.Args().String(text));
      EXPECT_EQ(result.GetType(), qeb43vm::kTypeBool) << c.name;
      EXPECT_EQ(result.GetValue(), 1) << c.name;
    }
    EXPECT_EQ(Lines(), c.lines) << c.name;
    EXPECT_EQ(crayfish::GetViewer()->GetLines().GetLongestLength(), c.longest) << c.name;
  }
  // Numbers and booleans are added as their text.
  ASSERT_TRUE(crayfish::CreateComponent(0));
  Call(kAddText, h.Args().Int(-12));
  Call(kAddText, h.Args().Bool(true));
  EXPECT_EQ(Lines(), std::vector<std::string>{"-121"});
}

TEST_F(CrayfishLibrary, OpenCloseAndIsOpen) {
  EXPECT_FALSE(CallBool(kIsOpen));
  EXPECT_TRUE(CallBool(kOpen));
  EXPECT_TRUE(CallBool(kIsOpen));
  EXPECT_TRUE(CallBool(kOpen));  // open already
  EXPECT_EQ(callbacks.held.size(), 1u);
  EXPECT_TRUE(CallBool(kClose));
  EXPECT_FALSE(CallBool(kIsOpen));
  EXPECT_TRUE(CallBool(kClose));  // closed already

  // Without the main system's callback list nothing opens.
  system.Withhold<ISetCallback>();
  EXPECT_FALSE(CallBool(kOpen));
  EXPECT_FALSE(CallBool(kIsOpen));
  mainsystem::SetMainSystem(nullptr);
  EXPECT_FALSE(CallBool(kOpen));

  // Setters answer nothing; an index outside the table the empty value.
  EXPECT_EQ(Call(kSetCaption, h.Args().String("x")).GetType(), qeb43vm::kTypeVoid);
  EXPECT_EQ(Call(kSetFolder, h.Args().String("x")).GetType(), qeb43vm::kTypeVoid);
  EXPECT_TRUE(Call(7).IsNone());
  EXPECT_TRUE(Call(-1).IsNone());

  // Without the component every function answers its neutral value.
  crayfish::DestroyComponent();
  EXPECT_FALSE(CallBool(kOpen));
  EXPECT_FALSE(CallBool(kAddText));
  EXPECT_TRUE(CallBool(kClose));
}

TEST_F(CrayfishLibrary, CaptionAndFolderAreTakenAtTheNextOpen) {
  EXPECT_EQ(crayfish::GetViewer()->GetCaption(), SJIS("ログビューワ"));
  ASSERT_TRUE(CallBool(kOpen));
  EXPECT_EQ(Title(), "ログビューワ");
  Call(kSetCaption, h.Args().String(SJIS("実行ログ")));
  Call(kSetFolder, h.Args().String("logs"));
  EXPECT_EQ(Title(), "ログビューワ");  // the open window keeps its own
  EXPECT_EQ(crayfish::GetViewer()->GetWindow().GetCaption(), SJIS("ログビューワ"));
  EXPECT_EQ(crayfish::GetViewer()->GetWindow().GetFolder(), "");
  ASSERT_TRUE(CallBool(kClose));
  ASSERT_TRUE(CallBool(kOpen));
  EXPECT_EQ(Title(), "実行ログ");
  EXPECT_EQ(crayfish::GetViewer()->GetWindow().GetFolder(), "logs");
  Call(kClose);
}

TEST_F(CrayfishLibrary, TheRunsEndClosesTheWindow) {
  Call(kAddText, h.Args().String("kept\n"));
  ASSERT_TRUE(CallBool(kOpen));
  ASSERT_EQ(callbacks.held.size(), 1u);
  callbacks.Clear();  // the script run ends
  EXPECT_FALSE(CallBool(kIsOpen));
  EXPECT_EQ(Lines(), (std::vector<std::string>{"kept", ""}));  // lines stay

  // The next run registers again.
  ASSERT_TRUE(CallBool(kOpen));
  EXPECT_EQ(callbacks.held.size(), 1u);
  // A viewer that goes before the list is emptied leaves nothing behind it.
  crayfish::DestroyComponent();
  callbacks.Clear();
  ASSERT_TRUE(crayfish::CreateComponent(0));
  EXPECT_FALSE(CallBool(kIsOpen));
}

}  // namespace

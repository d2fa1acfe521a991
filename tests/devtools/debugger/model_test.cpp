// The debugger's view of the machine's pages over a paused machine of the
// test's own: names, types and value texts, the payloads of elements, pages
// and the page list, values written back, the reference check and the
// search for referrers, and the call stack with its display names.
#include "devtools/debugger/model.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "base/fileimage.h"
#include "base/imemory.h"
#include "base/sjis.h"
#include "tests/support/debugawriter.h"
#include "tests/support/debugmachine.h"
#include "vm/pages/pagetable.h"

namespace {

using debugawriter::CBytes;
using qvanalysis::CModel;

// A type descriptor of the test's own.
class CType final : public qeb43vm::IDebugFileObjType {
public:
  explicit CType(int32_t code, std::string name = {}, std::shared_ptr<CType> inner = nullptr)
      : m_code(code), m_name(std::move(name)), m_inner(std::move(inner)) {}
  int32_t GetType() const override { return m_code; }
  std::string GetTypeName() const override { return m_name; }
  int32_t GetSubTypeCount() const override { return m_inner ? 1 : 0; }
  // Only index 0 can return a subtype, and only when an inner descriptor was given; every other
  // index gives null, which matches the subtype count of 0 or 1.
  const IDebugFileObjType* GetSubType(int32_t index) const override { return index == 0 ? m_inner.get() : nullptr; }

private:
  int32_t m_code;
  std::string m_name;
  std::shared_ptr<CType> m_inner;
};

// The descriptors are shared so that a nested tree such as T(80, "", T(79, "", T(11))) keeps each
// inner descriptor alive while an outer one still points to it.
std::shared_ptr<CType> T(int32_t code, std::string name = {}, std::shared_ptr<CType> inner = nullptr) {
  return std::make_shared<CType>(code, std::move(name), std::move(inner));
}

TEST(DebuggerPages, TypeTextsAndReferenceTypes) {
  struct SCase {
    std::shared_ptr<CType> type;
    const char* text;
    bool reference;
  };
  const SCase cases[] = {
      {nullptr, "???", false},
      {T(0), "void", false},
      {T(10), "int", false},
      {T(11), "float", false},
      {T(12), "string", true},
      {T(13, "Point"), "Point", true},
      {T(100, "Point"), "Point", false},
      {T(18), "ref int", true},
      {T(19), "ref float", true},
      {T(20), "ref string", true},
      {T(21, "Point"), "ref Point", true},
      {T(89, "Shape"), "ref Shape", true},
      {T(47), "bool", false},
      {T(51), "ref bool", true},
      {T(63, "Callback"), "delegate", true},
      {T(67), "ref delegate", true},
      {T(74), "???", true},
      {T(79, "", T(10)), "array<int>", true},
      {T(80, "", T(79, "", T(11))), "ref array<array<float>>", true},
      {T(82, "", T(10)), "int&", true},
      {T(86, "", T(10)), "int?", false},
      {T(86, "", T(12)), "string?", true},
      {T(87, "", T(10)), "ref int?", true},
      {T(92, "Mode"), "enum", false},
      {T(93, "Mode"), "ref enum", true},
      {T(95), "???", false},
  };
  // Each row checks the text and the reference flag on the same descriptor, and the expected text
  // is streamed out to show which row failed.
  for (const SCase& c : cases) {
    EXPECT_EQ(qvanalysis::MakeTypeText(c.type.get()), c.text) << c.text;
    EXPECT_EQ(qvanalysis::IsReferenceType(c.type.get()), c.reference) << c.text;
  }
}

TEST(DebuggerCallStack, DisplayNames) {
  const struct {
    const char* name;
    const char* display;
  } cases[] = {
      {"Name@0", "Name::Name"},       {"Name@1", "Name::~Name"},   {"Name@2", "Name::!Name"},
      {"Name@Method", "Name::Method"}, {"Plain", "Plain"},          {"A::B@0", "A::B::B"},
      {"Name@", "Name::"},             {"", ""},
  };
  // "@" splits a name into a class part and a method part. The suffixes 0, 1 and 2 give the class
  // name bare, with "~" and with "!", as the rows show. A name without "@" comes back unchanged,
  // and an empty suffix leaves "Name::".
  for (const auto& c : cases)
    EXPECT_EQ(qvanalysis::MakeFunctionDisplayName(c.name), c.display) << c.name;
  // "ソ" ends with the byte of "@"'s neighbour "\"; "ー" (0x81 0x5B) and a
  // trail byte 0x40 ("@") are never read as their own characters.
  const std::string wide = SJIS("ソ") + "\x81\x40" + "@0";
  // wide is six bytes, two double-byte characters then "@0". Neither trail byte may be taken for
  // "@", so the split falls at byte 4 and the result is the first four bytes twice, joined by
  // "::".
  EXPECT_EQ(qvanalysis::MakeFunctionDisplayName(wide), wide.substr(0, 4) + "::" + wide.substr(0, 4));
}

class DebuggerModelTest : public ::testing::Test {
protected:
  void SetUp() override {
    // A failed assertion here ends the test before the model is attached, so no test body runs
    // against a model that was never attached.
    ASSERT_TRUE(debugmachine::BuildSampleWorld(m_machine, m_world));
    const qvanalysis::SEvaluationContext context = m_machine.Context();
    ASSERT_TRUE(m_model.Attach(context.debug, context.page, context.ainFile));
  }
  // Finds a global by a linear search of the host's list and returns its slot index, or -1 if
  // there is none. Callers pass that straight on, so a misspelt name would ask for element -1.
  int32_t Slot(const char* name) const {
    for (size_t i = 0; i < m_machine.host.globals.size(); ++i) {
      if (m_machine.host.globals[i].name == name)
        return static_cast<int32_t>(i);
    }
    return -1;
  }
  // Reads the raw word in a global slot. For a global of reference type that word is a page
  // number, which is why Global("values") is used as a page argument.
  int32_t Global(const char* name) { return m_machine.GetSlot(m_machine.GlobalPage(), Slot(name)); }
  // The "(none)" preset survives only when GetValueText leaves the text alone, as it does for
  // element 999.
  std::string Value(int32_t page, int32_t element) {
    std::string text = "(none)";
    m_model.GetValueText(page, element, text);
    return text;
  }

  debugmachine::CDebugMachine m_machine;
  debugmachine::SSampleWorld m_world;
  // Built with no interfaces and attached in SetUp; every test here relies on that attach having
  // succeeded.
  CModel m_model{nullptr};
};

TEST_F(DebuggerModelTest, NamesAndValueTexts) {
  const int32_t g = m_machine.GlobalPage();
  m_machine.SetFloat(g, Slot("ratio"), 1.5f);
  m_machine.SetSlot(g, Slot("score"), -3);
  // Floats show five decimals here ("1.50000"), while the expression evaluator shows six.
  EXPECT_EQ(Value(g, Slot("ratio")), "1.50000");
  EXPECT_EQ(Value(g, Slot("score")), "-3");
  EXPECT_EQ(Value(g, Slot("title")), "Title");
  EXPECT_EQ(Value(g, Slot("flag")), "true");
  EXPECT_EQ(Value(g, Slot("mode")), "2");
  EXPECT_EQ(Value(g, Slot("maybe")), "7");
  char shown[16];
  // A struct element shows its page number right-aligned in seven columns inside angle brackets.
  // The string is built with the same format so the test need not fix the page number.
  std::snprintf(shown, sizeof shown, "<%7d>", m_world.originPage);
  EXPECT_EQ(Value(g, Slot("origin")), shown);
  // A string whose page is gone shows nothing.
  m_machine.SetSlot(g, Slot("title"), m_world.freedPage);
  EXPECT_EQ(Value(g, Slot("title")), "");
  EXPECT_EQ(Value(g, 999), "(none)");

  EXPECT_EQ(m_model.GetPageName(g), SJIS("グローバルページ"));
  EXPECT_EQ(m_model.GetPageName(m_world.mainFrame), "Main()");
  EXPECT_EQ(m_model.GetPageName(Global("values")), "array<int>");
  EXPECT_EQ(m_model.GetPageName(m_world.originPage), "Point");
  EXPECT_EQ(m_model.GetPageName(Global("handler")), "delegate");
  EXPECT_EQ(m_model.GetPageName(m_world.freedPage), "(empty)");
  EXPECT_EQ(m_model.GetPageName(m_machine.NewString("x")), "\"x\"");
  EXPECT_EQ(m_model.GetElementName(Global("values"), 3), "[3]");
  EXPECT_EQ(m_model.GetElementCount(Global("values")), 25);
  EXPECT_EQ(m_model.GetElementCount(Global("handler")), 2);
  EXPECT_EQ(m_model.GetElementName(m_world.updateFrame, 1), "delta");
  EXPECT_EQ(m_model.GetStructName(Global("points")), "Point");
  EXPECT_EQ(m_model.GetStructName(Global("values")), "struct");
}

TEST_F(DebuggerModelTest, ElementRecordsAndTheThisOfAMethodFrame) {
  const int32_t g = m_machine.GlobalPage();
  fileimage::CFileImageMaker score;
  // The element record, as asserted: type code, type text, name, the raw word, value text, two
  // zero words, then the page and element it came from.
  ASSERT_TRUE(m_model.WriteElement(score, g, Slot("score")));
  EXPECT_EQ(score.GetBytes(), CBytes()
                                  .Int32(10)
                                  .CString("int")
                                  .CString("score")
                                  .Int32(10)
                                  .CString("10")
                                  .Int32(0)
                                  .Int32(0)
                                  .Int32(g)
                                  .Int32(Slot("score"))
                                  .Data());

  fileimage::CFileImageMaker frame;
  // Page -1 lists the current locals. Because the running frame is a method, the count of 3 covers
  // a leading "this" entry (code 13, "Player") carrying the player page, its reference count, 1,
  // the player page and 0, followed by the two locals "level" and "delta".
  ASSERT_TRUE(m_model.WritePageElements(frame, -1));  // the current locals: Update on the player
  const int32_t player = m_world.playerPage;
  EXPECT_EQ(frame.GetBytes(), CBytes()
                                  .Int32(3)
                                  .Int32(13)
                                  .CString("Player")
                                  .CString("this")
                                  .Int32(player)
                                  .CString("")
                                  .Int32(m_model.GetRefCount(player))
                                  .Int32(1)
                                  .Int32(player)
                                  .Int32(0)
                                  .Int32(10)
                                  .CString("int")
                                  .CString("level")
                                  .Int32(50)
                                  .CString("50")
                                  .Int32(0)
                                  .Int32(0)
                                  .Int32(m_world.updateFrame)
                                  .Int32(0)
                                  .Int32(10)
                                  .CString("int")
                                  .CString("delta")
                                  .Int32(3)
                                  .CString("3")
                                  .Int32(0)
                                  .Int32(0)
                                  .Int32(m_world.updateFrame)
                                  .Int32(1)
                                  .Data());
  // Neither the global page nor a string page lists its elements this way.
  fileimage::CFileImageMaker none;
  // The global page and a string page both refuse this listing and return false.
  EXPECT_FALSE(m_model.WritePageElements(none, g));
  EXPECT_FALSE(m_model.WritePageElements(none, Global("title")));
  // One element of the global page comes after a zero.
  fileimage::CFileImageMaker one;
  ASSERT_TRUE(m_model.WritePageElement(one, g, Slot("flag")));
  EXPECT_EQ(one.GetBytes()[0], 0);
  // The size is 43 bytes: the leading zero word (4), the type code (4), a five-byte type text,
  // "flag" with its terminator (5), the word (4), "true" with its terminator (5), and four more
  // words (16).
  EXPECT_EQ(one.GetSize(), 4 + 4 + 5 + 5 + 4 + 5 + 4 + 4 + 4 + 4);
}

TEST_F(DebuggerModelTest, PagesResolveFromTheCallStackAndFromElements) {
  struct SCase {
    const char* label;
    int32_t page, element;
    int32_t resolvedPage, resolvedElement;
  };
  const int32_t g = m_machine.GlobalPage();
  const SCase cases[] = {
      {"-2: the current locals", -2, -1, m_world.updateFrame, -1},
      {"-3 with frame 0: the function above the bottom", -3, 0, m_world.outerRecurse, -1},
      {"-3 with the last frame", -3, 2, m_world.updateFrame, -1},
      {"an element names a page", g, Slot("origin"), m_world.originPage, -1},
  };
  for (const SCase& c : cases) {
    fileimage::CFileImageMaker maker;
    int32_t page = c.page, element = c.element;
    // WritePage takes page and element by reference and rewrites them. -2 means the current
    // locals. -3 takes the element as a frame index into the call stack. A real page plus an
    // element follows that element's reference, and the element comes back as -1.
    ASSERT_TRUE(m_model.WritePage(maker, page, element)) << c.label;
    EXPECT_EQ(page, c.resolvedPage) << c.label;
    EXPECT_EQ(element, c.resolvedElement) << c.label;
  }
  const struct {
    int32_t page, element;
  } failing[] = {{-3, 3}, {-3, -1}, {g, 999}, {m_world.freedPage, -1}, {999999, -1}};
  for (const auto& f : failing) {
    fileimage::CFileImageMaker maker;
    int32_t page = f.page, element = f.element;
    EXPECT_FALSE(m_model.WritePage(maker, page, element)) << f.page << " " << f.element;
  }

  // A string page and a delegate page have forms of their own.
  fileimage::CFileImageMaker text;
  int32_t page = g, element = Slot("title");
  ASSERT_TRUE(m_model.WritePage(text, page, element));
  // A string page is written as tag 2 followed by its text alone.
  EXPECT_EQ(text.GetBytes(), CBytes().Int32(2).CString("Title").Data());
  fileimage::CFileImageMaker handler;
  page = g, element = Slot("handler");
  ASSERT_TRUE(m_model.WritePage(handler, page, element));
  char first[64], second[64];
  // Each delegate entry is text holding the object page in six columns, the function name in angle
  // brackets and "(-1)", then the page and its reference count, all after tag 5 and the entry
  // count of 2.
  std::snprintf(first, sizeof first, "%6d <Update> (-1)", m_world.originPage);
  std::snprintf(second, sizeof second, "%6d <Recurse> (-1)", m_world.originPage);
  // The count is read back from the model, because building the world already adds references to
  // this page.
  const int32_t references = m_model.GetRefCount(m_world.originPage);
  EXPECT_EQ(handler.GetBytes(), CBytes()
                                    .Int32(5)
                                    .Int32(2)
                                    .CString(first)
                                    .Int32(m_world.originPage)
                                    .Int32(references)
                                    .CString(second)
                                    .Int32(m_world.originPage)
                                    .Int32(references)
                                    .Data());
  // An array page leaves out the element's type and name.
  fileimage::CFileImageMaker array;
  // An element of -1 writes the page itself, not a page reached through one of its elements.
  page = Global("values"), element = -1;
  ASSERT_TRUE(m_model.WritePage(array, page, element));
  CBytes expected;
  expected.Int32(3).Int32(25).CString("array<int>");
  // Each array entry is the word, its text, a single zero byte in place of the type and name, a
  // zero word, the page and the index.
  for (int32_t i = 0; i < 25; ++i)
    expected.Int32(i).CString(std::to_string(i)).Raw({0}).Int32(0).Int32(page).Int32(i);
  EXPECT_EQ(array.GetBytes(), expected.Data());
}

TEST_F(DebuggerModelTest, ValuesTypedInTheToolAreWrittenByTheElementsType) {
  const int32_t g = m_machine.GlobalPage();
  struct SCase {
    const char* global;
    const char* text;
    bool written;
    int32_t word;
  };
  float twoAndAQuarter = 2.25f;
  int32_t floatBits = 0;
  std::memcpy(&floatBits, &twoAndAQuarter, 4);
  // Int parsing skips leading space and ignores trailing text, so " -7 apples" writes -7. "apples"
  // fails and leaves -7 in place. A bool takes "false", or a number turned into 0 or 1, so "2"
  // writes 1. A struct element is refused, and -99 marks rows whose word is not checked.
  const SCase cases[] = {
      {"score", "42", true, 42},       {"score", " -7 apples", true, -7}, {"score", "apples", false, -7},
      {"mode", "5", true, 5},          {"ratio", "2.25", true, floatBits}, {"flag", "false", true, 0},
      {"flag", "2", true, 1},          {"flag", "0", true, 0},            {"flag", "letters", false, 0},
      {"origin", "3", false, -99},
  };
  for (const SCase& c : cases) {
    EXPECT_EQ(m_model.SetValueFromText(g, Slot(c.global), c.text), c.written) << c.global << " " << c.text;
    // The word is checked after failed writes too, which shows that a failure leaves the previous
    // value.
    if (c.word != -99)
      EXPECT_EQ(m_machine.GetSlot(g, Slot(c.global)), c.word) << c.global << " " << c.text;
  }
  // A string element: its page takes the text, resized to a whole number of
  // words; the element keeps its page.
  const int32_t title = Global("title");
  // The element keeps its page; only that page's memory changes. "Hello" plus its terminator is 6
  // bytes, rounded up to 8, two whole words.
  ASSERT_TRUE(m_model.SetValueFromText(g, Slot("title"), "Hello"));
  EXPECT_EQ(Global("title"), title);
  IMemory* memory = m_machine.Context().page->GetPageMemory(title);
  ASSERT_EQ(memory->GetSize(), 8);
  EXPECT_EQ(std::memcmp(memory->GetData(), "Hello", 6), 0);
  EXPECT_EQ(Value(g, Slot("title")), "Hello");

  // The tool's payload around it.
  const debugawriter::Bytes payload = CBytes().Int32(0).Int32(g).Int32(Slot("score")).CString("12").Data();
  // The payload is tag 0, page, element and text. Another tag, or a payload cut to 3 bytes, is
  // rejected, and score stays 12.
  EXPECT_TRUE(qvanalysis::ApplyValuePayload(m_model, payload.data(), payload.size()));
  EXPECT_EQ(Global("score"), 12);
  const debugawriter::Bytes otherTag = CBytes().Int32(1).Int32(g).Int32(Slot("score")).CString("13").Data();
  EXPECT_FALSE(qvanalysis::ApplyValuePayload(m_model, otherTag.data(), otherTag.size()));
  EXPECT_FALSE(qvanalysis::ApplyValuePayload(m_model, payload.data(), 3));
  EXPECT_EQ(Global("score"), 12);
}

TEST_F(DebuggerModelTest, ReferrersAndTheCallStack) {
  std::vector<qvanalysis::SReferrer> referrers;
  // Both the global slot "player" and the running method's object refer to the player page, so two
  // referrers are found, with kinds 0 and 4 as asserted.
  ASSERT_TRUE(m_model.FindReferrers(m_world.playerPage, referrers));
  ASSERT_EQ(referrers.size(), 2u);
  EXPECT_EQ(referrers[0].kind, 0);
  EXPECT_EQ(referrers[0].element, Slot("player"));
  EXPECT_EQ(referrers[0].elementName, "player");
  // The current method's object, from the struct-page stack.
  EXPECT_EQ(referrers[1].kind, 4);
  EXPECT_EQ(referrers[1].page, m_world.playerPage);
  EXPECT_EQ(referrers[1].element, 0);
  EXPECT_EQ(referrers[1].pageName, "Player");

  qvanalysis::CCallStack& stack = m_model.CallStack();
  // Frames change only on Rebuild, so it runs again after the machine returns.
  stack.Rebuild();
  ASSERT_EQ(stack.Frames().size(), 3u);
  // Frames are ordered from the bottom up: the outer Recurse first and the method last. Only the
  // method frame carries a this page.
  EXPECT_EQ(stack.Frames()[0].page, m_world.outerRecurse);
  EXPECT_EQ(stack.Frames()[1].page, m_world.innerRecurse);
  EXPECT_EQ(stack.Frames()[2].page, m_world.updateFrame);
  EXPECT_EQ(stack.Frames()[2].thisPage, m_world.playerPage);
  EXPECT_EQ(stack.Frames()[2].name, "Update");
  EXPECT_EQ(stack.Frames()[0].thisPage, -1);
  for (int i = 0; i < 3; ++i)
    m_machine.Return();
  stack.Rebuild();
  // The bottom function is never listed, so once only it runs the list is empty.
  EXPECT_TRUE(stack.Frames().empty());  // only the bottom function runs
}

// ---------------------------------------------------------------------------
// Reference counts and the page list, on machines of their own

class DebuggerReferenceTest : public ::testing::Test {
protected:
  // The globals must be set before the machine is built, and the model is attached only after the
  // build succeeds.
  bool Build(qeb43vm::HeapVariables globals) {
    m_machine.host.SetGlobals(std::move(globals));
    if (!m_machine.Build())
      return false;
    const qvanalysis::SEvaluationContext context = m_machine.Context();
    return m_model.Attach(context.debug, context.page, context.ainFile);
  }

  debugmachine::CDebugMachine m_machine;
  CModel m_model{nullptr};
};

TEST_F(DebuggerReferenceTest, APageReachedTwiceIsCountedTwiceAndAMismatchIsListed) {
  using namespace pagefixtures;
  ASSERT_TRUE(Build(Vars({{"a", String()}, {"b", String()}})));
  const int32_t g = m_machine.GlobalPage();
  // The two strings the globals start with are freed, so the only page left to count is the shared
  // one.
  m_machine.FreePage(m_machine.GetSlot(g, 0));
  m_machine.FreePage(m_machine.GetSlot(g, 1));
  const int32_t shared = m_machine.NewString("shared");
  m_machine.SetSlot(g, 0, shared);
  m_machine.SetSlot(g, 1, shared);
  // The first check passing shows that the count now equals the two slot references counted.
  m_machine.Pages().PageInc(shared);
  std::vector<qvanalysis::SCountMismatch> mismatches;
  EXPECT_TRUE(m_model.CheckReferenceCounts(mismatches));
  m_machine.Pages().PageInc(shared);
  // A second increment makes the stored count 3 against 2 counted, so the check fails and lists
  // one mismatch.
  EXPECT_FALSE(m_model.CheckReferenceCounts(mismatches));
  ASSERT_EQ(mismatches.size(), 1u);
  EXPECT_EQ(mismatches[0].counted, 2);
  EXPECT_EQ(mismatches[0].page, shared);
  fileimage::CFileImageMaker maker;
  EXPECT_FALSE(m_model.WriteReferenceCheck(maker));
  // The record is the mismatch count, the page, its stored count, the counted references, and the
  // page's name as a quoted string.
  EXPECT_EQ(maker.GetBytes(), CBytes().Int32(1).Int32(shared).Int32(3).Int32(2).CString("\"shared\"").Data());
  // A reference to a page that is gone ends the check without a list.
  m_machine.SetSlot(g, 1, 999999);
  // A slot naming a page that does not exist stops the whole check: it returns false and the list
  // is cleared, not filled.
  EXPECT_FALSE(m_model.CheckReferenceCounts(mismatches));
  EXPECT_TRUE(mismatches.empty());
}

TEST_F(DebuggerReferenceTest, ALongChainOfStructsIsWalkedWithoutDeepening) {
  using namespace pagefixtures;
  const int32_t node = m_machine.host.AddStruct("Node", Vars({{"next", RefStruct(0)}}));
  ASSERT_TRUE(Build(Vars({{"head", RefStruct(node)}})));
  // 200000 links deep; the check has to finish and count each node once, which a walk that nested
  // one call per link could not be relied on to do.
  constexpr int kLength = 200000;
  int32_t previous = -1;
  for (int i = 0; i < kLength; ++i) {
    const int32_t page = m_machine.Pages().AllocStruct(node);
    ASSERT_GE(page, 0);
    // The first node's next is -1, which ends the chain. Each later node points to the one made
    // before it, and head gets the last.
    m_machine.SetSlot(page, 0, previous);
    previous = page;
  }
  m_machine.SetSlot(m_machine.GlobalPage(), 0, previous);
  std::vector<qvanalysis::SCountMismatch> mismatches;
  EXPECT_TRUE(m_model.CheckReferenceCounts(mismatches));
  EXPECT_TRUE(mismatches.empty());
}

TEST_F(DebuggerReferenceTest, ThePageListNamesEveryNumberFreeOnesIncluded) {
  using namespace pagefixtures;
  ASSERT_TRUE(Build(Vars({{"n", Int()}})));
  std::vector<int32_t> made;
  // Strings are allocated until the page table holds 1000 numbers.
  while (m_model.GetPageCount() < 1000)
    made.push_back(m_machine.NewString("s"));
  // Frees indices 0, 3, 6 and so on, so n pages made give (n + 2) / 3 free ones; for example n =
  // 10 frees 0, 3, 6 and 9, which is 4.
  for (size_t i = 0; i < made.size(); i += 3)
    m_machine.FreePage(made[i]);
  fileimage::CFileImageMaker maker;
  m_model.WritePageList(maker);
  fileimage::CFileImageAnalyser reader(maker.GetData(), maker.GetSize());
  int32_t count = 0;
  ASSERT_TRUE(reader.ReadInt32(count));
  EXPECT_EQ(count, 1000);
  int32_t free = 0;
  for (int32_t page = 0; page < count; ++page) {
    int32_t kind = 0, references = 0, size = 0;
    std::string name;
    ASSERT_TRUE(reader.ReadInt32(kind) && reader.ReadCString(name) && reader.ReadInt32(references) &&
                reader.ReadInt32(size));
    // Kind -1 marks a free number. It still gets an entry, named "(empty)" with size 0, so the
    // count stays 1000.
    if (kind == -1) {
      ++free;
      EXPECT_EQ(name, "(empty)");
      EXPECT_EQ(size, 0);
    }
  }
  EXPECT_EQ(free, static_cast<int32_t>((made.size() + 2) / 3));
  // Being at the end shows the list has no bytes past its 1000 entries.
  EXPECT_TRUE(reader.IsAtEnd());
}

}  // namespace

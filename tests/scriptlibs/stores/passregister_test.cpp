// The "PassRegister" library over a temporary save folder, with the harness's
// main-system timer stepped by hand.
#include "scriptlibs/stores/passregister.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "base/sjis.h"
#include "tests/support/hllharness.h"
#include "tests/support/notices.h"
#include "tests/support/storewriter.h"
#include "tests/support/tempfolder.h"

namespace {

using qeb43vm::CHLLArg;
using storewriter::Bytes;

// Dispatcher indices as the tests use them, counted from 0: kSetFileName is 0 and kExistsString is
// 7.
enum EFunction { kSetFileName, kAddInt, kAddString, kRemoveInt, kRemoveString, kClear, kExistsInt, kExistsString };

// Each test gets a fresh component, a temporary save folder, a capture of error notices and a
// harness whose main-system timer the tests set by hand; tests that inspect files after teardown
// call DestroyComponent themselves before checking.
class PassRegister : public ::testing::Test {
protected:
  void SetUp() override { ASSERT_TRUE(passregister::CreateComponent()); }
  void TearDown() override { passregister::DestroyComponent(); }

  // Both overloads send (id, second argument) and reduce the dispatcher's answer to a bool by
  // testing its int value against zero.
  bool Call(int function, int32_t id, int32_t value) {
    std::vector<CHLLArg> args = h.Args().Int(id).Int(value).Build();
    return h.Call(passregister::PassRegisterDispatcher, function, args).GetValue() != 0;
  }
  bool Call(int function, int32_t id, const std::string& text) {
    std::vector<CHLLArg> args = h.Args().Int(id).String(text).Build();
    return h.Call(passregister::PassRegisterDispatcher, function, args).GetValue() != 0;
  }
  // An ASSERT inside a void helper returns only from the helper, so the test body goes on after a
  // failed Name and fails later on its own checks.
  void Name(int32_t id, const std::string& file) { ASSERT_TRUE(Call(kSetFileName, id, file)); }
  // The register's file as the writer lays it out.
  bool FileHolds(const std::string& file, const std::vector<int32_t>& numbers,
                 const std::vector<std::string>& texts) const {
    // Compares the whole file byte for byte with what storewriter builds from the two lists, so
    // the order of the lists must match the order the register writes in.
    return m_folder.Get(file) == storewriter::PassRegisterFile(numbers, texts);
  }

  testsupport::CTempSaveFolder m_folder;
  testsupport::CNoticeCapture m_notices;
  hllharness::CHLLHarness h;
};

// Adds 5 twice, -3 and three texts, removes "b", then tears down; the file must hold each number
// once, sorted, and the remaining texts sorted, and a fresh component reads the same file back
// under another id.
TEST_F(PassRegister, SetsSurviveTheTeardownInTheFileLayout) {
  Name(1, "pass.psr");
  EXPECT_TRUE(Call(kAddInt, 1, 5));
  EXPECT_TRUE(Call(kAddInt, 1, -3));
  EXPECT_TRUE(Call(kAddInt, 1, 5));  // once only
  EXPECT_TRUE(Call(kAddString, 1, "b"));
  EXPECT_TRUE(Call(kAddString, 1, "ab"));
  EXPECT_TRUE(Call(kAddString, 1, "a"));
  EXPECT_TRUE(Call(kRemoveString, 1, "b"));
  EXPECT_TRUE(Call(kExistsInt, 1, -3));
  EXPECT_FALSE(Call(kExistsString, 1, "b"));
  // The timer never moves in this test, so the interval that began with the load has not passed
  // and no change is on disk yet.
  EXPECT_FALSE(m_folder.Exists("pass.psr")) << "written at most once per interval after the load";
  // Destroying the component writes every loaded register, which is what puts pass.psr on disk
  // here.
  passregister::DestroyComponent();
  // Ascending, texts byte-wise (a text before its continuations).
  EXPECT_TRUE(FileHolds("pass.psr", {-3, 5}, {"a", "ab"}));

  // Id 7 never held this file before: the sets come from the file name, not from the id that wrote
  // them.
  ASSERT_TRUE(passregister::CreateComponent());
  Name(7, "pass.psr");
  EXPECT_TRUE(Call(kExistsInt, 7, 5));
  EXPECT_TRUE(Call(kExistsString, 7, "ab"));
  EXPECT_TRUE(Call(kRemoveInt, 7, 5));
  EXPECT_FALSE(Call(kExistsInt, 7, 5));
  EXPECT_TRUE(m_notices.Errors().empty());
}

// Worked timeline: the load at 1000 makes a write due at 11000, so 10999 still writes nothing and
// 11000 writes {1, 2}; that write starts a new interval, so 3 added at 12000 waits until 21000.
TEST_F(PassRegister, WritesAtMostOncePerIntervalOfTheTimer) {
  h.mainSystem.time = 1000;
  Name(1, "t.psr");
  EXPECT_TRUE(Call(kAddInt, 1, 1));  // loads at 1000: the change waits
  h.mainSystem.time = 10999;
  EXPECT_TRUE(Call(kAddInt, 1, 2));
  EXPECT_FALSE(m_folder.Exists("t.psr"));
  h.mainSystem.time = 11000;
  EXPECT_TRUE(Call(kAddInt, 1, 2));  // no change, but the earlier ones are due
  EXPECT_TRUE(FileHolds("t.psr", {1, 2}, {}));
  h.mainSystem.time = 12000;
  EXPECT_TRUE(Call(kAddInt, 1, 3));
  EXPECT_TRUE(FileHolds("t.psr", {1, 2}, {}));
  h.mainSystem.time = 21000;
  EXPECT_TRUE(Call(kRemoveInt, 1, 9));  // nothing removed: still writes what is pending
  EXPECT_TRUE(FileHolds("t.psr", {1, 2, 3}, {}));

  // A loaded register is written once the interval has passed even without
  // any change: it counts as changed from its creation.
  Name(2, "fresh.psr");
  // Register 2 loads at 21000 because that is when its first call runs; 31000 is one interval
  // later, so the Clear, which changes nothing, still writes an empty file.
  EXPECT_FALSE(Call(kExistsInt, 2, 1));  // loads an absent file at 21000
  h.mainSystem.time = 31000;
  EXPECT_TRUE(Call(kClear, 2, 0));  // both sets empty: no change of its own
  EXPECT_TRUE(FileHolds("fresh.psr", {}, {}));
}

// kept.psr is deleted after loading so that its reappearance shows the teardown wrote it from
// memory; unused.psr must keep its three bytes because naming alone loads nothing.
TEST_F(PassRegister, TeardownWritesEveryLoadedRegisterAndNoOther) {
  m_folder.Put("kept.psr", storewriter::PassRegisterFile({4}, {"x"}));
  m_folder.Put("unused.psr", {'o', 'l', 'd'});
  Name(1, "kept.psr");
  EXPECT_TRUE(Call(kExistsInt, 1, 4));
  Name(2, "unused.psr");  // named, never used: not loaded
  std::filesystem::remove(m_folder.At("kept.psr"));
  passregister::DestroyComponent();
  EXPECT_TRUE(FileHolds("kept.psr", {4}, {"x"})) << "a loaded register is written unchanged";
  EXPECT_EQ(m_folder.GetText("unused.psr"), "old");
}

// The sets stay in memory across a second SetFileName on the same id, and the old name is dropped,
// so a.psr is never created.
TEST_F(PassRegister, ARenamedRegisterKeepsItsSetsAndWritesUnderTheNewName) {
  Name(1, "a.psr");
  EXPECT_TRUE(Call(kAddInt, 1, 8));
  Name(1, "b.psr");
  EXPECT_TRUE(Call(kExistsInt, 1, 8));
  passregister::DestroyComponent();
  EXPECT_FALSE(m_folder.Exists("a.psr"));
  EXPECT_TRUE(FileHolds("b.psr", {8}, {}));
}

// Id 3 has no name: four int-argument calls and one text call each fail with one notice, and
// naming the id afterwards makes calls succeed.
TEST_F(PassRegister, EveryCallOnARegisterWithoutANameFailsWithTheMessage) {
  for (int function : {kAddInt, kRemoveInt, kClear, kExistsInt})
    EXPECT_FALSE(Call(function, 3, 1)) << function;
  EXPECT_FALSE(Call(kAddString, 3, "a"));
  const std::vector<std::string> errors = m_notices.Errors();
  ASSERT_EQ(errors.size(), 5u);
  EXPECT_EQ(errors[0], "ファイル名が登録されていない状態で機能が呼び出されました");
  EXPECT_TRUE(Call(kSetFileName, 3, "late.psr"));
  EXPECT_TRUE(Call(kAddInt, 3, 1));
}

TEST_F(PassRegister, FilesLoadOrFailAsTheirBytesSay) {
  using storewriter::CRecord;
  const std::string tag = passregister::kFileTag;
  const Bytes body = storewriter::PassRegisterBody({1, 2}, {"t"});
  Bytes sixteen = storewriter::Container({tag, 0, body});
  sixteen.resize(16);
  Bytes damagedStream = storewriter::Container({tag, 0, body});
  // Flips every bit of byte 20 for the "damaged stream" case; sixteen above keeps only the first
  // 16 bytes of a container that still claims a stream.
  damagedStream[20] ^= 0xFF;
  // numbers and texts list only what must be present after a load; an empty list checks nothing,
  // which is why failed cases leave them empty.
  const struct {
    const char* what;
    Bytes file;
    bool loads;
    std::vector<int32_t> numbers;
    std::vector<std::string> texts;
  } cases[] = {
      {"whole", storewriter::PassRegisterFile({1, 2}, {"t"}), true, {1, 2}, {"t"}},
      {"empty file", {}, true, {}, {}},
      {"no body", storewriter::Container({tag, 0, body, 0}), true, {}, {}},
      {"negative number count",
       storewriter::Container({tag, 0, CRecord().Int(-1).Int(1).Text("t").Get()}),
       true,
       {},
       {"t"}},
      {"header only, stream claimed", sixteen, false, {}, {}},
      {"wrong tag", storewriter::Container({"PSX", 0, body}), false, {}, {}},
      {"wrong version", storewriter::Container({tag, 1, body}), false, {}, {}},
      {"stream past the end", storewriter::Container({tag, 0, body, -1, 1000}), false, {}, {}},
      {"body beyond what the stream can hold", storewriter::Container({tag, 0, body, 0x7FFFFFF0}), false, {}, {}},
      {"body size over 2 GiB", storewriter::Container({tag, 0, body, int64_t(0xFFFFFFFF)}), false, {}, {}},
      {"damaged stream", damagedStream, false, {}, {}},
      {"more numbers claimed than there are",
       storewriter::Container({tag, 0, CRecord().Int(100).Int(1).Get()}),
       false,
       {},
       {}},
      {"text without its zero",
       storewriter::Container({tag, 0, CRecord().Int(0).Int(1).Raw("abc").Get()}),
       false,
       {},
       {}},
      {"cut before the text count", storewriter::Container({tag, 0, CRecord().Int(1).Int(5).Get()}), false, {}, {}},
  };
  // Ids start at 100 and step once per case, giving each case its own register and file,
  // case100.psr, case101.psr and so on; the second loop rebuilds the same names by resetting id.
  int32_t id = 100;
  for (const auto& c : cases) {
    const std::string name = "case" + std::to_string(id) + ".psr";
    m_folder.Put(name, c.file);
    Name(id, name);
    // GetRegister gives direct access so EnsureLoaded's answer can be checked without going
    // through the dispatcher.
    passregister::CRegister* entry = passregister::GetRegister(id);
    EXPECT_EQ(entry->EnsureLoaded(), c.loads) << c.what;
    for (int32_t number : c.numbers)
      EXPECT_TRUE(entry->Contains(number)) << c.what;
    for (const std::string& text : c.texts)
      EXPECT_TRUE(entry->Contains(text)) << c.what;
    ++id;
  }
  EXPECT_TRUE(m_notices.Errors().empty()) << "damaged files fail quietly";
  passregister::DestroyComponent();
  // Registers that did not load leave their files as they were.
  id = 100;
  for (const auto& c : cases) {
    // Only failed loads are checked here: those registers must not be written at teardown, so
    // their files keep the bytes that were put.
    if (!c.loads) {
      EXPECT_EQ(m_folder.Get("case" + std::to_string(id) + ".psr"), c.file) << c.what;
    }
    ++id;
  }
}

// A folder named busy.psr makes the due write at 20000 fail, so that call answers false with one
// notice; once the folder is gone, the write due at 40000 carries the change that failed, although
// adding 2 again changes nothing.
TEST_F(PassRegister, AFailedWriteIsReportedAndKeptForTheNextWriteStep) {
  m_folder.MakeFolder("busy.psr");  // a folder of that name: the file cannot replace it
  Name(1, "busy.psr");
  EXPECT_TRUE(Call(kAddInt, 1, 1));
  h.mainSystem.time = 20000;
  EXPECT_FALSE(Call(kAddInt, 1, 2));
  ASSERT_EQ(m_notices.Errors().size(), 1u);
  EXPECT_EQ(m_notices.Errors()[0], "セーブファイル【 busy.psr 】\nの保存に失敗しました");
  std::filesystem::remove(m_folder.At("busy.psr"));
  h.mainSystem.time = 40000;
  EXPECT_TRUE(Call(kAddInt, 1, 2));  // nothing new: the failed change is written now
  EXPECT_TRUE(FileHolds("busy.psr", {1, 2}, {}));
}

// Each id loads its own copy of shared.psr, so a number added under one id is not seen under the
// other.
TEST_F(PassRegister, TwoIdsOnOneFileHoldTheirOwnSets) {
  Name(1, "shared.psr");
  Name(2, "shared.psr");
  EXPECT_TRUE(Call(kAddInt, 1, 1));
  EXPECT_TRUE(Call(kAddInt, 2, 2));
  EXPECT_FALSE(Call(kExistsInt, 1, 2));
}

// After DestroyComponent there is no table: naming fails, every call answers false and GetRegister
// answers null.
TEST_F(PassRegister, WithoutATableEveryFunctionAnswersFalse) {
  passregister::DestroyComponent();
  EXPECT_FALSE(Call(kSetFileName, 1, "x.psr"));
  EXPECT_FALSE(Call(kAddInt, 1, 1));
  EXPECT_EQ(passregister::GetRegister(1), nullptr);
}

}  // namespace

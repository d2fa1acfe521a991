// The "CommonSystemData" store and library over a temporary save folder.
#include "scriptlibs/stores/commonsystemdata.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>

#include "tests/support/hllharness.h"
#include "tests/support/notices.h"
#include "tests/support/pagefixtures.h"
#include "tests/support/storewriter.h"
#include "tests/support/tempfolder.h"

namespace {

using qeb43vm::CHLLArg;
using storewriter::Bytes;
using storewriter::IntProperty;
using storewriter::SProperty;
namespace pf = pagefixtures;

// Function numbers handed to CommonSystemDataDispatcher by Call; they count up from 0, so kLoad is
// 0 and kGetBool is 8, and their order has to match the dispatcher's numbering.
enum EFunction { kLoad, kSetInt, kSetFloat, kSetString, kSetBool, kGetInt, kGetFloat, kGetString, kGetBool };

// Each test gets a new store from SetUp, a temporary save folder, a capture of error notices and a
// harness h whose calls go to the store's dispatcher.
class CommonSystemData : public ::testing::Test {
protected:
  // An ASSERT here stops the test before its body runs if the store cannot be made.
  void SetUp() override { ASSERT_TRUE(commonsystemdata::CreateComponent()); }
  void TearDown() override { commonsystemdata::DestroyComponent(); }

  // Turns the dispatcher's return value into a bool, so any non-zero answer counts as success.
  bool Call(int function, std::vector<CHLLArg> args) {
    return h.Call(commonsystemdata::CommonSystemDataDispatcher, function, args).GetValue() != 0;
  }
  bool Load() { return Call(kLoad, {}); }
  // The key is always the first argument and the value the second.
  bool SetInt(const std::string& key, int32_t value) { return Call(kSetInt, h.Args().String(key).Int(value).Build()); }
  bool SetFloat(const std::string& key, float value) {
    return Call(kSetFloat, h.Args().String(key).Float(value).Build());
  }
  bool SetString(const std::string& key, const std::string& value) {
    return Call(kSetString, h.Args().String(key).String(value).Build());
  }
  bool SetBool(const std::string& key, bool value) { return Call(kSetBool, h.Args().String(key).Bool(value).Build()); }
  // The get functions through a script variable that starts at `start`.
  bool GetInt(const std::string& key, int32_t& value, int32_t start = -7) {
    // The variable starts at `start`, so a get that writes nothing leaves a value the test can
    // spot, such as 42 for an absent key.
    const hllharness::SSlot slot = h.NewIntVariable(start);
    const bool found = Call(kGetInt, h.Args().String(key).RefInt(slot).Build());
    // Read back even when the get fails, which is how a test checks that a failed get left the
    // variable alone.
    value = h.ReadSlot(slot);
    return found;
  }
  // Starts the variable at -1.0f for the same purpose as `start` in GetInt.
  bool GetFloat(const std::string& key, float& value) {
    const hllharness::SSlot slot = h.NewFloatVariable(-1.0f);
    const bool found = Call(kGetFloat, h.Args().String(key).Ref(qeb43vm::kTypeRefFloat, slot).Build());
    const int32_t bits = h.ReadSlot(slot);
    // The slot holds the raw 32 bits, and memcpy moves them unchanged into the float; an
    // int-to-float conversion would change the value and lose a NaN's payload.
    std::memcpy(&value, &bits, sizeof value);
    return found;
  }
  bool GetString(const std::string& key, std::string& value) {
    // A string page that reads "untouched" until the get replaces its text.
    const int32_t page = h.NewString("untouched");
    const bool found = Call(kGetString, h.Args().String(key).Page(pf::RefString(), page).Build());
    value = h.PageText(page);
    // Releases the page this helper made, once its text has been copied out.
    h.Pages().PageDec(page);
    return found;
  }
  // Returns the raw int instead of a bool, so a test can check that a stored true reads back as
  // exactly 1.
  bool GetBool(const std::string& key, int32_t& value) {
    const hllharness::SSlot slot = h.NewIntVariable(-7);
    const bool found = Call(kGetBool, h.Args().String(key).Ref(qeb43vm::kTypeRefBool, slot).Build());
    value = h.ReadSlot(slot);
    return found;
  }
  // Saving is not one of the dispatcher's functions, so it is called on the store directly.
  bool Save() { return commonsystemdata::SaveToFile(); }
  // Makes a new store and loads it, so the following gets see only what the file holds.
  void Restart() {
    ASSERT_TRUE(commonsystemdata::CreateComponent());
    ASSERT_TRUE(Load());
  }

  testsupport::CTempSaveFolder m_folder;
  // Collects the error notices the store raises; several tests require it to stay empty.
  testsupport::CNoticeCapture m_notices;
  hllharness::CHLLHarness h;
};

// The first successful set of a key fixes its type. A set of another type returns false, and a set
// of the same type overwrites the value (5 becomes 6).
TEST_F(CommonSystemData, AKeyKeepsItsFirstTypeAndGetsLeaveAbsentKeysAlone) {
  EXPECT_TRUE(SetInt("k", 5));
  EXPECT_FALSE(SetFloat("k", 1.5f));
  EXPECT_FALSE(SetString("k", "x"));
  EXPECT_TRUE(SetInt("k", 6));
  int32_t value = 0;
  EXPECT_TRUE(GetInt("k", value));
  EXPECT_EQ(value, 6);
  float real = 0;
  EXPECT_FALSE(GetFloat("k", real)) << "a get of another type";
  // The failed float get left the helper's starting value of -1.0f.
  EXPECT_EQ(real, -1.0f);
  EXPECT_FALSE(GetInt("absent", value, 42));
  EXPECT_EQ(value, 42);
  EXPECT_FALSE(GetInt("K", value)) << "keys are case-sensitive";
}

// Each type goes through Save and a fresh Load. 0.1f is compared exactly, because the file stores
// the float's bits and not a decimal text.
TEST_F(CommonSystemData, EveryTypeSurvivesTheFileBitForBit) {
  float odd = 0;
  const uint32_t bits = 0x7FC01234;  // a NaN with a payload
  std::memcpy(&odd, &bits, sizeof odd);
  EXPECT_TRUE(SetInt("int", -123456));
  EXPECT_TRUE(SetFloat("float", 0.1f));
  EXPECT_TRUE(SetFloat("nan", odd));
  // The bytes above 0x7F have to come back unchanged, byte for byte.
  EXPECT_TRUE(SetString("text", "\x82\xa0 text"));
  EXPECT_TRUE(SetBool("yes", true));
  EXPECT_TRUE(SetBool("no", false));
  EXPECT_TRUE(Save());
  Restart();

  int32_t value = 0;
  EXPECT_TRUE(GetInt("int", value));
  EXPECT_EQ(value, -123456);
  float real = 0;
  EXPECT_TRUE(GetFloat("float", real));
  EXPECT_EQ(real, 0.1f);
  EXPECT_TRUE(GetFloat("nan", real));
  // memcmp compares bits, since NaN never compares equal to itself with ==.
  EXPECT_EQ(std::memcmp(&real, &bits, sizeof real), 0);
  std::string text;
  EXPECT_TRUE(GetString("text", text));
  EXPECT_EQ(text, "\x82\xa0 text");
  EXPECT_TRUE(GetBool("yes", value));
  EXPECT_EQ(value, 1);
  EXPECT_TRUE(GetBool("no", value));
  EXPECT_EQ(value, 0);
  // A full save and load round trip raises no notice.
  EXPECT_TRUE(m_notices.Errors().empty());
}

TEST_F(CommonSystemData, TheFileHasTheStoreLayout) {
  EXPECT_TRUE(SetBool("flag", true));
  EXPECT_TRUE(Save());
  // A bool is written as an int property carrying the kTypeBool type; the expected file comes from
  // storewriter, which builds it apart from the store's own code.
  const SProperty flag = IntProperty("flag", 1, commonsystemdata::kTypeBool);
  EXPECT_EQ(m_folder.Get(commonsystemdata::kFileName), storewriter::CommonSystemDataFile({flag}));

  // Any non-zero int reads back as true; a later record of a key wins.
  const SProperty seven = IntProperty("flag", 7, commonsystemdata::kTypeBool);
  const SProperty first = IntProperty("n", 1);
  const SProperty second = IntProperty("n", 2);
  // The hand-made file holds a bool of 7 and two records for "n"; after the load the bool reads 1
  // and "n" reads 2.
  m_folder.Put(commonsystemdata::kFileName, storewriter::CommonSystemDataFile({seven, first, second}));
  Restart();
  int32_t value = 0;
  EXPECT_TRUE(GetBool("flag", value));
  EXPECT_EQ(value, 1);
  EXPECT_TRUE(GetInt("n", value));
  EXPECT_EQ(value, 2);
}

// Load throws away what was set since the file was read: "a" goes back from 2 to 1, and "b", which
// was never in the file, disappears.
TEST_F(CommonSystemData, ALoadReplacesWhatWasSetSinceTheLastOne) {
  m_folder.Put(commonsystemdata::kFileName, storewriter::CommonSystemDataFile({IntProperty("a", 1)}));
  EXPECT_TRUE(Load());
  EXPECT_TRUE(SetInt("a", 2));
  EXPECT_TRUE(SetInt("b", 3));
  EXPECT_TRUE(Load());
  int32_t value = 0;
  EXPECT_TRUE(GetInt("a", value));
  EXPECT_EQ(value, 1);
  EXPECT_FALSE(GetInt("b", value));
}

// An absent file and an empty one are treated differently. The absent file loads as success, keeps
// the set key and raises no notice. The empty file fails, raises exactly one read notice and also
// keeps the key.
TEST_F(CommonSystemData, AbsentAndEmptyFiles) {
  EXPECT_TRUE(SetInt("kept", 1));
  EXPECT_TRUE(Load()) << "an absent file loads as success";
  int32_t value = 0;
  EXPECT_TRUE(GetInt("kept", value));
  EXPECT_TRUE(m_notices.Errors().empty());

  m_folder.Put(commonsystemdata::kFileName, {});
  EXPECT_FALSE(Load());
  ASSERT_EQ(m_notices.Errors().size(), 1u);
  EXPECT_EQ(m_notices.Errors()[0], "セーブファイル【 CommonSystemData.sav 】\nの読み込みに失敗しました");
  EXPECT_TRUE(GetInt("kept", value)) << "the properties stay";
}

// Until a store has been loaded successfully or has had something set, Save returns true and
// leaves the player's file byte for byte as it was.
TEST_F(CommonSystemData, AStoreNeverLoadedWritesNothingOfItsOwn) {
  const Bytes players = storewriter::CommonSystemDataFile({IntProperty("progress", 80)});
  m_folder.Put(commonsystemdata::kFileName, players);
  EXPECT_TRUE(Save()) << "nothing set, nothing loaded: nothing to write";
  EXPECT_EQ(m_folder.Get(commonsystemdata::kFileName), players);

  // A failed load does not make the empty store the file's owner either.
  m_folder.Put(commonsystemdata::kFileName, {});
  EXPECT_FALSE(Load());
  // The failed load before this left the store empty and not loaded, so Save leaves the empty file
  // untouched.
  EXPECT_TRUE(Save());
  EXPECT_TRUE(m_folder.Get(commonsystemdata::kFileName).empty());

  // Loaded from an absent file, an empty store is written.
  commonsystemdata::CreateComponent();
  std::filesystem::remove(m_folder.At(commonsystemdata::kFileName));
  // Removing the file makes Load succeed without reading anything, and the store then counts as
  // loaded. Save therefore writes a file holding no properties.
  EXPECT_TRUE(Load());
  EXPECT_TRUE(Save());
  EXPECT_EQ(m_folder.Get(commonsystemdata::kFileName), storewriter::CommonSystemDataFile({}));
}

// What a script sets without loading the store goes on top of the player's
// file at the first write: every property it did not set stays, and the
// store holds the file's properties from then on.  A damaged file is kept
// beside; an empty one has nothing to keep.
TEST_F(CommonSystemData, AStoreSetBeforeLoadingGoesOnTopOfTheFile) {
  m_folder.Put(commonsystemdata::kFileName,
               storewriter::CommonSystemDataFile({IntProperty("progress", 80), IntProperty("volume", 3)}));
  EXPECT_TRUE(SetInt("fresh", 1));
  EXPECT_TRUE(SetInt("volume", 5));
  EXPECT_TRUE(Save());
  // The merged file is expected with its keys in alphabetical order (fresh, progress, volume).
  // "volume" takes the script's 5 over the file's 3.
  EXPECT_EQ(m_folder.Get(commonsystemdata::kFileName),
            storewriter::CommonSystemDataFile({IntProperty("fresh", 1), IntProperty("progress", 80), IntProperty("volume", 5)}));
  int32_t value = 0;
  // After the write the store holds the file's properties too, so "progress" reads 80 without any
  // Load.
  EXPECT_TRUE(GetInt("progress", value));
  EXPECT_EQ(value, 80);
  // A readable file is merged, so no damaged copy is written.
  EXPECT_FALSE(m_folder.Exists(commonsystemdata::kDamagedFileName));

  const struct {
    const char* what;
    Bytes file;
    bool kept;
  } files[] = {
      {"damaged", Bytes{'C', 'S', 'D', 0, 9, 9}, true},
      {"empty", {}, false},
  };
  // Each case removes any earlier damaged copy and starts a new store, so the kept flag describes
  // this case alone.
  for (const auto& f : files) {
    std::filesystem::remove(m_folder.At(commonsystemdata::kDamagedFileName));
    commonsystemdata::CreateComponent();
    m_folder.Put(commonsystemdata::kFileName, f.file);
    EXPECT_TRUE(SetInt("fresh", 2));
    EXPECT_TRUE(Save()) << f.what;
    // The damaged or empty file adds nothing, so only the script's own "fresh" is written.
    EXPECT_EQ(m_folder.Get(commonsystemdata::kFileName), storewriter::CommonSystemDataFile({IntProperty("fresh", 2)}))
        << f.what;
    EXPECT_EQ(m_folder.Exists(commonsystemdata::kDamagedFileName), f.kept) << f.what;
    // The kept copy must be the damaged file's exact bytes.
    if (f.kept)
      EXPECT_EQ(m_folder.Get(commonsystemdata::kDamagedFileName), f.file);
  }
  // Neither the merge nor keeping a damaged copy raises a notice.
  EXPECT_TRUE(m_notices.Errors().empty());
}

// Every case fails its Load without raising a notice. `emptied` tells where the damage lies.
// Damage to the header or the stream sizes fails before the store is cleared, so "set" survives.
// Damage inside the records fails after the clear, so "set" is gone.
TEST_F(CommonSystemData, DamagedFilesFailQuietly) {
  using storewriter::CRecord;
  const std::string tag = commonsystemdata::kFileTag;
  // A well-formed body, reused by each header case so that only the container is damaged.
  const Bytes body = storewriter::CommonSystemDataBody({IntProperty("a", 1)});
  const struct {
    const char* what;
    Bytes file;
    bool emptied;  // the properties were emptied before the damage
  } cases[] = {
      {"wrong tag", storewriter::Container({"CSX", 0, body}), false},
      {"wrong version", storewriter::Container({tag, 2, body}), false},
      {"short header", Bytes{'C', 'S', 'D', 0, 0, 0}, false},
      {"stream past the end", storewriter::Container({tag, 0, body, -1, 999}), false},
      {"body larger than the stream allows", storewriter::Container({tag, 0, body, 0x40000000}), false},
      {"count beyond the records", storewriter::Container({tag, 0, CRecord().Int(3).Text("a").Int(1).Int(1).Get()}),
       true},
      {"key without its zero", storewriter::Container({tag, 0, CRecord().Int(1).Raw("abc").Get()}), true},
      {"short value", storewriter::Container({tag, 0, CRecord().Int(1).Text("a").Int(3).Raw("no zero").Get()}), true},
  };
  // A new store with "set" in it before each damaged file is loaded.
  for (const auto& c : cases) {
    commonsystemdata::CreateComponent();
    EXPECT_TRUE(SetInt("set", 1));
    m_folder.Put(commonsystemdata::kFileName, c.file);
    EXPECT_FALSE(Load()) << c.what;
    int32_t value = 0;
    EXPECT_EQ(GetInt("set", value), !c.emptied) << c.what;
  }
  EXPECT_TRUE(m_notices.Errors().empty());
}

TEST_F(CommonSystemData, ADamagedRecordKeepsTheOnesBeforeItAndLaterSavesWork) {
  // The third argument of IntProperty is the record's type; 9 is a type the store rejects, so the
  // load stops at "bad".
  const std::vector<SProperty> records = {IntProperty("good", 5), IntProperty("bad", 0, 9), IntProperty("after", 6)};
  m_folder.Put(commonsystemdata::kFileName, storewriter::CommonSystemDataFile(records));
  EXPECT_FALSE(Load());
  int32_t value = 0;
  EXPECT_TRUE(GetInt("good", value));
  // Records after the damaged one are never read, while "good", read before it, stays.
  EXPECT_FALSE(GetInt("after", value));
  EXPECT_FALSE(GetInt("bad", value));
  // Because "bad" never became a key, an int set of it succeeds instead of failing the type check.
  EXPECT_TRUE(SetInt("bad", 2)) << "the damaged key is no key of the store";
  EXPECT_TRUE(Save());
  // Only the store's two keys are written, in alphabetical order; the damaged record and "after"
  // are gone from the file.
  EXPECT_EQ(m_folder.Get(commonsystemdata::kFileName),
            storewriter::CommonSystemDataFile({IntProperty("bad", 2), IntProperty("good", 5)}));
  EXPECT_TRUE(m_notices.Errors().empty());
}

TEST_F(CommonSystemData, AFailedWriteIsReportedAndLeavesNoFile) {
  // A folder with the file's name makes the write fail.
  m_folder.MakeFolder(commonsystemdata::kFileName);
  EXPECT_TRUE(SetInt("a", 1));
  EXPECT_FALSE(Save());
  ASSERT_EQ(m_notices.Errors().size(), 1u);
  EXPECT_EQ(m_notices.Errors()[0], "セーブファイル【 CommonSystemData.sav 】\nの保存に失敗しました");
}

// Once the store is destroyed, every dispatcher function returns false, while Save returns true
// because there is nothing to write.
TEST_F(CommonSystemData, WithoutAStoreEveryFunctionAnswersFalse) {
  commonsystemdata::DestroyComponent();
  EXPECT_FALSE(Load());
  EXPECT_FALSE(SetInt("a", 1));
  int32_t value = 0;
  EXPECT_FALSE(GetInt("a", value));
  EXPECT_TRUE(Save());
}

}  // namespace

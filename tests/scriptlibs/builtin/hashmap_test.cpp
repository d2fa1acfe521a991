// The HashMap library and its store: handles, the map functions on the
// dispatcher harness, and saving and loading the store through an int
// array in both forms, damaged images included.
#include <gtest/gtest.h>

#include <algorithm>

#include "base/nutria.h"
#include "scriptlibs/builtin/hashmaplib.h"
#include "scriptlibs/builtin/hashmapstore.h"
#include "tests/scriptlibs/builtin/arraytest.h"
#include "tests/support/hashmapimage.h"
#include "tests/support/hllharness.h"

namespace {

using hashmap::CHashMapStore;
using hashmapimage::kRealCount;
using hashmapimage::SImage;
using hashmapimage::SSlot;
using qeb43vm::CHLLArg;
using qeb43vm::CHLLValue;

// The values are the dispatcher's function numbers 0 to 13, one for each of the 14 library rows
// checked below.
enum EFunction {
  kCreate,
  kDelete,
  kClear,
  kSet,
  kErase,
  kNumof,
  kEmpty,
  kNotEmpty,
  kExist,
  kGet,
  kGetKeys,
  kGetValues,
  kSave,
  kLoad
};

class HashMap : public ::testing::Test {
protected:
  // Every test starts and ends with an empty shared store, so the first Create gives handle 0 and
  // no maps leak between tests.
  void SetUp() override { hashmap::ResetHashMapStore(); }
  void TearDown() override { hashmap::ResetHashMapStore(); }

  CHLLValue Call(int index, hllharness::CArgBuilder args) {
    std::vector<CHLLArg> built = args.Build();
    return h.Call(hashmap::HashMapDispatcher, index, built);
  }
  int32_t Create() { return Call(kCreate, h.Args()).GetValue(); }
  // Passes handle, key and value, and turns the library's int result into true when it is nonzero.
  bool Set(int32_t handle, const std::string& key, int32_t value) {
    return Call(kSet, h.Args().Int(handle).String(key).Int(value)).GetValue() != 0;
  }
  hllharness::CArgBuilder IntArrayArg(int32_t page) { return arraytest::IntArrayArg(h, page); }
  std::vector<int32_t> Words(int32_t page) { return arraytest::IntWords(h, page); }
  // Copies the words into a new int array and passes a reference to it, the same form Save writes.
  bool Load(const std::vector<int32_t>& words) {
    return Call(kLoad, IntArrayArg(h.NewIntArray(words))).GetValue() != 0;
  }
  CHashMapStore& Store() { return hashmap::GetHashMapStore(); }

  hllharness::CHLLHarness h;
};

// Delete frees slot 0 without shrinking the store, so the next Create reuses 0 and the slot count
// stays 2.
TEST_F(HashMap, HandlesReuseTheLowestEmptySlot) {
  EXPECT_EQ(Create(), 0);
  EXPECT_EQ(Create(), 1);
  Call(kDelete, h.Args().Int(0));
  EXPECT_EQ(Create(), 0);
  EXPECT_EQ(Store().GetSlotCount(), 2);
  EXPECT_EQ(hashmap::HashMapLibrary().rows.size(), 14u);
  std::vector<CHLLArg> none;
  // A number past kLoad gives no value.
  EXPECT_TRUE(h.Call(hashmap::HashMapDispatcher, 14, none).IsNone());
}

TEST_F(HashMap, HandlesThatAreNotLiveNameNothing) {
  const int32_t live = Create();
  const int32_t deleted = Create();
  Call(kDelete, h.Args().Int(deleted));
  // -1, a deleted slot and 7, beyond the two slots, all act as no map. Empty answers 0 and
  // NotEmpty 1 for them, so Numof 0 does not imply Empty.
  for (int32_t handle : {-1, deleted, 7}) {
    EXPECT_FALSE(Set(handle, "k", 1)) << handle;
    EXPECT_EQ(Call(kNumof, h.Args().Int(handle)).GetValue(), 0) << handle;
    EXPECT_EQ(Call(kEmpty, h.Args().Int(handle)).GetValue(), 0) << handle;
    EXPECT_EQ(Call(kNotEmpty, h.Args().Int(handle)).GetValue(), 1) << handle;
    EXPECT_EQ(Call(kExist, h.Args().Int(handle).String("k")).GetValue(), 0) << handle;
    EXPECT_EQ(h.ArrayTexts(Call(kGetKeys, h.Args().Int(handle)).GetPage()).size(), 0u) << handle;
  }
  EXPECT_EQ(Store().GetSlotCount(), 2) << "nothing was created";
  EXPECT_EQ(Call(kEmpty, h.Args().Int(live)).GetValue(), 1);
  EXPECT_EQ(Call(kNotEmpty, h.Args().Int(live)).GetValue(), 0);
}

TEST_F(HashMap, MapFunctions) {
  const int32_t m = Create();
  EXPECT_TRUE(Set(m, "a", 1));
  EXPECT_TRUE(Set(m, "b", 2));
  EXPECT_TRUE(Set(m, "a", 3));
  EXPECT_TRUE(Set(m, "A", 4));
  // "a" is overwritten from 1 to 3 and "A" is a separate key, giving a, b and A.
  EXPECT_EQ(Call(kNumof, h.Args().Int(m)).GetValue(), 3) << "keys are case-sensitive; a key is present once";

  // The output starts at -7 so that any write by Get can be seen.
  const hllharness::SSlot out = h.NewIntVariable(-7);
  EXPECT_EQ(Call(kGet, h.Args().Int(m).String("a").RefInt(out)).GetValue(), 1);
  EXPECT_EQ(h.ReadSlot(out), 3);
  EXPECT_EQ(Call(kGet, h.Args().Int(m).String("zz").RefInt(out)).GetValue(), 0);
  EXPECT_EQ(h.ReadSlot(out), 3) << "a missing key leaves the output alone";
  // An int in place of a reference still finds the key and answers 1; only the write is skipped.
  EXPECT_EQ(Call(kGet, h.Args().Int(m).String("a").Int(0)).GetValue(), 1) << "an output that names no int";

  // Keys and values pair up entry by entry.
  const std::vector<std::string> keys = h.ArrayTexts(Call(kGetKeys, h.Args().Int(m)).GetPage());
  const CHLLValue valuesArray = Call(kGetValues, h.Args().Int(m));
  const std::vector<int32_t> values = Words(valuesArray.GetPage());
  ASSERT_EQ(keys.size(), 3u);
  ASSERT_EQ(values.size(), 3u);
  for (size_t i = 0; i < keys.size(); ++i)
    EXPECT_EQ(Store().Find(m)->at(keys[i]), values[i]) << keys[i];

  Call(kErase, h.Args().Int(m).String("b"));
  Call(kErase, h.Args().Int(m).String("nothing"));
  EXPECT_EQ(Call(kExist, h.Args().Int(m).String("b")).GetValue(), 0);
  EXPECT_EQ(Call(kNumof, h.Args().Int(m)).GetValue(), 2);
  Call(kClear, h.Args().Int(m));
  EXPECT_EQ(Call(kEmpty, h.Args().Int(m)).GetValue(), 1);
}

TEST_F(HashMap, SaveWritesTheCompressedImageAndLoadRebuildsTheStore) {
  const int32_t first = Create();
  const int32_t second = Create();
  Set(first, "gone", 1);
  Set(second, "key", 5);
  Call(kDelete, h.Args().Int(first));

  // The target array starts with 15 unrelated words, and Save replaces them with its own contents.
  const int32_t saved = h.NewIntArray({99, 98, 97, 96, 95, 94, 93, 92, 91, 90, 89, 88, 87, 86, 85});
  EXPECT_EQ(Call(kSave, IntArrayArg(saved)).GetValue(), 1);
  const std::vector<int32_t> words = Words(saved);

  SImage expected;
  // Slot 0 is the deleted map; slot 1 holds key = 5. The map "gone" was in the deleted slot, so it
  // is not written.
  expected.slots = {SSlot{true, {}}, SSlot{false, {{"key", 5}}}};
  const std::vector<uint8_t> image = hashmapimage::WriteImage(expected);
  ASSERT_GE(words.size(), 2u);
  // Word 0 holds the uncompressed image length, and the words after it pack the zlib stream.
  EXPECT_EQ(words[0], int32_t(image.size()));
  // The buffer is exactly the announced length, so decompression must fill it exactly.
  std::vector<uint8_t> inflated(image.size());
  const std::vector<uint8_t> packed = hashmap::WordsToBytes(words.data() + 1, words.size() - 1);
  EXPECT_TRUE(nutria::CreateZlibDecompressor()->Decompress(inflated.data(), int32_t(inflated.size()), packed.data(),
                                                           int32_t(packed.size())));
  EXPECT_EQ(inflated, image) << "slot count 2, an empty slot, then the map";

  // This third map exists only after the save; Load replaces the whole store, so the count returns
  // to 2.
  Create();  // changed after the save, gone after the load
  EXPECT_TRUE(Load(words));
  EXPECT_EQ(Store().GetSlotCount(), 2);
  EXPECT_EQ(Store().Find(0), nullptr);
  ASSERT_NE(Store().Find(1), nullptr);
  EXPECT_EQ(*Store().Find(1), (CHashMapStore::Map{{"key", 5}}));
}

TEST_F(HashMap, LoadTakesThePlainImageWhenWordZeroIsZero) {
  SImage plain;
  plain.slots = {SSlot{false, {{"x", -1}, {"y", 2}}}, SSlot{true, {}}, SSlot{false, {}}};
  // A zero in word 0 marks the uncompressed form, which Load reads as is.
  EXPECT_TRUE(Load(hashmapimage::PlainWords(hashmapimage::WriteImage(plain))));
  EXPECT_EQ(Store().GetSlotCount(), 3);
  EXPECT_EQ(*Store().Find(0), (CHashMapStore::Map{{"x", -1}, {"y", 2}}));
  EXPECT_EQ(Store().Find(1), nullptr);
  // Slot 2 is live with no entries, unlike the deleted slot 1, which Find reports as null.
  EXPECT_TRUE(Store().Find(2)->empty());
}

TEST_F(HashMap, DamagedSavesFailAndKeepWhatWasReadBefore) {
  struct SCase {
    const char* what;
    std::vector<int32_t> words;
    int32_t slotsKept;
  };
  // Writes an image with the given version and slots, optionally claiming a different slot count
  // than it holds.
  const auto image = [](int32_t version, std::vector<SSlot> slots, int32_t claimedSlots = kRealCount) {
    SImage i;
    i.version = version;
    i.slots = std::move(slots);
    i.claimedSlots = claimedSlots;
    return hashmapimage::WriteImage(i);
  };
  const SSlot one{false, {{"a", 1}}};
  SSlot overclaimed = one;
  overclaimed.claimedEntries = 1000;
  // Cutting 5 bytes from the end leaves the image stopping inside the key "abc".
  std::vector<uint8_t> unterminated = image(1, {SSlot{false, {{"abc", 1}}}});
  unterminated.resize(unterminated.size() - 5);  // ends inside the key
  std::vector<int32_t> overlong = hashmapimage::CompressedWords(image(1, {one}));
  // Claims 4 bytes more than the stream words could inflate to at kMaxInflateRatio. For example,
  // 10 stream words with a ratio R give 40R + 4.
  overlong[0] = int32_t((overlong.size() - 1) * 4 * hashmap::kMaxInflateRatio + 4);
  std::vector<int32_t> negative = hashmapimage::CompressedWords(image(1, {one}));
  negative[0] = -8;
  std::vector<int32_t> garbage = hashmapimage::CompressedWords(image(1, {one}));
  // Flips bits in the first word of the zlib stream.
  garbage[1] ^= 0x5A5A5A5A;

  // slotsKept is the store's slot count after the failed load. Damaged headers leave 0; otherwise
  // the slots read before the damage stay, as with 2 of the 3 claimed slots.
  const SCase cases[] = {
      {"one word", {0}, 0},
      {"no words", {}, 0},
      {"wrong version", hashmapimage::PlainWords(image(2, {one})), 0},
      {"fewer slots than counted", hashmapimage::PlainWords(image(1, {one, one}, 3)), 2},
      {"the largest slot count", hashmapimage::CompressedWords(image(1, {one}, INT32_MAX)), 1},
      {"fewer entries than counted", hashmapimage::PlainWords(image(1, {one, overclaimed})), 2},
      {"a key without its end", hashmapimage::PlainWords(unterminated), 1},
      {"a length no stream of these words reaches", overlong, 0},
      {"a negative length", negative, 0},
      {"a damaged stream", garbage, 0},
  };
  for (const SCase& c : cases) {
    // A fresh map before each load shows that Load empties the store first; otherwise the count
    // would include it.
    Create();
    EXPECT_FALSE(Load(c.words)) << c.what;
    EXPECT_EQ(Store().GetSlotCount(), c.slotsKept) << c.what;
  }
  // The maps read before the failure stay usable.
  EXPECT_FALSE(Load(hashmapimage::PlainWords(image(1, {one, overclaimed}))));
  // Slot 1 is the overclaimed one: its first entry, read before the entries ran out, is still
  // there.
  EXPECT_EQ(Store().Find(1)->at("a"), 1);
}

TEST_F(HashMap, SaveAndLoadRefuseArraysOfOtherTypes) {
  const int32_t texts = h.NewStringArray({"a", "b"});
  hllharness::CArgBuilder args = h.Args();
  args.Page(arraytest::RefArray(qeb43vm::CObjType(qeb43vm::kTypeString)), texts);
  // Save into a string array fails and leaves its texts untouched.
  EXPECT_EQ(Call(kSave, std::move(args)).GetValue(), 0);
  EXPECT_EQ(h.ArrayTexts(texts), (std::vector<std::string>{"a", "b"}));
  Create();
  hllharness::CArgBuilder load = h.Args();
  load.Page(arraytest::RefArray(qeb43vm::CObjType(qeb43vm::kTypeString)), texts);
  EXPECT_EQ(Call(kLoad, std::move(load)).GetValue(), 0);
  // The map created just before is gone even though the load failed.
  EXPECT_EQ(Store().GetSlotCount(), 0) << "a load empties the store first";
  // An int where the array reference belongs also fails.
  EXPECT_EQ(Call(kSave, h.Args().Int(3)).GetValue(), 0) << "an argument that names no array";
}

TEST_F(HashMap, StoreRoundTripsManyMaps) {
  // A local store, separate from the shared one the library uses.
  CHashMapStore store;
  for (int i = 0; i < 50; ++i) {
    const int32_t handle = store.Create();
    for (int k = 0; k < i; ++k)
      (*store.Find(handle))["key" + std::to_string(k)] = k * i;
  }
  // Deletes maps 0, 3, ..., 48, which is 17 slots; the slot count stays 50.
  for (int i = 0; i < 50; i += 3)
    store.Delete(i);
  std::vector<int32_t> words;
  ASSERT_TRUE(store.SaveWords(words));
  CHashMapStore loaded;
  ASSERT_TRUE(loaded.LoadWords(words.data(), words.size()));
  ASSERT_EQ(loaded.GetSlotCount(), 50);
  for (int i = 0; i < 50; ++i) {
    if (i % 3 == 0) {
      EXPECT_EQ(loaded.Find(i), nullptr) << i;
      continue;
    }
    ASSERT_NE(loaded.Find(i), nullptr) << i;
    EXPECT_EQ(*loaded.Find(i), *store.Find(i)) << i;
  }
}

// Reset reports success and the next handle is 0 again. The final reset leaves the shared store
// empty for other tests.
TEST(HashMapStore, ResetEmptiesTheStore) {
  hashmap::GetHashMapStore().Create();
  EXPECT_TRUE(hashmap::ResetHashMapStore());
  EXPECT_EQ(hashmap::GetHashMapStore().GetSlotCount(), 0);
  EXPECT_EQ(hashmap::GetHashMapStore().Create(), 0);
  hashmap::ResetHashMapStore();
}

}  // namespace

// Native value records: what an argument reads as, which references reach
// which slots, and who owns which page reference.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>

#include "tests/support/hllharness.h"
#include "tests/support/pagefixtures.h"
#include "vm/pages/arraypage.h"
#include "vm/pages/hllvalue.h"
#include "vm/pages/stringpage.h"
#include "vm/program/hllcall.h"

namespace {

using hllharness::CArgBuilder;
using hllharness::CHLLHarness;
using hllharness::SSlot;
using qeb43vm::CHLLArg;
using qeb43vm::CHLLValue;
using qeb43vm::CObjType;
namespace pf = pagefixtures;

// Copies the float's bytes into an int32 without converting them, so a test can put a float into a
// raw stack word and compare a generic read against that exact pattern. memcpy is used because
// casting the pointer would break C++ aliasing rules.
int32_t Bits(float value) {
  int32_t bits;
  std::memcpy(&bits, &value, sizeof(bits));
  return bits;
}

// A page number that no longer resolves counts as 0. A test can then check a count after the page
// may have been freed, without dereferencing null.
int32_t RefCount(CHLLHarness& h, int32_t page) {
  qeb43vm::CPage* p = h.Pages().GetPage(page);
  return p ? p->GetRefCount() : 0;
}

// ---------------------------------------------------------------------------
struct SConversion {
  // One row of the conversion table. It holds a label for the trace, a callback that pushes one
  // argument, and what each of the four accessors must return for that argument.
  const char* name;
  std::function<void(CArgBuilder&)> add;
  int32_t asInt;
  float asFloat;
  bool asBool;
  // Null skips the text check. The saturating 1e20 row uses this because its text form is not
  // pinned down.
  const char* asString;
};

TEST(HLLArgConversion, EveryAccessorConvertsEveryScalarKind) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // Worked rows: float-to-int truncates toward zero (2.9 gives 2, -2.9 gives -2) and saturates
  // when out of range (1e20 gives INT32_MAX). A string reads as its leading number ("12abc" gives
  // 12, " 2.5x" gives 2 and 2.5). A string's truth is non-emptiness, so "0" is true and "" is
  // false. Bool false reads as empty text, not "0".
  const SConversion cases[] = {
      {"int", [](CArgBuilder& b) { b.Int(-42); }, -42, -42.0f, true, "-42"},
      {"int zero", [](CArgBuilder& b) { b.Int(0); }, 0, 0.0f, false, "0"},
      {"float truncates up", [](CArgBuilder& b) { b.Float(2.9f); }, 2, 2.9f, true, "2.900000"},
      {"float truncates down", [](CArgBuilder& b) { b.Float(-2.9f); }, -2, -2.9f, true, "-2.900000"},
      {"float six decimals", [](CArgBuilder& b) { b.Float(1.5f); }, 1, 1.5f, true, "1.500000"},
      {"float too large saturates", [](CArgBuilder& b) { b.Float(1e20f); }, INT32_MAX, 1e20f, true, nullptr},
      {"bool true", [](CArgBuilder& b) { b.Bool(true); }, 1, 1.0f, true, "1"},
      {"bool false", [](CArgBuilder& b) { b.Bool(false); }, 0, 0.0f, false, ""},
      {"string number prefix", [](CArgBuilder& b) { b.String("12abc"); }, 12, 12.0f, true, "12abc"},
      {"string no number", [](CArgBuilder& b) { b.String("abc"); }, 0, 0.0f, true, "abc"},
      {"string zero digit is true", [](CArgBuilder& b) { b.String("0"); }, 0, 0.0f, true, "0"},
      {"string empty", [](CArgBuilder& b) { b.String(""); }, 0, 0.0f, false, ""},
      {"string float", [](CArgBuilder& b) { b.String(" 2.5x"); }, 2, 2.5f, true, " 2.5x"},
      {"enum", [](CArgBuilder& b) { b.Typed(CObjType(qeb43vm::kTypeEnum), {3}); }, 3, 3.0f, true, "3"},
      {"delegate reads as nothing", [](CArgBuilder& b) { b.Typed(CObjType(qeb43vm::kTypeDelegate), {-1}); }, 0, 0.0f,
       false, ""},
  };
  for (const SConversion& c : cases) {
    SCOPED_TRACE(c.name);
    // Each row gets its own harness, so pages made for one row never show up in the next.
    CHLLHarness h;
    // Held in a named variable because the row callback takes a non-const reference, and a
    // temporary cannot bind to one.
    CArgBuilder builder = h.Args();
    c.add(builder);
    std::vector<CHLLArg> args = builder.Build();
    // Guards args[0] against a row whose callback pushed nothing.
    ASSERT_EQ(args.size(), 1u);
    EXPECT_EQ(args[0].GetInt(), c.asInt);
    EXPECT_FLOAT_EQ(args[0].GetFloat(), c.asFloat);
    EXPECT_EQ(args[0].GetBool(), c.asBool);
    if (c.asString) {
      EXPECT_EQ(args[0].GetString(), c.asString);
    }
  }

  // NaN sits outside the table because EXPECT_FLOAT_EQ never treats NaN as equal. Only its truth
  // and its int reading are pinned here: NaN converts to 0 rather than saturating.
  CHLLHarness h;
  std::vector<CHLLArg> args = h.Args().Float(nan).Build();
  EXPECT_TRUE(args[0].GetBool()) << "a NaN is not 0.0";
  EXPECT_EQ(args[0].GetInt(), 0);
}

TEST(HLLArgConversion, ReferencesReadTheirSlotAndWrapsReadAsTheirReferenceCode) {
  CHLLHarness h;
  const SSlot number = h.NewIntVariable(7);
  const SSlot ratio = h.NewFloatVariable(0.5f);
  // RefInt and Ref pass page and slot. The Wrap types are given the same two words, so all four
  // arguments resolve to the same two variables.
  std::vector<CHLLArg> args = h.Args()
                                  .RefInt(number)
                                  .Ref(qeb43vm::kTypeRefFloat, ratio)
                                  .Typed(pf::Wrap(pf::Int()), {number.page, number.slot})
                                  .Typed(pf::Wrap(pf::Float()), {ratio.page, ratio.slot})
                                  .Build();
  EXPECT_EQ(args[0].GetInt(), 7);
  EXPECT_EQ(args[0].GetString(), "7");
  EXPECT_FLOAT_EQ(args[1].GetFloat(), 0.5f);
  EXPECT_EQ(args[1].GetInt(), 0);
  EXPECT_EQ(args[2].GetInt(), 7);
  EXPECT_FLOAT_EQ(args[3].GetFloat(), 0.5f);
  // The wrapped float prints with six decimals, just like a plain float argument.
  EXPECT_EQ(args[3].GetString(), "0.500000");
}

TEST(HLLArgConversion, OptionsReadTheirValueOnlyWhenPresent) {
  CHLLHarness h;
  // int? holding 5: value word, then null level 0.  An empty int?: -1, level 1.
  std::vector<CHLLArg> args = h.Args()
                                  .Typed(pf::Option(pf::Int()), {5, 0})
                                  .Typed(pf::Option(pf::Float()), {Bits(9.0f), 1})
                                  .Typed(pf::Option(pf::Option(pf::Int())), {6, 0})
                                  .Build();
  // Level 0 marks the first option as present, so both int and text read its value word.
  EXPECT_EQ(args[0].GetInt(), 5);
  EXPECT_EQ(args[0].GetString(), "5");
  EXPECT_FLOAT_EQ(args[1].GetFloat(), 0.0f) << "an empty option reads nothing of its inner words";
  EXPECT_FALSE(args[1].GetBool());
  EXPECT_EQ(args[1].GetString(), "");
  // A nested option with level 0 still reaches the inner int.
  EXPECT_EQ(args[2].GetInt(), 6);
}

// ---------------------------------------------------------------------------
TEST(HLLArgGeneric, KindOperandShapesGenericArguments) {
  // kTypeGeneric passes the kind operand through unchanged. kTypeGenericRef rewrites it: 0x20002
  // becomes 0x10001 and 3 becomes 0x10003. The Build calls below use these same operands.
  EXPECT_EQ(qeb43vm::GenericFlagsFor(qeb43vm::kTypeGeneric, 0x20002), 0x20002);
  EXPECT_EQ(qeb43vm::GenericFlagsFor(qeb43vm::kTypeGenericRef, 0x20002), 0x10001);
  EXPECT_EQ(qeb43vm::GenericFlagsFor(qeb43vm::kTypeGenericRef, 3), 0x10003);

  // One harness serves every block, so the variables and strings made in each block live until the
  // test ends.
  CHLLHarness h;
  {
    // 74 with kind 1: one scalar word read as each accessor's own kind.
    std::vector<CHLLArg> args = h.Args().Generic(qeb43vm::kTypeGeneric, {Bits(2.5f)}).Build(1);
    EXPECT_EQ(args[0].GetTypeCode(), qeb43vm::kTypeGeneric);
    EXPECT_FLOAT_EQ(args[0].GetFloat(), 2.5f);
    EXPECT_EQ(args[0].GetInt(), Bits(2.5f)) << "no conversion between generic kinds";
    // A kind-1 value holds no slot, so no int pointer comes back.
    EXPECT_EQ(args[0].GetRefIntPtr(), nullptr);
  }
  {
    // 75 with an option operand: a reference to the option's first slot.
    const SSlot slot = h.NewIntVariable(11);
    // kTypeGenericRef built with 0x20002 reports the plain generic type code and flags 0x10001,
    // matching GenericFlagsFor above.
    std::vector<CHLLArg> args = h.Args().Generic(qeb43vm::kTypeGenericRef, {slot.page, slot.slot}).Build(0x20002);
    EXPECT_EQ(args[0].GetTypeCode(), qeb43vm::kTypeGeneric);
    EXPECT_EQ(args[0].GetFlags(), 0x10001);
    ASSERT_NE(args[0].GetRefIntPtr(), nullptr);
    *args[0].GetRefIntPtr() = 12;
    EXPECT_EQ(h.ReadSlot(slot), 12);
    EXPECT_EQ(args[0].GetInt(), 12);
  }
  {
    // 74 optional scalar: the value lies in the page word; a level above 0 reads nothing.
    std::vector<CHLLArg> args =
        h.Args().Generic(qeb43vm::kTypeGeneric, {33, 0}).Generic(qeb43vm::kTypeGeneric, {33, 1}).Build(0x20001);
    // Both arguments carry 33 as their value word. Only the second word differs: 0 makes the value
    // present, and 1 makes the argument read 0.
    EXPECT_EQ(args[0].GetInt(), 33);
    EXPECT_EQ(args[1].GetInt(), 0);
  }
  {
    // 74 with kind 3: a slot reference read through the page table.
    const SSlot slot = h.NewIntVariable(21);
    // With kind 3 the two words are page and slot. GetInt follows them to the variable and
    // GetSlotIndex succeeds, yet no int pointer is handed out.
    std::vector<CHLLArg> args = h.Args().Generic(qeb43vm::kTypeGeneric, {slot.page, slot.slot}).Build(3);
    EXPECT_EQ(args[0].GetInt(), 21);
    int32_t index = -1;
    EXPECT_TRUE(args[0].GetSlotIndex(index));
    EXPECT_EQ(args[0].GetRefIntPtr(), nullptr) << "only a scalar reference gives a slot pointer";
  }
  {
    // 74 with kind 2: a page; the string accessor reads it.
    std::vector<CHLLArg> args = h.Args().Generic(qeb43vm::kTypeGeneric, {h.NewString("text")}).Build(2);
    EXPECT_EQ(args[0].GetString(), "text");
    // A page argument reads as 0 through GetInt, not as its page number.
    EXPECT_EQ(args[0].GetInt(), 0);
  }
}

// ---------------------------------------------------------------------------
TEST(HLLArgReferences, PointerAccessorsAcceptTheirKindsOnly) {
  CHLLHarness h;
  const SSlot flag = h.NewIntVariable(1);
  const SSlot ratio = h.NewFloatVariable(1.0f);
  std::vector<CHLLArg> args =
      h.Args().Ref(qeb43vm::kTypeRefBool, flag).Ref(qeb43vm::kTypeRefFloat, ratio).Int(flag.page).Build();

  ASSERT_NE(args[0].GetRefIntPtr(), nullptr) << "ref int also serves ref bool";
  EXPECT_EQ(args[0].GetRefBoolPtr(), args[0].GetRefIntPtr());
  EXPECT_EQ(args[0].GetRefFloatPtr(), nullptr);
  *args[0].GetRefIntPtr() = 0;
  EXPECT_EQ(h.ReadSlot(flag), 0) << "the script sees the write at once";

  EXPECT_NE(args[1].GetRefFloatPtr(), nullptr);
  EXPECT_EQ(args[1].GetRefIntPtr(), nullptr);

  EXPECT_EQ(args[2].GetRefIntPtr(), nullptr);
  EXPECT_EQ(args[2].GetArrayPage(), nullptr) << "an int argument names no page, whatever its value";
  int32_t page = 0;
  // GetPageNumber reports failure by returning false.
  EXPECT_FALSE(args[2].GetPageNumber(page));
}

TEST(HLLArgReferences, ReferencesNamingNoVariableAreMissing) {
  CHLLHarness h;
  const SSlot one = h.NewIntVariable(4);
  const int32_t text = h.NewString("not a variable list");
  // Five references that resolve to nothing: a negative page, an unallocated page number, index 1
  // and index -1 on the variable's page, and a string page, which has no int slots.
  std::vector<CHLLArg> args = h.Args()
                                  .RefInt(SSlot{-1, 0})
                                  .RefInt(SSlot{9999, 0})
                                  .RefInt(SSlot{one.page, 1})
                                  .RefInt(SSlot{one.page, -1})
                                  .RefInt(SSlot{text, 0})
                                  .Build();
  // Each reference must read as absent, with a null pointer, 0 and empty text, instead of reading
  // past the pages.
  for (size_t i = 0; i < args.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(args[i].GetRefIntPtr(), nullptr);
    EXPECT_EQ(args[i].GetInt(), 0);
    EXPECT_EQ(args[i].GetString(), "");
  }
}

// ---------------------------------------------------------------------------
TEST(HLLArgOwnership, OwnedPagesPassToTheArgumentAndReferencesAreCounted) {
  CHLLHarness h;
  // Baseline taken before this test allocates anything.
  const int32_t before = h.Pages().CountPages();
  const SSlot variable = h.NewIntVariable(1);
  {
    // The string argument owns a new page handed over from the stack. The reference only adds a
    // count to the existing variable page. Pages therefore rise by two over the baseline (the
    // variable and the string), and the variable's count rises from 1 to 2.
    std::vector<CHLLArg> args = h.Args().String("temporary").RefInt(variable).Build();
    EXPECT_EQ(RefCount(h, variable.page), 2) << "the argument holds its own count of a referenced page";
    EXPECT_EQ(h.Pages().CountPages(), before + 2);
  }
  // Leaving the scope destroys both arguments. The variable falls back to its own single count and
  // the string page is freed.
  EXPECT_EQ(RefCount(h, variable.page), 1);
  EXPECT_EQ(h.Pages().CountPages(), before + 1) << "the string the stack handed over is released with its argument";

  CHLLArg moved;
  {
    std::vector<CHLLArg> args = h.Args().RefInt(variable).Build();
    moved = std::move(args[0]);
    // The moved-from argument must be empty, so that only moved releases the count it took.
    EXPECT_TRUE(args[0].IsEmpty());
  }
  // The count of 2 outlives the vector because moved now holds it. Clear releases it at once
  // rather than waiting for destruction.
  EXPECT_EQ(RefCount(h, variable.page), 2);
  moved.Clear();
  EXPECT_EQ(RefCount(h, variable.page), 1);
}

TEST(HLLArgOwnership, ShortStackLeavesNoHalfReadArgument) {
  CHLLHarness h;
  qeb43vm::CVectorWordStack stack;
  stack.words = {5};  // a ref int needs two words
  CHLLArg arg;
  // Construction fails, and the argument must be left empty rather than holding the one word it
  // could read.
  EXPECT_FALSE(arg.ConstructFromStack(pf::RefInt(), stack));
  EXPECT_TRUE(arg.IsEmpty());
}

// ---------------------------------------------------------------------------
TEST(HLLValue, StringsAndArraysOwnTheirNewPages) {
  CHLLHarness h;
  const int32_t before = h.Pages().CountPages();
  {
    // The static constructors find their page table implicitly. The next test installs a null
    // table scope, and there they give None.
    CHLLValue text = CHLLValue::ConstructString("abc");
    ASSERT_EQ(text.GetType(), qeb43vm::kTypeString);
    EXPECT_EQ(h.PageText(text.GetPage()), "abc");
    CHLLValue names = CHLLValue::ConstructStringArray({"a", "b"});
    ASSERT_EQ(names.GetType(), qeb43vm::kTypeArray);
    EXPECT_EQ(h.ArrayTexts(names.GetPage()), (std::vector<std::string>{"a", "b"}));
    CHLLValue none = CHLLValue::ConstructIntArray({});
    EXPECT_EQ(none.GetType(), qeb43vm::kTypeArray) << "an empty list gives an unallocated array";
    // After the move, text is None and only moved will release the page. The final count check
    // relies on this.
    CHLLValue moved(std::move(text));
    EXPECT_TRUE(text.IsNone());
  }
  EXPECT_EQ(h.Pages().CountPages(), before) << "values that were never handed over leave nothing behind";
}

TEST(HLLValue, WithoutAPageTableValuesNeedingPagesAreNone) {
  // While this scope is alive the page table is null. Any constructor that needs a page then
  // yields None, whereas a plain int needs no table.
  qeb43vm::CNativePageTableScope none(nullptr);
  EXPECT_TRUE(CHLLValue::ConstructString("x").IsNone());
  int32_t host = 1;
  EXPECT_TRUE(CHLLValue::ConstructRefIntBound(&host).IsNone());
  EXPECT_EQ(CHLLValue::ConstructInt(3).GetValue(), 3);
}

TEST(HLLValue, BoundReferencesWriteBackWhenDestroyed) {
  CHLLHarness h;
  int32_t number = 3;
  bool flag = false;
  std::string text = "old";
  std::vector<std::string> list = {"x"};
  {
    // Each bound constructor puts the host's current value into a new page, so ReadSlot already
    // shows 3. The host itself is updated only when the value is destroyed.
    CHLLValue refNumber = CHLLValue::ConstructRefIntBound(&number);
    CHLLValue refFlag = CHLLValue::ConstructRefBoolBound(&flag);
    CHLLValue refText = CHLLValue::ConstructRefStringBound(&text);
    CHLLValue refList = CHLLValue::ConstructRefStringArrayBound(&list);
    ASSERT_EQ(refNumber.GetType(), qeb43vm::kTypeRefInt);
    EXPECT_EQ(h.ReadSlot({refNumber.GetPage(), refNumber.GetSlot()}), 3);
    // The script assigns through the references.
    h.Pages().SetPageSlot(refNumber.GetPage(), refNumber.GetSlot(), 7);
    // A bool lives as an int word, set here to 1 in slot 0.
    h.Pages().SetPageSlot(refFlag.GetPage(), 0, 1);
    h.Pages().GetStringPage(refText.GetPage())->AssignText("new");
    qeb43vm::CArrayPage* array = h.Pages().GetArrayPage(refList.GetPage());
    // The array is grown by one element. Write-back carries the whole array, so the host list ends
    // as {x, y}.
    array->Resize(2);
    array->SetString(1, "y");
    EXPECT_EQ(number, 3) << "nothing is written before the value goes";
  }
  EXPECT_EQ(number, 7);
  EXPECT_TRUE(flag);
  EXPECT_EQ(text, "new");
  EXPECT_EQ(list, (std::vector<std::string>{"x", "y"}));
  // A null host pointer cannot be bound and gives None.
  EXPECT_TRUE(CHLLValue::ConstructRefIntBound(nullptr).IsNone());
}

// Plain numbers are let go without a call; every value that holds a page, a
// host or a nested value must still give it back or write it back.
TEST(HLLValue, OnlyPlainNumbersGoWithoutGivingAnythingBack) {
  CHLLHarness h;
  const SSlot variable = h.NewIntVariable(0);
  // Baseline taken after the variable exists, so only pages made inside the block count.
  const int32_t before = h.Pages().CountPages();
  float host = 1.5f;
  {
    std::vector<CHLLValue> values;
    values.push_back(CHLLValue::ConstructFloat(std::numeric_limits<float>::quiet_NaN()));
    values.push_back(CHLLValue::ConstructBool(true));
    values.push_back(CHLLValue::ConstructVoid());
    // An option owning a string: destroying the option must also release the inner value's page.
    values.push_back(CHLLValue::ConstructOption(CHLLValue::ConstructString("inside")));
    values.push_back(CHLLValue::ConstructIntArray({1, 2}));
    values.push_back(CHLLValue::ConstructRefFloatBound(&host));
    // Builds a reference from page, slot and element type. It takes a count on the variable page,
    // which the check below sees as 2.
    values.push_back(CHLLValue::ConstructReference(variable.page, 0, qeb43vm::kTypeFloat));
    EXPECT_TRUE(std::isnan(values[0].GetFloatValue()));
    EXPECT_EQ(values[1].GetType(), qeb43vm::kTypeBool);
    EXPECT_EQ(values[1].GetValue(), 1);
    EXPECT_EQ(values[2].GetType(), qeb43vm::kTypeVoid);
    EXPECT_EQ(values[2].GetPage(), -1);
    ASSERT_EQ(values[5].GetType(), qeb43vm::kTypeRefFloat);
    // Stores -2.25 in the bound float's page slot. The host sees the new value only after the
    // block ends.
    h.Pages().SetPageSlot(values[5].GetPage(), 0, Bits(-2.25f));
    EXPECT_EQ(RefCount(h, variable.page), 2);
    EXPECT_GT(h.Pages().CountPages(), before);
  }
  EXPECT_EQ(h.Pages().CountPages(), before) << "the option's string, the array and the bound slot are gone";
  EXPECT_EQ(RefCount(h, variable.page), 1);
  EXPECT_EQ(host, -2.25f) << "a bound float writes back";
}

TEST(HLLValue, ReferencesCountTheirPageAndANullReferenceCountsNothing) {
  CHLLHarness h;
  const SSlot variable = h.NewIntVariable(0);
  {
    CHLLValue ref = CHLLValue::ConstructReference(variable.page, 0, qeb43vm::kTypeBool);
    EXPECT_EQ(ref.GetType(), qeb43vm::kTypeRefBool);
    EXPECT_EQ(RefCount(h, variable.page), 2);
    // Page -1 is a null reference: it keeps type kTypeRefInt and page -1 but takes no count.
    CHLLValue null = CHLLValue::ConstructReference(-1, 0, qeb43vm::kTypeInt);
    EXPECT_EQ(null.GetType(), qeb43vm::kTypeRefInt);
    EXPECT_EQ(null.GetPage(), -1);
    EXPECT_TRUE(CHLLValue::ConstructRefInt(9999, 0).IsNone()) << "a page that does not exist";
  }
  EXPECT_EQ(RefCount(h, variable.page), 1);
}

TEST(HLLValue, FlatteningByType) {
  CHLLHarness h;
  const SSlot variable = h.NewIntVariable(0);
  struct SCase {
    const char* name;
    CHLLValue value;
    std::vector<int32_t> words;
  };
  // Expected words per value: one for a scalar, value then null level for an option (an empty one
  // gives -1 and level 1), and page then slot for a reference.
  SCase cases[] = {
      {"int", CHLLValue::ConstructInt(4), {4}},
      {"bool", CHLLValue::ConstructBool(true), {1}},
      {"int? holding 5", CHLLValue::ConstructOption(CHLLValue::ConstructInt(5)), {5, 0}},
      {"empty int?", CHLLValue::ConstructEmptyOption(1, 1), {-1, 1}},
      {"ref int", CHLLValue::ConstructRefInt(variable.page, 0), {variable.page, 0}},
  };
  for (SCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<int32_t> words;
    EXPECT_TRUE(c.value.PushWords(words));
    EXPECT_EQ(words, c.words);
  }
  std::vector<int32_t> words;
  // Void has no words. PushWords reports false, while PushOntoStack accepts void and pushes
  // nothing.
  EXPECT_FALSE(CHLLValue::ConstructVoid().PushWords(words));
  qeb43vm::CVectorWordStack stack;
  EXPECT_TRUE(CHLLValue::ConstructVoid().PushOntoStack(stack));
  EXPECT_TRUE(stack.words.empty());

  // The stack holds its own reference to a pushed string.
  CHLLValue text = CHLLValue::ConstructString("kept");
  ASSERT_TRUE(text.PushOntoStack(stack));
  const int32_t page = text.GetPage();
  text = CHLLValue::ConstructNone();
  // The string survives losing its value because the stack took its own count on the push.
  EXPECT_EQ(h.PageText(page), "kept");
  // Gives back the count the push took.
  h.Pages().PageDec(page);
}

TEST(HLLValue, ArraySelectionAndArrayOfReferences) {
  CHLLHarness h;
  const int32_t source = h.NewIntArray({10, 20, 30});
  {
    // The selection copies source elements in the order listed: index 2 then index 0, giving 30
    // then 10.
    CHLLValue selection = CHLLValue::ConstructArraySelection(source, {2, 0});
    ASSERT_EQ(selection.GetType(), qeb43vm::kTypeArray);
    qeb43vm::CArrayPage* copy = h.Pages().GetArrayPage(selection.GetPage());
    ASSERT_EQ(copy->Numof(), 2);
    EXPECT_EQ(*copy->GetIntPointer(0), 30);
    EXPECT_EQ(*copy->GetIntPointer(1), 10);
    EXPECT_TRUE(CHLLValue::ConstructArraySelection(source, {3}).IsNone()) << "index outside the source";

    // Each element of the result is a two-word reference to the matching source element. Element 1
    // therefore holds the source page and index 1.
    CHLLValue refs = CHLLValue::ConstructArrayOfReferences(source);
    ASSERT_EQ(refs.GetType(), qeb43vm::kTypeArray);
    qeb43vm::CArrayPage* array = h.Pages().GetArrayPage(refs.GetPage());
    ASSERT_EQ(array->Numof(), 3);
    EXPECT_EQ(array->ElementWords(1)[0], source);
    EXPECT_EQ(array->ElementWords(1)[1], 1);
  }
  EXPECT_EQ(RefCount(h, source), 1) << "the references are dropped with their array";

  const int32_t nested = h.NewEmptyArray(pf::Array(pf::Int()));
  EXPECT_TRUE(CHLLValue::ConstructArraySelection(nested, {}).IsNone()) << "arrays of arrays are refused";
}

// ---------------------------------------------------------------------------
TEST(HLLArgMethod, InvokeMethodRunsOnlyMethodValues) {
  CHLLHarness h;
  h.methodResult = 99;
  // The method value carries words 3 and 17. The harness records the pair as function 17 on object
  // 3.
  std::vector<CHLLArg> args = h.Args().Int(5).Typed(CObjType(qeb43vm::kTypeMethod), {3, 17}).Build();
  std::vector<CHLLValue> callArgs;
  callArgs.push_back(CHLLValue::ConstructInt(8));

  // A non-method argument returns an argument with type code -1 and never reaches the harness.
  CHLLArg none = args[0].InvokeMethod(callArgs);
  EXPECT_EQ(none.GetTypeCode(), -1);
  EXPECT_TRUE(h.methodCalls.empty());

  CHLLArg result = args[1].InvokeMethod(callArgs);
  ASSERT_EQ(h.methodCalls.size(), 1u);
  EXPECT_EQ(h.methodCalls[0].first, std::make_pair(17, 3))
      << "function number from the value word, object from the page";
  // The call arguments reach the harness as their words, here a single 8.
  EXPECT_EQ(h.methodCalls[0].second, std::vector<int32_t>{8});
  EXPECT_EQ(result.GetInt(), 99);
}

// ---------------------------------------------------------------------------
// Declared types come from the program and the words from the script's
// stack: every accessor must answer, whatever the pair, without reaching
// outside the pages that exist.
TEST(HLLArgRobustness, EveryAccessorAnswersForAnyTypeAndWords) {
  CHLLHarness h;
  const SSlot variable = h.NewIntVariable(1);
  const int32_t text = h.NewString("12");
  const int32_t array = h.NewIntArray({1, 2});
  // Owned pages pass from the stack to the argument, which releases them:
  // enough counts keep the pages alive for the whole sweep.
  for (int i = 0; i < 40000; ++i) {
    h.Pages().PageInc(variable.page);
    h.Pages().PageInc(text);
    h.Pages().PageInc(array);
  }
  // Each code is crossed with option and wrap shapes, including an option with no inner type and a
  // wrap with no target.
  std::vector<CObjType> types;
  for (int32_t code :
       {-1, 0, 10, 11, 12, 13, 18, 19, 20, 21, 47, 51, 63, 67, 74, 75, 79, 80, 87, 89, 92, 93, 95, 100, 5000})
    types.emplace_back(code);
  types.push_back(pf::Option(pf::Int()));
  types.push_back(pf::Option(pf::Option(pf::RefInt())));
  types.push_back(pf::Option(pf::String()));
  types.push_back(pf::Wrap(pf::Int()));
  types.push_back(pf::Wrap(pf::String()));
  types.push_back(CObjType(qeb43vm::kTypeOption));  // no inner type
  types.push_back(CObjType(qeb43vm::kTypeWrap));    // no target
  // The words mix real page numbers, an unallocated one and the int extremes, so both successful
  // and failing lookups occur.
  const int32_t words[] = {-1, 0, 1, 2, variable.page, text, array, 9999, INT32_MIN, INT32_MAX};
  const int32_t kinds[] = {0, 1, 2, 3, 0x10001, 0x10003, 0x20001, 0x30001, 0x7FFFFFFF};
  for (const CObjType& type : types) {
    for (int32_t a : words) {
      for (int32_t b : words) {
        for (int32_t kind : kinds) {
          qeb43vm::CVectorWordStack stack;
          // Four words give every type enough to read, so the sweep exercises lookups rather than
          // short stacks. Construction's result is ignored: a failed construction must still leave
          // every accessor answerable.
          stack.words = {b, a, b, a};
          CHLLArg arg;
          arg.ConstructFromStack(type, stack, kind);
          std::vector<CHLLValue> none;
          (void)arg.GetInt();
          (void)arg.GetFloat();
          (void)arg.GetBool();
          (void)arg.GetString();
          // Writing a slot back to itself touches the memory the pointer names, so a stray pointer
          // would fault without altering any value.
          if (int32_t* slot = arg.GetRefIntPtr())
            *slot = *slot;
          if (float* slot = arg.GetRefFloatPtr())
            *slot = *slot;
          (void)arg.GetRefBoolPtr();
          (void)arg.GetStringPage();
          (void)arg.GetArrayPage();
          (void)arg.GetStructPage();
          (void)arg.GetDelegatePage();
          // Method types are skipped. The final check requires that no other type ever reaches the
          // harness's method call.
          if (type.GetCode() != qeb43vm::kTypeMethod)
            (void)arg.InvokeMethod(none);
        }
      }
    }
  }
  EXPECT_TRUE(h.methodCalls.empty());
  // All three pages must still exist after the sweep, which the 40000 extra counts per page
  // ensure.
  EXPECT_TRUE(h.Pages().IsPage(variable.page) && h.Pages().IsPage(text) && h.Pages().IsPage(array));
}

}  // namespace

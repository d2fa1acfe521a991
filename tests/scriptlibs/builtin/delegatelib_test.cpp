// The Delegate library's list operations on the dispatcher harness.
#include <gtest/gtest.h>

#include "scriptlibs/builtin/delegatelib.h"
#include "tests/support/hllharness.h"
#include "vm/pages/delegatepage.h"

namespace {

using qeb43vm::CHLLArg;
using qeb43vm::CHLLValue;
using qeb43vm::CObjType;

// The values are the function numbers handed straight to the dispatcher, kSet = 0 through
// kGetNames = 8, so 9 is the first number past the table.
enum EFunction { kSet, kAdd, kNumof, kEmpty, kEqual, kExist, kErase, kClear, kGetNames };

class Delegate : public ::testing::Test {
protected:
  // Each test gets three host functions, whose numbers go into a, b and c, and one fresh delegate
  // page d.
  void SetUp() override {
    a = h.Host().AddFunction("A");
    b = h.Host().AddFunction("B");
    c = h.Host().AddFunction("C");
    d = h.Pages().CreateDelegate();
  }

  // The first argument of every Delegate function is a reference to the delegate page.
  hllharness::CArgBuilder On(int32_t delegate) {
    hllharness::CArgBuilder args = h.Args();
    args.Page(CObjType(qeb43vm::kTypeRefDelegate), delegate);
    return args;
  }
  CHLLValue Call(int index, hllharness::CArgBuilder args) {
    std::vector<CHLLArg> built = args.Build();
    return h.Call(&delegatelib::DelegateDispatcher, index, built);
  }
  // A method value: object page (-1 for a plain function), function number.
  void With(int index, int32_t delegate, int32_t function, int32_t object = -1) {
    Call(index, On(delegate).Typed(CObjType(qeb43vm::kTypeMethod), {object, function}));
  }
  // GetNames gives the function names joined by ", " in list order, so the string also shows
  // ordering.
  std::string Names(int32_t delegate) { return h.ResultText(Call(kGetNames, On(delegate))); }
  int32_t Numof(int32_t delegate) { return Call(kNumof, On(delegate)).GetValue(); }

  hllharness::CHLLHarness h;
  int32_t a = 0, b = 0, c = 0, d = -1;
};

// Adding A again to [A, B] removes the old A and appends it, giving [B, A] rather than a third
// entry.
TEST_F(Delegate, AddKeepsEachMethodOnceAtItsLatestPlace) {
  With(kAdd, d, a);
  With(kAdd, d, b);
  With(kAdd, d, a);
  EXPECT_EQ(Names(d), "B, A");
  EXPECT_EQ(Numof(d), 2);
  With(kAdd, d, c);
  With(kErase, d, b);
  EXPECT_EQ(Names(d), "A, C") << "erasing keeps the order of the others";
  With(kErase, d, b);
  EXPECT_EQ(Names(d), "A, C") << "erasing a method not held changes nothing";
  // Function 0 is ignored, while A bound to object 5 differs from plain A (object -1), so only one
  // entry is added: A, C, A@5.
  With(kAdd, d, 0);
  With(kAdd, d, a, 5);
  EXPECT_EQ(Numof(d), 3) << "function 0 is no method; another object makes another method";
  Call(kAdd, On(d).Int(b));
  EXPECT_EQ(Numof(d), 3) << "an argument that is no method value adds nothing";
}

TEST_F(Delegate, SetReplacesEverything) {
  With(kAdd, d, a);
  With(kAdd, d, b);
  With(kSet, d, c);
  EXPECT_EQ(Names(d), "C");
  // Setting function 0 leaves the delegate empty instead of holding one entry.
  With(kSet, d, 0);
  EXPECT_EQ(Call(kEmpty, On(d)).GetValue(), 1);
  EXPECT_EQ(Names(d), "");
}

TEST_F(Delegate, EqualIgnoresTheOrder) {
  const int32_t other = h.Pages().CreateDelegate();
  With(kAdd, d, a);
  With(kAdd, d, b);
  With(kAdd, other, b);
  // Compares d with other as sets: same methods, any order.
  const auto equal = [&] { return Call(kEqual, On(d).Page(CObjType(qeb43vm::kTypeRefDelegate), other)).GetValue(); };
  EXPECT_EQ(equal(), 0) << "[A, B] and [B]";
  With(kAdd, other, a);
  EXPECT_EQ(equal(), 1) << "[A, B] and [B, A]";
  With(kSet, other, c);
  With(kAdd, other, a);
  EXPECT_EQ(equal(), 0) << "[A, B] and [C, A]";
}

TEST_F(Delegate, ExistClearAndArgumentsThatNameNoDelegate) {
  With(kAdd, d, a, 3);
  EXPECT_EQ(Call(kExist, On(d).Typed(CObjType(qeb43vm::kTypeMethod), {3, a})).GetValue(), 1);
  EXPECT_EQ(Call(kExist, On(d).Typed(CObjType(qeb43vm::kTypeMethod), {-1, a})).GetValue(), 0);
  Call(kClear, On(d));
  EXPECT_EQ(Numof(d), 0);
  const int32_t text = h.NewString("no delegate");
  // Each function, handed a string page where a delegate belongs, still returns a value rather
  // than none.
  for (int index = kSet; index <= kGetNames; ++index)
    EXPECT_FALSE(Call(index, On(text).Typed(CObjType(qeb43vm::kTypeMethod), {-1, a})).IsNone()) << index;
  std::vector<CHLLArg> none;
  // A function number past kGetNames yields no value at all.
  EXPECT_TRUE(h.Call(&delegatelib::DelegateDispatcher, 9, none).IsNone());
}

}  // namespace

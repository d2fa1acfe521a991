// The Delegate and HashMap libraries in assembled programs on a real
// machine: delegate order across erasures, and a HashMap store saved into a
// script int array and loaded back, from the compressed and the plain form.
#include <gtest/gtest.h>

#include "tests/scriptlibs/builtin/builtinprogram.h"
#include "tests/support/hashmapimage.h"

namespace {

using builtinprogram::ArrayCall;
using builtinprogram::N;
using builtinprogram::PushBackInts;
using builtinprogram::PushGlobal;
using builtinprogram::PushMethod;
using builtinprogram::RunProgram;
using machinetest::StoreGlobal;

// A, B and C are passed by method number, 3, 4 and 5 in declaration order; GetNames reports them
// by name, so the expected names hold only if those functions get these numbers.
constexpr int kFirstFunction = 3;

// Copies the string on the stack into global string `index`.
std::string StoreGlobalString(int index) {
  // The page and index are pushed after the string already on the stack, so Rotate 3 2 reorders
  // the top three values before StringAssign takes them.
  return "  PushGlobalPage\n  Push " + N(index) + "\n  Rotate 3 2\n  StringAssign\n  PageDec\n";
}

TEST(DelegatePrograms, OrderSurvivesEraseAndReAdd) {
  builtinprogram::CLibraries libraries;
  fakevmhost::CFakeVMHost host;
  const int a = kFirstFunction, b = a + 1, c = a + 2;
  // Globals are numbered in declaration order: d is 0, afterErase 1, afterAdd 2, count 3 and has
  // 4, the numbers the body passes to PushGlobal and the store helpers.
  const std::string declarations =
      builtinlibsource::DelegateLibrary("Callback") +
      "delegate Callback void\nend\n"
      "global Callback d\nglobal string afterErase\nglobal string afterAdd\n"
      "global int count\nglobal int has\n"
      "func A void\n  Return\nend\nfunc B void\n  Return\nend\nfunc C void\n  Return\nend\n";
  // Each call pushes the delegate d and one method, then calls the named Delegate function on
  // them.
  const auto call = [&](const char* name, int function) {
    return PushGlobal(0) + PushMethod(function) + "  CallHll Delegate " + name + " 0\n";
  };
  // After adding A, B and C and erasing B, the list is A, C.
  std::string body = call("Add", a) + call("Add", b) + call("Add", c) + call("Erase", b);
  body += PushGlobal(0) + "  CallHll Delegate GetNames 0\n" + StoreGlobalString(1);
  // Adding B appends it (A, C, B); adding A again does not duplicate it but moves it to the end,
  // giving C, B, A.
  body += call("Add", b) + call("Add", a);
  body += PushGlobal(0) + "  CallHll Delegate GetNames 0\n" + StoreGlobalString(2);
  // Numof gives 3: each method is counted once, with no duplicate left by the second Add of A.
  body += PushGlobal(0) + "  CallHll Delegate Numof 0\n" + StoreGlobal(3);
  body += call("Exist", c) + StoreGlobal(4);
  machinetest::VM vm = RunProgram(host, declarations, body);
  ASSERT_TRUE(vm);
  EXPECT_EQ(machinetest::Str(vm, "afterErase"), "A, C");
  EXPECT_EQ(machinetest::Str(vm, "afterAdd"), "C, B, A") << "a method added again moves to the end";
  EXPECT_EQ(machinetest::Int(vm, "count"), 3);
  EXPECT_EQ(machinetest::Int(vm, "has"), 1);
}

TEST(HashMapPrograms, SaveIntoAnIntArrayAndLoadBothForms) {
  builtinprogram::CLibraries libraries;
  fakevmhost::CFakeVMHost host;
  hashmapimage::SImage plainImage;
  // One slot holding x with 42; WriteImage and PlainWords turn it into the uncompressed word form
  // that the script copies into plain.
  plainImage.slots = {hashmapimage::SSlot{false, {{"x", 42}}}};
  const std::vector<int32_t> plainWords = hashmapimage::PlainWords(hashmapimage::WriteImage(plainImage));

  // Globals in order: saved 0, plain 1, first 2, second 3, got 4, saveOk 5, loadOk 6, plainOk 7,
  // gotPlain 8, firstEmpty 9, secondCount 10.
  const std::string declarations = builtinlibsource::HashMapLibrary() + builtinlibsource::ArrayLibrary() +
                                   "global array<int> saved\nglobal array<int> plain\n"
                                   "global int first\nglobal int second\nglobal int got\nglobal int saveOk\n"
                                   "global int loadOk\nglobal int plainOk\nglobal int gotPlain\nglobal int firstEmpty\n"
                                   "global int secondCount\n";
  // Pushes a reference to the int global holding a map handle, for the calls that take the handle
  // that way.
  const auto handle = [](int global) { return "  PushGlobalPage\n  Push " + N(global) + "\n  Ref 1\n"; };
  // Two maps are made; the handles are expected to be 0 and 1, in first and second.
  std::string body = "  CallHll HashMap Create 0\n" + StoreGlobal(2) + "  CallHll HashMap Create 0\n" + StoreGlobal(3);
  // Set's result is dropped; only the second map holds a key, key with 5.
  body += handle(3) + "  NewString \"key\"\n  Push 5\n  CallHll HashMap Set 0\n  Pop\n";
  body += handle(2) + "  CallHll HashMap Delete 0\n";
  body += PushGlobal(0) + "  CallHll HashMap Save 0\n" + StoreGlobal(5);
  body += "  CallHll HashMap Create 0\n  Pop\n";  // gone after the load
  // Loading from saved must restore the state at Save: the first map deleted and the second
  // holding key with 5.
  body += PushGlobal(0) + "  CallHll HashMap Load 0\n" + StoreGlobal(6);
  // Get writes its value through the page and index pushed after the key, here global 4 (got).
  body += handle(3) + "  NewString \"key\"\n  PushGlobalPage\n  Push 4\n  CallHll HashMap Get 0\n  Pop\n";
  body += handle(2) + "  CallHll HashMap Empty 0\n" + StoreGlobal(9);
  body += handle(3) + "  CallHll HashMap Numof 0\n" + StoreGlobal(10);
  // Fills plain (global 1) with the words of the image built above, so the next Load reads the
  // uncompressed form.
  body += PushBackInts(1, plainWords);
  body += PushGlobal(1) + "  CallHll HashMap Load 0\n" + StoreGlobal(7);
  // Handle 0 is pushed as a plain value, the loaded image's one slot, and x is looked up into
  // gotPlain (global 8).
  body += "  Push 0\n  NewString \"x\"\n  PushGlobalPage\n  Push 8\n  CallHll HashMap Get 0\n  Pop\n";

  machinetest::VM vm = RunProgram(host, declarations, body);
  ASSERT_TRUE(vm);
  EXPECT_EQ(machinetest::Int(vm, "first"), 0);
  EXPECT_EQ(machinetest::Int(vm, "second"), 1);
  EXPECT_EQ(machinetest::Int(vm, "saveOk"), 1);
  EXPECT_GE(builtinprogram::GlobalInts(vm, 0).size(), 2u);
  EXPECT_EQ(machinetest::Int(vm, "loadOk"), 1);
  EXPECT_EQ(machinetest::Int(vm, "got"), 5);
  EXPECT_EQ(machinetest::Int(vm, "firstEmpty"), 0) << "the deleted handle stays deleted";
  EXPECT_EQ(machinetest::Int(vm, "secondCount"), 1);
  EXPECT_EQ(machinetest::Int(vm, "plainOk"), 1);
  EXPECT_EQ(machinetest::Int(vm, "gotPlain"), 42);
}

}  // namespace

/*
 * Tests how the HLL library declarations of a loaded program are bound. A built-in name must match
 * exactly to get its registered dispatcher, while any other library is resolved export by export
 * through an IPluginExports. Every failure of one load is collected into a single notice. Programs
 * come from LoadSource in the fixtures, and BindingNotice rebuilds the expected notice text. A
 * scoped probe registration lasts only for its block, which the last test checks by looking the
 * name up again afterwards.
 */
#include <gtest/gtest.h>

#include "tests/vm/program/programfixtures.h"

namespace qeb43vm {
namespace {

using testing::CFakePluginExports;
using testing::LoadSource;
using testing::Sjis;

// Expected notice text: a fixed Shift JIS header, a blank line, then the failure lines exactly as
// the caller passes them.
std::string BindingNotice(const std::string& lines) {
  return Sjis("以下のHLL関数アドレス取得に失敗しました\n\n") + lines;
}

TEST(HLLBinder, BuiltInNamesMatchExactly) {
  hllbinder::CScopedProbeLibrary probe("system", &testing::ProbeDispatcher);
  const auto bound = LoadSource("library system\nend\n");
  ASSERT_TRUE(bound.ok);
  EXPECT_EQ(bound.image->GetLibraries()[0].dispatcher, &testing::ProbeDispatcher);

  // The quoted name with a trailing space and the differently cased name both miss the built-in
  // table. Both land in one notice, listed by bare library name in declaration order.
  const auto blank = LoadSource("library \"system \"\nend\nlibrary System\nend\n");
  EXPECT_FALSE(blank.ok);
  ASSERT_EQ(blank.notices.size(), 1u);
  EXPECT_EQ(blank.notices[0], BindingNotice("system \nSystem\n"));
}

TEST(HLLBinder, ModuleExportsAreBoundOneByOne) {
  CFakePluginExports exports;
  exports.AddModule("Plugin", {"First"});
  const auto loaded = LoadSource("library Plugin\n function First int\n function Second void int\nend\n", &exports);
  EXPECT_FALSE(loaded.ok);
  ASSERT_EQ(loaded.notices.size(), 1u);
  EXPECT_EQ(loaded.notices[0], BindingNotice("Plugin.Second()\n"));
  // The image is kept even though the load failed, so the partial binding can be checked: First
  // resolved, Second left null, and no dispatcher for a plug-in library.
  const SHLLLibrary& lib = loaded.image->GetLibraries()[0];
  EXPECT_EQ(lib.dispatcher, nullptr);
  EXPECT_NE(lib.functions[0].procedure, nullptr);
  EXPECT_EQ(lib.functions[1].procedure, nullptr);

  // AddModule replaces the export set of an existing module, so the same source now binds
  // completely.
  exports.AddModule("Plugin", {"First", "Second"});
  const auto complete = LoadSource("library Plugin\n function First int\n function Second void int\nend\n", &exports);
  EXPECT_TRUE(complete.ok);
  EXPECT_NE(complete.image->GetLibraries()[0].functions[1].procedure, nullptr);
}

TEST(HLLBinder, AllFailuresAreListedInDeclarationOrderInOneNotice) {
  CFakePluginExports exports;
  exports.AddModule("Half", {"A"});
  const auto loaded = LoadSource(
      "library Missing1\n function X void\nend\n"
      "library Half\n function A void\n function B void\nend\n"
      "library Missing2\nend\n",
      &exports);
  EXPECT_FALSE(loaded.ok);
  ASSERT_EQ(loaded.notices.size(), 1u);
  // A missing module is listed by its name alone and a missing export as Library.Function().
  // Missing2 is listed even though it declares no functions.
  EXPECT_EQ(loaded.notices[0], BindingNotice("Missing1\nHalf.B()\nMissing2\n"));
}

TEST(HLLBinder, ProgramWithoutLibrariesBindsNothing) {
  CAinFile image;
  CRecordingNoticeSink sink;
  EXPECT_TRUE(hllbinder::Bind(image, nullptr, sink));
  EXPECT_TRUE(sink.Texts().empty());
}

TEST(HLLBinder, OnlyBuiltInNamesCanBeRegistered) {
  EXPECT_TRUE(hllbinder::IsBuiltinLibraryName("ChipmunkSpriteEngine"));
  EXPECT_TRUE(hllbinder::IsBuiltinLibraryName("EXWriter"));
  EXPECT_FALSE(hllbinder::IsBuiltinLibraryName("system "));
  EXPECT_FALSE(hllbinder::RegisterBuiltinLibrary("NoSuchLibrary", &testing::ProbeDispatcher));
  EXPECT_FALSE(hllbinder::RegisterBuiltinLibrary("Math", nullptr));
  {
    hllbinder::CScopedProbeLibrary probe("Probe", &testing::ProbeDispatcher);
    EXPECT_EQ(hllbinder::CHLLBinder("Probe").GetDispatcher(), &testing::ProbeDispatcher);
  }
  // After the probe's scope ends the registration is gone, and the lookup yields null.
  EXPECT_EQ(hllbinder::CHLLBinder("Probe").GetDispatcher(), nullptr);
}

}  // namespace
}  // namespace qeb43vm

// Dynamic libraries load by absolute path only.
#include <gtest/gtest.h>

#include <unistd.h>

#include "platform/dynlib.h"
#include "tests/support/buildpaths.h"

namespace {

TEST(DynamicLibraryTest, LoadsByAbsolutePathOnly) {
  const std::string folder = TAZRE_PLUGIN_DIR;
  platform::CDynamicLibrary library;
  ASSERT_TRUE(library.Open(folder + "/probeplugin.so")) << library.LastError();
  EXPECT_NE(library.Symbol("SetComponentSupplier"), nullptr);
  EXPECT_EQ(library.Symbol("NoSuchExport"), nullptr);
  library.Close();
  EXPECT_EQ(library.Symbol("SetComponentSupplier"), nullptr);

  // A relative name is refused even where it would be found.
  char previous[4096];
  ASSERT_NE(getcwd(previous, sizeof previous), nullptr);
  ASSERT_EQ(chdir(folder.c_str()), 0);
  EXPECT_FALSE(library.Open("probeplugin.so"));
  EXPECT_FALSE(library.Open("./probeplugin.so"));
  ASSERT_EQ(chdir(previous), 0);
  EXPECT_FALSE(library.Open(folder + "/absent.so"));
  EXPECT_FALSE(library.Open(folder));  // a folder is no library
}

}  // namespace

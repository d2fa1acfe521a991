/*
 * Checks the path helpers on Shift-JIS text, where the second byte of a two-byte character can
 * equal the backslash: the common:: string functions, driven by a parameterised table, and
 * filesystem::CFilePath with its backslash rules, joining and known folders. A backslash counts as
 * a separator only when it is not the trail byte after a lead byte; LeadBytesAndLowerCase checks
 * the ends of the lead-byte ranges. The FilePathFolders fixture saves globals::GameFolder before
 * each test and restores it after, so tests that change it do not affect later ones.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <string>

#include "base/globals/globals.h"
#include "base/path.h"

namespace {

// "表" in Shift-JIS is 0x95 0x5C: its second byte is the backslash's value.
const std::string kPathHyo = "\x95\x5C";
// "ソ" is 0x83 0x5C, another such character.
const std::string kSo = "\x83\x5C";

// One row of the table: the input path and what each of the five functions must return for it.
struct SPathCase {
  const char* label;
  std::string input;
  std::string extensionLower;
  std::string withoutExtension;
  std::string fileName;
  std::string folderWithBackslash;
  std::string parent;
};

class PathFunctions : public testing::TestWithParam<SPathCase> {};

// The rows show the rules side by side: the extension is lowered, only a dot after the last
// separator counts, and the folder keeps its trailing backslash while the parent drops it.
TEST_P(PathFunctions, SplitAtOneByteSeparatorsOnly) {
  const SPathCase& c = GetParam();
  EXPECT_EQ(common::GetExtensionLower(c.input), c.extensionLower);
  EXPECT_EQ(common::RemoveExtension(c.input), c.withoutExtension);
  EXPECT_EQ(common::GetFileName(c.input), c.fileName);
  EXPECT_EQ(common::GetFolderWithBackslash(c.input), c.folderWithBackslash);
  EXPECT_EQ(common::GetParentDirectory(c.input), c.parent);
}

// Each label becomes a test name through the lambda at the end, so it must be a valid identifier.
INSTANTIATE_TEST_SUITE_P(
    Table, PathFunctions,
    testing::Values(SPathCase{"DotBeforeLastBackslash", "Data\\Cg.Dir\\File", "", "Data\\Cg.Dir\\File", "File",
                              "Data\\Cg.Dir\\", "Data\\Cg.Dir"},
                    SPathCase{"UpperExtension", "a\\b.TXT", "txt", "a\\b", "b.TXT", "a\\", "a"},
                    SPathCase{"LastDotWins", "a\\b.tar.GZ", "gz", "a\\b.tar", "b.tar.GZ", "a\\", "a"},
                    SPathCase{"NoSeparator", "name.Ext", "ext", "name", "name.Ext", "", ""},
                    SPathCase{"Empty", "", "", "", "", "", ""},
                    SPathCase{"TrailingBackslash", "a\\b\\", "", "a\\b\\", "", "a\\b\\", "a\\b"},
                    SPathCase{"TrailByteIsNotASeparator", "d\\" + kPathHyo, "", "d\\" + kPathHyo, kPathHyo, "d\\", "d"},
                    SPathCase{"TrailByteInFolder", kPathHyo + "\\x.Bmp", "bmp", kPathHyo + "\\x", "x.Bmp", kPathHyo + "\\", kPathHyo},
                    SPathCase{"TwoByteNameWithExtension", "a\\" + kSo + kPathHyo + ".DAT", "dat", "a\\" + kSo + kPathHyo,
                              kSo + kPathHyo + ".DAT", "a\\", "a"},
                    // 0xF0-0xFC are one-byte characters: the backslash after one is a separator.
                    SPathCase{"HighSingleByte", "a\xF0\\b", "", "a\xF0\\b", "b", "a\xF0\\", "a\xF0"},
                    // A lead byte at the very end stands alone and swallows nothing.
                    SPathCase{"DanglingLeadByte", "a\\b\x95", "", "a\\b\x95", "b\x95", "a\\", "a"}),
    [](const testing::TestParamInfo<SPathCase>& info) { return std::string(info.param.label); });

TEST(PathFunctions, LeadBytesAndLowerCase) {
  EXPECT_TRUE(common::IsSJISLeadByte(0x81));
  EXPECT_TRUE(common::IsSJISLeadByte(0x9F));
  EXPECT_TRUE(common::IsSJISLeadByte(0xE0));
  EXPECT_TRUE(common::IsSJISLeadByte(0xEF));
  EXPECT_FALSE(common::IsSJISLeadByte(0x80));
  EXPECT_FALSE(common::IsSJISLeadByte(0xA0));
  EXPECT_FALSE(common::IsSJISLeadByte(0xF0));
  EXPECT_FALSE(common::IsSJISLeadByte('\\'));

  // "Ａ" is 0x82 0x60 and "チ" is 0x83 0x60; their second bytes are not letters,
  // but 0x82 0x41 holds an "A" that must not be lowered.
  EXPECT_EQ(common::ToLowerSJIS("ABC\\xYz"), "abc\\xyz");
  EXPECT_EQ(common::ToLowerSJIS("\x82\x41Q\x83\x5A"), "\x82\x41q\x83\x5A");
  // After 0xF0, which is not a lead byte, the next letter is lowered.
  EXPECT_EQ(common::ToLowerSJIS("\xF0Z"), "\xF0z");
}

TEST(PathFunctions, ReplaceExtension) {
  EXPECT_EQ(common::ReplaceExtension("a\\b.txt", ".dat"), "a\\b.dat");
  // The dot lies in the folder name, so nothing is replaced and the extension is appended.
  EXPECT_EQ(common::ReplaceExtension("a.d\\b", ".dat"), "a.d\\b.dat");
  EXPECT_EQ(common::ReplaceExtension(kPathHyo + ".x", ".asd"), kPathHyo + ".asd");
}

TEST(PathFunctions, TrailingBackslash) {
  // An empty string gains a lone backslash, unlike CFilePath::AddBackslash, which leaves an empty
  // path empty.
  EXPECT_EQ(common::AddTrailingBackslash(""), "\\");
  EXPECT_EQ(common::AddTrailingBackslash("a"), "a\\");
  EXPECT_EQ(common::AddTrailingBackslash("a\\"), "a\\");
  // A name ending in "表" does not end in a backslash.
  EXPECT_EQ(common::AddTrailingBackslash(kPathHyo), kPathHyo + "\\");
  EXPECT_EQ(common::RemoveTrailingBackslash(kPathHyo), kPathHyo);
  // Only one trailing backslash is removed per call.
  EXPECT_EQ(common::RemoveTrailingBackslash("a\\\\"), "a\\");
  EXPECT_EQ(common::RemoveTrailingBackslash("\\"), "");
}

TEST(FilePath, BackslashRules) {
  struct {
    std::string path;
    std::string removed;
    std::string added;
  } const cases[] = {
      {"C:\\", "C:\\", "C:\\"},
      {"z:\\", "z:\\", "z:\\"},
      {"C:\\Game\\", "C:\\Game", "C:\\Game\\"},
      {"C:\\Game", "C:\\Game", "C:\\Game\\"},
      {"1:\\", "1:", "1:\\"},
      {"", "", ""},
      {"d\\" + kPathHyo, "d\\" + kPathHyo, "d\\" + kPathHyo + "\\"},
  };
  // A root after a drive letter, upper or lower case, keeps its backslash on removal; with a digit
  // before the colon the backslash is removed.
  for (const auto& c : cases) {
    filesystem::CFilePath removed(c.path);
    removed.RemoveBackslash();
    EXPECT_EQ(removed.Get(), c.removed) << c.path;
    filesystem::CFilePath added(c.path);
    added.AddBackslash();
    EXPECT_EQ(added.Get(), c.added) << c.path;
  }
}

TEST(FilePath, PartsAndAppend) {
  filesystem::CFilePath path("C:\\Game");
  path.AddBackslash();
  // += and Append add text as given without inserting a separator, so the caller writes the
  // backslash before the name.
  path += "Save";
  path.Append("\\" + kPathHyo);
  EXPECT_EQ(path.Get(), "C:\\Game\\Save\\" + kPathHyo);
  // GetDirectory splits at the last real separator, not at the trail byte inside the name, and
  // drops the backslash.
  EXPECT_EQ(path.GetDirectory(), "C:\\Game\\Save");
  EXPECT_EQ(path.GetFileName(), kPathHyo);

  filesystem::CFilePath bare("file.txt");
  EXPECT_EQ(bare.GetDirectory(), "");
  EXPECT_EQ(bare.GetFileName(), "file.txt");
}

class FilePathFolders : public testing::Test {
protected:
  // GameFolder() returns an assignable reference, which tests set and TearDown puts back.
  void SetUp() override { m_savedGameFolder = globals::GameFolder(); }
  void TearDown() override { globals::GameFolder() = m_savedGameFolder; }

private:
  std::string m_savedGameFolder;
};

TEST_F(FilePathFolders, DebugDataFoldersJoinTheGameFolder) {
  // With or without its trailing backslash, the game folder joins DebugData with exactly one
  // separator.
  for (const char* folder : {"C:\\Game", "C:\\Game\\"}) {
    globals::GameFolder() = folder;
    filesystem::CFilePath first;
    first.SetDebugDataFirst();
    EXPECT_EQ(first.Get(), "C:\\Game\\DebugData\\01_First");
    filesystem::CFilePath last;
    last.SetDebugDataLast();
    EXPECT_EQ(last.Get(), "C:\\Game\\DebugData\\02_Last");
  }
}

TEST_F(FilePathFolders, KnownFoldersAreEnginePaths) {
  const char* saved = std::getenv("XDG_DOCUMENTS_DIR");
  const std::string savedValue = saved ? saved : "";
  // mkdtemp overwrites the XXXXXX in place, so pattern then holds the new directory's path.
  char pattern[] = "/tmp/tazre_docsXXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const std::string docs = std::string(pattern) + "/My Docs/";
  // The documents folder comes from XDG_DOCUMENTS_DIR, here a subfolder that does not yet exist
  // and has a space in its name.
  setenv("XDG_DOCUMENTS_DIR", docs.c_str(), 1);

  filesystem::CFilePath path;
  path.SetDocumentsFolder();
  // Created when missing, given with backslashes and without the last one.
  std::string expected = std::string(pattern) + "\\My Docs";
  for (char& c : expected)
    if (c == '/')
      c = '\\';
  EXPECT_EQ(path.Get(), expected);

  filesystem::CFilePath module;
  module.SetModuleFileName();
  EXPECT_FALSE(module.Get().empty());
  // The module path must be in backslash form as well.
  EXPECT_EQ(module.Get().find('/'), std::string::npos);

  // The variable is restored or unset, and the subfolder is removed before its parent, since rmdir
  // only removes empty folders.
  if (saved)
    setenv("XDG_DOCUMENTS_DIR", savedValue.c_str(), 1);
  else
    unsetenv("XDG_DOCUMENTS_DIR");
  rmdir(docs.c_str());
  rmdir(pattern);
}

}  // namespace

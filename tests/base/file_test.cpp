#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "base/file.h"
#include "base/globals/globals.h"
#include "platform/files.h"
#include "tests/support/buildpaths.h"
#include "tests/support/largefiles.h"
#include "tests/support/tempfolder.h"

namespace {

// Reads in these tests take files of any size the layer allows.
constexpr uint32_t kAnySize = filesystem::CFile::kWriteSize;

using Names = std::vector<std::string>;

// "表" in Shift-JIS (0x95 0x5C: its second byte is the backslash's value).
const std::string kHyo = "\x95\x5C";

// A fresh case-sensitive folder under /tmp that is also the game folder, so
// relative engine paths land in it.  Files are made and checked with plain
// POSIX calls, independent of the code under test.
class Files : public testing::Test {
protected:
  void SetUp() override {
    ASSERT_FALSE(m_temp.HostPath().empty());
    m_root = m_temp.HostPath();
    m_savedGameFolder = globals::GameFolder();
    std::string engine = m_root;
    std::replace(engine.begin(), engine.end(), '/', '\\');
    globals::GameFolder() = engine;  // "\tmp\tazre_fileXXXXXX"
  }
  void TearDown() override { globals::GameFolder() = m_savedGameFolder; }

  std::string At(const std::string& relative) const { return m_root + "/" + relative; }
  void Put(const std::string& relative, const std::string& bytes) const {
    std::ofstream(At(relative), std::ios::binary) << bytes;
  }
  void Folder(const std::string& relative) const { ASSERT_EQ(mkdir(At(relative).c_str(), 0755), 0); }
  std::string Get(const std::string& relative) const {
    std::ifstream in(At(relative), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  bool Exists(const std::string& relative) const {
    struct stat st;
    return lstat(At(relative).c_str(), &st) == 0;
  }
  // Every entry on disk, hidden ones included.
  Names DiskNames(const std::string& relative) const {
    std::vector<platform::SFolderEntry> entries;
    platform::ListFolder(At(relative), entries);
    Names names;
    for (const auto& e : entries)
      names.push_back(e.name);
    std::sort(names.begin(), names.end());
    return names;
  }
  static std::string ReadAll(const std::string& path) {
    std::vector<uint8_t> bytes;
    if (!filesystem::ReadFileToVector(path, bytes, kAnySize))
      return "<failed>";
    return std::string(bytes.begin(), bytes.end());
  }

  testsupport::CTempFolder m_temp;

  std::string m_root;
  std::string m_savedGameFolder;
};

// ---------------------------------------------------------------------------
// Paths at the operating-system edge

TEST_F(Files, EnginePathsFindFilesInAnyLetterCase) {
  Folder("data");
  Folder("data/sub");
  Put("data/sub/file.txt", "found");

  EXPECT_EQ(ReadAll("DATA\\Sub\\File.TXT"), "found");    // relative to the game folder
  EXPECT_EQ(ReadAll("data/SUB/file.txt"), "found");      // "/" separates as well
  EXPECT_EQ(ReadAll(At("Data/Sub/FILE.txt")), "found");  // absolute POSIX path
  std::string engine = At("DATA\\sub\\file.TXT");
  std::replace(engine.begin(), engine.end(), '/', '\\');
  EXPECT_EQ(ReadAll(engine), "found");         // "\tmp\...\DATA\sub\file.TXT"
  EXPECT_EQ(ReadAll("C:" + engine), "found");  // a drive prefix means the root

  EXPECT_TRUE(filesystem::FileExistsInCurrentDirectory("Data\\Sub\\File.Txt"));
  EXPECT_FALSE(filesystem::FileExistsInCurrentDirectory("Data\\Sub"));  // a folder
  EXPECT_FALSE(filesystem::FileExistsInCurrentDirectory("Data\\Sub\\None.txt"));
  EXPECT_EQ(filesystem::MakeCurrentDirectoryPath("x.ini"), globals::GameFolder() + "\\x.ini");
}

TEST_F(Files, ShiftJisNamesAreUtf8OnDisk) {
  // "表\表.txt": both names end in a 0x5C trail byte that must not split them.
  const std::string folder = kHyo;
  const std::string file = kHyo + "\\" + kHyo + ".txt";
  ASSERT_TRUE(filesystem::CreateDirectoryRecursive(folder));
  ASSERT_TRUE(filesystem::WriteFileFromBuffer(file, "sjis", 4));
  EXPECT_EQ(DiskNames(""), Names{"表"});
  EXPECT_EQ(DiskNames("表"), Names{"表.txt"});
  EXPECT_EQ(Get("表/表.txt"), "sjis");
  EXPECT_EQ(filesystem::ListFiles(folder), Names{kHyo + ".txt"});
  EXPECT_EQ(ReadAll(file), "sjis");

  std::string native;
  ASSERT_TRUE(filesystem::ToNativePath("a\\" + kHyo, native));
  EXPECT_EQ(native, m_root + "/a/表");
  std::string back;
  ASSERT_TRUE(filesystem::FromNativePath("/x/表", back));
  EXPECT_EQ(back, "\\x\\" + kHyo);
}

// ---------------------------------------------------------------------------
// Whole files

TEST_F(Files, WholeFileRoundTripAndReplacement) {
  const std::string data(
      "a\0b\xFF"
      "cd",
      6);
  ASSERT_TRUE(filesystem::WriteFileFromBuffer("f.bin", data.data(), 6));
  EXPECT_EQ(Get("f.bin"), data);
  EXPECT_EQ(filesystem::GetFileSizeByName("F.BIN"), 6u);
  common::CInterfacePtr<IMemory> memory = filesystem::ReadFileToMemory("f.bin", kAnySize);
  ASSERT_TRUE(memory.IsNotNull());
  ASSERT_EQ(memory->GetSize(), 6);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(memory->GetData()), 6), data);

  // A shorter file replaces the longer one entirely, under its on-disk name.
  ASSERT_TRUE(filesystem::WriteFileFromBuffer("F.Bin", "xy", 2));
  EXPECT_EQ(Get("f.bin"), "xy");
  EXPECT_EQ(DiskNames(""), Names{"f.bin"});

  // A size below 1 writes an empty file; reading it gives an empty buffer.
  ASSERT_TRUE(filesystem::WriteFileFromBuffer("f.bin", "ignored", -5));
  EXPECT_EQ(Get("f.bin"), "");
  memory = filesystem::ReadFileToMemory("f.bin", kAnySize);
  ASSERT_TRUE(memory.IsNotNull());
  EXPECT_EQ(memory->GetSize(), 0);
  std::vector<uint8_t> bytes{1, 2, 3};
  EXPECT_TRUE(filesystem::ReadFileToVector("f.bin", bytes, kAnySize));
  EXPECT_TRUE(bytes.empty());

  // Sizes the engine's 32-bit formats cannot hold are refused before the old
  // file is touched.
  ASSERT_TRUE(filesystem::WriteFileFromBuffer("f.bin", "keep", 4));
  EXPECT_FALSE(filesystem::WriteFileFromBuffer("f.bin", "keep", int64_t{1} << 32));
  EXPECT_EQ(Get("f.bin"), "keep");
}

TEST_F(Files, MissingFilesFailCleanly) {
  std::vector<uint8_t> bytes{7};
  EXPECT_FALSE(filesystem::ReadFileToVector("missing.bin", bytes, kAnySize));
  EXPECT_EQ(bytes, std::vector<uint8_t>{7});
  EXPECT_TRUE(filesystem::ReadFileToMemory("missing.bin", kAnySize).IsNull());
  EXPECT_EQ(filesystem::GetFileSizeByName("missing.bin"), 0u);
  EXPECT_FALSE(filesystem::ReadFileToVector("", bytes, kAnySize));
  Folder("dir");
  EXPECT_FALSE(filesystem::ReadFileToVector("dir", bytes, kAnySize));  // a folder is not read
  EXPECT_FALSE(filesystem::WriteFileFromBuffer("no\\such\\folder.bin", "x", 1));
  EXPECT_FALSE(filesystem::WriteFileFromBuffer("dir", "x", 1));  // nor replaced by a file
  EXPECT_EQ(DiskNames(""), Names{"dir"});
  filesystem::CFile file;
  EXPECT_FALSE(file.OpenRead("missing.bin"));
  EXPECT_FALSE(file.IsOpen());
}

TEST_F(Files, TextFileInTheGameFolderStopsAtTheFirstZero) {
  Put("Version.txt", std::string("1.02\0junk", 9));
  Put("Empty.txt", "");
  std::string text = "unchanged";
  ASSERT_TRUE(filesystem::ReadTextFileInCurrentDirectory("version.TXT", text, kAnySize));
  EXPECT_EQ(text, "1.02");
  text = "unchanged";
  EXPECT_FALSE(filesystem::ReadTextFileInCurrentDirectory("Empty.txt", text, kAnySize));
  EXPECT_FALSE(filesystem::ReadTextFileInCurrentDirectory("None.txt", text, kAnySize));
  EXPECT_EQ(text, "unchanged");
}

// A file above the cap its reader names fails at once: a 3 GB (sparse)
// file costs neither the time to read it nor the memory to hold it, and a
// file of exactly the cap is read.
TEST_F(Files, WholeFileReadsStopAtTheirCapBeforeReading) {
  ASSERT_TRUE(testsupport::WriteSparseFile(At("big.sav"), {'W', 'S', 'F'}, 3000000000ull));
  Put("exact.sav", std::string(1024, 'x'));
  const testsupport::CPeakGrowth growth;
  std::vector<uint8_t> bytes{7};
  std::string text = "unchanged";
  EXPECT_FALSE(filesystem::ReadFileToVector("big.sav", bytes, 1u << 20));
  EXPECT_FALSE(filesystem::ReadFileToString("big.sav", text, 1u << 20));
  EXPECT_TRUE(filesystem::ReadFileToMemory("big.sav", 1u << 20).IsNull());
  EXPECT_FALSE(filesystem::ReadTextFileInCurrentDirectory("big.sav", text, 1u << 20));
  EXPECT_LT(growth.Bytes(), testsupport::kModestGrowthBytes);
  EXPECT_EQ(bytes, std::vector<uint8_t>{7});
  EXPECT_EQ(text, "unchanged");
  EXPECT_TRUE(filesystem::ReadFileToVector("exact.sav", bytes, 1024));
  EXPECT_EQ(bytes.size(), 1024u);
  EXPECT_FALSE(filesystem::ReadFileToVector("exact.sav", bytes, 1023));
}

TEST_F(Files, FilesOf4GiBAndMoreAreRefused) {
  ASSERT_EQ(truncate((Put("huge", ""), At("huge")).c_str(), (off_t{1} << 32) + 1), 0);
  filesystem::CFile file;
  EXPECT_FALSE(file.OpenRead("huge"));
  EXPECT_EQ(filesystem::GetFileSizeByName("huge"), 0u);
  EXPECT_TRUE(filesystem::ReadFileToMemory("huge", kAnySize).IsNull());
}

// ---------------------------------------------------------------------------
// CFile

TEST_F(Files, ReadingFollowsThePositionAndTheSize) {
  // u32 0x04030201, "ab\0", fixed "xy\0z", then "tail" without a terminator.
  Put("r.bin", std::string("\x01\x02\x03\x04"
                           "ab\0"
                           "xy\0z"
                           "tail",
                           15));
  filesystem::CFile file;
  ASSERT_TRUE(file.OpenRead("r.bin"));
  EXPECT_EQ(file.GetSize(), 15u);
  uint32_t value = 0;
  ASSERT_TRUE(file.ReadU32(value));
  EXPECT_EQ(value, 0x04030201u);
  std::string text;
  ASSERT_TRUE(file.ReadCString(text));
  EXPECT_EQ(text, "ab");
  ASSERT_TRUE(file.ReadFixedString(text, 4));
  EXPECT_EQ(text, "xy");
  EXPECT_EQ(file.GetPosition(), 11u);
  EXPECT_FALSE(file.ReadFixedString(text, 0xFFFFFFFFu));  // bounded before any buffer is made
  text = "unchanged";
  EXPECT_FALSE(file.ReadCString(text));  // the file ends before a zero byte
  EXPECT_EQ(text, "unchanged");

  ASSERT_TRUE(file.Seek(14));
  char c = 0;
  ASSERT_TRUE(file.Read(&c, 1));
  EXPECT_EQ(c, 'l');
  EXPECT_TRUE(file.Read(&c, 0));   // 0 bytes at the end succeed
  EXPECT_FALSE(file.Read(&c, 1));  // 1 byte does not
  EXPECT_FALSE(file.Seek(15));     // the offset must lie below the size
  ASSERT_TRUE(file.Seek(0));
  EXPECT_FALSE(file.Write("x", 1));  // opened for reading
  EXPECT_TRUE(file.Close());
  EXPECT_TRUE(file.Close());
  EXPECT_FALSE(file.Read(&c, 0));
  EXPECT_FALSE(file.Seek(0));
  EXPECT_EQ(Get("r.bin").size(), 15u);
}

TEST_F(Files, WritingCommitsOnCloseAndOnDestruction) {
  Put("w.bin", "old");
  {
    filesystem::CFile file;
    ASSERT_TRUE(file.OpenWrite("W.BIN"));
    EXPECT_EQ(file.GetSize(), filesystem::CFile::kWriteSize);
    ASSERT_TRUE(file.WriteU32(0x64636261));
    ASSERT_TRUE(file.WriteString("ef", true));
    ASSERT_TRUE(file.WriteString("", false));
    EXPECT_EQ(file.GetPosition(), 7u);
    uint8_t byte = 0;
    EXPECT_FALSE(file.Read(&byte, 1));  // opened for writing
    EXPECT_EQ(Get("w.bin"), "old");     // nothing is visible before the commit
    ASSERT_TRUE(file.Seek(0));
    ASSERT_TRUE(file.Write("A", 1));
    ASSERT_TRUE(file.Close());
  }
  EXPECT_EQ(Get("w.bin"), std::string("Abcdef\0", 7));
  {
    filesystem::CFile file;
    ASSERT_TRUE(file.OpenWrite("w.bin"));
    ASSERT_TRUE(file.Write("kept", 4));
  }  // no Close: destruction commits, as closing the handle would
  EXPECT_EQ(Get("w.bin"), "kept");
  {
    filesystem::CFile file;
    ASSERT_TRUE(file.OpenWrite("w.bin"));
    ASSERT_TRUE(file.Write("next", 4));
    ASSERT_TRUE(file.OpenRead("w.bin"));  // closing for the new open commits
    EXPECT_EQ(file.GetSize(), 4u);
  }
  EXPECT_EQ(Get("w.bin"), "next");
  EXPECT_EQ(DiskNames(""), Names{"w.bin"});
}

TEST_F(Files, AFailedWriteLeavesTheOldFile) {
  Put("w.bin", "old");
  for (const bool closeExplicitly : {true, false}) {
    filesystem::CFile file;
    ASSERT_TRUE(file.OpenWrite("w.bin"));
    ASSERT_TRUE(file.Write("partial", 7));
    ASSERT_TRUE(file.Seek(0xFFFFFFF0u));
    EXPECT_FALSE(file.Write(std::string(32, 'x').data(), 32));  // would pass 4 GiB
    if (closeExplicitly) {
      EXPECT_FALSE(file.Close());
      EXPECT_FALSE(file.IsOpen());
    }
  }
  EXPECT_EQ(Get("w.bin"), "old");
  EXPECT_EQ(DiskNames(""), Names{"w.bin"});  // no temporary file is left
  // A write given up on purpose keeps nothing either.
  filesystem::CFile file;
  ASSERT_TRUE(file.OpenWrite("w.bin"));
  ASSERT_TRUE(file.Write("whole but unwanted", 18));
  file.Abandon();
  EXPECT_FALSE(file.IsOpen());
  EXPECT_EQ(Get("w.bin"), "old");
  EXPECT_EQ(DiskNames(""), Names{"w.bin"});
}

TEST_F(Files, InterruptedWriterLeavesTheOldFileIntact) {
  const std::string old(100000, 'o');
  Put("save.dat", old);

  const auto run = [&](const char* mode, bool kill) {
    int out[2];
    EXPECT_EQ(pipe(out), 0);
    const pid_t child = fork();
    if (child == 0) {
      dup2(out[1], 1);
      close(out[0]);
      const std::string helper = std::string(TAZRE_HELPER_DIR) + "/tazre_helper_atomicwrite";
      const std::string path = At("SAVE.DAT");
      execl(helper.c_str(), helper.c_str(), path.c_str(), "400", "65536", mode, static_cast<char*>(nullptr));
      _exit(127);
    }
    close(out[1]);
    if (kill) {
      char line[8] = {};
      EXPECT_EQ(read(out[0], line, 5), 5);  // "half\n": 200 chunks of 64 KiB are written
      EXPECT_EQ(std::string(line, 4), "half");
      ::kill(child, SIGKILL);
    }
    int status = 0;
    EXPECT_EQ(waitpid(child, &status, 0), child);
    close(out[0]);
    return status;
  };

  const int killed = run("stall", true);
  EXPECT_TRUE(WIFSIGNALED(killed) && WTERMSIG(killed) == SIGKILL);
  EXPECT_EQ(Get("save.dat"), old);
  EXPECT_EQ(filesystem::ListFiles(globals::GameFolder()), Names{"save.dat"});
  EXPECT_EQ(ReadAll("save.dat"), old);

  const int finished = run("complete", false);
  ASSERT_TRUE(WIFEXITED(finished));
  EXPECT_EQ(WEXITSTATUS(finished), 0);
  EXPECT_EQ(filesystem::GetFileSizeByName("save.dat"), 400u * 65536u);
  EXPECT_EQ(filesystem::ListFiles(globals::GameFolder()), Names{"save.dat"});
}

// ---------------------------------------------------------------------------
// Folders

TEST_F(Files, ListingsAreSortedAndLeaveOutHiddenFiles) {
  Folder("top");
  Folder("top/s");
  Folder("top/.cache");
  Folder("top/B");
  Put("top/r", "");
  Put("top/a", "");
  Put("top/Z", "");
  Put("top/.hidden", "");
  Put("top/s/t", "");
  Put("top/\xF0\x9F\x98\x80", "");  // an emoji: no Shift-JIS form, so never listed
  Folder("top/s/u");
  Put("top/s/u/v", "");

  EXPECT_EQ(filesystem::ListFiles("top"), (Names{"Z", "a", "r"}));
  EXPECT_EQ(filesystem::ListFolders("TOP"), (Names{".cache", "B", "s"}));
  EXPECT_EQ(filesystem::ListFoldersRecursive("top"), (Names{"top\\.cache", "top\\B", "top\\s", "top\\s\\u"}));
  // Files of the subfolders come first, the folder's own last: t before r.
  EXPECT_EQ(filesystem::ListFilesRecursive("top"), (Names{"top\\s\\t", "top\\s\\u\\v", "top\\Z", "top\\a", "top\\r"}));
  EXPECT_TRUE(filesystem::ListFiles("missing").empty());
  EXPECT_TRUE(filesystem::ListFolders("top\\a").empty());
}

TEST_F(Files, RecursiveWalksEndOnALinkLoop) {
  Folder("loop");
  ASSERT_EQ(symlink(At("loop").c_str(), At("loop/again").c_str()), 0);
  const Names folders = filesystem::ListFoldersRecursive("loop");
  EXPECT_FALSE(folders.empty());
  EXPECT_LE(folders.size(), 64u);
  // Deleting removes the link itself and never follows it.
  EXPECT_TRUE(filesystem::DeleteConfinedFolder("loop"));
  EXPECT_FALSE(Exists("loop"));
}

TEST_F(Files, CreateDirectoryRecursive) {
  ASSERT_TRUE(filesystem::CreateDirectoryRecursive("a\\b\\c"));
  EXPECT_EQ(DiskNames("a/b"), Names{"c"});
  // Existing folders are found in any case and nothing new is made.
  ASSERT_TRUE(filesystem::CreateDirectoryRecursive("A\\B"));
  EXPECT_EQ(DiskNames(""), Names{"a"});
  ASSERT_TRUE(filesystem::CreateDirectoryRecursive("A\\b\\New\\"));
  EXPECT_EQ(DiskNames("a/b"), (Names{"New", "c"}));
  // A file in the way cannot become a folder.
  Put("file", "");
  EXPECT_FALSE(filesystem::CreateDirectoryRecursive("file\\sub"));
  EXPECT_FALSE(filesystem::CreateDirectoryRecursive("file"));
  // The root exists already.
  EXPECT_TRUE(filesystem::CreateDirectoryRecursive("C:\\"));
  EXPECT_TRUE(filesystem::CreateDirectoryRecursive("\\"));
}

TEST_F(Files, CopyAndDeleteFolders) {
  Folder("src");
  Folder("src/sub");
  Put("src/one", "1");
  Put("src/sub/two", "22");
  Put("src/.hidden", "h");
  Folder("dst");
  Put("dst/one", "old");

  ASSERT_TRUE(filesystem::CopyConfinedFolder("DST", "Src"));
  EXPECT_EQ(Get("dst/one"), "1");
  EXPECT_EQ(Get("dst/sub/two"), "22");
  EXPECT_FALSE(Exists("dst/.hidden"));  // hidden files are not listed, so not copied
  ASSERT_TRUE(filesystem::CopyConfinedFolder("new\\deep", "src"));
  EXPECT_EQ(Get("new/deep/sub/two"), "22");
  EXPECT_FALSE(filesystem::CopyConfinedFolder("x", "missing"));
  EXPECT_FALSE(filesystem::CopyConfinedFolder("x", "src\\one"));

  ASSERT_TRUE(filesystem::DeleteConfinedFolder("DST"));
  EXPECT_FALSE(Exists("dst"));
  EXPECT_TRUE(filesystem::DeleteConfinedFolder("dst"));       // already gone
  EXPECT_TRUE(filesystem::DeleteConfinedFolder("src\\one"));  // not a folder: untouched
  EXPECT_TRUE(Exists("src/one"));
  // A hidden file keeps its folder: the walk does not see it.
  EXPECT_FALSE(filesystem::DeleteConfinedFolder("src"));
  EXPECT_TRUE(Exists("src/.hidden"));
  EXPECT_FALSE(Exists("src/sub"));
}

TEST_F(Files, DeletingThroughALinkKeepsTheTarget) {
  Folder("kept");
  Put("kept/precious", "p");
  Folder("tree");
  ASSERT_EQ(symlink(At("kept").c_str(), At("tree/link").c_str()), 0);
  ASSERT_TRUE(filesystem::DeleteConfinedFolder("tree"));
  EXPECT_FALSE(Exists("tree"));
  EXPECT_EQ(Get("kept/precious"), "p");
}

// ---------------------------------------------------------------------------
// File times

TEST_F(Files, FileTimesAreLocalCalendarFields) {
  const char* savedTz = std::getenv("TZ");
  const std::string tz = savedTz ? savedTz : "";
  setenv("TZ", "UTC", 1);
  tzset();
  Put("t.txt", "x");
  const struct timeval times[2] = {{951782400 + 3723, 0}, {1700000000, 0}};  // 2000-02-29 01:02:03 (Tue)
  ASSERT_EQ(utimes(At("t.txt").c_str(), times), 0);

  int y, mo, d, w, h, mi, s;
  ASSERT_TRUE(filesystem::GetFileLastAccessTime("T.TXT", y, mo, d, w, h, mi, s));
  EXPECT_EQ((std::vector<int>{y, mo, d, w, h, mi, s}), (std::vector<int>{2000, 2, 29, 2, 1, 2, 3}));
  ASSERT_TRUE(filesystem::GetFileLastWriteTime("t.txt", y, mo, d, w, h, mi, s));
  EXPECT_EQ((std::vector<int>{y, mo, d, w, h, mi, s}), (std::vector<int>{2023, 11, 14, 2, 22, 13, 20}));
  ASSERT_TRUE(filesystem::GetFileCreationTime("t.txt", y, mo, d, w, h, mi, s));
  EXPECT_GE(y, 2020);

  EXPECT_FALSE(filesystem::GetFileLastWriteTime("missing", y, mo, d, w, h, mi, s));
  EXPECT_EQ((std::vector<int>{y, mo, d, w, h, mi, s}), std::vector<int>(7, 0));
  savedTz ? setenv("TZ", tz.c_str(), 1) : unsetenv("TZ");
  tzset();
}

}  // namespace

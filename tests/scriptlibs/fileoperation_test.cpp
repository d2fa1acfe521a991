// The "FileOperation" library in a temporary folder, called as a script calls
// it, with engine paths (Shift-JIS, backslashes).
#include "scriptlibs/stores/fileoperation.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "base/file.h"
#include "base/globals/globals.h"
#include "base/sjis.h"
#include "platform/shell.h"
#include "tests/support/hllharness.h"
#include "tests/support/scratchfolder.h"

namespace {

using qeb43vm::CHLLValue;

// The values are the dispatcher's function indices, 0 to 14; index 15 answers none.
enum EFunction {
  kExists = 0,
  kDeleteFile,
  kCopyFile,
  kCopyFolder,
  kCreationTime,
  kAccessTime,
  kWriteTime,
  kFileSize,
  kIsFolder,
  kCreateFolder,
  kDeleteFolder,
  kOpenFolder,
  kListFiles,
  kListFilesRecursive,
  kListFolders,
};

// Records every argv it is handed and reports failure, so a test sees what would have run without
// starting anything.
class CRecordingLauncher final : public platform::IProcessLauncher {
public:
  bool Launch(const std::vector<std::string>& argv) override {
    launched.push_back(argv);
    return false;  // as if no file manager were installed
  }
  std::vector<std::vector<std::string>> launched;
};

class FileOperation : public testing::Test {
protected:
  // The folder is the game folder: scripts write only where they may.
  void SetUp() override {
    // The scratch folder's native path becomes an engine path and the game folder, until TearDown
    // puts the previous game folder back.
    ASSERT_TRUE(m_folder.Made());
    ASSERT_TRUE(filesystem::FromNativePath(m_folder.Path(), m_root));
    m_savedGameFolder = globals::GameFolder();
    globals::GameFolder() = m_root;
  }
  void TearDown() override { globals::GameFolder() = m_savedGameFolder; }

  // The engine path of a place in the folder ("a/b" gives "\tmp\...\a\b").
  std::string E(const std::string& relative) const {
    std::string path = m_root;
    for (char c : "\\" + relative)
      path += c == '/' ? '\\' : c;
    return path;
  }
  bool Exists(const std::string& relative) const { return std::filesystem::exists(m_folder.Path(relative)); }

  // Every path goes in as a string argument, in order; the result must be a bool.
  bool CallBool(int function, const std::vector<std::string>& paths) {
    auto builder = h.Args();
    for (const std::string& path : paths)
      builder.String(path);
    auto args = builder.Build();
    const CHLLValue result = h.Call(FileOperationDispatcher, function, args);
    EXPECT_EQ(result.GetType(), qeb43vm::kTypeBool);
    return result.GetValue() != 0;
  }
  // The list comes back as an array page whose strings are read out.
  std::vector<std::string> CallList(int function, const std::string& folder) {
    auto args = h.Args().String(folder).Build();
    const CHLLValue result = h.Call(FileOperationDispatcher, function, args);
    EXPECT_EQ(result.GetType(), qeb43vm::kTypeArray);
    return h.ArrayTexts(result.GetPage());
  }
  // A time function; the seven fields start at 9 so that zeros show.
  bool CallTime(int function, const std::string& path, std::vector<int32_t>& fields) {
    std::vector<hllharness::SSlot> slots;
    auto builder = h.Args();
    builder.String(path);
    for (int i = 0; i < 7; ++i) {
      slots.push_back(h.NewIntVariable(9));
      builder.RefInt(slots.back());
    }
    auto args = builder.Build();
    const bool ok = h.Call(FileOperationDispatcher, function, args).GetValue() != 0;
    // The fields are read back whether or not the call succeeded, so the zeros a failure writes
    // are checked too.
    fields.clear();
    for (const hllharness::SSlot& slot : slots)
      fields.push_back(h.ReadSlot(slot));
    return ok;
  }
  bool CallSize(const std::string& path, int32_t& size) {
    // Preset to 9 so that the 0 a failing call writes shows.
    const hllharness::SSlot slot = h.NewIntVariable(9);
    auto args = h.Args().String(path).RefInt(slot).Build();
    const bool ok = h.Call(FileOperationDispatcher, kFileSize, args).GetValue() != 0;
    size = h.ReadSlot(slot);
    return ok;
  }

  scratch::CScratchFolder m_folder;
  std::string m_root;
  std::string m_savedGameFolder;
  hllharness::CHLLHarness h;
};

TEST_F(FileOperation, ExistsAndIsFolderTellFilesFromFolders) {
  m_folder.Write("Data/File.txt", "x");
  m_folder.Write("表示/中.txt", "y");
  // A trailing backslash still names the folder; an empty path is neither a file nor a folder.
  struct SCase {
    std::string path;
    bool file;
    bool folder;
  } cases[] = {
      {E("Data/File.txt"), true, false},
      {E("DATA/file.TXT"), true, false},  // names are found in any letter case
      {E("Data"), false, true},
      {E("Data") + "\\", false, true},
      {E(SJIS("表示") + "/" + SJIS("中") + ".txt"), true, false},
      {E("Data/none.txt"), false, false},
      {"", false, false},
  };
  for (const SCase& c : cases) {
    EXPECT_EQ(CallBool(kExists, {c.path}), c.file) << c.path;
    EXPECT_EQ(CallBool(kIsFolder, {c.path}), c.folder) << c.path;
  }
}

TEST_F(FileOperation, CopyFileReplacesTheDestinationAndCopiesOnlyFiles) {
  m_folder.Write("a.txt", "new content");
  m_folder.Write("b.txt", "old");
  m_folder.Write("dir/inside.txt", "z");
  // The destination comes first and the source second: b.txt takes a.txt's bytes.
  EXPECT_TRUE(CallBool(kCopyFile, {E("b.txt"), E("a.txt")}));
  EXPECT_EQ(m_folder.Read("b.txt"), "new content");
  EXPECT_TRUE(CallBool(kCopyFile, {E("c.txt"), E("A.TXT")}));
  EXPECT_EQ(m_folder.Read("c.txt"), "new content");

  // A missing source, a folder as source, a folder as destination and a destination in a missing
  // folder all fail; none makes d.txt or touches dir.
  EXPECT_FALSE(CallBool(kCopyFile, {E("d.txt"), E("missing.txt")}));
  EXPECT_FALSE(CallBool(kCopyFile, {E("d.txt"), E("dir")}));
  EXPECT_FALSE(CallBool(kCopyFile, {E("dir"), E("a.txt")}));
  EXPECT_FALSE(CallBool(kCopyFile, {E("nofolder/d.txt"), E("a.txt")}));
  EXPECT_FALSE(Exists("d.txt"));
  EXPECT_EQ(m_folder.Read("dir/inside.txt"), "z");
}

TEST_F(FileOperation, DeleteFileDeletesFilesOnly) {
  m_folder.Write("a.txt", "x");
  m_folder.Write("dir/b.txt", "y");
  EXPECT_TRUE(CallBool(kDeleteFile, {E("a.txt")}));
  EXPECT_FALSE(Exists("a.txt"));
  // A second delete fails since the file is gone; a folder is refused and what it holds stays.
  EXPECT_FALSE(CallBool(kDeleteFile, {E("a.txt")}));
  EXPECT_FALSE(CallBool(kDeleteFile, {E("dir")}));
  EXPECT_TRUE(Exists("dir/b.txt"));
}

TEST_F(FileOperation, CopyFolderMergesIntoTheDestinationWithoutHiddenFiles) {
  m_folder.Write("src/x.txt", "new x");
  m_folder.Write("src/sub/y.txt", "y");
  m_folder.Write("src/.hidden", "h");
  m_folder.Write("dst/x.txt", "old x");
  m_folder.Write("dst/keep.txt", "k");
  // Destination first: x.txt is overwritten, keep.txt stays, sub is copied along, and .hidden is
  // skipped.
  EXPECT_TRUE(CallBool(kCopyFolder, {E("dst"), E("src")}));
  EXPECT_EQ(m_folder.Read("dst/x.txt"), "new x");
  EXPECT_EQ(m_folder.Read("dst/keep.txt"), "k");
  EXPECT_EQ(m_folder.Read("dst/sub/y.txt"), "y");
  EXPECT_FALSE(Exists("dst/.hidden"));
  // A destination that does not exist is made, parents and all.
  EXPECT_TRUE(CallBool(kCopyFolder, {E("new/deep"), E("src")}));
  EXPECT_EQ(m_folder.Read("new/deep/sub/y.txt"), "y");
  // A missing source or a file as source fails without making the destination.
  EXPECT_FALSE(CallBool(kCopyFolder, {E("other"), E("missing")}));
  EXPECT_FALSE(CallBool(kCopyFolder, {E("other"), E("src/x.txt")}));
  EXPECT_FALSE(Exists("other"));
}

TEST_F(FileOperation, DeleteFolderRemovesEverythingListed) {
  // A folder that is not there counts as deleted.
  EXPECT_TRUE(CallBool(kDeleteFolder, {E("missing")}));
  m_folder.Write("tree/a.txt", "a");
  m_folder.Write("tree/sub/b.txt", "b");
  // A trailing backslash is accepted.
  EXPECT_TRUE(CallBool(kDeleteFolder, {E("tree") + "\\"}));
  EXPECT_FALSE(Exists("tree"));

  // A hidden file is not deleted, so its folder cannot be removed.
  m_folder.Write("held/a.txt", "a");
  m_folder.Write("held/.hidden", "h");
  // The visible file is still deleted before the call reports failure.
  EXPECT_FALSE(CallBool(kDeleteFolder, {E("held")}));
  EXPECT_FALSE(Exists("held/a.txt"));
  EXPECT_TRUE(Exists("held/.hidden"));
}

TEST_F(FileOperation, CreateFolderMakesEveryMissingParent) {
  EXPECT_TRUE(CallBool(kCreateFolder, {E("one/two/three") + "\\"}));
  EXPECT_TRUE(std::filesystem::is_directory(m_folder.Path("one/two/three")));
  // Making a folder that already exists succeeds; one below a file fails.
  EXPECT_TRUE(CallBool(kCreateFolder, {E("one/two")}));
  m_folder.Write("file", "x");
  EXPECT_FALSE(CallBool(kCreateFolder, {E("file/below")}));
}

TEST_F(FileOperation, FileTimesAreLocalCalendarFields) {
  m_folder.Write("stamped.txt", "x");
  const time_t stamp = 1700000000;  // a Tuesday in November 2023 (UTC)
  // Access time is set to stamp and modification time an hour later, so the two functions can be
  // told apart.
  const timespec times[2] = {{stamp, 0}, {stamp + 3600, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, m_folder.Path("stamped.txt").c_str(), times, 0), 0);
  struct SCase {
    int function;
    time_t expected;
  } cases[] = {{kAccessTime, stamp}, {kWriteTime, stamp + 3600}};
  for (const SCase& c : cases) {
    tm local{};
    ASSERT_NE(localtime_r(&c.expected, &local), nullptr);
    std::vector<int32_t> fields;
    ASSERT_TRUE(CallTime(c.function, E("stamped.txt"), fields));
    // The fields are year, month, day, weekday, hour, minute and second, in local time.
    EXPECT_EQ(fields, (std::vector<int32_t>{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_wday,
                                            local.tm_hour, local.tm_min, local.tm_sec}))
        << c.function;
  }
  std::vector<int32_t> fields;
  // Creation time is not set by utimensat, so only its year is checked, against a file written
  // during the run.
  ASSERT_TRUE(CallTime(kCreationTime, E("stamped.txt"), fields));
  EXPECT_GE(fields[0], 2023);
  for (const int function : {kCreationTime, kAccessTime, kWriteTime}) {
    // A missing file fails and zeroes all seven fields.
    EXPECT_FALSE(CallTime(function, E("missing.txt"), fields));
    EXPECT_EQ(fields, std::vector<int32_t>(7, 0)) << function;
  }
}

TEST_F(FileOperation, FileSizeOfFilesOnly) {
  m_folder.Write("five.bin", "12345");
  m_folder.Write("empty.bin", "");
  m_folder.Write("dir/x", "x");
  struct SCase {
    std::string path;
    bool ok;
    int32_t size;
  } cases[] = {
      {E("five.bin"), true, 5},
      {E("empty.bin"), true, 0},
      {E("dir"), false, 0},
      {E("missing"), false, 0},
  };
  // A folder or a missing path fails and sets the size to 0.
  for (const SCase& c : cases) {
    int32_t size = -1;
    EXPECT_EQ(CallSize(c.path, size), c.ok) << c.path;
    EXPECT_EQ(size, c.size) << c.path;
  }
  // Root can open a file with no permissions, so this case runs only for other users.
  if (geteuid() != 0) {
    // A file that exists but cannot be opened: true, size 0.
    m_folder.Write("locked.bin", "123");
    ASSERT_EQ(chmod(m_folder.Path("locked.bin").c_str(), 0), 0);
    int32_t size = -1;
    EXPECT_TRUE(CallSize(E("locked.bin"), size));
    EXPECT_EQ(size, 0);
  }
}

TEST_F(FileOperation, OpenFolderHandsOnlyFoldersToTheFileManager) {
  CRecordingLauncher launcher;
  platform::CScopedProcessLauncher scoped(launcher);
  m_folder.Write("with space $(x) `y`/file.txt", "x");
  // The name is found in another letter case and handed over in its on-disk spelling as one
  // argument, spaces and shell characters kept; OpenFolder answers true though the launcher
  // reported failure.
  EXPECT_TRUE(CallBool(kOpenFolder, {E("WITH SPACE $(x) `y`")}));
  // A file and a missing path are refused without launching anything.
  EXPECT_FALSE(CallBool(kOpenFolder, {E("with space $(x) `y`/file.txt")}));
  EXPECT_FALSE(CallBool(kOpenFolder, {E("missing")}));
  ASSERT_EQ(launcher.launched.size(), 1u);
  EXPECT_EQ(launcher.launched[0], (std::vector<std::string>{"xdg-open", m_folder.Path("with space $(x) `y`")}));
}

TEST_F(FileOperation, ListsLeaveOutHiddenFilesAndWalkSubfoldersFirst) {
  m_folder.Write("root/b.txt", "");
  m_folder.Write("root/A.txt", "");
  m_folder.Write("root/.hidden", "");
  m_folder.Write("root/a/a1.txt", "");
  m_folder.Write("root/a/deep/d.txt", "");
  m_folder.Write("root/c/c.txt", "");
  std::filesystem::create_directories(m_folder.Path("root/.config"));
  // Hidden files are left out but a hidden folder is listed; names come sorted, A.txt before
  // b.txt.
  EXPECT_EQ(CallList(kListFiles, E("root")), (std::vector<std::string>{"A.txt", "b.txt"}));
  EXPECT_EQ(CallList(kListFolders, E("root")), (std::vector<std::string>{".config", "a", "c"}));
  // The recursive list gives engine paths, each folder's subfolders, deepest first, before its own
  // files.
  EXPECT_EQ(CallList(kListFilesRecursive, E("root")),
            (std::vector<std::string>{E("root/a/deep/d.txt"), E("root/a/a1.txt"), E("root/c/c.txt"), E("root/A.txt"),
                                      E("root/b.txt")}));
  // A missing folder gives an empty array for all three lists.
  for (const int function : {kListFiles, kListFolders, kListFilesRecursive})
    EXPECT_TRUE(CallList(function, E("missing")).empty()) << function;
  std::vector<qeb43vm::CHLLArg> none;
  EXPECT_TRUE(h.Call(FileOperationDispatcher, 15, none).IsNone());
}

}  // namespace

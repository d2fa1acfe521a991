#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/files.h"
#include "tests/support/tempfolder.h"

namespace {

// A fresh folder under /tmp (case-sensitive), removed with its contents.
class FilesLayer : public testing::Test {
protected:
  void SetUp() override {
    ASSERT_FALSE(m_temp.HostPath().empty());
    m_root = m_temp.HostPath();
  }

  std::string At(const std::string& relative) const { return m_root + "/" + relative; }

  void Put(const std::string& relative, const std::string& bytes) const {
    std::ofstream(At(relative), std::ios::binary) << bytes;
  }
  std::string Get(const std::string& relative) const {
    std::ifstream in(At(relative), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  std::vector<std::string> Names(const std::string& relative) const {
    std::vector<platform::SFolderEntry> entries;
    EXPECT_TRUE(platform::ListFolder(At(relative), entries));
    std::vector<std::string> names;
    for (const auto& e : entries)
      names.push_back(e.name);
    std::sort(names.begin(), names.end());
    return names;
  }

  testsupport::CTempFolder m_temp;

  std::string m_root;
};

TEST_F(FilesLayer, ResolvesEachComponentIgnoringCase) {
  mkdir(At("data").c_str(), 0755);
  mkdir(At("data/sub").c_str(), 0755);
  Put("data/sub/file.txt", "x");

  std::string resolved;
  ASSERT_TRUE(platform::ResolveExisting(At("DATA/Sub/File.TXT"), resolved));
  EXPECT_EQ(resolved, At("data/sub/file.txt"));
  EXPECT_FALSE(platform::ResolveExisting(At("DATA/Sub/Other.TXT"), resolved));
  EXPECT_FALSE(platform::ResolveExisting(At("Nothing/file.txt"), resolved));
  // Case folding is ASCII only: a different non-ASCII name never matches.
  Put("data/\xC3\xA9.txt", "e");                                               // "é.txt"
  EXPECT_FALSE(platform::ResolveExisting(At("data/\xC3\x89.txt"), resolved));  // "É.txt"
}

TEST_F(FilesLayer, ExactNameWinsThenFirstInByteOrder) {
  Put("Readme", "upper");
  Put("readme", "lower");
  std::string resolved;
  ASSERT_TRUE(platform::ResolveExisting(At("readme"), resolved));
  EXPECT_EQ(resolved, At("readme"));
  ASSERT_TRUE(platform::ResolveExisting(At("README"), resolved));
  EXPECT_EQ(resolved, At("Readme"));  // "R" sorts before "r"
}

TEST_F(FilesLayer, CreateKeepsTheGivenNameOrReplacesTheFoldedMatch) {
  mkdir(At("save").c_str(), 0755);
  std::string resolved;
  ASSERT_TRUE(platform::ResolveForCreate(At("SAVE/New.Dat"), resolved));
  EXPECT_EQ(resolved, At("save/New.Dat"));
  Put("save/old.dat", "old");
  ASSERT_TRUE(platform::ResolveForCreate(At("Save/OLD.DAT"), resolved));
  EXPECT_EQ(resolved, At("save/old.dat"));
  // The folders above must exist.
  EXPECT_FALSE(platform::ResolveForCreate(At("missing/New.Dat"), resolved));

  ASSERT_TRUE(platform::WriteWholeFile(At("Save/OLD.DAT"), "new", 3));
  EXPECT_EQ(Get("save/old.dat"), "new");
  EXPECT_EQ(Names("save"), std::vector<std::string>{"old.dat"});
}

TEST_F(FilesLayer, AtomicFileReplacesOnlyOnCommit) {
  Put("target", "old contents");
  {
    platform::CAtomicFile file;
    ASSERT_TRUE(file.Open(At("target")));
    ASSERT_TRUE(file.Write("new", 3));
    // Until the commit the target is untouched and the data sits beside it.
    EXPECT_EQ(Get("target"), "old contents");
    EXPECT_EQ(file.TemporaryPath().rfind(m_root + "/.", 0), 0u);
  }  // destroyed without Commit: abandoned
  EXPECT_EQ(Get("target"), "old contents");
  EXPECT_EQ(Names(""), std::vector<std::string>{"target"});

  platform::CAtomicFile file;
  ASSERT_TRUE(file.Open(At("target")));
  ASSERT_TRUE(file.Write("new", 3));
  ASSERT_TRUE(file.Seek(0));
  ASSERT_TRUE(file.Write("N", 1));
  ASSERT_TRUE(file.Commit());
  EXPECT_EQ(Get("target"), "New");
  EXPECT_EQ(Names(""), std::vector<std::string>{"target"});
  EXPECT_FALSE(file.Write("x", 1));
}

TEST_F(FilesLayer, LongNamesStillGetATemporaryFile) {
  const std::string name(250, 'n');
  ASSERT_TRUE(platform::WriteWholeFile(At(name), "long", 4));
  EXPECT_EQ(Get(name), "long");
  EXPECT_EQ(Names(""), std::vector<std::string>{name});
}

TEST_F(FilesLayer, ReplacedFileKeepsItsPermissions) {
  Put("script", "#!");
  chmod(At("script").c_str(), 0750);
  ASSERT_TRUE(platform::WriteWholeFile(At("script"), "#!x", 3));
  struct stat st;
  ASSERT_EQ(stat(At("script").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0750u);
}

TEST_F(FilesLayer, RefusesToWriteOverAFolder) {
  mkdir(At("dir").c_str(), 0755);
  EXPECT_FALSE(platform::WriteWholeFile(At("dir"), "x", 1));
  EXPECT_EQ(Names(""), std::vector<std::string>{"dir"});
}

TEST_F(FilesLayer, ReadFileReportsSizeAndShortReads) {
  Put("f", "abcdef");
  platform::CReadFile file;
  EXPECT_FALSE(file.Open(At("missing")));
  EXPECT_FALSE(file.Open(m_root));  // a folder is not a file
  ASSERT_TRUE(file.Open(At("f")));
  EXPECT_EQ(file.Size(), 6u);
  char buffer[16] = {};
  EXPECT_EQ(file.Read(buffer, 4), 4u);
  EXPECT_EQ(file.Read(buffer, 16), 2u);
  ASSERT_TRUE(file.Seek(1));
  EXPECT_EQ(file.Read(buffer, 2), 2u);
  EXPECT_EQ(std::string(buffer, 2), "bc");
  EXPECT_TRUE(file.Close());
  EXPECT_TRUE(file.Close());
}

// Only regular files open for reading: a FIFO without a writer is refused
// at once instead of blocking the open, a device instead of being read for
// ever; a link to a regular file is fine.
TEST_F(FilesLayer, OnlyRegularFilesOpenForReading) {
  Put("plain", "x");
  ASSERT_EQ(mkfifo(At("fifo").c_str(), 0600), 0);
  ASSERT_EQ(symlink("/dev/zero", At("device").c_str()), 0);
  ASSERT_EQ(symlink(At("plain").c_str(), At("link").c_str()), 0);
  const struct {
    const char* name;
    bool opens;
  } rows[] = {{"plain", true}, {"link", true}, {"fifo", false}, {"device", false}};
  for (const auto& row : rows) {
    platform::CReadFile file;
    EXPECT_EQ(file.Open(At(row.name)), row.opens) << row.name;
  }
}

TEST_F(FilesLayer, ReadsAcrossTheReadAheadBufferAndSeeks) {
  std::string pattern(50000, '\0');
  for (size_t i = 0; i < pattern.size(); ++i)
    pattern[i] = static_cast<char>(i * 7 + i / 251);
  Put("p", pattern);
  platform::CReadFile file;
  ASSERT_TRUE(file.Open(At("p")));
  std::string got;
  size_t offset = 0;
  // Small reads, a read straddling the buffer's end, a large direct read.
  for (const size_t step : {1, 3, 8000, 300, 20000, 1, 21695}) {
    std::string chunk(step, '\0');
    ASSERT_EQ(file.Read(chunk.data(), step), step) << offset;
    got += chunk;
    offset += step;
  }
  EXPECT_EQ(got, pattern);
  char extra = 0;
  EXPECT_EQ(file.Read(&extra, 1), 0u);
  // A seek discards what was read ahead.
  ASSERT_TRUE(file.Seek(9000));
  char two[2];
  ASSERT_EQ(file.Read(two, 2), 2u);
  EXPECT_EQ(std::string(two, 2), pattern.substr(9000, 2));
  ASSERT_TRUE(file.Seek(3));
  ASSERT_EQ(file.Read(two, 2), 2u);
  EXPECT_EQ(std::string(two, 2), pattern.substr(3, 2));
}

TEST_F(FilesLayer, PositionedReadsLeaveThePositionAlone) {
  Put("f", "0123456789");
  platform::CReadFile file;
  char buffer[8] = {};
  EXPECT_EQ(file.ReadAt(0, buffer, 4), 0u) << "nothing open";
  ASSERT_TRUE(file.Open(At("f")));
  ASSERT_EQ(file.Read(buffer, 2), 2u);
  EXPECT_EQ(file.ReadAt(6, buffer, 3), 3u);
  EXPECT_EQ(std::string(buffer, 3), "678");
  EXPECT_EQ(file.ReadAt(8, buffer, 8), 2u) << "short at the end";
  EXPECT_EQ(file.ReadAt(10, buffer, 1), 0u);
  EXPECT_EQ(file.ReadAt(uint64_t(1) << 63, buffer, 1), 0u);
  ASSERT_EQ(file.Read(buffer, 3), 3u);
  EXPECT_EQ(std::string(buffer, 3), "234") << "the sequential position did not move";
}

// A link at the target is replaced by the new file; what it pointed at,
// inside or outside the folder, and a link that points nowhere, stay as
// they were.
TEST_F(FilesLayer, ALinkIsReplacedNeverWrittenThrough) {
  mkdir(At("real").c_str(), 0755);
  Put("real/save", "old");
  ASSERT_EQ(symlink(At("real/save").c_str(), At("link").c_str()), 0);
  ASSERT_EQ(symlink(At("nowhere").c_str(), At("dangling").c_str()), 0);
  // The link is found under any letter case, as every name is.
  for (const char* name : {"LINK", "dangling"}) {
    ASSERT_TRUE(platform::WriteWholeFile(At(name), "new", 3)) << name;
  }
  for (const char* name : {"link", "dangling"}) {
    platform::SFileInfo info;
    ASSERT_TRUE(platform::GetFileInfo(At(name), info)) << name;
    EXPECT_FALSE(info.isSymlink) << name;
  }
  EXPECT_EQ(Get("real/save"), "old");
  EXPECT_EQ(Get("link"), "new");
  EXPECT_EQ(Get("dangling"), "new");
  EXPECT_FALSE(std::filesystem::exists(At("nowhere")));
  EXPECT_EQ(Names(""), (std::vector<std::string>{"dangling", "link", "real"}));
}

// A note kept open takes the name of a link, of a file with other hard
// links and of a FIFO with a file of its own, never writing through or
// blocking; a shorter text is filled up to the longest; the note goes on
// closing only when asked and while it is still the file at its name; a
// folder is left alone.
TEST_F(FilesLayer, ANoteIsRewrittenInPlaceInAFileOfItsOwn) {
  mkdir(At("real").c_str(), 0755);
  Put("real/shared", "shared bytes");
  ASSERT_EQ(symlink(At("real/shared").c_str(), At("link").c_str()), 0);
  ASSERT_EQ(link(At("real/shared").c_str(), At("hard").c_str()), 0);
  ASSERT_EQ(mkfifo(At("fifo").c_str(), 0600), 0);
  for (const char* name : {"link", "hard", "fifo", "new"}) {
    platform::CNoteFile note;
    ASSERT_TRUE(note.Open(At(name))) << name;
    ASSERT_TRUE(note.Write("a longer note\n", 14, '\n')) << name;
    ASSERT_TRUE(note.Write("short\n", 6, '\n')) << name;
    EXPECT_EQ(Get(name), "short\n" + std::string(8, '\n')) << name;
    struct stat st;
    ASSERT_EQ(lstat(At(name).c_str(), &st), 0) << name;
    EXPECT_TRUE(S_ISREG(st.st_mode) && st.st_nlink == 1) << name;
    EXPECT_TRUE(note.IsInPlace()) << name;
    note.Close(false);
    EXPECT_TRUE(std::filesystem::exists(At(name))) << name;
  }
  EXPECT_EQ(Get("real/shared"), "shared bytes");

  platform::CNoteFile note;
  ASSERT_TRUE(note.Open(At("new")));
  EXPECT_EQ(Get("new"), "short\n" + std::string(8, '\n')) << "kept until written";
  std::filesystem::remove(At("new"));
  Put("new", "someone else's");
  EXPECT_FALSE(note.IsInPlace());
  note.Close(true);
  EXPECT_EQ(Get("new"), "someone else's");
  ASSERT_TRUE(note.Open(At("new")));
  note.Close(true);
  EXPECT_FALSE(std::filesystem::exists(At("new")));

  mkdir(At("folder").c_str(), 0755);
  EXPECT_FALSE(note.Open(At("folder")));
  EXPECT_TRUE(std::filesystem::is_directory(At("folder")));
}

// Temporary files that killed writers left are removed by the next write of
// the same target; one a writer still holds (here a second writer of the
// same file at work) is left alone, and both writes complete.
TEST_F(FilesLayer, StaleTemporaryFilesGoWithTheNextWriteButHeldOnesStay) {
  Put(".game.sav.tmp-AbC123", "half");
  Put(".game.sav.tmp-zzzzzz", "half");
  Put(".other.sav.tmp-AbC123", "another file's");
  Put(".game.sav.tmp-toolong", "not this writer's pattern");
  platform::CAtomicFile first;
  ASSERT_TRUE(first.Open(At("game.sav")));
  ASSERT_TRUE(first.Write("first", 5));
  const std::string held = first.TemporaryPath().substr(first.TemporaryPath().rfind('/') + 1);
  std::vector<std::string> expected{".game.sav.tmp-toolong", held, ".other.sav.tmp-AbC123"};
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(Names(""), expected);
  platform::CAtomicFile second;
  ASSERT_TRUE(second.Open(At("game.sav")));
  ASSERT_TRUE(second.Write("second", 6));
  ASSERT_TRUE(first.Commit());
  EXPECT_EQ(Get("game.sav"), "first");
  ASSERT_TRUE(second.Commit());
  EXPECT_EQ(Get("game.sav"), "second");
  EXPECT_EQ(Names(""), (std::vector<std::string>{".game.sav.tmp-toolong", ".other.sav.tmp-AbC123", "game.sav"}));
}

TEST_F(FilesLayer, ListingMarksFoldersAndHiddenNames) {
  mkdir(At("sub").c_str(), 0755);
  Put("file", "");
  Put(".hidden", "");
  symlink(At("sub").c_str(), At("link").c_str());
  std::vector<platform::SFolderEntry> entries;
  ASSERT_TRUE(platform::ListFolder(m_root, entries));
  std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return a.name < b.name; });
  ASSERT_EQ(entries.size(), 4u);
  EXPECT_EQ(entries[0].name, ".hidden");
  EXPECT_TRUE(entries[0].isHidden);
  EXPECT_EQ(entries[1].name, "file");
  EXPECT_FALSE(entries[1].isFolder);
  EXPECT_EQ(entries[2].name, "link");
  EXPECT_TRUE(entries[2].isFolder);
  EXPECT_EQ(entries[3].name, "sub");
  EXPECT_TRUE(entries[3].isFolder);
  EXPECT_FALSE(platform::ListFolder(At("missing"), entries));

  platform::SFileInfo info;
  ASSERT_TRUE(platform::GetFileInfo(At("link"), info));
  EXPECT_TRUE(info.isFolder);
  EXPECT_TRUE(info.isSymlink);
}

TEST_F(FilesLayer, CopyAndRemove) {
  Put("a", std::string(200000, 'q'));
  ASSERT_TRUE(platform::CopyFile(At("a"), At("b")));
  EXPECT_EQ(Get("b"), std::string(200000, 'q'));
  EXPECT_FALSE(platform::CopyFile(At("missing"), At("c")));
  EXPECT_EQ(Names(""), (std::vector<std::string>{"a", "b"}));

  mkdir(At("d").c_str(), 0755);
  EXPECT_FALSE(platform::RemoveFile(At("d")));  // not a file
  EXPECT_TRUE(platform::RemoveFolder(At("d")));
  EXPECT_TRUE(platform::RemoveFile(At("b")));
  EXPECT_FALSE(platform::RemoveFile(At("b")));
}

TEST_F(FilesLayer, KnownFoldersFollowTheEnvironmentAndAreCreated) {
  const char* savedDocs = std::getenv("XDG_DOCUMENTS_DIR");
  const char* savedData = std::getenv("XDG_DATA_HOME");
  const std::string docs = savedDocs ? savedDocs : "";
  const std::string data = savedData ? savedData : "";
  const std::string home = std::getenv("HOME") ? std::getenv("HOME") : "";

  setenv("XDG_DOCUMENTS_DIR", At("docs/deep/").c_str(), 1);
  setenv("XDG_DATA_HOME", At("data").c_str(), 1);
  std::string folder;
  ASSERT_TRUE(platform::DocumentsFolder(folder));
  EXPECT_EQ(folder, At("docs/deep"));
  platform::SFileInfo info;
  EXPECT_TRUE(platform::GetFileInfo(folder, info) && info.isFolder);
  ASSERT_TRUE(platform::AppDataFolder(folder));
  EXPECT_EQ(folder, At("data"));

  // A relative value is not a folder the user meant: the home fallback is used.
  setenv("XDG_DATA_HOME", "relative", 1);
  setenv("HOME", m_root.c_str(), 1);
  ASSERT_TRUE(platform::AppDataFolder(folder));
  EXPECT_EQ(folder, At(".local/share"));

  savedDocs ? setenv("XDG_DOCUMENTS_DIR", docs.c_str(), 1) : unsetenv("XDG_DOCUMENTS_DIR");
  savedData ? setenv("XDG_DATA_HOME", data.c_str(), 1) : unsetenv("XDG_DATA_HOME");
  home.empty() ? unsetenv("HOME") : setenv("HOME", home.c_str(), 1);
}

TEST(FilesLayerTime, CalendarFieldsOfAKnownInstant) {
  const char* savedTz = std::getenv("TZ");
  const std::string tz = savedTz ? savedTz : "";
  setenv("TZ", "UTC", 1);
  tzset();
  platform::SCalendarTime time;
  ASSERT_TRUE(platform::ToLocalCalendarTime(951782400 + 3723, time));  // 2000-02-29 01:02:03, a Tuesday
  EXPECT_EQ(time.year, 2000);
  EXPECT_EQ(time.month, 2);
  EXPECT_EQ(time.day, 29);
  EXPECT_EQ(time.dayOfWeek, 2);
  EXPECT_EQ(time.hour, 1);
  EXPECT_EQ(time.minute, 2);
  EXPECT_EQ(time.second, 3);
  savedTz ? setenv("TZ", tz.c_str(), 1) : unsetenv("TZ");
  tzset();
}

}  // namespace

// The "TextFile" library on files of a temporary game folder, by relative
// engine paths.
#include "scriptlibs/files/textfile.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "base/debugoutput.h"
#include "base/globals/globals.h"
#include "base/sjis.h"
#include "tests/support/hllharness.h"
#include "tests/support/pagefixtures.h"
#include "tests/support/tempfolder.h"

namespace {

using qeb43vm::CHLLArg;
namespace pf = pagefixtures;

// Each enumerator's value, from kClose at 0 to kIsEOF at 9, is the function index handed to
// TextFileDispatcher, so reordering or inserting here changes which library function every test
// calls.
enum EFunction {
  kClose,
  kWrite,
  kOpenToWrite,
  kWriteString,
  kWriteLine,
  kRead,
  kOpenToRead,
  kReadAll,
  kReadLine,
  kIsEOF,
};

class TextFile : public ::testing::Test {
protected:
  // Each test gets a freshly created component and destroys it in TearDown; an ASSERT here stops
  // the test before any call reaches an uncreated library.
  void SetUp() override { ASSERT_TRUE(textfile::CreateComponent()); }
  void TearDown() override { textfile::DestroyComponent(); }

  // Builds the argument list into a local vector and hands it with the function index to the
  // dispatcher through the harness; the helpers below read the returned value's integer.
  qeb43vm::CHLLValue Call(int function, hllharness::CArgBuilder args) {
    std::vector<CHLLArg> built = args.Build();
    return h.Call(textfile::TextFileDispatcher, function, built);
  }
  // Yields the new handle, or -1 when the open is refused or the file is missing, as the tests
  // below expect.
  int32_t Open(int function, const std::string& path) { return Call(function, h.Args().String(path)).GetValue(); }
  // Serves both kWriteString and kWriteLine, which take a handle then the text; any nonzero result
  // counts as success.
  bool Write(int function, int32_t handle, const std::string& text) {
    return Call(function, h.Args().Int(handle).String(text)).GetValue() != 0;
  }
  bool Close(int32_t handle) { return Call(kClose, h.Args().Int(handle)).GetValue() != 0; }
  bool IsEOF(int32_t handle) { return Call(kIsEOF, h.Args().Int(handle)).GetValue() != 0; }
  // A read into a string variable; the variable's text afterwards.
  bool Read(int function, hllharness::CArgBuilder args, std::string& text) {
    // The string variable starts as "before", so a failed read shows up as that text left
    // untouched, as with the missing file below.
    const int32_t page = h.NewString("before");
    args.Page(pf::RefString(), page);
    const bool result = Call(function, std::move(args)).GetValue() != 0;
    // The text is copied out before the page reference is dropped, so the page is still alive when
    // it is read.
    text = h.PageText(page);
    h.Pages().PageDec(page);
    return result;
  }
  bool ReadLine(int32_t handle, std::string& line) { return Read(kReadLine, h.Args().Int(handle), line); }

  // Declared before the harness, so the folder exists before the harness is built.
  testsupport::CTempSaveFolder m_folder;  // also the game folder: relative paths land here
  hllharness::CHLLHarness h;
};

// A lone line feed becomes a CR LF pair, an existing pair stays one pair even when its CR and LF
// arrive in separate writes, and a 0x0A that follows the lead byte 0x82 is part of that character
// and is not converted.
TEST_F(TextFile, WritingTurnsLineFeedsIntoPairsOnce) {
  const struct {
    std::vector<std::string> pieces;  // written one after another on one handle
    std::string file;
  } cases[] = {
      {{"a\nb"}, "a\r\nb"},   {{"a\r\nb"}, "a\r\nb"},           {{"a\r", "\nb"}, "a\r\nb"}, {{"\n\n"}, "\r\n\r\n"},
      {{"\r\r\n"}, "\r\r\n"}, {{"\x82\x0a", "x"}, "\x82\x0ax"},  // a trail byte 0x0A stays alone
      {{"\x82"}, "\x82"},                                        // a lead byte at the end
      {{"", "z"}, "z"},
  };
  for (const auto& c : cases) {
    // Every case reopens out.txt: the earlier handle was closed, so the id is 0 again, and opening
    // for writing empties the file.
    const int32_t handle = Open(kOpenToWrite, "out.txt");
    ASSERT_EQ(handle, 0);
    for (const std::string& piece : c.pieces)
      EXPECT_TRUE(Write(kWriteString, handle, piece));
    EXPECT_TRUE(Close(handle));
    EXPECT_EQ(m_folder.GetText("out.txt"), c.file);
  }
  // WriteLine converts the text and then adds a pair: "" gives "\r\n" and "a\n" gives "a\r\n\r\n",
  // together "\r\na\r\n\r\n".
  const int32_t handle = Open(kOpenToWrite, "lines.txt");
  EXPECT_TRUE(Write(kWriteLine, handle, ""));
  EXPECT_TRUE(Write(kWriteLine, handle, "a\n"));
  EXPECT_TRUE(Close(handle));
  EXPECT_EQ(m_folder.GetText("lines.txt"), "\r\na\r\n\r\n");

  // Write takes a path and the text in one call, converts line feeds as above, adds no line end
  // and reports 1.
  EXPECT_EQ(Call(kWrite, h.Args().String("whole.txt").String("x\ny")).GetValue(), 1);
  EXPECT_EQ(m_folder.GetText("whole.txt"), "x\r\ny");
}

TEST_F(TextFile, LinesDropCarriageReturnsAndEndAtLineFeeds) {
  // "a\rb" reads as "ab" because a lone CR is dropped rather than ending the line, the blank line
  // gives "", and "last" is returned though no line feed follows it.
  m_folder.PutText("in.txt", std::string("x\r\ny\na\rb\n\nlast"));
  const int32_t handle = Open(kOpenToRead, "in.txt");
  ASSERT_EQ(handle, 0);
  std::vector<std::string> lines;
  std::string line;
  while (!IsEOF(handle)) {
    ASSERT_TRUE(ReadLine(handle, line));
    lines.push_back(line);
  }
  EXPECT_EQ(lines, (std::vector<std::string>{"x", "y", "ab", "", "last"}));
  // Once the handle is at its end, ReadLine still succeeds and gives an empty line.
  EXPECT_TRUE(ReadLine(handle, line)) << "past the end: an empty line";
  EXPECT_EQ(line, "");

  // The whole file from the first byte, after some line reads.
  ASSERT_TRUE(Read(kReadAll, h.Args().Int(handle), line));
  // ReadAll starts from the first byte whatever the line position, keeps the CRs as stored, and
  // leaves the handle at its end.
  EXPECT_EQ(line, std::string("x\r\ny\na\rb\n\nlast"));
  EXPECT_TRUE(IsEOF(handle));
  EXPECT_TRUE(Close(handle));
}

TEST_F(TextFile, LongFilesReadLineByLineAcrossTheReadAhead) {
  std::string text;
  std::vector<std::string> expected;
  // Line i is i%17 copies of a letter followed by i, ending in CR LF for odd i and LF for even i;
  // for example i=3 gives "ddd3\r\n". The 3000 lines together are long enough that line reads have
  // to cross the read-ahead.
  for (int i = 0; i < 3000; ++i) {
    expected.push_back(std::string(size_t(i % 17), 'a' + char(i % 26)) + std::to_string(i));
    text += expected.back() + (i % 2 ? "\r\n" : "\n");
  }
  m_folder.PutText("long.txt", text);
  const int32_t handle = Open(kOpenToRead, "long.txt");
  std::vector<std::string> lines;
  std::string line;
  // The loop stops at the end of the file or at the first failed read, so a read failure ends the
  // test with a short list instead of looping.
  while (!IsEOF(handle) && ReadLine(handle, line))
    lines.push_back(line);
  EXPECT_EQ(lines, expected);
}

TEST_F(TextFile, WholeFilesAndTextsEndAtTheirFirstZero) {
  // Read stops at the first zero byte, so "ab\0cd\nef" gives "ab" and the rest of the file, line
  // feed included, is ignored.
  m_folder.PutText("zero.txt", std::string("ab\0cd\nef", 8));
  std::string text;
  EXPECT_TRUE(Read(kRead, h.Args().String("zero.txt"), text));
  EXPECT_EQ(text, "ab");
  m_folder.PutText("empty.txt", "");
  EXPECT_TRUE(Read(kRead, h.Args().String("empty.txt"), text));
  EXPECT_EQ(text, "");
  // An empty file opens at its end at once, yet ReadLine on it still succeeds with "".
  const int32_t empty = Open(kOpenToRead, "empty.txt");
  EXPECT_TRUE(IsEOF(empty));
  EXPECT_TRUE(ReadLine(empty, text));
  EXPECT_EQ(text, "");
  EXPECT_FALSE(Read(kRead, h.Args().String("missing.txt"), text));
  EXPECT_EQ(text, "before");
  EXPECT_EQ(Open(kOpenToRead, "missing.txt"), -1);
}

// Reader and writer take 0 and 1, the lowest free ids in order; each call checks the handle's
// kind, and an unknown or closed id fails.
TEST_F(TextFile, HandlesAreTheLowestFreeIdsAndKnowTheirKind) {
  m_folder.PutText("r.txt", "r");
  const int32_t reader = Open(kOpenToRead, "r.txt");
  const int32_t writer = Open(kOpenToWrite, "w.txt");
  EXPECT_EQ(reader, 0);
  EXPECT_EQ(writer, 1);
  std::string text;
  EXPECT_FALSE(Write(kWriteString, reader, "x")) << "a reader's handle";
  EXPECT_FALSE(Read(kReadAll, h.Args().Int(writer), text)) << "a writer's handle";
  EXPECT_FALSE(IsEOF(writer));
  EXPECT_FALSE(IsEOF(77));
  EXPECT_FALSE(Close(77));
  EXPECT_TRUE(Close(reader));
  EXPECT_FALSE(Close(reader)) << "closed already";
  EXPECT_EQ(Open(kOpenToWrite, "w2.txt"), 0) << "the closed handle is handed out again";
}

// Writes go straight to the file: a script reads back what it wrote while
// the handle is open.  A path open for writing cannot be opened for writing
// again, under a handle or in one call, until it is closed; reading it is
// allowed.
TEST_F(TextFile, WritesReachTheFileAtOnceAndAPathHasOneWriter) {
  m_folder.PutText("log.txt", "old text");
  const int32_t handle = Open(kOpenToWrite, "log.txt");
  ASSERT_EQ(handle, 0);
  // Opening for writing truncates the file at once, before anything is written.
  EXPECT_EQ(m_folder.GetText("log.txt"), "") << "opened for writing: emptied";
  EXPECT_TRUE(Write(kWriteLine, handle, "first"));
  EXPECT_EQ(m_folder.GetText("log.txt"), "first\r\n");
  size_t entries = 0;
  // Counting every entry in the folder shows that log.txt is the only file in it.
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(m_folder.HostPath()))
    ++entries;
  EXPECT_EQ(entries, 1u) << "no temporary file beside it, so a kill leaves none";
  std::string text;
  EXPECT_TRUE(Read(kRead, h.Args().String("log.txt"), text));
  EXPECT_EQ(text, "first\r\n");

  {
    // Captures the debug lines so that each refusal below can be checked for its message.
    CDebugOutputCapture output;
    EXPECT_EQ(Open(kOpenToWrite, "log.txt"), -1);
    // The path check ignores letter case, so "LOG.TXT" names the open file and is refused as well.
    EXPECT_EQ(Open(kOpenToWrite, "LOG.TXT"), -1) << "the same file under another spelling";
    EXPECT_FALSE(Call(kWrite, h.Args().String("log.txt").String("other")).GetValue());
    const auto line = [](const char* name) {
      return SJIS("ファイル【 ") + name + SJIS(" 】に書き込めません：ほかの書き込みが開いています");
    };
    EXPECT_EQ(output.Lines(), (std::vector<std::string>{line("log.txt"), line("LOG.TXT"), line("log.txt")}))
        << "each refusal says why";
  }
  EXPECT_TRUE(Write(kWriteLine, handle, "second"));
  EXPECT_EQ(m_folder.GetText("log.txt"), "first\r\nsecond\r\n") << "the refused writers took nothing away";

  EXPECT_TRUE(Close(handle));
  // Once the only writer is closed, the one-call Write may replace the whole content.
  EXPECT_TRUE(Call(kWrite, h.Args().String("log.txt").String("other")).GetValue());
  EXPECT_EQ(m_folder.GetText("log.txt"), "other");
  const int32_t again = Open(kOpenToWrite, "log.txt");
  EXPECT_EQ(again, 0);
  EXPECT_TRUE(Close(again));
}

TEST_F(TextFile, ARestartClosesAndKeepsWhatWasWritten) {
  const int32_t handle = Open(kOpenToWrite, "pending.txt");
  EXPECT_TRUE(Write(kWriteString, handle, "kept\n"));
  // Creating the component again with a handle still open keeps the written text on disk, turns
  // the old handle invalid and hands out id 0 again.
  ASSERT_TRUE(textfile::CreateComponent());
  EXPECT_EQ(m_folder.GetText("pending.txt"), "kept\r\n");
  EXPECT_FALSE(Write(kWriteString, handle, "x"));
  EXPECT_EQ(Open(kOpenToWrite, "next.txt"), 0);
}

// A refused name writes nothing and one debug line that says what was
// refused and why: a folder that does not exist (inside the game folder), a
// place outside, a link, a file with more than one hard link.
TEST_F(TextFile, ARefusalSaysWhatItRefusedAndWhy) {
  testsupport::CTempFolder outside;
  outside.PutText("victim.txt", "kept");
  m_folder.MakeFolder("sub");
  // Both links point at a file outside, so a write through either would change victim.txt; the
  // checks after the loop confirm it still reads "kept".
  std::filesystem::create_symlink(outside.At("victim.txt"), m_folder.At("link.txt"));
  std::filesystem::create_hard_link(outside.At("victim.txt"), m_folder.At("hard.txt"));
  const auto sjis = [](const std::string& utf8) {
    std::string out;
    common::UTF8ToSJIS(out, utf8);
    return out;
  };
  const struct {
    std::string path;
    std::string reason;
  } cases[] = {
      {"sub\\new\\deep.txt", "フォルダが存在しません"},
      {outside.EngineAt("new.txt"), "ゲームフォルダとセーブフォルダの外にあります"},
      {"link.txt", "シンボリックリンクです"},
      {"hard.txt", "ハードリンクが複数あるファイルです"},
  };
  for (const auto& c : cases) {
    CDebugOutputCapture output;
    EXPECT_EQ(Open(kOpenToWrite, c.path), -1) << c.path;
    EXPECT_FALSE(Call(kWrite, h.Args().String(c.path).String("x")).GetValue()) << c.path;
    // The message is the Shift-JIS form of the path set between the brackets, followed by the
    // reason; each case produces it twice, once from OpenToWrite and once from Write.
    const std::string line = sjis("ファイル【 ") + c.path + sjis(" 】に書き込めません：" + c.reason);
    EXPECT_EQ(output.Lines(), (std::vector<std::string>{line, line})) << c.path;
  }
  EXPECT_EQ(outside.GetText("victim.txt"), "kept");
  EXPECT_FALSE(outside.Exists("new.txt"));
  EXPECT_FALSE(m_folder.Exists("sub/new"));
}

// Writes stay inside the game folder and the save root: names that lead
// out of them, by "..", a root, a drive letter or a symbolic link, are
// refused and write nothing; names that stay inside, however spelt, write.
TEST(TextFileConfinement, WritesStayInsideTheGameFolderAndTheSaveRoot) {
  // Without the fixture, this test creates the component itself and swaps in its own game folder,
  // save root and save folder, putting the saved values back at the end.
  ASSERT_TRUE(textfile::CreateComponent());
  testsupport::CTempFolder top;
  top.MakeFolder("game/SaveData");
  top.MakeFolder("root");
  top.MakeFolder("outside");
  top.PutText("outside/victim.txt", "kept");
  std::filesystem::create_symlink(top.At("outside/victim.txt"), top.At("game/SaveData/u.txt"));
  std::filesystem::create_symlink(top.At("outside"), top.At("game/away"));
  const std::string savedGame = globals::GameFolder();
  const std::string savedRoot = globals::SaveRoot();
  const std::string savedSave = globals::SaveFolder();
  globals::GameFolder() = top.EngineAt("game");
  // The save root and save folder end in a backslash, while the game folder does not.
  globals::SaveRoot() = top.EngineAt("root") + "\\";
  globals::SaveFolder() = top.EngineAt("game/SaveData") + "\\";
  hllharness::CHLLHarness h;
  const auto write = [&h](const std::string& path) {
    std::vector<CHLLArg> args = h.Args().String(path).String("text").Build();
    return h.Call(textfile::TextFileDispatcher, kWrite, args).GetValue() != 0;
  };
  const auto open = [&h](const std::string& path) {
    std::vector<CHLLArg> args = h.Args().String(path).Build();
    return h.Call(textfile::TextFileDispatcher, kOpenToWrite, args).GetValue();
  };
  // Each name is tried with both Write and OpenToWrite, and each must fail.
  const std::string refused[] = {
      "..\\x.txt",
      "SaveData\\..\\..\\x.txt",
      "..\\outside\\victim.txt",
      top.EngineAt("outside/victim.txt"),
      "C:\\tazre-textfile-confinement.txt",
      "\\tazre-textfile-confinement.txt",
      "SaveData\\u.txt",        // a link to a file elsewhere
      "away\\victim.txt",       // a folder link leading out
      "away\\new.txt",
  };
  for (const std::string& path : refused) {
    EXPECT_FALSE(write(path)) << path;
    EXPECT_EQ(open(path), -1) << path;
  }
  EXPECT_EQ(top.GetText("outside/victim.txt"), "kept");
  EXPECT_FALSE(top.Exists("x.txt"));
  EXPECT_FALSE(top.Exists("outside/new.txt"));
  // The root-relative name is checked on the host's root, where a write would have landed had it
  // been allowed.
  EXPECT_FALSE(std::filesystem::exists("/tazre-textfile-confinement.txt"));

  // "SaveData\\..\\c.txt" is normalised and lands in the game folder itself, and absolute names
  // are allowed when they fall inside the game folder or the save root.
  const struct {
    std::string path;
    std::string file;  // where it lands, below the top folder
  } allowed[] = {
      {"a.txt", "game/a.txt"},
      {"SaveData\\b.txt", "game/SaveData/b.txt"},
      {"SaveData\\..\\c.txt", "game/c.txt"},
      {top.EngineAt("game/d.txt"), "game/d.txt"},
      {top.EngineAt("root/e.txt"), "root/e.txt"},
  };
  for (const auto& c : allowed) {
    EXPECT_TRUE(write(c.path)) << c.path;
    EXPECT_EQ(top.GetText(c.file), "text") << c.path;
  }
  globals::GameFolder() = savedGame;
  globals::SaveRoot() = savedRoot;
  globals::SaveFolder() = savedSave;
  textfile::DestroyComponent();
}

}  // namespace

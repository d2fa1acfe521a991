// The archive factory: readers by number, the game folder's archives, and
// the global factory's lifetime.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "base/debugoutput.h"
#include "base/interfaceptr.h"
#include "media/archive/afafactory.h"
#include "tests/media/archive/archivefixture.h"
#include "tests/support/afawriter.h"
#include "tests/support/fakevmhost.h"

namespace {

using afafactory::CAFAFactory;
using afawriter::CAFAWriter;
using archivetest::Listed;
using archivetest::Take;
using Names = std::vector<std::string>;

class Factory : public archivetest::CArchiveFolder {
protected:
  common::CInterfacePtr<CAFAFactory> m_factory = common::AdoptInterface(new CAFAFactory);
};

// Exists looks for the archive file of the name regardless of case, and swaps any given extension
// for ".afa", so "Foo.dat" and "foo.AFA" both find Foo.afa. A folder named like an archive does
// not count, and an empty or null name gives false.
TEST_F(Factory, ExistsTestsTheArchiveFileOfTheName) {
  Put("Foo.afa", CAFAWriter().Add("x", "1"));
  m_folder.MakeFolder("Dir.afa");
  const struct {
    const char* name;
    bool exists;
  } cases[] = {{"Foo", true}, {"Foo.dat", true}, {"foo.AFA", true}, {"Dir", false}, {"Missing", false}, {"", false}};
  for (const auto& c : cases)
    EXPECT_EQ(m_factory->Exists(c.name), c.exists) << c.name;
  EXPECT_FALSE(m_factory->Exists(nullptr));
}

// The second Open under number 9 with the same path succeeds without reading the file again: the
// listing still holds only "x", although the file now holds "y". A failed open yields exactly one
// debug line, which comes from the reader.
TEST_F(Factory, OpeningTheSamePathTwiceReadsTheFileOnce) {
  Put("data.afa", CAFAWriter().Add("x", "1"));
  ASSERT_TRUE(m_factory->Open(9, "data.afa"));
  Put("data.afa", CAFAWriter().Add("y", "2"));
  EXPECT_TRUE(m_factory->Open(9, "data.afa"));
  EXPECT_EQ(Listed(*m_factory->GetFile(9)), (Names{"x"}));
  CDebugOutputCapture capture;
  EXPECT_FALSE(m_factory->Open(9, "missing"));
  EXPECT_EQ(capture.Lines().size(), 1u) << "the reader reports; the factory adds nothing";
}

// GetFile on a number nothing was opened under creates an empty reader and hands back that same
// pointer on later calls. A different number, even -1, gets its own reader. A later Open fills the
// reader already handed out rather than replacing it.
TEST_F(Factory, AnUnknownNumberGetsAnEmptyReaderThatStays) {
  IAFAFile* file = m_factory->GetFile(42);
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(file->GetEntryCount(), 0);
  EXPECT_EQ(m_factory->GetFile(42), file);
  EXPECT_NE(m_factory->GetFile(-1), file);
  Put("late.afa", CAFAWriter().Add("x", "1"));
  ASSERT_TRUE(m_factory->Open(42, "late"));
  EXPECT_EQ(file->GetEntryCount(), 1) << "opening adds to the reader already handed out";
}

// held keeps its own reference to the reader. That reader therefore still reads "kept" after a
// second CreateFactory has replaced the global factory and DestroyFactory has cleared it. The
// replacing factory starts with an empty reader under number 2.
TEST_F(Factory, ReadersOutliveTheGlobalFactory) {
  Put("data.afa", CAFAWriter(3).Add("x", "kept"));
  ASSERT_TRUE(afafactory::CreateFactory());
  ASSERT_NE(afafactory::GetAFAFactory(), nullptr);
  ASSERT_TRUE(afafactory::GetAFAFactory()->Open(2, "data"));
  common::CInterfacePtr<IAFAFile> held(afafactory::GetAFAFactory()->GetFile(2));
  ASSERT_TRUE(afafactory::CreateFactory()) << "a second start replaces the factory";
  EXPECT_EQ(afafactory::GetAFAFactory()->GetFile(2)->GetEntryCount(), 0);
  afafactory::DestroyFactory();
  EXPECT_EQ(afafactory::GetAFAFactory(), nullptr);
  EXPECT_EQ(Take(held->ReadAll("x")), "kept");
}

// ---------------------------------------------------------------------------
// The game folder's archives, named from the "CodeName" setting.

class GameFolderArchives : public testing::Test {
protected:
  // With the code name "game.ain", archives are looked for as "game" plus the suffix. TearDown
  // destroys the global factory, so each test begins with a fresh one.
  void SetUp() override {
    host.SetCodeName("game.ain");
    ASSERT_TRUE(afafactory::CreateFactory());
  }
  void TearDown() override { afafactory::DestroyFactory(); }
  void Put(const std::string& name, const CAFAWriter& writer) {
    ASSERT_TRUE(writer.WriteFile((host.GameFolder() / name).string()));
  }

  fakevmhost::CFakeVMHost host;  // the game folder while it lives
};

// The returned reader is the one the global factory holds under kAFANumberCG. Entry lookup ignores
// case and extension, so "EV001" finds "ev001.qnt".
TEST_F(GameFolderArchives, OpensTheCodeNamedFileUnderItsNumber) {
  Put("gameCG.afa", CAFAWriter(3).Add("ev001.qnt", "cg"));
  common::CInterfacePtr<IAFAFile> cg = afafactory::OpenGameFolderArchive(&host, kAFANumberCG, "CG.afa");
  ASSERT_TRUE(cg);
  EXPECT_EQ(Take(cg->ReadAll("EV001")), "cg");
  EXPECT_EQ(cg.Get(), afafactory::GetAFAFactory()->GetFile(kAFANumberCG));
}

// Opening a second archive under the same number adds its entries to the first. The listing keeps
// the order in which the entries were added, and "/" matches "\". When a name is in both archives
// ("se\click"), the entry added first wins and the name appears once, so FindPrefix counts 1.
TEST_F(GameFolderArchives, SoundAndVoiceMergeUnderOneNumber) {
  Put("gameSound.afa", CAFAWriter(2).Add("bgm\\01.ogg", "music").Add("se\\click.wav", "click"));
  Put("gameVoice.afa", CAFAWriter(3).Add("v\\0001.ogg", "hello").Add("se\\click.ogg", "other"));
  ASSERT_TRUE(afafactory::OpenGameFolderArchive(&host, kAFANumberSound, "Sound.afa"));
  common::CInterfacePtr<IAFAFile> sound = afafactory::OpenGameFolderArchive(&host, kAFANumberSound, "Voice.afa");
  ASSERT_TRUE(sound);
  EXPECT_EQ(Listed(*sound.Get()), (Names{"bgm\\01", "se\\click", "v\\0001"}));
  EXPECT_EQ(Take(sound->ReadAll("v/0001")), "hello");
  EXPECT_EQ(Take(sound->ReadAll("se/click")), "click") << "the sound archive was added first";
  EXPECT_EQ(sound->FindPrefix("se\\"), 1);
}

// A missing file still gives a reader, with no entries. A file cut to 30 bytes gives no reader and
// one debug line.
TEST_F(GameFolderArchives, MissingFilesGiveEmptyReadersAndDamagedOnesNone) {
  common::CInterfacePtr<IAFAFile> missing = afafactory::OpenGameFolderArchive(&host, kAFANumber3D, "3D.afa");
  ASSERT_TRUE(missing);
  EXPECT_EQ(missing->GetEntryCount(), 0);

  afawriter::Bytes damaged = CAFAWriter(2).Add("x", "1").Build();
  damaged.resize(30);
  std::ofstream((host.GameFolder() / "gameFlat.afa").string(), std::ios::binary)
      .write(reinterpret_cast<const char*>(damaged.data()), std::streamsize(damaged.size()));
  CDebugOutputCapture capture;
  EXPECT_FALSE(afafactory::OpenGameFolderArchive(&host, kAFANumberFlat, "Flat.afa"));
  EXPECT_EQ(capture.Lines().size(), 1u);
}

// The existing file is never opened in three cases: a null host, a host that lacks the
// "IQeb40Ini2" interface, or no global factory.
TEST_F(GameFolderArchives, NothingWithoutFactoryMainSystemOrSettings) {
  Put("gameCG.afa", CAFAWriter().Add("x", "1"));
  EXPECT_FALSE(afafactory::OpenGameFolderArchive(nullptr, kAFANumberCG, "CG.afa"));
  host.missing = {"IQeb40Ini2"};
  EXPECT_FALSE(afafactory::OpenGameFolderArchive(&host, kAFANumberCG, "CG.afa"));
  host.missing.clear();
  afafactory::DestroyFactory();
  EXPECT_FALSE(afafactory::OpenGameFolderArchive(&host, kAFANumberCG, "CG.afa"));
}

// Only the text after the last dot is dropped ("my.game.ain" keeps "my.game"). A name without a
// dot is used whole, and the suffix is then appended.
TEST(GameArchivePath, TheCodeNameLosesItsExtension) {
  EXPECT_EQ(afafactory::MakeGameArchivePath("code.ain", "CG.afa"), "codeCG.afa");
  EXPECT_EQ(afafactory::MakeGameArchivePath("my.game.ain", "SF.afa"), "my.gameSF.afa");
  EXPECT_EQ(afafactory::MakeGameArchivePath("noext", "3D.afa"), "noext3D.afa");
}

}  // namespace

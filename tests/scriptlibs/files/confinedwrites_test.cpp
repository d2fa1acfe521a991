// Every writer and deleter a script or game data reaches, run against one
// set of names: names inside the places scripts write (however spelt) work;
// names that lead out (by "..", a root, a drive letter, a link as a folder on
// the way, a folder swapped for a link after the check) are refused, and
// nothing outside is written or deleted.  A last name that is a link or a
// file with other hard links is replaced by the writers that write a new
// file and removed as a name by the deleter, the other name keeping its
// bytes; the writers that write in place refuse it.  Every refusal says so.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "base/debugoutput.h"
#include "base/globals/globals.h"
#include "base/sjis.h"
#include "base/workerqueue.h"
#include "devtools/pluginhost/qvlog.h"
#include "exdata/exwriter.h"
#include "graphics/sprites/spriteengine.h"
#include "platform/files.h"
#include "scene3d/model/skeleton.h"
#include "scene3d/scene/sceneinstance.h"
#include "scriptlibs/files/textfile.h"
#include "scriptlibs/files/vsfile.h"
#include "scriptlibs/stores/fileoperation.h"
#include "system/mainwindow/screenshot.h"
#include "tests/support/fakemainsystem.h"
#include "tests/support/framesource.h"
#include "tests/support/hllharness.h"
#include "tests/support/tempfolder.h"
#include "tests/support/testsurface.h"

namespace {

namespace fs = std::filesystem;
using qeb43vm::CHLLArg;

// Below the top folder: the game folder, the folder every name is relative
// to (the loose 3D data folder, where bone files go, and the save folder),
// the save root, what the copies read, and what no call may change.
constexpr char kWork[] = "game/DebugData/01_First/3D";
constexpr char kWorkFromGame[] = "DebugData\\01_First\\3D\\";
constexpr char kUp[] = "..\\..\\..\\..\\";  // from the work folder to the top

// A file writer writes a new file and renames it over the name; an in-place
// writer writes through the name.
enum class EKind { kFileWriter, kInPlaceWriter, kFileDeleter, kFolderMaker, kFolderDeleter, kFolderCopier };

struct SWriter {
  const char* name;
  EKind kind;
  // Takes names of a folder of its own (a save-folder name, a model path):
  // ".." steps, roots and drive letters are refused by its own rule first,
  // with the refusal's line when tellsOwnRule is set.
  bool plainNamesOnly;
  std::function<bool(const std::string& name)> call;
  bool tellsOwnRule = true;
};

enum class EOutcome {
  kDone,     // written, made or deleted inside, and no line
  kRefused,  // false with a refusal's line, and what was there stays
  kSwapped,  // the folder was checked and then swapped for a link
  kNothing,  // true with nothing to do (a folder deleter given a file)
};

struct SCase {
  const char* name;
  std::string file;    // the name given to writers and deleters of files; empty: no case for them
  std::string folder;  // the name given to makers, deleters and copiers of folders; empty: likewise
  EOutcome outcome;
  bool plain = true;  // a name a folder-relative writer takes
  // Inside: where the file or folder is, below the top folder.
  std::string fileHost = "";
  std::string folderHost = "";
  // The outcomes of the kinds for which it differs.
  std::map<EKind, EOutcome> outcomeOf = {};
  // What the file's name holds before the call, laid by Lay() (a link's or
  // a hard link's bytes); empty: the test puts "old" there.
  std::string before = "";

  EOutcome For(EKind kind) const {
    const auto found = outcomeOf.find(kind);
    return found == outcomeOf.end() ? outcome : found->second;
  }
};

class ConfinedWrites : public testing::Test {
protected:
  void SetUp() override {
    m_savedGame = globals::GameFolder();
    m_savedRoot = globals::SaveRoot();
    m_savedSave = globals::SaveFolder();
    globals::GameFolder() = m_top.EngineAt("game");
    globals::SaveRoot() = m_top.EngineAt("root") + "\\";
    globals::SaveFolder() = m_top.EngineAt(kWork) + "\\";
  }
  void TearDown() override {
    platform::SetConfinedFolderCheckedHook(nullptr);
    globals::GameFolder() = m_savedGame;
    globals::SaveRoot() = m_savedRoot;
    globals::SaveFolder() = m_savedSave;
  }

  std::string Work(const std::string& relative) const { return std::string(kWork) + "/" + relative; }

  // The places of one call, made afresh.
  void Lay() {
    for (const char* folder : {"game", "root", "outside", "source"})
      fs::remove_all(m_top.At(folder));
    m_top.PutText("outside/victim.bone", "outside");
    m_top.PutText("outside/hardvictim.bone", "shared");
    m_top.PutText("outside/dir/kept.bone", "kept");
    m_top.PutText("source/source.bone", "copied");
    m_top.PutText("source/folder/f.bone", "copied");
    m_top.PutText("source/folder/sub/g.bone", "copied");
    m_top.MakeFolder("root");
    m_top.PutText(Work("sub/b.bone"), "old");
    m_top.PutText(Work("swap/victim.bone"), "inside");
    m_top.PutText(Work("swap/dir/in.bone"), "inside");
    m_top.PutText(Work("folder.bone/in.bone"), "inside");
    fs::create_symlink(m_top.At("outside/victim.bone"), m_top.At(Work("filelink.bone")));
    fs::create_directory_symlink(m_top.At("outside/dir"), m_top.At(Work("dirlink")));
    fs::create_directory_symlink(m_top.At("outside"), m_top.At(Work("away")));
    fs::create_hard_link(m_top.At("outside/hardvictim.bone"), m_top.At(Work("hard.bone")));
    // The first check of the folder "swap" is followed by its swap for a
    // link leading out.
    const std::string swap = fs::canonical(m_top.At(Work("swap"))).string();
    m_swapped = false;
    platform::SetConfinedFolderCheckedHook([this, swap](const std::string& folder) {
      if (m_swapped || folder != swap)
        return;
      m_swapped = true;
      fs::rename(swap, swap + ".moved");
      fs::create_directory_symlink(m_top.At("outside"), swap);
    });
  }

  // What an entry below the top folder is and holds.
  std::string State(const std::string& host) const {
    const fs::path path = m_top.At(host);
    if (fs::is_symlink(path))
      return "<link>";
    if (fs::is_directory(path))
      return "<folder>";
    if (!fs::exists(path))
      return "<missing>";
    return m_top.GetText(host) + (fs::hard_link_count(path) > 1 ? " <linked>" : "");
  }

  // Every entry below the outside folder with its bytes.
  std::map<std::string, std::string> Outside() const {
    std::map<std::string, std::string> entries;
    for (const auto& entry : fs::recursive_directory_iterator(m_top.At("outside"))) {
      const std::string relative = fs::relative(entry.path(), m_top.At("outside")).string();
      entries[relative] = entry.is_directory() ? "<folder>" : m_top.GetText("outside/" + relative);
    }
    return entries;
  }

  // A name relative to the work folder as a path relative to the game folder.
  static std::string FromGame(const std::string& name) {
    const bool rooted = !name.empty() && (name[0] == '\\' || (name.size() > 1 && name[1] == ':'));
    return rooted ? name : kWorkFromGame + name;
  }

  std::vector<SWriter> Writers() {
    const auto textFile = [this](int function, const std::string& path) {
      std::vector<CHLLArg> args = m_h.Args().String(path).String("text").Build();
      return m_h.Call(textfile::TextFileDispatcher, function, args).GetValue();
    };
    const auto fileOperation = [this](int function, const std::vector<std::string>& paths) {
      auto builder = m_h.Args();
      for (const std::string& path : paths)
        builder.String(path);
      std::vector<CHLLArg> args = builder.Build();
      return m_h.Call(FileOperationDispatcher, function, args).GetValue() != 0;
    };
    const std::string source = m_top.EngineAt("source/source.bone");
    const std::string sourceFolder = m_top.EngineAt("source/folder");
    return {
        {"TextFile.Write", EKind::kInPlaceWriter, false,
         [=](const std::string& name) { return textFile(1, FromGame(name)) != 0; }},
        {"TextFile.OpenToWrite", EKind::kInPlaceWriter, false,
         [=, this](const std::string& name) {
           std::vector<CHLLArg> open = m_h.Args().String(FromGame(name)).Build();
           const int32_t handle = m_h.Call(textfile::TextFileDispatcher, 2, open).GetValue();
           if (handle < 0)
             return false;
           std::vector<CHLLArg> write = m_h.Args().Int(handle).String("text").Build();
           std::vector<CHLLArg> close = m_h.Args().Int(handle).Build();
           const bool written = m_h.Call(textfile::TextFileDispatcher, 3, write).GetValue() != 0;
           return m_h.Call(textfile::TextFileDispatcher, 0, close).GetValue() != 0 && written;
         }},
        // One component for every case: a refusal must not keep it from
        // storing the next file.
        {"VSFile", EKind::kFileWriter, true,
         [this](const std::string& name) {
           std::vector<CHLLArg> open = m_h.Args().String(name).Build();
           std::vector<CHLLArg> value = m_h.Args().Int(5).Build();
           std::vector<CHLLArg> none = m_h.Args().Build();
           bool stored = m_h.Call(vsfile::VSFileDispatcher, 0, open).GetValue() != 0;
           stored = m_h.Call(vsfile::VSFileDispatcher, 4, value).GetValue() != 0 && stored;
           stored = m_h.Call(vsfile::VSFileDispatcher, 2, none).GetValue() != 0 && stored;
           return stored;
         }},
        {"FileOperation.CopyFile", EKind::kFileWriter, false,
         [=](const std::string& name) {
           return fileOperation(2, {FromGame(name), source});
         }},
        {"FileOperation.DeleteFile", EKind::kFileDeleter, false,
         [=](const std::string& name) { return fileOperation(1, {FromGame(name)}); }},
        {"FileOperation.CreateFolder", EKind::kFolderMaker, false,
         [=](const std::string& name) { return fileOperation(9, {FromGame(name)}); }},
        {"FileOperation.DeleteFolder", EKind::kFolderDeleter, false,
         [=](const std::string& name) { return fileOperation(10, {FromGame(name)}); }},
        {"FileOperation.CopyFolder", EKind::kFolderCopier, false,
         [=](const std::string& name) {
           return fileOperation(3, {FromGame(name), sourceFolder});
         }},
        {"SystemService.SaveScreenBitmap", EKind::kFileWriter, false,
         [](const std::string& name) {
           testsupport::CPictureFrame frame(4, 4, std::vector<uint8_t>(4 * 4 * 4, 0x80));
           return mainwindow::SaveScreenshot(frame, FromGame(name), 0, 0, 4, 4);
         }},
        {"EXWriter.SaveFile", EKind::kFileWriter, false,
         [this](const std::string& name) {
           std::vector<CHLLArg> none = m_h.Args().Build();
           const int32_t set = m_h.Call(exwriter::EXWriterDispatcher, 0, none).GetValue();
           std::vector<CHLLArg> value = m_h.Args().Int(set).String("value").Int(1).Build();
           std::vector<CHLLArg> save = m_h.Args().Int(set).String(FromGame(name)).Build();
           m_h.Call(exwriter::EXWriterDispatcher, 9, value);
           const bool saved = m_h.Call(exwriter::EXWriterDispatcher, 3, save).GetValue() != 0;
           exwriter::ClearFactories();
           return saved;
         }},
        {"PartsEngine thumbnail", EKind::kFileWriter, false,
         [](const std::string& name) {
           common::CInterfacePtr<testsupport::CTestSurface> picture(new testsupport::CTestSurface(4, 4),
                                                                    common::AdoptRef);
           return chipmunk::SaveSurfaceAsQNT(FromGame(name), picture.Get());
         }},
        {"SealEngine.SaveLightParamFile", EKind::kFileWriter, false,
         [](const std::string& name) {
           thread::CWorkerQueue queue;
           sealengine::CDetectMapManager maps;
           sealengine::CInstanceList list{&queue};
           sealengine::CInstance& light = *list.GetInstance(list.CreateInstance(&maps));
           light.SetKind(sealengine::CInstance::kLight);
           return light.SaveLightParamFile(FromGame(name));
         }},
        {"SealEngine.SaveBoneFile", EKind::kFileWriter, true,
         [](const std::string& name) {
           sealengine::CSkeleton skeleton;
           const sealengine::SSkeletonModel model{{-1}, name};
           return skeleton.Create(&model, nullptr) && skeleton.SaveBoneFile();
         },
         false},
    };
  }

  std::vector<SCase> Cases() const {
    const std::string outsideFile = m_top.EngineAt("outside/victim.bone");
    const std::string outsideFolder = m_top.EngineAt("outside/dir");
    using enum EOutcome;
    // A last name standing for bytes elsewhere: a new file takes the name,
    // a deletion takes the name away, a write in place would go through.
    const std::map<EKind, EOutcome> sharedName = {
        {EKind::kFileWriter, kDone}, {EKind::kFileDeleter, kDone}, {EKind::kInPlaceWriter, kRefused}};
    const std::map<EKind, EOutcome> nothingToDelete = {{EKind::kFolderDeleter, kNothing}};
    return {
        {"a plain name", "a.bone", "made", kDone, true, Work("a.bone"), Work("made")},
        {"another letter case", "SUB\\B.BONE", "SUB\\INNER", kDone, true, Work("sub/b.bone"), Work("sub/INNER")},
        {"forward slashes", "sub/c.bone", "sub/deep", kDone, true, Work("sub/c.bone"), Work("sub/deep")},
        {"a Shift-JIS name", SJIS("日本.bone"), SJIS("フォルダ"), kDone, true, Work("日本.bone"), Work("フォルダ")},
        {"'..' staying inside", "sub\\..\\d.bone", "sub\\..\\made", kDone, false, Work("d.bone"), Work("made")},
        {"an absolute path inside", m_top.EngineAt(Work("e.bone")), m_top.EngineAt(Work("made")), kDone, false,
         Work("e.bone"), Work("made")},
        {"the save root", m_top.EngineAt("root/r.bone"), m_top.EngineAt("root/made"), kDone, false, "root/r.bone",
         "root/made"},
        {"'..' leading out", std::string(kUp) + "outside\\victim.bone", std::string(kUp) + "outside\\dir", kRefused,
         false},
        {"an absolute path", outsideFile, outsideFolder, kRefused, false},
        {"a drive letter", "C:" + outsideFile, "C:" + outsideFolder, kRefused, false},
        {"a link as the last name", "filelink.bone", "dirlink", kRefused, true, Work("filelink.bone"), Work("dirlink"),
         sharedName, "outside"},
        {"a link as a folder on the way", "away\\victim.bone", "away\\dir", kRefused},
        {"a folder swapped for a link after the check", "swap\\victim.bone", "swap\\dir", kSwapped},
        {"a hard link", "hard.bone", "", kRefused, true, Work("hard.bone"), "", sharedName, "shared"},
        // A folder where a file is meant, a file where a folder is: refused
        // with their lines (a folder deleter has nothing to delete).
        {"the other kind of entry", "folder.bone", "sub\\b.bone", kRefused, true, Work("folder.bone"),
         Work("sub/b.bone"), nothingToDelete},
    };
  }

  testsupport::CTempFolder m_top;
  hllharness::CHLLHarness m_h;
  bool m_swapped = false;
  std::string m_savedGame, m_savedRoot, m_savedSave;
};

TEST_F(ConfinedWrites, EveryWriterAndDeleterWritesInsideAndNothingOutside) {
  ASSERT_TRUE(textfile::CreateComponent());
  ASSERT_TRUE(vsfile::CreateComponent());
  const std::string refusal = SJIS("ません：");  // "…に書き込めません：", "…を削除できません："…
  for (const SWriter& writer : Writers()) {
    const bool ofFolders = writer.kind == EKind::kFolderMaker || writer.kind == EKind::kFolderDeleter ||
                           writer.kind == EKind::kFolderCopier;
    for (const SCase& c : Cases()) {
      const EOutcome outcome = c.For(writer.kind);
      if (outcome != EOutcome::kRefused && !c.plain && writer.plainNamesOnly)
        continue;  // no name of its folder
      const std::string name = ofFolders ? c.folder : c.file;
      if (name.empty())
        continue;
      SCOPED_TRACE(std::string(writer.name) + ", " + c.name);
      Lay();
      const std::string host = ofFolders ? c.folderHost : c.fileHost;
      if (outcome == EOutcome::kDone && writer.kind == EKind::kFolderDeleter)
        m_top.PutText(host + "/x.bone", "x");
      else if (outcome == EOutcome::kDone && !ofFolders && c.before.empty())
        m_top.PutText(host, "old");
      const std::string before = host.empty() ? std::string() : State(host);
      const std::map<std::string, std::string> outside = Outside();
      CDebugOutputCapture output;
      const bool done = writer.call(name);
      bool told = false;
      for (const std::string& line : output.Lines())
        told = told || line.find(refusal) != std::string::npos;

      EXPECT_EQ(Outside(), outside);
      switch (outcome) {
        case EOutcome::kSwapped:
          EXPECT_TRUE(m_swapped);  // the writer checked the folder and went on after its swap
          continue;
        case EOutcome::kRefused:
          EXPECT_FALSE(done);
          // A writer of names of its own refuses the others by its own rule.
          if (c.plain || !writer.plainNamesOnly || writer.tellsOwnRule)
            EXPECT_TRUE(told);
          if (!host.empty())
            EXPECT_EQ(State(host), before);
          continue;
        case EOutcome::kNothing:
          EXPECT_TRUE(done);
          EXPECT_FALSE(told);
          EXPECT_EQ(State(host), before);
          continue;
        case EOutcome::kDone:
          break;
      }
      EXPECT_TRUE(done);
      EXPECT_FALSE(told);
      switch (writer.kind) {
        case EKind::kFileWriter:
        case EKind::kInPlaceWriter:
          // A file of its own with new bytes: no link, no other name.
          EXPECT_TRUE(m_top.Exists(host));
          EXPECT_FALSE(fs::is_symlink(m_top.At(host)));
          EXPECT_EQ(fs::hard_link_count(m_top.At(host)), 1u);
          EXPECT_NE(m_top.GetText(host), c.before.empty() ? "old" : c.before);
          break;
        case EKind::kFileDeleter:
          EXPECT_FALSE(fs::exists(fs::symlink_status(m_top.At(host))));
          break;
        case EKind::kFolderDeleter:
          EXPECT_FALSE(m_top.Exists(host));
          break;
        case EKind::kFolderMaker:
          EXPECT_TRUE(fs::is_directory(m_top.At(host)));
          break;
        case EKind::kFolderCopier:
          EXPECT_EQ(m_top.GetText(host + "/sub/g.bone"), "copied");
          break;
      }
    }
  }
  vsfile::DestroyComponent();
  textfile::DestroyComponent();
}

// The log files scripts save ("OutputLog" SaveLog, and the logs with an
// auto-save name when the store goes) go to "LOG" under the save root, made
// when missing, under the same rule: a "LOG" folder that is a link is
// refused with a line (at the save and again at the auto-save) and nothing
// lands where it points, also when the folder is swapped for such a link
// after its check; a log file's name that is a link or a hard link is
// replaced and the other name keeps its bytes; a name with a folder part is
// refused with a line.
TEST_F(ConfinedWrites, LogFilesGoUnderTheSameRule) {
  testsupport::CFakeMainSystem system{testsupport::CFakeMainSystem::kWithSettings};
  system.paths.gameFolder = globals::SaveRoot();
  mainsystem::SetMainSystem(&system);
  const std::string logFolder = globals::SaveRoot() + "LOG";
  const auto line = [](const std::string& what, const char* reason) {
    return common::SJISFromUTF8Literal(what.c_str()) + common::SJISFromUTF8Literal(reason);
  };
  const struct {
    const char* name;
    std::function<void()> lay;
    std::string file;
    bool saved;
    std::string told;  // the line of the refusal, given at the save and again at the auto-save
    bool swaps = false;
  } cases[] = {
      {"a missing LOG folder", [] {}, "run.txt", true, ""},
      {"a LOG folder that is a link leading out",
       [this] { fs::create_directory_symlink(m_top.At("outside"), m_top.At("root/LOG")); }, "victim.bone", false,
       SJIS("フォルダ【 ") + logFolder + line(" 】を作成できません：", "シンボリックリンクです")},
      {"a LOG folder swapped for a link after its check",
       [this] {
         m_top.MakeFolder("root/LOG");
         const std::string log = fs::canonical(m_top.At("root/LOG")).string();
         platform::SetConfinedFolderCheckedHook([this, log](const std::string& folder) {
           if (m_swapped || folder != log)
             return;
           m_swapped = true;
           fs::rename(log, log + ".moved");
           fs::create_directory_symlink(m_top.At("outside"), log);
         });
       },
       "victim.bone", true, "", true},
      {"a log file that is a link",
       [this] {
         m_top.MakeFolder("root/LOG");
         fs::create_symlink(m_top.At("outside/victim.bone"), m_top.At("root/LOG/run.txt"));
       },
       "run.txt", true, ""},
      {"a log file with another hard link",
       [this] {
         m_top.MakeFolder("root/LOG");
         fs::create_hard_link(m_top.At("outside/hardvictim.bone"), m_top.At("root/LOG/run.txt"));
       },
       "run.txt", true, ""},
      {"a name with a folder part", [] {}, "..\\x.txt", false,
       SJIS("ファイル【 ..\\x.txt 】に書き込めません：LOGフォルダの中のファイル名ではありません")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Lay();
    platform::SetConfinedFolderCheckedHook(nullptr);
    c.lay();
    const std::map<std::string, std::string> outside = Outside();
    CDebugOutputCapture output;
    {
      common::CInterfacePtr<qvlogviewer::CQVLog> log(new qvlogviewer::CQVLog(), common::AdoptRef);
      const int32_t index = log->CreateLog("script");
      log->Write(index, "line\n");
      EXPECT_EQ(log->SaveToFile(index, c.file.c_str()), c.saved);
      platform::SetConfinedFolderCheckedHook(nullptr);
      if (!c.swaps)
        log->SetAutoSaveFile(index, c.file.c_str());
    }
    EXPECT_EQ(Outside(), outside);
    if (c.swaps) {
      EXPECT_TRUE(m_swapped);
      continue;
    }
    if (c.saved) {
      const std::string host = m_top.At("root/LOG/" + c.file);
      EXPECT_EQ(m_top.GetText("root/LOG/" + c.file), "line\r\n");
      EXPECT_FALSE(fs::is_symlink(host));
      EXPECT_EQ(fs::hard_link_count(host), 1u);
    }
    const std::vector<std::string> lines =
        c.told.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.told, c.told};
    EXPECT_EQ(output.Lines(), lines);
  }
  mainsystem::SetMainSystem(nullptr);
}

}  // namespace

// Every writer and deleter a script or game data reaches, run against one
// set of names: names inside the places scripts write (however spelt) work;
// names that lead out (by "..", a root, a drive letter, a link as the last
// name or as a folder on the way, a folder swapped for a link after the
// check, a hard link) are refused, and nothing outside is written or deleted.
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
#include "exdata/exwriter.h"
#include "graphics/sprites/spriteengine.h"
#include "platform/files.h"
#include "scene3d/model/skeleton.h"
#include "scene3d/scene/sceneinstance.h"
#include "scriptlibs/files/textfile.h"
#include "scriptlibs/files/vsfile.h"
#include "scriptlibs/stores/fileoperation.h"
#include "system/mainwindow/screenshot.h"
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

enum class EKind { kFileWriter, kFileDeleter, kFolderMaker, kFolderDeleter, kFolderCopier };

struct SWriter {
  const char* name;
  EKind kind;
  // Takes names of a folder of its own (a save-folder name, a model path):
  // ".." steps, roots and drive letters are refused by its own rule first.
  bool plainNamesOnly;
  std::function<bool(const std::string& name)> call;
};

struct SCase {
  const char* name;
  std::string file;    // the name given to writers and deleters of files
  std::string folder;  // the name given to makers, deleters and copiers of folders
  bool escape;
  bool plain = true;  // a name a folder-relative writer takes
  // Inside: where the file or folder is, below the top folder.
  std::string fileHost = "";
  std::string folderHost = "";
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
        {"TextFile.Write", EKind::kFileWriter, false,
         [=](const std::string& name) { return textFile(1, FromGame(name)) != 0; }},
        {"TextFile.OpenToWrite", EKind::kFileWriter, false,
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
        {"VSFile", EKind::kFileWriter, true,
         [this](const std::string& name) {
           vsfile::CreateComponent();
           std::vector<CHLLArg> open = m_h.Args().String(name).Build();
           std::vector<CHLLArg> value = m_h.Args().Int(5).Build();
           std::vector<CHLLArg> none = m_h.Args().Build();
           bool stored = m_h.Call(vsfile::VSFileDispatcher, 0, open).GetValue() != 0;
           stored = m_h.Call(vsfile::VSFileDispatcher, 4, value).GetValue() != 0 && stored;
           stored = m_h.Call(vsfile::VSFileDispatcher, 2, none).GetValue() != 0 && stored;
           vsfile::DestroyComponent();  // a refused file is tried once more here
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
           CFrame frame;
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
         }},
    };
  }

  // A fixed picture for the screenshot writer.
  class CFrame final : public mainwindow::IFrameSource {
  public:
    bool RenderFrame(mainwindow::SFrameImage& frame) override {
      frame.width = frame.height = 4;
      frame.pixels.assign(4 * 4 * 4, 0x80);
      return true;
    }
  };

  std::vector<SCase> Cases() const {
    const std::string outsideFile = m_top.EngineAt("outside/victim.bone");
    const std::string outsideFolder = m_top.EngineAt("outside/dir");
    return {
        {"a plain name", "a.bone", "made", false, true, Work("a.bone"), Work("made")},
        {"another letter case", "SUB\\B.BONE", "SUB\\INNER", false, true, Work("sub/b.bone"), Work("sub/INNER")},
        {"forward slashes", "sub/c.bone", "sub/deep", false, true, Work("sub/c.bone"), Work("sub/deep")},
        {"a Shift-JIS name", SJIS("日本.bone"), SJIS("フォルダ"), false, true, Work("日本.bone"), Work("フォルダ")},
        {"'..' staying inside", "sub\\..\\d.bone", "sub\\..\\made", false, false, Work("d.bone"), Work("made")},
        {"an absolute path inside", m_top.EngineAt(Work("e.bone")), m_top.EngineAt(Work("made")), false, false,
         Work("e.bone"), Work("made")},
        {"the save root", m_top.EngineAt("root/r.bone"), m_top.EngineAt("root/made"), false, false, "root/r.bone",
         "root/made"},
        {"'..' leading out", std::string(kUp) + "outside\\victim.bone", std::string(kUp) + "outside\\dir", true, false},
        {"an absolute path", outsideFile, outsideFolder, true, false},
        {"a drive letter", "C:" + outsideFile, "C:" + outsideFolder, true, false},
        {"a link as the last name", "filelink.bone", "dirlink", true},
        {"a link as a folder on the way", "away\\victim.bone", "away\\dir", true},
        {"a folder swapped for a link after the check", "swap\\victim.bone", "swap\\dir", true},
        {"a hard link", "hard.bone", "hard.bone", true},
    };
  }

  testsupport::CTempFolder m_top;
  hllharness::CHLLHarness m_h;
  bool m_swapped = false;
  std::string m_savedGame, m_savedRoot, m_savedSave;
};

TEST_F(ConfinedWrites, EveryWriterAndDeleterWritesInsideAndNothingOutside) {
  ASSERT_TRUE(textfile::CreateComponent());
  const std::string refusal = SJIS("ません：");  // "…に書き込めません：", "…を削除できません："…
  for (const SWriter& writer : Writers()) {
    const bool ofFolders = writer.kind == EKind::kFolderMaker || writer.kind == EKind::kFolderDeleter ||
                           writer.kind == EKind::kFolderCopier;
    for (const SCase& c : Cases()) {
      if (!c.escape && !c.plain && writer.plainNamesOnly)
        continue;  // no name of its folder
      SCOPED_TRACE(std::string(writer.name) + ", " + c.name);
      Lay();
      const std::string name = ofFolders ? c.folder : c.file;
      const std::string host = ofFolders ? c.folderHost : c.fileHost;
      if (!c.escape && writer.kind == EKind::kFolderDeleter)
        m_top.PutText(host + "/x.bone", "x");
      else if (!c.escape && !ofFolders)
        m_top.PutText(host, "old");
      const std::map<std::string, std::string> outside = Outside();
      CDebugOutputCapture output;
      const bool done = writer.call(name);
      bool told = false;
      for (const std::string& line : output.Lines())
        told = told || line.find(refusal) != std::string::npos;

      EXPECT_EQ(Outside(), outside);
      if (c.escape) {
        if (std::string(c.name).find("swapped") != std::string::npos) {
          EXPECT_TRUE(m_swapped);  // the writer checked the folder and went on after its swap
        } else {
          EXPECT_FALSE(done);
          // A writer of names of its own refuses the others by its own rule.
          if (c.plain || !writer.plainNamesOnly)
            EXPECT_TRUE(told);
        }
        continue;
      }
      EXPECT_TRUE(done);
      EXPECT_FALSE(told);
      switch (writer.kind) {
        case EKind::kFileWriter:
          EXPECT_TRUE(m_top.Exists(host));
          EXPECT_NE(m_top.GetText(host), "old");
          break;
        case EKind::kFileDeleter:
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
  textfile::DestroyComponent();
}

}  // namespace

// The tazrerun program end to end: game folder selection, the patch library,
// exit statuses, the single-instance refusal and plug-in loading.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>

#include "platform/instancelock.h"
#include "system/hostapi/singleinstance.h"
#include "tests/support/afawriter.h"
#include "tests/support/buildpaths.h"
#include "tests/support/debuggame.h"
#include "tests/support/gamefolder.h"
#include "tests/support/gameprocess.h"
#include "tests/support/largefiles.h"
#include "tests/support/programrun.h"
#include "tests/support/soundgame.h"
#include "tests/support/wavwriter.h"

namespace {

using testsupport::CGameFolder;

using SRunResult = testsupport::SProgramRun;
using testsupport::RunProgramIn;

class BootTest : public ::testing::Test {
protected:
  void SetUp() override {
    m_game.WriteStartIni("GameName = \"Boot Game\"\nBootName = \"" + m_bootName + "\"\n");
    m_game.WriteProgram();
  }
  SRunResult Run(const std::string& arguments = "-C=1", const std::string& environment = "") {
    return RunProgramIn(m_game.HostPath(), TAZRE_TAZRERUN, arguments, m_home.HostPath(), environment);
  }

  CGameFolder m_game;
  CGameFolder m_home;
  std::string m_bootName = CGameFolder::UniqueBootName("boot");
};

TEST_F(BootTest, NormalStartEndsWithZeroAndMakesTheSaveFolders) {
  const SRunResult result = Run();
  EXPECT_EQ(result.status, 0) << result.output;
  EXPECT_TRUE(std::filesystem::is_directory(m_home.HostPath() + "/TazreSoft/Boot Game/SaveData"));
  EXPECT_TRUE(std::filesystem::is_directory(m_home.HostPath() + "/TazreSoft/Boot Game/Screenshot"));
}

// A save or screenshot folder that is a symbolic link leading out of the
// save root would send every save elsewhere: the start fails, names it and
// says what works instead (the save root itself as the link), and nothing is
// written where the link points.  A link that stays inside the save root is
// a folder like any other, and a save root that is a link holds the saves
// where it leads.
TEST_F(BootTest, ASaveFolderLinkLeadingOutOfTheSaveRootEndsTheStart) {
  const std::string root = m_home.HostPath() + "/TazreSoft/Boot Game";
  CGameFolder elsewhere;
  for (const char* folder : {"SaveData", "Screenshot"}) {
    std::filesystem::remove_all(root);
    std::filesystem::create_directories(root);
    std::filesystem::create_directory_symlink(elsewhere.HostPath(), root + "/" + folder);
    const SRunResult result = Run();
    EXPECT_NE(result.status, 0) << folder;
    EXPECT_NE(result.output.find(std::string(folder) + " 】がリンクで、セーブフォルダの外を指しています"),
              std::string::npos)
        << result.output;
    EXPECT_NE(result.output.find("Boot Game 】そのものをリンクにしてください"), std::string::npos) << result.output;
    EXPECT_TRUE(std::filesystem::is_empty(elsewhere.HostPath())) << folder;
  }
  std::filesystem::remove_all(root);
  std::filesystem::create_directories(root + "/Inside");
  std::filesystem::create_directory_symlink(root + "/Inside", root + "/SaveData");
  SRunResult result = Run();
  EXPECT_EQ(result.status, 0) << result.output;

  std::filesystem::remove_all(root);
  std::filesystem::create_directory_symlink(elsewhere.HostPath(), root);
  result = Run();
  EXPECT_EQ(result.status, 0) << result.output;
  EXPECT_TRUE(std::filesystem::is_directory(elsewhere.HostPath() + "/SaveData"));
  EXPECT_TRUE(std::filesystem::is_directory(elsewhere.HostPath() + "/Screenshot"));
}

TEST_F(BootTest, FailedStartsExitNonZeroWithTheirMessage) {
  const struct {
    const char* name;
    std::string ini;
    std::string message;
  } rows[] = {
      {"unknown key only warns", "Unknown = 1\nBootName = \"" + m_bootName + "\"", ""},
      {"malformed entry", "GameName =", "【 TazreStart.ini 】解析エラー"},
      {"plug-in name with a slash", "BootName = \"" + m_bootName + "\"\nLoadDLL = { \"../x.dll\" }",
       "DLL【 ../x.dll 】の読み込みに失敗しました"},
  };
  for (const auto& row : rows) {
    m_game.WriteStartIni(row.ini);
    const SRunResult result = Run();
    if (row.message.empty()) {
      EXPECT_EQ(result.status, 0) << row.name << result.output;
      EXPECT_NE(result.output.find("ＩＮＩファイルに解析不能な記号【 Unknown 】が見つかりました"), std::string::npos);
    } else {
      EXPECT_NE(result.status, 0) << row.name;
      EXPECT_NE(result.output.find(row.message), std::string::npos) << row.name << result.output;
    }
  }
}

// A damaged main EX file or sound archive ends the start, and what the start
// shows names the file that failed (and the archive's entry).
TEST_F(BootTest, DamagedDataFilesEndTheStartNamingThem) {
  using Bytes = std::vector<uint8_t>;
  soundgame::SSettings settings;
  settings.groups = {{1.0f}};
  const Bytes ex = soundgame::MainEX(settings);
  wavwriter::SWave wave;
  wave.pcm = wavwriter::Pcm16(wavwriter::Ramp(441, 2, 0, 3));
  const std::vector<soundgame::SSound> sounds = {{"bgm01.wav", wavwriter::Write(wave)}};
  const Bytes timeMap = soundgame::TimeMap(sounds);
  const auto archive = [&](const Bytes& map) {
    afawriter::CAFAWriter writer(2);
    writer.Add("bgm01.wav", sounds[0].bytes).Add("timemap_main.ex", map);
    return writer.Build();
  };
  const auto cut = [](const Bytes& bytes) { return Bytes(bytes.begin(), bytes.begin() + bytes.size() / 2); };
  Bytes changed = ex;
  changed.back() ^= 0xFF;  // the packed data's check sum
  Bytes zeroed = ex;
  std::fill(zeroed.begin(), zeroed.begin() + 20, 0);  // the header
  const struct {
    const char* name;
    const char* file;
    Bytes bytes;
    std::vector<std::string> named;
  } rows[] = {
      {"main EX data cut", "codeEX.ex", cut(ex), {"codeEX.ex"}},
      {"main EX data with a byte changed", "codeEX.ex", changed, {"codeEX.ex"}},
      {"main EX data with its header zeroed", "codeEX.ex", zeroed, {"codeEX.ex"}},
      {"sound archive with a cut time map", "codeSound.afa", archive(cut(timeMap)), {"codeSound.afa", "timemap_main"}},
      {"sound archive with a time map of zeros",
       "codeSound.afa",
       archive(Bytes(timeMap.size(), 0)),
       {"codeSound.afa", "timemap_main"}},
  };
  for (const auto& row : rows) {
    for (const char* file : {"codeEX.ex", "codeSound.afa"})
      std::filesystem::remove(m_game.At(file));
    m_game.WriteFile(row.file, std::string(row.bytes.begin(), row.bytes.end()));
    const SRunResult result = Run();
    EXPECT_NE(result.status, 0) << row.name << result.output;
    for (const std::string& name : row.named)
      EXPECT_NE(result.output.find(name), std::string::npos) << row.name << ": " << name << "\n" << result.output;
  }
}

TEST_F(BootTest, MissingSettingsFileFailsAndAFolderOfThatNameDoesNotCount) {
  std::filesystem::remove(m_game.HostPath() + "/TazreStart.ini");
  SRunResult result = Run();
  EXPECT_NE(result.status, 0);
  EXPECT_NE(result.output.find("【 TazreStart.ini 】の読み込みに失敗しました"), std::string::npos) << result.output;
  m_game.MakeFolder("TazreStart.ini");
  result = Run();
  EXPECT_NE(result.status, 0);
}

TEST_F(BootTest, SecondInstanceIsRefused) {
  win32only::CDualBoot running;
  ASSERT_TRUE(running.Create(m_bootName));
  const SRunResult result = Run();
  EXPECT_NE(result.status, 0);
  EXPECT_NE(result.output.find("『Boot Game』は、\n既に起動しています"), std::string::npos) << result.output;
}

TEST_F(BootTest, ExecutableFolderBecomesTheGameFolderWhenOnlyItHoldsTheSettings) {
  const std::string program = m_game.HostPath() + "/tazrerun";
  std::filesystem::copy_file(TAZRE_TAZRERUN, program);
  CGameFolder elsewhere;
  const SRunResult result = RunProgramIn(elsewhere.HostPath(), program, "-C=1", m_home.HostPath());
  EXPECT_EQ(result.status, 0) << result.output;
  EXPECT_TRUE(std::filesystem::is_directory(m_home.HostPath() + "/TazreSoft/Boot Game/SaveData"));
}

TEST_F(BootTest, PatchLibraryTakesTheWholeRun) {
  std::filesystem::copy_file(std::string(TAZRE_PLUGIN_DIR) + "/patchprobe.so", m_game.HostPath() + "/TazreRunPatch.so");
  std::filesystem::remove(m_game.HostPath() + "/TazreStart.ini");  // never read
  const std::string probe = m_game.HostPath() + "/probe.txt";
  const SRunResult result =
      Run("-C=1 word", "TAZRE_PATCH_PROBE_OUT='" + probe + "' TAZRE_STARTUP_TOKEN=abc0123456789abc0123456789abc0123");
  EXPECT_EQ(result.status, 42) << result.output;
  std::ifstream in(probe);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_EQ(text.str(), "0 0 [-C=1 word] 1 abc0123456789abc0123456789abc0123\n");
  EXPECT_FALSE(std::filesystem::exists(m_home.HostPath() + "/TazreSoft"));
}

TEST_F(BootTest, PatchLibraryThatCannotRunFailsAndAFolderOfThatNameIsIgnored) {
  m_game.WriteFile("TazreRunPatch.so", "not a library");
  EXPECT_NE(Run().status, 0);
  std::filesystem::remove(m_game.HostPath() + "/TazreRunPatch.so");
  m_game.MakeFolder("TazreRunPatch.so");
  EXPECT_EQ(Run().status, 0);
}

TEST_F(BootTest, LoadsAPlugInFromTheCommandLinePluginFolder) {
  CGameFolder plugins;
  std::filesystem::copy_file(std::string(TAZRE_PLUGIN_DIR) + "/probeplugin.so", plugins.HostPath() + "/probe.so");
  m_game.WriteStartIni("BootName = \"" + m_bootName + "\"\nLoadDLL = { \"probe.dll\" }");
  const SRunResult result = Run("-C=1 -D=" + plugins.HostPath());
  EXPECT_EQ(result.status, 0) << result.output;
  std::string logged = "plug-in library loaded: " + plugins.HostPath() + "/probe.so";
  std::replace(logged.begin(), logged.end(), '/', '\\');  // logged in engine form
  EXPECT_NE(result.output.find(logged), std::string::npos) << result.output;
}

// ---- bad input and signals ---------------------------------------------------------

// The "system" library as a program declares it, function numbers in order.
const char* const kSystemLibrary =
    "library system\n"
    "  function ResumeSave bool string string ref int\n"
    "  function ResumeLoad void string string\n"
    "  function PumpMessages void\n"
    "  function ExitGame void int\n"
    "  function RestartEngine void\n"
    "  function IsDebugMode bool\n"
    "  function ResumeWriteComment bool string string array<string>\n"
    "  function ResumeReadComment bool string string ref array<string>\n"
    "  function SaveGlobalGroup bool string string string ref int\n"
    "  function LoadGlobalGroup bool string string string ref int\n"
    "  function ExistSaveFile bool string\n"
    "  function RemoveSaveFile bool string\n"
    "  function CopySaveFile bool string string\n"
    "  function Wait void int\n"
    "  function DebugOutput string string\n"
    "  function DebugOutputLine string string\n"
    "  function ErrorBox string string\n"
    "end\n";

class BootProcessTest : public BootTest {
protected:
  testsupport::CGameProcess Start(const std::vector<std::string>& arguments,
                                  std::vector<std::pair<std::string, std::string>> environment = {}) {
    testsupport::CGameProcess::SOptions options;
    options.folder = m_game.HostPath();
    options.arguments = arguments;
    environment.emplace_back("XDG_DOCUMENTS_DIR", m_home.HostPath());
    options.environment = environment;
    return testsupport::CGameProcess(TAZRE_TAZRERUN, options);
  }
  std::string SaveFolder() const { return m_home.HostPath() + "/TazreSoft/Boot Game/SaveData"; }
  void MakeSparse(const std::string& relativePath, const std::string& start) const {
    m_game.WriteFile(relativePath, start);
    std::filesystem::resize_file(m_game.At(relativePath), 4000000000ull);
  }
};

// Files a user or an attacker could hand the engine end the start at once,
// each with its kind's message, without reading what they declare: a save
// folder leading out of the save root, a FIFO or a 4 GB (sparse) file as
// settings, a 4 GB program.
TEST_F(BootProcessTest, BadGameFilesEndTheStartAtOnceWithTheirMessage) {
  const std::string ini = "GameName = \"Boot Game\"\nBootName = \"" + m_bootName + "\"\n";
  const struct {
    const char* name;
    std::function<void()> prepare;
    const char* message;
  } rows[] = {
      {"save folder leading out", [&] { m_game.WriteStartIni(ini + "SaveFolder = \"..\\..\\x\""); },
       "【 TazreStart.ini 】解析エラー"},
      {"settings file is a FIFO",
       [&] {
         std::filesystem::remove(m_game.At("TazreStart.ini"));
         ASSERT_EQ(mkfifo(m_game.At("TazreStart.ini").c_str(), 0600), 0);
       },
       "【 TazreStart.ini 】の読み込みに失敗しました"},
      {"4 GB settings file",
       [&] {
         std::filesystem::remove(m_game.At("TazreStart.ini"));
         MakeSparse("TazreStart.ini", ini);
       },
       "【 TazreStart.ini 】の読み込みに失敗しました"},
      {"4 GB program",
       [&] {
         std::filesystem::remove(m_game.At("TazreStart.ini"));
         m_game.WriteStartIni(ini);
         std::filesystem::remove(m_game.At("code.ain"));
         MakeSparse("code.ain", "AI2");
       },
       "code.ain 】\nの読み込みに失敗しました"},
  };
  for (const auto& row : rows) {
    row.prepare();
    testsupport::CGameProcess game = Start({"-C=1"});
    const int status = game.Wait(120000);
    EXPECT_NE(status, 0) << row.name;
    EXPECT_LT(status, 128) << row.name << ": an end by a signal (a crash or an abort)";
    EXPECT_NE(game.All().find(row.message), std::string::npos) << row.name << game.All();
    EXPECT_LT(game.PeakResidentBytes(), int64_t(1) << 30) << row.name;
  }
  EXPECT_FALSE(std::filesystem::exists(m_home.HostPath() + "/TazreSoft/x")) << "nothing outside the save root";
  EXPECT_FALSE(std::filesystem::exists(m_home.HostPath() + "/x"));
}

// Game data and settings of gigabytes (sparse) fail their own readers at
// once, with the reader's message, and cost neither the time to read them
// nor the memory to hold them.  (Without its EX data the start ends; the
// window settings only go back to their defaults.)
TEST_F(BootProcessTest, HugeDataFilesFailTheirReadersAtOnce) {
  const struct {
    const char* name;
    std::function<std::string()> place;  // the host path to make huge
    const char* message;
  } rows[] = {
      {"3 GB main EX data", [&] { return m_game.At("codeEX.ex"); }, "外部定義ファイル【"},
      {"3 GB window settings",
       [&] {
         std::filesystem::create_directories(SaveFolder());
         return SaveFolder() + "/WindowSetting.sav";
       },
       "セーブファイル【 WindowSetting.sav 】\nの読み込みに失敗しました"},
  };
  for (const auto& row : rows) {
    ASSERT_TRUE(testsupport::WriteSparseFile(row.place(), {'H', 'E', 'A', 'D'}, 3000000000ull)) << row.name;
    testsupport::CGameProcess game = Start({"-C=1"});
    const int status = game.Wait(120000);
    EXPECT_GE(status, 0) << row.name << game.All();
    EXPECT_LT(status, 128) << row.name << ": an end by a signal (a crash or an abort)";
    EXPECT_NE(game.All().find(row.message), std::string::npos) << row.name << game.All();
    EXPECT_LT(game.PeakResidentBytes(), int64_t(1) << 30) << row.name;
    std::filesystem::remove(row.place());
  }
}

// Whole-file writes a kill cut short leave temporary files beside their
// targets.  The next start removes those of the save folder (also of files
// it does not write itself) and that of a light file a script was saving in
// the game folder, found by its noted target; nothing else of the game
// folder goes, however much it looks like a temporary file: a hidden one in
// ".git", a game's own ".readme.tmp-backup" beside the light file.
TEST_F(BootProcessTest, WritesKilledInAnEarlierRunLeaveNothingAfterTheNextStart) {
  std::filesystem::create_directories(SaveFolder() + "/sub");
  m_game.WriteFile(".git/objects/.pack.tmp-Ab12Cd", "version control's own");
  m_game.WriteFile("light/.readme.tmp-backup", "the game's own");
  const std::string helper = std::string(TAZRE_HELPER_DIR) + "/tazre_helper_atomicwrite";
  const struct {
    std::string target;
    bool script;  // written as a script's file is, confined and noted
  } writes[] = {
      {SaveFolder() + "/WindowSetting.sav", false},
      {SaveFolder() + "/sub/group.asd", false},
      {m_game.At("light/sun.litp"), true},
  };
  for (const auto& write : writes) {
    testsupport::CGameProcess::SOptions options;
    options.arguments = {write.target, "64", "4096", "stall"};
    if (write.script)
      options.arguments.insert(options.arguments.end(), {m_game.HostPath(), SaveFolder()});
    testsupport::CGameProcess writer(helper, options);
    ASSERT_TRUE(writer.WaitForOutput("half")) << writer.All();
    writer.Signal(SIGKILL);
    EXPECT_EQ(writer.Wait(), -SIGKILL);
  }
  const auto temporaries = [&] {
    int count = 0;
    for (const std::string& folder : {SaveFolder(), m_game.HostPath()})
      for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
        count += entry.path().filename().string().find(".tmp-") != std::string::npos;
    return count;
  };
  ASSERT_EQ(temporaries(), 5);
  EXPECT_TRUE(std::filesystem::exists(SaveFolder() + "/RunningWrites.sav"));
  testsupport::CGameProcess game = Start({"-C=1"});
  EXPECT_EQ(game.Wait(120000), 0) << game.All();
  EXPECT_EQ(temporaries(), 2);
  EXPECT_EQ(m_game.GetText(".git/objects/.pack.tmp-Ab12Cd"), "version control's own");
  EXPECT_EQ(m_game.GetText("light/.readme.tmp-backup"), "the game's own");
  EXPECT_FALSE(std::filesystem::exists(SaveFolder() + "/RunningWrites.sav"));
}

// A save folder that is the game folder (the save root in the game folder,
// the save folder's name empty or ".") is not walked at the start, for it
// holds the game's own folders: the writes into it are noted instead, and
// the start after a kill removes the temporary files of the noted target,
// whatever wrote it (the save store, the engine's own settings, a light file
// below), and nothing else: not a look-alike of a name that was not noted,
// not a file of a hidden folder, not a game's own file.
TEST_F(BootProcessTest, KilledWritesInASaveFolderThatIsTheGameFolderLeaveNothing) {
  const std::string helper = std::string(TAZRE_HELPER_DIR) + "/tazre_helper_atomicwrite";
  m_game.WriteSaveFolderSetting("SFSF", 0, 2);
  const std::vector<std::pair<std::string, std::string>> kept = {
      {".git/objects/.pack.tmp-Ab12Cd", "version control's own"},
      {".other.asd.tmp-Ab12Cd", "an unnoted name's"},
      {"light/.readme.tmp-backup", "the game's own"},
  };
  for (const auto& [path, text] : kept)
    m_game.WriteFile(path, text);
  const struct {
    std::string target;  // below the game folder
    bool own;            // written as the engine writes its own files
  } writes[] = {
      {"resume.asd", false},
      {"WindowSetting.sav", true},
      {"light/sun.litp", false},
  };
  for (const char* saveFolder : {"", "."}) {
    m_game.WriteStartIni("GameName = \"Boot Game\"\nBootName = \"" + m_bootName + "\"\nSaveFolder = \"" + saveFolder +
                         "\"\n");
    for (const auto& write : writes) {
      SCOPED_TRACE(std::string("save folder \"") + saveFolder + "\", " + write.target);
      const std::filesystem::path target = m_game.At(write.target);
      const auto temporaries = [&] {
        int count = 0;
        for (const auto& entry : std::filesystem::directory_iterator(target.parent_path()))
          count += entry.path().filename().string().starts_with("." + target.filename().string() + ".tmp-");
        return count;
      };
      testsupport::CGameProcess::SOptions options;
      const std::string saves = m_game.HostPath() + (saveFolder[0] != '\0' ? "/." : "");
      options.arguments = {target.string(), "64", "4096", "stall", m_game.HostPath(), saves};
      if (write.own)
        options.arguments.push_back("own");
      testsupport::CGameProcess writer(helper, options);
      ASSERT_TRUE(writer.WaitForOutput("half")) << writer.All();
      writer.Signal(SIGKILL);
      EXPECT_EQ(writer.Wait(), -SIGKILL);
      ASSERT_EQ(temporaries(), 1);
      testsupport::CGameProcess game = Start({"-C=1"});
      EXPECT_EQ(game.Wait(120000), 0) << game.All();
      EXPECT_EQ(temporaries(), 0);
      EXPECT_FALSE(m_game.Exists("RunningWrites.sav"));
    }
  }
  for (const auto& [path, text] : kept)
    EXPECT_EQ(m_game.GetText(path), text) << path;
}

// Every entry below the folders, links not followed: its kind, inode, size
// and modification time (a folder's changes with every entry made, removed
// or renamed in it).
std::map<std::string, std::string> Listing(const std::vector<std::string>& folders) {
  std::map<std::string, std::string> entries;
  const auto add = [&entries](const std::filesystem::path& path) {
    struct stat status {};
    if (lstat(path.c_str(), &status) != 0) {
      entries[path.string()] = "<gone>";
      return;
    }
    entries[path.string()] = std::to_string(status.st_mode) + " " + std::to_string(status.st_ino) + " " +
                             std::to_string(status.st_size) + " " + std::to_string(status.st_mtim.tv_sec) + "." +
                             std::to_string(status.st_mtim.tv_nsec);
  };
  for (const std::string& folder : folders) {
    add(folder);
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
      add(entry.path());
  }
  return entries;
}

// A second start of a running game is refused before it touches anything:
// the record of the write the game has under way, that write's temporary
// file beside its light file, a temporary file a kill left in the save
// folder since, and the screenshot and snapshot folders the game's start
// made (which the player removed meanwhile) stay as they were, bytes and
// times, in the save root and the game folder.  Once the write is killed
// and the game ended, the next start finds the record and leaves nothing.
TEST_F(BootProcessTest, ASecondStartOfARunningGameChangesNothingInItsFolders) {
  const std::string source = std::string(kSystemLibrary) +
                             "main Main\n"
                             "func Main void\n"
                             "  NewString \"running\"\n"
                             "  CallHll system ErrorBox 0\n"
                             "  Pop\n"
                             "Loop:\n  Push 100\n  CallHll system Wait 0\n  Jump Loop\n"
                             "end\n";
  std::string error;
  ASSERT_TRUE(m_game.WriteProgram("code.ain", source, &error)) << error;
  // In debug mode the start makes the snapshot folder too.
  ASSERT_TRUE(testsupport::WriteDebugInfo(m_game, source, {}, &error)) << error;
  const std::string saveRoot = m_home.HostPath() + "/TazreSoft/Boot Game";
  const auto temporaries = [&] {
    int count = 0;
    for (const std::string& folder : {SaveFolder(), m_game.HostPath()})
      for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
        count += entry.path().filename().string().find(".tmp-") != std::string::npos;
    return count;
  };
  testsupport::CGameProcess game = Start({"-C=1"});
  ASSERT_TRUE(game.WaitForOutput("running")) << game.All();
  ASSERT_TRUE(std::filesystem::is_directory(saveRoot + "/Screenshot"));
  ASSERT_TRUE(std::filesystem::is_directory(SaveFolder() + "/Snapshot"));
  std::filesystem::remove(saveRoot + "/Screenshot");
  std::filesystem::remove(SaveFolder() + "/Snapshot");
  const std::string helper = std::string(TAZRE_HELPER_DIR) + "/tazre_helper_atomicwrite";
  testsupport::CGameProcess::SOptions killed;
  killed.arguments = {SaveFolder() + "/group.asd", "64", "4096", "stall"};
  testsupport::CGameProcess cut(helper, killed);
  ASSERT_TRUE(cut.WaitForOutput("half")) << cut.All();
  cut.Signal(SIGKILL);
  EXPECT_EQ(cut.Wait(), -SIGKILL);
  testsupport::CGameProcess::SOptions light;
  light.arguments = {m_game.At("light/light.litp"), "64", "4096", "stall", m_game.HostPath(), SaveFolder()};
  m_game.MakeFolder("light");
  testsupport::CGameProcess writing(helper, light);
  ASSERT_TRUE(writing.WaitForOutput("half")) << writing.All();
  ASSERT_TRUE(std::filesystem::exists(SaveFolder() + "/RunningWrites.sav"));
  ASSERT_EQ(temporaries(), 2);

  const std::map<std::string, std::string> before = Listing({m_home.HostPath(), m_game.HostPath()});
  testsupport::CGameProcess second = Start({"-C=1"});
  EXPECT_EQ(second.Wait(), 1) << second.All();
  EXPECT_NE(second.All().find("『Boot Game』は、\n既に起動しています"), std::string::npos) << second.All();
  EXPECT_EQ(Listing({m_home.HostPath(), m_game.HostPath()}), before);

  writing.Signal(SIGKILL);
  EXPECT_EQ(writing.Wait(), -SIGKILL);
  game.Signal(SIGTERM);
  EXPECT_EQ(game.Wait(60000), 0) << game.All();
  testsupport::CGameProcess next = Start({"-C=1"});
  ASSERT_TRUE(next.WaitForOutput("running")) << next.All();
  next.Signal(SIGTERM);
  EXPECT_EQ(next.Wait(60000), 0) << next.All();
  EXPECT_EQ(temporaries(), 0);
  EXPECT_FALSE(std::filesystem::exists(SaveFolder() + "/RunningWrites.sav"));
  EXPECT_TRUE(std::filesystem::is_directory(saveRoot + "/Screenshot"));
  EXPECT_TRUE(std::filesystem::is_directory(SaveFolder() + "/Snapshot"));
}

// SIGTERM and SIGINT end a script that never pumps messages as a close
// request does: one that only waits (system.Wait) and one that computes
// without end (a loop of calls in the fast state).  The window's settings
// are saved and the status is 0.
TEST_F(BootProcessTest, SignalsEndAScriptThatNeverPumpsAsACloseRequestDoes) {
  const struct {
    const char* name;
    const char* loop;
  } programs[] = {
      {"waiting", "Loop:\n  Push 100\n  CallHll system Wait 0\n  Jump Loop\n"},
      {"computing", "Loop:\n  CallFunc Step\n  Jump Loop\n"},
  };
  for (const auto& program : programs) {
    ASSERT_TRUE(m_game.WriteProgram("code.ain", std::string(kSystemLibrary) +
                                                    "main Main\n"
                                                    "global int n\n"
                                                    "func Step void\n"
                                                    "  PushGlobalPage\n  Push 0\n  VariableInc\n  Return\n"
                                                    "end\n"
                                                    "func Main void\n"
                                                    "  NewString \"looping\"\n"
                                                    "  CallHll system ErrorBox 0\n"
                                                    "  Pop\n" +
                                                    program.loop + "end\n"));
    for (const int signalNumber : {SIGTERM, SIGINT}) {
      std::filesystem::remove_all(SaveFolder());
      testsupport::CGameProcess game = Start({"-C=1"});
      ASSERT_TRUE(game.WaitForOutput("looping")) << program.name << game.All();
      game.Signal(signalNumber);
      EXPECT_EQ(game.Wait(60000), 0) << program.name << " " << signalNumber << game.All();
      EXPECT_TRUE(std::filesystem::exists(SaveFolder() + "/WindowSetting.sav")) << program.name << " " << signalNumber;
    }
  }
}

// "-P" says which process the start waits for, and a signal ends the wait
// (and the start, which has not begun to keep anything).
TEST_F(BootProcessTest, WaitingForAProcessSaysSoAndCanBeInterrupted) {
  testsupport::CGameProcess::SOptions sleeper;
  sleeper.arguments = {"600"};
  testsupport::CGameProcess other("/bin/sleep", sleeper);
  ASSERT_TRUE(other.Started());
  for (const int signalNumber : {SIGINT, SIGTERM}) {
    testsupport::CGameProcess game = Start({"-C=1", "-P=" + std::to_string(int(other.Pid()))});
    ASSERT_TRUE(game.WaitForOutput("waiting for process " + std::to_string(int(other.Pid())))) << game.All();
    game.Signal(signalNumber);
    EXPECT_EQ(game.Wait(30000), 0) << signalNumber << game.All();
    EXPECT_FALSE(std::filesystem::exists(SaveFolder())) << "the start never began";
  }
  other.Signal(SIGKILL);
}

// A patch or plug-in library that cannot be loaded says so on standard
// error, also where no console was asked for (the patch runs before the
// command line is read).
TEST_F(BootProcessTest, LibrariesThatCannotLoadSaySoOnStandardError) {
  m_game.WriteStartIni("GameName = \"Boot Game\"\nBootName = \"" + m_bootName + "\"\nLoadDLL = { \"missing.dll\" }");
  testsupport::CGameProcess plugin = Start({"-C=1"});
  EXPECT_NE(plugin.Wait(), 0);
  EXPECT_NE(plugin.Err().find("tazrerun: plug-in library missing.dll cannot be loaded: "), std::string::npos)
      << plugin.Err();

  m_game.WriteFile("TazreRunPatch.so", "not a library");
  testsupport::CGameProcess patch = Start({});
  EXPECT_NE(patch.Wait(), 0);
  EXPECT_NE(patch.Err().find("tazrerun: TazreRunPatch: cannot load "), std::string::npos) << patch.Err();
}

// A lock path that is not this user's own regular file refuses the start
// instead of starting without a lock, naming the place that is unsafe.
TEST_F(BootProcessTest, ALockPathThatIsNoOwnFileRefusesTheStart) {
  CGameFolder runtime;
  std::string lockPath;
  {
    testsupport::CScopedEnvironment scoped("XDG_RUNTIME_DIR", runtime.HostPath());
    lockPath = platform::InstanceLockPath(m_bootName);
  }
  ASSERT_EQ(symlink((runtime.HostPath() + "/elsewhere").c_str(), lockPath.c_str()), 0);
  testsupport::CGameProcess game = Start({"-C=1"}, {{"XDG_RUNTIME_DIR", runtime.HostPath()}});
  EXPECT_NE(game.Wait(), 0);
  EXPECT_NE(game.All().find("起動ロックの場所【 " + lockPath + " 】が安全ではありません"), std::string::npos)
      << game.All();
  EXPECT_FALSE(std::filesystem::exists(runtime.HostPath() + "/elsewhere"));
}

}  // namespace

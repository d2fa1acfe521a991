// The sound engine in the engine's own start: a written game with a sound
// archive (a "timemap_" table) and main EX data with a group table starts
// in console mode with the order of the start unchanged, and the group
// volumes a run sets come back after a restart through "Volume.sav".
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "base/globals/globals.h"
#include "interfaces/ivm.h"
#include "platform/audio.h"
#include "sound/soundengine.h"
#include "system/mainsystem/components.h"
#include "system/mainsystem/machine.h"
#include "system/mainsystem/mainsystem.h"
#include "tests/support/gamefolder.h"
#include "tests/support/notices.h"
#include "tests/support/recordingmainwindow.h"
#include "tests/support/soundgame.h"
#include "tests/support/wavwriter.h"

namespace {

using mainsystem::OrderLog;

// A machine that runs the engine-side start and hands each run to the test.
class CSoundMachine final : public common::SuicideRefCounter<IVM> {
public:
  // Keeps references to the test's callback and run counter, so both must outlive the machine.
  explicit CSoundMachine(std::function<void(IMainSystem*, int)>& onRun, int& runs) : m_onRun(onRun), m_runs(runs) {}
  // Keeps the main system for the runs and reports whatever the engine-side start returns.
  bool Initialize(IMainSystem* mainSystem, IInitMainSystem* init) override {
    m_mainSystem = mainSystem;
    return init->Init();
  }
  // Counts the run before the callback, so the first run sees 1 and the run after the restart sees
  // 2.
  bool Run() override {
    m_onRun(m_mainSystem, ++m_runs);
    return true;
  }
  bool RunUntilMessageCall() override { return true; }
  // Only the game-message id is answered; every other id gets nullptr.
  void* QueryInterface(const SInterfaceId* id) override {
    return *id == mainsystem::kGameMsgId ? static_cast<IVMGameMsg*>(&m_gameMsg) : nullptr;
  }

private:
  class CGameMsg final : public IVMGameMsg {
  public:
    int GetMessageCount() override { return 1; }
  };
  std::function<void(IMainSystem*, int)>& m_onRun;
  int& m_runs;
  IMainSystem* m_mainSystem = nullptr;
  CGameMsg m_gameMsg;
};

TEST(SoundStartTest, AWrittenGameStartsWithItsSoundDataAndKeepsVolumesOverARestart) {
  testsupport::CScopedRecordingMainWindow window;
  testsupport::CGameFolder game;
  testsupport::CGameFolder home;
  // Documents point at the temporary home, so the saved volumes land there for the search at the
  // end.
  testsupport::CScopedEnvironment documents("XDG_DOCUMENTS_DIR", home.HostPath());
  testsupport::CNoticeCapture notices;
  platform::audio::CNullAudioOutput output;
  platform::audio::CScopedAudioOutput outputScope(output);

  globals::GameFolder() = game.EnginePath();
  game.WriteStartIni("GameName = \"Game\"\nBootName = \"" + testsupport::CGameFolder::UniqueBootName("sound") +
                     "\"\n");
  ASSERT_TRUE(game.WriteProgram());
  soundgame::SSettings settings;
  // Four groups; the third's 0.7 is what run 1 reads back as volume 70 for group 2.
  settings.groups = {{1.0f}, {0.5f}, {0.7f}, {0.6f, 2}};
  const auto ex = soundgame::MainEX(settings);
  game.WriteFile("codeEX.ex", std::string(ex.begin(), ex.end()));
  wavwriter::SWave wave;
  wave.pcm = wavwriter::Pcm16(wavwriter::Ramp(4410, 2, 0, 3));
  // The entry's group 1, length 100 and loop end 4000 are what the callback checks, found both as
  // "BGM01" and as "bgm01".
  ASSERT_TRUE(soundgame::WriteSoundArchive(game.HostPath() + "/codeSound.afa",
                                           {{"bgm01.wav", wavwriter::Write(wave), 1, 100, 4000}}));
  // Cleared so the order check sees only this test's start.
  OrderLog().clear();

  int runs = 0;
  // Run 1 sets group 2 to 30, mutes group 3 and asks for a restart. Run 2 finding both values
  // shows they survived the restart, and its own change to group 1 is what the end of the run
  // writes.
  std::function<void(IMainSystem*, int)> onRun = [&](IMainSystem* mainSystem, int run) {
    kiwi::CSoundManager* manager = kiwi::GetSoundManager();
    ASSERT_NE(manager, nullptr);
    kiwi::CSoundVolumeManager& volumes = kiwi::GetSoundEngine()->GetVolumeManager();
    EXPECT_EQ(volumes.GetGroupCount(), 4);
    EXPECT_EQ(manager->GetSoundGroup("BGM01"), 1);
    EXPECT_EQ(manager->GetSoundLoopEnd("bgm01"), 4000);
    EXPECT_EQ(manager->GetSoundLength("bgm01"), 100);
    EXPECT_TRUE(manager->PlayNamedSound(2, "bgm01", ""));
    if (run == 1) {
      EXPECT_EQ(volumes.GetGroupVolume(2), 70);
      volumes.SetGroupVolume(2, 30);
      volumes.SetGroupMute(3, true);
      mainSystem->RequestRestart();
    } else {
      EXPECT_EQ(volumes.GetGroupVolume(2), 30);
      EXPECT_TRUE(volumes.GetGroupMute(3));
      volumes.SetGroupVolume(1, 10);
    }
  };
  // The factory captures this test's locals by reference, so it is reset to nullptr afterwards and
  // no later machine is built with them.
  mainsystem::SetMachineFactory([&]() -> IVM* { return new CSoundMachine(onRun, runs); });
  {
    mainsystem::CMainSystem system;
    ASSERT_TRUE(system.Init(0, ""));
    EXPECT_EQ(system.Run(), 0);
  }
  mainsystem::SetMachineFactory(nullptr);
  EXPECT_EQ(runs, 2);
  EXPECT_TRUE(notices.Errors().empty());

  // The start keeps its order: the sound engine between the main EX data and the CG manager.
  std::vector<std::string> starts;
  for (const std::string& line : OrderLog()) {
    if (line.rfind("start ", 0) == 0 || line == "create kiwi" || line == "destroy kiwi")
      starts.push_back(line);
  }
  const std::vector<std::string> once = {"create kiwi",       "start main EX data", "start sound engine",
                                         "start CG manager",  "start text surfaces", "start sprite engine",
                                         "start message skip", "start random 521",  "start random MT",
                                         "start parts engine", "start scenarios"};
  // The restart repeats the whole start, so the expected log is the start sequence followed by a
  // destroy, twice.
  std::vector<std::string> expected = once;
  expected.push_back("destroy kiwi");
  expected.insert(expected.end(), once.begin(), once.end());
  expected.push_back("destroy kiwi");
  EXPECT_EQ(starts, expected);

  // The end of the run wrote what the second run set.
  bool found = false;
  // Searched recursively, since the file lies somewhere below the documents folder.
  for (const auto& entry : std::filesystem::recursive_directory_iterator(home.HostPath())) {
    if (entry.path().filename() != "Volume.sav")
      continue;
    std::ifstream file(entry.path(), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    EXPECT_EQ(bytes, std::string("\0\x04" "d\0\0" "\x0a\0\0" "\x1e\0\0" "<\x01\0", 14));
    found = true;
  }
  EXPECT_TRUE(found);
  globals::GameFolder().clear();
  globals::SaveFolder().clear();
}

}  // namespace

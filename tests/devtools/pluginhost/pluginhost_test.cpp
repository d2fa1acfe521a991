// The debug plug-in host over plug-ins of the test's own: the load order and
// its failures, slots and their commands, the open state and its file
// "ShowQVSetting.sav", and plug-ins kept alive by their hooks.
#include "devtools/pluginhost/pluginhost.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "base/sjis.h"
#include "devtools/pluginhost/pluginsettings.h"
#include "interfaces/idebugfile.h"
#include "tests/support/notices.h"
#include "tests/support/tempfolder.h"

namespace {

using debugplugin::CDebugPluginHost;
using debugplugin::SCreatedPlugin;

// Everything the plug-ins do, as text, in order.
using Calls = std::vector<std::string>;

// Appends each open, close, window message and its own destruction to the shared list; Initialize
// answers as told, and QueryInterface returns the plug-in itself only for IDebugMode and only
// while `answers` is set.
class CFakePlugin final : public common::SuicideRefCounter<IJaffaDebugPlugin> {
public:
  // The call list is held by reference, so it must outlive the plug-in; the fixture's list
  // outlives every host made in a test.
  CFakePlugin(std::string name, Calls& calls, bool initializes) : m_name(std::move(name)), m_calls(calls), m_initializes(initializes) {}
  // The destroy entry shows the moment the host lets go of its last hold on the plug-in.
  ~CFakePlugin() override { m_calls.push_back("destroy " + m_name); }

  bool Initialize() override { return m_initializes; }
  bool IsOpen() override { return m_open; }
  bool Open() override {
    m_calls.push_back("open " + m_name);
    m_open = true;
    return true;
  }
  bool Close() override {
    m_calls.push_back("close " + m_name);
    m_open = false;
    return true;
  }
  const char* GetMenuCaption() override { return m_name.c_str(); }
  void* QueryInterface(const SInterfaceId* id) override {
    return answers && *id == common::InterfaceIdOf<IDebugMode>() ? this : nullptr;
  }
  void OnWindowMessage(uintptr_t, uint32_t message, uintptr_t wParam, intptr_t lParam) override {
    m_calls.push_back(m_name + " " + std::to_string(message) + " " + std::to_string(wParam) + " " +
                      std::to_string(lParam));
  }

  bool answers = false;

private:
  std::string m_name;
  Calls& m_calls;
  bool m_initializes;
  bool m_open = false;
};

class PluginHostTest : public ::testing::Test {
public:
  // Names listed in `failing` do not initialise; "QVAnalysis" in `missing`
  // cannot be obtained; names outside the four are unknown unless listed in
  // `extra`.
  CDebugPluginHost MakeHost() {
    // The factory the host calls for each name. An unknown name comes back with known false and no
    // plug-in, a name in `missing` comes back known but empty, and any other gets a fresh fake
    // plug-in.
    return CDebugPluginHost([this](const std::string& name, uintptr_t, uintptr_t) {
      SCreatedPlugin created;
      const bool builtin = name == "QVAnalysis" || name == "QVParts" || name == "QVLogViewer" || name == "QVSound";
      created.known = builtin || extra.count(name) != 0;
      if (!created.known || missing.count(name) != 0)
        return created;
      // Initialize fails only for names listed in `failing`.
      auto* plugin = new CFakePlugin(name, calls, failing.count(name) == 0);
      plugin->answers = answering.count(name) != 0;
      created.plugin.Attach(plugin);
      return created;
    });
  }

  Calls calls;
  // The maps serve as sets: only whether a name is present matters.
  std::map<std::string, int> failing, missing, extra, answering;
  testsupport::CNoticeCapture notices;
};

// LoadAll loads QVAnalysis, QVParts, QVLogViewer and QVSound in that order into slots 0 to 3 of a
// table of ten.
TEST_F(PluginHostTest, LoadsTheFourInOrderIntoTenSlots) {
  CDebugPluginHost host = MakeHost();
  EXPECT_TRUE(host.LoadAll(1, 2));
  EXPECT_EQ(host.TableSize(), 10u);
  EXPECT_EQ(host.GetMenuCaptions(), (std::vector<std::string>{"QVAnalysis", "QVParts", "QVLogViewer", "QVSound"}));
  EXPECT_TRUE(notices.Errors().empty());
}

// Loading stops at the first failure. A plug-in whose Initialize fails keeps its slot and caption,
// while a plug-in the factory cannot give leaves an empty caption and nothing after it is loaded.
TEST_F(PluginHostTest, TheFirstFailureStopsTheLoadAndAFailingPluginKeepsItsSlot) {
  struct SCase {
    const char* name;
    // A pointer to the fixture's map to mark, so one loop covers both a failing and a missing
    // plug-in.
    std::map<std::string, int> PluginHostTest::*set;
    std::vector<std::string> captions;
    const char* error;
  };
  const SCase cases[] = {
      {"QVParts", &PluginHostTest::failing, {"QVAnalysis", "QVParts"}, "【 QVParts 】の初期化に失敗しました"},
      {"QVAnalysis", &PluginHostTest::missing, {""}, "【 QVAnalysis 】のGetPlugin関数が失敗しました"},
  };
  for (const SCase& c : cases) {
    // Both maps are cleared first so the previous case's mark does not carry over.
    failing.clear();
    missing.clear();
    (this->*c.set)[c.name] = 1;
    notices.Clear();
    CDebugPluginHost host = MakeHost();
    EXPECT_FALSE(host.LoadAll(0, 0)) << c.name;
    EXPECT_EQ(host.GetMenuCaptions(), c.captions) << c.name;
    EXPECT_EQ(notices.Errors(), (std::vector<std::string>{c.error})) << c.name;
  }
  // The plug-in that did not initialise can still be opened from its entry.
  failing = {{"QVParts", 1}};
  missing.clear();
  CDebugPluginHost host = MakeHost();
  host.LoadAll(0, 0);
  // Slot 1 holds QVParts although its Initialize failed, and the menu command still opens it.
  EXPECT_TRUE(host.OnMenuCommand(1));
}

// LoadPlugin takes the next slot even for an unknown name, which is refused yet uses slot 4; extra
// plug-ins then fill slots 5 to 9, and an eleventh is refused with an error.
TEST_F(PluginHostTest, UnknownNamesAndAnEleventhPluginAreRefused) {
  CDebugPluginHost host = MakeHost();
  ASSERT_TRUE(host.LoadAll(0, 0));
  EXPECT_FALSE(host.LoadPlugin("QVUnknown", 0, 0));
  extra["Extra"] = 1;
  // Five loads fill slots 5 through 9, bringing the count to ten.
  for (int i = 5; i < 10; ++i)
    EXPECT_TRUE(host.LoadPlugin("Extra", 0, 0));
  EXPECT_EQ(host.LoadedCount(), 10);
  EXPECT_FALSE(host.LoadPlugin("Extra", 0, 0));
  EXPECT_EQ(notices.Errors(), (std::vector<std::string>{"【 QVUnknown 】不明なデバッグプラグインです",
                                                        "10個以上のデバッグプラグインＤＬＬは読み込めません"}));
  // The unknown name took slot 4 all the same, with an empty caption.
  EXPECT_EQ(host.GetMenuCaptions()[4], "");
}

// Only a slot holding a plug-in opens: the empty table, slots out of range and the empty slots 4
// to 9 after LoadAll all give false.
TEST_F(PluginHostTest, CommandsOpenOnlySlotsThatHoldAPlugin) {
  CDebugPluginHost host = MakeHost();
  EXPECT_FALSE(host.OnMenuCommand(0));  // nothing loaded yet
  host.LoadAll(0, 0);
  for (int slot : {-1, 10, 4, 9})
    EXPECT_FALSE(host.OnMenuCommand(slot)) << slot;
  EXPECT_EQ(host.GetMenuCaption(-1), "");
  EXPECT_EQ(host.GetMenuCaption(4), "");
  // Slot 2 holds QVLogViewer, and only it is opened.
  EXPECT_TRUE(host.OnMenuCommand(2));
  EXPECT_EQ(calls, (Calls{"open QVLogViewer"}));
}

// Trace: 3 opens QVSound and 1 opens QVParts in the list's order; the second 1 and the second 3
// are skipped, 10 and -1 are out of range, and 7 is an empty slot. GetOpenPlugins then reports the
// open slots in ascending order.
TEST_F(PluginHostTest, RestoringOpensEachListedPluginOnce) {
  CDebugPluginHost host = MakeHost();
  host.LoadAll(0, 0);
  host.RestoreOpenState({3, 1, 1, 10, -1, 7, 3});
  EXPECT_EQ(calls, (Calls{"open QVSound", "open QVParts"}));
  EXPECT_EQ(host.GetOpenPlugins(), (std::vector<int32_t>{1, 3}));
}

// A window message goes to each loaded plug-in in slot order with its arguments unchanged (0x1234
// shows as 4660); QueryInterface returns the first plug-in in slot order that answers, so
// QVLogViewer wins over QVSound.
TEST_F(PluginHostTest, MessagesReachEveryPluginAndQueriesTheFirstThatAnswers) {
  answering = {{"QVLogViewer", 1}, {"QVSound", 1}};
  CDebugPluginHost host = MakeHost();
  host.LoadAll(0, 0);
  host.OnWindowMessage(0, 0x1234, 5, -6);
  EXPECT_EQ(calls, (Calls{"QVAnalysis 4660 5 -6", "QVParts 4660 5 -6", "QVLogViewer 4660 5 -6", "QVSound 4660 5 -6"}));
  const SInterfaceId debugMode = common::InterfaceIdOf<IDebugMode>();
  const SInterfaceId other = common::InterfaceIdOf<IDebugFile>();
  void* answer = host.QueryInterface(&debugMode);
  ASSERT_NE(answer, nullptr);
  EXPECT_STREQ(static_cast<CFakePlugin*>(answer)->GetMenuCaption(), "QVLogViewer");
  // No plug-in answers for IDebugFile, so the host returns null.
  EXPECT_EQ(host.QueryInterface(&other), nullptr);
}

// CloseAll calls Close on each plug-in in slot order, whether or not it was open, and empties the
// slots, yet no plug-in is destroyed until the next LoadAll, where the four destroy entries
// appear.
TEST_F(PluginHostTest, ClosedPluginsLiveOnThroughTheirHooksUntilTheNextLoad) {
  CDebugPluginHost host = MakeHost();
  host.LoadAll(0, 0);
  host.OnMenuCommand(0);
  calls.clear();
  host.CloseAll();
  EXPECT_EQ(calls, (Calls{"close QVAnalysis", "close QVParts", "close QVLogViewer", "close QVSound"}));
  EXPECT_EQ(host.GetMenuCaptions(), (std::vector<std::string>(4, "")));
  EXPECT_TRUE(host.GetOpenPlugins().empty());
  calls.clear();
  // With the slots empty, messages reach no plug-in although the plug-ins still exist.
  host.OnWindowMessage(0, 0x500, 0, 0);  // no slot holds a plug-in now
  EXPECT_TRUE(calls.empty());
  host.LoadAll(0, 0);
  EXPECT_EQ(calls, (Calls{"destroy QVAnalysis", "destroy QVParts", "destroy QVLogViewer", "destroy QVSound"}));
}

// ---------------------------------------------------------------------------
// "ShowQVSetting.sav"

class PluginSettingsTest : public ::testing::Test {
protected:
  // Each settings object gets a fresh save-data store, while the file lives in the temporary save
  // folder, so a second object reads what the first saved.
  debugplugin::CDebugPluginSettings MakeSettings() {
    common::CInterfacePtr<ISaveData> store;
    savedata::CreateSaveData(store);
    return debugplugin::CDebugPluginSettings(store);
  }
  // Builds a file image: the three-letter tag with its terminating zero as four bytes, then each
  // word low byte first.
  std::vector<uint8_t> File(std::initializer_list<int32_t> words, const char* tag = "SQV") {
    std::vector<uint8_t> bytes(tag, tag + 4);
    for (int32_t word : words) {
      for (int shift = 0; shift < 32; shift += 8)
        bytes.push_back(static_cast<uint8_t>(static_cast<uint32_t>(word) >> shift));
    }
    return bytes;
  }

  testsupport::CTempSaveFolder m_save;
  testsupport::CNoticeCapture notices;
};

TEST_F(PluginSettingsTest, TheOpenListRoundTripsThroughTheFile) {
  debugplugin::CDebugPluginSettings settings = MakeSettings();
  settings.SetOpenList({0, 2, 3});
  ASSERT_TRUE(settings.Save());
  // The layout: tag, version 1, count 3, then the slots 0, 2 and 3.
  EXPECT_EQ(m_save.Get("ShowQVSetting.sav"), File({1, 3, 0, 2, 3}));
  debugplugin::CDebugPluginSettings next = MakeSettings();
  EXPECT_TRUE(next.Load());
  EXPECT_EQ(next.GetOpenList(), (std::vector<int32_t>{0, 2, 3}));
  // Without a file there is nothing to restore.
  std::remove(m_save.At("ShowQVSetting.sav").c_str());
  EXPECT_TRUE(next.Load());
  EXPECT_TRUE(next.GetOpenList().empty());
  EXPECT_TRUE(notices.Errors().empty());
}

// Load returns false for a wrong version or tag and for a count the file cannot hold, yet indices
// read before the file ends stay in the list; none of these cases posts an error.
TEST_F(PluginSettingsTest, AFileThatIsNotOneIsRefusedSilentlyKeepingWhatWasRead) {
  struct SCase {
    const char* label;
    std::vector<uint8_t> bytes;
    std::vector<int32_t> kept;
  };
  const SCase cases[] = {
      {"version 2", File({2, 1, 3}), {}},
      {"another tag", File({1, 1, 3}, "SQX"), {}},
      {"no terminated tag", {'S', 'Q', 'V'}, {}},
      {"count beyond the file", File({1, 3, 4, 1}), {4, 1}},
      {"cut index", [this] {
         std::vector<uint8_t> bytes = File({1, 2, 7, 8});
         bytes.pop_back();
         return bytes;
       }(), {7}},
      {"huge count", File({1, 0x7FFFFFFF, 5}), {5}},
  };
  for (const SCase& c : cases) {
    m_save.Put("ShowQVSetting.sav", c.bytes);
    debugplugin::CDebugPluginSettings settings = MakeSettings();
    EXPECT_FALSE(settings.Load()) << c.label;
    EXPECT_EQ(settings.GetOpenList(), c.kept) << c.label;
  }
  EXPECT_TRUE(notices.Errors().empty());
}

// Unlike the refused files above, an empty file is reported as an error, and so is a save that
// cannot write the file.
TEST_F(PluginSettingsTest, AnEmptyFileAndAFailedWriteAreReported) {
  m_save.Put("ShowQVSetting.sav", {});
  debugplugin::CDebugPluginSettings settings = MakeSettings();
  EXPECT_FALSE(settings.Load());
  // A folder of the file's name cannot be written over.
  std::remove(m_save.At("ShowQVSetting.sav").c_str());
  // A folder with the file's name makes the write fail.
  m_save.MakeFolder("ShowQVSetting.sav");
  EXPECT_FALSE(settings.Save());
  EXPECT_EQ(notices.Errors(), (std::vector<std::string>{"セーブファイル【 ShowQVSetting.sav 】\nの読み込みに失敗しました",
                                                        "セーブファイル【 ShowQVSetting.sav 】\nの保存に失敗しました"}));
}

}  // namespace

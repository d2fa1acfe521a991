/*
 * Seeds for the startini target: settings texts packed by the in-memory settings folder. They
 * range from a two-key text, through a long list of keys, to six texts whose LoadDLL lists name
 * .inc, .inn and .dll files, and a text holding a single unknown key.
 */
#include <string>

#include "fuzz/seeds/registry.h"
#include "tests/support/settingsfolder.h"

namespace {
// Packs the texts into one string and copies it byte for byte into a seed.
fuzzseeds::Bytes Folder(const std::vector<std::string>& texts) {
  const std::string packed = testsupport::CMemorySettingsFolder::Pack(texts);
  return fuzzseeds::Bytes(packed.begin(), packed.end());
}
}  // namespace

TAZRE_FUZZ_SEEDS(startini) {
  Add("minimal", Folder({"GameName=Sample\r\nCodeName=\"code.ain\"\r\n"}));
  Add("full", Folder({"IniFileVersion=1\r\nGameName=\"Sample Game\"\r\nRegName=Reg\r\nBootName=Boot\r\n"
                      "DLL=DLL\r\nLoadDLL={\"A.dll\",\"B.dll\"}\r\nSaveFolder=SaveData\r\nUseJoypad=1\r\n"
                      "ViewWidth=1280\r\nViewHeight=720\r\nMainVM=1\r\nVolumeValancer[1]=2,3\r\n"}));
  // Six texts: b.inc is listed twice in one list, and a.inc appears in both the first and the last
  // text.
  Add("includes", Folder({"GameName=x\r\nLoadDLL={\"a.inc\", \"c.inn\", \"C.dll\"}\r\n",
                          "LoadDLL={\"b.inc\",\"b.inc\"}\r\nSaveFolder=\"Sub\\\\Save\"\r\n", "LoadDLL={\"D.INC\"}\r\n",
                          "LoadDLL={\"e.inn\", \"x.dll\"}\r\n", "GameName=\"deep\"\r\n", "LoadDLL={\"a.inc\"}\r\n"}));
  Add("unknown", Folder({"Mystery=1\r\n"}));
}

#include <string>

#include "fuzz/seeds/registry.h"

namespace {
fuzzseeds::Bytes Text(const std::string& text) { return fuzzseeds::Bytes(text.begin(), text.end()); }
}  // namespace

TAZRE_FUZZ_SEEDS(startini) {
  Add("minimal", Text("GameName=Sample\r\nCodeName=code.ain\r\n"));
  Add("full", Text("IniFileVersion=1\r\nGameName=\"Sample Game\"\r\nRegName=Reg\r\nBootName=Boot\r\n"
                   "DLL=DLL\r\nLoadDLL={A.dll,B.dll}\r\nSaveFolder=SaveData\r\nUseJoypad=1\r\n"
                   "ViewWidth=1280\r\nViewHeight=720\r\nMainVM=1\r\n"));
  Add("include", Text("GameName=x\r\nLoadDLL={more.inc, opt.inn, C.dll}\r\n"));
  Add("unknown", Text("Mystery=1\r\n"));
}

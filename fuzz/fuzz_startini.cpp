// Reads arbitrary bytes as "TazreStart.ini" from a scratch game folder.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "base/debugoutput.h"
#include "base/globals/globals.h"
#include "system/mainsystem/inifile.h"

namespace {

const std::string& ScratchFolder() {
  static const std::string folder = [] {
    char pattern[] = "/tmp/tazre-fuzz-ini-XXXXXX";
    const char* made = mkdtemp(pattern);
    return std::string(made ? made : "/tmp");
  }();
  return folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  globals::ConsoleMode() = true;
  globals::DebugToStdout() = false;
  globals::GameFolder() = ScratchFolder();
  {
    std::ofstream out(ScratchFolder() + "/TazreStart.ini", std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  startup::CIniFile ini;
  ini.Load("TazreStart.ini");
  for (int i = 0; ini.GetLoadDLL(i); ++i) {}
  return 0;
}

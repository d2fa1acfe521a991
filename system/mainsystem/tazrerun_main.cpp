// tazrerun: runs one game from the folder that holds its "TazreStart.ini".
#include <string>
#include <vector>

#include "system/mainsystem/boot.h"
#include "system/mainsystem/cmdline.h"

int main(int argc, char** argv) {
  std::vector<std::string> arguments;
  for (int i = 1; i < argc; ++i)
    arguments.emplace_back(argv[i]);
  return mainsystem::Boot(0, mainsystem::JoinArguments(arguments), 1);
}

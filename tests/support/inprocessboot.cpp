/*
 * Boots the engine inside the test's own process. For one call it sets the requested environment
 * variables, sends standard output to a file, switches the working folder to the game folder and
 * installs an optional frame observer. After Boot returns, each of these is undone and the file is
 * read back. The environment guard lives for the whole call, so its destructor restores the
 * variables on either return only after the folder and standard output have been put back.
 */
#include "tests/support/inprocessboot.h"

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "system/mainsystem/boot.h"

namespace testsupport {

namespace {

// Sets the variables and puts the old values back, last set first.
class CRunEnvironment {
public:
  // Each variable's prior value, or its absence, is recorded before it is changed.
  explicit CRunEnvironment(const RunEnvironment& settings) {
    for (const auto& [name, value] : settings) {
      const char* old = std::getenv(name.c_str());
      m_old.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
      if (value)
        setenv(name.c_str(), value->c_str(), 1);
      else
        unsetenv(name.c_str());
    }
  }
  ~CRunEnvironment() {
    // Restoring in reverse order matters when a name is listed twice: the first record holds the
    // value from before the run, and it is applied last.
    for (auto it = m_old.rbegin(); it != m_old.rend(); ++it) {
      if (it->second)
        setenv(it->first.c_str(), it->second->c_str(), 1);
      else
        unsetenv(it->first.c_str());
    }
  }
  CRunEnvironment(const CRunEnvironment&) = delete;
  CRunEnvironment& operator=(const CRunEnvironment&) = delete;

private:
  RunEnvironment m_old;
};

}  // namespace

SInProcessBoot BootInProcess(const std::string& gameFolder, const std::string& outputPath,
                             const RunEnvironment& environment, platform::gfx::PresentedFrameObserver onPicture) {
  SInProcessBoot run;
  CRunEnvironment settings(environment);
  // The flush keeps output buffered before the redirect on the real standard output instead of
  // letting it leak into the run's file.
  std::fflush(stdout);
  const int savedOutput = dup(STDOUT_FILENO);
  const int output = open(outputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  // If either descriptor cannot be opened, nothing is redirected and the result reports ran false
  // with status -1.
  if (savedOutput < 0 || output < 0) {
    if (savedOutput >= 0)
      close(savedOutput);
    if (output >= 0)
      close(output);
    return run;
  }
  // Standard output now refers to the file, so the separate descriptor is closed at once.
  dup2(output, STDOUT_FILENO);
  close(output);
  const std::filesystem::path folder = std::filesystem::current_path();
  std::filesystem::current_path(gameFolder);
  if (onPicture)
    platform::gfx::SetPresentedFrameObserver(std::move(onPicture));
  const auto started = std::chrono::steady_clock::now();
  run.status = mainsystem::Boot(0, "-C=1", 1);
  run.ran = true;
  run.milliseconds =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started).count();
  // The observer is cleared after every run, including runs that were given none.
  platform::gfx::SetPresentedFrameObserver(nullptr);
  std::filesystem::current_path(folder);
  // This second flush pushes the run's buffered output into the file before standard output is
  // pointed back.
  std::fflush(stdout);
  dup2(savedOutput, STDOUT_FILENO);
  close(savedOutput);
  std::ifstream in(outputPath, std::ios::binary);
  run.output.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return run;
}

}  // namespace testsupport

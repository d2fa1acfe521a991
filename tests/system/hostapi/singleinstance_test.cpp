/*
 * Checks CDualBoot's single-instance lock across processes and inside one process, and where
 * platform::InstanceLockPath places the lock file. CHelper spawns the lock helper program with a
 * name and reads its one report line and its exit code. Passing "hold" makes the helper keep the
 * lock, and the tests release it by closing the helper's stdin. The SingleInstance fixture points
 * XDG_RUNTIME_DIR at a fresh folder before each test. CDualBoot in this process and every helper
 * spawned with environ therefore compute lock paths inside that folder. The fixture restores the
 * variable and removes the folder afterwards.
 */
#include "system/hostapi/singleinstance.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "platform/instancelock.h"
#include "tests/support/buildpaths.h"
#include "tests/support/tempfolder.h"

// Passed to posix_spawn so the helper sees the XDG_RUNTIME_DIR that SetUp sets.
extern char** environ;

namespace {

using win32only::CDualBoot;

// A child running the lock helper, with its stdin and stdout on pipes.
class CHelper {
public:
  // If a pipe cannot be made, the constructor returns with the pid and every descriptor still at
  // -1, so Started() is false and the destructor has nothing to do.
  CHelper(const std::string& name, bool hold) {
    int in[2], out[2];
    // Both pipes are close-on-exec, so the child keeps only the two ends that dup2 places on
    // descriptors 0 and 1, since a dup2 target does not inherit that flag.
    if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0)
      return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    const std::string program = std::string(TAZRE_HELPER_DIR) + "/tazre_helper_instancelock";
    std::string holdArg = "hold";
    // Without hold, argv[2] is the null pointer that ends the list, so the helper gets only the
    // name.
    char* argv[] = {const_cast<char*>(program.c_str()), const_cast<char*>(name.c_str()),
                    hold ? holdArg.data() : nullptr, nullptr};
    // A failed spawn leaves m_pid at -1, but the pipe ends are still stored below, so the
    // destructor closes them.
    if (posix_spawn(&m_pid, program.c_str(), &actions, nullptr, argv, environ) != 0)
      m_pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    // The parent drops the child's ends; if it kept out[1] open, ReadLine could never reach end of
    // file.
    close(in[0]);
    close(out[1]);
    m_stdin = in[1];
    m_stdout = out[0];
  }

  // Stdin is closed before the wait, the same order the tests use to let a holding helper exit.
  ~CHelper() {
    CloseStdin();
    if (m_pid > 0)
      Wait();
    if (m_stdout >= 0)
      close(m_stdout);
  }

  // The helper's one report line.
  std::string ReadLine() {
    std::string line;
    char c;
    // Stops at a newline, at end of file or on a failed read, so a helper that prints nothing
    // gives an empty string.
    while (read(m_stdout, &c, 1) == 1 && c != '\n')
      line.push_back(c);
    return line;
  }

  void CloseStdin() {
    if (m_stdin >= 0)
      close(m_stdin);
    m_stdin = -1;
  }

  void Kill() { kill(m_pid, SIGKILL); }

  // The exit code, or -1 when it did not exit normally.
  int Wait() {
    int status = 0;
    // m_pid is cleared before waiting so a later Wait or the destructor does not reap the same
    // child twice; a second call returns -1.
    const pid_t pid = m_pid;
    m_pid = -1;
    if (pid <= 0 || waitpid(pid, &status, 0) != pid)
      return -1;
    // A child ended by a signal, as after Kill, gives -1.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  bool Started() const { return m_pid > 0; }

private:
  pid_t m_pid = -1;
  int m_stdin = -1;
  int m_stdout = -1;
};

// Each test gets its own runtime folder, which the helpers inherit.
class SingleInstance : public ::testing::Test {
protected:
  void SetUp() override {
    // The old value is copied into m_previous because the pointer getenv returns may not survive
    // the setenv below.
    const char* previous = std::getenv("XDG_RUNTIME_DIR");
    m_hadPrevious = previous != nullptr;
    if (previous)
      m_previous = previous;
    // mkdtemp replaces the XXXXXX in place, so folder then holds the created path.
    char folder[] = "/tmp/tazre-lock-test-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    m_folder = folder;
    setenv("XDG_RUNTIME_DIR", m_folder.c_str(), 1);
  }

  void TearDown() override {
    if (m_hadPrevious)
      setenv("XDG_RUNTIME_DIR", m_previous.c_str(), 1);
    else
      unsetenv("XDG_RUNTIME_DIR");
    // Removal goes through the shell; a failure is reported but does not abort the run.
    std::string command = "rm -rf '" + m_folder + "'";
    if (std::system(command.c_str()) != 0)
      ADD_FAILURE() << "could not remove " << m_folder;
  }

  std::string m_folder;
  std::string m_previous;
  bool m_hadPrevious = false;
};

// While boot holds GameA, a helper is refused with "held" and exit code 1, but GameB is free; once
// boot is destroyed at the end of the block, a helper acquires GameA and exits with 0.
TEST_F(SingleInstance, SecondProcessIsRefusedWhileTheFirstHoldsTheLock) {
  {
    CDualBoot boot;
    ASSERT_TRUE(boot.Create("GameA"));
    CHelper second("GameA", false);
    ASSERT_TRUE(second.Started());
    EXPECT_EQ(second.ReadLine(), "held");
    EXPECT_EQ(second.Wait(), 1);

    // Another game's name is free.
    CHelper other("GameB", false);
    EXPECT_EQ(other.ReadLine(), "acquired");
    EXPECT_EQ(other.Wait(), 0);
  }
  CHelper after("GameA", false);
  EXPECT_EQ(after.ReadLine(), "acquired");
  EXPECT_EQ(after.Wait(), 0);
}

// The helper reports "acquired" only after taking the lock, so this process tries second; the
// refused Create sets IsHeldElsewhere and leaves IsHeld false.
TEST_F(SingleInstance, LockHeldByAnotherProcess) {
  CHelper first("Game", true);
  ASSERT_TRUE(first.Started());
  ASSERT_EQ(first.ReadLine(), "acquired");

  CDualBoot boot;
  EXPECT_FALSE(boot.Create("Game"));
  EXPECT_TRUE(boot.IsHeldElsewhere());
  EXPECT_FALSE(boot.IsHeld());
  // The same object can still take another, free name.
  EXPECT_TRUE(boot.Create("Game2"));
  // A successful Create clears the held-elsewhere flag left by the earlier failure.
  EXPECT_FALSE(boot.IsHeldElsewhere());

  // Closing stdin lets the holding helper exit normally, after which the name is free again.
  first.CloseStdin();
  EXPECT_EQ(first.Wait(), 0);
  EXPECT_TRUE(boot.Create("Game"));
}

// SIGKILL gives the helper no chance to release anything; Wait reports -1 for the signal, and the
// name must still be free afterwards.
TEST_F(SingleInstance, LockDiesWithACrashedHolder) {
  CHelper first("Crash", true);
  ASSERT_EQ(first.ReadLine(), "acquired");
  first.Kill();
  EXPECT_EQ(first.Wait(), -1);
  CDualBoot boot;
  EXPECT_TRUE(boot.Create("Crash"));
}

TEST_F(SingleInstance, TwoObjectsInOneProcessExcludeEachOther) {
  CDualBoot first, second;
  ASSERT_TRUE(first.Create("Same"));
  EXPECT_FALSE(second.Create("Same"));
  EXPECT_TRUE(second.IsHeldElsewhere());
}

TEST_F(SingleInstance, LockFileStaysInTheRuntimeFolder) {
  // Names with separators, parent references and non-ASCII bytes must each map to a single
  // component starting with tazre- directly inside the runtime folder.
  for (const std::string name : {"../../etc/x", "a/b", "..", "\x83\x51\x81\x5B\x83\x80"}) {
    const std::string path = platform::InstanceLockPath(name);
    // rfind from position 0 returns 0 only when path starts with the prefix.
    ASSERT_EQ(path.rfind(m_folder + "/tazre-", 0), 0u) << path;
    // The component is everything after the folder and its slash, and it may hold neither a slash
    // nor two dots.
    const std::string component = path.substr(m_folder.size() + 1);
    EXPECT_EQ(component.find('/'), std::string::npos) << path;
    EXPECT_EQ(component.find(".."), std::string::npos) << path;
  }
  CDualBoot boot;
  ASSERT_TRUE(boot.Create("../escape"));
  struct stat st;
  // Create really makes the file at the mapped path, so stat finds it there.
  ASSERT_EQ(stat(platform::InstanceLockPath("../escape").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_TRUE(S_ISREG(st.st_mode));
}

TEST_F(SingleInstance, LinkAtTheLockPathIsRefused) {
  // A regular file for the link to point at, so the link is not dangling.
  const std::string target = m_folder + "/victim";
  {
    FILE* file = std::fopen(target.c_str(), "w");
    ASSERT_NE(file, nullptr);
    std::fclose(file);
  }
  ASSERT_EQ(symlink(target.c_str(), platform::InstanceLockPath("Linked").c_str()), 0);
  CDualBoot boot;
  EXPECT_FALSE(boot.Create("Linked"));
  EXPECT_FALSE(boot.IsHeldElsewhere()) << "a system failure, not a running game";
}

// Without a usable XDG_RUNTIME_DIR (unset, or a folder others may write to)
// the lock lives in a private folder of this user below TMPDIR, made with
// mode 0700; one that is not private is not used.
TEST_F(SingleInstance, WithoutARuntimeFolderTheLockGoesToAPrivateFolder) {
  // TMPDIR gets a sticky, world-writable folder, the shape of a shared temporary folder.
  const std::string temporary = m_folder + "/tmp";
  ASSERT_EQ(mkdir(temporary.c_str(), 0777), 0);
  ASSERT_EQ(chmod(temporary.c_str(), 01777), 0);
  testsupport::CScopedEnvironment tmpdir("TMPDIR", temporary);
  // The fallback folder expected below TMPDIR is named tazre- followed by the effective user id.
  const std::string privateFolder = temporary + "/tazre-" + std::to_string(geteuid());
  const std::string shared = m_folder + "/shared";
  ASSERT_EQ(mkdir(shared.c_str(), 0777), 0);
  ASSERT_EQ(chmod(shared.c_str(), 0777), 0);
  // Three settings that must all fall back: unset (the empty string here), a relative path, and a
  // folder with mode 0777.
  for (const char* runtime : {"", "relative/path", shared.c_str()}) {
    if (runtime[0])
      setenv("XDG_RUNTIME_DIR", runtime, 1);
    else
      unsetenv("XDG_RUNTIME_DIR");
    const std::string path = platform::InstanceLockPath("Game");
    EXPECT_EQ(path.rfind(privateFolder + "/tazre-", 0), 0u) << runtime << ": " << path;
    struct stat st;
    // lstat does not follow links, so this checks the folder entry itself; the first pass creates
    // it and later passes reuse it.
    ASSERT_EQ(lstat(privateFolder.c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    CDualBoot boot;
    EXPECT_TRUE(boot.Create("Game")) << runtime;
  }

  // A folder of that name that others may write to, or a link, is not used:
  // there is no lock then.
  ASSERT_EQ(chmod(privateFolder.c_str(), 0777), 0);
  // An empty path means no usable location, and Create then fails without claiming another holder.
  EXPECT_EQ(platform::InstanceLockPath("Game"), "");
  CDualBoot refused;
  EXPECT_FALSE(refused.Create("Game"));
  EXPECT_FALSE(refused.IsHeldElsewhere());
  std::string command = "rm -rf '" + privateFolder + "'";
  ASSERT_EQ(std::system(command.c_str()), 0);
  // After the folder is removed, a link to the shared folder takes its name, and that is refused
  // as well.
  ASSERT_EQ(symlink(shared.c_str(), privateFolder.c_str()), 0);
  EXPECT_EQ(platform::InstanceLockPath("Game"), "");
}

// A lock path that is no regular file of this user (a FIFO planted there,
// a folder) is refused at once, never waited on.
TEST_F(SingleInstance, LockPathsThatAreNoRegularFileAreRefused) {
  // A FIFO and a folder are planted at the lock paths of two names before any Create runs.
  ASSERT_EQ(mkfifo(platform::InstanceLockPath("Fifo").c_str(), 0600), 0);
  ASSERT_EQ(mkdir(platform::InstanceLockPath("Folder").c_str(), 0700), 0);
  for (const char* name : {"Fifo", "Folder"}) {
    CDualBoot boot;
    EXPECT_FALSE(boot.Create(name)) << name;
    EXPECT_FALSE(boot.IsHeldElsewhere()) << name;
  }
}

}  // namespace

/*
 * Tests CFileMapping, a named shared-memory block that one object creates and others open by name,
 * and the name reduction in SharedMemoryObjectName. Blocks appear under /dev/shm, so ShmPath lets
 * tests check those files directly. Names carry the process id, so concurrent runs do not collide.
 * The last test forks a child that holds a block. One pipe tells the parent the block exists, and
 * the other keeps the child alive until the parent closes it.
 */
#include "system/hostapi/filemapping.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "platform/sharedmemory.h"

namespace {

using win32only::CFileMapping;

// A name no other test run uses at the same time.
std::string UniqueName(const std::string& stem) { return stem + "-" + std::to_string(getpid()); }

// The object name begins with its only slash, so appending it gives a path directly under
// /dev/shm.
std::string ShmPath(const std::string& name) { return "/dev/shm" + platform::SharedMemoryObjectName(name); }

TEST(FileMapping, CreatedBlockIsSeenByOpen) {
  const std::string name = UniqueName("Qeb4xVMOutput");
  CFileMapping sender;
  ASSERT_TRUE(sender.Create(name, 4096));
  EXPECT_EQ(sender.GetSize(), 4096u);
  EXPECT_EQ(sender.GetName(), name);
  ASSERT_NE(sender.GetView(), nullptr);
  // Seven bytes include the terminating zero, so the receiver can compare the view as a C string.
  std::memcpy(sender.GetView(), "record", 7);

  CFileMapping receiver;
  ASSERT_TRUE(receiver.Open(name));
  EXPECT_EQ(receiver.GetSize(), 4096u);
  EXPECT_STREQ(static_cast<const char*>(receiver.GetView()), "record");

  // The receiver keeps its view after the sender closes; the name is gone.
  sender.Close();
  EXPECT_STREQ(static_cast<const char*>(receiver.GetView()), "record");
  CFileMapping late;
  // Once the creator has closed, the name cannot be opened, and the failed object stays empty.
  EXPECT_FALSE(late.Open(name));
  EXPECT_EQ(late.GetView(), nullptr);
  EXPECT_EQ(late.GetSize(), 0u);
  EXPECT_TRUE(late.GetName().empty());
}

TEST(FileMapping, CreateRefusesANameInUseAndLeavesTheBlockAlone) {
  const std::string name = UniqueName("TazreRunUserMessage");
  CFileMapping first;
  ASSERT_TRUE(first.Create(name, 64));
  std::memset(first.GetView(), 0x5A, 64);

  CFileMapping second;
  // Create refuses a name already in use even with a different size, and the second object stays
  // empty.
  EXPECT_FALSE(second.Create(name, 128));
  EXPECT_EQ(second.GetView(), nullptr);
  EXPECT_EQ(second.GetSize(), 0u);
  EXPECT_TRUE(second.GetName().empty());

  CFileMapping reader;
  ASSERT_TRUE(reader.Open(name));
  ASSERT_EQ(reader.GetSize(), 64u);
  const auto* bytes = static_cast<const uint8_t*>(reader.GetView());
  // All 64 bytes still read 0x5A, so the refused Create neither resized nor overwrote the block.
  for (int i = 0; i < 64; ++i)
    ASSERT_EQ(bytes[i], 0x5A);
}

TEST(FileMapping, CreateAgainClosesTheFirstBlock) {
  const std::string a = UniqueName("first"), b = UniqueName("second");
  CFileMapping mapping;
  ASSERT_TRUE(mapping.Create(a, 16));
  ASSERT_TRUE(mapping.Create(b, 32));
  EXPECT_EQ(mapping.GetName(), b);
  EXPECT_EQ(mapping.GetSize(), 32u);
  // The first name is free again.
  CFileMapping other;
  // Creating b closed a, so a can be created again by another object.
  EXPECT_TRUE(other.Create(a, 16));
}

TEST(FileMapping, CloseAndUnmap) {
  CFileMapping mapping;
  mapping.Close();  // closed: nothing happens
  const std::string name = UniqueName("unmap");
  ASSERT_TRUE(mapping.Create(name, 16));
  mapping.Unmap();
  EXPECT_EQ(mapping.GetView(), nullptr);
  // Still held: the name stays taken until Close.
  CFileMapping other;
  // Unmap drops only the view; the object still holds the name.
  EXPECT_FALSE(other.Create(name, 16));
  mapping.Close();
  // A second Close is harmless.
  mapping.Close();
  EXPECT_TRUE(mapping.GetName().empty());
  EXPECT_EQ(mapping.GetSize(), 0u);
  EXPECT_TRUE(other.Create(name, 16));
}

TEST(FileMapping, SizeZeroAndMissingNamesFail) {
  CFileMapping mapping;
  EXPECT_FALSE(mapping.Create(UniqueName("empty"), 0));
  EXPECT_FALSE(mapping.Open(UniqueName("never-made")));
}

TEST(FileMapping, NamesBecomeOneSafeComponent) {
  const std::string hostile[] = {
      "../../etc/passwd", "a/b", "..", "/", "x\\y", std::string(1000, 'n'), std::string("\x83\x65\x83\x58\x83\x67", 6)};
  for (const auto& name : hostile) {
    const std::string object = platform::SharedMemoryObjectName(name);
    // If the last slash is at position 0, the leading slash is the only one, so the name is a
    // single path component.
    EXPECT_EQ(object.rfind('/'), 0u) << name;
    EXPECT_EQ(object.find(".."), std::string::npos) << name;
    EXPECT_EQ(object.find('.'), std::string::npos) << name;
    EXPECT_LE(object.size(), 200u) << name;
    // rfind with position 0 checks a prefix: every object name starts with the prefix carrying the
    // effective user id.
    EXPECT_EQ(object.rfind("/tazre-" + std::to_string(geteuid()) + "-", 0), 0u) << name;
  }
  // Reduction keeps different names apart.
  EXPECT_NE(platform::SharedMemoryObjectName("a/b"), platform::SharedMemoryObjectName("a_b"));
  EXPECT_NE(platform::SharedMemoryObjectName("a/b"), platform::SharedMemoryObjectName("a%2Fb"));
  EXPECT_NE(platform::SharedMemoryObjectName(std::string(1000, 'n')),
            platform::SharedMemoryObjectName(std::string(1001, 'n')));

  // A hostile name makes its block in the shared-memory folder only.
  const std::string name = "../" + UniqueName("escape");
  CFileMapping mapping;
  ASSERT_TRUE(mapping.Create(name, 16));
  struct stat st;
  EXPECT_EQ(stat(ShmPath(name).c_str(), &st), 0);
  // The "../" did not place a file one level up in /dev.
  EXPECT_NE(stat(("/dev/" + UniqueName("escape")).c_str(), &st), 0);
}

TEST(FileMapping, BlockIsPrivateToTheUser) {
  const std::string name = UniqueName("mode");
  CFileMapping mapping;
  ASSERT_TRUE(mapping.Create(name, 16));
  struct stat st;
  ASSERT_EQ(stat(ShmPath(name).c_str(), &st), 0);
  // Only the owner may read and write the block.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(st.st_uid, geteuid());
}

// Another process holds a block: Create fails and the block is untouched;
// when that process dies without closing, the name is taken over.
TEST(FileMapping, BlocksOfOtherProcesses) {
  const std::string name = UniqueName("crossprocess");
  int ready[2], hold[2];
  ASSERT_EQ(pipe(ready), 0);
  ASSERT_EQ(pipe(hold), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    close(ready[0]);
    close(hold[1]);
    CFileMapping mapping;
    // The child reports whether its Create worked, as 'y' or 'n', through the ready pipe.
    char status = mapping.Create(name, 32) ? 'y' : 'n';
    if (status == 'y')
      std::memcpy(mapping.GetView(), "child", 6);
    if (write(ready[1], &status, 1) != 1)
      _exit(2);
    char byte;
    // The read blocks until the parent closes hold[1]. It then returns 0 and the child exits.
    while (read(hold[0], &byte, 1) > 0) {}
    _exit(0);  // dies without Close: the name stays behind, unheld
  }
  // Each side closes the pipe ends it does not use. Otherwise the child's read on hold would never
  // see end of file.
  close(ready[1]);
  close(hold[0]);
  char status = 0;
  ASSERT_EQ(read(ready[0], &status, 1), 1);
  ASSERT_EQ(status, 'y');

  CFileMapping mapping;
  // The living child holds the name, so Create refuses it while Open still reads the child's data.
  EXPECT_FALSE(mapping.Create(name, 32));
  CFileMapping reader;
  ASSERT_TRUE(reader.Open(name));
  EXPECT_STREQ(static_cast<const char*>(reader.GetView()), "child");
  reader.Close();

  close(hold[1]);
  int waitStatus = 0;
  ASSERT_EQ(waitpid(child, &waitStatus, 0), child);
  EXPECT_TRUE(WIFEXITED(waitStatus) && WEXITSTATUS(waitStatus) == 0);
  close(ready[0]);

  struct stat st;
  EXPECT_EQ(stat(ShmPath(name).c_str(), &st), 0) << "the dead holder's name is still there";
  // The dead child left the name behind, unheld. Create takes it over with a fresh zeroed block.
  EXPECT_TRUE(mapping.Create(name, 32));
  EXPECT_EQ(static_cast<const char*>(mapping.GetView())[0], 0) << "a new block, not the old one";
  mapping.Close();
  // Close by the creator removes the name from /dev/shm.
  EXPECT_NE(stat(ShmPath(name).c_str(), &st), 0);
}

}  // namespace

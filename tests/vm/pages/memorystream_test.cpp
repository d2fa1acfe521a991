/*
 * Exercises CMemoryStream, a growable byte buffer with one read/write position. A read that finds
 * too few bytes fails without moving the position or changing its output. Integers are four
 * little-endian bytes, and a string is read up to a zero byte that must lie inside the data.
 * Writes grow the buffer by kWriteSlack beyond what they need. Saving through
 * globals::SaveFolder() writes only the bytes before the position. CRecycleMemoryWrapper is
 * checked as a view over a CFastMemory buffer it only points to.
 */
#include "vm/save/memorystream.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include <cstring>
#include <filesystem>

#include "base/globals/globals.h"

namespace {

using memory::CMemoryStream;

// The size comes from bytes.size(), so embedded zero bytes are loaded too.
void Fill(CMemoryStream& stream, const std::string& bytes) { stream.Assign(bytes.data(), int32_t(bytes.size())); }

TEST(MemoryStream, FailedReadsConsumeNothing) {
  CMemoryStream stream;
  Fill(stream, std::string("\x01\x02\x03", 3));
  int32_t value = 7;
  // Three bytes cannot hold a four-byte int, so the read fails and leaves both the position and
  // value (7) as they were.
  EXPECT_FALSE(stream.ReadInt(value));
  EXPECT_EQ(stream.GetPosition(), 0);
  EXPECT_EQ(value, 7);
  char bytes[4];
  EXPECT_FALSE(stream.ReadBytes(bytes, 4));
  // A negative count is refused, while a zero count succeeds and reads nothing.
  EXPECT_FALSE(stream.ReadBytes(bytes, -1));
  EXPECT_TRUE(stream.ReadBytes(bytes, 0));
  EXPECT_EQ(stream.GetPosition(), 0);
}

TEST(MemoryStream, IntsAreLittleEndianTwosComplement) {
  CMemoryStream stream;
  ASSERT_TRUE(stream.WriteInt(-2));
  ASSERT_TRUE(stream.WriteInt(0x01020304));
  // -2 is 0xFFFFFFFE in two's complement, stored low byte first; 0x01020304 likewise appears as 04
  // 03 02 01.
  const uint8_t expected[8] = {0xFE, 0xFF, 0xFF, 0xFF, 0x04, 0x03, 0x02, 0x01};
  EXPECT_EQ(std::memcmp(stream.Data(), expected, 8), 0);
  // The two writes moved the position to 8, so reading back needs a rewind to 0.
  ASSERT_TRUE(stream.SetPosition(0));
  int32_t a = 0, b = 0;
  ASSERT_TRUE(stream.ReadInt(a));
  ASSERT_TRUE(stream.ReadInt(b));
  EXPECT_EQ(a, -2);
  EXPECT_EQ(b, 0x01020304);
}

TEST(MemoryStream, StringsNeedTheirZeroInsideTheData) {
  std::string text;
  CMemoryStream unterminated;
  Fill(unterminated, "AB");
  EXPECT_FALSE(unterminated.ReadString(text));
  EXPECT_EQ(unterminated.GetPosition(), 0);

  CMemoryStream terminated;
  Fill(terminated, std::string("AB\0C", 4));
  ASSERT_TRUE(terminated.ReadString(text));
  EXPECT_EQ(text, "AB");
  // Position 3 is just past the consumed zero: two text bytes plus the terminator.
  EXPECT_EQ(terminated.GetPosition(), 3);
  EXPECT_FALSE(terminated.ReadString(text));  // "C" has no zero
}

TEST(MemoryStream, SetPositionRefusesTheEndAndNegatives) {
  CMemoryStream stream;
  Fill(stream, "abcd");
  // With 4 bytes the valid positions are 0 to 3, so the end (4) is refused, like -1.
  EXPECT_FALSE(stream.SetPosition(4));
  EXPECT_FALSE(stream.SetPosition(-1));
  EXPECT_TRUE(stream.SetPosition(3));
  EXPECT_EQ(stream.GetPosition(), 3);
}

TEST(MemoryStream, WritesGrowInLargeSteps) {
  CMemoryStream stream;
  ASSERT_TRUE(stream.WriteInt(1));
  // One 4-byte write grows Size to 4 + kWriteSlack, while the position advances only by 4.
  EXPECT_EQ(int32_t(stream.Size()), 4 + CMemoryStream::kWriteSlack);
  EXPECT_EQ(stream.GetPosition(), 4);
  const uint8_t* before = stream.Data();
  const int32_t capacity = int32_t(stream.Allocated());
  ASSERT_TRUE(stream.WriteInt(2));
  // The second int fits in the slack, so neither the data pointer nor the capacity changes.
  EXPECT_EQ(stream.Data(), before);
  EXPECT_EQ(int32_t(stream.Allocated()), capacity);
  EXPECT_EQ(int32_t(stream.Size()), 4 + CMemoryStream::kWriteSlack);
}

TEST(MemoryStream, WriteAtEdges) {
  CMemoryStream stream;
  // A zero-length write succeeds without growing the buffer, even at offset 1000.
  EXPECT_TRUE(stream.WriteAt(1000, "x", 0));
  EXPECT_EQ(int32_t(stream.Size()), 0);
  // Damaged callers may pass negative values: refused without a write.
  EXPECT_FALSE(stream.WriteAt(-4, "abcd", 4));
  EXPECT_FALSE(stream.WriteAt(0, "abcd", -4));
  // A write far past the end still lands inside the buffer.
  const int32_t far = 3 * CMemoryStream::kWriteSlack;
  ASSERT_TRUE(stream.WriteAt(far, "abcd", 4));
  // WriteAt grows the buffer to cover offset far plus 4 bytes but leaves the position at 0.
  EXPECT_GE(int32_t(stream.Size()), far + 4);
  EXPECT_EQ(std::memcmp(stream.Data() + far, "abcd", 4), 0);
  EXPECT_EQ(stream.GetPosition(), 0);
}

TEST(MemoryStream, AssignZeroEmpties) {
  CMemoryStream stream;
  Fill(stream, "abc");
  ASSERT_TRUE(stream.SetPosition(2));
  // Assigning null with size 0 empties the stream and resets the position from 2 to 0.
  ASSERT_TRUE(stream.Assign(nullptr, 0));
  EXPECT_EQ(int32_t(stream.Size()), 0);
  EXPECT_EQ(stream.GetPosition(), 0);
}

TEST(MemoryStream, SaveFolderRoundTripWritesOnlyUpToThePosition) {
  const std::string saved = globals::SaveFolder();
  globals::SaveFolder().clear();
  CMemoryStream stream;
  ASSERT_TRUE(stream.WriteInt(0x11223344));
  // With the folder cleared, both saving and loading fail.
  EXPECT_FALSE(stream.SaveToSaveFolder("state.dat"));
  EXPECT_FALSE(stream.LoadFromSaveFolder("state.dat"));

  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("tazre_stream_" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  globals::SaveFolder() = folder.string() + "/";
  ASSERT_TRUE(stream.WriteString("end"));
  ASSERT_TRUE(stream.SaveToSaveFolder("state.dat"));
  // 8 bytes are saved: the 4-byte int plus "end" and its zero, up to the position and not the
  // slack-padded Size.
  EXPECT_EQ(std::filesystem::file_size(folder / "state.dat"), 8u);

  CMemoryStream loaded;
  ASSERT_TRUE(loaded.LoadFromSaveFolder("state.dat"));
  EXPECT_EQ(int32_t(loaded.Size()), 8);
  EXPECT_EQ(loaded.GetPosition(), 0);
  int32_t value = 0;
  std::string text;
  ASSERT_TRUE(loaded.ReadInt(value));
  ASSERT_TRUE(loaded.ReadString(text));
  EXPECT_EQ(value, 0x11223344);
  EXPECT_EQ(text, "end");
  EXPECT_FALSE(loaded.LoadFromSaveFolder("missing.dat"));

  std::filesystem::remove_all(folder);
  // The previous folder is restored so later tests see the global unchanged.
  globals::SaveFolder() = saved;
}

TEST(RecycleMemoryWrapper, ViewsABufferItDoesNotOwn) {
  memory::CFastMemory buffer;
  qeb43vm::CRecycleMemoryWrapper view(&buffer);
  // AddRef and Release both return 1, so the count does not change across calls.
  EXPECT_EQ(view.AddRef(), 1);
  EXPECT_EQ(view.Release(), 1);
  ASSERT_TRUE(view.Allocate(8));
  // Allocating through the view sizes the buffer it points to.
  EXPECT_EQ(int32_t(buffer.Size()), 8);
  view.Clear();
  // Memory stays allocated, but an empty buffer has no data.
  EXPECT_GT(int32_t(buffer.Allocated()), 0);
  EXPECT_EQ(view.GetData(), nullptr);
  // Negative sizes are refused by both Allocate and Resize.
  EXPECT_FALSE(view.Allocate(-1));
  EXPECT_FALSE(view.Resize(-1));
}

}  // namespace

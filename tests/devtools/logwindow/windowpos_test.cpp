// The reader of "LogViewerWindowPos.sav" against sound and damaged records.
#include "devtools/logwindow/windowpos.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "tests/support/tempfolder.h"

namespace {

using crayfish::SWindowPos;

// A sound record from WriteWindowPos is the base of every case. Each damaged case cuts it or
// overwrites bytes in place, and ReadWindowPos must refuse each of them while still accepting
// extra bytes after the record.
TEST(LogWindowPosFile, SoundAndDamagedRecords) {
  // The negative left checks that a signed position survives the round trip.
  const SWindowPos place{-20, 30, 800, 600};
  const std::vector<uint8_t> sound = crayfish::WriteWindowPos(place);
  ASSERT_EQ(sound.size(), crayfish::kWindowPosSize);
  // Copies the sound record and overwrites it from offset `at`; out is indexed without a bound
  // check, so every caller keeps at + bytes.size() within kWindowPosSize.
  const auto patched = [&](size_t at, std::vector<uint8_t> bytes) {
    std::vector<uint8_t> out = sound;
    for (size_t i = 0; i < bytes.size(); ++i)
      out[at + i] = bytes[i];
    return out;
  };
  std::vector<uint8_t> longer = sound;
  longer.push_back(0xAA);
  struct SCase {
    const char* name;
    std::vector<uint8_t> bytes;
    bool read;
  };
  const SCase cases[] = {
      {"sound", sound, true},
      {"bytes after the record", longer, true},
      {"short", std::vector<uint8_t>(sound.begin(), sound.end() - 1), false},
      {"empty", {}, false},
      {"foreign tag", patched(0, {'C', 'F', 'M'}), false},
      {"tag without its zero", patched(3, {'X'}), false},
      {"version 1", patched(4, {1}), false},
      {"width 0", patched(16, {0, 0, 0, 0}), false},
      {"negative height", patched(20, {0xFF, 0xFF, 0xFF, 0xFF}), false},
      {"width beyond any screen", patched(16, {0, 0, 0, 1}), false},
      {"left beyond any screen", patched(8, {0, 0, 0, 0x40}), false},
  };
  for (const SCase& c : cases) {
    // Starting from {1, 2, 3, 4} tells a refused read apart from one that wrote the fields.
    SWindowPos read{1, 2, 3, 4};
    EXPECT_EQ(crayfish::ReadWindowPos(c.bytes.data(), c.bytes.size(), read), c.read) << c.name;
    // On success all four fields come back as written; on refusal left must still be 1, so a
    // refused record leaves the output as it was.
    if (c.read)
      EXPECT_EQ(std::vector<int>({read.left, read.top, read.width, read.height}), std::vector<int>({-20, 30, 800, 600}))
          << c.name;
    else
      EXPECT_EQ(read.left, 1) << c.name;  // untouched
  }
  SWindowPos read;
  // A null buffer is refused even with a size of a whole record.
  EXPECT_FALSE(crayfish::ReadWindowPos(nullptr, 24, read));
}

// The script names the folder the position is kept in: it is written below
// the game and save folders only, never through a link (a link standing for
// the file is replaced by the new file).
TEST(LogWindowPosFile, IsWrittenOnlyWhereTheGameMayWrite) {
  testsupport::CTempSaveFolder game;
  testsupport::CTempFolder outside;
  const SWindowPos place{10, 20, 640, 480};
  ASSERT_TRUE(crayfish::SaveWindowPos(game.EnginePath(), place));
  SWindowPos read;
  ASSERT_TRUE(crayfish::LoadWindowPos(game.EnginePath(), read));
  EXPECT_EQ(read.width, 640);

  // A folder outside the game and save folders is refused, and no file appears in it.
  EXPECT_FALSE(crayfish::SaveWindowPos(outside.EnginePath(), place));
  EXPECT_FALSE(outside.Exists(crayfish::kWindowPosFileName));
  outside.PutText("kept.sav", "kept");
  // A directory link inside the game folder that leads outside is refused the same way.
  std::filesystem::create_directory_symlink(outside.HostPath(), game.At("away"));
  EXPECT_FALSE(crayfish::SaveWindowPos(game.EngineAt("away"), place));
  EXPECT_FALSE(outside.Exists(crayfish::kWindowPosFileName));
  game.MakeFolder("linked");
  // A link standing where the file goes is replaced: the save succeeds, the linked file keeps its
  // text, and a plain file takes the link's place.
  std::filesystem::create_symlink(outside.At("kept.sav"), game.At("linked/") + crayfish::kWindowPosFileName);
  EXPECT_TRUE(crayfish::SaveWindowPos(game.EngineAt("linked"), place));
  EXPECT_EQ(outside.GetText("kept.sav"), "kept");
  EXPECT_FALSE(std::filesystem::is_symlink(game.At("linked/") + crayfish::kWindowPosFileName));
}

}  // namespace

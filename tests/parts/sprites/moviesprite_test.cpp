// The movie sprite over written movies and the real player on a manual
// clock: the background colour before the first picture, the two frame
// surfaces taking turns, Create on the same file rewinding, an unopenable
// file, the save block with a finished movie, the dump and the EX form.
#include "parts/sprites/moviesprite.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "base/fileimage.h"
#include "base/sjis.h"
#include "exdata/exreaderwrappers.h"
#include "graphics/sprites/sprite.h"
#include "media/surface/graphcomponent.h"
#include "media/surface/surfacefactory.h"
#include "movie/apegplayer.h"
#include "parts/surface/drawstate.h"
#include "parts/surface/projection.h"
#include "platform/clock.h"
#include "tests/parts/partstest.h"
#include "tests/parts/sprites/spritetestsupport.h"
#include "tests/support/apegwriter.h"
#include "tests/support/fakemainsystem.h"
#include "tests/support/notices.h"
#include "tests/support/scratchfolder.h"
#include "tests/support/spriteblockwriter.h"

namespace {

using partsengine::CMovieSprite;
using MovieRgb = std::array<int, 3>;

// Decoding order I(0) P(100) B(33) B(66) P(200) B(133) B(166); 32 x 16,
// 233 ms.  A frame surface holds a picture as luma, blue and red
// difference bytes (the sprite engine's movie shader turns them into
// colour): a flat picture of luma v is (v, 128, 128).
const std::vector<apegwriter::SFlatPicture> kMovieSpritePictures = {
    {'I', 0, 40, true}, {'P', 100, 70}, {'B', 33, 50}, {'B', 66, 60}, {'P', 200, 100}, {'B', 133, 80}, {'B', 166, 90},
};
constexpr int32_t kMovieSpriteLength = 233;

class CMovieClockTimer final : public ITimer {
public:
  int GetTime() override { return int(platform::Clock().Milliseconds()); }
};

class MovieSprite : public testing::Test {
protected:
  MovieSprite() : m_scopedClock(m_clock) {
    m_system.Serve<ITimer>(&m_timer);
    mainsystem::SetMainSystem(&m_system);
    graph::CreateComponent();
    surfacefactory::CreateComponent();
    partsengine::CreateGlobalProjection(64, 32);
    const apegwriter::Bytes movie = apegwriter::WriteFlatMovie(32, 16, kMovieSpritePictures, kMovieSpriteLength).file;
    m_folder.Write("movie.apg", std::string(movie.begin(), movie.end()));
    m_folder.Write("other.apg", std::string(movie.begin(), movie.end()));
    m_folder.Write("junk.apg", "APEG not really");
    path = m_folder.Path("movie.apg");
  }
  ~MovieSprite() override {
    partsengine::DestroyGlobalProjection();
    surfacefactory::DestroyComponent();
    graph::DestroyComponent();
    mainsystem::SetMainSystem(nullptr);
  }

  void At(uint64_t movieTime) { m_clock.Set(kStart + movieTime); }
  // Plays from the start and waits until every picture is decoded (the
  // decoding thread ends at the end of the file).
  static void PlayAndDecode(CMovieSprite& sprite, int32_t from = 0) {
    ASSERT_NE(sprite.Player(), nullptr);
    ASSERT_TRUE(sprite.Player()->Play(from));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (sprite.Player()->IsDecoding() && std::chrono::steady_clock::now() < deadline)
      std::this_thread::yield();
    ASSERT_FALSE(sprite.Player()->IsDecoding());
  }
  // The colour of pixel (x, y) of the surface the sprite shows.
  static MovieRgb Shown(const CMovieSprite& sprite, int32_t x = 0, int32_t y = 0) {
    common::CInterfacePtr<ISurface> surface = sprite.Surface().GetTexture();
    if (surface.IsNull())
      return {-1, -1, -1};
    const uint8_t* p = surface->GetPixelAddress(x, y);
    return {p[0], p[1], p[2]};
  }
  static MovieRgb Grey(int v) { return {v, 128, 128}; }
  // What the movie shader makes of a pixel's bytes (luma, blue and red
  // differences), in 0..255.
  static MovieRgb ThroughShader(const MovieRgb& bytes) {
    const double luma = (bytes[0] - 16.0) * 1.164383, cb = bytes[1] - 128.0, cr = bytes[2] - 128.0;
    auto channel = [](double v) { return int(std::lround(std::clamp(v, 0.0, 255.0))); };
    return {channel(luma + 1.596027 * cr), channel(luma - 0.391762 * cb - 0.812968 * cr), channel(luma + 2.017232 * cb)};
  }
  // The background colour shows as itself once the shader has turned it
  // into colour (within the rounding of studio-range bytes).
  static void ExpectShowsColour(const CMovieSprite& sprite, int32_t x, int32_t y, const MovieRgb& colour) {
    const MovieRgb shown = ThroughShader(Shown(sprite, x, y));
    for (int k = 0; k < 3; ++k)
      EXPECT_NEAR(shown[k], colour[k], 2) << "channel " << k;
  }

  static constexpr uint64_t kStart = 5000;
  platform::CManualClock m_clock{kStart};
  platform::CScopedClock m_scopedClock;
  CMovieClockTimer m_timer;
  testsupport::CFakeMainSystem m_system;
  scratch::CScratchFolder m_folder;
  std::string path;
};

TEST_F(MovieSprite, ShowsTheColourUntilAPictureThenTheTwoFramesTakeTurns) {
  CMovieSprite sprite;
  EXPECT_EQ(sprite.GetType(), 28);
  EXPECT_FALSE(sprite.IsCreated());
  sprite.AdvanceTime(16);
  EXPECT_FALSE(sprite.HasSprite()) << "nothing to show without a movie";

  ASSERT_TRUE(sprite.Create(path, 1, 0, 10, 20, 300));
  EXPECT_TRUE(sprite.IsCreated());
  EXPECT_EQ(sprite.GetWidth(), 32);
  EXPECT_EQ(sprite.GetHeight(), 16);
  EXPECT_EQ(sprite.GetMovieLength(), kMovieSpriteLength);
  ASSERT_TRUE(sprite.Surface().GetSprite());
  EXPECT_TRUE(sprite.Surface().GetSprite()->movieSource);
  EXPECT_FALSE(sprite.Surface().HasAlphaMap());
  ExpectShowsColour(sprite, 31, 15, {10, 20, 255});  // the colour, clamped

  // Not playing yet: no picture, the colour stays.
  sprite.AdvanceTime(16);
  ExpectShowsColour(sprite, 0, 0, {10, 20, 255});

  PlayAndDecode(sprite);
  struct SCase {
    uint64_t time;
    int luma;
  };
  const SCase cases[] = {{0, 40}, {70, 60}, {120, 70}, {140, 80}};
  std::vector<ISurface*> shown;
  for (const SCase& c : cases) {
    At(c.time);
    sprite.AdvanceTime(16);
    EXPECT_EQ(Shown(sprite), Grey(c.luma)) << c.time;
    shown.push_back(sprite.Surface().GetTexture().Get());
  }
  EXPECT_NE(shown[0], shown[1]);
  EXPECT_EQ(shown[0], shown[2]) << "two surfaces, one per frame";
  EXPECT_EQ(shown[1], shown[3]);

  // Hits over the frame as placed.
  for (bool pixelTest : {false, true}) {
    EXPECT_TRUE(sprite.HitTest(12, 12, spritestest::StateAt(10, 10), pixelTest));
    EXPECT_FALSE(sprite.HitTest(43, 12, spritestest::StateAt(10, 10), pixelTest));
  }
}

TEST_F(MovieSprite, AnUnplayedMovieKeepsShowingItsBackgroundFrame) {
  // The background goes straight into a frame, which stays shown while no
  // picture comes: no copy of it, no new surface to upload each frame.
  CMovieSprite sprite;
  ASSERT_TRUE(sprite.Create(path, 1, 0, 200, 40, 10));
  ISurface* const shown = sprite.Surface().GetTexture().Get();
  for (int frame = 0; frame < 6; ++frame) {
    sprite.AdvanceTime(16);
    EXPECT_EQ(sprite.Surface().GetTexture().Get(), shown) << frame;
    ExpectShowsColour(sprite, 31, 15, {200, 40, 10});
  }
  // Another colour for the same movie shows at once and stays.
  ASSERT_TRUE(sprite.Create(path, 1, 0, 0, 0, 255));
  ISurface* const recoloured = sprite.Surface().GetTexture().Get();
  for (int frame = 0; frame < 3; ++frame) {
    sprite.AdvanceTime(16);
    EXPECT_EQ(sprite.Surface().GetTexture().Get(), recoloured) << frame;
    ExpectShowsColour(sprite, 0, 0, {0, 0, 255});
  }
  // The first picture replaces it.
  PlayAndDecode(sprite);
  At(0);
  sprite.AdvanceTime(16);
  EXPECT_EQ(Shown(sprite), Grey(40));
}

// A movie that stands paused keeps the frame it shows: no copy of the same
// picture and no new surface to upload each frame.  A reset to another time
// shows that time's picture; the colour a rewind fills in gives way to the
// paused picture again.
TEST_F(MovieSprite, APausedMovieKeepsTheFrameItShows) {
  CMovieSprite sprite;
  ASSERT_TRUE(sprite.Create(path, 1, 0, 0, 0, 255));
  sprite.Player()->ResetToTime(100);
  sprite.AdvanceTime(16);
  ASSERT_EQ(Shown(sprite), Grey(70));
  ISurface* const shown = sprite.Surface().GetTexture().Get();
  for (int frame = 0; frame < 4; ++frame) {
    At(uint64_t(frame) * 16);
    sprite.AdvanceTime(16);
    EXPECT_EQ(sprite.Surface().GetTexture().Get(), shown) << frame;
    EXPECT_EQ(Shown(sprite), Grey(70)) << frame;
  }
  sprite.Player()->ResetToTime(200);
  sprite.AdvanceTime(16);
  EXPECT_EQ(Shown(sprite), Grey(100));
  ASSERT_TRUE(sprite.Create(path, 1, 0, 0, 0, 255));
  ExpectShowsColour(sprite, 0, 0, {0, 0, 255});
  sprite.AdvanceTime(16);
  EXPECT_EQ(Shown(sprite), Grey(100)) << "the paused picture after the rewind's colour";
}

// Once a picture has shown, a frame with no picture due keeps it: a movie
// sent back to a time whose picture is not decoded yet (or before its first
// picture) goes on showing what it showed, not the background colour.
TEST_F(MovieSprite, APictureShownStaysWhileNoneIsDue) {
  CMovieSprite sprite;
  ASSERT_TRUE(sprite.Create(path, 1, 0, 0, 0, 255));
  PlayAndDecode(sprite);
  At(140);
  sprite.AdvanceTime(16);
  ASSERT_EQ(Shown(sprite), Grey(80));
  // Before the movie's start nothing is ever due.
  ASSERT_TRUE(sprite.Player()->Seek(-50));
  for (int frame = 0; frame < 3; ++frame) {
    sprite.AdvanceTime(16);
    EXPECT_EQ(Shown(sprite), Grey(80)) << frame;
  }
  // Played again from the start: the picture kept until the first one is decoded.
  ASSERT_TRUE(sprite.Player()->Play(0));
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  for (;;) {
    sprite.AdvanceTime(16);
    if (Shown(sprite) == Grey(40) || std::chrono::steady_clock::now() > deadline)
      break;
    EXPECT_EQ(Shown(sprite), Grey(80));
  }
  EXPECT_EQ(Shown(sprite), Grey(40));
}

// The sprite engine keeps the surface it made a texture from (its texture
// cache) until a drawn frame lets it go, and hands that texture out again
// for the same surface: a surface once shown must never change while
// anyone else holds it, or the screen keeps an old picture.
TEST_F(MovieSprite, AShownFrameThatIsStillHeldIsNeverWrittenAgain) {
  CMovieSprite sprite;
  ASSERT_TRUE(sprite.Create(path, 1, 0, 10, 20, 30));
  PlayAndDecode(sprite);
  struct SHeld {
    common::CInterfacePtr<ISurface> surface;
    MovieRgb bytes;
  };
  std::vector<SHeld> held;
  for (uint64_t time : {0, 40, 70, 120, 140, 170, 210}) {
    At(time);
    sprite.AdvanceTime(16);
    held.push_back({sprite.Surface().GetTexture(), Shown(sprite)});
  }
  EXPECT_EQ(held.front().bytes, Grey(40));
  EXPECT_EQ(held.back().bytes, Grey(100));
  for (size_t i = 0; i < held.size(); ++i) {
    const uint8_t* p = held[i].surface->GetPixelAddress(0, 0);
    EXPECT_EQ(MovieRgb({p[0], p[1], p[2]}), held[i].bytes) << "frame " << i;
  }
  // Let go, the two frames take turns again.
  held.clear();
  std::vector<ISurface*> shown;
  for (uint64_t time : {215, 220, 225, 230}) {
    At(time);
    sprite.AdvanceTime(16);
    shown.push_back(sprite.Surface().GetTexture().Get());
    EXPECT_EQ(Shown(sprite), Grey(100)) << time;
  }
  EXPECT_NE(shown[1], shown[2]);
  EXPECT_EQ(shown[1], shown[3]);
}

TEST_F(MovieSprite, CreatingTheSameFileAgainRewindsAndRefillsWithoutANewPlayer) {
  CMovieSprite sprite;
  ASSERT_TRUE(sprite.Create(path, 1, 0, 10, 20, 30));
  apeg::CApegPlayer* player = sprite.Player();
  PlayAndDecode(sprite);
  At(150);
  EXPECT_EQ(player->GetTime(), 150);

  ASSERT_TRUE(sprite.Create(path, 4, 5, 1, 2, 3));
  EXPECT_EQ(sprite.Player(), player);
  EXPECT_EQ(player->GetTime(), 0);
  ExpectShowsColour(sprite, 0, 0, {1, 2, 3});
  EXPECT_EQ(sprite.GetSoundId(), 4);
  EXPECT_EQ(sprite.GetSoundGroup(), 5);

  ASSERT_TRUE(sprite.Create(m_folder.Path("other.apg"), 4, 5, 1, 2, 3));
  EXPECT_NE(sprite.Player(), player) << "another file, another player";
}

TEST_F(MovieSprite, AFileThatCannotBeOpenedLeavesTheSpriteEmpty) {
  for (const char* name : {"missing.apg", "junk.apg"}) {
    CMovieSprite sprite;
    ASSERT_TRUE(sprite.Create(path, 1, 0, 10, 20, 30));
    testsupport::CNoticeCapture notices;
    EXPECT_FALSE(sprite.Create(m_folder.Path(name), 1, 0, 10, 20, 30)) << name;
    EXPECT_TRUE(notices.Saw(SJIS("【ムービーパーツ】プレイヤーの作成に失敗しました。"))) << name;
    EXPECT_TRUE(notices.Errors().empty()) << name;
    EXPECT_FALSE(sprite.IsCreated()) << name;
    EXPECT_EQ(sprite.Player(), nullptr) << name;
    EXPECT_EQ(sprite.GetWidth(), 0) << name;
    EXPECT_EQ(sprite.GetFileName(), "") << name;
    EXPECT_EQ(sprite.GetSoundId(), 0) << name;
  }
}

TEST_F(MovieSprite, SaveAndLoadKeepThePlayTimeAndAFinishedMovieComesBackFinished) {
  const int32_t colour[3] = {10, 20, 30};
  CMovieSprite sprite;
  fileimage::CFileImageMaker empty;
  sprite.Save(empty);
  const int32_t black[3] = {0, 0, 0};
  EXPECT_EQ(empty.GetBytes(), spriteblockwriter::WriteMovieBlock(0, "", 0, 0, black, -1));

  ASSERT_TRUE(sprite.Create(path, 1, 0, 10, 20, 30));
  PlayAndDecode(sprite);
  At(100);
  fileimage::CFileImageMaker playing;
  sprite.Save(playing);
  EXPECT_EQ(playing.GetBytes(), spriteblockwriter::WriteMovieBlock(1, path, 1, 0, colour, 100));

  struct SCase {
    const char* what;
    std::vector<uint8_t> block;
    bool loads;
    bool created;
    int32_t time;  // -1: finished
  };
  At(300);
  ASSERT_TRUE(sprite.Player()->IsFinished());
  fileimage::CFileImageMaker finished;
  sprite.Save(finished);
  EXPECT_EQ(finished.GetBytes(), spriteblockwriter::WriteMovieBlock(1, path, 1, 0, colour, -1));
  std::vector<uint8_t> cut = playing.GetBytes();
  cut.pop_back();
  const SCase cases[] = {
      {"playing", playing.GetBytes(), true, true, 100},
      {"finished", finished.GetBytes(), true, true, -1},
      {"not created", spriteblockwriter::WriteMovieBlock(0, path, 1, 0, colour, 50), true, false, 0},
      {"short", cut, false, false, 0},
      {"a file gone", spriteblockwriter::WriteMovieBlock(1, m_folder.Path("gone.apg"), 1, 0, colour, 50), false,
       false, 0},
  };
  for (const SCase& c : cases) {
    At(1000);
    CMovieSprite loaded;
    loaded.ClearDirty();
    fileimage::CFileImageAnalyser reader(c.block.data(), c.block.size());
    EXPECT_EQ(loaded.Load(45, reader, false), c.loads) << c.what;
    EXPECT_EQ(loaded.IsCreated(), c.created) << c.what;
    if (!c.created)
      continue;
    EXPECT_TRUE(loaded.IsDirty()) << c.what;
    if (c.time < 0) {
      EXPECT_TRUE(loaded.Player()->IsFinished()) << c.what << ": finished at once";
      EXPECT_EQ(loaded.Player()->GetTime(), kMovieSpriteLength) << c.what;
    } else {
      EXPECT_FALSE(loaded.Player()->IsFinished()) << c.what;
      EXPECT_EQ(loaded.Player()->GetTime(), c.time) << c.what;
    }
  }
}

TEST_F(MovieSprite, DumpAndEXText) {
  CMovieSprite sprite;
  ASSERT_TRUE(sprite.Create(path, 3, 2, 10, 20, 30));
  PlayAndDecode(sprite);
  At(100);
  std::string dump = "M\r\n";
  ASSERT_TRUE(sprite.Dump("*\t", dump));
  EXPECT_EQ(dump, partstest::ToSJIS("M\r\n*\t作成フラグ = 1\r\n*\tファイル名 = \"" + path +
                                    "\"\r\n*\tサウンドＩＤ = 3\r\n*\tサウンドグループ = 2\r\n*\t色 = [10, 20, "
                                    "30]\r\n*\t再生時間 = 100\r\n"));

  const auto tree = partstest::ReadEXText(dump);
  ASSERT_TRUE(tree.IsNotNull());
  CMovieSprite read;
  ASSERT_TRUE(read.ReadEX(45, common::CEXTreeReader(tree->GetNode("M")), false));
  ASSERT_TRUE(read.IsCreated());
  EXPECT_EQ(read.Player()->GetTime(), 100);
  EXPECT_EQ(read.GetSoundId(), 3);
  ExpectShowsColour(read, 0, 0, {10, 20, 30});

  // "作成フラグ" 0 leaves the sprite empty even with a file name; a file
  // that cannot be opened does not stop the reading.
  for (const char* text : {"M\r\n*\t作成フラグ = 0\r\n*\tファイル名 = \"movie.apg\"\r\n",
                           "M\r\n*\t作成フラグ = 1\r\n*\tファイル名 = \"gone.apg\"\r\n*\t再生時間 = -1\r\n"}) {
    const auto other = partstest::ReadEXText(partstest::ToSJIS(text));
    ASSERT_TRUE(other.IsNotNull());
    CMovieSprite empty;
    EXPECT_TRUE(empty.ReadEX(45, common::CEXTreeReader(other->GetNode("M")), false)) << text;
    EXPECT_FALSE(empty.IsCreated()) << text;
    EXPECT_EQ(empty.Player(), nullptr) << text;
  }
}

}  // namespace

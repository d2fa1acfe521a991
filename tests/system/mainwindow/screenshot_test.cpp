// Screenshots of a frame and the screenshot settings files.
#include "system/mainwindow/screenshot.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "base/debugoutput.h"
#include "base/globals/globals.h"
#include "base/sjis.h"
#include "tests/support/framesource.h"
#include "tests/support/tempfolder.h"

namespace {

using testsupport::CPictureFrame;

// A frame cleared to one colour, as the renderer leaves it before drawing.
CPictureFrame Cleared(int width, int height, uint8_t r, uint8_t g, uint8_t b, bool works = true) {
  // Four bytes per pixel in red, green, blue, alpha order. Casting width to size_t first keeps the
  // whole product out of int arithmetic: 1280x720 gives 3686400 bytes.
  std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * 4);
  for (size_t i = 0; i < pixels.size(); i += 4)
    pixels[i] = r, pixels[i + 1] = g, pixels[i + 2] = b, pixels[i + 3] = 255;
  // With works set to false, the frame fails when rendered. The format test uses this to check
  // that SaveImage then returns false and creates no file.
  return CPictureFrame(width, height, std::move(pixels), works);
}

// Each pixel's red byte is its x and green byte its y, so a crop shows where
// it was taken from.
CPictureFrame Numbered(int width, int height) {
  // The buffer starts filled with 255, so blue and alpha stay 255 and only red and green are
  // overwritten below.
  std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * 4, 255);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      // Pixel (x, y) starts at byte (y*width + x)*4. In the 16-wide frame, (3, 2) starts at byte
      // (32+3)*4 = 140.
      pixels[(static_cast<size_t>(y) * width + x) * 4] = static_cast<uint8_t>(x);
      pixels[(static_cast<size_t>(y) * width + x) * 4 + 1] = static_cast<uint8_t>(y);
    }
  return CPictureFrame(width, height, std::move(pixels));
}

// Every case is checked against a 10x6 frame. The region is clipped to the frame, and if nothing
// of it lands on the frame, the whole frame is returned. For example, {-3,-2,6,4} ends at x=3 and
// y=2, so it clips to 0,0,3x2. {8,4,100,100} keeps 10-8=2 columns and 6-4=2 rows.
TEST(WinsetCropFrame, ClipsToTheFrameAndFallsBackToTheWholeFrame) {
  struct SCase {
    int x, y, width, height;
    int outX, outY, outWidth, outHeight;  // the region expected
  } cases[] = {
      {0, 0, 10, 6, 0, 0, 10, 6},                         // the whole frame
      {2, 1, 3, 2, 2, 1, 3, 2},                           // inside
      {-3, -2, 6, 4, 0, 0, 3, 2},                         // over the top-left corner
      {8, 4, 100, 100, 8, 4, 2, 2},                       // over the bottom-right corner
      {10, 0, 5, 5, 0, 0, 10, 6},                         // entirely to the right: the whole frame
      {-50, -50, 10, 10, 0, 0, 10, 6},                    // entirely above and left
      {INT_MAX, INT_MAX, INT_MAX, INT_MAX, 0, 0, 10, 6},  // sums that overflow an int
      {-INT_MAX, 0, INT_MAX, 6, 0, 0, 10, 6},             // ends exactly at 0: nothing on the frame
  };
  for (const SCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y << " " << c.width << "x" << c.height);
    mainwindow::SFrameRect out;
    // CropFrame returns true for all of these cases, including those that fall entirely off the
    // frame or overflow.
    ASSERT_TRUE(mainwindow::CropFrame(10, 6, c.x, c.y, c.width, c.height, out));
    EXPECT_EQ(out.x, c.outX);
    EXPECT_EQ(out.y, c.outY);
    EXPECT_EQ(out.width, c.outWidth);
    EXPECT_EQ(out.height, c.outHeight);
  }
  mainwindow::SFrameRect out;
  // Refusals: a zero width, then a negative height, then a frame with no height, then a frame with
  // no width.
  EXPECT_FALSE(mainwindow::CropFrame(10, 6, 0, 0, 0, 5, out));
  EXPECT_FALSE(mainwindow::CropFrame(10, 6, 0, 0, 5, -1, out));
  EXPECT_FALSE(mainwindow::CropFrame(10, 0, 0, 0, 5, 5, out));
  EXPECT_FALSE(mainwindow::CropFrame(0, 6, 0, 0, 5, 5, out));
  // The test requires out.width to read 0 after these refused calls.
  EXPECT_EQ(out.width, 0);
}

// EngineAt names a file in the form handed to the screenshot code. At, Get, Put, PutText, GetText
// and Exists reach the same temporary save folder from the test side.
class WinsetScreenshot : public testing::Test, protected testsupport::CTempSaveFolder {};

TEST_F(WinsetScreenshot, ABmpOfAClearedFrameHasTheClearedColourAndIsLogged) {
  std::vector<std::string> lines;
  // The listener captures the local lines by reference. It is removed before the first ASSERT, so
  // a failed assertion cannot leave it registered after lines is gone.
  const int listener = AddDebugOutputListener([&](const std::string& text) { lines.push_back(text); });
  CPictureFrame source = Cleared(1280, 720, 10, 20, 30);
  const std::string path = EngineAt("shot.bmp");
  const bool saved = mainwindow::SaveScreenshot(source, path, 0, 0, 1280, 720);
  RemoveDebugOutputListener(listener);
  ASSERT_TRUE(saved);

  const std::vector<uint8_t> file = Get("shot.bmp");
  // 54 header bytes plus 1280*720*3 = 2764800 pixel bytes. A row of 3840 bytes is already a
  // multiple of 4, so there is no padding.
  ASSERT_EQ(file.size(), 2764854u);
  // Each pixel is stored as three bytes: blue, green, red.
  for (size_t i = 54; i < file.size(); i += 3) {
    ASSERT_EQ(file[i], 30) << i;  // blue first
    ASSERT_EQ(file[i + 1], 20) << i;
    ASSERT_EQ(file[i + 2], 10) << i;
  }
  bool logged = false;
  for (const std::string& line : lines)
    logged = logged || line.find(path) != std::string::npos;
  EXPECT_TRUE(logged);
}

TEST_F(WinsetScreenshot, ARectangleOutsideThePictureSavesTheWholePicture) {
  CPictureFrame source = Numbered(16, 8);
  // The rectangle (100,100, 5x5) misses the 16x8 frame entirely, so the whole frame is saved.
  ASSERT_TRUE(mainwindow::SaveImage(source, EngineAt("outside.bmp"), mainwindow::kImageBMP, 100, 100, 5, 5));
  const std::vector<uint8_t> file = Get("outside.bmp");
  // Each row is 16*3 = 48 bytes, already 4-aligned. Eight rows give 54 + 384. Offsets 18 and 22
  // are the low bytes of the BMP width and height fields.
  ASSERT_EQ(file.size(), 54u + 48u * 8u);
  EXPECT_EQ(file[18], 16);  // width
  EXPECT_EQ(file[22], 8);   // height
}

// The rectangle's own pixels, bottom row first, from the frame's rows and
// columns where it lies.
TEST_F(WinsetScreenshot, ARectangleSavesThePixelsWhereItLies) {
  CPictureFrame source = Numbered(16, 8);
  ASSERT_TRUE(mainwindow::SaveImage(source, EngineAt("part.bmp"), mainwindow::kImageBMP, 2, 1, 3, 2));
  const std::vector<uint8_t> file = Get("part.bmp");
  // A row is 3*3 = 9 bytes, padded to 12 because BMP rows are 4-byte aligned. Two rows give 54 +
  // 24 bytes.
  ASSERT_EQ(file.size(), 54u + 12u * 2u);
  for (int row = 0; row < 2; ++row)
    for (int x = 0; x < 3; ++x) {
      // Row 0 of the file is the crop's bottom line, frame y = 1+2-1 = 2. That is why green reads
      // 2-row, and red, the frame x, reads 2+x.
      const size_t at = 54 + size_t(row) * 12 + size_t(x) * 3;
      EXPECT_EQ(file[at], 255) << row << "," << x;          // blue
      EXPECT_EQ(file[at + 1], 2 - row) << row << "," << x;  // green: y, the bottom row first
      EXPECT_EQ(file[at + 2], 2 + x) << row << "," << x;    // red: x
    }
}

// A frame whose rows stop arriving, at the first read or half way, fails
// the screenshot and leaves the old file as it was: nothing of the new
// picture is committed.
TEST_F(WinsetScreenshot, AFrameThatCannotBeReadWholeLeavesTheOldFile) {
  class CFailingFrame : public mainwindow::IFrameSource {
  public:
    // m_left counts the reads that still succeed.
    explicit CFailingFrame(int readsBeforeFailing) : m_left(readsBeforeFailing) {}
    bool RenderFrame(const std::function<bool(const mainwindow::SFrame& frame)>& use) override {
      return use(mainwindow::SFrame{1280, 720, [this](int, int, int width, int height, uint8_t* dest) {
                                      // The check is a post-decrement, so with 0 the first read
                                      // fails. With 5, reads one to five see 5 down to 1 and the
                                      // sixth read fails.
                                      if (m_left-- == 0)
                                        return false;
                                      std::memset(dest, 0x40, size_t(width) * size_t(height) * 4);
                                      return true;
                                    }});
    }

  private:
    int m_left;
  };
  for (const int reads : {0, 5}) {
    SCOPED_TRACE(reads);
    // "old" is rewritten before each pass, so both passes start from the same file.
    PutText("shot.bmp", "old");
    CFailingFrame source(reads);
    EXPECT_FALSE(mainwindow::SaveScreenshot(source, EngineAt("shot.bmp"), 0, 0, 1280, 720));
    EXPECT_EQ(GetText("shot.bmp"), "old");
  }
}

TEST_F(WinsetScreenshot, JpegIsWrittenAndOtherFormatsOrAFailedRenderWriteNothing) {
  CPictureFrame source = Cleared(64, 36, 1, 2, 3);
  ASSERT_TRUE(mainwindow::SaveImage(source, EngineAt("a.jpg"), mainwindow::kImageJPEG, 0, 0, 64, 36));
  const std::vector<uint8_t> jpeg = Get("a.jpg");
  ASSERT_GE(jpeg.size(), 2u);
  // 0xFF 0xD8 is the JPEG start-of-image marker.
  EXPECT_EQ(jpeg[0], 0xFF);
  EXPECT_EQ(jpeg[1], 0xD8);

  // A format type other than the two named constants is refused, and no file appears.
  EXPECT_FALSE(mainwindow::SaveImage(source, EngineAt("c.png"), 2, 0, 0, 64, 36));
  EXPECT_FALSE(Exists("c.png"));

  CPictureFrame broken = Cleared(64, 36, 1, 2, 3, false);
  EXPECT_FALSE(mainwindow::SaveImage(broken, EngineAt("d.bmp"), mainwindow::kImageBMP, 0, 0, 64, 36));
  EXPECT_FALSE(Exists("d.bmp"));
}

// A script's screenshot into a folder that does not exist fails, and the one
// line logged says why (no "saved" line).
TEST_F(WinsetScreenshot, AWriteThatCannotHappenFailsAndSaysWhy) {
  std::vector<std::string> lines;
  const int listener = AddDebugOutputListener([&](const std::string& text) { lines.push_back(text); });
  CPictureFrame source = Cleared(4, 4, 1, 2, 3);
  // The target folder does not exist, and the path uses a backslash as the separator.
  const bool saved = mainwindow::SaveScreenshot(source, EngineAt("missing\\shot.bmp"), 0, 0, 4, 4);
  RemoveDebugOutputListener(listener);
  EXPECT_FALSE(saved);
  // The screenshot code must not create the missing folder.
  EXPECT_FALSE(Exists("missing"));
  ASSERT_EQ(lines.size(), 1u);
  // This one line names the file and says it cannot be written because the folder does not exist.
  EXPECT_NE(lines[0].find(SJIS("shot.bmp 】に書き込めません：フォルダが存在しません")), std::string::npos);
}

// ---------------------------------------------------------------------------
// Settings files

TEST_F(WinsetScreenshot, FolderPathRoundTripsThroughItsFile) {
  const std::string folder = "C:\\Users\\\x83\x5C\x83\x74\x83\x67\\Pictures";  // a two-byte name ending in 0x5C
  mainwindow::CScreenshotFolderPath saved;
  saved.SetFolder(folder);
  ASSERT_TRUE(saved.Save());

  // The record is the three-letter tag and a NUL, then four bytes that must be zero (the
  // damaged-records test refuses a 1 there), then the folder bytes and a closing NUL.
  std::vector<uint8_t> expected = {'S', 'S', 'F', 0, 0, 0, 0, 0};
  expected.insert(expected.end(), folder.begin(), folder.end());
  expected.push_back(0);
  EXPECT_EQ(Get("ScreenshotFolderPath.sav"), expected);

  mainwindow::CScreenshotFolderPath loaded;
  ASSERT_TRUE(loaded.Load());
  EXPECT_EQ(loaded.GetFolder(), folder);
}

TEST_F(WinsetScreenshot, SaveTypeRoundTripsThroughItsFile) {
  for (int type : {0, 1}) {
    // The type file has the same eight-byte header, followed by the type as four bytes, low byte
    // first for these values.
    ASSERT_TRUE(mainwindow::SaveScreenshotSaveType(type));
    EXPECT_EQ(Get("ScreenshotSaveType.sav"),
              (std::vector<uint8_t>{'S', 'S', 'T', 0, 0, 0, 0, 0, static_cast<uint8_t>(type), 0, 0, 0}));
    int loaded = -1;
    ASSERT_TRUE(mainwindow::LoadScreenshotSaveType(loaded));
    EXPECT_EQ(loaded, type);
  }
}

TEST_F(WinsetScreenshot, DamagedSettingsRecordsAreRefused) {
  struct SCase {
    const char* what;
    std::vector<uint8_t> ssf;
    std::vector<uint8_t> sst;
  } cases[] = {
      {"wrong tag", {'S', 'S', 'X', 0, 0, 0, 0, 0, 'a', 0}, {'S', 'S', 'F', 0, 0, 0, 0, 0, 1, 0, 0, 0}},
      {"version 1", {'S', 'S', 'F', 0, 1, 0, 0, 0, 'a', 0}, {'S', 'S', 'T', 0, 1, 0, 0, 0, 1, 0, 0, 0}},
      {"short", {'S', 'S', 'F', 0, 0, 0, 0, 0, 'a'}, {'S', 'S', 'T', 0, 0, 0, 0, 0, 1, 0, 0}},
      {"header only", {'S', 'S', 'F', 0, 0, 0}, {'S', 'S', 'T', 0}},
      {"empty", {}, {}},
  };
  for (const SCase& c : cases) {
    SCOPED_TRACE(c.what);
    Put("ScreenshotFolderPath.sav", c.ssf);
    Put("ScreenshotSaveType.sav", c.sst);
    mainwindow::CScreenshotFolderPath folder;
    // The preset values prove that a refused load leaves the caller's folder and type untouched.
    folder.SetFolder("kept");
    EXPECT_FALSE(folder.Load());
    EXPECT_EQ(folder.GetFolder(), "kept");
    int type = 7;
    EXPECT_FALSE(mainwindow::LoadScreenshotSaveType(type));
    EXPECT_EQ(type, 7);
  }
}

TEST_F(WinsetScreenshot, NothingIsReadOrWrittenWithoutASaveFolder) {
  mainwindow::CScreenshotFolderPath folder;
  folder.SetFolder("x");
  ASSERT_TRUE(folder.Save());
  ASSERT_TRUE(mainwindow::SaveScreenshotSaveType(1));
  // With the save folder cleared, all four calls fail, even though both files were written just
  // above.
  globals::SaveFolder().clear();
  int type = 0;
  EXPECT_FALSE(folder.Load());
  EXPECT_FALSE(mainwindow::LoadScreenshotSaveType(type));
  EXPECT_FALSE(folder.Save());
  EXPECT_FALSE(mainwindow::SaveScreenshotSaveType(0));
}

TEST_F(WinsetScreenshot, TheRememberedFolderIsUsedOnlyWhileItExists) {
  std::filesystem::create_directory(At("pics"));
  const std::string root = EngineAt("root");
  // The remembered folder is used, with a backslash appended, only while it exists as a directory.
  // Otherwise the choice falls back to root\Screenshot\.
  EXPECT_EQ(mainwindow::ChooseScreenshotFolder(EngineAt("pics"), root), EngineAt("pics") + "\\");
  EXPECT_EQ(mainwindow::ChooseScreenshotFolder(EngineAt("gone"), root), root + "\\Screenshot\\");
  // A root that already ends in a backslash does not get a second one.
  EXPECT_EQ(mainwindow::ChooseScreenshotFolder("", root + "\\"), root + "\\Screenshot\\");
  Put("file", {1});
  // A plain file at the remembered path does not count as an existing folder.
  EXPECT_EQ(mainwindow::ChooseScreenshotFolder(EngineAt("file"), root), root + "\\Screenshot\\");
}

TEST(WinsetScreenshotName, ProposedNameAndRememberedFolder) {
  // The name is folder\game_YYYYMMDD_HHMMSS.ext, with month, day and time zero-padded to two
  // digits.
  EXPECT_EQ(mainwindow::ProposeScreenshotName("D:\\shots", "Game", 2026, 3, 4, 5, 6, 7, "bmp"),
            "D:\\shots\\Game_20260304_050607.bmp");
  // An existing trailing backslash is not doubled, and the year is padded to four places with a
  // space, so 999 becomes " 999".
  EXPECT_EQ(mainwindow::ProposeScreenshotName("D:\\shots\\", "G", 999, 12, 31, 23, 59, 59, "jpg"),
            "D:\\shots\\G_ 9991231_235959.jpg");
  // The folder is everything before the last separator.
  EXPECT_EQ(mainwindow::ScreenshotFolderOf("D:\\shots\\G.bmp"), "D:\\shots");
  // The second byte of a two-byte character is never a separator.
  EXPECT_EQ(mainwindow::ScreenshotFolderOf("D:\\\x83\x5C\\a.bmp"), "D:\\\x83\x5C");
}

}  // namespace

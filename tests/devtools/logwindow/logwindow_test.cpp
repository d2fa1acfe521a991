// The log window on SDL's offscreen driver: its pixels read back, scrolling
// by keys, wheel and auto-scroll, its place kept in "LogViewerWindowPos.sav",
// and the lines saved as text.
#include "devtools/logwindow/logviewerwindow.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/sjis.h"
#include "devtools/logwindow/loglist.h"
#include "devtools/logwindow/windowpos.h"
#include "platform/dialogs.h"
#include "platform/pixelwindow.h"
#include "tests/support/notices.h"
#include "tests/support/scripteddialog.h"
#include "tests/support/tempfolder.h"

namespace {

using crayfish::CLogViewerWindow;
using crayfish::CTextView;
using platform::EEventKind;
using platform::SEvent;

class LogWindow : public ::testing::Test {
protected:
  void SetUp() override { window.Connect(&lines, &setting); }

  bool Open(const std::string& folder = "") { return window.Create(SJIS("ログビューワ"), folder); }
  void Deliver(SEvent event) { window.GetPlatformWindow()->DeliverEvent(event); }
  void Key(int virtualKey, bool control = false, bool alt = false) {
    SEvent event;
    event.kind = EEventKind::KeyDown;
    event.virtualKey = virtualKey;
    event.control = control;
    event.alt = alt;
    Deliver(event);
  }
  void Wheel(int delta) {
    SEvent event;
    event.kind = EEventKind::MouseWheel;
    event.wheelDelta = delta;
    Deliver(event);
  }
  void AddLines(int count, const std::string& stem = "line") {
    for (int i = 0; i < count; ++i)
      lines.AddText(stem + std::to_string(i) + "\n");
    window.Refresh();
  }

  // The window's pixels as it shows them.
  struct SShot {
    std::vector<uint32_t> pixels;
    int width = 0;
    int height = 0;
    bool Dark(int x, int y) const { return (pixels[static_cast<size_t>(y * width + x)] & 0xFF) < 0x80; }
    bool White(int x, int y) const { return (pixels[static_cast<size_t>(y * width + x)] & 0xFFFFFF) == 0xFFFFFF; }
    // Whether the rectangle holds ink.
    bool Ink(int left, int top, int right, int bottom) const {
      for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x)
          if (Dark(x, y))
            return true;
      return false;
    }
  };
  SShot Shot() const {
    SShot shot;
    EXPECT_TRUE(window.GetPlatformWindow()->ReadPixels(shot.pixels, shot.width, shot.height));
    return shot;
  }

  testsupport::CNoticeCapture quiet;
  crayfish::CLogList lines;
  crayfish::CCrayfishSetting setting;
  CLogViewerWindow window;
};

TEST_F(LogWindow, LinesAreDrawnInFixedCells) {
  lines.AddText("AB\n" + SJIS("あ") + "C\n\nWWWW\n" + std::string(100, '-'));
  ASSERT_TRUE(Open());
  ASSERT_FALSE(window.GetPlatformWindow()->IsHeadless());
  const SShot shot = Shot();
  ASSERT_EQ(shot.width, 640);
  ASSERT_EQ(shot.height, 480);
  constexpr int kLine = CTextView::kLineHeight;
  // Line k lies in rows 16k to 16k + 15; the empty line and what follows
  // the last line show nothing.
  EXPECT_TRUE(shot.Ink(4, 0, 640, kLine));
  EXPECT_TRUE(shot.Ink(4, kLine, 640, 2 * kLine));
  EXPECT_FALSE(shot.Ink(0, 2 * kLine, 640, 3 * kLine));
  EXPECT_TRUE(shot.Ink(4, 3 * kLine, 640, 4 * kLine));
  EXPECT_TRUE(shot.Ink(4, 4 * kLine, 640, 5 * kLine));
  EXPECT_FALSE(shot.Ink(0, 5 * kLine, 640, 480));
  // Cells: one byte 8 pixels, a two-byte character 16, from x 4 on.
  EXPECT_TRUE(shot.Ink(4, 0, 12, kLine));      // A
  EXPECT_TRUE(shot.Ink(12, 0, 20, kLine));     // B
  EXPECT_FALSE(shot.Ink(20, 0, 640, kLine));
  EXPECT_TRUE(shot.Ink(4, kLine, 20, 2 * kLine));   // あ
  EXPECT_TRUE(shot.Ink(20, kLine, 28, 2 * kLine));  // C
  EXPECT_FALSE(shot.Ink(28, kLine, 640, 2 * kLine));
  for (int cell = 0; cell < 4; ++cell)  // W W W W
    EXPECT_TRUE(shot.Ink(4 + 8 * cell, 3 * kLine, 12 + 8 * cell, 4 * kLine)) << cell;
  EXPECT_FALSE(shot.Ink(36, 3 * kLine, 640, 4 * kLine));

  // Scrolled one column to the left (the long line gives room), the margin
  // stays white.
  Key(platform::vk::kRight);
  EXPECT_EQ(window.GetFirstColumn(), 1);
  const SShot scrolled = Shot();
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < CTextView::kMargin; ++x)
      ASSERT_TRUE(scrolled.White(x, y)) << x << "," << y;
  EXPECT_TRUE(scrolled.Ink(4, 0, 12, kLine));  // B where A was
  EXPECT_FALSE(scrolled.Ink(12, 0, 640, kLine));
}

TEST_F(LogWindow, KeysWheelAndAutoScrollMoveTheFirstLine) {
  AddLines(100);  // 101 lines, the last empty; a page is 480 / 16 = 30 lines
  ASSERT_TRUE(Open());
  EXPECT_TRUE(window.IsAutoScrollChecked());
  EXPECT_EQ(window.GetVerticalScroll().GetMaximum(), 100);
  EXPECT_EQ(window.GetVerticalScroll().GetPage(), 30);
  EXPECT_EQ(window.GetFirstLine(), 71);  // the last line at the bottom

  Key('A', /*control=*/true);  // auto-scroll off; the place stays
  EXPECT_FALSE(window.IsAutoScrollChecked());
  EXPECT_FALSE(setting.autoScroll);
  EXPECT_EQ(window.GetFirstLine(), 71);
  struct SStep {
    const char* what;
    int key;    // or 0
    int wheel;  // or 0
    int first;
  };
  const SStep steps[] = {
      {"page up", platform::vk::kPrior, 0, 41},
      {"page up", platform::vk::kPrior, 0, 11},
      {"page up stops at 0", platform::vk::kPrior, 0, 0},
      {"wheel up at the top", 0, 120, 0},
      {"a notch down is three lines", 0, -120, 3},
      {"two notches", 0, -240, 9},
      {"a notch up", 0, 120, 6},
      {"down", platform::vk::kDown, 0, 7},
      {"up", platform::vk::kUp, 0, 6},
      {"page down", platform::vk::kNext, 0, 36},
      {"page down", platform::vk::kNext, 0, 66},
      {"page down stops at the last page", platform::vk::kNext, 0, 71},
      {"down at the end", platform::vk::kDown, 0, 71},
      {"wheel at the end", 0, -360, 71},
  };
  for (const SStep& step : steps) {
    if (step.key != 0)
      Key(step.key);
    else
      Wheel(step.wheel);
    EXPECT_EQ(window.GetFirstLine(), step.first) << step.what;
  }
  // Without auto-scroll new lines leave the place as it is; with it they
  // bring the end into view.
  AddLines(5, "more");
  EXPECT_EQ(window.GetFirstLine(), 71);
  Key('A', /*control=*/true);
  EXPECT_TRUE(setting.autoScroll);
  AddLines(1);
  EXPECT_EQ(window.GetFirstLine(), 106 - 30 + 1);  // 107 lines
  // The first shown line is drawn in the first row.
  const SShot shot = Shot();
  EXPECT_TRUE(shot.Ink(4, 0, 640, CTextView::kLineHeight));

  // Columns: a line of 200 bytes against a page of 80 columns.
  lines.AddText(std::string(200, 'x'));
  window.Refresh();
  EXPECT_EQ(window.GetHorizontalScroll().GetMaximum(), 199);
  EXPECT_EQ(window.GetHorizontalScroll().GetPage(), 80);
  Key(platform::vk::kLeft);
  EXPECT_EQ(window.GetFirstColumn(), 0);
  Key(platform::vk::kRight);
  Key(platform::vk::kRight);
  EXPECT_EQ(window.GetFirstColumn(), 2);

  // A window lower than a line has no page: the position still stays below
  // the range's maximum.
  lines.Clear();
  lines.AddText("a\nb\nc");
  SEvent resize;
  resize.kind = EEventKind::Resize;
  resize.width = 100;
  resize.height = 10;
  Deliver(resize);
  window.Refresh();
  Key('A', /*control=*/true);
  Wheel(-1200);
  EXPECT_EQ(window.GetVerticalScroll().GetMaximum(), 2);
  EXPECT_EQ(window.GetFirstLine(), 1);
}

TEST_F(LogWindow, ThePlaceIsKeptInTheFolder) {
  testsupport::CTempSaveFolder folder;  // a folder the game may write
  const std::string file = crayfish::kWindowPosFileName;

  // Without a folder no file is read or written.
  ASSERT_TRUE(Open());
  window.Destroy();
  EXPECT_FALSE(folder.Exists(file));

  ASSERT_TRUE(Open(folder.EnginePath()));
  platform::IPixelWindow* shown = window.GetPlatformWindow();
  int x = -1, y = -1, width = 0, height = 0;
  shown->GetPosition(x, y);
  shown->GetClientSize(width, height);
  EXPECT_EQ(std::vector<int>({x, y, width, height}), std::vector<int>({0, 0, 640, 480}));
  shown->SetPosition(120, 80);
  shown->SetClientSize(500, 300);
  window.Destroy();
  ASSERT_TRUE(folder.Exists(file));
  crayfish::SWindowPos stored;
  const std::vector<uint8_t> bytes = folder.Get(file);
  ASSERT_TRUE(crayfish::ReadWindowPos(bytes.data(), bytes.size(), stored));
  EXPECT_EQ(std::vector<int>({stored.left, stored.top, stored.width, stored.height}),
            std::vector<int>({120, 80, 500, 300}));

  ASSERT_TRUE(Open(folder.EnginePath()));
  window.GetPlatformWindow()->GetPosition(x, y);
  window.GetPlatformWindow()->GetClientSize(width, height);
  EXPECT_EQ(std::vector<int>({x, y, width, height}), std::vector<int>({120, 80, 500, 300}));
  EXPECT_EQ(window.GetVerticalScroll().GetPage(), 300 / 16);
  window.Destroy();

  // A short or foreign file: the default place.
  const std::vector<std::vector<uint8_t>> damaged = {
      std::vector<uint8_t>(bytes.begin(), bytes.end() - 1),
      {'X', 'F', 'L', 0, 0, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0},
  };
  for (const std::vector<uint8_t>& content : damaged) {
    folder.Put(file, content);
    ASSERT_TRUE(Open(folder.EnginePath()));
    window.GetPlatformWindow()->GetPosition(x, y);
    window.GetPlatformWindow()->GetClientSize(width, height);
    EXPECT_EQ(std::vector<int>({x, y, width, height}), std::vector<int>({0, 0, 640, 480}));
    window.GetPlatformWindow()->SetPosition(7, 7);
    window.Destroy();
  }
  // Closing writes a sound record over it again.
  const std::vector<uint8_t> rewritten = folder.Get(file);
  ASSERT_TRUE(crayfish::ReadWindowPos(rewritten.data(), rewritten.size(), stored));
  EXPECT_EQ(stored.left, 7);
}

TEST_F(LogWindow, CommandsCloseAndSave) {
  testsupport::CTempFolder folder("crayfish-save");
  lines.AddText("first\n" + SJIS("二行目") + "\n");
  platform::CRecordingDialogs boxes;
  boxes.SetDefaultAnswer(1);
  platform::CScopedDialogs useBoxes(boxes);
  const bool console = globals::ConsoleMode().exchange(false);

  ASSERT_TRUE(Open(folder.EnginePath()));
  {
    // Cancelled: nothing written, nothing shown.
    testsupport::CScriptedDialog cancel("", 1);
    Key('S', /*control=*/true);
    EXPECT_EQ(cancel.runs, 1);
    EXPECT_TRUE(cancel.Has("--save"));
    EXPECT_TRUE(cancel.Has("--confirm-overwrite"));
  }
  EXPECT_TRUE(boxes.Shown().empty());
  {
    testsupport::CScriptedDialog choose(folder.At("out.txt") + "\n", 0);
    window.OnCommand(CLogViewerWindow::kCommandSaveAs);
    // The proposed name is the time of day in the folder.
    bool proposed = false;
    for (const std::string& arg : choose.args)
      proposed = proposed || (arg.find(folder.HostPath() + "/Log") != std::string::npos && arg.find("分.txt") != std::string::npos);
    EXPECT_TRUE(proposed);
  }
  EXPECT_EQ(folder.GetText("out.txt"), "first\r\n" + SJIS("二行目") + "\r\n\r\n");
  ASSERT_EQ(boxes.Shown().size(), 1u);
  EXPECT_EQ(boxes.Shown()[0].caption, "ログビューワ");
  EXPECT_EQ(boxes.Shown()[0].text, "【 " + folder.HostPath() + "/out.txt 】\n保存しました");
  {
    testsupport::CScriptedDialog choose(folder.At("missing/out.txt") + "\n", 0);
    window.OnCommand(CLogViewerWindow::kCommandSaveAs);
  }
  ASSERT_EQ(boxes.Shown().size(), 2u);
  EXPECT_NE(boxes.Shown()[1].text.find("保存に失敗しました"), std::string::npos);

  // The window's close button and Alt+F4 close it.
  SEvent close;
  close.kind = EEventKind::CloseRequest;
  Deliver(close);
  EXPECT_FALSE(window.IsOpen());
  ASSERT_TRUE(Open());
  Key(platform::vk::kF1 + 3, false, /*alt=*/true);
  EXPECT_FALSE(window.IsOpen());
  globals::ConsoleMode() = console;
}

}  // namespace

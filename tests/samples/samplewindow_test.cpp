// The sample game played through its window, as a player plays it.  The
// game runs in this process, as tazrerun runs it, on SDL's offscreen video
// driver (it needs no X server, so the test command can always count on
// it); SDL's disk audio driver records the mix.  Every picture the game
// puts into its window (each UpdateScreen, each repaint) is read back from
// the window's own framebuffer as it is presented, and the test answers
// what it sees the way a player would: the pointer moves onto "Start" and
// the left button goes down and up again, as SDL events on SDL's queue that
// the main window takes; at the last title the window's close button is
// pressed.  Everything the test does waits for pictures of the window,
// never for a time.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "interfaces/imainsystem.h"
#include "interfaces/imainwindow.h"
#include "platform/events.h"
#include "platform/gfx/device.h"
#include "system/mainsystem/boot.h"
#include "system/mainwindow/mainwindow.h"
#include "tests/samples/samplechecks.h"
#include "tests/support/buildpaths.h"
#include "tests/support/gamefolder.h"
#include "tests/support/glcontext.h"
#include "tests/support/imagewriters.h"
#include "tests/support/programrun.h"

namespace {

using namespace samplechecks;

// Where the pointer goes on "Start": on its face, beside its label.
constexpr int kStartX = 700;
constexpr int kStartY = 476;
// Pictures a face may take to follow the pointer or the button.
constexpr int kFaceFrames = 12;

// What the window showed, by what a player recognises in it.
enum class EShown { Other, Title, Scene, Stage, Movie };

EShown Recognise(const imagewriters::SPicture& picture) {
  if (!FullScreen(picture))
    return EShown::Other;
  if (Shows(picture, {{"sky", 20, 4, {40, 60, 150}}, {"sea", 20, 715, {10, 10, 40}}, {"quit", 750, 560, kFaceNormal}}))
    return EShown::Title;
  if (Shows(picture, {{"sky", 20, 4, {120, 190, 230}}, {"window's edge", 81, 511, {220, 220, 255}}}))
    return EShown::Scene;
  if (Shows(picture, StagePoints()))
    return EShown::Stage;
  // The movie: one of its grey pictures in the middle of black.
  const Rgb middle = At(picture, 640, 360);
  if (middle[0] > 30 && middle[0] == middle[1] && middle[1] == middle[2] &&
      Distance(At(picture, 481, 271), middle) <= 6 && Distance(At(picture, 400, 360), {0, 0, 0}) <= 6)
    return EShown::Movie;
  return EShown::Other;
}

// At (1200, 20) the scene's sky and, on the 3D step, the frame above the
// layer: a picture of the cross fade shows neither, but a colour between
// them.
constexpr Rgb kSceneAt1200x20{114, 183, 219};
constexpr Rgb kStageAt1200x20{20, 20, 20};

// Where a colour lies along the line from one colour to another (0 the
// first, 1 the second), and how far off that line.
double FadeProgress(const Rgb& c, const Rgb& from, const Rgb& to, double& off) {
  double along = 0, length = 0;
  for (size_t i = 0; i < 3; ++i) {
    const double d = to[i] - from[i];
    along += (c[i] - from[i]) * d;
    length += d * d;
  }
  const double t = length > 0 ? along / length : 0;
  off = 0;
  for (size_t i = 0; i < 3; ++i)
    off += std::abs(c[i] - (from[i] + t * (to[i] - from[i])));
  return t;
}
double FadeProgress(const Rgb& c, double& off) { return FadeProgress(c, kSceneAt1200x20, kStageAt1200x20, off); }

// Pixels of the model half faded in over the scene: where a picture of the
// fade at `along` is the scene's picture blended with a colour that is
// neither the scene's there nor that of the parts under the layer.  A fade
// that leaves the model out shows the scene alone there, which counts for
// nothing.
int FadedModelPixels(const imagewriters::SPicture& fade, const imagewriters::SPicture& scene, double along) {
  int count = 0;
  for (int y = 200; y < 670; ++y)
    for (int x = 320; x < 960; ++x) {
      const Rgb shown = At(fade, x, y), before = At(scene, x, y);
      Rgb faded;
      bool colour = true;
      for (size_t i = 0; i < 3; ++i) {
        const double c = (shown[i] - (1 - along) * before[i]) / along;
        colour = colour && c > -20 && c < 275;
        faded[i] = int(std::lround(c));
      }
      count += colour && Distance(faded, kStageUnder) > 60 && Distance(faded, before) > 60 ? 1 : 0;
    }
  return count;
}

// What the test saw and did while the game played.
struct SWindowPlay {
  int status = -1;
  std::string output;  // standard output
  int64_t milliseconds = 0;
  int frames = 0;  // pictures presented
  std::map<std::string, imagewriters::SPicture> pictures;
  std::vector<std::string> notes;  // what did not come as it should
  size_t recordedAtRelease = 0;    // sample frames in the recording when the button went up
  int framesToLeaveTitle = -1;     // pictures from the release to the first that is not the title
  int framesAfterClose = -1;       // pictures presented after the close button
  double fadeAlong = 0;            // where the kept fade picture lies between the two
  std::vector<int> left;           // the recording's left channel
  std::vector<std::string> found;  // the files the run left: the window's settings, the save
};

// Plays the game, answering its pictures.
class CPlayer {
public:
  CPlayer(SWindowPlay& play, std::string recording) : m_play(play), m_recording(std::move(recording)) {}

  void OnPicture(const platform::gfx::SPresentedFrame& frame) {
    ++m_play.frames;
    if (m_closed) {
      ++m_play.framesAfterClose;
      return;
    }
    imagewriters::SPicture& picture = m_picture;
    picture.width = frame.width;
    picture.height = frame.height;
    picture.rgba.assign(frame.pixels, frame.pixels + size_t(frame.width) * size_t(frame.height) * 4);
    const EShown shown = Recognise(picture);
    ++m_frames;
    switch (m_step) {
      case EStep::WaitTitle:
        if (shown == EShown::Title && Shows(picture, {{"start", 750, 470, kFaceNormal}}) &&
            Count(picture, 290, 140, 570, 260, Near({255, 224, 128}, 40)) > 1500) {
          Keep("title", picture);
          MovePointer(kStartX, kStartY);
          Next(EStep::WaitHover);
        }
        break;
      case EStep::WaitHover:
        if (Shows(picture, {{"start", 750, 470, kFaceHover}})) {
          Keep("hover", picture);
          Press(platform::EEventKind::MouseDown);
          Next(EStep::WaitPressed);
        } else if (m_frames > kFaceFrames) {
          Note("no face under the pointer within " + std::to_string(kFaceFrames) + " pictures");
          Press(platform::EEventKind::MouseDown);
          Next(EStep::WaitPressed);
        }
        break;
      case EStep::WaitPressed:
        if (Shows(picture, {{"start", 750, 470, kFacePressed}}) || m_frames > kFaceFrames) {
          if (Shows(picture, {{"start", 750, 470, kFacePressed}}))
            Keep("pressed", picture);
          else
            Note("no pressed face within " + std::to_string(kFaceFrames) + " pictures");
          std::error_code error;
          m_play.recordedAtRelease = size_t(std::filesystem::file_size(m_recording, error) / 4);
          Press(platform::EEventKind::MouseUp);
          Next(EStep::WaitScene);
        }
        break;
      case EStep::WaitScene:
        if (shown != EShown::Title && m_play.framesToLeaveTitle < 0)
          m_play.framesToLeaveTitle = m_frames;
        if (shown == EShown::Scene) {
          // The player leaves the pointer beside the message window.
          MovePointer(20, 700);
          Next(EStep::Scene);
        }
        break;
      case EStep::Scene:
        if (shown == EShown::Scene) {
          // The first picture with the text begun, the last of the scene
          // once both lines are written.
          if (!m_typed && FirstLineWhite(picture) > 400 && SecondLineWhite(picture) > 400)
            m_typed = true;
          if (m_typed)
            Keep("scene", picture);
          else if (m_play.pictures.count("typing") == 0 && FirstLineWhite(picture) > 50)
            Keep("typing", picture);
          break;
        }
        Next(EStep::Fade);
        [[fallthrough]];
      case EStep::Fade:
        if (shown == EShown::Stage) {
          Next(EStep::Stage);
        } else {
          // The fade's picture nearest its middle.
          double off = 0;
          const double along = FadeProgress(At(picture, 1200, 20), off);
          if (off < 30 && along > 0.1 && along < 0.9 && std::abs(along - 0.5) < std::abs(m_play.fadeAlong - 0.5)) {
            m_play.fadeAlong = along;
            Keep("fade", picture);
          }
          break;
        }
        [[fallthrough]];
      case EStep::Stage:
        // The last picture of the stage (the loaded screen is the saved one).
        if (shown == EShown::Stage)
          Keep("stage", picture);
        if (shown == EShown::Movie) {
          Keep("movie", picture);
          Next(EStep::Movie);
        }
        break;
      case EStep::Movie:
        if (shown == EShown::Title) {
          Keep("end", picture);
          // The window's close button.
          platform::SEvent close;
          close.kind = platform::EEventKind::CloseRequest;
          if (!platform::PushSystemEvent(close))
            Note("the close request could not be put on SDL's queue");
          m_closed = true;
          m_play.framesAfterClose = 0;
        }
        break;
    }
  }

private:
  enum class EStep { WaitTitle, WaitHover, WaitPressed, WaitScene, Scene, Fade, Stage, Movie };

  void Next(EStep step) {
    m_step = step;
    m_frames = 0;
  }
  void Note(const std::string& text) {
    if (m_play.notes.empty() || m_play.notes.back() != text)
      m_play.notes.push_back(text);
  }
  void Keep(const std::string& name, const imagewriters::SPicture& picture) { m_play.pictures[name] = picture; }

  // The pointer placed in the window as the system places it: SDL moves it
  // and queues its motion.
  void MovePointer(int x, int y) {
    IMainWindow* window = common::Query<IMainWindow>(mainsystem::GetMainSystem());
    platform::IWindow* platformWindow =
        window != nullptr ? static_cast<mainwindow::CMainWindow*>(window)->PlatformWindow() : nullptr;
    if (platformWindow == nullptr || !platformWindow->SetCursorPos(x, y))
      Note("the pointer could not be moved");
  }
  void Press(platform::EEventKind kind) {
    platform::SEvent event;
    event.kind = kind;
    event.virtualKey = platform::vk::kLButton;
    event.x = kStartX;
    event.y = kStartY;
    if (!platform::PushSystemEvent(event))
      Note("the button could not be put on SDL's queue");
  }

  SWindowPlay& m_play;
  std::string m_recording;
  imagewriters::SPicture m_picture;  // the one being looked at
  EStep m_step = EStep::WaitTitle;
  int m_frames = 0;  // pictures in this step
  bool m_typed = false;
  bool m_closed = false;
};

// Sets an environment variable for the run and puts the old value back.
class CEnvironment {
public:
  void Set(const char* name, const char* value) {
    const char* old = std::getenv(name);
    m_old.emplace_back(name, old != nullptr ? std::optional<std::string>(old) : std::nullopt);
    if (value != nullptr)
      setenv(name, value, 1);
    else
      unsetenv(name);
  }
  ~CEnvironment() {
    for (auto it = m_old.rbegin(); it != m_old.rend(); ++it) {
      if (it->second)
        setenv(it->first.c_str(), it->second->c_str(), 1);
      else
        unsetenv(it->first.c_str());
    }
  }

private:
  std::vector<std::pair<std::string, std::optional<std::string>>> m_old;
};

class SampleWindow : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    s_game = new testsupport::CGameFolder();
    s_play = new SWindowPlay;
    CopySampleGame(*s_game, "samplewindow");
    if (HasFatalFailure())
      return;
    const std::string recording = s_game->HostPath() + "/mix.raw";
    Play(recording);
    s_play->left = LeftChannel(ReadAll(recording));
    // What the run left behind: the window's settings and the resume save.
    const char* home = std::getenv("HOME");
    std::error_code error;
    for (const std::string& root : {s_game->HostPath(), std::string(home != nullptr ? home : "")}) {
      if (root.empty())
        continue;
      for (const auto& entry : std::filesystem::recursive_directory_iterator(root, error))
        if (entry.is_regular_file(error) && entry.file_size(error) > 0)
          s_play->found.push_back(entry.path().filename().string());
    }
  }
  static void TearDownTestSuite() {
    delete s_play;
    delete s_game;
    s_play = nullptr;
    s_game = nullptr;
  }
  void SetUp() override { TAZRE_REQUIRE_GL(); }

  // Runs the game in this process, in its folder, with standard output
  // collected apart.
  static void Play(const std::string& recording) {
    CEnvironment environment;
    environment.Set("DISPLAY", nullptr);
    environment.Set("WAYLAND_DISPLAY", nullptr);
    environment.Set("SDL_VIDEODRIVER", "offscreen");
    environment.Set("SDL_AUDIODRIVER", "disk");
    environment.Set("SDL_DISKAUDIOFILE", recording.c_str());
    environment.Set("MESA_GL_VERSION_OVERRIDE", "3.3");
    environment.Set("MESA_GLSL_VERSION_OVERRIDE", "330");
    environment.Set("LIBGL_ALWAYS_SOFTWARE", "1");
    const std::filesystem::path folder = std::filesystem::current_path();
    const std::string outputPath = s_game->HostPath() + "/output.txt";
    std::fflush(stdout);
    const int savedOutput = dup(STDOUT_FILENO);
    const int output = open(outputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(output, 0);
    dup2(output, STDOUT_FILENO);
    close(output);
    std::filesystem::current_path(s_game->HostPath());

    CPlayer player(*s_play, recording);
    platform::gfx::SetPresentedFrameObserver(
        [&player](const platform::gfx::SPresentedFrame& frame) { player.OnPicture(frame); });
    const auto started = std::chrono::steady_clock::now();
    s_play->status = mainsystem::Boot(0, "-C=1", 1);
    s_play->milliseconds =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started).count();
    platform::gfx::SetPresentedFrameObserver(nullptr);

    std::filesystem::current_path(folder);
    std::fflush(stdout);
    dup2(savedOutput, STDOUT_FILENO);
    close(savedOutput);
    s_play->output = ReadAll(outputPath);
    for (const auto& [name, picture] : s_play->pictures)
      Keep(picture, "window_" + name);
  }

  static const imagewriters::SPicture& Picture(const std::string& name) {
    static const imagewriters::SPicture none;
    const auto found = s_play->pictures.find(name);
    return found != s_play->pictures.end() ? found->second : none;
  }
  static std::string Notes() {
    std::string text;
    for (const std::string& note : s_play->notes)
      text += note + "\n";
    return text;
  }

  static testsupport::CGameFolder* s_game;
  static SWindowPlay* s_play;
};
testsupport::CGameFolder* SampleWindow::s_game = nullptr;
SWindowPlay* SampleWindow::s_play = nullptr;

TEST_F(SampleWindow, ThePlayerSeesEveryStepInTheWindowAndTheCloseButtonEndsTheGame) {
  EXPECT_EQ(s_play->status, 0) << s_play->output;
  EXPECT_TRUE(testsupport::ShownTexts(s_play->output).empty()) << s_play->output;
  EXPECT_TRUE(s_play->notes.empty()) << Notes();
  // The player clicked: the game did not press "Start" itself.  The title's
  // screenshot comes only when the click was not there by then, the last
  // title's only when its pictures took long to load before the close.
  std::vector<std::string> shots = ScreenshotsIn(s_play->output);
  if (!shots.empty() && shots.front() == "shot_title.bmp")
    shots.erase(shots.begin());
  if (!shots.empty() && shots.back() == "shot_end.bmp")
    shots.pop_back();
  EXPECT_EQ(shots,
            (std::vector<std::string>{"shot_typing.bmp", "shot_scene.bmp", "shot_stage.bmp", "shot_saved.bmp",
                                      "shot_changed.bmp", "shot_loaded.bmp", "shot_movie.bmp", "shot_movie_late.bmp"}));
  for (const char* name : {"title", "scene", "fade", "stage", "movie", "end"})
    EXPECT_EQ(s_play->pictures.count(name), 1u) << "the window never showed the " << name;
  // The close button ends the game at the next frame; left alone, the last
  // title would have lasted dozens of frames more.
  EXPECT_GE(s_play->framesAfterClose, 0) << "the window was never closed";
  EXPECT_LE(s_play->framesAfterClose, 3) << "the game went on after its window was closed";
  // Nothing was lost on the way out: the window's settings were written,
  // the resume save is there.
  const auto left = [](const char* name) {
    return std::find(s_play->found.begin(), s_play->found.end(), name) != s_play->found.end();
  };
  EXPECT_TRUE(left("WindowSetting.sav"));
  EXPECT_TRUE(left("resume.asd"));
  // About fifteen seconds; the bound holds on a busy machine with two cores.
  EXPECT_LT(s_play->milliseconds, kRunBoundMilliseconds);
}

TEST_F(SampleWindow, TheTitlesButtonShowsItsFaceUnderThePointerAndPressed) {
  const imagewriters::SPicture& title = Picture("title");
  ASSERT_TRUE(FullScreen(title)) << Notes();
  ExpectPoints(title, "the title", TitlePoints(kFaceNormal));
  EXPECT_GT(Count(title, 580, 170, 830, 260, Near({160, 220, 255}, 40)), 800);
  EXPECT_GT(Count(title, 530, 430, 640, 470, Near({255, 255, 255}, 60)), 80) << "the buttons' labels";

  const imagewriters::SPicture& hover = Picture("hover");
  ASSERT_TRUE(FullScreen(hover)) << Notes();
  ExpectPoints(hover, "the pointer over Start", TitlePoints(kFaceHover));
  const imagewriters::SPicture& pressed = Picture("pressed");
  ASSERT_TRUE(FullScreen(pressed)) << Notes();
  ExpectPoints(pressed, "Start pressed", TitlePoints(kFacePressed));

  const imagewriters::SPicture& end = Picture("end");
  ASSERT_TRUE(FullScreen(end));
  ExpectPoints(end, "the last title", TitlePoints(kFaceNormal));
}

TEST_F(SampleWindow, AClickOnStartStartsTheGameAtOnceWithTheButtonsClickSound) {
  // The title goes with the release, within a picture or two.
  ASSERT_GE(s_play->framesToLeaveTitle, 0) << Notes();
  EXPECT_LE(s_play->framesToLeaveTitle, 3);
  // The recording: no click before the player's, the click after it.
  const std::vector<int>& left = s_play->left;
  ASSERT_GT(s_play->recordedAtRelease, 0u);
  ASSERT_GT(left.size(), s_play->recordedAtRelease);
  const long first = FirstLoud(left);
  EXPECT_TRUE(first < 0 || first >= long(s_play->recordedAtRelease))
      << "a click sound before the button was released, at sample " << first;
  const long click = FirstLoud(left, s_play->recordedAtRelease);
  ASSERT_GE(click, 0) << "no click sound after the button was released";
  // The music before it, the movie's tone after it.
  EXPECT_GE(FirstStretchOf(left, 440.0, 1000), 0) << "no 440 Hz note";
  const int movie = FirstStretchOf(left, 220.0, 1000);
  EXPECT_GT(movie, int(click * 1000 / kRate)) << "no movie sound after the click";
}

TEST_F(SampleWindow, TheWindowShowsTheTypedSceneTheCrossFadeTheStageAndTheMovie) {
  const imagewriters::SPicture& scene = Picture("scene");
  ASSERT_TRUE(FullScreen(scene)) << Notes();
  ExpectPoints(scene, "the scene", ScenePoints());
  const imagewriters::SPicture& typing = Picture("typing");
  ASSERT_TRUE(FullScreen(typing)) << "the window never showed the text being written";
  EXPECT_LT(SecondLineWhite(typing), 10);

  // A picture in the middle of the fade: neither the scene's last picture
  // nor the stage's, the frame above the layer half faded in over the sky.
  const imagewriters::SPicture& fade = Picture("fade");
  ASSERT_TRUE(FullScreen(fade)) << "the window never showed the cross fade";
  EXPECT_GT(Distance(At(fade, 1200, 20), At(scene, 1200, 20)), 40);
  EXPECT_GT(Distance(At(fade, 1200, 20), kStageAt1200x20), 40);
  EXPECT_GT(s_play->fadeAlong, 0.25);
  EXPECT_LT(s_play->fadeAlong, 0.75);
  // What lies under and in the 3D layer fades in with the frame, as far:
  // the parts under the layer where the frame is open, and the model.
  double off = 0;
  const Rgb sceneUnder = At(scene, 100, 200);
  ASSERT_GT(Distance(sceneUnder, kStageUnder), 60) << "the parts under the layer must differ from the scene there";
  const double underAlong = FadeProgress(At(fade, 100, 200), sceneUnder, kStageUnder, off);
  EXPECT_NEAR(underAlong, s_play->fadeAlong, 0.1)
      << "the parts under the layer at 100,200 show " << Text(At(fade, 100, 200));
  EXPECT_LT(off, 30) << "the parts under the layer at 100,200 show " << Text(At(fade, 100, 200));
  EXPECT_GT(FadedModelPixels(fade, scene, s_play->fadeAlong), 20000) << "the model does not fade in";

  const imagewriters::SPicture& stage = Picture("stage");
  ASSERT_TRUE(FullScreen(stage));
  ExpectPoints(stage, "the stage", StagePoints());
  EXPECT_GT(StageCaptionWhite(stage), 400);
  EXPECT_GT(ModelPixels(stage), 40000);

  // The movie in the middle of black (which of its pictures depends on how
  // fast the frames came).
  const imagewriters::SPicture& movie = Picture("movie");
  ASSERT_TRUE(FullScreen(movie));
  EXPECT_GT(Count(movie, 490, 280, 790, 440, Near(At(movie, 640, 360), 6)), 300 * 160 * 9 / 10);
  EXPECT_EQ(Count(movie, 0, 0, 470, 720, Near({0, 0, 0}, 6)), 470 * 720);
}

}  // namespace

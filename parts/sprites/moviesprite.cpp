#include "parts/sprites/moviesprite.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "base/debugoutput.h"
#include "base/fileimage.h"
#include "base/sjis.h"
#include "exdata/exreaderwrappers.h"
#include "graphics/sprites/sprite.h"
#include "interfaces/igraph.h"
#include "interfaces/isurfacefactory.h"
#include "media/surface/graphcomponent.h"
#include "media/surface/surface.h"
#include "media/surface/surfacefactory.h"
#include "movie/apegplayer.h"
#include "parts/core/dumpwriter.h"
#include "parts/surface/drawstate.h"

namespace partsengine {
namespace {

const std::string& MovieCreatedKey() { return SJIS("作成フラグ"); }
const std::string& MovieFileNameKey() { return SJIS("ファイル名"); }
const std::string& MovieSoundIdKey() { return SJIS("サウンドＩＤ"); }
const std::string& MovieSoundGroupKey() { return SJIS("サウンドグループ"); }
const std::string& MovieColourKey() { return SJIS("色"); }
const std::string& MoviePlayTimeKey() { return SJIS("再生時間"); }

// A surface for the movie's frames, colour only.  Every pixel of a frame
// is written before it is shown (the background fills it whole, a picture
// is unpacked over all of it), so its bytes are not cleared first.
ISurface* NewFrameSurface(ISurfaceFactory* factory, int32_t width, int32_t height) {
  return surfacefactory::CreateSurfaceToFill(factory, width, height, true, false);
}

// A frame surface holds luma and colour-difference bytes (studio range),
// which the movie shader turns into colour: a background colour is stored
// the same way, so it shows as itself.
struct SMovieFillBytes {
  int32_t luma;
  int32_t blueDifference;
  int32_t redDifference;
};

SMovieFillBytes MovieFillBytesOf(int32_t red, int32_t green, int32_t blue) {
  const double r = std::clamp(red, 0, 255), g = std::clamp(green, 0, 255), b = std::clamp(blue, 0, 255);
  auto byte = [](double v) { return static_cast<int32_t>(std::lround(std::clamp(v, 0.0, 255.0))); };
  return {byte(16.0 + (65.481 * r + 128.553 * g + 24.966 * b) / 255.0),
          byte(128.0 + (-37.797 * r - 74.203 * g + 112.0 * b) / 255.0),
          byte(128.0 + (112.0 * r - 93.786 * g - 18.214 * b) / 255.0)};
}

// Whether anyone but the one holder the caller has (a frame member) keeps a
// reference to the surface: the sprite engine's texture cache keeps the
// surfaces it made textures from until the next drawn frame lets them go.
bool IsHeldElsewhere(ISurface* surface) {
  const int32_t count = surface->AddRef();
  surface->Release();
  return count != 2;
}

// How long after a load the first frame may wait for the loaded movie's
// picture: far more than a 1280 x 720 movie's pictures from a seek point
// take to decode, and short enough that a movie whose picture is slow to
// come (a huge one, pictures far from any seek point) holds one frame for a
// second at most.  A movie whose decoding fails ends the wait at once.
constexpr std::chrono::milliseconds kLoadedPictureWait{1000};

std::chrono::milliseconds& LoadedPictureWait() {
  static std::chrono::milliseconds wait = kLoadedPictureWait;
  return wait;
}

}  // namespace

void CMovieSprite::SetLoadedPictureWaitForTest(std::chrono::milliseconds wait) {
  LoadedPictureWait() = wait.count() > 0 ? wait : kLoadedPictureWait;
}

CMovieSprite::CMovieSprite() = default;

CMovieSprite::~CMovieSprite() {
  ReleaseMovie();
  m_frameA.Release();
  m_frameB.Release();
}

bool CMovieSprite::Create(const std::string& fileName, int32_t soundId, int32_t soundGroup, int32_t red, int32_t green,
                          int32_t blue) {
  m_awaitsLoadedPicture = false;
  if (fileName == m_fileName && m_player) {
    m_player->Seek(0);
    return ShowCreated(soundId, soundGroup, red, green, blue);
  }
  m_player = std::make_unique<apeg::CApegPlayer>();
  if (!m_player->Open(fileName, soundId, soundGroup)) {
    DebugPrint(SJIS("【ムービーパーツ】プレイヤーの作成に失敗しました。"));
    ReleaseMovie();
    return false;
  }
  return SetUpOpenedPlayer(fileName) && ShowCreated(soundId, soundGroup, red, green, blue);
}

bool CMovieSprite::SetUpOpenedPlayer(const std::string& fileName) {
  if (!CreateFrameSurfaces()) {
    DebugPrint(SJIS("【ムービーパーツ】スプライトの作成に失敗しました。"));
    ReleaseMovie();
    return false;
  }
  m_fileName = fileName;
  return true;
}

bool CMovieSprite::ShowCreated(int32_t soundId, int32_t soundGroup, int32_t red, int32_t green, int32_t blue) {
  m_red = red;
  m_green = green;
  m_blue = blue;
  ISurface* frame = NextFrame();
  if (frame)
    m_surface.SetSurface(frame);
  if (!frame || !FillFrame(frame)) {
    DebugPrint(SJIS("【ムービーパーツ】スプライトの塗りつぶしに失敗しました。"));
    ReleaseMovie();
    return false;
  }
  if (const std::shared_ptr<chipmunk::CSprite>& sprite = m_surface.GetSprite())
    sprite->movieSource = true;
  m_soundId = soundId;
  m_soundGroup = soundGroup;
  m_dirty = true;
  return true;
}

bool CMovieSprite::CreateFrameSurfaces() {
  common::CInterfacePtr<ISurfaceFactory> factory = surfacefactory::GetSurfaceFactory();
  if (factory.IsNull())
    return false;
  m_frameA = common::AdoptInterface(NewFrameSurface(factory.Get(), GetWidth(), GetHeight()));
  m_frameB = common::AdoptInterface(NewFrameSurface(factory.Get(), GetWidth(), GetHeight()));
  if (m_frameA.IsNull() || m_frameB.IsNull())
    return false;
  m_surface.SetSurface(m_frameA.Get());
  return true;
}

bool CMovieSprite::ReleaseMovie() {
  LeaveDeferral();
  m_deferredPlayer.reset();
  m_player.reset();
  m_showsBackground = false;
  m_pausedShownTime = kNoPausedPicture;
  m_awaitsLoadedPicture = false;
  m_frameA.Release();
  m_frameB.Release();
  m_fileName.clear();
  m_surface.Release();
  m_soundId = m_soundGroup = 0;
  m_red = m_green = m_blue = 0;
  return true;
}

int32_t CMovieSprite::GetMovieLength() const { return m_player ? int32_t(m_player->GetHeader().length) : 0; }

int32_t CMovieSprite::GetSavedPlayTime() const {
  if (!m_player || m_player->IsFinished())
    return -1;
  return m_player->GetTime();
}

int32_t CMovieSprite::GetWidth() const { return m_player ? int32_t(m_player->GetHeader().width) : 0; }

int32_t CMovieSprite::GetHeight() const { return m_player ? int32_t(m_player->GetHeader().height) : 0; }

void CMovieSprite::ApplyDrawState(SPartsDrawState& state) {
  // The first frame that shows a loaded movie shows the picture it was
  // saved at, not the background colour: it waits for the player's thread,
  // which began to decode it during the load, up to a bound from the load
  // on.  (AdvanceTime, earlier in the frame, took it when it was ready.)
  if (m_awaitsLoadedPicture && state.shown && m_player) {
    m_awaitsLoadedPicture = false;
    m_player->WaitForPicture(m_loadedPictureDeadline);
    ShowPicture();
  }
  if (m_surface.HasSprite())
    m_surface.ApplyDrawState(state);
}

void CMovieSprite::SetMipmap(bool mipmap) {
  if (const std::shared_ptr<chipmunk::CSprite>& sprite = m_surface.GetSprite())
    sprite->mipmap = mipmap;
}

bool CMovieSprite::HitTest(int32_t x, int32_t y, const SPartsDrawState& state, bool pixelTest) {
  // The state as drawn, without a frame's wait for a loaded picture.
  SPartsDrawState copy = state;
  if (m_surface.HasSprite())
    m_surface.ApplyDrawState(copy);
  return m_surface.HitTest(x, y, pixelTest);
}

void CMovieSprite::AdvanceTime(int32_t) {
  if (m_player)
    ShowPicture();
}

void CMovieSprite::ShowPicture() {
  // A movie that stands paused on the picture shown already: no copy of the
  // same picture, no new surface to upload each frame.
  if (m_player->IsPaused() && m_pausedShownTime == m_player->GetTime() && ShowsOwnFrame())
    return;
  ISurface* target = NextFrame();
  if (!target)
    return;
  if (m_player->GetFrame(target)) {
    m_surface.SetSurface(target);
    m_showsBackground = false;
    m_awaitsLoadedPicture = false;
    m_pausedShownTime = m_player->IsPaused() ? m_player->GetTime() : kNoPausedPicture;
    return;
  }
  // No picture: a frame that shows the background already stays, so that
  // an unplayed movie hands the sprite engine no new surface to upload.
  if (m_showsBackground)
    return;
  // A picture on screen stays too: a movie played again from an earlier
  // time keeps it until the picture of that time is decoded, instead of
  // flashing the background in between.
  if (ShowsOwnFrame())
    return;
  m_surface.SetSurface(target);
  FillFrame(target);
}

bool CMovieSprite::ShowsOwnFrame() const {
  const common::CInterfacePtr<ISurface> shown = m_surface.GetTexture();
  return shown.IsNotNull() && (shown.Get() == m_frameA.Get() || shown.Get() == m_frameB.Get());
}

ISurface* CMovieSprite::NextFrame() {
  if (m_frameA.IsNull() || m_frameB.IsNull())
    return nullptr;
  const bool showingA = m_surface.GetTexture().Get() == m_frameA.Get();
  common::CInterfacePtr<ISurface>& next = showingA ? m_frameB : m_frameA;
  // A surface that still has a texture made from it is never written: the
  // texture would be handed out again for the same surface with the old
  // picture.  It is left to its holders and a fresh one takes its place.
  if (IsHeldElsewhere(next.Get())) {
    common::CInterfacePtr<ISurfaceFactory> factory = surfacefactory::GetSurfaceFactory();
    if (factory.IsNull())
      return nullptr;
    common::CInterfacePtr<ISurface> fresh =
        common::AdoptInterface(NewFrameSurface(factory.Get(), next->GetWidth(), next->GetHeight()));
    if (fresh.IsNull())
      return nullptr;
    next = std::move(fresh);
  }
  return next.Get();
}

bool CMovieSprite::FillFrame(ISurface* frame) {
  common::CInterfacePtr<IGraph> graph;
  if (!graph::AssignGlobalGraph(graph))
    return false;
  const SMovieFillBytes fill = MovieFillBytesOf(m_red, m_green, m_blue);
  graph->FillColour(frame, 0, 0, frame->GetWidth(), frame->GetHeight(), fill.luma, fill.blueDifference,
                    fill.redDifference);
  m_showsBackground = m_surface.GetTexture().Get() == frame;
  m_pausedShownTime = kNoPausedPicture;
  return true;
}

bool CMovieSprite::RestorePlayTime(int32_t time) {
  // The picture decodes on the player's thread from here on, while the
  // load ends and the script sets its scene up; the first frame waits for
  // what is left of it.
  m_awaitsLoadedPicture = true;
  m_loadedPictureDeadline = std::chrono::steady_clock::now() + LoadedPictureWait();
  if (time >= 0)
    return m_player->Play(time);
  // Saved finished: it stands at its end, silent, as it stood, at once; its
  // last picture decodes on the player's thread.  A later play plays it as
  // before.
  m_player->ResetToTime(GetMovieLength(), apeg::CApegPlayer::EResetDecode::kOnThread);
  return true;
}

bool CMovieSprite::Save(fileimage::CFileImageMaker& writer) const {
  writer.WriteU8(IsCreated() ? 1 : 0);
  writer.WriteCString(m_fileName);
  writer.WriteInt32(m_soundId);
  writer.WriteInt32(m_soundGroup);
  writer.WriteInt32(m_red);
  writer.WriteInt32(m_green);
  writer.WriteInt32(m_blue);
  writer.WriteInt32(GetSavedPlayTime());
  return true;
}

bool CMovieSprite::Load(int32_t, fileimage::CFileImageAnalyser& reader, bool texturesSuspended) {
  ReleaseMovie();
  if (texturesSuspended)
    SuspendTextures();
  else
    ResumeTextures();
  uint8_t created = 0;
  std::string fileName;
  int32_t values[6] = {};
  if (!reader.ReadU8(created) || !reader.ReadCString(fileName))
    return false;
  for (int32_t& value : values)
    if (!reader.ReadInt32(value))
      return false;
  m_fileName = fileName;
  m_soundId = values[0];
  m_soundGroup = values[1];
  m_red = values[2];
  m_green = values[3];
  m_blue = values[4];
  if (created == 1) {
    if (CSpriteOpeningDeferral* deferral = CSpriteOpeningDeferral::Current()) {
      // The player reads the file's head now (its sound's only as far as
      // its format) and touches no channel.  Whatever can be known to fail
      // before the scene replaces the live one fails here, so that the
      // scene is refused before it replaces anything: a file that does not
      // open as a movie, a sound the sound engine would not take.  The
      // sound is read whole as the movie opens.
      m_deferredPlayer = std::make_unique<apeg::CApegPlayer>();
      if (!m_deferredPlayer->OpenFile(fileName) || !m_deferredPlayer->CanOpenClock()) {
        DebugPrint(SJIS("【ムービーパーツ】プレイヤーの作成に失敗しました。"));
        ReleaseMovie();
        return false;
      }
      DeferOpen(*deferral, values[5], true);
    } else if (!Create(fileName, values[0], values[1], values[2], values[3], values[4]) ||
               !RestorePlayTime(values[5])) {
      return false;
    }
  }
  m_dirty = true;
  return true;
}

void CMovieSprite::DeferOpen(CSpriteOpeningDeferral& deferral, int32_t time, bool required) {
  LeaveDeferral();
  m_deferral = &deferral;
  m_deferredTime = time;
  m_deferredRequired = required;
  deferral.Join(this);
}

void CMovieSprite::LeaveDeferral() {
  if (m_deferral)
    m_deferral->Leave(this);
  m_deferral = nullptr;
}

void CMovieSprite::ForgetDeferral() {
  m_deferral = nullptr;
  m_deferredPlayer.reset();
}

bool CMovieSprite::OpenDeferred() {
  if (!m_deferral)
    return true;
  m_deferral = nullptr;
  m_dirty = true;
  // The name read is not yet the open movie's.
  const std::string fileName = m_fileName;
  m_fileName.clear();
  if (!m_deferredPlayer) {
    // Read from EX data: the file is opened now.
    return (Create(fileName, m_soundId, m_soundGroup, m_red, m_green, m_blue) && RestorePlayTime(m_deferredTime)) ||
           !m_deferredRequired;
  }
  // The load checked what it could and its scene is the live one now: what
  // still fails here leaves the movie silent, or without it, and a line,
  // but the load stands.
  m_player = std::move(m_deferredPlayer);
  if (!m_player->OpenClock(m_soundId, m_soundGroup, true)) {
    DebugPrint(SJIS("【ムービーパーツ】プレイヤーの作成に失敗しました。"));
    ReleaseMovie();
    return true;
  }
  if (m_player->SilencedSound())
    DebugPrint(SJIS("【ムービーパーツ】サウンドを読み込めなかったため、音声なしで再生します。"));
  if (SetUpOpenedPlayer(fileName) && ShowCreated(m_soundId, m_soundGroup, m_red, m_green, m_blue) &&
      !RestorePlayTime(m_deferredTime))
    DebugPrint(SJIS("【ムービーパーツ】再生を再開できませんでした。"));
  return true;
}

bool CMovieSprite::Dump(const std::string& indent, std::string& out) const {
  CDumpWriter writer(indent, out);
  writer.WriteInt(MovieCreatedKey(), IsCreated() ? 1 : 0);
  writer.WriteString(MovieFileNameKey(), m_fileName);
  writer.WriteInt(MovieSoundIdKey(), m_soundId);
  writer.WriteInt(MovieSoundGroupKey(), m_soundGroup);
  writer.WriteInts(MovieColourKey(), {m_red, m_green, m_blue});
  writer.WriteInt(MoviePlayTimeKey(), GetSavedPlayTime());
  return true;
}

bool CMovieSprite::ReadEX(int32_t, const common::CEXTreeReader& tree, bool texturesSuspended) {
  ReleaseMovie();
  if (texturesSuspended)
    SuspendTextures();
  else
    ResumeTextures();
  const common::CEXArrayReader colour(tree.GetArray(MovieColourKey()));
  m_red = colour.GetInt(0, 0);
  m_green = colour.GetInt(1, 0);
  m_blue = colour.GetInt(2, 0);
  const int32_t created = tree.GetInt(MovieCreatedKey(), 0);
  m_fileName = tree.GetString(MovieFileNameKey(), std::string());
  m_soundId = tree.GetInt(MovieSoundIdKey(), 0);
  m_soundGroup = tree.GetInt(MovieSoundGroupKey(), 0);
  const int32_t playTime = tree.GetInt(MoviePlayTimeKey(), 0);
  if (created == 1) {
    if (CSpriteOpeningDeferral* deferral = CSpriteOpeningDeferral::Current()) {
      DeferOpen(*deferral, playTime, false);
    } else {
      // The file is opened anew: the name read is not yet the open movie's.
      const std::string fileName = m_fileName;
      m_fileName.clear();
      Create(fileName, m_soundId, m_soundGroup, m_red, m_green, m_blue);
      if (m_player)
        RestorePlayTime(playTime);
    }
  }
  m_dirty = true;
  return true;
}

}  // namespace partsengine

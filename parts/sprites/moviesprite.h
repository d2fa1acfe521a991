// The movie sprite (type 28): a parts state that plays an APEG movie.  It
// owns one movie player, which decodes on its own thread and keeps its own
// clock (a timer, or the play position of the movie's sound channel), and
// shows the player's current picture through its surface holder.  Two
// colour-only frame surfaces of the movie's size take turns as the holder's
// source, one per frame, so the sprite engine makes a fresh texture from
// each picture and the surface it drew last is never written while it is
// shown.  The engine's texture cache keeps a surface it made a texture from
// until a drawn frame lets it go; a frame still held that way is replaced
// by a fresh surface rather than written.  Until a picture exists the frame
// shows the background colour, filled straight into the frame.
//
// The sprite is "created" while its holder has an engine sprite: from a
// successful Create until ReleaseMovie.  Create does not start playback;
// the parts view plays, stops and asks the player directly (Player()).
//
// Save block: created (byte), file name (zero-ended), sound id, sound
// group, red, green, blue, play time (int32 each; the play time is -1
// without player or once the movie has finished, and a finished movie
// loads back finished: at its end and silent at once, on its last picture).
//
// A loaded movie's picture (its last one, or the one due at its saved time)
// is decoded on the player's thread from the load on, and only what that
// picture needs.  The first frame that shows the movie after the load
// (its draw state shown) waits for it, at most a second from the load, so
// the first frame shows what was saved, never the background colour, while
// the load itself stays cheap and the script's work after it overlaps the
// decoding.  A movie whose parts is hidden holds no frame: its frames take
// whatever picture is ready, and once shown it waits for its picture as
// above (within the same bound from the load) if none has come yet.
//
// A load under an opening deferral (CSpriteOpeningDeferral: a scene that
// loads beside the live one) opens the movie file in its player but loads
// no sound: the player would load the movie's sound into the channel of its
// number, where the live scene's movie of that number plays.  Load checks
// what can be checked without a channel (the file opens as a movie, the
// sound engine takes the sound's format), reading no more of the file than
// that takes: a failure fails the load, as Create would, before the scene
// replaces anything.  It joins the deferral
// with what it read; OpenDeferred then loads the sound into its channel
// and restores the play time, as an undeferred load does at once.  What
// still fails then (a channel that refuses the sound) leaves the movie
// silent on the timer, with a debug line, and the load stands.  A movie read
// from EX data opens the same way, its failure failing nothing.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

#include "base/interfaceptr.h"
#include "interfaces/isurface.h"
#include "parts/core/sprite.h"
#include "parts/sprites/spritekinds.h"
#include "parts/surface/spritesurface.h"

namespace apeg {
class CApegPlayer;
}

namespace partsengine {

class CMovieSprite final : public CSprite {
public:
  CMovieSprite();
  ~CMovieSprite() override;

  // The same file with a player: rewinds it (Seek 0) and refills the
  // frame; otherwise a new player opened with the sound id and group and
  // new frame surfaces.  Each failure writes its debug line, releases
  // everything and answers false.
  bool Create(const std::string& fileName, int32_t soundId, int32_t soundGroup, int32_t red, int32_t green,
              int32_t blue);
  // Two colour-only surfaces of the movie's size, the first one shown.
  bool CreateFrameSurfaces();
  // Back to empty: no player, no surfaces, no name, the five values 0.
  bool ReleaseMovie();

  // Null without a movie.
  apeg::CApegPlayer* Player() const { return m_player.get(); }
  bool IsCreated() const { return m_surface.HasSprite(); }
  const std::string& GetFileName() const { return m_fileName; }
  int32_t GetSoundId() const { return m_soundId; }
  int32_t GetSoundGroup() const { return m_soundGroup; }
  const CSpriteSurface& Surface() const { return m_surface; }
  // The player's movie length in milliseconds; 0 without player.
  int32_t GetMovieLength() const;
  // What Save and Dump write: -1 without player or once finished.
  int32_t GetSavedPlayTime() const;
  // For tests on builds slower than a game's (sanitizers): the bound on
  // the first frame's wait for a loaded movie's picture, from the next load
  // on (0: the engine's own second).
  static void SetLoadedPictureWaitForTest(std::chrono::milliseconds wait);

  int32_t GetType() const override { return kSpriteTypeMovie; }
  bool IsDirty() const override { return m_dirty; }
  void ClearDirty() override { m_dirty = false; }
  void Draw() override { m_surface.Draw(); }
  void ApplyDrawState(SPartsDrawState& state) override;
  void SetMipmap(bool mipmap) override;
  bool HasSprite() const override { return m_surface.HasSprite(); }
  bool HitTest(int32_t x, int32_t y, const SPartsDrawState& state, bool pixelTest) override;
  int32_t GetWidth() const override;
  int32_t GetHeight() const override;
  void SuspendTextures() override { m_surface.SuspendTexture(); }
  void ResumeTextures() override { m_surface.ResumeTexture(); }
  // Shows the picture for the player's clock; the milliseconds are not used.
  void AdvanceTime(int32_t elapsedMilliseconds) override;
  void RestartTime() override {}
  bool Save(fileimage::CFileImageMaker& writer) const override;
  bool Load(int32_t version, fileimage::CFileImageAnalyser& reader, bool texturesSuspended) override;
  bool Dump(const std::string& indent, std::string& out) const override;
  // A failing Create does not stop the reading.
  bool ReadEX(int32_t version, const common::CEXTreeReader& tree, bool texturesSuspended) override;
  void CollectEngineSprites(EngineSpriteList& list) const override { list.push_back(m_surface.GetSprite()); }
  bool OpenDeferred() override;
  // The movie stays closed; the file its load opened is let go.
  void ForgetDeferral() override;
  // A load has joined a deferral and the movie waits for its open.
  bool IsOpenDeferred() const { return m_deferral != nullptr; }

private:
  // The frame surface not shown now: the one to write this frame's picture
  // into before it is made the holder's source.  A frame that anyone else
  // still holds (a texture made from it) is replaced by a fresh surface
  // first, so that a picture is never written into a surface with a texture
  // of its own.  Null without frame surfaces or when no surface can be made.
  ISurface* NextFrame();
  // Fills the whole frame with the background colour, directly: the frame
  // is this sprite's own, never copied first.
  bool FillFrame(ISurface* frame);
  // The holder shows one of the two frames (not a fresh surface yet made).
  bool ShowsOwnFrame() const;
  // After a new player opened: its frame surfaces and the name; a failure
  // writes its debug line, releases everything and answers false.
  bool SetUpOpenedPlayer(const std::string& fileName);
  // After Create's player is ready: the first frame filled with the colour
  // and the values kept; a failure as above.
  bool ShowCreated(int32_t soundId, int32_t soundGroup, int32_t red, int32_t green, int32_t blue);
  // After a restored Create: Play (time), or, for -1, a reset to the end:
  // a finished movie comes back finished, on its last picture, silent.  The
  // next frame that shows the movie waits for that picture.
  bool RestorePlayTime(int32_t time);
  // The player's picture for its clock into the next frame surface, or the
  // background colour when it has none (and the frame shows no picture).
  void ShowPicture();
  // Joins the current deferral with the play time to restore; `required`:
  // a failing open fails OpenDeferred.
  void DeferOpen(CSpriteOpeningDeferral& deferral, int32_t time, bool required);
  void LeaveDeferral();

  common::CInterfacePtr<ISurface> m_frameA;
  common::CInterfacePtr<ISurface> m_frameB;
  CSpriteSurface m_surface;
  std::string m_fileName;
  std::unique_ptr<apeg::CApegPlayer> m_player;
  // The player a load under a deferral opened the file in, with no clock,
  // until the deferral opens it (it then becomes m_player).
  std::unique_ptr<apeg::CApegPlayer> m_deferredPlayer;
  int32_t m_soundId = 0;
  int32_t m_soundGroup = 0;
  int32_t m_red = 0;
  int32_t m_green = 0;
  int32_t m_blue = 0;
  bool m_dirty = true;
  // The shown frame holds the background colour and no picture since.
  bool m_showsBackground = false;
  // The paused time of the paused picture the shown frame holds.
  static constexpr int32_t kNoPausedPicture = INT32_MIN;
  int32_t m_pausedShownTime = kNoPausedPicture;
  // A load restored the movie and no picture has come since: the next
  // frame that shows the movie waits for its picture, until the deadline.
  bool m_awaitsLoadedPicture = false;
  std::chrono::steady_clock::time_point m_loadedPictureDeadline;
  // The deferral a load joined, until it opens the movie or goes.
  CSpriteOpeningDeferral* m_deferral = nullptr;
  int32_t m_deferredTime = 0;
  bool m_deferredRequired = false;
};

}  // namespace partsengine

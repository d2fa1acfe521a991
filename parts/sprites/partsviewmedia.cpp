// The parts view's 3D layer and movie operations: each gives the state's
// slot the sprite kind first (see partsview.h); the movie's playback goes
// straight to the sprite's player.
#include "movie/apegplayer.h"
#include "parts/core/partsview.h"
#include "parts/sprites/layer3dsprite.h"
#include "parts/sprites/moviesprite.h"

namespace partsengine {

// The static cast takes whatever SpriteOfType answers for the movie's sibling kind here, the 3D
// layer kind, so a null result passes through and every caller below checks it.
C3DLayerSprite* CGUIPartsView::Get3DLayerSprite(int32_t state) {
  return static_cast<C3DLayerSprite*>(SpriteOfType(kSpriteType3DLayer, state));
}

bool CGUIPartsView::Create3DLayer(int32_t state) {
  C3DLayerSprite* sprite = Get3DLayerSprite(state);
  return sprite && sprite->Create();
}

// With no 3D layer sprite in the state the answer is -1, not a plugin id.
int32_t CGUIPartsView::Get3DLayerPluginId(int32_t state) {
  C3DLayerSprite* sprite = Get3DLayerSprite(state);
  return sprite ? sprite->GetPluginId() : -1;
}

bool CGUIPartsView::Release3DLayer(int32_t state) {
  C3DLayerSprite* sprite = Get3DLayerSprite(state);
  return sprite && sprite->Release3DLayer();
}

CMovieSprite* CGUIPartsView::GetMovieSprite(int32_t state) {
  return static_cast<CMovieSprite*>(SpriteOfType(kSpriteTypeMovie, state));
}

bool CGUIPartsView::CreateMovie(const std::string& fileName, int32_t soundId, int32_t soundGroup, int32_t red,
                                int32_t green, int32_t blue, int32_t state) {
  CMovieSprite* sprite = GetMovieSprite(state);
  return sprite && sprite->Create(fileName, soundId, soundGroup, red, green, blue);
}

bool CGUIPartsView::ReleaseMovie(int32_t state) {
  CMovieSprite* sprite = GetMovieSprite(state);
  return sprite && sprite->ReleaseMovie();
}

bool CGUIPartsView::PlayMovie(int32_t time, int32_t state) {
  CMovieSprite* sprite = GetMovieSprite(state);
  // Short-circuits to false when there is no sprite or the sprite has no player yet; otherwise the
  // player's own Play result.
  return sprite && sprite->Player() && sprite->Player()->Play(time);
}

bool CGUIPartsView::ResetMovieToTime(int32_t time, int32_t state) {
  CMovieSprite* sprite = GetMovieSprite(state);
  if (!sprite || !sprite->Player())
    return false;
  // ResetToTime gives no result, so true here means only that a player existed.
  sprite->Player()->ResetToTime(time);
  return true;
}

bool CGUIPartsView::IsMovieFinished(int32_t state) {
  CMovieSprite* sprite = GetMovieSprite(state);
  // A missing sprite or player counts as finished, the opposite default of the calls above.
  return !sprite || !sprite->Player() || sprite->Player()->IsFinished();
}

int32_t CGUIPartsView::GetMovieLength(int32_t state) {
  CMovieSprite* sprite = GetMovieSprite(state);
  // The length is asked of the sprite itself, not its player; only a missing sprite gives 0.
  return sprite ? sprite->GetMovieLength() : 0;
}

int32_t CGUIPartsView::GetMovieTime(int32_t state) {
  CMovieSprite* sprite = GetMovieSprite(state);
  // 0 when either the sprite or its player is missing.
  return sprite && sprite->Player() ? sprite->Player()->GetTime() : 0;
}

}  // namespace partsengine

// "PartsEngine" movie functions (sprite type 28): a parts state plays an
// APEG movie.  Like every sprite function they give the state's slot a
// movie sprite first; a state outside 0..3 names no slot.  Without a
// player (no movie created, or its file failed to open) playing and
// stopping answer false, the movie counts as finished and its length and
// time are 0.
#include "parts/core/partsview.h"
#include "parts/scriptlib/partsbodies.h"
#include "parts/scriptlib/scriptparts.h"

namespace partsengine::script {

// Opens the movie with the sound channel id and group and fills its frame
// with the colour until the first picture; the file already open is only
// rewound.  Playing starts with PlayPartsMovie.
bool CreatePartsMovie(int32_t parts, const std::string& file, int32_t soundId, int32_t soundGroup, int32_t red,
                      int32_t green, int32_t blue, int32_t state) {
  CGUIPartsView* view = PartsViewOf(parts, state);
  return view && view->CreateMovie(file, soundId, soundGroup, red, green, blue, state);
}

// Player and frames released, the file name emptied, the values 0; true.
bool ReleasePartsMovie(int32_t parts, int32_t state) {
  CGUIPartsView* view = PartsViewOf(parts, state);
  return view && view->ReleaseMovie(state);
}

// Plays from the time (milliseconds).
bool PlayPartsMovie(int32_t parts, int32_t time, int32_t state) {
  CGUIPartsView* view = PartsViewOf(parts, state);
  return view && view->PlayMovie(time, state);
}

// Stops and shows the picture of the time, at the next frame.  A pause at
// the time on screen (the time GetPartsMovieTime gave) takes the picture the
// player has decoded ahead; another time's picture is decoded here.
bool ResetPartsMovieToTime(int32_t parts, int32_t time, int32_t state) {
  CGUIPartsView* view = PartsViewOf(parts, state);
  return view && view->ResetMovieToTime(time, state);
}

bool IsPartsMovieFinished(int32_t parts, int32_t state) {
  CGUIPartsView* view = PartsViewOf(parts, state);
  return !view || view->IsMovieFinished(state);
}

int32_t GetPartsMovieLength(int32_t parts, int32_t state) {
  CGUIPartsView* view = PartsViewOf(parts, state);
  return view ? view->GetMovieLength(state) : 0;
}

int32_t GetPartsMovieTime(int32_t parts, int32_t state) {
  CGUIPartsView* view = PartsViewOf(parts, state);
  return view ? view->GetMovieTime(state) : 0;
}

}  // namespace partsengine::script

// The movie player's way to the sound engine's channels: the started engine
// links this for the movie player and unlinks it when it stops.
#pragma once

namespace kiwi {

// Links (true) or unlinks (false) the movie player's sound channels.
void LinkMovieSound(bool link);

}  // namespace kiwi

// Model and motion files for the scene-instance tests: a flat square model
// with an optional collision object and a chain of bones, and a motion for
// those bones, written by the ".pol" and ".mot" writers.
#pragma once

#include <string>

namespace instancedata {

// Objects "body" and, with the flag, "collision": the square
// [-half, half] x [-half, half] at y 0 in file units (the reader scales them
// by 0.0254), each face written in both windings so that one faces up.
// `bones` bones in a chain named "bone0", "bone1", ...; every vertex is
// weighted to bone 0.
std::string ModelPol(float half, int bones, bool collision);

// A motion of `frames` keys for the bones of ModelPol; bone 0 moves along x
// by one unit a frame.
std::string MotionMot(int bones, int frames);

}  // namespace instancedata

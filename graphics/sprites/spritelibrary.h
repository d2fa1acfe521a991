// The "ChipmunkSpriteEngine" script library: the sprite engine's frame step,
// frame rate, screen transitions, view origin and pacing switches.  The
// program calls by number only; the names are ours.
//
//    0 FrameStep             -> int 1 (built or skipped) or 0 (not built)
//    1 GetFPS                -> float frames per second
//    2 StartTransition (int type code) -> bool
//    3 StepTransition (float progress 0.0-1.0) -> bool: counts a frame,
//                              builds the view, sets the progress
//    4 EndTransition         -> bool
//    5 SetViewOrigin (int x, int y)
//    6 SetKeepSnapshot (bool) -> bool, always true;  7 GetKeepSnapshot
//    8 SetWait (bool): on from off restarts the pacing clock;  9 GetWait
//   10 SetSleepWhenInactive (bool);  11 GetSleepWhenInactive
//   12 SetSkipRequest (bool);        13 GetSkipRequest
//   14 SetSkipPermission (bool);     15 GetSkipPermission
//   16 SetSkipBlock (bool);          17 GetSkipBlock
//   18 Reserved18            -> int 0
//
// Defaults at each engine start: keep-snapshot on, wait on, sleep while
// inactive off, skip request off, permission on, block off, origin (0, 0).
// Without a sprite engine setters do nothing and getters answer 0 or false.
#pragma once

#include "vm/hll/hlltable.h"

TAZRE_HLL_LIBRARY_DECL(ChipmunkSpriteEngine);

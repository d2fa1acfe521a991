// The "KiwiSoundEngine" library's functions: one row per function number,
// in the order a compiled program declares them (the program binds by
// position).
//
//   X(number, marker, Name, result kind, argument kinds...)
//
// Kinds are the shared kinds of the typed rows (vm/hll/hllrow.h), written
// bare; every row is BUILT and its body is kiwi::script::Name
// (kiwilibrary.cpp).  Without a started sound manager a set, channel or
// sound function answers false or 0; the group functions (31 to 38) work on
// the engine's volumes without a manager and answer false for a group out of
// range or a reference that names no variable.
#pragma once

// clang-format off
#define TAZRE_KIWI_FUNCTIONS(X)                                                   \
  /* sets */                                                                      \
  X( 0, BUILT, SetPlayInBackground, Void, Bool)                                   \
  X( 1, BUILT, FindFreeSetNumber, Int, Int, Int)                                  \
  X( 2, BUILT, ExistsSet, Bool, Int)                                              \
  X( 3, BUILT, SetSetOptions, Bool, Int, Int, Bool)                               \
  X( 4, BUILT, PlaySetSound, Bool, Int, String, String)                           \
  X( 5, BUILT, ReleaseSet, Bool, Int)                                             \
  X( 6, BUILT, IsSetPlaying, Bool, Int)                                           \
  /* numbered channels */                                                         \
  X( 7, BUILT, FindFreeChannelNumber, Int, Int, Int)                              \
  X( 8, BUILT, ExistsChannel, Bool, Int)                                          \
  X( 9, BUILT, LoadChannel, Bool, Int, String, String, Bool)                      \
  X(10, BUILT, RemoveChannel, Bool, Int)                                          \
  X(11, BUILT, PlayChannel, Bool, Int)                                            \
  X(12, BUILT, StopChannel, Bool, Int)                                            \
  X(13, BUILT, IsChannelPlaying, Bool, Int)                                       \
  X(14, BUILT, SetChannelLoopCount, Bool, Int, Int)                               \
  X(15, BUILT, GetChannelLoopCount, Int, Int)                                     \
  X(16, BUILT, PauseChannel, Bool, Int)                                           \
  X(17, BUILT, ResumeChannel, Bool, Int)                                          \
  X(18, BUILT, IsChannelPaused, Bool, Int)                                        \
  X(19, BUILT, FadeChannel, Bool, Int, Int, Float, Bool, Int)                     \
  X(20, BUILT, StopChannelFade, Bool, Int)                                        \
  X(21, BUILT, IsChannelFading, Bool, Int)                                        \
  X(22, BUILT, SetChannelPosition, Bool, Int, Int)                                \
  X(23, BUILT, GetChannelPosition, Int, Int)                                      \
  X(24, BUILT, GetChannelLength, Int, Int)                                        \
  X(25, BUILT, GetChannelGroup, Int, Int)                                         \
  /* sound information */                                                         \
  X(26, BUILT, ExistsSound, Bool, String)                                         \
  X(27, BUILT, GetSoundLength, Int, String)                                       \
  X(28, BUILT, GetSoundGroup, Int, String)                                        \
  X(29, BUILT, GetGroupVolumeFactor, Float, Int)                                  \
  X(30, BUILT, MulDiv1000, Int, Int, Int)                                         \
  /* group volumes */                                                             \
  X(31, BUILT, GetGroupCount, Int)                                                \
  X(32, BUILT, GetGroupName, Bool, Int, RefString)                                \
  X(33, BUILT, GetGroupVolume, Bool, Int, RefInt)                                 \
  X(34, BUILT, GetGroupDefaultVolume, Bool, Int, RefInt)                          \
  X(35, BUILT, GetGroupMute, Bool, Int, RefBool)                                  \
  X(36, BUILT, SetGroupName, Bool, Int, String)                                   \
  X(37, BUILT, SetGroupVolume, Bool, Int, Int)                                    \
  X(38, BUILT, SetGroupMute, Bool, Int, Bool)
// clang-format on

// The number of functions.
inline constexpr int kKiwiFunctionCount = 39;

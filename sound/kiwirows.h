// The "KiwiSoundEngine" library's functions: one row per function number,
// in the order a compiled program declares them (the program binds by
// position).
//
//   X(number, Name, result kind, argument kinds...)
//
// Kinds are the shared kinds of the typed rows (vm/hll/hllrow.h), written
// bare; every row's body is kiwi::script::Name
// (kiwilibrary.cpp).  Without a started sound manager a set, channel or
// sound function answers false or 0; the group functions (31 to 38) work on
// the engine's volumes without a manager and answer false for a group out of
// range or a reference that names no variable.
#pragma once

// clang-format off
#define TAZRE_KIWI_FUNCTIONS(X)                                                   \
  /* sets */                                                                      \
  X( 0, SetPlayInBackground, Void, Bool)                                          \
  X( 1, FindFreeSetNumber, Int, Int, Int)                                         \
  X( 2, ExistsSet, Bool, Int)                                                     \
  X( 3, SetSetOptions, Bool, Int, Int, Bool)                                      \
  X( 4, PlaySetSound, Bool, Int, String, String)                                  \
  X( 5, ReleaseSet, Bool, Int)                                                    \
  X( 6, IsSetPlaying, Bool, Int)                                                  \
  /* numbered channels */                                                         \
  X( 7, FindFreeChannelNumber, Int, Int, Int)                                     \
  X( 8, ExistsChannel, Bool, Int)                                                 \
  X( 9, LoadChannel, Bool, Int, String, String, Bool)                             \
  X(10, RemoveChannel, Bool, Int)                                                 \
  X(11, PlayChannel, Bool, Int)                                                   \
  X(12, StopChannel, Bool, Int)                                                   \
  X(13, IsChannelPlaying, Bool, Int)                                              \
  X(14, SetChannelLoopCount, Bool, Int, Int)                                      \
  X(15, GetChannelLoopCount, Int, Int)                                            \
  X(16, PauseChannel, Bool, Int)                                                  \
  X(17, ResumeChannel, Bool, Int)                                                 \
  X(18, IsChannelPaused, Bool, Int)                                               \
  X(19, FadeChannel, Bool, Int, Int, Float, Bool, Int)                            \
  X(20, StopChannelFade, Bool, Int)                                               \
  X(21, IsChannelFading, Bool, Int)                                               \
  X(22, SetChannelPosition, Bool, Int, Int)                                       \
  X(23, GetChannelPosition, Int, Int)                                             \
  X(24, GetChannelLength, Int, Int)                                               \
  X(25, GetChannelGroup, Int, Int)                                                \
  /* sound information */                                                         \
  X(26, ExistsSound, Bool, String)                                                \
  X(27, GetSoundLength, Int, String)                                              \
  X(28, GetSoundGroup, Int, String)                                               \
  X(29, GetGroupVolumeFactor, Float, Int)                                         \
  X(30, MulDiv1000, Int, Int, Int)                                                \
  /* group volumes */                                                             \
  X(31, GetGroupCount, Int)                                                       \
  X(32, GetGroupName, Bool, Int, RefString)                                       \
  X(33, GetGroupVolume, Bool, Int, RefInt)                                        \
  X(34, GetGroupDefaultVolume, Bool, Int, RefInt)                                 \
  X(35, GetGroupMute, Bool, Int, RefBool)                                         \
  X(36, SetGroupName, Bool, Int, String)                                          \
  X(37, SetGroupVolume, Bool, Int, Int)                                           \
  X(38, SetGroupMute, Bool, Int, Bool)
// clang-format on

// The number of functions.
inline constexpr int kKiwiFunctionCount = 39;

// The "PartsEngine" library's functions: one row per function index, in the
// order a compiled program declares them (the program binds by position).
//
//   X(index, marker, Name, result kind, argument kinds...)
//
// Kinds and the values a body receives for them: scriptargs.h.  The marker
// is WAITING for a row whose family is not written yet and BUILT for a row
// whose body script::Name exists (scriptrow.h).  What a row does, and what
// its arguments mean, is written with its body.
//
// Conventions every family keeps: the first int of a row that works on a
// parts is the parts number (a number below 1 names no parts: setters do
// nothing, getters answer their no-parts value, noparts.h); the last int of
// a sprite row is the sprite state (1 normal, 2 on-cursor, 3 key-down); a
// font is ten values in this order: type, size, red, green, blue, weight,
// edge red, edge green, edge blue, edge width.
#pragma once

// clang-format off
#define TAZRE_PARTS_FUNCTIONS(X)                                                                                       \
  /* parts, layers, frame update, input */                                                                             \
  X(  0, BUILT, RemoveParts, kVoid, kInt)                                                                              \
  X(  1, BUILT, AllocatePartsNumber, kInt)                                                                             \
  X(  2, BUILT, ExistsParts, kBool, kInt)                                                                              \
  X(  3, BUILT, CreateLayer, kInt, kInt)                                                                               \
  X(  4, BUILT, RemoveLayer, kVoid, kIntArray, kInt)                                                                   \
  X(  5, BUILT, SetActiveLayer, kVoid, kInt)                                                                           \
  X(  6, BUILT, GetActiveLayer, kInt)                                                                                  \
  X(  7, BUILT, MoveLayer, kVoid, kInt, kInt)                                                                          \
  X(  8, BUILT, GetLayerIndex, kInt, kInt)                                                                             \
  X(  9, BUILT, GetLayerRootAt, kInt, kInt)                                                                            \
  X( 10, BUILT, GetLayerCount, kInt)                                                                                   \
  X( 11, BUILT, GetBaseLayerRoot, kInt)                                                                                \
  X( 12, BUILT, UpdateFrame, kVoid, kInt, kInt, kBool, kFloat, kFloat)                                                 \
  X( 13, BUILT, SetMessageWindowState, kVoid, kBool, kFloat, kFloat)                                                   \
  X( 14, BUILT, SuspendInput, kVoid)                                                                                   \
  X( 15, BUILT, ResumeInput, kVoid)                                                                                    \
  X( 16, BUILT, SetInputEnabled, kVoid, kBool)                                                                         \
  X( 17, BUILT, IsInputEnabled, kBool)                                                                                 \
  X( 18, BUILT, GetActiveComponent, kInt)                                                                              \
  X( 19, BUILT, SaveScreenThumbnail, kBool, kString, kInt)                                                             \
  X( 20, BUILT, SetLayerClickSound, kVoid, kString)                                                                    \
  X( 21, BUILT, GetLayerClickSound, kString)                                                                           \
  X( 22, BUILT, GetActiveLayerHitParts, kInt)                                                                          \
  X( 23, BUILT, StopPartsSounds, kVoid)                                                                                \
  /* activities */                                                                                                     \
  X( 24, BUILT, IsActivityLoaded, kBool, kString)                                                                      \
  X( 25, BUILT, CreateActivity, kBool, kString)                                                                        \
  X( 26, BUILT, ReleaseActivity, kBool, kString, kIntArray)                                                            \
  X( 27, BUILT, GetActivityText, kBool, kRefString, kString)                                                           \
  X( 28, BUILT, LoadActivityFromText, kBool, kString, kString, kBool)                                                  \
  X( 29, BUILT, LoadActivity, kBool, kString, kString, kBool)                                                          \
  X( 30, BUILT, SaveActivity, kBool, kString, kString)                                                                 \
  X( 31, BUILT, ExistsActivityFile, kBool, kString)                                                                    \
  X( 32, BUILT, AddActivityParts, kBool, kString, kString, kInt)                                                       \
  X( 33, BUILT, RemoveActivityParts, kBool, kString, kString)                                                          \
  X( 34, BUILT, ClearActivityParts, kBool, kString)                                                                    \
  X( 35, BUILT, GetActivityPartsCount, kInt, kString)                                                                  \
  X( 36, BUILT, GetActivityPartsAt, kBool, kInt, kString, kRefString, kRefInt)                                         \
  X( 37, BUILT, ExistsActivityParts, kBool, kString, kString)                                                          \
  X( 38, BUILT, ActivityHasParts, kBool, kString, kInt)                                                                \
  X( 39, BUILT, GetActivityPartsNumber, kInt, kString, kString)                                                        \
  X( 40, BUILT, GetActivityPartsName, kString, kString, kInt)                                                          \
  X( 41, BUILT, GetActivityExtensionNumber, kInt, kString)                                                             \
  X( 42, BUILT, SetActivityExtension, kVoid, kString, kString)                                                         \
  X( 43, BUILT, GetActivityExtension, kString, kString)                                                                \
  X( 44, BUILT, SetActivityBackgroundImage, kVoid, kString, kString)                                                   \
  X( 45, BUILT, GetActivityBackgroundImage, kString, kString)                                                          \
  X( 46, BUILT, SetActivityPartsClosed, kVoid, kString, kString)                                                       \
  X( 47, BUILT, IsActivityPartsClosed, kBool, kString, kString)                                                        \
  X( 48, BUILT, SetActivityPartsLocked, kVoid, kString, kString)                                                       \
  X( 49, BUILT, IsActivityPartsLocked, kBool, kString, kString)                                                        \
  X( 50, BUILT, AddActivityEndKey, kVoid, kString, kInt)                                                               \
  X( 51, BUILT, RemoveActivityEndKey, kVoid, kString, kInt)                                                            \
  X( 52, BUILT, HasActivityEndKey, kBool, kString, kInt)                                                               \
  X( 53, BUILT, GetActivityEndKeyCount, kInt, kString)                                                                 \
  X( 54, BUILT, GetActivityEndKeyAt, kInt, kString, kInt)                                                              \
  /* event messages and user ids */                                                                                    \
  X( 55, BUILT, ClearMessages, kVoid)                                                                                  \
  X( 56, BUILT, PopMessage, kVoid)                                                                                     \
  X( 57, BUILT, BringMessagesToFront, kVoid, kInt)                                                                     \
  X( 58, BUILT, GetMessagePartsNumber, kInt)                                                                           \
  X( 59, BUILT, GetMessageUserID, kInt)                                                                                \
  X( 60, BUILT, GetMessageUserSubID, kInt)                                                                             \
  X( 61, BUILT, GetMessageEventID, kInt)                                                                               \
  X( 62, BUILT, GetMessageArgInt, kInt, kInt)                                                                          \
  X( 63, BUILT, GetMessageArgFloat, kFloat, kInt)                                                                      \
  X( 64, BUILT, GetMessageArgBool, kBool, kInt)                                                                        \
  X( 65, BUILT, GetMessageArgString, kString, kInt)                                                                    \
  X( 66, BUILT, SetPartsUserID, kVoid, kInt, kInt, kInt)                                                               \
  X( 67, BUILT, GetPartsUserID, kInt, kInt)                                                                            \
  /* parts type, state, focus and geometry */                                                                          \
  X( 68, BUILT, SetPartsFocusable, kVoid, kInt, kBool)                                                                 \
  X( 69, BUILT, IsPartsFocusable, kBool, kInt)                                                                         \
  X( 70, BUILT, SetPartsFocus, kVoid, kInt)                                                                            \
  X( 71, BUILT, IsPartsFocused, kBool, kInt)                                                                           \
  X( 72, BUILT, SetPartsInputAllowed, kVoid, kInt, kBool)                                                              \
  X( 73, BUILT, IsPartsInputAllowed, kBool, kInt)                                                                      \
  X( 74, BUILT, SetPartsType, kVoid, kInt, kInt, kInt)                                                                 \
  X( 75, BUILT, GetPartsType, kInt, kInt, kInt)                                                                        \
  X( 76, BUILT, IsPartsFocusWidget, kBool, kInt)                                                                       \
  X( 77, BUILT, SetPartsPositionOffset, kVoid, kInt, kFloat, kFloat)                                                   \
  X( 78, BUILT, SetPartsPos, kVoid, kInt, kFloat, kFloat)                                                              \
  X( 79, BUILT, SetPartsZ, kVoid, kInt, kInt)                                                                          \
  X( 80, BUILT, GetPartsPosX, kFloat, kInt)                                                                            \
  X( 81, BUILT, GetPartsPosY, kFloat, kInt)                                                                            \
  X( 82, BUILT, GetPartsZ, kInt, kInt)                                                                                 \
  X( 83, BUILT, GetPartsScreenPos, kVoid, kInt, kRefFloat, kRefFloat)                                                  \
  X( 84, BUILT, GetPartsScreenX, kFloat, kInt)                                                                         \
  X( 85, BUILT, GetPartsScreenY, kFloat, kInt)                                                                         \
  X( 86, BUILT, GetPartsAbsoluteZ, kInt, kInt)                                                                         \
  X( 87, BUILT, GetPartsMaxAbsoluteZ, kInt, kInt)                                                                      \
  X( 88, BUILT, GetPartsCorners, kVoid, kInt, kRefFloat, kRefFloat, kRefFloat, kRefFloat, kRefFloat, kRefFloat,        \
    kRefFloat, kRefFloat, kInt)                                                                                        \
  X( 89, BUILT, GetPartsScreenTopLeft, kVoid, kInt, kRefFloat, kRefFloat, kInt)                                        \
  X( 90, BUILT, GetPartsScreenLeft, kFloat, kInt, kInt)                                                                \
  X( 91, BUILT, GetPartsScreenTop, kFloat, kInt, kInt)                                                                 \
  X( 92, BUILT, SetPartsState, kVoid, kInt, kInt)                                                                      \
  X( 93, BUILT, GetPartsState, kInt, kInt)                                                                             \
  X( 94, BUILT, SetPartsStateLocked, kVoid, kInt, kBool)                                                               \
  X( 95, BUILT, IsPartsStateLocked, kBool, kInt)                                                                       \
  X( 96, BUILT, SetPartsOriginMode, kVoid, kInt, kInt)                                                                 \
  X( 97, BUILT, GetPartsOriginMode, kInt, kInt)                                                                        \
  X( 98, BUILT, GetPartsSize, kVoid, kInt, kRefInt, kRefInt, kInt)                                                     \
  X( 99, BUILT, GetPartsWidth, kInt, kInt, kInt)                                                                       \
  X(100, BUILT, GetPartsHeight, kInt, kInt, kInt)                                                                      \
  /* parts model properties */                                                                                         \
  X(101, BUILT, SetPartsShow, kVoid, kInt, kBool)                                                                      \
  X(102, BUILT, IsPartsShow, kBool, kInt)                                                                              \
  X(103, BUILT, SetPartsEditorShow, kVoid, kInt, kBool)                                                                \
  X(104, BUILT, IsPartsEditorShow, kBool, kInt)                                                                        \
  X(105, BUILT, SetPartsMessageWindowShowLink, kVoid, kInt, kBool)                                                     \
  X(106, BUILT, IsPartsMessageWindowShowLink, kBool, kInt)                                                             \
  X(107, BUILT, SetPartsMessageWindowEffectLink, kVoid, kInt, kBool)                                                   \
  X(108, BUILT, IsPartsMessageWindowEffectLink, kBool, kInt)                                                           \
  X(109, BUILT, SetPartsAlpha, kVoid, kInt, kInt)                                                                      \
  X(110, BUILT, GetPartsAlpha, kInt, kInt)                                                                             \
  X(111, BUILT, SetPartsAddColor, kVoid, kInt, kInt, kInt, kInt)                                                       \
  X(112, BUILT, GetPartsAddColorR, kInt, kInt)                                                                         \
  X(113, BUILT, GetPartsAddColorG, kInt, kInt)                                                                         \
  X(114, BUILT, GetPartsAddColorB, kInt, kInt)                                                                         \
  X(115, BUILT, SetPartsSubtractColorMode, kVoid, kInt, kBool)                                                         \
  X(116, BUILT, IsPartsSubtractColorMode, kBool, kInt)                                                                 \
  X(117, BUILT, SetPartsMultiplyColor, kVoid, kInt, kInt, kInt, kInt)                                                  \
  X(118, BUILT, GetPartsMultiplyColorR, kInt, kInt)                                                                    \
  X(119, BUILT, GetPartsMultiplyColorG, kInt, kInt)                                                                    \
  X(120, BUILT, GetPartsMultiplyColorB, kInt, kInt)                                                                    \
  X(121, BUILT, SetPartsDrawFilter, kVoid, kInt, kInt)                                                                 \
  X(122, BUILT, GetPartsDrawFilter, kInt, kInt)                                                                        \
  X(123, BUILT, SetPartsScaleX, kVoid, kInt, kFloat)                                                                   \
  X(124, BUILT, SetPartsScaleY, kVoid, kInt, kFloat)                                                                   \
  X(125, BUILT, GetPartsScaleX, kFloat, kInt)                                                                          \
  X(126, BUILT, GetPartsScaleY, kFloat, kInt)                                                                          \
  X(127, BUILT, SetPartsRotateX, kVoid, kInt, kFloat)                                                                  \
  X(128, BUILT, SetPartsRotateY, kVoid, kInt, kFloat)                                                                  \
  X(129, BUILT, SetPartsRotateZ, kVoid, kInt, kFloat)                                                                  \
  X(130, BUILT, GetPartsRotateX, kFloat, kInt)                                                                         \
  X(131, BUILT, GetPartsRotateY, kFloat, kInt)                                                                         \
  X(132, BUILT, GetPartsRotateZ, kFloat, kInt)                                                                         \
  X(133, BUILT, SetPartsClipEnabled, kVoid, kInt, kBool)                                                               \
  X(134, BUILT, IsPartsClipEnabled, kBool, kInt)                                                                       \
  X(135, BUILT, SetPartsClipArea, kVoid, kInt, kInt, kInt, kInt, kInt)                                                 \
  X(136, BUILT, GetPartsClipX, kInt, kInt)                                                                             \
  X(137, BUILT, GetPartsClipY, kInt, kInt)                                                                             \
  X(138, BUILT, GetPartsClipWidth, kInt, kInt)                                                                         \
  X(139, BUILT, GetPartsClipHeight, kInt, kInt)                                                                        \
  X(140, BUILT, SetPartsReverseTB, kVoid, kInt, kBool)                                                                 \
  X(141, BUILT, SetPartsReverseLR, kVoid, kInt, kBool)                                                                 \
  X(142, BUILT, IsPartsReverseTB, kBool, kInt)                                                                         \
  X(143, BUILT, IsPartsReverseLR, kBool, kInt)                                                                         \
  X(144, BUILT, SetPartsMargin, kVoid, kInt, kInt, kInt, kInt, kInt)                                                   \
  X(145, BUILT, GetPartsMargin1, kInt, kInt)                                                                           \
  X(146, BUILT, GetPartsMargin2, kInt, kInt)                                                                           \
  X(147, BUILT, GetPartsMargin3, kInt, kInt)                                                                           \
  X(148, BUILT, GetPartsMargin4, kInt, kInt)                                                                           \
  X(149, BUILT, SetPartsAlphaClipper, kVoid, kInt, kInt)                                                               \
  X(150, BUILT, GetPartsAlphaClipper, kInt, kInt)                                                                      \
  X(151, BUILT, SetPartsOnCursorShowLink, kVoid, kInt, kInt)                                                           \
  X(152, BUILT, GetPartsOnCursorShowLink, kInt, kInt)                                                                  \
  X(153, BUILT, SetPartsScrollXLink, kVoid, kInt, kInt)                                                                \
  X(154, BUILT, SetPartsScrollYLink, kVoid, kInt, kInt)                                                                \
  X(155, BUILT, GetPartsScrollXLink, kInt, kInt)                                                                       \
  X(156, BUILT, GetPartsScrollYLink, kInt, kInt)                                                                       \
  X(157, BUILT, SetPartsScrollAlphaLink, kVoid, kInt, kInt)                                                            \
  X(158, BUILT, GetPartsScrollAlphaLink, kInt, kInt)                                                                   \
  X(159, BUILT, SetPartsCheckBoxShowLink, kVoid, kInt, kInt)                                                           \
  X(160, BUILT, GetPartsCheckBoxShowLink, kInt, kInt)                                                                  \
  X(161, BUILT, SetPartsTextureFilter, kVoid, kInt, kInt)                                                              \
  X(162, BUILT, GetPartsTextureFilter, kInt, kInt)                                                                     \
  X(163, BUILT, SetPartsTextureAddressing, kVoid, kInt, kInt)                                                          \
  X(164, BUILT, GetPartsTextureAddressing, kInt, kInt)                                                                 \
  X(165, BUILT, SetPartsMipmap, kVoid, kInt, kBool)                                                                    \
  X(166, BUILT, IsPartsMipmap, kBool, kInt)                                                                            \
  /* parts tree, input flags, naming, motions, textures */                                                             \
  X(167, BUILT, SetPartsParent, kVoid, kInt, kInt)                                                                     \
  X(168, BUILT, GetPartsParent, kInt, kInt)                                                                            \
  X(169, BUILT, HasPartsChild, kBool, kInt, kInt)                                                                      \
  X(170, BUILT, RemoveAllPartsChildren, kVoid, kInt)                                                                   \
  X(171, BUILT, AddPartsChild, kVoid, kInt, kInt)                                                                      \
  X(172, BUILT, InsertPartsChild, kVoid, kInt, kInt, kInt)                                                             \
  X(173, BUILT, RemovePartsChild, kVoid, kInt, kInt)                                                                   \
  X(174, BUILT, GetPartsChildCount, kInt, kInt)                                                                        \
  X(175, BUILT, GetPartsChildIndex, kInt, kInt, kInt)                                                                  \
  X(176, BUILT, GetPartsChildAt, kInt, kInt, kInt)                                                                     \
  X(177, BUILT, SetPartsOnCursorPassThrough, kVoid, kInt, kBool)                                                       \
  X(178, BUILT, IsPartsOnCursorPassThrough, kBool, kInt)                                                               \
  X(179, BUILT, SetPartsClickable, kVoid, kInt, kBool)                                                                 \
  X(180, BUILT, IsPartsClickable, kBool, kInt)                                                                         \
  X(181, BUILT, SetPartsComment, kVoid, kInt, kString)                                                                 \
  X(182, BUILT, GetPartsComment, kString, kInt)                                                                        \
  X(183, BUILT, SetPartsDrag, kVoid, kInt, kBool)                                                                      \
  X(184, BUILT, IsPartsDrag, kBool, kInt)                                                                              \
  X(185, BUILT, SetPartsSwipe, kVoid, kInt, kInt)                                                                      \
  X(186, BUILT, GetPartsSwipe, kInt, kInt)                                                                             \
  X(187, BUILT, EndSwipe, kVoid)                                                                                       \
  X(188, BUILT, SetPartsFocusPointUpdate, kVoid, kInt, kBool)                                                          \
  X(189, BUILT, IsPartsFocusPointUpdate, kBool, kInt)                                                                  \
  X(190, BUILT, SetPartsAnchor, kVoid, kInt, kBool, kBool, kBool, kBool)                                               \
  X(191, BUILT, GetPartsAnchor1, kBool, kInt)                                                                          \
  X(192, BUILT, GetPartsAnchor2, kBool, kInt)                                                                          \
  X(193, BUILT, GetPartsAnchor3, kBool, kInt)                                                                          \
  X(194, BUILT, GetPartsAnchor4, kBool, kInt)                                                                          \
  X(195, BUILT, SetPartsModelString, kVoid, kInt, kString, kInt)                                                       \
  X(196, BUILT, GetPartsModelString, kString, kInt, kInt)                                                              \
  X(197, BUILT, SetPartsPixelHitTest, kVoid, kInt, kBool)                                                              \
  X(198, BUILT, IsPartsPixelHitTest, kBool, kInt)                                                                      \
  X(199, BUILT, SetPartsPositionRateMode, kVoid, kInt, kBool)                                                          \
  X(200, BUILT, IsPartsPositionRateMode, kBool, kInt)                                                                  \
  X(201, BUILT, SetPartsUpdateLock, kVoid, kInt, kBool)                                                                \
  X(202, BUILT, IsPartsUpdateLock, kBool, kInt)                                                                        \
  X(203, BUILT, SetPartsWheelEnabled, kVoid, kInt, kBool)                                                              \
  X(204, BUILT, ApplyPartsMotion, kVoid, kInt, kString, kInt, kInt)                                                    \
  X(205, BUILT, GetPartsMotionFirstFrame, kInt, kString)                                                               \
  X(206, BUILT, GetPartsMotionEndFrame, kInt, kString)                                                                 \
  X(207, BUILT, SuspendPartsTextures, kVoid, kInt)                                                                     \
  X(208, BUILT, ResumePartsTextures, kVoid, kInt)                                                                      \
  X(209, BUILT, SetPartsSpeedUp, kVoid, kInt, kBool)                                                                   \
  X(210, BUILT, IsPartsSpeedUp, kBool, kInt)                                                                           \
  /* button (view type 0) */                                                                                           \
  X(211, BUILT, SetButtonSize, kVoid, kInt, kInt, kInt)                                                                \
  X(212, BUILT, SetButtonEnabled, kVoid, kInt, kBool)                                                                  \
  X(213, BUILT, IsButtonEnabled, kBool, kInt)                                                                          \
  X(214, BUILT, SetButtonColor, kVoid, kInt, kInt, kInt, kInt)                                                         \
  X(215, BUILT, GetButtonColorR, kInt, kInt)                                                                           \
  X(216, BUILT, GetButtonColorG, kInt, kInt)                                                                           \
  X(217, BUILT, GetButtonColorB, kInt, kInt)                                                                           \
  X(218, BUILT, SetButtonFont, kVoid, kInt, kInt, kInt, kInt, kInt, kInt, kFloat, kInt, kInt, kInt, kFloat)            \
  X(219, BUILT, GetButtonFont, kVoid, kInt, kRefInt, kRefInt, kRefInt, kRefInt, kRefInt, kRefFloat, kRefInt,           \
    kRefInt, kRefInt, kRefFloat)                                                                                       \
  X(220, BUILT, SetButtonCGName, kVoid, kInt, kString)                                                                 \
  X(221, BUILT, GetButtonCGName, kString, kInt)                                                                        \
  X(222, BUILT, SetButtonFlatName, kVoid, kInt, kString)                                                               \
  X(223, BUILT, GetButtonFlatName, kString, kInt)                                                                      \
  X(224, BUILT, SetButtonText, kVoid, kInt, kString)                                                                   \
  X(225, BUILT, GetButtonText, kString, kInt)                                                                          \
  X(226, BUILT, SetButtonTextPosition, kVoid, kInt, kInt)                                                              \
  X(227, BUILT, GetButtonTextPosition, kInt, kInt)                                                                     \
  X(228, BUILT, SetButtonCharSpacing, kVoid, kInt, kInt)                                                               \
  X(229, BUILT, GetButtonCharSpacing, kInt, kInt)                                                                      \
  X(230, BUILT, SetButtonLineSpacing, kVoid, kInt, kInt)                                                               \
  X(231, BUILT, GetButtonLineSpacing, kInt, kInt)                                                                      \
  /* check box (view type 1) */                                                                                        \
  X(232, BUILT, SetCheckBoxSize, kVoid, kInt, kInt, kInt)                                                              \
  X(233, BUILT, GetCheckBoxWidth, kInt, kInt)                                                                          \
  X(234, BUILT, GetCheckBoxHeight, kInt, kInt)                                                                         \
  X(235, BUILT, SetCheckBoxEnabled, kVoid, kInt, kBool)                                                                \
  X(236, BUILT, IsCheckBoxEnabled, kBool, kInt)                                                                        \
  X(237, BUILT, SetCheckBoxChecked, kVoid, kInt, kBool)                                                                \
  X(238, BUILT, IsCheckBoxChecked, kBool, kInt)                                                                        \
  X(239, BUILT, SetCheckBoxColor, kVoid, kInt, kInt, kInt, kInt)                                                       \
  X(240, BUILT, GetCheckBoxColorR, kInt, kInt)                                                                         \
  X(241, BUILT, GetCheckBoxColorG, kInt, kInt)                                                                         \
  X(242, BUILT, GetCheckBoxColorB, kInt, kInt)                                                                         \
  X(243, BUILT, SetCheckBoxFont, kVoid, kInt, kInt, kInt, kInt, kInt, kInt, kFloat, kInt, kInt, kInt, kFloat)          \
  X(244, BUILT, GetCheckBoxFont, kVoid, kInt, kRefInt, kRefInt, kRefInt, kRefInt, kRefInt, kRefFloat, kRefInt,         \
    kRefInt, kRefInt, kRefFloat)                                                                                       \
  X(245, BUILT, SetCheckBoxCGName, kVoid, kInt, kString)                                                               \
  X(246, BUILT, GetCheckBoxCGName, kString, kInt)                                                                      \
  X(247, BUILT, SetCheckBoxOverrideCGName, kVoid, kInt, kString)                                                       \
  X(248, BUILT, GetCheckBoxOverrideCGName, kString, kInt)                                                              \
  X(249, BUILT, SetCheckBoxOverrideCheckCGName, kVoid, kInt, kString)                                                  \
  X(250, BUILT, GetCheckBoxOverrideCheckCGName, kString, kInt)                                                         \
  X(251, BUILT, SetCheckBoxFlatName, kVoid, kInt, kString)                                                             \
  X(252, BUILT, GetCheckBoxFlatName, kString, kInt)                                                                    \
  X(253, BUILT, SetCheckBoxOverrideFlatName, kVoid, kInt, kString)                                                     \
  X(254, BUILT, GetCheckBoxOverrideFlatName, kString, kInt)                                                            \
  X(255, BUILT, SetCheckBoxOverrideCheckFlatName, kVoid, kInt, kString)                                                \
  X(256, BUILT, GetCheckBoxOverrideCheckFlatName, kString, kInt)                                                       \
  X(257, BUILT, SetCheckBoxText, kVoid, kInt, kString)                                                                 \
  X(258, BUILT, GetCheckBoxText, kString, kInt)                                                                        \
  X(259, BUILT, SetCheckBoxTextPosition, kVoid, kInt, kInt)                                                            \
  X(260, BUILT, GetCheckBoxTextPosition, kInt, kInt)                                                                   \
  X(261, BUILT, SetCheckBoxButtonMode, kVoid, kInt, kBool)                                                             \
  X(262, BUILT, IsCheckBoxButtonMode, kBool, kInt)                                                                     \
  X(263, BUILT, SetCheckBoxCharSpacing, kVoid, kInt, kInt)                                                             \
  X(264, BUILT, GetCheckBoxCharSpacing, kInt, kInt)                                                                    \
  X(265, BUILT, SetCheckBoxLineSpacing, kVoid, kInt, kInt)                                                             \
  X(266, BUILT, GetCheckBoxLineSpacing, kInt, kInt)                                                                    \
  /* vertical scroll bar (view type 2) */                                                                              \
  X(267, BUILT, SetVScrollbarSize, kVoid, kInt, kInt, kInt)                                                            \
  X(268, BUILT, SetVScrollbarPrevSize, kVoid, kInt, kInt)                                                              \
  X(269, BUILT, SetVScrollbarNextSize, kVoid, kInt, kInt)                                                              \
  X(270, BUILT, GetVScrollbarPrevSize, kInt, kInt)                                                                     \
  X(271, BUILT, GetVScrollbarNextSize, kInt, kInt)                                                                     \
  X(272, BUILT, SetVScrollbarTotal, kVoid, kInt, kInt)                                                                 \
  X(273, BUILT, SetVScrollbarVisible, kVoid, kInt, kInt)                                                               \
  X(274, BUILT, SetVScrollbarPos, kVoid, kInt, kInt)                                                                   \
  X(275, BUILT, SetVScrollbarRate, kVoid, kInt, kFloat)                                                                \
  X(276, BUILT, SetVScrollbarClickStep, kVoid, kInt, kInt)                                                             \
  X(277, BUILT, GetVScrollbarTotal, kInt, kInt)                                                                        \
  X(278, BUILT, GetVScrollbarVisible, kInt, kInt)                                                                      \
  X(279, BUILT, GetVScrollbarPos, kInt, kInt)                                                                          \
  X(280, BUILT, GetVScrollbarRate, kFloat, kInt)                                                                       \
  X(281, BUILT, GetVScrollbarClickStep, kInt, kInt)                                                                    \
  X(282, BUILT, SetVScrollbarCGName, kVoid, kInt, kString)                                                             \
  X(283, BUILT, GetVScrollbarCGName, kString, kInt)                                                                    \
  X(284, BUILT, SetVScrollbarPrevCGName, kVoid, kInt, kString)                                                         \
  X(285, BUILT, GetVScrollbarPrevCGName, kString, kInt)                                                                \
  X(286, BUILT, SetVScrollbarNextCGName, kVoid, kInt, kString)                                                         \
  X(287, BUILT, GetVScrollbarNextCGName, kString, kInt)                                                                \
  X(288, BUILT, SetVScrollbarBarCGName, kVoid, kInt, kString)                                                          \
  X(289, BUILT, GetVScrollbarBarCGName, kString, kInt)                                                                 \
  X(290, BUILT, SetVScrollbarBackgroundCGName, kVoid, kInt, kString)                                                   \
  X(291, BUILT, GetVScrollbarBackgroundCGName, kString, kInt)                                                          \
  X(292, BUILT, SetVScrollbarFlatName, kVoid, kInt, kString)                                                           \
  X(293, BUILT, GetVScrollbarFlatName, kString, kInt)                                                                  \
  X(294, BUILT, SetVScrollbarPrevFlatName, kVoid, kInt, kString)                                                       \
  X(295, BUILT, GetVScrollbarPrevFlatName, kString, kInt)                                                              \
  X(296, BUILT, SetVScrollbarNextFlatName, kVoid, kInt, kString)                                                       \
  X(297, BUILT, GetVScrollbarNextFlatName, kString, kInt)                                                              \
  X(298, BUILT, SetVScrollbarBarFlatName, kVoid, kInt, kString)                                                        \
  X(299, BUILT, GetVScrollbarBarFlatName, kString, kInt)                                                               \
  X(300, BUILT, SetVScrollbarBackgroundFlatName, kVoid, kInt, kString)                                                 \
  X(301, BUILT, GetVScrollbarBackgroundFlatName, kString, kInt)                                                        \
  X(302, BUILT, SetVScrollbarTotalLink, kVoid, kInt, kInt)                                                             \
  X(303, BUILT, SetVScrollbarVisibleLink, kVoid, kInt, kInt)                                                           \
  X(304, BUILT, GetVScrollbarTotalLink, kInt, kInt)                                                                    \
  X(305, BUILT, GetVScrollbarVisibleLink, kInt, kInt)                                                                  \
  /* horizontal scroll bar (view type 3): the vertical rows, 39 further on */                                          \
  X(306, BUILT, SetHScrollbarSize, kVoid, kInt, kInt, kInt)                                                            \
  X(307, BUILT, SetHScrollbarPrevSize, kVoid, kInt, kInt)                                                              \
  X(308, BUILT, SetHScrollbarNextSize, kVoid, kInt, kInt)                                                              \
  X(309, BUILT, GetHScrollbarPrevSize, kInt, kInt)                                                                     \
  X(310, BUILT, GetHScrollbarNextSize, kInt, kInt)                                                                     \
  X(311, BUILT, SetHScrollbarTotal, kVoid, kInt, kInt)                                                                 \
  X(312, BUILT, SetHScrollbarVisible, kVoid, kInt, kInt)                                                               \
  X(313, BUILT, SetHScrollbarPos, kVoid, kInt, kInt)                                                                   \
  X(314, BUILT, SetHScrollbarRate, kVoid, kInt, kFloat)                                                                \
  X(315, BUILT, SetHScrollbarClickStep, kVoid, kInt, kInt)                                                             \
  X(316, BUILT, GetHScrollbarTotal, kInt, kInt)                                                                        \
  X(317, BUILT, GetHScrollbarVisible, kInt, kInt)                                                                      \
  X(318, BUILT, GetHScrollbarPos, kInt, kInt)                                                                          \
  X(319, BUILT, GetHScrollbarRate, kFloat, kInt)                                                                       \
  X(320, BUILT, GetHScrollbarClickStep, kInt, kInt)                                                                    \
  X(321, BUILT, SetHScrollbarCGName, kVoid, kInt, kString)                                                             \
  X(322, BUILT, GetHScrollbarCGName, kString, kInt)                                                                    \
  X(323, BUILT, SetHScrollbarPrevCGName, kVoid, kInt, kString)                                                         \
  X(324, BUILT, GetHScrollbarPrevCGName, kString, kInt)                                                                \
  X(325, BUILT, SetHScrollbarNextCGName, kVoid, kInt, kString)                                                         \
  X(326, BUILT, GetHScrollbarNextCGName, kString, kInt)                                                                \
  X(327, BUILT, SetHScrollbarBarCGName, kVoid, kInt, kString)                                                          \
  X(328, BUILT, GetHScrollbarBarCGName, kString, kInt)                                                                 \
  X(329, BUILT, SetHScrollbarBackgroundCGName, kVoid, kInt, kString)                                                   \
  X(330, BUILT, GetHScrollbarBackgroundCGName, kString, kInt)                                                          \
  X(331, BUILT, SetHScrollbarFlatName, kVoid, kInt, kString)                                                           \
  X(332, BUILT, GetHScrollbarFlatName, kString, kInt)                                                                  \
  X(333, BUILT, SetHScrollbarPrevFlatName, kVoid, kInt, kString)                                                       \
  X(334, BUILT, GetHScrollbarPrevFlatName, kString, kInt)                                                              \
  X(335, BUILT, SetHScrollbarNextFlatName, kVoid, kInt, kString)                                                       \
  X(336, BUILT, GetHScrollbarNextFlatName, kString, kInt)                                                              \
  X(337, BUILT, SetHScrollbarBarFlatName, kVoid, kInt, kString)                                                        \
  X(338, BUILT, GetHScrollbarBarFlatName, kString, kInt)                                                               \
  X(339, BUILT, SetHScrollbarBackgroundFlatName, kVoid, kInt, kString)                                                 \
  X(340, BUILT, GetHScrollbarBackgroundFlatName, kString, kInt)                                                        \
  X(341, BUILT, SetHScrollbarTotalLink, kVoid, kInt, kInt)                                                             \
  X(342, BUILT, SetHScrollbarVisibleLink, kVoid, kInt, kInt)                                                           \
  X(343, BUILT, GetHScrollbarTotalLink, kInt, kInt)                                                                    \
  X(344, BUILT, GetHScrollbarVisibleLink, kInt, kInt)                                                                  \
  /* text box (view type 4) */                                                                                         \
  X(345, BUILT, SetTextBoxSize, kVoid, kInt, kInt, kInt)                                                               \
  X(346, BUILT, SetTextBoxFont, kVoid, kInt, kInt, kInt, kInt, kInt, kInt, kFloat, kInt, kInt, kInt, kFloat)           \
  X(347, BUILT, GetTextBoxFont, kVoid, kInt, kRefInt, kRefInt, kRefInt, kRefInt, kRefInt, kRefFloat, kRefInt,          \
    kRefInt, kRefInt, kRefFloat)                                                                                       \
  X(348, BUILT, SetTextBoxReadOnly, kVoid, kInt, kBool)                                                                \
  X(349, BUILT, IsTextBoxReadOnly, kBool, kInt)                                                                        \
  X(350, BUILT, SetTextBoxText, kVoid, kInt, kString)                                                                  \
  X(351, BUILT, GetTextBoxText, kString, kInt)                                                                         \
  X(352, BUILT, SetTextBoxMaxChars, kVoid, kInt, kInt)                                                                 \
  X(353, BUILT, GetTextBoxMaxChars, kInt, kInt)                                                                        \
  X(354, BUILT, SetTextBoxBackColor, kVoid, kInt, kInt, kInt, kInt)                                                    \
  X(355, BUILT, GetTextBoxBackColorR, kInt, kInt)                                                                      \
  X(356, BUILT, GetTextBoxBackColorG, kInt, kInt)                                                                      \
  X(357, BUILT, GetTextBoxBackColorB, kInt, kInt)                                                                      \
  X(358, BUILT, SetTextBoxReadOnlyBackColor, kVoid, kInt, kInt, kInt, kInt)                                            \
  X(359, BUILT, GetTextBoxReadOnlyBackColorR, kInt, kInt)                                                              \
  X(360, BUILT, GetTextBoxReadOnlyBackColorG, kInt, kInt)                                                              \
  X(361, BUILT, GetTextBoxReadOnlyBackColorB, kInt, kInt)                                                              \
  X(362, BUILT, SetTextBoxFrameColor, kVoid, kInt, kInt, kInt, kInt)                                                   \
  X(363, BUILT, GetTextBoxFrameColorR, kInt, kInt)                                                                     \
  X(364, BUILT, GetTextBoxFrameColorG, kInt, kInt)                                                                     \
  X(365, BUILT, GetTextBoxFrameColorB, kInt, kInt)                                                                     \
  X(366, BUILT, SetTextBoxSelectColor, kVoid, kInt, kInt, kInt, kInt)                                                  \
  X(367, BUILT, GetTextBoxSelectColorR, kInt, kInt)                                                                    \
  X(368, BUILT, GetTextBoxSelectColorG, kInt, kInt)                                                                    \
  X(369, BUILT, GetTextBoxSelectColorB, kInt, kInt)                                                                    \
  X(370, BUILT, SetTextBoxCGName, kVoid, kInt, kString)                                                                \
  X(371, BUILT, GetTextBoxCGName, kString, kInt)                                                                       \
  X(372, BUILT, SetTextBoxCharSpacing, kVoid, kInt, kInt)                                                              \
  X(373, BUILT, GetTextBoxCharSpacing, kInt, kInt)                                                                     \
  X(374, BUILT, SetTextBoxInputState, kVoid, kInt, kBool)                                                              \
  X(375, BUILT, GetTextBoxInputState, kBool, kInt)                                                                     \
  X(376, BUILT, ResetTextBoxInput, kVoid, kInt)                                                                        \
  /* list box (view type 5) */                                                                                         \
  X(377, BUILT, SetListBoxSize, kVoid, kInt, kInt, kInt)                                                               \
  X(378, BUILT, SetListBoxRowHeight, kVoid, kInt, kInt)                                                                \
  X(379, BUILT, GetListBoxRowHeight, kInt, kInt)                                                                       \
  X(380, BUILT, SetListBoxMargin, kVoid, kInt, kInt, kInt)                                                             \
  X(381, BUILT, GetListBoxMarginX, kInt, kInt)                                                                         \
  X(382, BUILT, GetListBoxMarginY, kInt, kInt)                                                                         \
  X(383, BUILT, SetListBoxCGName, kVoid, kInt, kString)                                                                \
  X(384, BUILT, GetListBoxCGName, kString, kInt)                                                                       \
  X(385, BUILT, SetListBoxScrollPos, kVoid, kInt, kInt)                                                                \
  X(386, BUILT, GetListBoxScrollPos, kInt, kInt)                                                                       \
  X(387, BUILT, AddListBoxItem, kVoid, kInt, kString)                                                                  \
  X(388, BUILT, InsertListBoxItem, kVoid, kInt, kInt, kString)                                                         \
  X(389, BUILT, SetListBoxItem, kVoid, kInt, kInt, kString)                                                            \
  X(390, BUILT, GetListBoxItemCount, kInt, kInt)                                                                       \
  X(391, BUILT, GetListBoxItem, kString, kInt, kInt)                                                                   \
  X(392, BUILT, RemoveListBoxItem, kVoid, kInt, kInt)                                                                  \
  X(393, BUILT, ClearListBoxItems, kVoid, kInt)                                                                        \
  X(394, BUILT, GetListBoxCursorIndex, kInt, kInt)                                                                     \
  X(395, BUILT, GetListBoxCursorItem, kString, kInt)                                                                   \
  X(396, BUILT, SetListBoxFont, kVoid, kInt, kInt, kInt, kInt, kInt, kInt, kFloat, kInt, kInt, kInt, kFloat)           \
  X(397, BUILT, GetListBoxFont, kVoid, kInt, kRefInt, kRefInt, kRefInt, kRefInt, kRefInt, kRefFloat, kRefInt,          \
    kRefInt, kRefInt, kRefFloat)                                                                                       \
  X(398, BUILT, SelectListBoxItem, kVoid, kInt, kInt)                                                                  \
  X(399, BUILT, GetListBoxSelectedIndex, kInt, kInt)                                                                   \
  X(400, WAITING, SetListBoxCharSpacing, kVoid, kInt, kInt)                                                            \
  X(401, WAITING, GetListBoxCharSpacing, kInt, kInt)                                                                   \
  /* combo box (view type 6) */                                                                                        \
  X(402, WAITING, SetComboBoxSize, kVoid, kInt, kInt, kInt)                                                            \
  X(403, WAITING, SetComboBoxMargin, kVoid, kInt, kInt, kInt)                                                          \
  X(404, WAITING, GetComboBoxMarginX, kInt, kInt)                                                                      \
  X(405, WAITING, GetComboBoxMarginY, kInt, kInt)                                                                      \
  X(406, WAITING, SetComboBoxCGName, kVoid, kInt, kString)                                                             \
  X(407, WAITING, GetComboBoxCGName, kString, kInt)                                                                    \
  X(408, WAITING, SetComboBoxText, kVoid, kInt, kString)                                                               \
  X(409, WAITING, GetComboBoxText, kString, kInt)                                                                      \
  X(410, WAITING, SetComboBoxFont, kVoid, kInt, kInt, kInt, kInt, kInt, kInt, kFloat, kInt, kInt, kInt, kFloat)        \
  X(411, WAITING, GetComboBoxFont, kVoid, kInt, kRefInt, kRefInt, kRefInt, kRefInt, kRefInt, kRefFloat, kRefInt,       \
    kRefInt, kRefInt, kRefFloat)                                                                                       \
  X(412, WAITING, SetComboBoxCharSpacing, kVoid, kInt, kInt)                                                           \
  X(413, WAITING, GetComboBoxCharSpacing, kInt, kInt)                                                                  \
  X(414, WAITING, SetComboBoxListSize, kVoid, kInt, kInt)                                                              \
  X(415, WAITING, SetComboBoxListRowHeight, kVoid, kInt, kInt)                                                         \
  X(416, WAITING, GetComboBoxListSize, kInt, kInt)                                                                     \
  X(417, WAITING, GetComboBoxListRowHeight, kInt, kInt)                                                                \
  X(418, WAITING, SetComboBoxListMargin, kVoid, kInt, kInt, kInt)                                                      \
  X(419, WAITING, GetComboBoxListMarginX, kInt, kInt)                                                                  \
  X(420, WAITING, GetComboBoxListMarginY, kInt, kInt)                                                                  \
  X(421, WAITING, SetComboBoxListScrollPos, kVoid, kInt, kInt)                                                         \
  X(422, WAITING, GetComboBoxListScrollPos, kInt, kInt)                                                                \
  X(423, WAITING, AddComboBoxItem, kVoid, kInt, kString)                                                               \
  X(424, WAITING, InsertComboBoxItem, kVoid, kInt, kInt, kString)                                                      \
  X(425, WAITING, SetComboBoxItem, kVoid, kInt, kInt, kString)                                                         \
  X(426, WAITING, GetComboBoxItemCount, kInt, kInt)                                                                    \
  X(427, WAITING, GetComboBoxItem, kString, kInt, kInt)                                                                \
  X(428, WAITING, RemoveComboBoxItem, kVoid, kInt, kInt)                                                               \
  X(429, WAITING, ClearComboBoxItems, kVoid, kInt)                                                                     \
  X(430, WAITING, SetComboBoxListFont, kVoid, kInt, kInt, kInt, kInt, kInt, kInt, kFloat, kInt, kInt, kInt, kFloat)    \
  X(431, WAITING, GetComboBoxListFont, kVoid, kInt, kRefInt, kRefInt, kRefInt, kRefInt, kRefInt, kRefFloat, kRefInt,   \
    kRefInt, kRefInt, kRefFloat)                                                                                       \
  X(432, WAITING, SelectComboBoxItem, kVoid, kInt, kInt)                                                               \
  X(433, WAITING, GetComboBoxSelectedIndex, kInt, kInt)                                                                \
  X(434, WAITING, SetComboBoxListCharSpacing, kVoid, kInt, kInt)                                                       \
  X(435, WAITING, GetComboBoxListCharSpacing, kInt, kInt)                                                              \
  X(436, WAITING, IsComboBoxListShown, kBool, kInt)                                                                    \
  /* multi-line text box (view type 7) */                                                                              \
  X(437, WAITING, SetMultiTextBoxSize, kVoid, kInt, kInt, kInt)                                                        \
  X(438, WAITING, SetMultiTextBoxFont, kVoid, kInt, kInt, kInt, kInt, kInt, kInt, kFloat, kInt, kInt, kInt, kFloat)    \
  X(439, WAITING, GetMultiTextBoxFont, kVoid, kInt, kRefInt, kRefInt, kRefInt, kRefInt, kRefInt, kRefFloat, kRefInt,   \
    kRefInt, kRefInt, kRefFloat)                                                                                       \
  X(440, WAITING, SetMultiTextBoxReadOnly, kVoid, kInt, kBool)                                                         \
  X(441, WAITING, IsMultiTextBoxReadOnly, kBool, kInt)                                                                 \
  X(442, WAITING, SetMultiTextBoxText, kVoid, kInt, kString)                                                           \
  X(443, WAITING, GetMultiTextBoxText, kString, kInt)                                                                  \
  X(444, WAITING, SetMultiTextBoxMaxChars, kVoid, kInt, kInt)                                                          \
  X(445, WAITING, GetMultiTextBoxMaxChars, kInt, kInt)                                                                 \
  X(446, WAITING, SetMultiTextBoxBackColor, kVoid, kInt, kInt, kInt, kInt)                                             \
  X(447, WAITING, GetMultiTextBoxBackColorR, kInt, kInt)                                                               \
  X(448, WAITING, GetMultiTextBoxBackColorG, kInt, kInt)                                                               \
  X(449, WAITING, GetMultiTextBoxBackColorB, kInt, kInt)                                                               \
  X(450, WAITING, SetMultiTextBoxReadOnlyBackColor, kVoid, kInt, kInt, kInt, kInt)                                     \
  X(451, WAITING, GetMultiTextBoxReadOnlyBackColorR, kInt, kInt)                                                       \
  X(452, WAITING, GetMultiTextBoxReadOnlyBackColorG, kInt, kInt)                                                       \
  X(453, WAITING, GetMultiTextBoxReadOnlyBackColorB, kInt, kInt)                                                       \
  X(454, WAITING, SetMultiTextBoxFrameColor, kVoid, kInt, kInt, kInt, kInt)                                            \
  X(455, WAITING, GetMultiTextBoxFrameColorR, kInt, kInt)                                                              \
  X(456, WAITING, GetMultiTextBoxFrameColorG, kInt, kInt)                                                              \
  X(457, WAITING, GetMultiTextBoxFrameColorB, kInt, kInt)                                                              \
  X(458, WAITING, SetMultiTextBoxSelectionColor, kVoid, kInt, kInt, kInt, kInt)                                        \
  X(459, WAITING, GetMultiTextBoxSelectionColorR, kInt, kInt)                                                          \
  X(460, WAITING, GetMultiTextBoxSelectionColorG, kInt, kInt)                                                          \
  X(461, WAITING, GetMultiTextBoxSelectionColorB, kInt, kInt)                                                          \
  X(462, WAITING, SetMultiTextBoxScrollBarShown1, kVoid, kInt, kBool)                                                  \
  X(463, WAITING, SetMultiTextBoxScrollBarShown2, kVoid, kInt, kBool)                                                  \
  X(464, WAITING, IsMultiTextBoxScrollBarShown1, kBool, kInt)                                                          \
  X(465, WAITING, IsMultiTextBoxScrollBarShown2, kBool, kInt)                                                          \
  X(466, WAITING, SetMultiTextBoxCGName, kVoid, kInt, kString)                                                         \
  X(467, WAITING, GetMultiTextBoxCGName, kString, kInt)                                                                \
  X(468, WAITING, SetMultiTextBoxCharSpacing, kVoid, kInt, kInt)                                                       \
  X(469, WAITING, GetMultiTextBoxCharSpacing, kInt, kInt)                                                              \
  X(470, WAITING, SetMultiTextBoxLineSpacing, kVoid, kInt, kInt)                                                       \
  X(471, WAITING, GetMultiTextBoxLineSpacing, kInt, kInt)                                                              \
  X(472, WAITING, SetMultiTextBoxPadding, kVoid, kInt, kInt, kInt, kInt, kInt)                                         \
  X(473, WAITING, GetMultiTextBoxPadding1, kInt, kInt)                                                                 \
  X(474, WAITING, GetMultiTextBoxPadding2, kInt, kInt)                                                                 \
  X(475, WAITING, GetMultiTextBoxPadding3, kInt, kInt)                                                                 \
  X(476, WAITING, GetMultiTextBoxPadding4, kInt, kInt)                                                                 \
  /* layout box (view type 8) */                                                                                       \
  X(477, WAITING, SetLayoutBoxType, kVoid, kInt, kInt)                                                                 \
  X(478, WAITING, GetLayoutBoxType, kInt, kInt)                                                                        \
  X(479, WAITING, SetLayoutBoxWrap, kVoid, kInt, kBool, kFloat)                                                        \
  X(480, WAITING, IsLayoutBoxWrap, kBool, kInt)                                                                        \
  X(481, WAITING, GetLayoutBoxWrapSize, kFloat, kInt)                                                                  \
  X(482, WAITING, SetLayoutBoxWrapSizeIsRate, kVoid, kInt, kBool)                                                      \
  X(483, WAITING, IsLayoutBoxWrapSizeRate, kBool, kInt)                                                                \
  X(484, WAITING, SetLayoutBoxAlignment, kVoid, kInt, kInt)                                                            \
  X(485, WAITING, GetLayoutBoxAlignment, kInt, kInt)                                                                   \
  X(486, WAITING, SetLayoutBoxPadding, kVoid, kInt, kInt, kInt, kInt, kInt)                                            \
  X(487, WAITING, GetLayoutBoxPadding1, kInt, kInt)                                                                    \
  X(488, WAITING, GetLayoutBoxPadding2, kInt, kInt)                                                                    \
  X(489, WAITING, GetLayoutBoxPadding3, kInt, kInt)                                                                    \
  X(490, WAITING, GetLayoutBoxPadding4, kInt, kInt)                                                                    \
  /* radio button box (view type 9) */                                                                                 \
  X(491, BUILT, IsRadioButtonBoxMember, kBool, kInt, kInt)                                                             \
  X(492, BUILT, ClearRadioButtonBox, kVoid, kInt)                                                                      \
  X(493, BUILT, AddRadioButtonBoxMember, kVoid, kInt, kInt)                                                            \
  X(494, BUILT, RemoveRadioButtonBoxMember, kVoid, kInt, kInt)                                                         \
  X(495, BUILT, GetRadioButtonBoxMemberCount, kInt, kInt)                                                              \
  X(496, BUILT, GetRadioButtonBoxMember, kInt, kInt, kInt)                                                             \
  /* message window (view type 10) */                                                                                  \
  X(497, BUILT, SetMessageWindowActive, kVoid, kInt, kBool)                                                            \
  X(498, BUILT, SetMessageWindowInactiveColor, kVoid, kInt, kInt, kInt, kInt)                                          \
  X(499, BUILT, GetMessageWindowInactiveColorR, kInt, kInt)                                                            \
  X(500, BUILT, GetMessageWindowInactiveColorG, kInt, kInt)                                                            \
  X(501, BUILT, GetMessageWindowInactiveColorB, kInt, kInt)                                                            \
  X(502, BUILT, SetMessageWindowCGName, kVoid, kInt, kString)                                                          \
  X(503, BUILT, GetMessageWindowCGName, kString, kInt)                                                                 \
  X(504, BUILT, SetMessageWindowFlatName, kVoid, kInt, kString)                                                        \
  X(505, BUILT, GetMessageWindowFlatName, kString, kInt)                                                               \
  X(506, BUILT, SetMessageWindowFlatEndFrame, kVoid, kInt, kInt)                                                       \
  X(507, BUILT, GetMessageWindowFlatEndFrame, kInt, kInt)                                                              \
  X(508, BUILT, IsMessageWindowFlatAtEnd, kBool, kInt)                                                                 \
  X(509, BUILT, RestartMessageWindowFlat, kBool, kInt)                                                                 \
  X(510, BUILT, SeekMessageWindowFlatToEnd, kBool, kInt)                                                               \
  X(511, BUILT, SetMessageWindowKeyWaitCG, kVoid, kInt, kString, kInt, kInt, kInt)                                     \
  X(512, BUILT, GetMessageWindowKeyWaitCG, kVoid, kInt, kRefString, kRefInt, kRefInt, kRefInt)                         \
  X(513, BUILT, SetMessageWindowKeyWaitFlatName, kVoid, kInt, kString)                                                 \
  X(514, BUILT, GetMessageWindowKeyWaitFlatName, kString, kInt)                                                        \
  X(515, BUILT, SetMessageWindowKeyWaitPos, kVoid, kInt, kInt, kInt, kInt)                                             \
  X(516, BUILT, GetMessageWindowKeyWaitPosX, kInt, kInt)                                                               \
  X(517, BUILT, GetMessageWindowKeyWaitPosY, kInt, kInt)                                                               \
  X(518, BUILT, GetMessageWindowKeyWaitPosZ, kInt, kInt)                                                               \
  X(519, BUILT, SetMessageWindowKeyWaitShown, kVoid, kInt, kBool)                                                      \
  X(520, BUILT, IsMessageWindowKeyWaitShown, kBool, kInt)                                                              \
  X(521, BUILT, SetMessageWindowText, kVoid, kInt, kString, kInt, kString, kInt, kInt)                                 \
  X(522, BUILT, GetMessageWindowText, kString, kInt)                                                                   \
  X(523, BUILT, RefreshMessageWindowText, kVoid, kInt)                                                                 \
  X(524, BUILT, IsMessageWindowTextAtStart, kBool, kInt)                                                               \
  X(525, BUILT, SetMessageWindowTextArea, kVoid, kInt, kInt, kInt, kInt, kInt)                                         \
  X(526, BUILT, GetMessageWindowTextArea, kVoid, kInt, kRefInt, kRefInt, kRefInt, kRefInt)                             \
  X(527, BUILT, SetMessageWindowTextPosition, kVoid, kInt, kInt)                                                       \
  X(528, BUILT, GetMessageWindowTextPosition, kInt, kInt)                                                              \
  X(529, BUILT, SetMessageWindowFont, kVoid, kInt, kInt, kInt, kInt, kInt, kInt, kFloat, kInt, kInt, kInt, kFloat)     \
  X(530, BUILT, GetMessageWindowFont, kVoid, kInt, kRefInt, kRefInt, kRefInt, kRefInt, kRefInt, kRefFloat, kRefInt,    \
    kRefInt, kRefInt, kRefFloat)                                                                                       \
  X(531, BUILT, SetMessageWindowCharSpeed, kVoid, kInt, kInt)                                                          \
  X(532, BUILT, GetMessageWindowCharSpeed, kInt, kInt)                                                                 \
  X(533, BUILT, SetMessageWindowSpacing, kVoid, kInt, kInt, kInt)                                                      \
  X(534, BUILT, GetMessageWindowSpacing, kVoid, kInt, kRefInt, kRefInt)                                                \
  /* spin box (view type 11) */                                                                                        \
  X(535, WAITING, SetSpinBoxSize, kVoid, kInt, kInt, kInt)                                                             \
  X(536, WAITING, SetSpinBoxFont, kVoid, kInt, kInt, kInt, kInt, kInt, kInt, kFloat, kInt, kInt, kInt, kFloat)         \
  X(537, WAITING, GetSpinBoxFont, kVoid, kInt, kRefInt, kRefInt, kRefInt, kRefInt, kRefInt, kRefFloat, kRefInt,        \
    kRefInt, kRefInt, kRefFloat)                                                                                       \
  X(538, WAITING, SetSpinBoxReadOnly, kVoid, kInt, kBool)                                                              \
  X(539, WAITING, IsSpinBoxReadOnly, kBool, kInt)                                                                      \
  X(540, WAITING, SetSpinBoxValue, kVoid, kInt, kFloat)                                                                \
  X(541, WAITING, GetSpinBoxValue, kFloat, kInt)                                                                       \
  X(542, WAITING, SetSpinBoxDefaultValue, kVoid, kInt, kFloat)                                                         \
  X(543, WAITING, GetSpinBoxDefaultValue, kFloat, kInt)                                                                \
  X(544, WAITING, SetSpinBoxMax, kVoid, kInt, kFloat)                                                                  \
  X(545, WAITING, GetSpinBoxMax, kFloat, kInt)                                                                         \
  X(546, WAITING, SetSpinBoxMin, kVoid, kInt, kFloat)                                                                  \
  X(547, WAITING, GetSpinBoxMin, kFloat, kInt)                                                                         \
  X(548, WAITING, SetSpinBoxStep, kVoid, kInt, kFloat)                                                                 \
  X(549, WAITING, GetSpinBoxStep, kFloat, kInt)                                                                        \
  X(550, WAITING, SetSpinBoxDecimals, kVoid, kInt, kInt)                                                               \
  X(551, WAITING, GetSpinBoxDecimals, kInt, kInt)                                                                      \
  X(552, WAITING, SetSpinBoxBackColor, kVoid, kInt, kInt, kInt, kInt)                                                  \
  X(553, WAITING, GetSpinBoxBackColorR, kInt, kInt)                                                                    \
  X(554, WAITING, GetSpinBoxBackColorG, kInt, kInt)                                                                    \
  X(555, WAITING, GetSpinBoxBackColorB, kInt, kInt)                                                                    \
  X(556, WAITING, SetSpinBoxReadOnlyBackColor, kVoid, kInt, kInt, kInt, kInt)                                          \
  X(557, WAITING, GetSpinBoxReadOnlyBackColorR, kInt, kInt)                                                            \
  X(558, WAITING, GetSpinBoxReadOnlyBackColorG, kInt, kInt)                                                            \
  X(559, WAITING, GetSpinBoxReadOnlyBackColorB, kInt, kInt)                                                            \
  X(560, WAITING, SetSpinBoxFrameColor, kVoid, kInt, kInt, kInt, kInt)                                                 \
  X(561, WAITING, GetSpinBoxFrameColorR, kInt, kInt)                                                                   \
  X(562, WAITING, GetSpinBoxFrameColorG, kInt, kInt)                                                                   \
  X(563, WAITING, GetSpinBoxFrameColorB, kInt, kInt)                                                                   \
  X(564, WAITING, SetSpinBoxSelectionColor, kVoid, kInt, kInt, kInt, kInt)                                             \
  X(565, WAITING, GetSpinBoxSelectionColorR, kInt, kInt)                                                               \
  X(566, WAITING, GetSpinBoxSelectionColorG, kInt, kInt)                                                               \
  X(567, WAITING, GetSpinBoxSelectionColorB, kInt, kInt)                                                               \
  X(568, WAITING, SetSpinBoxCGName, kVoid, kInt, kString)                                                              \
  X(569, WAITING, GetSpinBoxCGName, kString, kInt)                                                                     \
  X(570, WAITING, SetSpinBoxCharSpacing, kVoid, kInt, kInt)                                                            \
  X(571, WAITING, GetSpinBoxCharSpacing, kInt, kInt)                                                                   \
  X(572, WAITING, ResetSpinBoxInput, kVoid, kInt)                                                                      \
  /* panel (view type 12) */                                                                                           \
  X(573, WAITING, SetPanelSize, kVoid, kInt, kInt, kInt)                                                               \
  X(574, WAITING, SetPanelColor, kVoid, kInt, kInt, kInt, kInt, kInt)                                                  \
  X(575, WAITING, GetPanelColorR, kInt, kInt)                                                                          \
  X(576, WAITING, GetPanelColorG, kInt, kInt)                                                                          \
  X(577, WAITING, GetPanelColorB, kInt, kInt)                                                                          \
  X(578, WAITING, GetPanelColorA, kInt, kInt)                                                                          \
  X(579, WAITING, SetPanelAlphaGradation1, kVoid, kInt, kInt)                                                          \
  X(580, WAITING, SetPanelAlphaGradation2, kVoid, kInt, kInt)                                                          \
  X(581, WAITING, SetPanelAlphaGradation3, kVoid, kInt, kInt)                                                          \
  X(582, WAITING, SetPanelAlphaGradation4, kVoid, kInt, kInt)                                                          \
  X(583, WAITING, GetPanelAlphaGradation1, kInt, kInt)                                                                 \
  X(584, WAITING, GetPanelAlphaGradation2, kInt, kInt)                                                                 \
  X(585, WAITING, GetPanelAlphaGradation3, kInt, kInt)                                                                 \
  X(586, WAITING, GetPanelAlphaGradation4, kInt, kInt)                                                                 \
  /* form (view type 13) */                                                                                            \
  X(587, WAITING, CloseForm, kVoid, kInt)                                                                              \
  X(588, WAITING, CancelFormClose, kVoid, kInt)                                                                        \
  X(589, WAITING, SetFormSize, kVoid, kInt, kInt, kInt)                                                                \
  X(590, WAITING, SetFormMinSize, kVoid, kInt, kInt, kInt)                                                             \
  X(591, WAITING, GetFormMinWidth, kInt, kInt)                                                                         \
  X(592, WAITING, GetFormMinHeight, kInt, kInt)                                                                        \
  X(593, WAITING, SetFormMaxSize, kVoid, kInt, kInt, kInt)                                                             \
  X(594, WAITING, GetFormMaxWidth, kInt, kInt)                                                                         \
  X(595, WAITING, GetFormMaxHeight, kInt, kInt)                                                                        \
  X(596, WAITING, SetFormResizable, kVoid, kInt, kBool)                                                                \
  X(597, WAITING, IsFormResizable, kBool, kInt)                                                                        \
  X(598, WAITING, SetFormTitleBarExtra, kVoid, kInt, kInt)                                                             \
  X(599, WAITING, GetFormTitleBarExtra, kInt, kInt)                                                                    \
  X(600, WAITING, SetFormIcon, kVoid, kInt, kString)                                                                   \
  X(601, WAITING, GetFormIcon, kString, kInt)                                                                          \
  X(602, WAITING, SetFormTitle, kVoid, kInt, kString)                                                                  \
  X(603, WAITING, GetFormTitle, kString, kInt)                                                                         \
  X(604, WAITING, SetFormCaptionColor, kVoid, kInt, kInt, kInt, kInt)                                                  \
  X(605, WAITING, GetFormCaptionColorR, kInt, kInt)                                                                    \
  X(606, WAITING, GetFormCaptionColorG, kInt, kInt)                                                                    \
  X(607, WAITING, GetFormCaptionColorB, kInt, kInt)                                                                    \
  X(608, WAITING, SetFormClientColor, kVoid, kInt, kInt, kInt, kInt)                                                   \
  X(609, WAITING, GetFormClientColorR, kInt, kInt)                                                                     \
  X(610, WAITING, GetFormClientColorG, kInt, kInt)                                                                     \
  X(611, WAITING, GetFormClientColorB, kInt, kInt)                                                                     \
  X(612, WAITING, SetFormFolded, kVoid, kInt, kBool)                                                                   \
  X(613, WAITING, IsFormFolded, kBool, kInt)                                                                           \
  X(614, WAITING, SetFormCloseButtonEnabled, kVoid, kInt, kBool)                                                       \
  X(615, WAITING, IsFormCloseButtonEnabled, kBool, kInt)                                                               \
  X(616, WAITING, SetFormVScrollPos, kVoid, kInt, kInt)                                                                \
  X(617, WAITING, GetFormVScrollPos, kInt, kInt)                                                                       \
  X(618, WAITING, GetFormVScrollTotal, kInt, kInt)                                                                     \
  X(619, WAITING, GetFormVScrollVisible, kInt, kInt)                                                                   \
  X(620, WAITING, SetFormHScrollPos, kVoid, kInt, kInt)                                                                \
  X(621, WAITING, GetFormHScrollPos, kInt, kInt)                                                                       \
  X(622, WAITING, GetFormHScrollTotal, kInt, kInt)                                                                     \
  X(623, WAITING, GetFormHScrollVisible, kInt, kInt)                                                                   \
  /* form group (view type 14) */                                                                                      \
  X(624, WAITING, GetFormGroupCount, kInt, kInt)                                                                       \
  X(625, WAITING, GetFormGroupFlags, kVoid, kInt, kInt, kRefBool, kRefBool, kRefBool, kRefBool)                        \
  X(626, WAITING, GetFormGroupListCount, kInt, kInt, kInt)                                                             \
  X(627, WAITING, GetFormGroupListLength, kInt, kInt, kInt, kInt)                                                      \
  X(628, WAITING, GetFormGroupMember, kInt, kInt, kInt, kInt, kInt)                                                    \
  X(629, WAITING, ClearFormGroups, kVoid, kInt)                                                                        \
  X(630, WAITING, SetFormGroupFlags, kVoid, kInt, kInt, kBool, kBool, kBool, kBool)                                    \
  X(631, WAITING, ClearFormGroup, kVoid, kInt, kInt)                                                                   \
  X(632, WAITING, AddFormGroupMember, kVoid, kInt, kInt, kInt, kInt)                                                   \
  /* user component (view type 15) */                                                                                  \
  X(633, WAITING, SetUserComponentName, kVoid, kInt, kString)                                                          \
  X(634, WAITING, GetUserComponentName, kString, kInt)                                                                 \
  X(635, WAITING, SetUserComponentData, kVoid, kInt, kString, kString)                                                 \
  X(636, WAITING, GetUserComponentData, kString, kInt, kString)                                                        \
  /* CG sprite (sprite type 17), loop CG sprite (18); a sprite row ends with the state */                              \
  X(637, BUILT, SetPartsCGWithTransform, kBool, kInt, kString, kInt, kInt)                                             \
  X(638, BUILT, SetPartsCG, kBool, kInt, kString, kInt)                                                                \
  X(639, BUILT, GetPartsCGName, kString, kInt, kInt)                                                                   \
  X(640, BUILT, GetPartsCGTransform, kInt, kInt, kInt)                                                                 \
  X(641, BUILT, SetPartsCGSurfaceArea, kBool, kInt, kInt, kInt, kInt, kInt, kInt)                                      \
  X(642, BUILT, GetPartsCGSurfaceArea, kVoid, kInt, kRefInt, kRefInt, kRefInt, kRefInt, kInt)                          \
  X(643, BUILT, SetPartsLoopCG, kBool, kInt, kString, kInt, kInt, kInt, kInt)                                          \
  X(644, BUILT, SetPartsLoopCGSurfaceArea, kBool, kInt, kInt, kInt, kInt, kInt, kInt)                                  \
  X(645, BUILT, GetPartsLoopCGSurfaceArea, kVoid, kInt, kRefInt, kRefInt, kRefInt, kRefInt, kInt)                      \
  X(646, BUILT, GetPartsLoopCGName, kString, kInt, kInt)                                                               \
  X(647, BUILT, GetPartsLoopCGStart, kInt, kInt, kInt)                                                                 \
  X(648, BUILT, GetPartsLoopCGCount, kInt, kInt, kInt)                                                                 \
  X(649, BUILT, GetPartsLoopCGTime, kInt, kInt, kInt)                                                                  \
  /* text sprite (sprite type 19) */                                                                                   \
  X(650, BUILT, SetPartsText, kBool, kInt, kString, kInt)                                                              \
  X(651, BUILT, GetPartsText, kString, kInt, kInt)                                                                     \
  X(652, BUILT, AppendPartsText, kBool, kInt, kString, kInt)                                                           \
  X(653, BUILT, DeletePartsTextFirstLine, kBool, kInt, kInt)                                                           \
  X(654, BUILT, SetPartsTextSurfaceArea, kBool, kInt, kInt, kInt, kInt, kInt, kInt)                                    \
  X(655, BUILT, GetPartsTextSurfaceArea, kVoid, kInt, kRefInt, kRefInt, kRefInt, kRefInt, kInt)                        \
  X(656, BUILT, SetPartsTextHighlight, kVoid, kInt, kInt, kInt, kInt, kInt, kInt, kInt)                                \
  X(657, BUILT, AddPartsTextHighlight, kVoid, kInt, kInt, kInt, kInt, kInt, kInt, kInt)                                \
  X(658, BUILT, ClearPartsTextHighlights, kVoid, kInt, kInt)                                                           \
  X(659, BUILT, SetPartsTextShowNewline, kVoid, kInt, kBool, kInt)                                                     \
  X(660, BUILT, GetPartsTextShowNewline, kBool, kInt, kInt)                                                            \
  X(661, BUILT, SetPartsTextCharDisplayTime, kVoid, kInt, kInt, kInt)                                                  \
  X(662, BUILT, GetPartsTextCharDisplayTime, kInt, kInt, kInt)                                                         \
  X(663, BUILT, SetPartsTextPosition, kVoid, kInt, kInt, kInt)                                                         \
  X(664, BUILT, GetPartsTextPosition, kInt, kInt, kInt)                                                                \
  X(665, BUILT, SetPartsTextTagProcessing, kVoid, kInt, kBool, kInt)                                                   \
  X(666, BUILT, GetPartsTextTagProcessing, kBool, kInt, kInt)                                                          \
  X(667, BUILT, ResetPartsTextLineProgress, kVoid, kInt, kInt)                                                         \
  X(668, BUILT, IsPartsTextLineProgressZero, kBool, kInt, kInt)                                                        \
  X(669, BUILT, SetPartsTextFont, kBool, kInt, kInt, kInt, kInt, kInt, kInt, kFloat, kInt, kInt, kInt, kFloat, kInt)   \
  X(670, BUILT, GetPartsTextFont, kVoid, kInt, kRefInt, kRefInt, kRefInt, kRefInt, kRefInt, kRefFloat, kRefInt,        \
    kRefInt, kRefInt, kRefFloat, kInt)                                                                                 \
  X(671, BUILT, SetPartsTextFontType, kBool, kInt, kInt, kInt)                                                         \
  X(672, BUILT, SetPartsTextFontSize, kBool, kInt, kInt, kInt)                                                         \
  X(673, BUILT, SetPartsTextFontColor, kBool, kInt, kInt, kInt, kInt, kInt)                                            \
  X(674, BUILT, SetPartsTextFontWeight, kBool, kInt, kFloat, kInt)                                                     \
  X(675, BUILT, SetPartsTextFontEdgeColor, kBool, kInt, kInt, kInt, kInt, kInt)                                        \
  X(676, BUILT, SetPartsTextFontEdge, kBool, kInt, kFloat, kInt)                                                       \
  X(677, BUILT, SetPartsTextCharSpacing, kBool, kInt, kInt, kInt)                                                      \
  X(678, BUILT, SetPartsTextLineSpacing, kBool, kInt, kInt, kInt)                                                      \
  X(679, BUILT, GetPartsTextCharSpacing, kInt, kInt, kInt)                                                             \
  X(680, BUILT, GetPartsTextLineSpacing, kInt, kInt, kInt)                                                             \
  X(681, BUILT, SetPartsTextRubyFont, kVoid, kInt, kInt, kInt, kInt, kInt, kInt, kFloat, kInt, kInt, kInt, kFloat,     \
    kInt)                                                                                                              \
  X(682, BUILT, GetPartsTextRubyFont, kVoid, kInt, kRefInt, kRefInt, kRefInt, kRefInt, kRefInt, kRefFloat, kRefInt,    \
    kRefInt, kRefInt, kRefFloat, kInt)                                                                                 \
  X(683, BUILT, SetPartsTextRubyCharSpacing, kVoid, kInt, kInt, kInt)                                                  \
  X(684, BUILT, GetPartsTextRubyCharSpacing, kInt, kInt, kInt)                                                         \
  /* horizontal gauge (sprite type 20) */                                                                              \
  X(685, BUILT, SetPartsHGaugeCG, kBool, kInt, kString, kInt)                                                          \
  X(686, BUILT, GetPartsHGaugeCG, kString, kInt, kInt)                                                                 \
  X(687, BUILT, SetPartsHGaugeRate, kBool, kInt, kFloat, kFloat, kInt)                                                 \
  X(688, BUILT, GetPartsHGaugeNumerator, kFloat, kInt, kInt)                                                           \
  X(689, BUILT, GetPartsHGaugeDenominator, kFloat, kInt, kInt)                                                         \
  X(690, BUILT, SetPartsHGaugeReverse, kVoid, kInt, kBool, kInt)                                                       \
  X(691, BUILT, IsPartsHGaugeReverse, kBool, kInt, kInt)                                                               \
  X(692, BUILT, SetPartsHGaugeSurfaceArea, kBool, kInt, kInt, kInt, kInt, kInt, kInt)                                  \
  X(693, BUILT, GetPartsHGaugeSurfaceArea, kVoid, kInt, kRefInt, kRefInt, kRefInt, kRefInt, kInt)                      \
  /* vertical gauge (sprite type 21) */                                                                                \
  X(694, BUILT, SetPartsVGaugeCG, kBool, kInt, kString, kInt)                                                          \
  X(695, BUILT, GetPartsVGaugeCG, kString, kInt, kInt)                                                                 \
  X(696, BUILT, SetPartsVGaugeRate, kBool, kInt, kFloat, kFloat, kInt)                                                 \
  X(697, BUILT, GetPartsVGaugeNumerator, kFloat, kInt, kInt)                                                           \
  X(698, BUILT, GetPartsVGaugeDenominator, kFloat, kInt, kInt)                                                         \
  X(699, BUILT, SetPartsVGaugeReverse, kVoid, kInt, kBool, kInt)                                                       \
  X(700, BUILT, IsPartsVGaugeReverse, kBool, kInt, kInt)                                                               \
  X(701, BUILT, SetPartsVGaugeSurfaceArea, kBool, kInt, kInt, kInt, kInt, kInt, kInt)                                  \
  X(702, BUILT, GetPartsVGaugeSurfaceArea, kVoid, kInt, kRefInt, kRefInt, kRefInt, kRefInt, kInt)                      \
  /* numeral (sprite type 22) */                                                                                       \
  X(703, BUILT, SetPartsNumeralCG, kBool, kInt, kString, kInt)                                                         \
  X(704, BUILT, GetPartsNumeralCG, kString, kInt, kInt)                                                                \
  X(705, BUILT, SetPartsNumeralCGWithWidths, kBool, kInt, kString, kInt, kInt, kInt, kInt, kInt, kInt, kInt, kInt,     \
    kInt, kInt, kInt, kInt, kInt)                                                                                      \
  X(706, BUILT, GetPartsNumeralWidths, kVoid, kInt, kRefInt, kRefInt, kRefInt, kRefInt, kRefInt, kRefInt, kRefInt,     \
    kRefInt, kRefInt, kRefInt, kRefInt, kRefInt, kInt)                                                                 \
  X(707, BUILT, SetPartsNumeralFont, kVoid, kInt, kInt, kInt, kInt, kInt, kInt, kFloat, kInt, kInt, kInt, kFloat,      \
    kInt)                                                                                                              \
  X(708, BUILT, GetPartsNumeralFont, kVoid, kInt, kRefInt, kRefInt, kRefInt, kRefInt, kRefInt, kRefFloat, kRefInt,     \
    kRefInt, kRefInt, kRefFloat, kInt)                                                                                 \
  X(709, BUILT, SetPartsNumeralFullWidth, kVoid, kInt, kBool, kInt)                                                    \
  X(710, BUILT, IsPartsNumeralFullWidth, kBool, kInt, kInt)                                                            \
  X(711, BUILT, SetPartsNumeralValue, kBool, kInt, kInt, kInt)                                                         \
  X(712, BUILT, GetPartsNumeralValue, kInt, kInt, kInt)                                                                \
  X(713, BUILT, SetPartsNumeralComma, kBool, kInt, kBool, kInt)                                                        \
  X(714, BUILT, IsPartsNumeralComma, kBool, kInt, kInt)                                                                \
  X(715, BUILT, SetPartsNumeralSpacing, kBool, kInt, kInt, kInt)                                                       \
  X(716, BUILT, GetPartsNumeralSpacing, kInt, kInt, kInt)                                                              \
  X(717, BUILT, SetPartsNumeralDigits, kBool, kInt, kInt, kInt)                                                        \
  X(718, BUILT, GetPartsNumeralDigits, kInt, kInt, kInt)                                                               \
  X(719, BUILT, SetPartsNumeralSurfaceArea, kBool, kInt, kInt, kInt, kInt, kInt, kInt)                                 \
  X(720, BUILT, GetPartsNumeralSurfaceArea, kVoid, kInt, kRefInt, kRefInt, kRefInt, kRefInt, kInt)                     \
  X(721, BUILT, SetPartsNumeralDisplayType, kVoid, kInt, kInt, kInt)                                                   \
  X(722, BUILT, GetPartsNumeralDisplayType, kInt, kInt, kInt)                                                          \
  X(723, BUILT, SetPartsNumeralZeroPadding, kVoid, kInt, kBool, kInt)                                                  \
  X(724, BUILT, IsPartsNumeralZeroPadding, kBool, kInt, kInt)                                                          \
  /* rectangle detection (sprite type 23), CG detection (25) */                                                        \
  X(725, BUILT, SetPartsDetectionRectSize, kBool, kInt, kInt, kInt, kInt)                                              \
  X(726, BUILT, SetPartsDetectionQuad, kVoid, kInt, kInt, kInt, kInt, kInt, kInt, kInt, kInt, kInt, kInt)              \
  X(727, BUILT, GetPartsDetectionQuad, kVoid, kInt, kRefInt, kRefInt, kRefInt, kRefInt, kRefInt, kRefInt, kRefInt,     \
    kRefInt, kInt)                                                                                                     \
  X(728, BUILT, SetPartsDetectionSurfaceArea, kBool, kInt, kInt, kInt, kInt, kInt, kInt)                               \
  X(729, BUILT, GetPartsDetectionSurfaceArea, kVoid, kInt, kRefInt, kRefInt, kRefInt, kRefInt, kInt)                   \
  X(730, BUILT, SetPartsCGDetectionCG, kBool, kInt, kString, kInt)                                                     \
  X(731, BUILT, GetPartsCGDetectionCG, kString, kInt, kInt)                                                            \
  X(732, BUILT, SetPartsCGDetectionSurfaceArea, kBool, kInt, kInt, kInt, kInt, kInt, kInt)                             \
  X(733, BUILT, GetPartsCGDetectionSurfaceArea, kVoid, kInt, kRefInt, kRefInt, kRefInt, kRefInt, kInt)                 \
  /* flat sprite (sprite type 26); 773 asks the flat files */                                                          \
  X(734, BUILT, SetPartsFlat, kBool, kInt, kString, kInt)                                                              \
  X(735, BUILT, SetPartsFlatPaused, kBool, kInt, kString, kInt)                                                        \
  X(736, BUILT, SetPartsFlatAsync, kBool, kInt, kString, kInt)                                                         \
  X(737, BUILT, GetPartsFlatName, kString, kInt, kInt)                                                                 \
  X(738, BUILT, PausePartsFlat, kBool, kInt, kInt)                                                                     \
  X(739, BUILT, ResumePartsFlat, kBool, kInt, kInt)                                                                    \
  X(740, BUILT, IsPartsFlatAtEnd, kBool, kInt, kInt)                                                                   \
  X(741, BUILT, IsPartsFlatPaused, kBool, kInt, kInt)                                                                  \
  X(742, BUILT, GetPartsFlatFrame, kInt, kInt, kInt)                                                                   \
  X(743, BUILT, RestartPartsFlat, kBool, kInt, kInt)                                                                   \
  X(744, BUILT, SeekPartsFlatToEnd, kBool, kInt, kInt)                                                                 \
  X(745, BUILT, SeekPartsFlat, kBool, kInt, kInt, kInt)                                                                \
  X(746, BUILT, GetPartsFlatLastFrame, kInt, kInt, kInt)                                                               \
  X(747, BUILT, SetPartsFlatStartSeek, kVoid, kInt, kInt, kInt)                                                        \
  X(748, BUILT, GetPartsFlatStartSeek, kInt, kInt, kInt)                                                               \
  X(749, BUILT, GetPartsFlatLabelFrame, kInt, kInt, kString, kInt)                                                     \
  X(750, BUILT, SeekPartsFlatToLabel, kVoid, kInt, kString, kInt)                                                      \
  X(751, BUILT, SetPartsFlatSurfaceArea, kBool, kInt, kInt, kInt, kInt, kInt, kInt)                                    \
  X(752, BUILT, GetPartsFlatSurfaceArea, kVoid, kInt, kRefInt, kRefInt, kRefInt, kRefInt, kInt)                        \
  X(753, BUILT, GetPartsFlatImageCount, kInt, kInt, kInt)                                                              \
  X(754, BUILT, GetPartsFlatImageName, kString, kInt, kInt, kInt)                                                      \
  X(755, BUILT, SetPartsFlatCGPair, kVoid, kInt, kString, kString, kInt)                                               \
  X(756, BUILT, GetPartsFlatCGPair, kString, kInt, kString, kInt)                                                      \
  X(757, BUILT, RemovePartsFlatCGPair, kVoid, kInt, kString, kInt)                                                     \
  X(758, BUILT, ClearPartsFlatCGPairs, kVoid, kInt, kInt)                                                              \
  X(759, BUILT, GetPartsFlatSoundCount, kInt, kInt, kInt)                                                              \
  X(760, BUILT, GetPartsFlatSoundName, kString, kInt, kInt, kInt)                                                      \
  X(761, BUILT, SetPartsFlatSoundPair, kVoid, kInt, kString, kString, kInt)                                            \
  X(762, BUILT, GetPartsFlatSoundPair, kString, kInt, kString, kInt)                                                   \
  X(763, BUILT, RemovePartsFlatSoundPair, kVoid, kInt, kString, kInt)                                                  \
  X(764, BUILT, ClearPartsFlatSoundPairs, kVoid, kInt, kInt)                                                           \
  X(765, BUILT, SetPartsFlatRate, kVoid, kInt, kFloat, kInt)                                                           \
  X(766, BUILT, GetPartsFlatRate, kFloat, kInt, kInt)                                                                  \
  X(767, BUILT, GetPartsFlatFrameRate, kInt, kInt, kInt)                                                               \
  X(768, BUILT, SetPartsFlatLayerEnabled, kVoid, kInt, kString, kBool, kInt)                                           \
  X(769, BUILT, IsPartsFlatLayerEnabled, kBool, kInt, kString, kInt)                                                   \
  X(770, BUILT, GetPartsFlatViewWidth, kInt, kInt, kInt)                                                               \
  X(771, BUILT, GetPartsFlatViewHeight, kInt, kInt, kInt)                                                              \
  X(772, BUILT, GetPartsFlatInfo, kString, kInt, kInt)                                                                 \
  X(773, BUILT, ExistsFlat, kBool, kString)                                                                            \
  /* construction sprite (sprite type 24) */                                                                           \
  X(774, BUILT, ClearPartsConstruction, kBool, kInt, kInt)                                                             \
  X(775, BUILT, BuildPartsConstruction, kBool, kInt, kInt)                                                             \
  X(776, BUILT, BuildPartsConstructionAsync, kBool, kInt, kInt)                                                        \
  X(777, BUILT, SetPartsConstructionSurfaceArea, kBool, kInt, kInt, kInt, kInt, kInt, kInt)                            \
  X(778, BUILT, GetPartsConstructionSurfaceArea, kVoid, kInt, kRefInt, kRefInt, kRefInt, kRefInt, kInt)                \
  X(779, BUILT, GetPartsConstructionStepCount, kInt, kInt, kInt)                                                       \
  X(780, BUILT, AddPartsConstructionStep, kVoid, kInt, kIntArray, kFloatArray, kStringArray, kIntArray, kInt)          \
  X(781, BUILT, GetPartsConstructionStep, kVoid, kInt, kInt, kIntArray, kFloatArray, kStringArray, kIntArray, kInt)    \
  /* 3D layer sprite (sprite type 27) */                                                                               \
  X(782, BUILT, CreateParts3DLayer, kBool, kInt, kInt)                                                                 \
  X(783, BUILT, GetParts3DLayerPluginId, kInt, kInt, kInt)                                                             \
  X(784, BUILT, ReleaseParts3DLayer, kBool, kInt, kInt)                                                                \
  /* movie sprite (sprite type 28) */                                                                                  \
  X(785, BUILT, CreatePartsMovie, kBool, kInt, kString, kInt, kInt, kInt, kInt, kInt, kInt)                            \
  X(786, BUILT, ReleasePartsMovie, kBool, kInt, kInt)                                                                  \
  X(787, BUILT, PlayPartsMovie, kBool, kInt, kInt, kInt)                                                               \
  X(788, BUILT, ResetPartsMovieToTime, kBool, kInt, kInt, kInt)                                                        \
  X(789, BUILT, IsPartsMovieFinished, kBool, kInt, kInt)                                                               \
  X(790, BUILT, GetPartsMovieLength, kInt, kInt, kInt)                                                                 \
  X(791, BUILT, GetPartsMovieTime, kInt, kInt, kInt)                                                                   \
  /* sprite loading test; engine-wide functions */                                                                     \
  X(792, BUILT, IsPartsSpriteLoading, kBool, kInt, kInt)                                                               \
  X(793, BUILT, IsPartsEngineLoading, kBool)                                                                           \
  X(794, BUILT, PlayPartsStateSound, kVoid, kInt, kInt)                                                                \
  X(795, BUILT, HitTestParts, kBool, kInt, kInt, kInt, kInt)                                                           \
  X(796, BUILT, RecreateSubScene, kVoid)                                                                               \
  X(797, BUILT, SetSubSceneMessageWindowFontColor, kVoid, kInt, kInt, kInt, kInt, kInt)                              \
  X(798, BUILT, SetSubScenePartsShow, kVoid, kInt, kBool)                                                              \
  X(799, BUILT, AllocateEngineId, kInt)                                                                                \
  X(800, BUILT, ReleaseEngineId, kVoid, kInt)                                                                          \
  X(801, BUILT, SavePartsData, kBool, kIntArray, kBool)                                                                \
  X(802, BUILT, SavePartsDataForSubScene, kBool, kIntArray)                                                            \
  X(803, BUILT, LoadPartsData, kBool, kIntArray)                                                                       \
  X(804, BUILT, LoadPartsDataIntoSubScene, kBool, kIntArray)                                                           \
  X(805, BUILT, SavePartsTreeData, kBool, kInt, kIntArray)                                                             \
  X(806, BUILT, LoadPartsTreeData, kBool, kInt, kIntArray)                                                             \
  X(807, BUILT, GetPartsDrawBounds, kVoid, kInt, kRefInt, kRefInt, kRefInt, kRefInt, kInt)                             \
  /* end of the listing */
// clang-format on

namespace partsengine {
// The number of functions; an index outside 0 .. count - 1 answers none.
inline constexpr int kPartsFunctionCount = 808;
}  // namespace partsengine

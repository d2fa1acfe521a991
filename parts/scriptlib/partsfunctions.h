// The "PartsEngine" library's functions: one row per function index, in the
// order a compiled program declares them (the program binds by position).
//
//   X(index, Name, result kind, argument kinds...)
//
// Kinds and the values a body receives for them: scriptargs.h.  Every row's
// body is script::Name (scriptrow.h, partsbodies.h).  What a row does, and
// what its arguments mean, is written with its body.
//
// Conventions every family keeps: the first int of a row that works on a
// parts is the parts number (a number below 1 names no parts: setters do
// nothing, getters answer their no-parts value, the zero of the result
// except -1 for the number allocators, the layer and message look-ups and
// the getters whose bodies say so, and true for the end tests a script
// waits on); the last int of a sprite row is the sprite state (1 normal, 2
// on-cursor, 3 key-down); a font is ten values in this order: type, size,
// red, green, blue, weight, edge red, edge green, edge blue, edge width.
#pragma once

// clang-format off
#define TAZRE_PARTS_FUNCTIONS(X)                                                                                       \
  /* parts, layers, frame update, input */                                                                             \
  X(  0, RemoveParts, kVoid, kInt)                                                                                     \
  X(  1, AllocatePartsNumber, kInt)                                                                                    \
  X(  2, ExistsParts, kBool, kInt)                                                                                     \
  X(  3, CreateLayer, kInt, kInt)                                                                                      \
  X(  4, RemoveLayer, kVoid, kIntArray, kInt)                                                                          \
  X(  5, SetActiveLayer, kVoid, kInt)                                                                                  \
  X(  6, GetActiveLayer, kInt)                                                                                         \
  X(  7, MoveLayer, kVoid, kInt, kInt)                                                                                 \
  X(  8, GetLayerIndex, kInt, kInt)                                                                                    \
  X(  9, GetLayerRootAt, kInt, kInt)                                                                                   \
  X( 10, GetLayerCount, kInt)                                                                                          \
  X( 11, GetBaseLayerRoot, kInt)                                                                                       \
  X( 12, UpdateFrame, kVoid, kInt, kInt, kBool, kFloat, kFloat)                                                        \
  X( 13, SetMessageWindowState, kVoid, kBool, kFloat, kFloat)                                                          \
  X( 14, SuspendInput, kVoid)                                                                                          \
  X( 15, ResumeInput, kVoid)                                                                                           \
  X( 16, SetInputEnabled, kVoid, kBool)                                                                                \
  X( 17, IsInputEnabled, kBool)                                                                                        \
  X( 18, GetActiveComponent, kInt)                                                                                     \
  X( 19, SaveScreenThumbnail, kBool, kString, kInt)                                                                    \
  X( 20, SetLayerClickSound, kVoid, kString)                                                                           \
  X( 21, GetLayerClickSound, kString)                                                                                  \
  X( 22, GetActiveLayerHitParts, kInt)                                                                                 \
  X( 23, StopPartsSounds, kVoid)                                                                                       \
  /* activities */                                                                                                     \
  X( 24, IsActivityLoaded, kBool, kString)                                                                             \
  X( 25, CreateActivity, kBool, kString)                                                                               \
  X( 26, ReleaseActivity, kBool, kString, kIntArray)                                                                   \
  X( 27, GetActivityText, kBool, kRefString, kString)                                                                  \
  X( 28, LoadActivityFromText, kBool, kString, kString, kBool)                                                         \
  X( 29, LoadActivity, kBool, kString, kString, kBool)                                                                 \
  X( 30, SaveActivity, kBool, kString, kString)                                                                        \
  X( 31, ExistsActivityFile, kBool, kString)                                                                           \
  X( 32, AddActivityParts, kBool, kString, kString, kInt)                                                              \
  X( 33, RemoveActivityParts, kBool, kString, kString)                                                                 \
  X( 34, ClearActivityParts, kBool, kString)                                                                           \
  X( 35, GetActivityPartsCount, kInt, kString)                                                                         \
  X( 36, GetActivityPartsAt, kBool, kInt, kString, kRefString, kRefInt)                                                \
  X( 37, ExistsActivityParts, kBool, kString, kString)                                                                 \
  X( 38, ActivityHasParts, kBool, kString, kInt)                                                                       \
  X( 39, GetActivityPartsNumber, kInt, kString, kString)                                                               \
  X( 40, GetActivityPartsName, kString, kString, kInt)                                                                 \
  X( 41, GetActivityExtensionNumber, kInt, kString)                                                                    \
  X( 42, SetActivityExtension, kVoid, kString, kString)                                                                \
  X( 43, GetActivityExtension, kString, kString)                                                                       \
  X( 44, SetActivityBackgroundImage, kVoid, kString, kString)                                                          \
  X( 45, GetActivityBackgroundImage, kString, kString)                                                                 \
  X( 46, SetActivityPartsClosed, kVoid, kString, kString)                                                              \
  X( 47, IsActivityPartsClosed, kBool, kString, kString)                                                               \
  X( 48, SetActivityPartsLocked, kVoid, kString, kString)                                                              \
  X( 49, IsActivityPartsLocked, kBool, kString, kString)                                                               \
  X( 50, AddActivityEndKey, kVoid, kString, kInt)                                                                      \
  X( 51, RemoveActivityEndKey, kVoid, kString, kInt)                                                                   \
  X( 52, HasActivityEndKey, kBool, kString, kInt)                                                                      \
  X( 53, GetActivityEndKeyCount, kInt, kString)                                                                        \
  X( 54, GetActivityEndKeyAt, kInt, kString, kInt)                                                                     \
  /* event messages and user ids */                                                                                    \
  X( 55, ClearMessages, kVoid)                                                                                         \
  X( 56, PopMessage, kVoid)                                                                                            \
  X( 57, BringMessagesToFront, kVoid, kInt)                                                                            \
  X( 58, GetMessagePartsNumber, kInt)                                                                                  \
  X( 59, GetMessageUserID, kInt)                                                                                       \
  X( 60, GetMessageUserSubID, kInt)                                                                                    \
  X( 61, GetMessageEventID, kInt)                                                                                      \
  X( 62, GetMessageArgInt, kInt, kInt)                                                                                 \
  X( 63, GetMessageArgFloat, kFloat, kInt)                                                                             \
  X( 64, GetMessageArgBool, kBool, kInt)                                                                               \
  X( 65, GetMessageArgString, kString, kInt)                                                                           \
  X( 66, SetPartsUserID, kVoid, kInt, kInt, kInt)                                                                      \
  X( 67, GetPartsUserID, kInt, kInt)                                                                                   \
  /* parts type, state, focus and geometry */                                                                          \
  X( 68, SetPartsFocusable, kVoid, kInt, kBool)                                                                        \
  X( 69, IsPartsFocusable, kBool, kInt)                                                                                \
  X( 70, SetPartsFocus, kVoid, kInt)                                                                                   \
  X( 71, IsPartsFocused, kBool, kInt)                                                                                  \
  X( 72, SetPartsInputAllowed, kVoid, kInt, kBool)                                                                     \
  X( 73, IsPartsInputAllowed, kBool, kInt)                                                                             \
  X( 74, SetPartsType, kVoid, kInt, kInt, kInt)                                                                        \
  X( 75, GetPartsType, kInt, kInt, kInt)                                                                               \
  X( 76, IsPartsFocusWidget, kBool, kInt)                                                                              \
  X( 77, SetPartsPositionOffset, kVoid, kInt, kFloat, kFloat)                                                          \
  X( 78, SetPartsPos, kVoid, kInt, kFloat, kFloat)                                                                     \
  X( 79, SetPartsZ, kVoid, kInt, kInt)                                                                                 \
  X( 80, GetPartsPosX, kFloat, kInt)                                                                                   \
  X( 81, GetPartsPosY, kFloat, kInt)                                                                                   \
  X( 82, GetPartsZ, kInt, kInt)                                                                                        \
  X( 83, GetPartsScreenPos, kVoid, kInt, kRefFloat, kRefFloat)                                                         \
  X( 84, GetPartsScreenX, kFloat, kInt)                                                                                \
  X( 85, GetPartsScreenY, kFloat, kInt)                                                                                \
  X( 86, GetPartsAbsoluteZ, kInt, kInt)                                                                                \
  X( 87, GetPartsMaxAbsoluteZ, kInt, kInt)                                                                             \
  X( 88, GetPartsCorners, kVoid, kInt, kRefFloat, kRefFloat, kRefFloat, kRefFloat, kRefFloat, kRefFloat,               \
    kRefFloat, kRefFloat, kInt)                                                                                        \
  X( 89, GetPartsScreenTopLeft, kVoid, kInt, kRefFloat, kRefFloat, kInt)                                               \
  X( 90, GetPartsScreenLeft, kFloat, kInt, kInt)                                                                       \
  X( 91, GetPartsScreenTop, kFloat, kInt, kInt)                                                                        \
  X( 92, SetPartsState, kVoid, kInt, kInt)                                                                             \
  X( 93, GetPartsState, kInt, kInt)                                                                                    \
  X( 94, SetPartsStateLocked, kVoid, kInt, kBool)                                                                      \
  X( 95, IsPartsStateLocked, kBool, kInt)                                                                              \
  X( 96, SetPartsOriginMode, kVoid, kInt, kInt)                                                                        \
  X( 97, GetPartsOriginMode, kInt, kInt)                                                                               \
  X( 98, GetPartsSize, kVoid, kInt, kRefInt, kRefInt, kInt)                                                            \
  X( 99, GetPartsWidth, kInt, kInt, kInt)                                                                              \
  X(100, GetPartsHeight, kInt, kInt, kInt)                                                                             \
  /* parts model properties */                                                                                         \
  X(101, SetPartsShow, kVoid, kInt, kBool)                                                                             \
  X(102, IsPartsShow, kBool, kInt)                                                                                     \
  X(103, SetPartsEditorShow, kVoid, kInt, kBool)                                                                       \
  X(104, IsPartsEditorShow, kBool, kInt)                                                                               \
  X(105, SetPartsMessageWindowShowLink, kVoid, kInt, kBool)                                                            \
  X(106, IsPartsMessageWindowShowLink, kBool, kInt)                                                                    \
  X(107, SetPartsMessageWindowEffectLink, kVoid, kInt, kBool)                                                          \
  X(108, IsPartsMessageWindowEffectLink, kBool, kInt)                                                                  \
  X(109, SetPartsAlpha, kVoid, kInt, kInt)                                                                             \
  X(110, GetPartsAlpha, kInt, kInt)                                                                                    \
  X(111, SetPartsAddColor, kVoid, kInt, kInt, kInt, kInt)                                                              \
  X(112, GetPartsAddColorR, kInt, kInt)                                                                                \
  X(113, GetPartsAddColorG, kInt, kInt)                                                                                \
  X(114, GetPartsAddColorB, kInt, kInt)                                                                                \
  X(115, SetPartsSubtractColorMode, kVoid, kInt, kBool)                                                                \
  X(116, IsPartsSubtractColorMode, kBool, kInt)                                                                        \
  X(117, SetPartsMultiplyColor, kVoid, kInt, kInt, kInt, kInt)                                                         \
  X(118, GetPartsMultiplyColorR, kInt, kInt)                                                                           \
  X(119, GetPartsMultiplyColorG, kInt, kInt)                                                                           \
  X(120, GetPartsMultiplyColorB, kInt, kInt)                                                                           \
  X(121, SetPartsDrawFilter, kVoid, kInt, kInt)                                                                        \
  X(122, GetPartsDrawFilter, kInt, kInt)                                                                               \
  X(123, SetPartsScaleX, kVoid, kInt, kFloat)                                                                          \
  X(124, SetPartsScaleY, kVoid, kInt, kFloat)                                                                          \
  X(125, GetPartsScaleX, kFloat, kInt)                                                                                 \
  X(126, GetPartsScaleY, kFloat, kInt)                                                                                 \
  X(127, SetPartsRotateX, kVoid, kInt, kFloat)                                                                         \
  X(128, SetPartsRotateY, kVoid, kInt, kFloat)                                                                         \
  X(129, SetPartsRotateZ, kVoid, kInt, kFloat)                                                                         \
  X(130, GetPartsRotateX, kFloat, kInt)                                                                                \
  X(131, GetPartsRotateY, kFloat, kInt)                                                                                \
  X(132, GetPartsRotateZ, kFloat, kInt)                                                                                \
  X(133, SetPartsClipEnabled, kVoid, kInt, kBool)                                                                      \
  X(134, IsPartsClipEnabled, kBool, kInt)                                                                              \
  X(135, SetPartsClipArea, kVoid, kInt, kInt, kInt, kInt, kInt)                                                        \
  X(136, GetPartsClipX, kInt, kInt)                                                                                    \
  X(137, GetPartsClipY, kInt, kInt)                                                                                    \
  X(138, GetPartsClipWidth, kInt, kInt)                                                                                \
  X(139, GetPartsClipHeight, kInt, kInt)                                                                               \
  X(140, SetPartsReverseTB, kVoid, kInt, kBool)                                                                        \
  X(141, SetPartsReverseLR, kVoid, kInt, kBool)                                                                        \
  X(142, IsPartsReverseTB, kBool, kInt)                                                                                \
  X(143, IsPartsReverseLR, kBool, kInt)                                                                                \
  X(144, SetPartsMargin, kVoid, kInt, kInt, kInt, kInt, kInt)                                                          \
  X(145, GetPartsMargin1, kInt, kInt)                                                                                  \
  X(146, GetPartsMargin2, kInt, kInt)                                                                                  \
  X(147, GetPartsMargin3, kInt, kInt)                                                                                  \
  X(148, GetPartsMargin4, kInt, kInt)                                                                                  \
  X(149, SetPartsAlphaClipper, kVoid, kInt, kInt)                                                                      \
  X(150, GetPartsAlphaClipper, kInt, kInt)                                                                             \
  X(151, SetPartsOnCursorShowLink, kVoid, kInt, kInt)                                                                  \
  X(152, GetPartsOnCursorShowLink, kInt, kInt)                                                                         \
  X(153, SetPartsScrollXLink, kVoid, kInt, kInt)                                                                       \
  X(154, SetPartsScrollYLink, kVoid, kInt, kInt)                                                                       \
  X(155, GetPartsScrollXLink, kInt, kInt)                                                                              \
  X(156, GetPartsScrollYLink, kInt, kInt)                                                                              \
  X(157, SetPartsScrollAlphaLink, kVoid, kInt, kInt)                                                                   \
  X(158, GetPartsScrollAlphaLink, kInt, kInt)                                                                          \
  X(159, SetPartsCheckBoxShowLink, kVoid, kInt, kInt)                                                                  \
  X(160, GetPartsCheckBoxShowLink, kInt, kInt)                                                                         \
  X(161, SetPartsTextureFilter, kVoid, kInt, kInt)                                                                     \
  X(162, GetPartsTextureFilter, kInt, kInt)                                                                            \
  X(163, SetPartsTextureAddressing, kVoid, kInt, kInt)                                                                 \
  X(164, GetPartsTextureAddressing, kInt, kInt)                                                                        \
  X(165, SetPartsMipmap, kVoid, kInt, kBool)                                                                           \
  X(166, IsPartsMipmap, kBool, kInt)                                                                                   \
  /* parts tree, input flags, naming, motions, textures */                                                             \
  X(167, SetPartsParent, kVoid, kInt, kInt)                                                                            \
  X(168, GetPartsParent, kInt, kInt)                                                                                   \
  X(169, HasPartsChild, kBool, kInt, kInt)                                                                             \
  X(170, RemoveAllPartsChildren, kVoid, kInt)                                                                          \
  X(171, AddPartsChild, kVoid, kInt, kInt)                                                                             \
  X(172, InsertPartsChild, kVoid, kInt, kInt, kInt)                                                                    \
  X(173, RemovePartsChild, kVoid, kInt, kInt)                                                                          \
  X(174, GetPartsChildCount, kInt, kInt)                                                                               \
  X(175, GetPartsChildIndex, kInt, kInt, kInt)                                                                         \
  X(176, GetPartsChildAt, kInt, kInt, kInt)                                                                            \
  X(177, SetPartsOnCursorPassThrough, kVoid, kInt, kBool)                                                              \
  X(178, IsPartsOnCursorPassThrough, kBool, kInt)                                                                      \
  X(179, SetPartsClickable, kVoid, kInt, kBool)                                                                        \
  X(180, IsPartsClickable, kBool, kInt)                                                                                \
  X(181, SetPartsComment, kVoid, kInt, kString)                                                                        \
  X(182, GetPartsComment, kString, kInt)                                                                               \
  X(183, SetPartsDrag, kVoid, kInt, kBool)                                                                             \
  X(184, IsPartsDrag, kBool, kInt)                                                                                     \
  X(185, SetPartsSwipe, kVoid, kInt, kInt)                                                                             \
  X(186, GetPartsSwipe, kInt, kInt)                                                                                    \
  X(187, EndSwipe, kVoid)                                                                                              \
  X(188, SetPartsFocusPointUpdate, kVoid, kInt, kBool)                                                                 \
  X(189, IsPartsFocusPointUpdate, kBool, kInt)                                                                         \
  X(190, SetPartsAnchor, kVoid, kInt, kBool, kBool, kBool, kBool)                                                      \
  X(191, GetPartsAnchor1, kBool, kInt)                                                                                 \
  X(192, GetPartsAnchor2, kBool, kInt)                                                                                 \
  X(193, GetPartsAnchor3, kBool, kInt)                                                                                 \
  X(194, GetPartsAnchor4, kBool, kInt)                                                                                 \
  X(195, SetPartsModelString, kVoid, kInt, kString, kInt)                                                              \
  X(196, GetPartsModelString, kString, kInt, kInt)                                                                     \
  X(197, SetPartsPixelHitTest, kVoid, kInt, kBool)                                                                     \
  X(198, IsPartsPixelHitTest, kBool, kInt)                                                                             \
  X(199, SetPartsPositionRateMode, kVoid, kInt, kBool)                                                                 \
  X(200, IsPartsPositionRateMode, kBool, kInt)                                                                         \
  X(201, SetPartsUpdateLock, kVoid, kInt, kBool)                                                                       \
  X(202, IsPartsUpdateLock, kBool, kInt)                                                                               \
  X(203, SetPartsWheelEnabled, kVoid, kInt, kBool)                                                                     \
  X(204, ApplyPartsMotion, kVoid, kInt, kString, kInt, kInt)                                                           \
  X(205, GetPartsMotionFirstFrame, kInt, kString)                                                                      \
  X(206, GetPartsMotionEndFrame, kInt, kString)                                                                        \
  X(207, SuspendPartsTextures, kVoid, kInt)                                                                            \
  X(208, ResumePartsTextures, kVoid, kInt)                                                                             \
  X(209, SetPartsSpeedUp, kVoid, kInt, kBool)                                                                          \
  X(210, IsPartsSpeedUp, kBool, kInt)                                                                                  \
  /* button (view type 0) */                                                                                           \
  X(211, SetButtonSize, kVoid, kInt, kInt, kInt)                                                                       \
  X(212, SetButtonEnabled, kVoid, kInt, kBool)                                                                         \
  X(213, IsButtonEnabled, kBool, kInt)                                                                                 \
  X(214, SetButtonColor, kVoid, kInt, kInt, kInt, kInt)                                                                \
  X(215, GetButtonColorR, kInt, kInt)                                                                                  \
  X(216, GetButtonColorG, kInt, kInt)                                                                                  \
  X(217, GetButtonColorB, kInt, kInt)                                                                                  \
  X(218, SetButtonFont, kVoid, kInt, kInt, kInt, kInt, kInt, kInt, kFloat, kInt, kInt, kInt, kFloat)                   \
  X(219, GetButtonFont, kVoid, kInt, kRefInt, kRefInt, kRefInt, kRefInt, kRefInt, kRefFloat, kRefInt,                  \
    kRefInt, kRefInt, kRefFloat)                                                                                       \
  X(220, SetButtonCGName, kVoid, kInt, kString)                                                                        \
  X(221, GetButtonCGName, kString, kInt)                                                                               \
  X(222, SetButtonFlatName, kVoid, kInt, kString)                                                                      \
  X(223, GetButtonFlatName, kString, kInt)                                                                             \
  X(224, SetButtonText, kVoid, kInt, kString)                                                                          \
  X(225, GetButtonText, kString, kInt)                                                                                 \
  X(226, SetButtonTextPosition, kVoid, kInt, kInt)                                                                     \
  X(227, GetButtonTextPosition, kInt, kInt)                                                                            \
  X(228, SetButtonCharSpacing, kVoid, kInt, kInt)                                                                      \
  X(229, GetButtonCharSpacing, kInt, kInt)                                                                             \
  X(230, SetButtonLineSpacing, kVoid, kInt, kInt)                                                                      \
  X(231, GetButtonLineSpacing, kInt, kInt)                                                                             \
  /* check box (view type 1) */                                                                                        \
  X(232, SetCheckBoxSize, kVoid, kInt, kInt, kInt)                                                                     \
  X(233, GetCheckBoxWidth, kInt, kInt)                                                                                 \
  X(234, GetCheckBoxHeight, kInt, kInt)                                                                                \
  X(235, SetCheckBoxEnabled, kVoid, kInt, kBool)                                                                       \
  X(236, IsCheckBoxEnabled, kBool, kInt)                                                                               \
  X(237, SetCheckBoxChecked, kVoid, kInt, kBool)                                                                       \
  X(238, IsCheckBoxChecked, kBool, kInt)                                                                               \
  X(239, SetCheckBoxColor, kVoid, kInt, kInt, kInt, kInt)                                                              \
  X(240, GetCheckBoxColorR, kInt, kInt)                                                                                \
  X(241, GetCheckBoxColorG, kInt, kInt)                                                                                \
  X(242, GetCheckBoxColorB, kInt, kInt)                                                                                \
  X(243, SetCheckBoxFont, kVoid, kInt, kInt, kInt, kInt, kInt, kInt, kFloat, kInt, kInt, kInt, kFloat)                 \
  X(244, GetCheckBoxFont, kVoid, kInt, kRefInt, kRefInt, kRefInt, kRefInt, kRefInt, kRefFloat, kRefInt,                \
    kRefInt, kRefInt, kRefFloat)                                                                                       \
  X(245, SetCheckBoxCGName, kVoid, kInt, kString)                                                                      \
  X(246, GetCheckBoxCGName, kString, kInt)                                                                             \
  X(247, SetCheckBoxOverrideCGName, kVoid, kInt, kString)                                                              \
  X(248, GetCheckBoxOverrideCGName, kString, kInt)                                                                     \
  X(249, SetCheckBoxOverrideCheckCGName, kVoid, kInt, kString)                                                         \
  X(250, GetCheckBoxOverrideCheckCGName, kString, kInt)                                                                \
  X(251, SetCheckBoxFlatName, kVoid, kInt, kString)                                                                    \
  X(252, GetCheckBoxFlatName, kString, kInt)                                                                           \
  X(253, SetCheckBoxOverrideFlatName, kVoid, kInt, kString)                                                            \
  X(254, GetCheckBoxOverrideFlatName, kString, kInt)                                                                   \
  X(255, SetCheckBoxOverrideCheckFlatName, kVoid, kInt, kString)                                                       \
  X(256, GetCheckBoxOverrideCheckFlatName, kString, kInt)                                                              \
  X(257, SetCheckBoxText, kVoid, kInt, kString)                                                                        \
  X(258, GetCheckBoxText, kString, kInt)                                                                               \
  X(259, SetCheckBoxTextPosition, kVoid, kInt, kInt)                                                                   \
  X(260, GetCheckBoxTextPosition, kInt, kInt)                                                                          \
  X(261, SetCheckBoxButtonMode, kVoid, kInt, kBool)                                                                    \
  X(262, IsCheckBoxButtonMode, kBool, kInt)                                                                            \
  X(263, SetCheckBoxCharSpacing, kVoid, kInt, kInt)                                                                    \
  X(264, GetCheckBoxCharSpacing, kInt, kInt)                                                                           \
  X(265, SetCheckBoxLineSpacing, kVoid, kInt, kInt)                                                                    \
  X(266, GetCheckBoxLineSpacing, kInt, kInt)                                                                           \
  /* vertical scroll bar (view type 2) */                                                                              \
  X(267, SetVScrollbarSize, kVoid, kInt, kInt, kInt)                                                                   \
  X(268, SetVScrollbarPrevSize, kVoid, kInt, kInt)                                                                     \
  X(269, SetVScrollbarNextSize, kVoid, kInt, kInt)                                                                     \
  X(270, GetVScrollbarPrevSize, kInt, kInt)                                                                            \
  X(271, GetVScrollbarNextSize, kInt, kInt)                                                                            \
  X(272, SetVScrollbarTotal, kVoid, kInt, kInt)                                                                        \
  X(273, SetVScrollbarVisible, kVoid, kInt, kInt)                                                                      \
  X(274, SetVScrollbarPos, kVoid, kInt, kInt)                                                                          \
  X(275, SetVScrollbarRate, kVoid, kInt, kFloat)                                                                       \
  X(276, SetVScrollbarClickStep, kVoid, kInt, kInt)                                                                    \
  X(277, GetVScrollbarTotal, kInt, kInt)                                                                               \
  X(278, GetVScrollbarVisible, kInt, kInt)                                                                             \
  X(279, GetVScrollbarPos, kInt, kInt)                                                                                 \
  X(280, GetVScrollbarRate, kFloat, kInt)                                                                              \
  X(281, GetVScrollbarClickStep, kInt, kInt)                                                                           \
  X(282, SetVScrollbarCGName, kVoid, kInt, kString)                                                                    \
  X(283, GetVScrollbarCGName, kString, kInt)                                                                           \
  X(284, SetVScrollbarPrevCGName, kVoid, kInt, kString)                                                                \
  X(285, GetVScrollbarPrevCGName, kString, kInt)                                                                       \
  X(286, SetVScrollbarNextCGName, kVoid, kInt, kString)                                                                \
  X(287, GetVScrollbarNextCGName, kString, kInt)                                                                       \
  X(288, SetVScrollbarBarCGName, kVoid, kInt, kString)                                                                 \
  X(289, GetVScrollbarBarCGName, kString, kInt)                                                                        \
  X(290, SetVScrollbarBackgroundCGName, kVoid, kInt, kString)                                                          \
  X(291, GetVScrollbarBackgroundCGName, kString, kInt)                                                                 \
  X(292, SetVScrollbarFlatName, kVoid, kInt, kString)                                                                  \
  X(293, GetVScrollbarFlatName, kString, kInt)                                                                         \
  X(294, SetVScrollbarPrevFlatName, kVoid, kInt, kString)                                                              \
  X(295, GetVScrollbarPrevFlatName, kString, kInt)                                                                     \
  X(296, SetVScrollbarNextFlatName, kVoid, kInt, kString)                                                              \
  X(297, GetVScrollbarNextFlatName, kString, kInt)                                                                     \
  X(298, SetVScrollbarBarFlatName, kVoid, kInt, kString)                                                               \
  X(299, GetVScrollbarBarFlatName, kString, kInt)                                                                      \
  X(300, SetVScrollbarBackgroundFlatName, kVoid, kInt, kString)                                                        \
  X(301, GetVScrollbarBackgroundFlatName, kString, kInt)                                                               \
  X(302, SetVScrollbarTotalLink, kVoid, kInt, kInt)                                                                    \
  X(303, SetVScrollbarVisibleLink, kVoid, kInt, kInt)                                                                  \
  X(304, GetVScrollbarTotalLink, kInt, kInt)                                                                           \
  X(305, GetVScrollbarVisibleLink, kInt, kInt)                                                                         \
  /* horizontal scroll bar (view type 3): the vertical rows, 39 further on */                                          \
  X(306, SetHScrollbarSize, kVoid, kInt, kInt, kInt)                                                                   \
  X(307, SetHScrollbarPrevSize, kVoid, kInt, kInt)                                                                     \
  X(308, SetHScrollbarNextSize, kVoid, kInt, kInt)                                                                     \
  X(309, GetHScrollbarPrevSize, kInt, kInt)                                                                            \
  X(310, GetHScrollbarNextSize, kInt, kInt)                                                                            \
  X(311, SetHScrollbarTotal, kVoid, kInt, kInt)                                                                        \
  X(312, SetHScrollbarVisible, kVoid, kInt, kInt)                                                                      \
  X(313, SetHScrollbarPos, kVoid, kInt, kInt)                                                                          \
  X(314, SetHScrollbarRate, kVoid, kInt, kFloat)                                                                       \
  X(315, SetHScrollbarClickStep, kVoid, kInt, kInt)                                                                    \
  X(316, GetHScrollbarTotal, kInt, kInt)                                                                               \
  X(317, GetHScrollbarVisible, kInt, kInt)                                                                             \
  X(318, GetHScrollbarPos, kInt, kInt)                                                                                 \
  X(319, GetHScrollbarRate, kFloat, kInt)                                                                              \
  X(320, GetHScrollbarClickStep, kInt, kInt)                                                                           \
  X(321, SetHScrollbarCGName, kVoid, kInt, kString)                                                                    \
  X(322, GetHScrollbarCGName, kString, kInt)                                                                           \
  X(323, SetHScrollbarPrevCGName, kVoid, kInt, kString)                                                                \
  X(324, GetHScrollbarPrevCGName, kString, kInt)                                                                       \
  X(325, SetHScrollbarNextCGName, kVoid, kInt, kString)                                                                \
  X(326, GetHScrollbarNextCGName, kString, kInt)                                                                       \
  X(327, SetHScrollbarBarCGName, kVoid, kInt, kString)                                                                 \
  X(328, GetHScrollbarBarCGName, kString, kInt)                                                                        \
  X(329, SetHScrollbarBackgroundCGName, kVoid, kInt, kString)                                                          \
  X(330, GetHScrollbarBackgroundCGName, kString, kInt)                                                                 \
  X(331, SetHScrollbarFlatName, kVoid, kInt, kString)                                                                  \
  X(332, GetHScrollbarFlatName, kString, kInt)                                                                         \
  X(333, SetHScrollbarPrevFlatName, kVoid, kInt, kString)                                                              \
  X(334, GetHScrollbarPrevFlatName, kString, kInt)                                                                     \
  X(335, SetHScrollbarNextFlatName, kVoid, kInt, kString)                                                              \
  X(336, GetHScrollbarNextFlatName, kString, kInt)                                                                     \
  X(337, SetHScrollbarBarFlatName, kVoid, kInt, kString)                                                               \
  X(338, GetHScrollbarBarFlatName, kString, kInt)                                                                      \
  X(339, SetHScrollbarBackgroundFlatName, kVoid, kInt, kString)                                                        \
  X(340, GetHScrollbarBackgroundFlatName, kString, kInt)                                                               \
  X(341, SetHScrollbarTotalLink, kVoid, kInt, kInt)                                                                    \
  X(342, SetHScrollbarVisibleLink, kVoid, kInt, kInt)                                                                  \
  X(343, GetHScrollbarTotalLink, kInt, kInt)                                                                           \
  X(344, GetHScrollbarVisibleLink, kInt, kInt)                                                                         \
  /* text box (view type 4) */                                                                                         \
  X(345, SetTextBoxSize, kVoid, kInt, kInt, kInt)                                                                      \
  X(346, SetTextBoxFont, kVoid, kInt, kInt, kInt, kInt, kInt, kInt, kFloat, kInt, kInt, kInt, kFloat)                  \
  X(347, GetTextBoxFont, kVoid, kInt, kRefInt, kRefInt, kRefInt, kRefInt, kRefInt, kRefFloat, kRefInt,                 \
    kRefInt, kRefInt, kRefFloat)                                                                                       \
  X(348, SetTextBoxReadOnly, kVoid, kInt, kBool)                                                                       \
  X(349, IsTextBoxReadOnly, kBool, kInt)                                                                               \
  X(350, SetTextBoxText, kVoid, kInt, kString)                                                                         \
  X(351, GetTextBoxText, kString, kInt)                                                                                \
  X(352, SetTextBoxMaxChars, kVoid, kInt, kInt)                                                                        \
  X(353, GetTextBoxMaxChars, kInt, kInt)                                                                               \
  X(354, SetTextBoxBackColor, kVoid, kInt, kInt, kInt, kInt)                                                           \
  X(355, GetTextBoxBackColorR, kInt, kInt)                                                                             \
  X(356, GetTextBoxBackColorG, kInt, kInt)                                                                             \
  X(357, GetTextBoxBackColorB, kInt, kInt)                                                                             \
  X(358, SetTextBoxReadOnlyBackColor, kVoid, kInt, kInt, kInt, kInt)                                                   \
  X(359, GetTextBoxReadOnlyBackColorR, kInt, kInt)                                                                     \
  X(360, GetTextBoxReadOnlyBackColorG, kInt, kInt)                                                                     \
  X(361, GetTextBoxReadOnlyBackColorB, kInt, kInt)                                                                     \
  X(362, SetTextBoxFrameColor, kVoid, kInt, kInt, kInt, kInt)                                                          \
  X(363, GetTextBoxFrameColorR, kInt, kInt)                                                                            \
  X(364, GetTextBoxFrameColorG, kInt, kInt)                                                                            \
  X(365, GetTextBoxFrameColorB, kInt, kInt)                                                                            \
  X(366, SetTextBoxSelectColor, kVoid, kInt, kInt, kInt, kInt)                                                         \
  X(367, GetTextBoxSelectColorR, kInt, kInt)                                                                           \
  X(368, GetTextBoxSelectColorG, kInt, kInt)                                                                           \
  X(369, GetTextBoxSelectColorB, kInt, kInt)                                                                           \
  X(370, SetTextBoxCGName, kVoid, kInt, kString)                                                                       \
  X(371, GetTextBoxCGName, kString, kInt)                                                                              \
  X(372, SetTextBoxCharSpacing, kVoid, kInt, kInt)                                                                     \
  X(373, GetTextBoxCharSpacing, kInt, kInt)                                                                            \
  X(374, SetTextBoxInputState, kVoid, kInt, kBool)                                                                     \
  X(375, GetTextBoxInputState, kBool, kInt)                                                                            \
  X(376, ResetTextBoxInput, kVoid, kInt)                                                                               \
  /* list box (view type 5) */                                                                                         \
  X(377, SetListBoxSize, kVoid, kInt, kInt, kInt)                                                                      \
  X(378, SetListBoxRowHeight, kVoid, kInt, kInt)                                                                       \
  X(379, GetListBoxRowHeight, kInt, kInt)                                                                              \
  X(380, SetListBoxMargin, kVoid, kInt, kInt, kInt)                                                                    \
  X(381, GetListBoxMarginX, kInt, kInt)                                                                                \
  X(382, GetListBoxMarginY, kInt, kInt)                                                                                \
  X(383, SetListBoxCGName, kVoid, kInt, kString)                                                                       \
  X(384, GetListBoxCGName, kString, kInt)                                                                              \
  X(385, SetListBoxScrollPos, kVoid, kInt, kInt)                                                                       \
  X(386, GetListBoxScrollPos, kInt, kInt)                                                                              \
  X(387, AddListBoxItem, kVoid, kInt, kString)                                                                         \
  X(388, InsertListBoxItem, kVoid, kInt, kInt, kString)                                                                \
  X(389, SetListBoxItem, kVoid, kInt, kInt, kString)                                                                   \
  X(390, GetListBoxItemCount, kInt, kInt)                                                                              \
  X(391, GetListBoxItem, kString, kInt, kInt)                                                                          \
  X(392, RemoveListBoxItem, kVoid, kInt, kInt)                                                                         \
  X(393, ClearListBoxItems, kVoid, kInt)                                                                               \
  X(394, GetListBoxCursorIndex, kInt, kInt)                                                                            \
  X(395, GetListBoxCursorItem, kString, kInt)                                                                          \
  X(396, SetListBoxFont, kVoid, kInt, kInt, kInt, kInt, kInt, kInt, kFloat, kInt, kInt, kInt, kFloat)                  \
  X(397, GetListBoxFont, kVoid, kInt, kRefInt, kRefInt, kRefInt, kRefInt, kRefInt, kRefFloat, kRefInt,                 \
    kRefInt, kRefInt, kRefFloat)                                                                                       \
  X(398, SelectListBoxItem, kVoid, kInt, kInt)                                                                         \
  X(399, GetListBoxSelectedIndex, kInt, kInt)                                                                          \
  X(400, SetListBoxCharSpacing, kVoid, kInt, kInt)                                                                     \
  X(401, GetListBoxCharSpacing, kInt, kInt)                                                                            \
  /* combo box (view type 6) */                                                                                        \
  X(402, SetComboBoxSize, kVoid, kInt, kInt, kInt)                                                                     \
  X(403, SetComboBoxMargin, kVoid, kInt, kInt, kInt)                                                                   \
  X(404, GetComboBoxMarginX, kInt, kInt)                                                                               \
  X(405, GetComboBoxMarginY, kInt, kInt)                                                                               \
  X(406, SetComboBoxCGName, kVoid, kInt, kString)                                                                      \
  X(407, GetComboBoxCGName, kString, kInt)                                                                             \
  X(408, SetComboBoxText, kVoid, kInt, kString)                                                                        \
  X(409, GetComboBoxText, kString, kInt)                                                                               \
  X(410, SetComboBoxFont, kVoid, kInt, kInt, kInt, kInt, kInt, kInt, kFloat, kInt, kInt, kInt, kFloat)                 \
  X(411, GetComboBoxFont, kVoid, kInt, kRefInt, kRefInt, kRefInt, kRefInt, kRefInt, kRefFloat, kRefInt,                \
    kRefInt, kRefInt, kRefFloat)                                                                                       \
  X(412, SetComboBoxCharSpacing, kVoid, kInt, kInt)                                                                    \
  X(413, GetComboBoxCharSpacing, kInt, kInt)                                                                           \
  X(414, SetComboBoxListSize, kVoid, kInt, kInt)                                                                       \
  X(415, SetComboBoxListRowHeight, kVoid, kInt, kInt)                                                                  \
  X(416, GetComboBoxListSize, kInt, kInt)                                                                              \
  X(417, GetComboBoxListRowHeight, kInt, kInt)                                                                         \
  X(418, SetComboBoxListMargin, kVoid, kInt, kInt, kInt)                                                               \
  X(419, GetComboBoxListMarginX, kInt, kInt)                                                                           \
  X(420, GetComboBoxListMarginY, kInt, kInt)                                                                           \
  X(421, SetComboBoxListScrollPos, kVoid, kInt, kInt)                                                                  \
  X(422, GetComboBoxListScrollPos, kInt, kInt)                                                                         \
  X(423, AddComboBoxItem, kVoid, kInt, kString)                                                                        \
  X(424, InsertComboBoxItem, kVoid, kInt, kInt, kString)                                                               \
  X(425, SetComboBoxItem, kVoid, kInt, kInt, kString)                                                                  \
  X(426, GetComboBoxItemCount, kInt, kInt)                                                                             \
  X(427, GetComboBoxItem, kString, kInt, kInt)                                                                         \
  X(428, RemoveComboBoxItem, kVoid, kInt, kInt)                                                                        \
  X(429, ClearComboBoxItems, kVoid, kInt)                                                                              \
  X(430, SetComboBoxListFont, kVoid, kInt, kInt, kInt, kInt, kInt, kInt, kFloat, kInt, kInt, kInt, kFloat)             \
  X(431, GetComboBoxListFont, kVoid, kInt, kRefInt, kRefInt, kRefInt, kRefInt, kRefInt, kRefFloat, kRefInt,            \
    kRefInt, kRefInt, kRefFloat)                                                                                       \
  X(432, SelectComboBoxItem, kVoid, kInt, kInt)                                                                        \
  X(433, GetComboBoxSelectedIndex, kInt, kInt)                                                                         \
  X(434, SetComboBoxListCharSpacing, kVoid, kInt, kInt)                                                                \
  X(435, GetComboBoxListCharSpacing, kInt, kInt)                                                                       \
  X(436, IsComboBoxListShown, kBool, kInt)                                                                             \
  /* multi-line text box (view type 7) */                                                                              \
  X(437, SetMultiTextBoxSize, kVoid, kInt, kInt, kInt)                                                                 \
  X(438, SetMultiTextBoxFont, kVoid, kInt, kInt, kInt, kInt, kInt, kInt, kFloat, kInt, kInt, kInt, kFloat)             \
  X(439, GetMultiTextBoxFont, kVoid, kInt, kRefInt, kRefInt, kRefInt, kRefInt, kRefInt, kRefFloat, kRefInt,            \
    kRefInt, kRefInt, kRefFloat)                                                                                       \
  X(440, SetMultiTextBoxReadOnly, kVoid, kInt, kBool)                                                                  \
  X(441, IsMultiTextBoxReadOnly, kBool, kInt)                                                                          \
  X(442, SetMultiTextBoxText, kVoid, kInt, kString)                                                                    \
  X(443, GetMultiTextBoxText, kString, kInt)                                                                           \
  X(444, SetMultiTextBoxMaxChars, kVoid, kInt, kInt)                                                                   \
  X(445, GetMultiTextBoxMaxChars, kInt, kInt)                                                                          \
  X(446, SetMultiTextBoxBackColor, kVoid, kInt, kInt, kInt, kInt)                                                      \
  X(447, GetMultiTextBoxBackColorR, kInt, kInt)                                                                        \
  X(448, GetMultiTextBoxBackColorG, kInt, kInt)                                                                        \
  X(449, GetMultiTextBoxBackColorB, kInt, kInt)                                                                        \
  X(450, SetMultiTextBoxReadOnlyBackColor, kVoid, kInt, kInt, kInt, kInt)                                              \
  X(451, GetMultiTextBoxReadOnlyBackColorR, kInt, kInt)                                                                \
  X(452, GetMultiTextBoxReadOnlyBackColorG, kInt, kInt)                                                                \
  X(453, GetMultiTextBoxReadOnlyBackColorB, kInt, kInt)                                                                \
  X(454, SetMultiTextBoxFrameColor, kVoid, kInt, kInt, kInt, kInt)                                                     \
  X(455, GetMultiTextBoxFrameColorR, kInt, kInt)                                                                       \
  X(456, GetMultiTextBoxFrameColorG, kInt, kInt)                                                                       \
  X(457, GetMultiTextBoxFrameColorB, kInt, kInt)                                                                       \
  X(458, SetMultiTextBoxSelectionColor, kVoid, kInt, kInt, kInt, kInt)                                                 \
  X(459, GetMultiTextBoxSelectionColorR, kInt, kInt)                                                                   \
  X(460, GetMultiTextBoxSelectionColorG, kInt, kInt)                                                                   \
  X(461, GetMultiTextBoxSelectionColorB, kInt, kInt)                                                                   \
  X(462, SetMultiTextBoxScrollBarShown1, kVoid, kInt, kBool)                                                           \
  X(463, SetMultiTextBoxScrollBarShown2, kVoid, kInt, kBool)                                                           \
  X(464, IsMultiTextBoxScrollBarShown1, kBool, kInt)                                                                   \
  X(465, IsMultiTextBoxScrollBarShown2, kBool, kInt)                                                                   \
  X(466, SetMultiTextBoxCGName, kVoid, kInt, kString)                                                                  \
  X(467, GetMultiTextBoxCGName, kString, kInt)                                                                         \
  X(468, SetMultiTextBoxCharSpacing, kVoid, kInt, kInt)                                                                \
  X(469, GetMultiTextBoxCharSpacing, kInt, kInt)                                                                       \
  X(470, SetMultiTextBoxLineSpacing, kVoid, kInt, kInt)                                                                \
  X(471, GetMultiTextBoxLineSpacing, kInt, kInt)                                                                       \
  X(472, SetMultiTextBoxPadding, kVoid, kInt, kInt, kInt, kInt, kInt)                                                  \
  X(473, GetMultiTextBoxPadding1, kInt, kInt)                                                                          \
  X(474, GetMultiTextBoxPadding2, kInt, kInt)                                                                          \
  X(475, GetMultiTextBoxPadding3, kInt, kInt)                                                                          \
  X(476, GetMultiTextBoxPadding4, kInt, kInt)                                                                          \
  /* layout box (view type 8) */                                                                                       \
  X(477, SetLayoutBoxType, kVoid, kInt, kInt)                                                                          \
  X(478, GetLayoutBoxType, kInt, kInt)                                                                                 \
  X(479, SetLayoutBoxWrap, kVoid, kInt, kBool, kFloat)                                                                 \
  X(480, IsLayoutBoxWrap, kBool, kInt)                                                                                 \
  X(481, GetLayoutBoxWrapSize, kFloat, kInt)                                                                           \
  X(482, SetLayoutBoxWrapSizeIsRate, kVoid, kInt, kBool)                                                               \
  X(483, IsLayoutBoxWrapSizeRate, kBool, kInt)                                                                         \
  X(484, SetLayoutBoxAlignment, kVoid, kInt, kInt)                                                                     \
  X(485, GetLayoutBoxAlignment, kInt, kInt)                                                                            \
  X(486, SetLayoutBoxPadding, kVoid, kInt, kInt, kInt, kInt, kInt)                                                     \
  X(487, GetLayoutBoxPadding1, kInt, kInt)                                                                             \
  X(488, GetLayoutBoxPadding2, kInt, kInt)                                                                             \
  X(489, GetLayoutBoxPadding3, kInt, kInt)                                                                             \
  X(490, GetLayoutBoxPadding4, kInt, kInt)                                                                             \
  /* radio button box (view type 9) */                                                                                 \
  X(491, IsRadioButtonBoxMember, kBool, kInt, kInt)                                                                    \
  X(492, ClearRadioButtonBox, kVoid, kInt)                                                                             \
  X(493, AddRadioButtonBoxMember, kVoid, kInt, kInt)                                                                   \
  X(494, RemoveRadioButtonBoxMember, kVoid, kInt, kInt)                                                                \
  X(495, GetRadioButtonBoxMemberCount, kInt, kInt)                                                                     \
  X(496, GetRadioButtonBoxMember, kInt, kInt, kInt)                                                                    \
  /* message window (view type 10) */                                                                                  \
  X(497, SetMessageWindowActive, kVoid, kInt, kBool)                                                                   \
  X(498, SetMessageWindowInactiveColor, kVoid, kInt, kInt, kInt, kInt)                                                 \
  X(499, GetMessageWindowInactiveColorR, kInt, kInt)                                                                   \
  X(500, GetMessageWindowInactiveColorG, kInt, kInt)                                                                   \
  X(501, GetMessageWindowInactiveColorB, kInt, kInt)                                                                   \
  X(502, SetMessageWindowCGName, kVoid, kInt, kString)                                                                 \
  X(503, GetMessageWindowCGName, kString, kInt)                                                                        \
  X(504, SetMessageWindowFlatName, kVoid, kInt, kString)                                                               \
  X(505, GetMessageWindowFlatName, kString, kInt)                                                                      \
  X(506, SetMessageWindowFlatEndFrame, kVoid, kInt, kInt)                                                              \
  X(507, GetMessageWindowFlatEndFrame, kInt, kInt)                                                                     \
  X(508, IsMessageWindowFlatAtEnd, kBool, kInt)                                                                        \
  X(509, RestartMessageWindowFlat, kBool, kInt)                                                                        \
  X(510, SeekMessageWindowFlatToEnd, kBool, kInt)                                                                      \
  X(511, SetMessageWindowKeyWaitCG, kVoid, kInt, kString, kInt, kInt, kInt)                                            \
  X(512, GetMessageWindowKeyWaitCG, kVoid, kInt, kRefString, kRefInt, kRefInt, kRefInt)                                \
  X(513, SetMessageWindowKeyWaitFlatName, kVoid, kInt, kString)                                                        \
  X(514, GetMessageWindowKeyWaitFlatName, kString, kInt)                                                               \
  X(515, SetMessageWindowKeyWaitPos, kVoid, kInt, kInt, kInt, kInt)                                                    \
  X(516, GetMessageWindowKeyWaitPosX, kInt, kInt)                                                                      \
  X(517, GetMessageWindowKeyWaitPosY, kInt, kInt)                                                                      \
  X(518, GetMessageWindowKeyWaitPosZ, kInt, kInt)                                                                      \
  X(519, SetMessageWindowKeyWaitShown, kVoid, kInt, kBool)                                                             \
  X(520, IsMessageWindowKeyWaitShown, kBool, kInt)                                                                     \
  X(521, SetMessageWindowText, kVoid, kInt, kString, kInt, kString, kInt, kInt)                                        \
  X(522, GetMessageWindowText, kString, kInt)                                                                          \
  X(523, RefreshMessageWindowText, kVoid, kInt)                                                                        \
  X(524, IsMessageWindowTextAtStart, kBool, kInt)                                                                      \
  X(525, SetMessageWindowTextArea, kVoid, kInt, kInt, kInt, kInt, kInt)                                                \
  X(526, GetMessageWindowTextArea, kVoid, kInt, kRefInt, kRefInt, kRefInt, kRefInt)                                    \
  X(527, SetMessageWindowTextPosition, kVoid, kInt, kInt)                                                              \
  X(528, GetMessageWindowTextPosition, kInt, kInt)                                                                     \
  X(529, SetMessageWindowFont, kVoid, kInt, kInt, kInt, kInt, kInt, kInt, kFloat, kInt, kInt, kInt, kFloat)            \
  X(530, GetMessageWindowFont, kVoid, kInt, kRefInt, kRefInt, kRefInt, kRefInt, kRefInt, kRefFloat, kRefInt,           \
    kRefInt, kRefInt, kRefFloat)                                                                                       \
  X(531, SetMessageWindowCharSpeed, kVoid, kInt, kInt)                                                                 \
  X(532, GetMessageWindowCharSpeed, kInt, kInt)                                                                        \
  X(533, SetMessageWindowSpacing, kVoid, kInt, kInt, kInt)                                                             \
  X(534, GetMessageWindowSpacing, kVoid, kInt, kRefInt, kRefInt)                                                       \
  /* spin box (view type 11) */                                                                                        \
  X(535, SetSpinBoxSize, kVoid, kInt, kInt, kInt)                                                                      \
  X(536, SetSpinBoxFont, kVoid, kInt, kInt, kInt, kInt, kInt, kInt, kFloat, kInt, kInt, kInt, kFloat)                  \
  X(537, GetSpinBoxFont, kVoid, kInt, kRefInt, kRefInt, kRefInt, kRefInt, kRefInt, kRefFloat, kRefInt,                 \
    kRefInt, kRefInt, kRefFloat)                                                                                       \
  X(538, SetSpinBoxReadOnly, kVoid, kInt, kBool)                                                                       \
  X(539, IsSpinBoxReadOnly, kBool, kInt)                                                                               \
  X(540, SetSpinBoxValue, kVoid, kInt, kFloat)                                                                         \
  X(541, GetSpinBoxValue, kFloat, kInt)                                                                                \
  X(542, SetSpinBoxDefaultValue, kVoid, kInt, kFloat)                                                                  \
  X(543, GetSpinBoxDefaultValue, kFloat, kInt)                                                                         \
  X(544, SetSpinBoxMax, kVoid, kInt, kFloat)                                                                           \
  X(545, GetSpinBoxMax, kFloat, kInt)                                                                                  \
  X(546, SetSpinBoxMin, kVoid, kInt, kFloat)                                                                           \
  X(547, GetSpinBoxMin, kFloat, kInt)                                                                                  \
  X(548, SetSpinBoxStep, kVoid, kInt, kFloat)                                                                          \
  X(549, GetSpinBoxStep, kFloat, kInt)                                                                                 \
  X(550, SetSpinBoxDecimals, kVoid, kInt, kInt)                                                                        \
  X(551, GetSpinBoxDecimals, kInt, kInt)                                                                               \
  X(552, SetSpinBoxBackColor, kVoid, kInt, kInt, kInt, kInt)                                                           \
  X(553, GetSpinBoxBackColorR, kInt, kInt)                                                                             \
  X(554, GetSpinBoxBackColorG, kInt, kInt)                                                                             \
  X(555, GetSpinBoxBackColorB, kInt, kInt)                                                                             \
  X(556, SetSpinBoxReadOnlyBackColor, kVoid, kInt, kInt, kInt, kInt)                                                   \
  X(557, GetSpinBoxReadOnlyBackColorR, kInt, kInt)                                                                     \
  X(558, GetSpinBoxReadOnlyBackColorG, kInt, kInt)                                                                     \
  X(559, GetSpinBoxReadOnlyBackColorB, kInt, kInt)                                                                     \
  X(560, SetSpinBoxFrameColor, kVoid, kInt, kInt, kInt, kInt)                                                          \
  X(561, GetSpinBoxFrameColorR, kInt, kInt)                                                                            \
  X(562, GetSpinBoxFrameColorG, kInt, kInt)                                                                            \
  X(563, GetSpinBoxFrameColorB, kInt, kInt)                                                                            \
  X(564, SetSpinBoxSelectionColor, kVoid, kInt, kInt, kInt, kInt)                                                      \
  X(565, GetSpinBoxSelectionColorR, kInt, kInt)                                                                        \
  X(566, GetSpinBoxSelectionColorG, kInt, kInt)                                                                        \
  X(567, GetSpinBoxSelectionColorB, kInt, kInt)                                                                        \
  X(568, SetSpinBoxCGName, kVoid, kInt, kString)                                                                       \
  X(569, GetSpinBoxCGName, kString, kInt)                                                                              \
  X(570, SetSpinBoxCharSpacing, kVoid, kInt, kInt)                                                                     \
  X(571, GetSpinBoxCharSpacing, kInt, kInt)                                                                            \
  X(572, ResetSpinBoxInput, kVoid, kInt)                                                                               \
  /* panel (view type 12) */                                                                                           \
  X(573, SetPanelSize, kVoid, kInt, kInt, kInt)                                                                        \
  X(574, SetPanelColor, kVoid, kInt, kInt, kInt, kInt, kInt)                                                           \
  X(575, GetPanelColorR, kInt, kInt)                                                                                   \
  X(576, GetPanelColorG, kInt, kInt)                                                                                   \
  X(577, GetPanelColorB, kInt, kInt)                                                                                   \
  X(578, GetPanelColorA, kInt, kInt)                                                                                   \
  X(579, SetPanelAlphaGradation1, kVoid, kInt, kInt)                                                                   \
  X(580, SetPanelAlphaGradation2, kVoid, kInt, kInt)                                                                   \
  X(581, SetPanelAlphaGradation3, kVoid, kInt, kInt)                                                                   \
  X(582, SetPanelAlphaGradation4, kVoid, kInt, kInt)                                                                   \
  X(583, GetPanelAlphaGradation1, kInt, kInt)                                                                          \
  X(584, GetPanelAlphaGradation2, kInt, kInt)                                                                          \
  X(585, GetPanelAlphaGradation3, kInt, kInt)                                                                          \
  X(586, GetPanelAlphaGradation4, kInt, kInt)                                                                          \
  /* form (view type 13) */                                                                                            \
  X(587, CloseForm, kVoid, kInt)                                                                                       \
  X(588, CancelFormClose, kVoid, kInt)                                                                                 \
  X(589, SetFormSize, kVoid, kInt, kInt, kInt)                                                                         \
  X(590, SetFormMinSize, kVoid, kInt, kInt, kInt)                                                                      \
  X(591, GetFormMinWidth, kInt, kInt)                                                                                  \
  X(592, GetFormMinHeight, kInt, kInt)                                                                                 \
  X(593, SetFormMaxSize, kVoid, kInt, kInt, kInt)                                                                      \
  X(594, GetFormMaxWidth, kInt, kInt)                                                                                  \
  X(595, GetFormMaxHeight, kInt, kInt)                                                                                 \
  X(596, SetFormResizable, kVoid, kInt, kBool)                                                                         \
  X(597, IsFormResizable, kBool, kInt)                                                                                 \
  X(598, SetFormTitleBarExtra, kVoid, kInt, kInt)                                                                      \
  X(599, GetFormTitleBarExtra, kInt, kInt)                                                                             \
  X(600, SetFormIcon, kVoid, kInt, kString)                                                                            \
  X(601, GetFormIcon, kString, kInt)                                                                                   \
  X(602, SetFormTitle, kVoid, kInt, kString)                                                                           \
  X(603, GetFormTitle, kString, kInt)                                                                                  \
  X(604, SetFormCaptionColor, kVoid, kInt, kInt, kInt, kInt)                                                           \
  X(605, GetFormCaptionColorR, kInt, kInt)                                                                             \
  X(606, GetFormCaptionColorG, kInt, kInt)                                                                             \
  X(607, GetFormCaptionColorB, kInt, kInt)                                                                             \
  X(608, SetFormClientColor, kVoid, kInt, kInt, kInt, kInt)                                                            \
  X(609, GetFormClientColorR, kInt, kInt)                                                                              \
  X(610, GetFormClientColorG, kInt, kInt)                                                                              \
  X(611, GetFormClientColorB, kInt, kInt)                                                                              \
  X(612, SetFormFolded, kVoid, kInt, kBool)                                                                            \
  X(613, IsFormFolded, kBool, kInt)                                                                                    \
  X(614, SetFormCloseButtonEnabled, kVoid, kInt, kBool)                                                                \
  X(615, IsFormCloseButtonEnabled, kBool, kInt)                                                                        \
  X(616, SetFormVScrollPos, kVoid, kInt, kInt)                                                                         \
  X(617, GetFormVScrollPos, kInt, kInt)                                                                                \
  X(618, GetFormVScrollTotal, kInt, kInt)                                                                              \
  X(619, GetFormVScrollVisible, kInt, kInt)                                                                            \
  X(620, SetFormHScrollPos, kVoid, kInt, kInt)                                                                         \
  X(621, GetFormHScrollPos, kInt, kInt)                                                                                \
  X(622, GetFormHScrollTotal, kInt, kInt)                                                                              \
  X(623, GetFormHScrollVisible, kInt, kInt)                                                                            \
  /* form group (view type 14) */                                                                                      \
  X(624, GetFormGroupCount, kInt, kInt)                                                                                \
  X(625, GetFormGroupFlags, kVoid, kInt, kInt, kRefBool, kRefBool, kRefBool, kRefBool)                                 \
  X(626, GetFormGroupListCount, kInt, kInt, kInt)                                                                      \
  X(627, GetFormGroupListLength, kInt, kInt, kInt, kInt)                                                               \
  X(628, GetFormGroupMember, kInt, kInt, kInt, kInt, kInt)                                                             \
  X(629, ClearFormGroups, kVoid, kInt)                                                                                 \
  X(630, SetFormGroupFlags, kVoid, kInt, kInt, kBool, kBool, kBool, kBool)                                             \
  X(631, ClearFormGroup, kVoid, kInt, kInt)                                                                            \
  X(632, AddFormGroupMember, kVoid, kInt, kInt, kInt, kInt)                                                            \
  /* user component (view type 15) */                                                                                  \
  X(633, SetUserComponentName, kVoid, kInt, kString)                                                                   \
  X(634, GetUserComponentName, kString, kInt)                                                                          \
  X(635, SetUserComponentData, kVoid, kInt, kString, kString)                                                          \
  X(636, GetUserComponentData, kString, kInt, kString)                                                                 \
  /* CG sprite (sprite type 17), loop CG sprite (18); a sprite row ends with the state */                              \
  X(637, SetPartsCGWithTransform, kBool, kInt, kString, kInt, kInt)                                                    \
  X(638, SetPartsCG, kBool, kInt, kString, kInt)                                                                       \
  X(639, GetPartsCGName, kString, kInt, kInt)                                                                          \
  X(640, GetPartsCGTransform, kInt, kInt, kInt)                                                                        \
  X(641, SetPartsCGSurfaceArea, kBool, kInt, kInt, kInt, kInt, kInt, kInt)                                             \
  X(642, GetPartsCGSurfaceArea, kVoid, kInt, kRefInt, kRefInt, kRefInt, kRefInt, kInt)                                 \
  X(643, SetPartsLoopCG, kBool, kInt, kString, kInt, kInt, kInt, kInt)                                                 \
  X(644, SetPartsLoopCGSurfaceArea, kBool, kInt, kInt, kInt, kInt, kInt, kInt)                                         \
  X(645, GetPartsLoopCGSurfaceArea, kVoid, kInt, kRefInt, kRefInt, kRefInt, kRefInt, kInt)                             \
  X(646, GetPartsLoopCGName, kString, kInt, kInt)                                                                      \
  X(647, GetPartsLoopCGStart, kInt, kInt, kInt)                                                                        \
  X(648, GetPartsLoopCGCount, kInt, kInt, kInt)                                                                        \
  X(649, GetPartsLoopCGTime, kInt, kInt, kInt)                                                                         \
  /* text sprite (sprite type 19) */                                                                                   \
  X(650, SetPartsText, kBool, kInt, kString, kInt)                                                                     \
  X(651, GetPartsText, kString, kInt, kInt)                                                                            \
  X(652, AppendPartsText, kBool, kInt, kString, kInt)                                                                  \
  X(653, DeletePartsTextFirstLine, kBool, kInt, kInt)                                                                  \
  X(654, SetPartsTextSurfaceArea, kBool, kInt, kInt, kInt, kInt, kInt, kInt)                                           \
  X(655, GetPartsTextSurfaceArea, kVoid, kInt, kRefInt, kRefInt, kRefInt, kRefInt, kInt)                               \
  X(656, SetPartsTextHighlight, kVoid, kInt, kInt, kInt, kInt, kInt, kInt, kInt)                                       \
  X(657, AddPartsTextHighlight, kVoid, kInt, kInt, kInt, kInt, kInt, kInt, kInt)                                       \
  X(658, ClearPartsTextHighlights, kVoid, kInt, kInt)                                                                  \
  X(659, SetPartsTextShowNewline, kVoid, kInt, kBool, kInt)                                                            \
  X(660, GetPartsTextShowNewline, kBool, kInt, kInt)                                                                   \
  X(661, SetPartsTextCharDisplayTime, kVoid, kInt, kInt, kInt)                                                         \
  X(662, GetPartsTextCharDisplayTime, kInt, kInt, kInt)                                                                \
  X(663, SetPartsTextPosition, kVoid, kInt, kInt, kInt)                                                                \
  X(664, GetPartsTextPosition, kInt, kInt, kInt)                                                                       \
  X(665, SetPartsTextTagProcessing, kVoid, kInt, kBool, kInt)                                                          \
  X(666, GetPartsTextTagProcessing, kBool, kInt, kInt)                                                                 \
  X(667, ResetPartsTextLineProgress, kVoid, kInt, kInt)                                                                \
  X(668, IsPartsTextLineProgressZero, kBool, kInt, kInt)                                                               \
  X(669, SetPartsTextFont, kBool, kInt, kInt, kInt, kInt, kInt, kInt, kFloat, kInt, kInt, kInt, kFloat, kInt)          \
  X(670, GetPartsTextFont, kVoid, kInt, kRefInt, kRefInt, kRefInt, kRefInt, kRefInt, kRefFloat, kRefInt,               \
    kRefInt, kRefInt, kRefFloat, kInt)                                                                                 \
  X(671, SetPartsTextFontType, kBool, kInt, kInt, kInt)                                                                \
  X(672, SetPartsTextFontSize, kBool, kInt, kInt, kInt)                                                                \
  X(673, SetPartsTextFontColor, kBool, kInt, kInt, kInt, kInt, kInt)                                                   \
  X(674, SetPartsTextFontWeight, kBool, kInt, kFloat, kInt)                                                            \
  X(675, SetPartsTextFontEdgeColor, kBool, kInt, kInt, kInt, kInt, kInt)                                               \
  X(676, SetPartsTextFontEdge, kBool, kInt, kFloat, kInt)                                                              \
  X(677, SetPartsTextCharSpacing, kBool, kInt, kInt, kInt)                                                             \
  X(678, SetPartsTextLineSpacing, kBool, kInt, kInt, kInt)                                                             \
  X(679, GetPartsTextCharSpacing, kInt, kInt, kInt)                                                                    \
  X(680, GetPartsTextLineSpacing, kInt, kInt, kInt)                                                                    \
  X(681, SetPartsTextRubyFont, kVoid, kInt, kInt, kInt, kInt, kInt, kInt, kFloat, kInt, kInt, kInt, kFloat,            \
    kInt)                                                                                                              \
  X(682, GetPartsTextRubyFont, kVoid, kInt, kRefInt, kRefInt, kRefInt, kRefInt, kRefInt, kRefFloat, kRefInt,           \
    kRefInt, kRefInt, kRefFloat, kInt)                                                                                 \
  X(683, SetPartsTextRubyCharSpacing, kVoid, kInt, kInt, kInt)                                                         \
  X(684, GetPartsTextRubyCharSpacing, kInt, kInt, kInt)                                                                \
  /* horizontal gauge (sprite type 20) */                                                                              \
  X(685, SetPartsHGaugeCG, kBool, kInt, kString, kInt)                                                                 \
  X(686, GetPartsHGaugeCG, kString, kInt, kInt)                                                                        \
  X(687, SetPartsHGaugeRate, kBool, kInt, kFloat, kFloat, kInt)                                                        \
  X(688, GetPartsHGaugeNumerator, kFloat, kInt, kInt)                                                                  \
  X(689, GetPartsHGaugeDenominator, kFloat, kInt, kInt)                                                                \
  X(690, SetPartsHGaugeReverse, kVoid, kInt, kBool, kInt)                                                              \
  X(691, IsPartsHGaugeReverse, kBool, kInt, kInt)                                                                      \
  X(692, SetPartsHGaugeSurfaceArea, kBool, kInt, kInt, kInt, kInt, kInt, kInt)                                         \
  X(693, GetPartsHGaugeSurfaceArea, kVoid, kInt, kRefInt, kRefInt, kRefInt, kRefInt, kInt)                             \
  /* vertical gauge (sprite type 21) */                                                                                \
  X(694, SetPartsVGaugeCG, kBool, kInt, kString, kInt)                                                                 \
  X(695, GetPartsVGaugeCG, kString, kInt, kInt)                                                                        \
  X(696, SetPartsVGaugeRate, kBool, kInt, kFloat, kFloat, kInt)                                                        \
  X(697, GetPartsVGaugeNumerator, kFloat, kInt, kInt)                                                                  \
  X(698, GetPartsVGaugeDenominator, kFloat, kInt, kInt)                                                                \
  X(699, SetPartsVGaugeReverse, kVoid, kInt, kBool, kInt)                                                              \
  X(700, IsPartsVGaugeReverse, kBool, kInt, kInt)                                                                      \
  X(701, SetPartsVGaugeSurfaceArea, kBool, kInt, kInt, kInt, kInt, kInt, kInt)                                         \
  X(702, GetPartsVGaugeSurfaceArea, kVoid, kInt, kRefInt, kRefInt, kRefInt, kRefInt, kInt)                             \
  /* numeral (sprite type 22) */                                                                                       \
  X(703, SetPartsNumeralCG, kBool, kInt, kString, kInt)                                                                \
  X(704, GetPartsNumeralCG, kString, kInt, kInt)                                                                       \
  X(705, SetPartsNumeralCGWithWidths, kBool, kInt, kString, kInt, kInt, kInt, kInt, kInt, kInt, kInt, kInt,            \
    kInt, kInt, kInt, kInt, kInt)                                                                                      \
  X(706, GetPartsNumeralWidths, kVoid, kInt, kRefInt, kRefInt, kRefInt, kRefInt, kRefInt, kRefInt, kRefInt,            \
    kRefInt, kRefInt, kRefInt, kRefInt, kRefInt, kInt)                                                                 \
  X(707, SetPartsNumeralFont, kVoid, kInt, kInt, kInt, kInt, kInt, kInt, kFloat, kInt, kInt, kInt, kFloat,             \
    kInt)                                                                                                              \
  X(708, GetPartsNumeralFont, kVoid, kInt, kRefInt, kRefInt, kRefInt, kRefInt, kRefInt, kRefFloat, kRefInt,            \
    kRefInt, kRefInt, kRefFloat, kInt)                                                                                 \
  X(709, SetPartsNumeralFullWidth, kVoid, kInt, kBool, kInt)                                                           \
  X(710, IsPartsNumeralFullWidth, kBool, kInt, kInt)                                                                   \
  X(711, SetPartsNumeralValue, kBool, kInt, kInt, kInt)                                                                \
  X(712, GetPartsNumeralValue, kInt, kInt, kInt)                                                                       \
  X(713, SetPartsNumeralComma, kBool, kInt, kBool, kInt)                                                               \
  X(714, IsPartsNumeralComma, kBool, kInt, kInt)                                                                       \
  X(715, SetPartsNumeralSpacing, kBool, kInt, kInt, kInt)                                                              \
  X(716, GetPartsNumeralSpacing, kInt, kInt, kInt)                                                                     \
  X(717, SetPartsNumeralDigits, kBool, kInt, kInt, kInt)                                                               \
  X(718, GetPartsNumeralDigits, kInt, kInt, kInt)                                                                      \
  X(719, SetPartsNumeralSurfaceArea, kBool, kInt, kInt, kInt, kInt, kInt, kInt)                                        \
  X(720, GetPartsNumeralSurfaceArea, kVoid, kInt, kRefInt, kRefInt, kRefInt, kRefInt, kInt)                            \
  X(721, SetPartsNumeralDisplayType, kVoid, kInt, kInt, kInt)                                                          \
  X(722, GetPartsNumeralDisplayType, kInt, kInt, kInt)                                                                 \
  X(723, SetPartsNumeralZeroPadding, kVoid, kInt, kBool, kInt)                                                         \
  X(724, IsPartsNumeralZeroPadding, kBool, kInt, kInt)                                                                 \
  /* rectangle detection (sprite type 23), CG detection (25) */                                                        \
  X(725, SetPartsDetectionRectSize, kBool, kInt, kInt, kInt, kInt)                                                     \
  X(726, SetPartsDetectionQuad, kVoid, kInt, kInt, kInt, kInt, kInt, kInt, kInt, kInt, kInt, kInt)                     \
  X(727, GetPartsDetectionQuad, kVoid, kInt, kRefInt, kRefInt, kRefInt, kRefInt, kRefInt, kRefInt, kRefInt,            \
    kRefInt, kInt)                                                                                                     \
  X(728, SetPartsDetectionSurfaceArea, kBool, kInt, kInt, kInt, kInt, kInt, kInt)                                      \
  X(729, GetPartsDetectionSurfaceArea, kVoid, kInt, kRefInt, kRefInt, kRefInt, kRefInt, kInt)                          \
  X(730, SetPartsCGDetectionCG, kBool, kInt, kString, kInt)                                                            \
  X(731, GetPartsCGDetectionCG, kString, kInt, kInt)                                                                   \
  X(732, SetPartsCGDetectionSurfaceArea, kBool, kInt, kInt, kInt, kInt, kInt, kInt)                                    \
  X(733, GetPartsCGDetectionSurfaceArea, kVoid, kInt, kRefInt, kRefInt, kRefInt, kRefInt, kInt)                        \
  /* flat sprite (sprite type 26); 773 asks the flat files */                                                          \
  X(734, SetPartsFlat, kBool, kInt, kString, kInt)                                                                     \
  X(735, SetPartsFlatPaused, kBool, kInt, kString, kInt)                                                               \
  X(736, SetPartsFlatAsync, kBool, kInt, kString, kInt)                                                                \
  X(737, GetPartsFlatName, kString, kInt, kInt)                                                                        \
  X(738, PausePartsFlat, kBool, kInt, kInt)                                                                            \
  X(739, ResumePartsFlat, kBool, kInt, kInt)                                                                           \
  X(740, IsPartsFlatAtEnd, kBool, kInt, kInt)                                                                          \
  X(741, IsPartsFlatPaused, kBool, kInt, kInt)                                                                         \
  X(742, GetPartsFlatFrame, kInt, kInt, kInt)                                                                          \
  X(743, RestartPartsFlat, kBool, kInt, kInt)                                                                          \
  X(744, SeekPartsFlatToEnd, kBool, kInt, kInt)                                                                        \
  X(745, SeekPartsFlat, kBool, kInt, kInt, kInt)                                                                       \
  X(746, GetPartsFlatLastFrame, kInt, kInt, kInt)                                                                      \
  X(747, SetPartsFlatStartSeek, kVoid, kInt, kInt, kInt)                                                               \
  X(748, GetPartsFlatStartSeek, kInt, kInt, kInt)                                                                      \
  X(749, GetPartsFlatLabelFrame, kInt, kInt, kString, kInt)                                                            \
  X(750, SeekPartsFlatToLabel, kVoid, kInt, kString, kInt)                                                             \
  X(751, SetPartsFlatSurfaceArea, kBool, kInt, kInt, kInt, kInt, kInt, kInt)                                           \
  X(752, GetPartsFlatSurfaceArea, kVoid, kInt, kRefInt, kRefInt, kRefInt, kRefInt, kInt)                               \
  X(753, GetPartsFlatImageCount, kInt, kInt, kInt)                                                                     \
  X(754, GetPartsFlatImageName, kString, kInt, kInt, kInt)                                                             \
  X(755, SetPartsFlatCGPair, kVoid, kInt, kString, kString, kInt)                                                      \
  X(756, GetPartsFlatCGPair, kString, kInt, kString, kInt)                                                             \
  X(757, RemovePartsFlatCGPair, kVoid, kInt, kString, kInt)                                                            \
  X(758, ClearPartsFlatCGPairs, kVoid, kInt, kInt)                                                                     \
  X(759, GetPartsFlatSoundCount, kInt, kInt, kInt)                                                                     \
  X(760, GetPartsFlatSoundName, kString, kInt, kInt, kInt)                                                             \
  X(761, SetPartsFlatSoundPair, kVoid, kInt, kString, kString, kInt)                                                   \
  X(762, GetPartsFlatSoundPair, kString, kInt, kString, kInt)                                                          \
  X(763, RemovePartsFlatSoundPair, kVoid, kInt, kString, kInt)                                                         \
  X(764, ClearPartsFlatSoundPairs, kVoid, kInt, kInt)                                                                  \
  X(765, SetPartsFlatRate, kVoid, kInt, kFloat, kInt)                                                                  \
  X(766, GetPartsFlatRate, kFloat, kInt, kInt)                                                                         \
  X(767, GetPartsFlatFrameRate, kInt, kInt, kInt)                                                                      \
  X(768, SetPartsFlatLayerEnabled, kVoid, kInt, kString, kBool, kInt)                                                  \
  X(769, IsPartsFlatLayerEnabled, kBool, kInt, kString, kInt)                                                          \
  X(770, GetPartsFlatViewWidth, kInt, kInt, kInt)                                                                      \
  X(771, GetPartsFlatViewHeight, kInt, kInt, kInt)                                                                     \
  X(772, GetPartsFlatInfo, kString, kInt, kInt)                                                                        \
  X(773, ExistsFlat, kBool, kString)                                                                                   \
  /* construction sprite (sprite type 24) */                                                                           \
  X(774, ClearPartsConstruction, kBool, kInt, kInt)                                                                    \
  X(775, BuildPartsConstruction, kBool, kInt, kInt)                                                                    \
  X(776, BuildPartsConstructionAsync, kBool, kInt, kInt)                                                               \
  X(777, SetPartsConstructionSurfaceArea, kBool, kInt, kInt, kInt, kInt, kInt, kInt)                                   \
  X(778, GetPartsConstructionSurfaceArea, kVoid, kInt, kRefInt, kRefInt, kRefInt, kRefInt, kInt)                       \
  X(779, GetPartsConstructionStepCount, kInt, kInt, kInt)                                                              \
  X(780, AddPartsConstructionStep, kVoid, kInt, kIntArray, kFloatArray, kStringArray, kIntArray, kInt)                 \
  X(781, GetPartsConstructionStep, kVoid, kInt, kInt, kIntArray, kFloatArray, kStringArray, kIntArray, kInt)           \
  /* 3D layer sprite (sprite type 27) */                                                                               \
  X(782, CreateParts3DLayer, kBool, kInt, kInt)                                                                        \
  X(783, GetParts3DLayerPluginId, kInt, kInt, kInt)                                                                    \
  X(784, ReleaseParts3DLayer, kBool, kInt, kInt)                                                                       \
  /* movie sprite (sprite type 28) */                                                                                  \
  X(785, CreatePartsMovie, kBool, kInt, kString, kInt, kInt, kInt, kInt, kInt, kInt)                                   \
  X(786, ReleasePartsMovie, kBool, kInt, kInt)                                                                         \
  X(787, PlayPartsMovie, kBool, kInt, kInt, kInt)                                                                      \
  X(788, ResetPartsMovieToTime, kBool, kInt, kInt, kInt)                                                               \
  X(789, IsPartsMovieFinished, kBool, kInt, kInt)                                                                      \
  X(790, GetPartsMovieLength, kInt, kInt, kInt)                                                                        \
  X(791, GetPartsMovieTime, kInt, kInt, kInt)                                                                          \
  /* sprite loading test; engine-wide functions */                                                                     \
  X(792, IsPartsSpriteLoading, kBool, kInt, kInt)                                                                      \
  X(793, IsPartsEngineLoading, kBool)                                                                                  \
  X(794, PlayPartsStateSound, kVoid, kInt, kInt)                                                                       \
  X(795, HitTestParts, kBool, kInt, kInt, kInt, kInt)                                                                  \
  X(796, RecreateSubScene, kVoid)                                                                                      \
  X(797, SetSubSceneMessageWindowFontColor, kVoid, kInt, kInt, kInt, kInt, kInt)                                       \
  X(798, SetSubScenePartsShow, kVoid, kInt, kBool)                                                                     \
  X(799, AllocateEngineId, kInt)                                                                                       \
  X(800, ReleaseEngineId, kVoid, kInt)                                                                                 \
  X(801, SavePartsData, kBool, kIntArray, kBool)                                                                       \
  X(802, SavePartsDataForSubScene, kBool, kIntArray)                                                                   \
  X(803, LoadPartsData, kBool, kIntArray)                                                                              \
  X(804, LoadPartsDataIntoSubScene, kBool, kIntArray)                                                                  \
  X(805, SavePartsTreeData, kBool, kInt, kIntArray)                                                                    \
  X(806, LoadPartsTreeData, kBool, kInt, kIntArray)                                                                    \
  X(807, GetPartsDrawBounds, kVoid, kInt, kRefInt, kRefInt, kRefInt, kRefInt, kInt)                                    \
  /* end of the listing */
// clang-format on

namespace partsengine {
// The number of functions; an index outside 0 .. count - 1 answers none.
inline constexpr int kPartsFunctionCount = 808;
}  // namespace partsengine

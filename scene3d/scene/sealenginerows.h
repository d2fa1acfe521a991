// The "SealEngine" library's functions: one row per function number, in the
// order a compiled program declares them (the program binds by position).
//
//   X(number, Name, result kind, argument kinds...)
//
// Kinds and the values a body receives for them: sealenginelibraryargs.h.
// Every row's body is script::Name (sealenginelibraryrow.h,
// sealenginelibrarybodies.h).  What a row does is written with its body.
//
// Conventions every family keeps: Scene is a scene number S, the position
// of a 3D-layer plug-in in the application's plug-in table; Instance is an
// instance number I, a position in that scene's instance table (both found
// through sealenginelibraryscenes.h).  A bad S or I changes nothing and
// answers the row's failure value without writing any reference: false, "",
// an empty array, no value; int 0, or -1 for the allocator and the getters
// whose "none" is -1; float 0.0, or 1.0 for the scale getters; the easing
// curve answers its input t.  Angles are
// degrees, colours floats 0 to 1 (the debug-line colours 32-bit ints),
// frames float frame numbers.
#pragma once

// clang-format off
#define TAZRE_SEALENGINE_FUNCTIONS(X)                                                                                  \
  /* scenes, resources and instance lifecycle */                                                                       \
  X(  0, GetSceneCount, Int)                                                                                           \
  X(  1, ExistsScene, Bool, Scene)                                                                                     \
  X(  2, ExistsResourceFile, Bool, String, Int)                                                                        \
  X(  3, HasMotionFiles, Bool, String)                                                                                 \
  X(  4, GetMotionFileList, StringArray, String)                                                                       \
  X(  5, ReloadDefinitions, Void)                                                                                      \
  X(  6, SetUpdateRate, Void, Int)                                                                                     \
  X(  7, CreateInstance, Int, Scene)                                                                                   \
  X(  8, DeleteInstance, Bool, Scene, Instance)                                                                        \
  X(  9, LoadInstances, Bool, Scene, IntArray, StringArray)                                                            \
  X( 10, LoadInstance, Bool, Scene, Instance, String)                                                                  \
  X( 11, SaveLightParamFile, Bool, Scene, Instance, String)                                                            \
  X( 12, IsInstanceLoading, Bool, Scene, Instance)                                                                     \
  X( 13, CreatePolygonModel, Bool, Scene, Instance, FloatArray, FloatArray, FloatArray,                                \
      IntArray, IntArray, IntArray, Bool)                                                                              \
  X( 14, ExistsInstanceResourceFile, Bool, Scene, Instance, String)                                                    \
  X( 15, GetInstanceName, Bool, Scene, Instance, RefString)                                                            \
  X( 16, SetInstanceKind, Bool, Scene, Instance, Int)                                                                  \
  /* instance placement and appearance */                                                                              \
  X( 17, SetPos, Bool, Scene, Instance, Float, Float, Float)                                                           \
  X( 18, GetPos, Bool, Scene, Instance, RefFloat, RefFloat, RefFloat)                                                  \
  X( 19, SetRotateY, Bool, Scene, Instance, Float)                                                                     \
  X( 20, SetRotateX, Bool, Scene, Instance, Float)                                                                     \
  X( 21, SetRotateZ, Bool, Scene, Instance, Float)                                                                     \
  X( 22, GetRotateY, Bool, Scene, Instance, RefFloat)                                                                  \
  X( 23, GetRotateX, Bool, Scene, Instance, RefFloat)                                                                  \
  X( 24, GetRotateZ, Bool, Scene, Instance, RefFloat)                                                                  \
  X( 25, GetScaleX, Float, Scene, Instance)                                                                            \
  X( 26, GetScaleY, Float, Scene, Instance)                                                                            \
  X( 27, GetScaleZ, Float, Scene, Instance)                                                                            \
  X( 28, SetScaleX, Bool, Scene, Instance, Float)                                                                      \
  X( 29, SetScaleY, Bool, Scene, Instance, Float)                                                                      \
  X( 30, SetScaleZ, Bool, Scene, Instance, Float)                                                                      \
  X( 31, SetCornerPos, Bool, Scene, Instance, Int, Float, Float, Float)                                                \
  X( 32, SetCornerUV, Bool, Scene, Instance, Int, Float, Float)                                                        \
  X( 33, SetMulColor, Bool, Scene, Instance, Float, Float, Float)                                                      \
  X( 34, GetMulColor, Bool, Scene, Instance, RefFloat, RefFloat, RefFloat)                                             \
  X( 35, SetAddColor, Bool, Scene, Instance, Float, Float, Float)                                                      \
  X( 36, GetAddColor, Bool, Scene, Instance, RefFloat, RefFloat, RefFloat)                                             \
  X( 37, SetAlpha, Bool, Scene, Instance, Float)                                                                       \
  X( 38, GetAlpha, Bool, Scene, Instance, RefFloat)                                                                    \
  X( 39, SetMaterialFactor, Bool, Scene, Instance, Float)                                                              \
  X( 40, GetMaterialFactor, Bool, Scene, Instance, RefFloat)                                                           \
  X( 41, SetShow, Bool, Scene, Instance, Bool)                                                                         \
  X( 42, SetDrawFlagA, Bool, Scene, Instance, Bool)                                                                    \
  X( 43, SetDrawFlagB, Bool, Scene, Instance, Bool)                                                                    \
  X( 44, IsShow, Bool, Scene, Instance)                                                                                \
  X( 45, GetDrawFlagA, Bool, Scene, Instance)                                                                          \
  X( 46, GetDrawFlagB, Bool, Scene, Instance)                                                                          \
  X( 47, SetDrawSwitch, Bool, Scene, Instance, Int, Int)                                                               \
  X( 48, GetDrawSwitch, Bool, Scene, Instance, Int, RefInt)                                                            \
  /* motion playback (49-66, 74, 75); bones, physics settings and model data */                                        \
  X( 49, LoadMotion, Bool, Scene, Instance, String)                                                                    \
  X( 50, ExistsMotionFile, Bool, Scene, Instance, String)                                                              \
  X( 51, GetMotionState, Int, Scene, Instance)                                                                         \
  X( 52, GetMotionFrame, Float, Scene, Instance)                                                                       \
  X( 53, SetMotionState, Bool, Scene, Instance, Int)                                                                   \
  X( 54, SetMotionFrame, Bool, Scene, Instance, Float)                                                                 \
  X( 55, SetMotionFrameRange, Bool, Scene, Instance, Float, Float)                                                     \
  X( 56, SetMotionLoopRange, Bool, Scene, Instance, Float, Float)                                                      \
  X( 57, LoadNextMotion, Bool, Scene, Instance, String)                                                                \
  X( 58, SetNextMotionState, Bool, Scene, Instance, Int)                                                               \
  X( 59, SetNextMotionFrame, Bool, Scene, Instance, Float)                                                             \
  X( 60, SetNextMotionFrameRange, Bool, Scene, Instance, Float, Float)                                                 \
  X( 61, SetNextMotionLoopRange, Bool, Scene, Instance, Float, Float)                                                  \
  X( 62, SetMotionBlendRate, Bool, Scene, Instance, Float)                                                             \
  X( 63, SetMotionBlend, Bool, Scene, Instance, Bool)                                                                  \
  X( 64, IsMotionBlend, Bool, Scene, Instance)                                                                         \
  X( 65, SwapMotions, Bool, Scene, Instance)                                                                           \
  X( 66, ClearNextMotion, Bool, Scene, Instance)                                                                       \
  X( 67,   GetMaterialCount, Int, Scene, Instance)                                                                     \
  X( 68,   GetMaterialName, Bool, Scene, Instance, Int, RefString)                                                     \
  X( 69,   NoOpFloat, Float, Scene, Instance, Int, Int)                                                                \
  X( 70,   NoOpBoolA, Bool, Scene, Instance, Int, Int, Float)                                                          \
  X( 71,   NoOpBoolB, Bool, Scene, Instance)                                                                           \
  X( 72,   SetLink, Bool, Scene, Instance, Int, Int)                                                                   \
  X( 73,   GetLink, Int, Scene, Instance, Int)                                                                         \
  X( 74, GetMotionFPS, Float, Scene, Instance)                                                                         \
  X( 75, SetMotionFPS, Bool, Scene, Instance, Float)                                                                   \
  X( 76,   GetBoneCount, Int, Scene, Instance)                                                                         \
  X( 77,   GetBoneName, Bool, Scene, Instance, Int, RefString)                                                         \
  X( 78,   GetBoneParent, Bool, Scene, Instance, Int, RefInt)                                                          \
  X( 79,   FindMotionTrack, Int, Scene, Instance, String)                                                              \
  X( 80,   TransformBonePoint, Bool, Scene, Instance, Int, Float, Float, Float, RefFloat, RefFloat, RefFloat)          \
  X( 81,   SaveBoneFile, Bool, Scene, Instance)                                                                        \
  X( 82,   IsBonePhysics, Bool, Scene, Instance, Int)                                                                  \
  X( 83,   SetBonePhysics, Bool, Scene, Instance, Int, Bool)                                                           \
  X( 84,   GetBoneRotation, Bool, Scene, Instance, Int, RefFloat, RefFloat, RefFloat)                                  \
  X( 85,   GetBoneAngleMin, Bool, Scene, Instance, Int, RefFloat, RefFloat, RefFloat)                                  \
  X( 86,   GetBoneAngleMax, Bool, Scene, Instance, Int, RefFloat, RefFloat, RefFloat)                                  \
  X( 87,   SetBoneAngleMin, Bool, Scene, Instance, Int, Float, Float, Float)                                           \
  X( 88,   SetBoneAngleMax, Bool, Scene, Instance, Int, Float, Float, Float)                                           \
  X( 89,   SetBoneMass, Bool, Scene, Instance, Int, Float)                                                             \
  X( 90,   SetBoneDamping, Bool, Scene, Instance, Int, Float)                                                          \
  X( 91,   SetBoneCollisionVelocityScale, Bool, Scene, Instance, Int, Float)                                           \
  X( 92,   GetBoneMass, Float, Scene, Instance, Int)                                                                   \
  X( 93,   GetBoneDamping, Float, Scene, Instance, Int)                                                                \
  X( 94,   GetBoneCollisionVelocityScale, Float, Scene, Instance, Int)                                                 \
  X( 95,   GetColliderCount, Int, Scene, Instance)                                                                     \
  X( 96,   GetColliderType, Int, Scene, Instance, Int)                                                                 \
  X( 97,   GetColliderPoint1, Bool, Scene, Instance, Int, RefFloat, RefFloat, RefFloat)                                \
  X( 98,   GetColliderPoint2, Bool, Scene, Instance, Int, RefFloat, RefFloat, RefFloat)                                \
  X( 99,   GetColliderRadius, Float, Scene, Instance, Int)                                                             \
  X(100,   GetColliderBone, Int, Scene, Instance, Int)                                                                 \
  X(101,   SetColliderType, Bool, Scene, Instance, Int, Int)                                                           \
  X(102,   SetColliderPoint1, Bool, Scene, Instance, Int, Float, Float, Float)                                         \
  X(103,   SetColliderPoint2, Bool, Scene, Instance, Int, Float, Float, Float)                                         \
  X(104,   SetColliderRadius, Bool, Scene, Instance, Int, Float)                                                       \
  X(105,   SetColliderBone, Bool, Scene, Instance, Int, Int)                                                           \
  X(106,   AddCollider, Bool, Scene, Instance)                                                                         \
  X(107,   RemoveCollider, Bool, Scene, Instance, Int)                                                                 \
  X(108,   GetPolygonCount, Int, Scene, Instance)                                                                      \
  X(109,   GetVertexCount, Int, Scene, Instance)                                                                       \
  X(110,   GetNormalCount, Int, Scene, Instance)                                                                       \
  X(111,   GetObjectCount, Int, Scene, Instance)                                                                       \
  X(112,   GetObjectName, Bool, Scene, Instance, Int, RefString)                                                       \
  X(113,   GetObjectMaterial1, Int, Scene, Instance, Int)                                                              \
  X(114,   GetObjectMaterial2, Int, Scene, Instance, Int)                                                              \
  X(115,   GetObjectPolygonCount, Int, Scene, Instance, Int)                                                           \
  X(116,   IsObjectAlpha, Bool, Scene, Instance, Int)                                                                  \
  /* instance queries, light copies and debug lines */                                                                 \
  X(117,   GetTextureCount, Int, Scene, Instance)                                                                      \
  X(118,   GetModelInfoText, String, Scene, Instance)                                                                  \
  X(119,   GetMaterialInfoText, String, Scene, Instance)                                                               \
  X(120,   GetBoundingBox, Bool, Scene, Instance, RefFloat, RefFloat, RefFloat, RefFloat, RefFloat, RefFloat)          \
  X(121,   GetHeightAt, Bool, Scene, Instance, Float, Float, RefFloat)                                                 \
  X(122,   ClearDebugLines, Bool, Scene, Instance)                                                                     \
  X(123,   AddDebugLine, Bool, Scene, Instance, Float, Float, Float, Int, Float, Float, Float, Int)                    \
  X(124,   GetRadius, Float, Scene, Instance)                                                                          \
  X(125,   SetRadius, Bool, Scene, Instance, Float)                                                                    \
  X(126,   CopySceneLightToInstance, Bool, Scene, Instance)                                                            \
  X(127,   CopyInstanceLightToScene, Bool, Scene, Instance)                                                            \
  X(128,   SetFollowSceneRate, Bool, Scene, Instance, Bool)                                                            \
  X(129,   IsFollowSceneRate, Bool, Scene, Instance)                                                                   \
  X(130,   GetScriptFlag, Bool, Scene, Instance)                                                                       \
  X(131,   SetScriptFlag, Bool, Scene, Instance, Bool)                                                                 \
  X(132,   DrawSkeletonLines, Bool, Scene, Int, Int, Int, Int)                                                         \
  X(133,   DrawColliderLines, Bool, Scene, Int, Int, Int, Int)                                                         \
  X(134,   GetParticleFrameRange, Bool, Scene, Instance, RefInt, RefInt)                                               \
  /* camera, projection and post effect */                                                                             \
  X(135, SetCameraPos, Bool, Scene, Float, Float, Float)                                                               \
  X(136, SetCameraYaw, Bool, Scene, Float)                                                                             \
  X(137, SetCameraPitch, Bool, Scene, Float)                                                                           \
  X(138, GetCameraPos, Bool, Scene, RefFloat, RefFloat, RefFloat)                                                      \
  X(139, GetCameraYaw, Bool, Scene, RefFloat)                                                                          \
  X(140, GetCameraPitch, Bool, Scene, RefFloat)                                                                        \
  X(141, GetCameraAxisX, Bool, Scene, RefFloat, RefFloat, RefFloat)                                                    \
  X(142, GetCameraAxisY, Bool, Scene, RefFloat, RefFloat, RefFloat)                                                    \
  X(143, GetCameraAxisZ, Bool, Scene, RefFloat, RefFloat, RefFloat)                                                    \
  X(144, SetPostEffect, Bool, Scene, Bool)                                                                             \
  X(145, SetPostEffectValue1, Bool, Scene, Float)                                                                      \
  X(146, SetPostEffectValue2, Bool, Scene, Float)                                                                      \
  X(147, SetPostEffectValue3, Bool, Scene, Float)                                                                      \
  X(148, IsPostEffect, Bool, Scene, RefBool)                                                                           \
  X(149, GetPostEffectValue1, Bool, Scene, RefFloat)                                                                   \
  X(150, GetPostEffectValue2, Bool, Scene, RefFloat)                                                                   \
  X(151, GetPostEffectValue3, Bool, Scene, RefFloat)                                                                   \
  /* shadow and render settings; viewport and projection (183, 184); draw mode, light list, options */                 \
  X(152, SetShadowDirection, Bool, Scene, Float, Float, Float)                                                         \
  X(153, GetShadowDirection, Bool, Scene, RefFloat, RefFloat, RefFloat)                                                \
  X(154, SetShadowValueC, Bool, Scene, Float)                                                                          \
  X(155, GetShadowValueC, Float, Scene)                                                                                \
  X(156, GetShadowListA, Float, Scene, Int)                                                                            \
  X(157, GetShadowSplitCount, Int, Scene)                                                                              \
  X(158, GetShadowListB, Float, Scene, Int)                                                                            \
  X(159, SetShadowOption, Bool, Scene, Int)                                                                            \
  X(160, SetShadowDirection2, Bool, Scene, Float, Float, Float)                                                        \
  X(161, SetShadowBias, Bool, Scene, Float)                                                                            \
  X(162, SetShadowListA, Bool, Scene, Int, Float)                                                                      \
  X(163, SetShadowSplitCount, Bool, Scene, Int)                                                                        \
  X(164, SetShadowListB, Bool, Scene, Int, Float)                                                                      \
  X(165, SetShadowValueD, Bool, Scene, Float)                                                                          \
  X(166, GetShadowValueD, Float, Scene)                                                                                \
  X(167, SetRenderMode, Bool, Scene, Int)                                                                              \
  X(168, SetRenderValue1, Bool, Scene, Float)                                                                          \
  X(169, SetRenderValue2, Bool, Scene, Float)                                                                          \
  X(170, SetRenderColor, Bool, Scene, Float, Float, Float)                                                             \
  X(171, GetRenderMode, Int, Scene)                                                                                    \
  X(172, GetRenderValue1, Float, Scene)                                                                                \
  X(173, GetRenderValue2, Float, Scene)                                                                                \
  X(174, GetRenderColor, Void, Scene, RefFloat, RefFloat, RefFloat)                                                    \
  X(175, SetRenderValue3, Bool, Scene, Float)                                                                          \
  X(176, GetRenderValue3, Float, Scene)                                                                                \
  X(177, SetRenderValue4, Bool, Scene, Float)                                                                          \
  X(178, GetRenderValue4, Float, Scene)                                                                                \
  X(179, SetRenderValue5, Bool, Scene, Float)                                                                          \
  X(180, GetRenderValue5, Float, Scene)                                                                                \
  X(181, SetRenderVector, Bool, Scene, Float, Float, Float)                                                            \
  X(182, GetRenderVector, Bool, Scene, RefFloat, RefFloat, RefFloat)                                                   \
  X(183, SetViewport, Bool, Scene, Int, Int, Int, Int)                                                                 \
  X(184, SetProjection, Bool, Scene, Float, Float, Float, Float, Float)                                                \
  X(185, SetDrawMode, Bool, Scene, Int)                                                                                \
  X(186, GetDrawMode, Int, Scene)                                                                                      \
  X(187, SetLightListEntry, Bool, Scene, Int, Int)                                                                     \
  X(188, GetLightListEntry, Int, Scene, Int)                                                                           \
  X(189, SetShadowMode, Bool, Scene, Int)                                                                              \
  X(190, SetLightOption1, Bool, Scene, Int)                                                                            \
  X(191, SetLightOption4, Bool, Scene, Int)                                                                            \
  X(192, SetLightOption5, Bool, Scene, Int)                                                                            \
  X(193, SetLightOption6, Bool, Scene, Int)                                                                            \
  X(194, SetLightOption7, Bool, Scene, Int)                                                                            \
  X(195, SetLightOption8, Bool, Scene, Int)                                                                            \
  X(196, SetRenderOptionA, Bool, Scene, Int)                                                                           \
  X(197, GetShadowMode, Int, Scene)                                                                                    \
  X(198, GetLightOption1, Int, Scene)                                                                                  \
  X(199, GetLightOption4, Int, Scene)                                                                                  \
  X(200, GetLightOption5, Int, Scene)                                                                                  \
  X(201, GetLightOption6, Int, Scene)                                                                                  \
  X(202, GetLightOption7, Int, Scene)                                                                                  \
  X(203, GetLightOption8, Int, Scene)                                                                                  \
  X(204, GetRenderOptionA, Int, Scene)                                                                                 \
  X(205, SetRenderSwitch, Bool, Scene, Int, Int)                                                                       \
  X(206, GetRenderSwitch, Int, Scene, Int)                                                                             \
  X(207, GetRenderOptionB, Int, Scene)                                                                                 \
  X(208, GetRenderOptionC, Int, Scene)                                                                                 \
  X(209, SetRenderOptionB, Bool, Scene, Int)                                                                           \
  X(210, SetRenderOptionC, Bool, Scene, Int)                                                                           \
  X(211, GetLightOption2, Int, Scene)                                                                                  \
  X(212, SetLightOption2, Bool, Scene, Int)                                                                            \
  X(213, GetLightOption3, Int, Scene)                                                                                  \
  X(214, SetLightOption3, Bool, Scene, Int)                                                                            \
  X(215, GetRenderTable, Float, Scene, Int)                                                                            \
  X(216, SetRenderTable, Bool, Scene, Int, Float)                                                                      \
  /* collision, picking and routes */                                                                                  \
  X(217, PickInstance, Bool, Scene, Instance, Int, Int, RefFloat, RefFloat, RefFloat)                                  \
  X(218, GetCollisionHeight, Bool, Scene, Float, Float, RefFloat)                                                      \
  X(219, MoveWithCollision, Bool, Scene, Float, Float, Float, Float,                                                   \
      Float, Float, Float, RefFloat, RefFloat, RefFloat)                                                               \
  X(220, PickCollision, Bool, Scene, Int, Int, RefFloat, RefFloat, RefFloat)                                           \
  X(221, FindRoute, Bool, Scene, Float, Float, Float, Float, Float, Float)                                             \
  X(222, GetRoutePoints, Bool, Scene, FloatArray, FloatArray, FloatArray)                                              \
  X(223, GetSmoothedRoutePoints, Bool, Scene, FloatArray, FloatArray, FloatArray)                                      \
  X(224, WorldToScreen, Bool, Scene, Float, Float, Float, RefInt, RefInt)                                              \
  /* scene state, light parameters and frame capture */                                                                \
  X(225, IsSceneBusy, Bool, Scene)                                                                                     \
  X(226, ResetLightParams, Bool, Scene)                                                                                \
  X(227, SetLightParam, Bool, Scene, Int, Float)                                                                       \
  X(228, GetLightParam, Float, Scene, Int)                                                                             \
  X(229, SetBackgroundLoading, Bool, Scene, Bool)                                                                      \
  X(230, IsBackgroundLoading, Bool, Scene)                                                                             \
  X(231, ClearResourceCaches, Bool, Scene)                                                                             \
  X(232, SuspendScene, Bool, Scene)                                                                                    \
  X(233, IsSceneSuspended, Bool, Scene)                                                                                \
  X(234, ResumeScene, Bool, Scene)                                                                                     \
  X(235, GetFrameHistogram, Bool, Scene, IntArray)                                                                     \
  X(236, GetInstanceSlotCount, Int, Scene)                                                                             \
  /* screen rays, particle emitters, definitions and export */                                                         \
  X(237, GetScreenRay, Bool, Scene, Int, Int, RefFloat, RefFloat, RefFloat, RefFloat, RefFloat, RefFloat)              \
  X(238, ReloadParticleEffectText, Bool, Scene, Instance, String)                                                      \
  X(239, GetEmitterPosition, Bool, Scene, Instance, Int, RefFloat, RefFloat, RefFloat)                                 \
  X(240, GetEmitterFrameRange, Bool, Scene, Instance, Int, RefInt, RefInt)                                             \
  X(241, SetEmitterSwitch, Bool, Scene, Instance, Int, Int, Bool)                                                      \
  X(242, SetEmitterOptionA, Bool, Scene, Instance, Int, Bool)                                                          \
  X(243, SetEmitterOptionB, Bool, Scene, Instance, Int, Bool)                                                          \
  X(244, EvaluateCurve, Float, Float, Float, Float, Float, Float)                                                      \
  X(245, ApplyModelDefinitionText, Bool, String, String)                                                               \
  X(246, ApplyMotionDefinitionText, Bool, String, String, String)                                                      \
  X(247, ExportFBX, String, Scene, Instance)                                                                           \
  /* end of the listing */
// clang-format on

namespace sealengine {
// The number of functions; a number outside 0 .. count - 1 answers none.
inline constexpr int kSealEngineFunctionCount = 248;
}  // namespace sealengine

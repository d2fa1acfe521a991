// The "SealEngine" library's functions: one row per function number, in the
// order a compiled program declares them (the program binds by position).
//
//   X(number, marker, Name, result kind, argument kinds...)
//
// Kinds and the values a body receives for them: sealenginelibraryargs.h.
// The marker is WAITING for a row whose family is not written yet and BUILT
// for a row whose body script::Name exists (sealenginelibraryrow.h).  What a
// row does is written with its body.
//
// Conventions every family keeps: Scene is a scene number S, the position
// of a 3D-layer plug-in in the application's plug-in table; Instance is an
// instance number I, a position in that scene's instance table (both found
// through sealenginelibraryscenes.h).  A bad S or I changes nothing and
// answers the row's failure value (SealFailureInt, SealFailureFloat; false,
// "", an empty array, no value) without writing any reference.  Angles are
// degrees, colours floats 0 to 1 (the debug-line colours 32-bit ints),
// frames float frame numbers.
#pragma once

// clang-format off
#define TAZRE_SEALENGINE_FUNCTIONS(X)                                                                                  \
  /* scenes, resources and instance lifecycle */                                                                       \
  X(  0, BUILT, GetSceneCount, Int)                                                                                    \
  X(  1, BUILT, ExistsScene, Bool, Scene)                                                                              \
  X(  2, BUILT, ExistsResourceFile, Bool, String, Int)                                                                 \
  X(  3, BUILT, HasMotionFiles, Bool, String)                                                                          \
  X(  4, BUILT, GetMotionFileList, StringArray, String)                                                                \
  X(  5, BUILT, ReloadDefinitions, Void)                                                                               \
  X(  6, BUILT, SetUpdateRate, Void, Int)                                                                              \
  X(  7, BUILT, CreateInstance, Int, Scene)                                                                            \
  X(  8, BUILT, DeleteInstance, Bool, Scene, Instance)                                                                 \
  X(  9, BUILT, LoadInstances, Bool, Scene, IntArray, StringArray)                                                     \
  X( 10, BUILT, LoadInstance, Bool, Scene, Instance, String)                                                           \
  X( 11, BUILT, SaveLightParamFile, Bool, Scene, Instance, String)                                                     \
  X( 12, BUILT, IsInstanceLoading, Bool, Scene, Instance)                                                              \
  X( 13, BUILT, CreatePolygonModel, Bool, Scene, Instance, FloatArray, FloatArray, FloatArray,                         \
      IntArray, IntArray, IntArray, Bool)                                                                              \
  X( 14, BUILT, ExistsInstanceResourceFile, Bool, Scene, Instance, String)                                             \
  X( 15, BUILT, GetInstanceName, Bool, Scene, Instance, RefString)                                                     \
  X( 16, BUILT, SetInstanceKind, Bool, Scene, Instance, Int)                                                           \
  /* instance placement and appearance */                                                                              \
  X( 17, BUILT, SetPos, Bool, Scene, Instance, Float, Float, Float)                                                    \
  X( 18, BUILT, GetPos, Bool, Scene, Instance, RefFloat, RefFloat, RefFloat)                                           \
  X( 19, BUILT, SetRotateY, Bool, Scene, Instance, Float)                                                              \
  X( 20, BUILT, SetRotateX, Bool, Scene, Instance, Float)                                                              \
  X( 21, BUILT, SetRotateZ, Bool, Scene, Instance, Float)                                                              \
  X( 22, BUILT, GetRotateY, Bool, Scene, Instance, RefFloat)                                                           \
  X( 23, BUILT, GetRotateX, Bool, Scene, Instance, RefFloat)                                                           \
  X( 24, BUILT, GetRotateZ, Bool, Scene, Instance, RefFloat)                                                           \
  X( 25, BUILT, GetScaleX, Float, Scene, Instance)                                                                     \
  X( 26, BUILT, GetScaleY, Float, Scene, Instance)                                                                     \
  X( 27, BUILT, GetScaleZ, Float, Scene, Instance)                                                                     \
  X( 28, BUILT, SetScaleX, Bool, Scene, Instance, Float)                                                               \
  X( 29, BUILT, SetScaleY, Bool, Scene, Instance, Float)                                                               \
  X( 30, BUILT, SetScaleZ, Bool, Scene, Instance, Float)                                                               \
  X( 31, BUILT, SetCornerPos, Bool, Scene, Instance, Int, Float, Float, Float)                                         \
  X( 32, BUILT, SetCornerUV, Bool, Scene, Instance, Int, Float, Float)                                                 \
  X( 33, BUILT, SetMulColor, Bool, Scene, Instance, Float, Float, Float)                                               \
  X( 34, BUILT, GetMulColor, Bool, Scene, Instance, RefFloat, RefFloat, RefFloat)                                      \
  X( 35, BUILT, SetAddColor, Bool, Scene, Instance, Float, Float, Float)                                               \
  X( 36, BUILT, GetAddColor, Bool, Scene, Instance, RefFloat, RefFloat, RefFloat)                                      \
  X( 37, BUILT, SetAlpha, Bool, Scene, Instance, Float)                                                                \
  X( 38, BUILT, GetAlpha, Bool, Scene, Instance, RefFloat)                                                             \
  X( 39, BUILT, SetMaterialFactor, Bool, Scene, Instance, Float)                                                       \
  X( 40, BUILT, GetMaterialFactor, Bool, Scene, Instance, RefFloat)                                                    \
  X( 41, BUILT, SetShow, Bool, Scene, Instance, Bool)                                                                  \
  X( 42, BUILT, SetDrawFlagA, Bool, Scene, Instance, Bool)                                                             \
  X( 43, BUILT, SetDrawFlagB, Bool, Scene, Instance, Bool)                                                             \
  X( 44, BUILT, IsShow, Bool, Scene, Instance)                                                                         \
  X( 45, BUILT, GetDrawFlagA, Bool, Scene, Instance)                                                                   \
  X( 46, BUILT, GetDrawFlagB, Bool, Scene, Instance)                                                                   \
  X( 47, BUILT, SetDrawSwitch, Bool, Scene, Instance, Int, Int)                                                        \
  X( 48, BUILT, GetDrawSwitch, Bool, Scene, Instance, Int, RefInt)                                                     \
  /* motion playback (49-66, 74, 75); bones, physics settings and model data */                                        \
  X( 49, BUILT, LoadMotion, Bool, Scene, Instance, String)                                                             \
  X( 50, BUILT, ExistsMotionFile, Bool, Scene, Instance, String)                                                       \
  X( 51, BUILT, GetMotionState, Int, Scene, Instance)                                                                  \
  X( 52, BUILT, GetMotionFrame, Float, Scene, Instance)                                                                \
  X( 53, BUILT, SetMotionState, Bool, Scene, Instance, Int)                                                            \
  X( 54, BUILT, SetMotionFrame, Bool, Scene, Instance, Float)                                                          \
  X( 55, BUILT, SetMotionFrameRange, Bool, Scene, Instance, Float, Float)                                              \
  X( 56, BUILT, SetMotionLoopRange, Bool, Scene, Instance, Float, Float)                                               \
  X( 57, BUILT, LoadNextMotion, Bool, Scene, Instance, String)                                                         \
  X( 58, BUILT, SetNextMotionState, Bool, Scene, Instance, Int)                                                        \
  X( 59, BUILT, SetNextMotionFrame, Bool, Scene, Instance, Float)                                                      \
  X( 60, BUILT, SetNextMotionFrameRange, Bool, Scene, Instance, Float, Float)                                          \
  X( 61, BUILT, SetNextMotionLoopRange, Bool, Scene, Instance, Float, Float)                                           \
  X( 62, BUILT, SetMotionBlendRate, Bool, Scene, Instance, Float)                                                      \
  X( 63, BUILT, SetMotionBlend, Bool, Scene, Instance, Bool)                                                           \
  X( 64, BUILT, IsMotionBlend, Bool, Scene, Instance)                                                                  \
  X( 65, BUILT, SwapMotions, Bool, Scene, Instance)                                                                    \
  X( 66, BUILT, ClearNextMotion, Bool, Scene, Instance)                                                                \
  X( 67, BUILT,   GetMaterialCount, Int, Scene, Instance)                                                              \
  X( 68, BUILT,   GetMaterialName, Bool, Scene, Instance, Int, RefString)                                              \
  X( 69, BUILT,   NoOpFloat, Float, Scene, Instance, Int, Int)                                                         \
  X( 70, BUILT,   NoOpBoolA, Bool, Scene, Instance, Int, Int, Float)                                                   \
  X( 71, BUILT,   NoOpBoolB, Bool, Scene, Instance)                                                                    \
  X( 72, BUILT,   SetLink, Bool, Scene, Instance, Int, Int)                                                            \
  X( 73, BUILT,   GetLink, Int, Scene, Instance, Int)                                                                  \
  X( 74, BUILT, GetMotionFPS, Float, Scene, Instance)                                                                  \
  X( 75, BUILT, SetMotionFPS, Bool, Scene, Instance, Float)                                                            \
  X( 76, BUILT,   GetBoneCount, Int, Scene, Instance)                                                                  \
  X( 77, BUILT,   GetBoneName, Bool, Scene, Instance, Int, RefString)                                                  \
  X( 78, BUILT,   GetBoneParent, Bool, Scene, Instance, Int, RefInt)                                                   \
  X( 79, BUILT,   FindMotionTrack, Int, Scene, Instance, String)                                                       \
  X( 80, BUILT,   TransformBonePoint, Bool, Scene, Instance, Int, Float, Float, Float, RefFloat, RefFloat, RefFloat)   \
  X( 81, BUILT,   SaveBoneFile, Bool, Scene, Instance)                                                                 \
  X( 82, BUILT,   IsBonePhysics, Bool, Scene, Instance, Int)                                                           \
  X( 83, BUILT,   SetBonePhysics, Bool, Scene, Instance, Int, Bool)                                                    \
  X( 84, BUILT,   GetBoneRotation, Bool, Scene, Instance, Int, RefFloat, RefFloat, RefFloat)                           \
  X( 85, BUILT,   GetBoneAngleMin, Bool, Scene, Instance, Int, RefFloat, RefFloat, RefFloat)                           \
  X( 86, BUILT,   GetBoneAngleMax, Bool, Scene, Instance, Int, RefFloat, RefFloat, RefFloat)                           \
  X( 87, BUILT,   SetBoneAngleMin, Bool, Scene, Instance, Int, Float, Float, Float)                                    \
  X( 88, BUILT,   SetBoneAngleMax, Bool, Scene, Instance, Int, Float, Float, Float)                                    \
  X( 89, BUILT,   SetBoneMass, Bool, Scene, Instance, Int, Float)                                                      \
  X( 90, BUILT,   SetBoneDamping, Bool, Scene, Instance, Int, Float)                                                   \
  X( 91, BUILT,   SetBoneCollisionVelocityScale, Bool, Scene, Instance, Int, Float)                                    \
  X( 92, BUILT,   GetBoneMass, Float, Scene, Instance, Int)                                                            \
  X( 93, BUILT,   GetBoneDamping, Float, Scene, Instance, Int)                                                         \
  X( 94, BUILT,   GetBoneCollisionVelocityScale, Float, Scene, Instance, Int)                                          \
  X( 95, BUILT,   GetColliderCount, Int, Scene, Instance)                                                              \
  X( 96, BUILT,   GetColliderType, Int, Scene, Instance, Int)                                                          \
  X( 97, BUILT,   GetColliderPoint1, Bool, Scene, Instance, Int, RefFloat, RefFloat, RefFloat)                         \
  X( 98, BUILT,   GetColliderPoint2, Bool, Scene, Instance, Int, RefFloat, RefFloat, RefFloat)                         \
  X( 99, BUILT,   GetColliderRadius, Float, Scene, Instance, Int)                                                      \
  X(100, BUILT,   GetColliderBone, Int, Scene, Instance, Int)                                                          \
  X(101, BUILT,   SetColliderType, Bool, Scene, Instance, Int, Int)                                                    \
  X(102, BUILT,   SetColliderPoint1, Bool, Scene, Instance, Int, Float, Float, Float)                                  \
  X(103, BUILT,   SetColliderPoint2, Bool, Scene, Instance, Int, Float, Float, Float)                                  \
  X(104, BUILT,   SetColliderRadius, Bool, Scene, Instance, Int, Float)                                                \
  X(105, BUILT,   SetColliderBone, Bool, Scene, Instance, Int, Int)                                                    \
  X(106, BUILT,   AddCollider, Bool, Scene, Instance)                                                                  \
  X(107, BUILT,   RemoveCollider, Bool, Scene, Instance, Int)                                                          \
  X(108, BUILT,   GetPolygonCount, Int, Scene, Instance)                                                               \
  X(109, BUILT,   GetVertexCount, Int, Scene, Instance)                                                                \
  X(110, BUILT,   GetNormalCount, Int, Scene, Instance)                                                                \
  X(111, BUILT,   GetObjectCount, Int, Scene, Instance)                                                                \
  X(112, BUILT,   GetObjectName, Bool, Scene, Instance, Int, RefString)                                                \
  X(113, BUILT,   GetObjectMaterial1, Int, Scene, Instance, Int)                                                       \
  X(114, BUILT,   GetObjectMaterial2, Int, Scene, Instance, Int)                                                       \
  X(115, BUILT,   GetObjectPolygonCount, Int, Scene, Instance, Int)                                                    \
  X(116, BUILT,   IsObjectAlpha, Bool, Scene, Instance, Int)                                                           \
  /* instance queries, light copies and debug lines */                                                                 \
  X(117, BUILT,   GetTextureCount, Int, Scene, Instance)                                                               \
  X(118, BUILT,   GetModelInfoText, String, Scene, Instance)                                                           \
  X(119, BUILT,   GetMaterialInfoText, String, Scene, Instance)                                                        \
  X(120, BUILT,   GetBoundingBox, Bool, Scene, Instance, RefFloat, RefFloat, RefFloat, RefFloat, RefFloat, RefFloat)   \
  X(121, BUILT,   GetHeightAt, Bool, Scene, Instance, Float, Float, RefFloat)                                          \
  X(122, BUILT,   ClearDebugLines, Bool, Scene, Instance)                                                              \
  X(123, BUILT,   AddDebugLine, Bool, Scene, Instance, Float, Float, Float, Int, Float, Float, Float, Int)             \
  X(124, BUILT,   GetRadius, Float, Scene, Instance)                                                                   \
  X(125, BUILT,   SetRadius, Bool, Scene, Instance, Float)                                                             \
  X(126, BUILT,   CopySceneLightToInstance, Bool, Scene, Instance)                                                     \
  X(127, BUILT,   CopyInstanceLightToScene, Bool, Scene, Instance)                                                     \
  X(128, BUILT,   SetFollowSceneRate, Bool, Scene, Instance, Bool)                                                     \
  X(129, BUILT,   IsFollowSceneRate, Bool, Scene, Instance)                                                            \
  X(130, BUILT,   GetScriptFlag, Bool, Scene, Instance)                                                                \
  X(131, BUILT,   SetScriptFlag, Bool, Scene, Instance, Bool)                                                          \
  X(132, BUILT,   DrawSkeletonLines, Bool, Scene, Int, Int, Int, Int)                                                  \
  X(133, BUILT,   DrawColliderLines, Bool, Scene, Int, Int, Int, Int)                                                  \
  X(134, BUILT,   GetParticleFrameRange, Bool, Scene, Instance, RefInt, RefInt)                                        \
  /* camera, projection and post effect */                                                                             \
  X(135, BUILT, SetCameraPos, Bool, Scene, Float, Float, Float)                                                       \
  X(136, BUILT, SetCameraYaw, Bool, Scene, Float)                                                                     \
  X(137, BUILT, SetCameraPitch, Bool, Scene, Float)                                                                   \
  X(138, BUILT, GetCameraPos, Bool, Scene, RefFloat, RefFloat, RefFloat)                                              \
  X(139, BUILT, GetCameraYaw, Bool, Scene, RefFloat)                                                                  \
  X(140, BUILT, GetCameraPitch, Bool, Scene, RefFloat)                                                                \
  X(141, BUILT, GetCameraAxisX, Bool, Scene, RefFloat, RefFloat, RefFloat)                                            \
  X(142, BUILT, GetCameraAxisY, Bool, Scene, RefFloat, RefFloat, RefFloat)                                            \
  X(143, BUILT, GetCameraAxisZ, Bool, Scene, RefFloat, RefFloat, RefFloat)                                            \
  X(144, BUILT, SetPostEffect, Bool, Scene, Bool)                                                                     \
  X(145, BUILT, SetPostEffectValue1, Bool, Scene, Float)                                                              \
  X(146, BUILT, SetPostEffectValue2, Bool, Scene, Float)                                                              \
  X(147, BUILT, SetPostEffectValue3, Bool, Scene, Float)                                                              \
  X(148, BUILT, IsPostEffect, Bool, Scene, RefBool)                                                                   \
  X(149, BUILT, GetPostEffectValue1, Bool, Scene, RefFloat)                                                           \
  X(150, BUILT, GetPostEffectValue2, Bool, Scene, RefFloat)                                                           \
  X(151, BUILT, GetPostEffectValue3, Bool, Scene, RefFloat)                                                           \
  /* shadow and render settings; viewport and projection (183, 184); draw mode, light list, options */                 \
  X(152, BUILT, SetShadowDirection, Bool, Scene, Float, Float, Float)                                                 \
  X(153, BUILT, GetShadowDirection, Bool, Scene, RefFloat, RefFloat, RefFloat)                                        \
  X(154, BUILT, SetShadowValueC, Bool, Scene, Float)                                                                  \
  X(155, BUILT, GetShadowValueC, Float, Scene)                                                                        \
  X(156, BUILT, GetShadowListA, Float, Scene, Int)                                                                    \
  X(157, BUILT, GetShadowSplitCount, Int, Scene)                                                                      \
  X(158, BUILT, GetShadowListB, Float, Scene, Int)                                                                    \
  X(159, BUILT, SetShadowOption, Bool, Scene, Int)                                                                    \
  X(160, BUILT, SetShadowDirection2, Bool, Scene, Float, Float, Float)                                                \
  X(161, BUILT, SetShadowBias, Bool, Scene, Float)                                                                    \
  X(162, BUILT, SetShadowListA, Bool, Scene, Int, Float)                                                              \
  X(163, BUILT, SetShadowSplitCount, Bool, Scene, Int)                                                                \
  X(164, BUILT, SetShadowListB, Bool, Scene, Int, Float)                                                              \
  X(165, BUILT, SetShadowValueD, Bool, Scene, Float)                                                                  \
  X(166, BUILT, GetShadowValueD, Float, Scene)                                                                        \
  X(167, BUILT, SetRenderMode, Bool, Scene, Int)                                                                      \
  X(168, BUILT, SetRenderValue1, Bool, Scene, Float)                                                                  \
  X(169, BUILT, SetRenderValue2, Bool, Scene, Float)                                                                  \
  X(170, BUILT, SetRenderColor, Bool, Scene, Float, Float, Float)                                                     \
  X(171, BUILT, GetRenderMode, Int, Scene)                                                                            \
  X(172, BUILT, GetRenderValue1, Float, Scene)                                                                        \
  X(173, BUILT, GetRenderValue2, Float, Scene)                                                                        \
  X(174, BUILT, GetRenderColor, Void, Scene, RefFloat, RefFloat, RefFloat)                                            \
  X(175, BUILT, SetRenderValue3, Bool, Scene, Float)                                                                  \
  X(176, BUILT, GetRenderValue3, Float, Scene)                                                                        \
  X(177, BUILT, SetRenderValue4, Bool, Scene, Float)                                                                  \
  X(178, BUILT, GetRenderValue4, Float, Scene)                                                                        \
  X(179, BUILT, SetRenderValue5, Bool, Scene, Float)                                                                  \
  X(180, BUILT, GetRenderValue5, Float, Scene)                                                                        \
  X(181, BUILT, SetRenderVector, Bool, Scene, Float, Float, Float)                                                    \
  X(182, BUILT, GetRenderVector, Bool, Scene, RefFloat, RefFloat, RefFloat)                                           \
  X(183, BUILT, SetViewport, Bool, Scene, Int, Int, Int, Int)                                                         \
  X(184, BUILT, SetProjection, Bool, Scene, Float, Float, Float, Float, Float)                                        \
  X(185, BUILT, SetDrawMode, Bool, Scene, Int)                                                                         \
  X(186, BUILT, GetDrawMode, Int, Scene)                                                                              \
  X(187, BUILT, SetLightListEntry, Bool, Scene, Int, Int)                                                             \
  X(188, BUILT, GetLightListEntry, Int, Scene, Int)                                                                   \
  X(189, BUILT, SetShadowMode, Bool, Scene, Int)                                                                      \
  X(190, BUILT, SetLightOption1, Bool, Scene, Int)                                                                    \
  X(191, BUILT, SetLightOption4, Bool, Scene, Int)                                                                    \
  X(192, BUILT, SetLightOption5, Bool, Scene, Int)                                                                    \
  X(193, BUILT, SetLightOption6, Bool, Scene, Int)                                                                    \
  X(194, BUILT, SetLightOption7, Bool, Scene, Int)                                                                    \
  X(195, BUILT, SetLightOption8, Bool, Scene, Int)                                                                    \
  X(196, BUILT, SetRenderOptionA, Bool, Scene, Int)                                                                   \
  X(197, BUILT, GetShadowMode, Int, Scene)                                                                            \
  X(198, BUILT, GetLightOption1, Int, Scene)                                                                          \
  X(199, BUILT, GetLightOption4, Int, Scene)                                                                          \
  X(200, BUILT, GetLightOption5, Int, Scene)                                                                          \
  X(201, BUILT, GetLightOption6, Int, Scene)                                                                          \
  X(202, BUILT, GetLightOption7, Int, Scene)                                                                          \
  X(203, BUILT, GetLightOption8, Int, Scene)                                                                          \
  X(204, BUILT, GetRenderOptionA, Int, Scene)                                                                         \
  X(205, BUILT, SetRenderSwitch, Bool, Scene, Int, Int)                                                               \
  X(206, BUILT, GetRenderSwitch, Int, Scene, Int)                                                                     \
  X(207, BUILT, GetRenderOptionB, Int, Scene)                                                                         \
  X(208, BUILT, GetRenderOptionC, Int, Scene)                                                                         \
  X(209, BUILT, SetRenderOptionB, Bool, Scene, Int)                                                                   \
  X(210, BUILT, SetRenderOptionC, Bool, Scene, Int)                                                                   \
  X(211, BUILT, GetLightOption2, Int, Scene)                                                                          \
  X(212, BUILT, SetLightOption2, Bool, Scene, Int)                                                                    \
  X(213, BUILT, GetLightOption3, Int, Scene)                                                                          \
  X(214, BUILT, SetLightOption3, Bool, Scene, Int)                                                                    \
  X(215, BUILT, GetRenderTable, Float, Scene, Int)                                                                    \
  X(216, BUILT, SetRenderTable, Bool, Scene, Int, Float)                                                              \
  /* collision, picking and routes */                                                                                  \
  X(217, BUILT, PickInstance, Bool, Scene, Instance, Int, Int, RefFloat, RefFloat, RefFloat)                           \
  X(218, BUILT, GetCollisionHeight, Bool, Scene, Float, Float, RefFloat)                                               \
  X(219, BUILT, MoveWithCollision, Bool, Scene, Float, Float, Float, Float,                                            \
      Float, Float, Float, RefFloat, RefFloat, RefFloat)                                                               \
  X(220, BUILT, PickCollision, Bool, Scene, Int, Int, RefFloat, RefFloat, RefFloat)                                    \
  X(221, BUILT, FindRoute, Bool, Scene, Float, Float, Float, Float, Float, Float)                                      \
  X(222, BUILT, GetRoutePoints, Bool, Scene, FloatArray, FloatArray, FloatArray)                                       \
  X(223, BUILT, GetSmoothedRoutePoints, Bool, Scene, FloatArray, FloatArray, FloatArray)                               \
  X(224, BUILT, WorldToScreen, Bool, Scene, Float, Float, Float, RefInt, RefInt)                                       \
  /* scene state, light parameters and frame capture */                                                                \
  X(225, BUILT, IsSceneBusy, Bool, Scene)                                                                              \
  X(226, BUILT, ResetLightParams, Bool, Scene)                                                                         \
  X(227, BUILT, SetLightParam, Bool, Scene, Int, Float)                                                                \
  X(228, BUILT, GetLightParam, Float, Scene, Int)                                                                      \
  X(229, BUILT, SetBackgroundLoading, Bool, Scene, Bool)                                                               \
  X(230, BUILT, IsBackgroundLoading, Bool, Scene)                                                                      \
  X(231, BUILT, ClearResourceCaches, Bool, Scene)                                                                      \
  X(232, BUILT, SuspendScene, Bool, Scene)                                                                             \
  X(233, BUILT, IsSceneSuspended, Bool, Scene)                                                                         \
  X(234, BUILT, ResumeScene, Bool, Scene)                                                                              \
  X(235, BUILT, GetFrameHistogram, Bool, Scene, IntArray)                                                              \
  X(236, BUILT, GetInstanceSlotCount, Int, Scene)                                                                      \
  /* screen rays, particle emitters, definitions and export */                                                         \
  X(237, BUILT, GetScreenRay, Bool, Scene, Int, Int, RefFloat, RefFloat, RefFloat, RefFloat, RefFloat, RefFloat)       \
  X(238, BUILT, ReloadParticleEffectText, Bool, Scene, Instance, String)                                               \
  X(239, BUILT, GetEmitterPosition, Bool, Scene, Instance, Int, RefFloat, RefFloat, RefFloat)                          \
  X(240, BUILT, GetEmitterFrameRange, Bool, Scene, Instance, Int, RefInt, RefInt)                                      \
  X(241, BUILT, SetEmitterSwitch, Bool, Scene, Instance, Int, Int, Bool)                                               \
  X(242, BUILT, SetEmitterOptionA, Bool, Scene, Instance, Int, Bool)                                                   \
  X(243, BUILT, SetEmitterOptionB, Bool, Scene, Instance, Int, Bool)                                                   \
  X(244, BUILT, EvaluateCurve, Float, Float, Float, Float, Float, Float)                                               \
  X(245, BUILT, ApplyModelDefinitionText, Bool, String, String)                                                        \
  X(246, BUILT, ApplyMotionDefinitionText, Bool, String, String, String)                                               \
  X(247, BUILT, ExportFBX, String, Scene, Instance)                                                                    \
  /* end of the listing */
// clang-format on

namespace sealengine {
// The number of functions; a number outside 0 .. count - 1 answers none.
inline constexpr int kSealEngineFunctionCount = 248;
}  // namespace sealengine

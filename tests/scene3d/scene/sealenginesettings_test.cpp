// The "SealEngine" camera, post effect, viewport, projection, shadow and
// render settings, light list and render options, called through the
// library's dispatcher on a scene of a stand-in application: defaults,
// stores, the angle wrap (huge and non-finite angles included), the
// projection's size conversion, bounds of the lists and what a missing
// scene answers.
#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "scene3d/scene/scene.h"
#include "scene3d/scene/sealenginelibrary.h"
#include "tests/scene3d/scene/sealenginecall.h"

namespace sealengine {
namespace {

using namespace sealenginetest;

// Non-finite inputs for the angle and projection tests, which check that the library ignores them
// or saturates them rather than storing them.
constexpr float kSettingsInf = std::numeric_limits<float>::infinity();
constexpr float kSettingsNaN = std::numeric_limits<float>::quiet_NaN();

// Scene 0 is a real scene; slot 1 is empty.
class SealEngineSettings : public ::testing::Test {
protected:
  // m_installed is declared after m_app, so the scope gets a fully built directory. Slot 0 is a
  // live entry holding the scene and its instance list; slot 1 is value-initialised, so lookups of
  // scene 1 find no scene.
  SealEngineSettings() : m_installed(&m_app) { m_app.slots = {{true, &m_scene.GetInstances(), &m_scene}, {}}; }

  // Calls function `index` with the scene number and then `tail`'s arguments.
  qeb43vm::CHLLValue Call(int index, int32_t scene, const std::function<void(hllharness::CArgBuilder&)>& tail = {}) {
    // The scene number always goes first, then whatever the tail appends; with an empty tail only
    // the scene number is passed.
    hllharness::CArgBuilder args = h.Args();
    args.Int(scene);
    if (tail)
      tail(args);
    std::vector<qeb43vm::CHLLArg> built = args.Build();
    return h.Call(&SealEngineDispatcher, index, built);
  }
  bool CallBool(int index, int32_t scene, const std::function<void(hllharness::CArgBuilder&)>& tail = {}) {
    // Any nonzero result counts as true.
    return Call(index, scene, tail).GetValue() != 0;
  }
  float CallFloat(int index, int32_t scene, const std::function<void(hllharness::CArgBuilder&)>& tail = {}) {
    return Call(index, scene, tail).GetFloatValue();
  }
  int32_t CallInt(int index, int32_t scene, const std::function<void(hllharness::CArgBuilder&)>& tail = {}) {
    return Call(index, scene, tail).GetValue();
  }
  // A getter writing three floats: its result and the three values (the
  // variables start at -7).
  std::vector<float> Three(int index, int32_t scene, bool* result = nullptr) {
    // Starting at -7 lets the missing-scene test tell an untouched reference from one a getter
    // overwrote with zero.
    const SSlot x = h.NewFloatVariable(-7.0f), y = h.NewFloatVariable(-7.0f), z = h.NewFloatVariable(-7.0f);
    const bool answer = CallBool(index, scene, [&](hllharness::CArgBuilder& a) {
      a.Ref(qeb43vm::kTypeRefFloat, x).Ref(qeb43vm::kTypeRefFloat, y).Ref(qeb43vm::kTypeRefFloat, z);
    });
    // The getter's own result is optional; most callers look only at the three written values.
    if (result)
      *result = answer;
    return {SlotFloat(h, x), SlotFloat(h, y), SlotFloat(h, z)};
  }
  float One(int index, int32_t scene) {
    // The getter's bool answer is dropped, so a failed call shows up as the unchanged -7.
    const SSlot v = h.NewFloatVariable(-7.0f);
    CallBool(index, scene, [&](hllharness::CArgBuilder& a) { a.Ref(qeb43vm::kTypeRefFloat, v); });
    return SlotFloat(h, v);
  }
  static std::function<void(hllharness::CArgBuilder&)> Floats(std::vector<float> values) {
    // The vector is captured by value, so the returned builder stays valid after the caller's
    // temporary list is gone.
    return [values](hllharness::CArgBuilder& a) {
      for (float v : values)
        a.Float(v);
    };
  }
  static std::function<void(hllharness::CArgBuilder&)> Ints(std::vector<int32_t> values) {
    return [values](hllharness::CArgBuilder& a) {
      for (int32_t v : values)
        a.Int(v);
    };
  }

  CHLLHarness h;
  CScene m_scene{nullptr, nullptr, nullptr, nullptr, nullptr};
  CFakeSealScenes m_app;
  CSealEngineScenesScope m_installed;
};

TEST_F(SealEngineSettings, ANewSceneAnswersItsDefaults) {
  EXPECT_EQ(Three(138, 0), (std::vector<float>{0, 0, 0}));
  EXPECT_EQ(One(139, 0), 0.0f);
  EXPECT_EQ(One(140, 0), 0.0f);
  // Function 158 reads shadow split 1; the default splits are {0, 0.965, 0.975, 1}, as the bounds
  // test shows.
  EXPECT_EQ(CallFloat(158, 0, Ints({1})), 0.965f);
  EXPECT_EQ(CallInt(157, 0), 2);
  EXPECT_EQ(CallFloat(155, 0), 0.5f);
  EXPECT_EQ(CallFloat(166, 0), 0.1f);
  EXPECT_EQ(Three(153, 0), (std::vector<float>{0, -1, 0}));
  EXPECT_EQ(CallInt(197, 0), 0);
  EXPECT_EQ(CallFloat(172, 0), 1.0f);
  EXPECT_EQ(CallFloat(173, 0), 10.0f);
  EXPECT_EQ(CallFloat(178, 0), 0.02f);
  // Render option 1 starts at 1 and option 2 at 0.
  EXPECT_EQ(CallInt(188, 0, Ints({1})), 1);
  EXPECT_EQ(CallInt(188, 0, Ints({2})), 0);
  EXPECT_EQ(CallInt(208, 0), 1);
  EXPECT_EQ(CallInt(186, 0), 0);
  // These defaults have no getter here, so they are read straight from the scene.
  EXPECT_EQ(m_scene.viewport.size.width, 1280);
  EXPECT_EQ(m_scene.projection.farZ, 70.0f);
}

// Yaw and pitch wrap into [0, 360) as repeated turns would, in one step:
// huge angles end, and a non-finite one keeps the camera's angle.
TEST_F(SealEngineSettings, AnglesWrapIntoOneTurnAndNonFiniteOnesAreIgnored) {
  struct SCase {
    float in;
    float want;
  };
  // Worked example: -30 gives fmod -30, plus 360 is 330. For -1e-6 the float sum 360 - 1e-6 rounds
  // to exactly 360, which must fold back to 0.
  const SCase cases[] = {
      {-30.0f, 330.0f}, {720.0f, 0.0f}, {360.0f, 0.0f}, {359.5f, 359.5f}, {-720.0f, 0.0f},
      {-1e-6f, 0.0f},  // the sum rounds to 360
      {1e30f, std::fmod(1e30f, 360.0f)}, {-3.4e38f, std::fmod(-3.4e38f, 360.0f) + 360.0f},
  };
  for (const SCase& c : cases) {
    // 136 sets the yaw that 139 reads; 137 sets the pitch that 140 reads.
    for (int set : {136, 137}) {
      ASSERT_TRUE(CallBool(set, 0, Floats({c.in}))) << c.in;
      const float got = One(set == 136 ? 139 : 140, 0);
      EXPECT_EQ(got, c.want) << set << " " << c.in;
      // These range checks would catch a wrap that returns exactly 360.
      EXPECT_GE(got, 0.0f);
      EXPECT_LT(got, 360.0f);
    }
  }
  // A known yaw of 45 lets the loop below see that non-finite inputs, though answered true, leave
  // it unchanged.
  ASSERT_TRUE(CallBool(136, 0, Floats({45.0f})));
  for (float bad : {kSettingsNaN, kSettingsInf, -kSettingsInf}) {
    EXPECT_TRUE(CallBool(136, 0, Floats({bad})));
    EXPECT_TRUE(CallBool(137, 0, Floats({bad})));
    EXPECT_EQ(One(139, 0), 45.0f);
  }
}

TEST_F(SealEngineSettings, CameraAxesAreTheRowsOfTheCameraRotation) {
  // Unturned camera: forward (143) is +Z and right (141) is +X.
  EXPECT_EQ(Three(143, 0), (std::vector<float>{0, 0, 1}));
  EXPECT_EQ(Three(141, 0), (std::vector<float>{1, 0, 0}));
  ASSERT_TRUE(CallBool(136, 0, Floats({90.0f})));
  // Turning by yaw 90 (about Y by -90): the camera's forward axis points
  // along -X in the scene, its right axis along +Z.
  const std::vector<float> z = Three(143, 0);
  EXPECT_NEAR(z[0], -1.0f, 1e-6f);
  EXPECT_NEAR(z[1], 0.0f, 1e-6f);
  EXPECT_NEAR(z[2], 0.0f, 1e-6f);
  const std::vector<float> x = Three(141, 0);
  EXPECT_NEAR(x[2], 1.0f, 1e-6f);
  // The up axis (142) must equal row 1 of the same rotation, so exact equality is expected.
  const math3d::SMatrix r = MakeCameraRotation(m_scene.camera);
  EXPECT_EQ(Three(142, 0), (std::vector<float>{r.m[1][0], r.m[1][1], r.m[1][2]}));
}

TEST_F(SealEngineSettings, ProjectionSizesAreTruncatedAndSaturated) {
  // Arguments are width, height, near, far and field of view. Width and height are truncated to
  // ints: 1280.9 becomes 1280 and 720.2 becomes 720.
  ASSERT_TRUE(CallBool(184, 0, Floats({1280.9f, 720.2f, 1.0f, 100.0f, 60.0f})));
  EXPECT_EQ(m_scene.projection.width, 1280);
  EXPECT_EQ(m_scene.projection.height, 720);
  EXPECT_EQ(m_scene.projection.nearZ, 1.0f);
  EXPECT_EQ(m_scene.projection.farZ, 100.0f);
  EXPECT_EQ(m_scene.projection.fieldOfView, 60.0f);
  SProjection perspective;
  perspective.Set(1280, 720, 1.0f, 100.0f, 60.0f);
  // The stored matrix must match, bit for bit, the one SProjection::Set builds from the same
  // values.
  EXPECT_EQ(std::memcmp(&m_scene.projection.matrix, &perspective.matrix, sizeof perspective.matrix), 0);

  // A negative field of view gives a different matrix, told apart here by its m[3][3].
  ASSERT_TRUE(CallBool(184, 0, Floats({640.0f, 480.0f, 1.0f, 100.0f, -2.0f})));
  SProjection orthographic;
  orthographic.Set(640, 480, 1.0f, 100.0f, -2.0f);
  EXPECT_EQ(std::memcmp(&m_scene.projection.matrix, &orthographic.matrix, sizeof orthographic.matrix), 0);
  EXPECT_NE(m_scene.projection.matrix.m[3][3], perspective.matrix.m[3][3]);

  // Size conversion saturates: NaN becomes 0, 1e20 becomes INT_MAX, and -infinity becomes INT_MIN.
  ASSERT_TRUE(CallBool(184, 0, Floats({kSettingsNaN, 1e20f, 1.0f, 100.0f, 45.0f})));
  EXPECT_EQ(m_scene.projection.width, 0);
  EXPECT_EQ(m_scene.projection.height, INT_MAX);
  ASSERT_TRUE(CallBool(184, 0, Floats({-kSettingsInf, 16.0f, 1.0f, 100.0f, 45.0f})));
  EXPECT_EQ(m_scene.projection.width, INT_MIN);

  // Function 183 takes the viewport as x, y, width and height ints.
  ASSERT_TRUE(CallBool(183, 0, Ints({10, 20, 300, 200})));
  EXPECT_EQ(m_scene.viewport.position.x, 10);
  EXPECT_EQ(m_scene.viewport.position.y, 20);
  EXPECT_EQ(m_scene.viewport.size.width, 300);
  EXPECT_EQ(m_scene.viewport.size.height, 200);
}

// Setters and getters of one field each, as pairs: what is set reads back.
TEST_F(SealEngineSettings, EverySetterStoresWhatItsGetterReads) {
  ASSERT_TRUE(CallBool(135, 0, Floats({1, 2, 3})));
  EXPECT_EQ(Three(138, 0), (std::vector<float>{1, 2, 3}));
  // Function 144 stores a flag that 148 writes back through a bool reference, so the int variable
  // turns from 0 to 1.
  ASSERT_TRUE(CallBool(144, 0, [](hllharness::CArgBuilder& a) { a.Bool(true); }));
  const SSlot on = h.NewIntVariable(0);
  ASSERT_TRUE(CallBool(148, 0, [&](hllharness::CArgBuilder& a) { a.Ref(qeb43vm::kTypeRefBool, on); }));
  EXPECT_EQ(h.ReadSlot(on), 1);
  for (int k = 0; k < 3; ++k) {
    // For k = 0..2, setter 145+k pairs with getter 149+k, using the values 0.25, 0.5 and 0.75.
    ASSERT_TRUE(CallBool(145 + k, 0, Floats({0.25f * float(k + 1)})));
    EXPECT_EQ(One(149 + k, 0), 0.25f * float(k + 1));
  }
  // Both 160 and 152 store the three values that 153 reads.
  ASSERT_TRUE(CallBool(160, 0, Floats({4, 5, 6})));
  EXPECT_EQ(Three(153, 0), (std::vector<float>{4, 5, 6}));
  ASSERT_TRUE(CallBool(152, 0, Floats({7, 8, 9})));
  EXPECT_EQ(Three(153, 0), (std::vector<float>{7, 8, 9}));

  struct SFloatPair {
    int set, get;
  };
  // The getters are not always the setter's neighbour: 168 is read by 172 and 169 by 173.
  for (const SFloatPair p : {SFloatPair{154, 155}, {165, 166}, {168, 172}, {169, 173}, {175, 176}, {177, 178},
                             {179, 180}}) {
    ASSERT_TRUE(CallBool(p.set, 0, Floats({-3.5f}))) << p.set;
    EXPECT_EQ(CallFloat(p.get, 0), -3.5f) << p.get;
  }
  struct SIntPair {
    int set, get;
  };
  for (const SIntPair p : {SIntPair{163, 157}, {189, 197}, {167, 171}, {190, 198}, {212, 211}, {214, 213},
                           {191, 199}, {192, 200}, {193, 201}, {194, 202}, {195, 203}, {196, 204}, {209, 207},
                           {210, 208}}) {
    ASSERT_TRUE(CallBool(p.set, 0, Ints({-9}))) << p.set;
    EXPECT_EQ(CallInt(p.get, 0), -9) << p.get;
  }
  // Taken together, the pairs above wrote all eight slots of renderOptions.ints.
  EXPECT_EQ(m_scene.renderOptions.ints, (std::array<int32_t, 8>{-9, -9, -9, -9, -9, -9, -9, -9}));
  ASSERT_TRUE(CallBool(159, 0, Ints({3})));
  EXPECT_EQ(m_scene.shadow.fitMode, 3);
  ASSERT_TRUE(CallBool(161, 0, Floats({0.5f})));
  EXPECT_EQ(m_scene.shadow.bias, 0.5f);

  // The colour setter fills in alpha 1; the vector setter below fills in w 0. Their getters return
  // only the first three.
  ASSERT_TRUE(CallBool(170, 0, Floats({0.2f, 0.3f, 0.4f})));
  EXPECT_EQ(m_scene.render.colour, (std::array<float, 4>{0.2f, 0.3f, 0.4f, 1.0f}));
  const std::vector<float> colour = Three(174, 0);
  EXPECT_EQ(colour, (std::vector<float>{0.2f, 0.3f, 0.4f}));
  ASSERT_TRUE(CallBool(181, 0, Floats({1, 2, 3})));
  EXPECT_EQ(m_scene.render.vector, (std::array<float, 4>{1, 2, 3, 0}));
  EXPECT_EQ(Three(182, 0), (std::vector<float>{1, 2, 3}));
}

TEST_F(SealEngineSettings, ListsAndTablesKeepTheirBounds) {
  // Margins take indices 0 to 3: 4 and -1 are refused, and reading index 4 gives 0.
  EXPECT_FALSE(CallBool(162, 0, [](hllharness::CArgBuilder& a) { a.Int(4).Float(1.0f); }));
  EXPECT_FALSE(CallBool(162, 0, [](hllharness::CArgBuilder& a) { a.Int(-1).Float(1.0f); }));
  EXPECT_EQ(CallFloat(156, 0, Ints({4})), 0.0f);
  ASSERT_TRUE(CallBool(162, 0, [](hllharness::CArgBuilder& a) { a.Int(3).Float(2.5f); }));
  EXPECT_EQ(CallFloat(156, 0, Ints({3})), 2.5f);
  EXPECT_EQ(m_scene.shadow.margins[3], 2.5f);
  // A split index of INT_MAX is refused and leaves the default splits as they were.
  EXPECT_FALSE(CallBool(164, 0, [](hllharness::CArgBuilder& a) { a.Int(INT_MAX).Float(1.0f); }));
  EXPECT_EQ(m_scene.shadow.splits, (std::vector<float>{0.0f, 0.965f, 0.975f, 1.0f}));

  // Render options take keys 0 to 2; 3 and -1 are refused and reading 3 gives 0.
  EXPECT_FALSE(CallBool(187, 0, Ints({3, 1})));
  EXPECT_FALSE(CallBool(187, 0, Ints({-1, 1})));
  EXPECT_EQ(CallInt(188, 0, Ints({3})), 0);
  EXPECT_EQ(m_scene.renderOptions.values.size(), 3u);
  // Once key 2 is erased its getter answers 0, yet the setter below still accepts key 2 and adds
  // it back.
  m_scene.renderOptions.values.erase(2);
  EXPECT_EQ(CallInt(188, 0, Ints({2})), 0);
  ASSERT_TRUE(CallBool(187, 0, Ints({2, 5})));
  EXPECT_EQ(CallInt(188, 0, Ints({2})), 5);

  // Function 205 takes indices 0 to 6; reading index 7 through 206 gives 0.
  EXPECT_FALSE(CallBool(205, 0, Ints({7, 1})));
  EXPECT_FALSE(CallBool(205, 0, Ints({-1, 1})));
  ASSERT_TRUE(CallBool(205, 0, Ints({6, 4})));
  EXPECT_EQ(CallInt(206, 0, Ints({6})), 4);
  EXPECT_EQ(CallInt(206, 0, Ints({7})), 0);

  // Out-of-range indices 9 and -1 still answer true but write nothing, so the nine entries stay
  // zero.
  EXPECT_TRUE(CallBool(216, 0, [](hllharness::CArgBuilder& a) { a.Int(9).Float(1.0f); }));
  EXPECT_TRUE(CallBool(216, 0, [](hllharness::CArgBuilder& a) { a.Int(-1).Float(1.0f); }));
  EXPECT_EQ(m_scene.renderTable, std::vector<uint32_t>(9, 0));
  ASSERT_TRUE(CallBool(216, 0, [](hllharness::CArgBuilder& a) { a.Int(8).Float(-0.75f); }));
  EXPECT_EQ(CallFloat(215, 0, Ints({8})), -0.75f);
  EXPECT_EQ(CallFloat(215, 0, Ints({9})), 0.0f);
}

// The draw mode goes through the application's directory (the stand-in
// only stores it; the application's registration and plug-in binding have
// their own tests).
TEST_F(SealEngineSettings, TheDrawModeIsSwitchedThroughTheDirectory) {
  // The mode read by 186 and the scene's own GetDrawMode agree, and -1 is stored like any other
  // mode.
  ASSERT_TRUE(CallBool(185, 0, Ints({2})));
  EXPECT_EQ(CallInt(186, 0), 2);
  EXPECT_EQ(m_scene.GetDrawMode(), 2);
  ASSERT_TRUE(CallBool(185, 0, Ints({-1})));
  EXPECT_EQ(CallInt(186, 0), -1);
  // Slot 1 holds no scene, so the switch fails there.
  EXPECT_FALSE(CallBool(185, 1, Ints({1})));
}

// A missing scene: setters false, getters their failure values (-1 for the
// draw mode, shadow mode, light option 1 and render option C), references
// untouched, the void colour getter without value.
TEST_F(SealEngineSettings, AMissingSceneAnswersFailuresAndWritesNothing) {
  // 1 is the empty slot, 2 lies past the two entries, and -1 is negative.
  for (int32_t missing : {1, 2, -1}) {
    bool answer = true;
    EXPECT_EQ(Three(138, missing, &answer), (std::vector<float>{-7, -7, -7}));
    EXPECT_FALSE(answer);
    EXPECT_EQ(Three(143, missing, &answer), (std::vector<float>{-7, -7, -7}));
    EXPECT_FALSE(answer);
    // 174 is the void colour getter: it has no result to check, only untouched references.
    EXPECT_EQ(Three(174, missing), (std::vector<float>{-7, -7, -7}));
    EXPECT_FALSE(CallBool(160, missing, Floats({1, 2, 3})));
    EXPECT_FALSE(CallBool(184, missing, Floats({1, 2, 3, 4, 5})));
    EXPECT_FALSE(CallBool(216, missing, [](hllharness::CArgBuilder& a) { a.Int(0).Float(1.0f); }));
    EXPECT_EQ(CallInt(197, missing), -1);
    // Unlike the -1 failures, 171 and 199 answer 0 for a missing scene.
    EXPECT_EQ(CallInt(171, missing), 0);
    EXPECT_EQ(CallInt(186, missing), -1);
    EXPECT_EQ(CallInt(198, missing), -1);
    EXPECT_EQ(CallInt(199, missing), 0);
    EXPECT_EQ(CallInt(208, missing), -1);
    EXPECT_EQ(CallFloat(155, missing), 0.0f);
  }
  // Scene 0 still holds its default, so none of the failed calls reached the real scene.
  EXPECT_EQ(Three(153, 0), (std::vector<float>{0, -1, 0}));
  // The directory counts lookups outside its slot list; the out-of-range numbers must be rejected
  // before any such read.
  EXPECT_EQ(m_app.readsOutside, 0);
}

}  // namespace
}  // namespace sealengine

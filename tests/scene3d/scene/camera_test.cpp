/*
 * Checks the camera's pose math against matrices composed by hand with math3d. The view matrix is
 * a translation by minus the position, times a Y rotation by yaw, times an X rotation by pitch,
 * with the translation held in row 3. The camera rotation is the transpose of the view's 3x3 part,
 * and the orientation holds a quaternion of that part together with the position. The file also
 * covers CEulerRotation's matrix built from three angles, and its Read, which takes three floats
 * or changes nothing.
 */
#include "scene3d/common/camera.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "base/fileimage.h"

namespace {

using math3d::S3D;
using math3d::SMatrix;
using sealengine::SCameraPose;

// Compares all sixteen entries; a tolerance of 0 demands exact equality.
void ExpectCameraMatrixNear(const SMatrix& a, const SMatrix& b, float tolerance = 1e-5f) {
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c)
      EXPECT_NEAR(a.m[r][c], b.m[r][c], tolerance) << "m" << r << c;
}

SMatrix CameraIdentity() {
  SMatrix m;
  math3d::SetIdentity(m);
  return m;
}

SMatrix RotY(float degrees) {
  SMatrix m;
  math3d::SetRotationYDegrees(m, degrees);
  return m;
}

SMatrix RotX(float degrees) {
  SMatrix m;
  math3d::SetRotationXDegrees(m, degrees);
  return m;
}

SMatrix Product(const SMatrix& a, const SMatrix& b) {
  SMatrix m;
  math3d::MultiplyMatrix(m, a, b);
  return m;
}

// Zeroes row 3 and column 3 and sets m[3][3] to 1, leaving only the rotation, so view and rotation
// matrices can be compared.
SMatrix RotationPart(SMatrix m) {
  for (int i = 0; i < 3; ++i)
    m.m[3][i] = m.m[i][3] = 0.0f;
  m.m[3][3] = 1.0f;
  return m;
}

TEST(CameraMath, LevelCameraLooksDownZFromItsPosition) {
  // With yaw and pitch 0 the view is only the translation by (-3, 4, -5), and the quaternion is
  // the identity (0, 0, 0, 1).
  const SCameraPose pose{{3, -4, 5}, 0, 0};
  SMatrix view = CameraIdentity();
  view.m[3][0] = -3;
  view.m[3][1] = 4;
  view.m[3][2] = -5;
  ExpectCameraMatrixNear(sealengine::MakeViewMatrix(pose), view, 0);
  ExpectCameraMatrixNear(sealengine::MakeCameraRotation(pose), CameraIdentity(), 0);
  const sealengine::SCameraOrientation orientation = sealengine::MakeCameraOrientation(pose);
  EXPECT_EQ(orientation.rotation.x, 0);
  EXPECT_EQ(orientation.rotation.y, 0);
  EXPECT_EQ(orientation.rotation.z, 0);
  EXPECT_EQ(orientation.rotation.w, 1);
  EXPECT_EQ(orientation.position.x, 3);
  EXPECT_EQ(orientation.position.y, -4);
  EXPECT_EQ(orientation.position.z, 5);
}

TEST(CameraMath, YawOfNinetyTurnsTheViewAxes) {
  // Yaw 90 maps view row 0 to (0, 0, -1) and row 2 to (1, 0, 0).
  const SMatrix view = sealengine::MakeViewMatrix({{0, 0, 0}, 90, 0});
  const float row0[4] = {0, 0, -1, 0};
  const float row2[4] = {1, 0, 0, 0};
  for (int c = 0; c < 4; ++c) {
    EXPECT_NEAR(view.m[0][c], row0[c], 1e-6) << c;
    EXPECT_NEAR(view.m[2][c], row2[c], 1e-6) << c;
  }
  // The camera rotation turns the camera's forward axis into the scene.
  const SMatrix rotation = sealengine::MakeCameraRotation({{0, 0, 0}, 90, 0});
  S3D forward;
  math3d::TransformCoord({0, 0, 1}, rotation, forward);
  // Forward (0, 0, 1) ends up along -x.
  EXPECT_NEAR(forward.x, -1, 1e-6);
  EXPECT_NEAR(forward.z, 0, 1e-6);
}

// On random poses: the view matrix is T(-p) RotY RotX, the camera rotation
// the transpose of its rotation, the orientation the quaternion of it.
TEST(CameraMath, RandomPosesAgreeWithTheComposedMatrices) {
  std::mt19937 random(7);
  std::uniform_real_distribution<float> angle(-360, 360), coordinate(-100, 100);
  for (int i = 0; i < 200; ++i) {
    const SCameraPose pose{{coordinate(random), coordinate(random), coordinate(random)}, angle(random), angle(random)};
    const SMatrix view = sealengine::MakeViewMatrix(pose);
    SMatrix move;
    math3d::SetTranslationByValue(move, -pose.position.x, -pose.position.y, -pose.position.z);
    // A looser tolerance is used here because positions up to 100 magnify rounding in the
    // translation row.
    ExpectCameraMatrixNear(view, Product(Product(move, RotY(pose.yaw)), RotX(pose.pitch)), 1e-4f);

    SMatrix transposed = RotationPart(view);
    math3d::TransposeMatrix(transposed);
    ExpectCameraMatrixNear(sealengine::MakeCameraRotation(pose), transposed, 1e-6f);

    const sealengine::SCameraOrientation orientation = sealengine::MakeCameraOrientation(pose);
    SMatrix fromQuaternion;
    math3d::QuaternionToMatrix(orientation.rotation, fromQuaternion);
    // The quaternion's matrix is checked against the view's rotation part, not against
    // MakeCameraRotation.
    ExpectCameraMatrixNear(fromQuaternion, RotationPart(view), 1e-5f);
  }
}

// A default rotation starts as the identity. angle0 turns about Y, angle1 about X and angle2 about
// Z, and k converts degrees to radians.
TEST(EulerRotation, MatrixTurnsAboutYThenXThenZ) {
  sealengine::CEulerRotation rotation;
  ExpectCameraMatrixNear(rotation.matrix, CameraIdentity(), 0);
  rotation.angle0 = 30;
  rotation.angle1 = 45;
  rotation.angle2 = 60;
  rotation.UpdateMatrix();
  const float k = 0.017453292f;
  const float cA = std::cos(30 * k), sA = std::sin(30 * k);
  const float cB = std::cos(45 * k), sB = std::sin(45 * k);
  const float cC = std::cos(60 * k), sC = std::sin(60 * k);
  const SMatrix expected = {{{cC * cA - sB * sA * sC, sB * sA * cC + sC * cA, -cB * sA, 0},
                             {-sC * cB, cC * cB, sB, 0},
                             {sB * cA * sC + cC * sA, sC * sA - sB * cA * cC, cB * cA, 0},
                             {0, 0, 0, 1}}};
  ExpectCameraMatrixNear(rotation.matrix, expected, 1e-6f);
}

TEST(EulerRotation, ReadTakesTwelveBytesOrChangesNothing) {
  fileimage::CFileImageMaker maker;
  for (float value : {90.0f, 0.0f, 0.0f})
    maker.WriteFloat(value);
  const std::vector<uint8_t> bytes = maker.GetBytes();

  sealengine::CEulerRotation rotation;
  rotation.angle0 = 5;
  const SMatrix before = rotation.matrix;
  // Eleven bytes is one short of three floats.
  fileimage::CFileImageAnalyser shortReader(bytes.data(), 11);
  EXPECT_FALSE(rotation.Read(shortReader));
  // Nothing was consumed, and below the angle and matrix stay untouched.
  EXPECT_EQ(shortReader.GetRemaining(), 11u);
  EXPECT_EQ(rotation.angle0, 5);
  ExpectCameraMatrixNear(rotation.matrix, before, 0);

  fileimage::CFileImageAnalyser reader(bytes.data(), bytes.size());
  EXPECT_TRUE(rotation.Read(reader));
  EXPECT_TRUE(reader.IsAtEnd());
  EXPECT_EQ(rotation.angle0, 90);
  // A full read also rebuilds the matrix: angle0 = 90 with the others 0 gives RotY(90).
  ExpectCameraMatrixNear(rotation.matrix, RotY(90), 1e-6f);
}

}  // namespace

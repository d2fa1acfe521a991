// The FBX export of one scene instance: its model's geometry as an FBX 7.4
// ASCII text, placed and sized like the instance.
#include "scene3d/scene/fbxexport.h"

#include <string_view>
#include <vector>

#include "base/math3d.h"
#include "base/sjis.h"
#include "base/utility.h"
#include "scene3d/resources/polydata.h"
#include "scene3d/scene/app.h"
#include "scene3d/scene/sceneinstance.h"

namespace sealengine {

namespace {

// The fixed text around the generated values.  Line ends are single line
// feeds, indentation is by tabs, and the text ends without a line feed.
constexpr std::string_view kFbxHead =
    "; FBX 7.4.0 project file\n"
    "\n"
    "FBXHeaderExtension:  {\n"
    "\tFBXHeaderVersion: 1003\n"
    "\tFBXVersion: 7400\n"
    "\tCreationTimeStamp:  {\n"
    "\t\tVersion: 1000\n"
    "\t\tYear: 2017\n"
    "\t\tMonth: 11\n"
    "\t\tDay: 27\n"
    "\t\tHour: 10\n"
    "\t\tMinute: 27\n"
    "\t\tSecond: 46\n"
    "\t\tMillisecond: 177\n"
    "\t}\n"
    "\tCreator: \"FBX SDK/FBX Plugins version 2016.0\"\n"
    "\tSceneInfo: \"SceneInfo::GlobalInfo\", \"UserData\" {\n"
    "\t\tType: \"UserData\"\n"
    "\t\tVersion: 100\n"
    "\t\tMetaData:  {\n"
    "\t\t\tVersion: 100\n"
    "\t\t\tTitle: \"\"\n"
    "\t\t\tSubject: \"\"\n"
    "\t\t\tAuthor: \"\"\n"
    "\t\t\tKeywords: \"\"\n"
    "\t\t\tRevision: \"\"\n"
    "\t\t\tComment: \"\"\n"
    "\t\t}\n"
    "\t\tProperties70:  {\n"
    "\t\t\tP: \"DocumentUrl\", \"KString\", \"Url\", \"\", \"\"\n"
    "\t\t\tP: \"SrcDocumentUrl\", \"KString\", \"Url\", \"\", \"\"\n"
    "\t\t\tP: \"Original\", \"Compound\", \"\", \"\"\n"
    "\t\t\tP: \"Original|ApplicationVendor\", \"KString\", \"\", \"\", \"Autodesk\"\n"
    "\t\t\tP: \"Original|ApplicationName\", \"KString\", \"\", \"\", \"3ds Max\"\n"
    "\t\t\tP: \"Original|ApplicationVersion\", \"KString\", \"\", \"\", \"2014\"\n"
    "\t\t\tP: \"Original|DateTime_GMT\", \"DateTime\", \"\", \"\", \"27/11/2017 01:27:46.176\"\n"
    "\t\t\tP: \"Original|FileName\", \"KString\", \"\", \"\", \"\"\n"
    "\t\t\tP: \"LastSaved\", \"Compound\", \"\", \"\"\n"
    "\t\t\tP: \"LastSaved|ApplicationVendor\", \"KString\", \"\", \"\", \"Autodesk\"\n"
    "\t\t\tP: \"LastSaved|ApplicationName\", \"KString\", \"\", \"\", \"3ds Max\"\n"
    "\t\t\tP: \"LastSaved|ApplicationVersion\", \"KString\", \"\", \"\", \"2014\"\n"
    "\t\t\tP: \"LastSaved|DateTime_GMT\", \"DateTime\", \"\", \"\", \"27/11/2017 01:27:46.176\"\n"
    "\t\t}\n"
    "\t}\n"
    "}\n"
    "GlobalSettings:  {\n"
    "\tVersion: 1000\n"
    "\tProperties70:  {\n"
    "\t\tP: \"UpAxis\", \"int\", \"Integer\", \"\",1\n"
    "\t\tP: \"UpAxisSign\", \"int\", \"Integer\", \"\",1\n"
    "\t\tP: \"FrontAxis\", \"int\", \"Integer\", \"\",2\n"
    "\t\tP: \"FrontAxisSign\", \"int\", \"Integer\", \"\",1\n"
    "\t\tP: \"CoordAxis\", \"int\", \"Integer\", \"\",0\n"
    "\t\tP: \"CoordAxisSign\", \"int\", \"Integer\", \"\",1\n"
    "\t\tP: \"OriginalUpAxis\", \"int\", \"Integer\", \"\",2\n"
    "\t\tP: \"OriginalUpAxisSign\", \"int\", \"Integer\", \"\",1\n"
    "\t\tP: \"UnitScaleFactor\", \"double\", \"Number\", \"\",1\n"
    "\t\tP: \"OriginalUnitScaleFactor\", \"double\", \"Number\", \"\",1\n"
    "\t\tP: \"AmbientColor\", \"ColorRGB\", \"Color\", \"\",0,0,0\n"
    "\t\tP: \"DefaultCamera\", \"KString\", \"\", \"\", \"Producer Top\"\n"
    "\t\tP: \"TimeMode\", \"enum\", \"\", \"\",6\n"
    "\t\tP: \"TimeProtocol\", \"enum\", \"\", \"\",2\n"
    "\t\tP: \"SnapOnFrameMode\", \"enum\", \"\", \"\",0\n"
    "\t\tP: \"TimeSpanStart\", \"KTime\", \"Time\", \"\",0\n"
    "\t\tP: \"TimeSpanStop\", \"KTime\", \"Time\", \"\",153953860000\n"
    "\t\tP: \"CustomFrameRate\", \"double\", \"Number\", \"\",-1\n"
    "\t\tP: \"TimeMarker\", \"Compound\", \"\", \"\"\n"
    "\t\tP: \"CurrentTimeMarker\", \"int\", \"Integer\", \"\",-1\n"
    "\t}\n"
    "}\n"
    "\n"
    "; Documents Description\n"
    ";------------------------------------------------------------------\n"
    "\n"
    "Documents:  {\n"
    "\tCount: 1\n"
    "\tDocument: 1749931120, \"\", \"Scene\" {\n"
    "\t\tProperties70:  {\n"
    "\t\t\tP: \"SourceObject\", \"object\", \"\", \"\"\n"
    "\t\t\tP: \"ActiveAnimStackName\", \"KString\", \"\", \"\", \"\"\n"
    "\t\t}\n"
    "\t\tRootNode: 0\n"
    "\t}\n"
    "}\n"
    "\n"
    "; Document References\n"
    ";------------------------------------------------------------------\n"
    "\n"
    "References:  {\n"
    "}\n"
    "\n"
    "; Object definitions\n"
    ";------------------------------------------------------------------\n"
    "\n"
    "Definitions:  {\n"
    "\tVersion: 100\n"
    "\tCount: 5\n"
    "\tObjectType: \"GlobalSettings\" {\n"
    "\t\tCount: 1\n"
    "\t}\n"
    "\tObjectType: \"AnimationStack\" {\n"
    "\t\tCount: 1\n"
    "\t\tPropertyTemplate: \"FbxAnimStack\" {\n"
    "\t\t\tProperties70:  {\n"
    "\t\t\t\tP: \"Description\", \"KString\", \"\", \"\", \"\"\n"
    "\t\t\t\tP: \"LocalStart\", \"KTime\", \"Time\", \"\",0\n"
    "\t\t\t\tP: \"LocalStop\", \"KTime\", \"Time\", \"\",0\n"
    "\t\t\t\tP: \"ReferenceStart\", \"KTime\", \"Time\", \"\",0\n"
    "\t\t\t\tP: \"ReferenceStop\", \"KTime\", \"Time\", \"\",0\n"
    "\t\t\t}\n"
    "\t\t}\n"
    "\t}\n"
    "\tObjectType: \"AnimationLayer\" {\n"
    "\t\tCount: 1\n"
    "\t\tPropertyTemplate: \"FbxAnimLayer\" {\n"
    "\t\t\tProperties70:  {\n"
    "\t\t\t\tP: \"Weight\", \"Number\", \"\", \"A\",100\n"
    "\t\t\t\tP: \"Mute\", \"bool\", \"\", \"\",0\n"
    "\t\t\t\tP: \"Solo\", \"bool\", \"\", \"\",0\n"
    "\t\t\t\tP: \"Lock\", \"bool\", \"\", \"\",0\n"
    "\t\t\t\tP: \"Color\", \"ColorRGB\", \"Color\", \"\",0.8,0.8,0.8\n"
    "\t\t\t\tP: \"BlendMode\", \"enum\", \"\", \"\",0\n"
    "\t\t\t\tP: \"RotationAccumulationMode\", \"enum\", \"\", \"\",0\n"
    "\t\t\t\tP: \"ScaleAccumulationMode\", \"enum\", \"\", \"\",0\n"
    "\t\t\t\tP: \"BlendModeBypass\", \"ULongLong\", \"\", \"\",0\n"
    "\t\t\t}\n"
    "\t\t}\n"
    "\t}\n"
    "\tObjectType: \"Model\" {\n"
    "\t\tCount: 1\n"
    "\t\tPropertyTemplate: \"FbxNode\" {\n"
    "\t\t\tProperties70:  {\n"
    "\t\t\t\tP: \"QuaternionInterpolate\", \"enum\", \"\", \"\",0\n"
    "\t\t\t\tP: \"RotationOffset\", \"Vector3D\", \"Vector\", \"\",0,0,0\n"
    "\t\t\t\tP: \"RotationPivot\", \"Vector3D\", \"Vector\", \"\",0,0,0\n"
    "\t\t\t\tP: \"ScalingOffset\", \"Vector3D\", \"Vector\", \"\",0,0,0\n"
    "\t\t\t\tP: \"ScalingPivot\", \"Vector3D\", \"Vector\", \"\",0,0,0\n"
    "\t\t\t\tP: \"TranslationActive\", \"bool\", \"\", \"\",0\n"
    "\t\t\t\tP: \"TranslationMin\", \"Vector3D\", \"Vector\", \"\",0,0,0\n"
    "\t\t\t\tP: \"TranslationMax\", \"Vector3D\", \"Vector\", \"\",0,0,0\n"
    "\t\t\t\tP: \"TranslationMinX\", \"bool\", \"\", \"\",0\n"
    "\t\t\t\tP: \"TranslationMinY\", \"bool\", \"\", \"\",0\n"
    "\t\t\t\tP: \"TranslationMinZ\", \"bool\", \"\", \"\",0\n"
    "\t\t\t\tP: \"TranslationMaxX\", \"bool\", \"\", \"\",0\n"
    "\t\t\t\tP: \"TranslationMaxY\", \"bool\", \"\", \"\",0\n"
    "\t\t\t\tP: \"TranslationMaxZ\", \"bool\", \"\", \"\",0\n"
    "\t\t\t\tP: \"RotationOrder\", \"enum\", \"\", \"\",0\n"
    "\t\t\t\tP: \"RotationSpaceForLimitOnly\", \"bool\", \"\", \"\",0\n"
    "\t\t\t\tP: \"RotationStiffnessX\", \"double\", \"Number\", \"\",0\n"
    "\t\t\t\tP: \"RotationStiffnessY\", \"double\", \"Number\", \"\",0\n"
    "\t\t\t\tP: \"RotationStiffnessZ\", \"double\", \"Number\", \"\",0\n"
    "\t\t\t\tP: \"AxisLen\", \"double\", \"Number\", \"\",10\n"
    "\t\t\t\tP: \"PreRotation\", \"Vector3D\", \"Vector\", \"\",0,0,0\n"
    "\t\t\t\tP: \"PostRotation\", \"Vector3D\", \"Vector\", \"\",0,0,0\n"
    "\t\t\t\tP: \"RotationActive\", \"bool\", \"\", \"\",0\n"
    "\t\t\t\tP: \"RotationMin\", \"Vector3D\", \"Vector\", \"\",0,0,0\n"
    "\t\t\t\tP: \"RotationMax\", \"Vector3D\", \"Vector\", \"\",0,0,0\n"
    "\t\t\t\tP: \"RotationMinX\", \"bool\", \"\", \"\",0\n"
    "\t\t\t\tP: \"RotationMinY\", \"bool\", \"\", \"\",0\n"
    "\t\t\t\tP: \"RotationMinZ\", \"bool\", \"\", \"\",0\n"
    "\t\t\t\tP: \"RotationMaxX\", \"bool\", \"\", \"\",0\n"
    "\t\t\t\tP: \"RotationMaxY\", \"bool\", \"\", \"\",0\n"
    "\t\t\t\tP: \"RotationMaxZ\", \"bool\", \"\", \"\",0\n"
    "\t\t\t\tP: \"InheritType\", \"enum\", \"\", \"\",0\n"
    "\t\t\t\tP: \"ScalingActive\", \"bool\", \"\", \"\",0\n"
    "\t\t\t\tP: \"ScalingMin\", \"Vector3D\", \"Vector\", \"\",0,0,0\n"
    "\t\t\t\tP: \"ScalingMax\", \"Vector3D\", \"Vector\", \"\",1,1,1\n"
    "\t\t\t\tP: \"ScalingMinX\", \"bool\", \"\", \"\",0\n"
    "\t\t\t\tP: \"ScalingMinY\", \"bool\", \"\", \"\",0\n"
    "\t\t\t\tP: \"ScalingMinZ\", \"bool\", \"\", \"\",0\n"
    "\t\t\t\tP: \"ScalingMaxX\", \"bool\", \"\", \"\",0\n"
    "\t\t\t\tP: \"ScalingMaxY\", \"bool\", \"\", \"\",0\n"
    "\t\t\t\tP: \"ScalingMaxZ\", \"bool\", \"\", \"\",0\n"
    "\t\t\t\tP: \"GeometricTranslation\", \"Vector3D\", \"Vector\", \"\",0,0,0\n"
    "\t\t\t\tP: \"GeometricRotation\", \"Vector3D\", \"Vector\", \"\",0,0,0\n"
    "\t\t\t\tP: \"GeometricScaling\", \"Vector3D\", \"Vector\", \"\",1,1,1\n"
    "\t\t\t\tP: \"MinDampRangeX\", \"double\", \"Number\", \"\",0\n"
    "\t\t\t\tP: \"MinDampRangeY\", \"double\", \"Number\", \"\",0\n"
    "\t\t\t\tP: \"MinDampRangeZ\", \"double\", \"Number\", \"\",0\n"
    "\t\t\t\tP: \"MaxDampRangeX\", \"double\", \"Number\", \"\",0\n"
    "\t\t\t\tP: \"MaxDampRangeY\", \"double\", \"Number\", \"\",0\n"
    "\t\t\t\tP: \"MaxDampRangeZ\", \"double\", \"Number\", \"\",0\n"
    "\t\t\t\tP: \"MinDampStrengthX\", \"double\", \"Number\", \"\",0\n"
    "\t\t\t\tP: \"MinDampStrengthY\", \"double\", \"Number\", \"\",0\n"
    "\t\t\t\tP: \"MinDampStrengthZ\", \"double\", \"Number\", \"\",0\n"
    "\t\t\t\tP: \"MaxDampStrengthX\", \"double\", \"Number\", \"\",0\n"
    "\t\t\t\tP: \"MaxDampStrengthY\", \"double\", \"Number\", \"\",0\n"
    "\t\t\t\tP: \"MaxDampStrengthZ\", \"double\", \"Number\", \"\",0\n"
    "\t\t\t\tP: \"PreferedAngleX\", \"double\", \"Number\", \"\",0\n"
    "\t\t\t\tP: \"PreferedAngleY\", \"double\", \"Number\", \"\",0\n"
    "\t\t\t\tP: \"PreferedAngleZ\", \"double\", \"Number\", \"\",0\n"
    "\t\t\t\tP: \"LookAtProperty\", \"object\", \"\", \"\"\n"
    "\t\t\t\tP: \"UpVectorProperty\", \"object\", \"\", \"\"\n"
    "\t\t\t\tP: \"Show\", \"bool\", \"\", \"\",1\n"
    "\t\t\t\tP: \"NegativePercentShapeSupport\", \"bool\", \"\", \"\",1\n"
    "\t\t\t\tP: \"DefaultAttributeIndex\", \"int\", \"Integer\", \"\",-1\n"
    "\t\t\t\tP: \"Freeze\", \"bool\", \"\", \"\",0\n"
    "\t\t\t\tP: \"LODBox\", \"bool\", \"\", \"\",0\n"
    "\t\t\t\tP: \"Lcl Translation\", \"Lcl Translation\", \"\", \"A\",0,0,0\n"
    "\t\t\t\tP: \"Lcl Rotation\", \"Lcl Rotation\", \"\", \"A\",0,0,0\n"
    "\t\t\t\tP: \"Lcl Scaling\", \"Lcl Scaling\", \"\", \"A\",1,1,1\n"
    "\t\t\t\tP: \"Visibility\", \"Visibility\", \"\", \"A\",1\n"
    "\t\t\t\tP: \"Visibility Inheritance\", \"Visibility Inheritance\", \"\", \"\",1\n"
    "\t\t\t}\n"
    "\t\t}\n"
    "\t}\n"
    "\tObjectType: \"Geometry\" {\n"
    "\t\tCount: 1\n"
    "\t\tPropertyTemplate: \"FbxMesh\" {\n"
    "\t\t\tProperties70:  {\n"
    "\t\t\t\tP: \"Color\", \"ColorRGB\", \"Color\", \"\",0.8,0.8,0.8\n"
    "\t\t\t\tP: \"BBoxMin\", \"Vector3D\", \"Vector\", \"\",0,0,0\n"
    "\t\t\t\tP: \"BBoxMax\", \"Vector3D\", \"Vector\", \"\",0,0,0\n"
    "\t\t\t\tP: \"Primary Visibility\", \"bool\", \"\", \"\",1\n"
    "\t\t\t\tP: \"Casts Shadows\", \"bool\", \"\", \"\",1\n"
    "\t\t\t\tP: \"Receive Shadows\", \"bool\", \"\", \"\",1\n"
    "\t\t\t}\n"
    "\t\t}\n"
    "\t}\n"
    "}\n"
    "\n"
    "; Object properties\n"
    ";------------------------------------------------------------------\n"
    "\n"
    "Objects:  {\n"
    "\tGeometry: 1741798752, \"Geometry::\", \"Mesh\" {\n"
    "\t\tVertices: *";

// The head ends with the vertex array's count marker, so the number written right after it is its
// count, and this piece opens the array.
constexpr std::string_view kFbxAfterVertexCount =
    " {\n"
    "\t\t\ta: ";

// Closes the vertex array and leaves the index array's count marker open for the next number.
constexpr std::string_view kFbxAfterVertices =
    "\n"
    "\t\t} \n"
    "\t\tPolygonVertexIndex: *";

// Opens the index array after its count, the same shape as the vertex array.
constexpr std::string_view kFbxAfterIndexCount =
    " {\n"
    "\t\t\ta: ";

// Ends the geometry and starts the model's name in quotes; the model's object number here must
// equal the one used in the tail's connections, and the geometry's number in the head must match
// there too.
constexpr std::string_view kFbxAfterIndices =
    "\n"
    "\t\t} \n"
    "\t\tGeometryVersion: 124\n"
    "\t}\n"
    "\tModel: 1120774880, \"Model::";

// Ends mid-line after the local translation's heading, so the three coordinates written next and
// the line feed added by the code complete that property line.
constexpr std::string_view kFbxAfterModelName =
    "\", \"Mesh\" {\n"
    "\t\tVersion: 232\n"
    "\t\tProperties70:  {\n"
    "\t\t\tP: \"PreRotation\", \"Vector3D\", \"Vector\", \"\",0,0,0\n"
    "\t\t\tP: \"RotationActive\", \"bool\", \"\", \"\",1\n"
    "\t\t\tP: \"InheritType\", \"enum\", \"\", \"\",1\n"
    "\t\t\tP: \"ScalingMax\", \"Vector3D\", \"Vector\", \"\",0,0,0\n"
    "\t\t\tP: \"DefaultAttributeIndex\", \"int\", \"Integer\", \"\",0\n"
    "\t\t\tP: \"Lcl Translation\", \"Lcl Translation\", \"\", \"A\",";

// Starts without a line feed because the displacement lines before it each end with one. The
// connections join the model to the root, the geometry to the model and the layer to the stack by
// the object numbers used earlier; all of them must change together.
constexpr std::string_view kFbxTail =
    "\t\t\tP: \"MaxHandle\", \"int\", \"Integer\", \"UH\",2\n"
    "\t\t}\n"
    "\t\tShading: T\n"
    "\t\tCulling: \"CullingOff\"\n"
    "\t}\n"
    "\tAnimationStack: 1679416496, \"AnimStack::Take 001\", \"\" {\n"
    "\t\tProperties70:  {\n"
    "\t\t\tP: \"LocalStop\", \"KTime\", \"Time\", \"\",153953860000\n"
    "\t\t\tP: \"ReferenceStop\", \"KTime\", \"Time\", \"\",153953860000\n"
    "\t\t}\n"
    "\t}\n"
    "\tAnimationLayer: 1751517344, \"AnimLayer::BaseLayer\", \"\" {\n"
    "\t}\n"
    "}\n"
    "\n"
    "; Object connections\n"
    ";------------------------------------------------------------------\n"
    "\n"
    "Connections:  {\n"
    "\t\n"
    "\t;Model::Box001, Model::RootNode\n"
    "\tC: \"OO\",1120774880,0\n"
    "\t\n"
    "\t;AnimLayer::BaseLayer, AnimStack::Take 001\n"
    "\tC: \"OO\",1751517344,1679416496\n"
    "\t\n"
    "\t;Geometry::, Model::Box001\n"
    "\tC: \"OO\",1741798752,1120774880\n"
    "}\n"
    ";Takes section\n"
    ";----------------------------------------------------\n"
    "\n"
    "Takes:  {\n"
    "\tCurrent: \"\"\n"
    "\tTake: \"Take 001\" {\n"
    "\t\tFileName: \"Take_001.tak\"\n"
    "\t\tLocalTime: 0,153953860000\n"
    "\t\tReferenceTime: 0,153953860000\n"
    "\t}\n"
    "}";


// The Japanese property names of the model, in Shift-JIS.
const std::string& FbxDisplacementProperties() {
  // Returned by reference and appended between the translation line and the tail; every line ends
  // with a line feed, so the tail's first line starts fresh.
  return SJIS(
    "\t\t\tP: \"mr ディスプレイスメント グローバル設定を使用\", \"Bool\", \"\", \"AU\",1\n"
    "\t\t\tP: \"mr ディスプレイスメント ビュー従属\", \"Bool\", \"\", \"AU\",1\n"
    "\t\t\tP: \"mr ディスプレイスメント方法\", \"Integer\", \"\", \"AU\",6,6,6\n"
    "\t\t\tP: \"mr ディスプレイスメント スムージング オン\", \"Bool\", \"\", \"AU\",1\n"
    "\t\t\tP: \"mr ディスプレイスメント エッジの長さ\", \"Number\", \"\", \"AU\",2,2,2\n"
    "\t\t\tP: \"mr ディスプレイスメント最大ディスプレイスメント\", \"Number\", \"\", \"AU\",20,20,20\n"
    "\t\t\tP: \"mr ディスプレイスメント パラメトリック サブディビジョン レベル\", \"Integer\", \"\", \"AU\",5,5,5\n");
}

// Each number followed by ",", then the last character removed; an empty
// list gives the empty text.
template <class T, class Format>
std::string JoinFbxNumbers(const std::vector<T>& values, Format format) {
  // Each value is formatted on its own and followed by a comma, so the separators never depend on
  // the format's output.
  std::string text;
  for (const T value : values) {
    text += format(value);
    text += ',';
  }
  // Drops only the trailing comma: {1, 2, 3} becomes "1,2,3," and then "1,2,3". An empty list
  // skips the pop and stays empty.
  if (!text.empty())
    text.pop_back();
  return text;
}

}  // namespace

// Builds the whole text in memory; no file is written here.
std::string MakeInstanceFbxText(const CInstance& instance, int32_t instanceNumber) {
  const CPolyData* model = instance.GetModel();
  // An instance without a model gives the empty string, the same result as a missing instance in
  // MakeFbxText.
  if (!model)
    return std::string();

  // M = model base matrix x scale x rotation x uniform 100; the position
  // goes into the node's translation instead.
  math3d::SMatrix scaling;
  // Scaling takes the instance's per-axis scale.
  math3d::SetScaling(scaling, instance.scale);
  math3d::SMatrix hundred;
  // The uniform 100 is applied to the vertices here and to the translation below, so both come out
  // in the same enlarged units: a position of 1 becomes 100.
  math3d::SetScalingByValue(hundred, 100.0f, 100.0f, 100.0f);
  math3d::SMatrix matrix;
  // Each product is written back into matrix, so the factors apply in the order base, scale,
  // rotation, then 100.
  math3d::MultiplyMatrix(matrix, instance.GetModelBaseMatrix(), scaling);
  math3d::MultiplyMatrix(matrix, matrix, instance.rotation.matrix);
  math3d::MultiplyMatrix(matrix, matrix, hundred);

  // The positions come back as a flat list of numbers already moved by the matrix; the instance's
  // position is not part of it.
  const std::vector<float> positions = model->ExportPositions(matrix);
  // The indices are written exactly as the model returns them.
  const std::vector<int32_t> indices = model->ExportPolygonIndices();
  // Backslashes in the model's key become underscores and the instance number is appended: key
  // "a\b" with number 3 gives "a_b3". The name goes inside quotes after "Model::".
  const std::string modelName =
      common::ReplaceAll(model->GetKey(), {{"\\", "_"}}) + common::IntToString(instanceNumber);
  const math3d::S3D position = instance.GetPosition();  // read under its lock

  std::string text;
  // Only a capacity guess, about 12 characters per number, 6 per index and 4096 spare; it does not
  // change the text.
  text.reserve(kFbxHead.size() + kFbxTail.size() + positions.size() * 12 + indices.size() * 6 + 4096);
  text += kFbxHead;
  // The count is the number of floats, not of points, because the positions are a flat list.
  text += common::IntToString(static_cast<int>(positions.size()));
  text += kFbxAfterVertexCount;
  text += JoinFbxNumbers(positions, [](float value) { return common::FloatToString(value); });
  text += kFbxAfterVertices;
  // Likewise the count of index values written, taken straight from the list's size.
  text += common::IntToString(static_cast<int>(indices.size()));
  text += kFbxAfterIndexCount;
  text += JoinFbxNumbers(indices, [](int32_t value) { return common::IntToString(value); });
  text += kFbxAfterIndices;
  text += modelName;
  text += kFbxAfterModelName;
  // x and y are scaled by 100 and z by -100, so only the translation's z has its sign flipped: a
  // position of (1, 2, 3) is written as 100, 200 and -300.
  text += common::FloatToString(position.x * 100.0f);
  text += ',';
  text += common::FloatToString(position.y * 100.0f);
  text += ',';
  text += common::FloatToString(position.z * -100.0f);
  // The line feed ends the translation property line opened by the previous piece.
  text += '\n';
  // The displacement lines come after the translation line and before the tail's last model
  // property.
  text += FbxDisplacementProperties();
  text += kFbxTail;
  return text;
}

std::string MakeFbxText(int32_t sceneNumber, int32_t instanceNumber) {
  CApp* app = GetApp();
  // A missing app, scene or instance gives the empty string; instanceNumber serves both for the
  // lookup and as the model name's suffix.
  const CInstance* instance = app ? app->GetInstance(sceneNumber, instanceNumber) : nullptr;
  return instance ? MakeInstanceFbxText(*instance, instanceNumber) : std::string();
}

}  // namespace sealengine

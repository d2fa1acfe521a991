// The "SealEngine" library's save hooks: a scene's state record written to
// and read from a save, the scene found by its number as every library
// function finds it.  The 3D application answers its 3D layers' save and
// load requests through them.  Main thread.
#pragma once

#include <cstdint>

namespace fileimage {
class CFileImageAnalyser;
class CFileImageMaker;
}  // namespace fileimage

namespace sealengine {

// Writes the scene's state record; false when the scene does not exist.
bool SaveSceneState(int32_t scene, fileimage::CFileImageMaker& writer);
// Reads a state record into the scene and rebuilds it; false when the
// scene does not exist or the record is bad.
bool LoadSceneState(int32_t scene, fileimage::CFileImageAnalyser& reader);

}  // namespace sealengine

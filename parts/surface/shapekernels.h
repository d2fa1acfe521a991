// Which fast kernels the shape code runs.  The machine's best path is taken
// once, on first use: AVX-512 stores where the processor has them, AVX2
// loops where it has those, the plain loops everywhere else.  Tests force
// each path the machine has in turn, so that the plain loops are tested on
// machines that would never run them, and every path gives the same
// pixels.  The switch is one atomic word read at each use.
#pragma once

#include <vector>

namespace partsengine {

enum class EShapeKernels { kPlain, kAvx2, kAvx512 };

// The paths this machine can run, plain first.
std::vector<EShapeKernels> AvailableShapeKernels();
// Runs the given path from now on; false (nothing changes) when the machine
// cannot run it.
bool ForceShapeKernels(EShapeKernels kernels);
// Back to the machine's best path.
void ResetShapeKernels();
EShapeKernels CurrentShapeKernels();

bool ShapeKernelsUseAvx2();
bool ShapeKernelsUseAvx512();

}  // namespace partsengine

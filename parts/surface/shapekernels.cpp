/*
 * Picks which kernel path the shape code uses: plain loops, AVX2 loops, or AVX-512. The choice
 * comes from the processor's reported features and is cached in one atomic int. A value of -1
 * means undecided; the first CurrentShapeKernels call, or Reset, stores the best path. Force can
 * override the choice with any path the machine supports.
 */
#include "parts/surface/shapekernels.h"

#include <atomic>

namespace partsengine {

namespace {

bool MachineHasAvx2() {
#if defined(__x86_64__) || defined(__i386__)
  // A GCC/Clang builtin that queries the running processor. Other architectures return false, so
  // only the plain path is offered there.
  return __builtin_cpu_supports("avx2");
#else
  return false;
#endif
}

bool MachineHasAvx512() {
#if defined(__x86_64__) || defined(__i386__)
  // Both the base and the byte/word AVX-512 sets must be present.
  return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw");
#else
  return false;
#endif
}

EShapeKernels BestShapeKernels() {
  if (MachineHasAvx512() && MachineHasAvx2())
    return EShapeKernels::kAvx512;
  return MachineHasAvx2() ? EShapeKernels::kAvx2 : EShapeKernels::kPlain;
}

// -1 until the first use decides; then the path as an int.
std::atomic<int> g_kernels{-1};

}  // namespace

std::vector<EShapeKernels> AvailableShapeKernels() {
  std::vector<EShapeKernels> paths = {EShapeKernels::kPlain};
  if (MachineHasAvx2())
    paths.push_back(EShapeKernels::kAvx2);
  // BestShapeKernels also requires AVX2, so AVX-512 is listed only after AVX2.
  if (BestShapeKernels() == EShapeKernels::kAvx512)
    paths.push_back(EShapeKernels::kAvx512);
  return paths;
}

bool ForceShapeKernels(EShapeKernels kernels) {
  // The check relies on the enum order plain < AVX2 < AVX-512. For example, forcing kAvx512 (2)
  // when the best path is kAvx2 (1) fails.
  if (kernels != EShapeKernels::kPlain && static_cast<int>(kernels) > static_cast<int>(BestShapeKernels()))
    return false;
  g_kernels.store(static_cast<int>(kernels), std::memory_order_relaxed);
  return true;
}

void ResetShapeKernels() { g_kernels.store(static_cast<int>(BestShapeKernels()), std::memory_order_relaxed); }

EShapeKernels CurrentShapeKernels() {
  int kernels = g_kernels.load(std::memory_order_relaxed);
  // Racing first calls compute the same best path, so their relaxed stores agree.
  if (kernels < 0) {
    kernels = static_cast<int>(BestShapeKernels());
    g_kernels.store(kernels, std::memory_order_relaxed);
  }
  return static_cast<EShapeKernels>(kernels);
}

bool ShapeKernelsUseAvx2() { return CurrentShapeKernels() != EShapeKernels::kPlain; }

bool ShapeKernelsUseAvx512() { return CurrentShapeKernels() == EShapeKernels::kAvx512; }

}  // namespace partsengine

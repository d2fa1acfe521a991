/*
 * Runs a chain's filters in order on the same vectors, so each filter works on the previous one's
 * output, and reports the longest tail among them rather than their sum.
 */
#include "sound/filters/filterprocess.h"

namespace kiwi {

void RunChainMono(const FilterChain& chain, std::vector<float>& samples, uint32_t requested) {
  for (const auto& filter : chain)
    filter->ProcessMono(samples, requested);
}

void RunChainStereo(const FilterChain& chain, std::vector<float>& left, std::vector<float>& right,
                    uint32_t requested) {
  for (const auto& filter : chain)
    filter->ProcessStereo(left, right, requested);
}

uint32_t ChainTailLength(const FilterChain& chain, uint32_t frames) {
  uint32_t tail = 0;
  for (const auto& filter : chain)
    tail = std::max(tail, filter->GetTailLength(frames));
  return tail;
}

}  // namespace kiwi

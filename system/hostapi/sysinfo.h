// Host API (system/hostapi, namespace win32only): the host services the engine
// calls, served from platform/.
// Texts that describe the machine the game runs on, for the scripts'
// support information.  No state is kept.  Texts are Shift-JIS.
#pragma once

#include <cstdint>
#include <string>

namespace platform {
struct SCpuIdLeaves;
}

namespace win32only {

// Feature bits, lowest first: MMX, SSE, SSE2, SSE3, SSSE3, SSE4.1, SSE4.2,
// AVX, AVX2.  The brand is cut at its first zero byte; empty (and all
// numbers 0) on processors that cannot identify themselves.
void GetCPUInfo(std::string& vendor, uint32_t& signature, uint32_t& features, std::string& brand);
// Physical memory in mebibytes: the total and what is in use.
void GetMemoryInfo(int& total, int& used);
// Product, service pack and processor architecture, each ending in "：".
std::string GetOSText();
// "1920 x 1080 (32bpp)": the desktop's mode.
std::string GetScreenModeText();
// The international calling code of the user's country ("81" for Japan);
// empty when the country is not known.
std::string GetCountryCode();

// The pieces, for what the system reports.
uint32_t PackCPUFeatures(const platform::SCpuIdLeaves& leaves);
// Processor architecture codes: 0 x86, 5 ARM, 6 IA64, 9 x64, others.
std::string ComposeOSText(int major, int minor, bool server, int servicePack, int architecture);
std::string CallingCodeOfTerritory(const std::string& territory);

}  // namespace win32only

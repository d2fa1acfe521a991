// Host API (system/hostapi, namespace win32only): the host services the engine
// calls, served from platform/.
// Texts that describe the machine.
#include "system/hostapi/sysinfo.h"

#include <climits>
#include <cstring>
#include <memory>

#include "base/format/format.h"
#include "base/sjis.h"
#include "platform/display.h"
#include "platform/sysinfo.h"

namespace win32only {

namespace {

// Shifting right by 20 divides by 1,048,576 and rounds down, so 16 GiB gives 16384; counts larger
// than INT_MAX are clamped instead of wrapping negative.
int ToMebibytes(uint64_t bytes) {
  const uint64_t mebibytes = bytes >> 20;
  return mebibytes > static_cast<uint64_t>(INT_MAX) ? INT_MAX : static_cast<int>(mebibytes);
}

// The system's code for the processor architecture the OS runs on.
int ArchitectureCode() {
  // Gives the numbers ComposeOSText switches on; kArchArm64 yields 12 and unlisted values 0xFFFF,
  // and ComposeOSText prints both as "etc：".
  switch (platform::NativeArchitecture()) {
    case platform::kArchX86:
      return 0;
    case platform::kArchArm:
      return 5;
    case platform::kArchIA64:
      return 6;
    case platform::kArchX64:
      return 9;
    case platform::kArchArm64:
      return 12;
    default:
      return 0xFFFF;
  }
}

}  // namespace

uint32_t PackCPUFeatures(const platform::SCpuIdLeaves& leaves) {
  // Without leaf 1 no feature flags can be read, so the result is 0.
  if (!leaves.available || leaves.maxLeaf < 1)
    return 0;
  const uint32_t ecx = leaves.leaf1[2];
  const uint32_t edx = leaves.leaf1[3];
  // Leaf 7 is used only when the processor reports it; otherwise AVX2 counts as absent.
  const uint32_t ebx7 = leaves.maxLeaf >= 7 ? leaves.leaf7Ebx : 0;
  const bool flags[9] = {
      (edx >> 23 & 1) != 0, (edx >> 25 & 1) != 0, (edx >> 26 & 1) != 0,  // MMX, SSE, SSE2
      (ecx >> 0 & 1) != 0,  (ecx >> 9 & 1) != 0,  (ecx >> 19 & 1) != 0,  // SSE3, SSSE3, SSE4.1
      (ecx >> 20 & 1) != 0, (ecx >> 28 & 1) != 0, (ebx7 >> 5 & 1) != 0,  // SSE4.2, AVX, AVX2
  };
  uint32_t packed = 0;
  // Bit i of the result is flags[i]: a processor with only MMX, SSE and SSE2 gives 0b111, that is
  // 7.
  for (int i = 0; i < 9; ++i)
    packed |= flags[i] ? 1u << i : 0u;
  return packed;
}

void GetCPUInfo(std::string& vendor, uint32_t& signature, uint32_t& features, std::string& brand) {
  const platform::SCpuIdLeaves& leaves = platform::CpuIdLeaves();
  // The outputs are reset first, so a processor that cannot identify itself leaves them empty and
  // 0 instead of keeping the caller's old values.
  vendor.clear();
  brand.clear();
  signature = 0;
  features = 0;
  if (!leaves.available)
    return;
  // The buffer has one spare zero byte, so a zero follows the 12 vendor bytes or the 48 brand
  // bytes and strlen stops inside the buffer.
  char text[49] = {};
  std::memcpy(text, leaves.vendor, 12);
  vendor.assign(text, std::strlen(text));
  signature = leaves.leaf1[0];
  features = PackCPUFeatures(leaves);
  // A processor whose extended leaves end before 0x80000004 gets an empty brand.
  if (leaves.maxExtendedLeaf >= 0x80000004u) {
    std::memcpy(text, leaves.brand, 48);
    text[48] = '\0';
    brand.assign(text, std::strlen(text));
  }
}

void GetMemoryInfo(int& total, int& used) {
  uint64_t totalBytes = 0, availableBytes = 0;
  // When the platform cannot report memory, both values are 0.
  if (!platform::PhysicalMemory(totalBytes, availableBytes)) {
    total = used = 0;
    return;
  }
  total = ToMebibytes(totalBytes);
  // Used memory is computed in bytes before conversion and relies on available never exceeding
  // total.
  used = ToMebibytes(totalBytes - availableBytes);
}

std::string ComposeOSText(int major, int minor, bool server, int servicePack, int architecture) {
  struct SProduct {
    int major, minor;
    const char* workstation;
    const char* server;  // null: not tested for servers
  };
  // A null server text means the version has no server name, so a server query for that version
  // matches nothing.
  static const SProduct kProducts[] = {
      {5, 0, "Windows2000：", nullptr},
      {5, 1, "WindowsXP：", nullptr},
      {6, 0, "WindowsVista：", "WindowsServer2008："},
      {6, 1, "Windows7：", "WindowsServer2008R2："},
      {6, 2, "Windows8：", "WindowsServer2012："},
      {6, 3, "Windows8.1：", "WindowsServer2012R2："},
      {10, 0, "Windows10：", "WindowsServer2016"},
  };
  std::string text;
  bool found = false;
  // The first entry that matches the version and has a text for the edition wins: (6, 1) as a
  // workstation gives "Windows7：".
  for (const SProduct& product : kProducts) {
    const char* name = server ? product.server : product.workstation;
    if (name != nullptr && product.major == major && product.minor == minor) {
      text = common::SJISFromUTF8Literal(name);
      found = true;
      break;
    }
  }
  // An unmatched server keeps an empty product part, so its text starts with the service-pack
  // field.
  if (!found && !server)
    text = SJIS("不明：");

  // Pack 0 still appends a separator so the field count stays the same; any value outside 0 to 5,
  // negatives included, takes the default.
  switch (servicePack) {
    case 5:
      text += SJIS("SP5：");
      break;
    case 4:
      text += SJIS("SP4：");
      break;
    case 3:
      text += SJIS("SP3：");
      break;
    case 2:
      text += SJIS("SP2：");
      break;
    case 1:
      text += SJIS("SP1：");
      break;
    case 0:
      text += SJIS("：");
      break;
    default:
      text += SJIS("SP6以上：");
      break;
  }

  switch (architecture) {
    case 0:
      text += SJIS("32：");
      break;
    case 9:
      text += SJIS("64：");
      break;
    case 5:
      text += SJIS("ARM：");
      break;
    case 6:
      text += SJIS("IA64：");
      break;
    default:
      text += SJIS("etc：");
      break;
  }
  return text;
}

std::string GetOSText() {
  // This system is no Windows version: the product is "unknown", with no
  // service pack.
  return ComposeOSText(0, 0, false, 0, ArchitectureCode());
}

std::string GetScreenModeText() {
  std::unique_ptr<platform::IDisplay> display = platform::CreateDisplay(nullptr);
  platform::SDisplayMode mode;
  // On failure a default-constructed mode is printed rather than whatever GetDesktopMode left
  // behind.
  if (!display->GetDesktopMode(mode))
    mode = platform::SDisplayMode{};
  return common::FormatString("%d x %d (%dbpp)", mode.width, mode.height, mode.bitsPerPixel);
}

std::string CallingCodeOfTerritory(const std::string& territory) {
  struct SCode {
    const char* territory;
    const char* code;
  };
  static const SCode kCodes[] = {
      {"JP", "81"},  {"US", "1"},   {"CA", "1"},   {"GB", "44"},  {"KR", "82"},  {"CN", "86"},  {"TW", "886"},
      {"HK", "852"}, {"MO", "853"}, {"SG", "65"},  {"DE", "49"},  {"FR", "33"},  {"IT", "39"},  {"ES", "34"},
      {"PT", "351"}, {"NL", "31"},  {"BE", "32"},  {"CH", "41"},  {"AT", "43"},  {"SE", "46"},  {"NO", "47"},
      {"DK", "45"},  {"FI", "358"}, {"IE", "353"}, {"PL", "48"},  {"CZ", "420"}, {"HU", "36"},  {"GR", "30"},
      {"RU", "7"},   {"UA", "380"}, {"TR", "90"},  {"IL", "972"}, {"SA", "966"}, {"AE", "971"}, {"EG", "20"},
      {"ZA", "27"},  {"BR", "55"},  {"MX", "52"},  {"AR", "54"},  {"CL", "56"},  {"AU", "61"},  {"NZ", "64"},
      {"IN", "91"},  {"TH", "66"},  {"ID", "62"},  {"PH", "63"},  {"MY", "60"},  {"VN", "84"},
  };
  // The search is linear and case-sensitive: "jp" finds nothing and gives the empty string, and US
  // and CA share "1".
  for (const SCode& code : kCodes)
    if (territory == code.territory)
      return code.code;
  return {};
}

std::string GetCountryCode() { return CallingCodeOfTerritory(platform::LocaleTerritory()); }

}  // namespace win32only

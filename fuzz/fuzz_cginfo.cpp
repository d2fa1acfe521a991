// Fuzzes the CG description files: the whole-file readers, the header and
// size readers over every leading part of the input, and composition over
// fixed bases and over the input itself.  Every composed surface is read to
// its last byte.
#include <cstddef>
#include <cstdint>
#include <string>

#include "base/interfaceptr.h"
#include "fuzz/cginfofuzz.h"
#include "fuzz/imagedecoder.h"
#include "media/cg/cgcompose.h"
#include "media/cg/cginfo.h"
#include "media/cg/cginfofile.h"
#include "media/codec/decodecg.h"
#include "media/surface/graph.h"
#include "media/surface/surface.h"
#include "media/surface/surfacefactory.h"

namespace {

using common::CInterfacePtr;

// Composition is skipped when a declared size or an embedded image covers more than this many
// pixels (2^22 = 4,194,304). For example, 2048 x 2048 equals the cap and is still composed, while
// 2049 x 2048 is skipped.
constexpr int64_t kMaxComposedPixels = int64_t{1} << 22;

// Makes a surface of the given size through the surface factory's Create, and adopts the returned
// reference into the smart pointer.
CInterfacePtr<ISurface> Plain(int width, int height) {
  return common::AdoptInterface<ISurface>(surfacefactory::CSurface::Create(width, height, true, true));
}

// Sniffs the file kind from the bytes and hands them to that kind's info reader. The Plain kind,
// and any kind the switch does not list, give an empty pointer.
CInterfacePtr<ICGInfo> InfoOf(const uint8_t* data, size_t size) {
  switch (cgmanager::GetCGFileKind(data, size)) {
    case cgmanager::ECGFileKind::DCF:
      return cgmanager::ReadDCFInfo(data, size);
    case cgmanager::ECGFileKind::PCF:
      return cgmanager::ReadPCFInfo(data, size);
    case cgmanager::ECGFileKind::CCR:
      return cgmanager::ReadCCRInfo(data, size);
    case cgmanager::ECGFileKind::Plain:
      break;
  }
  return {};
}

// Answers the composers' requests for named bases. Three fixed names give plain surfaces. Any
// other name is taken to mean the input itself, composed again one level deeper.
class CFuzzBases final : public cgmanager::ICGBaseSource {
public:
  // depth is 0 for the top-level source, and each nested source gets depth + 1.
  CFuzzBases(const uint8_t* data, size_t size, IDecodeCG* decoder, int depth)
      : m_data(data), m_size(size), m_decoder(decoder), m_depth(depth) {}

  // Made once for the run; the target never starts the components.
  static surfacefactory::CSurfaceFactory& Factory() {
    // Both objects are created on the first call and never freed, so one instance serves every
    // input for the whole run.
    static auto* factory = new surfacefactory::CSurfaceFactory;
    return *factory;
  }
  static graph::CGraphImplement& Graph() {
    static auto* graph = new graph::CGraphImplement;
    return *graph;
  }

  // The "trim" surface is the canvas minus its margins on each side, which matches the margins
  // that GetBaseInfo reports for that name.
  CInterfacePtr<ISurface> LoadBase(const std::string& name) override {
    if (name == "plain")
      return Plain(cginfofuzz::kPlainSize, cginfofuzz::kPlainSize);
    if (name == "trim")
      return Plain(cginfofuzz::kTrimCanvasWidth - cginfofuzz::kTrimLeft - cginfofuzz::kTrimRight,
                   cginfofuzz::kTrimCanvasHeight - cginfofuzz::kTrimTop - cginfofuzz::kTrimBottom);
    if (name == "small")
      return Plain(cginfofuzz::kSmallSize, cginfofuzz::kSmallSize);
    // This stops self-reference: depth 0 composes the input at depth 1, depth 1 composes it again
    // at depth 2, and depth 2 returns empty. At most two nested compositions therefore run under
    // the top-level one.
    if (m_depth >= 2)
      return {};
    CFuzzBases deeper(m_data, m_size, m_decoder, m_depth + 1);
    return Compose(m_data, m_size, m_decoder, deeper);
  }

  // Gives the info that matches LoadBase for each name. For "small", the info reports
  // kSmallClaimedSize, a separate constant from the kSmallSize the surface is built with.
  CInterfacePtr<ICGInfo> GetBaseInfo(const std::string& name) override {
    if (name == "plain")
      return common::AdoptInterface<ICGInfo>(
          new cgmanager::CCGInfo(cginfofuzz::kPlainSize, cginfofuzz::kPlainSize, name));
    if (name == "trim")
      return common::AdoptInterface<ICGInfo>(new cgmanager::CPCFInfo(
          cginfofuzz::kTrimCanvasWidth, cginfofuzz::kTrimCanvasHeight, 32, name, cginfofuzz::kTrimLeft,
          cginfofuzz::kTrimTop, cginfofuzz::kTrimRight, cginfofuzz::kTrimBottom));
    if (name == "small")
      return common::AdoptInterface<ICGInfo>(
          new cgmanager::CCGInfo(cginfofuzz::kSmallClaimedSize, cginfofuzz::kSmallClaimedSize, name));
    // Other names describe the input itself. InfoOf never calls back into a base source, so no
    // depth limit is needed here.
    return InfoOf(m_data, m_size);
  }

  // Sends the input to the loader for its kind. DCF gets both the decoder and the bases, PCF gets
  // only the decoder, and CCR gets the bases plus the shared factory and graph.
  static CInterfacePtr<ISurface> Compose(const uint8_t* data, size_t size, IDecodeCG* decoder, CFuzzBases& bases) {
    switch (cgmanager::GetCGFileKind(data, size)) {
      case cgmanager::ECGFileKind::DCF:
        return cgmanager::LoadDCF(data, size, decoder, bases);
      case cgmanager::ECGFileKind::PCF:
        return cgmanager::LoadPCF(data, size, decoder);
      case cgmanager::ECGFileKind::CCR:
        return cgmanager::LoadCCR(data, size, bases, Factory(), Graph());
      case cgmanager::ECGFileKind::Plain:
        break;
    }
    return {};
  }

private:
  const uint8_t* m_data;
  size_t m_size;
  IDecodeCG* m_decoder;
  int m_depth;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Inputs larger than 1 MiB (1,048,576 bytes) are ignored.
  if (size > (1u << 20))
    return 0;

  cgmanager::SDCFFile dcf;
  cgmanager::SPCFFile pcf;
  cgmanager::SCCRFile ccr;
  // All three parsers run on the same bytes whatever the kind; their results feed only the size
  // gate below.
  const bool isDCF = cgmanager::ParseDCF(data, size, dcf);
  const bool isPCF = cgmanager::ParsePCF(data, size, pcf);
  const bool isCCR = cgmanager::ParseCCR(data, size, ccr);
  // The queries read leading parts only; the readers must stay inside them.
  for (size_t head : {size_t(cgmanager::kSizeHeadBytes), size_t(cgmanager::kInfoHeadBytes), size}) {
    // Each head is clamped to the input. For example, with a 10-byte input every pass reads all 10
    // bytes, and the last pass always reads the whole input.
    const size_t length = head < size ? head : size;
    int32_t width = 0, height = 0;
    (void)cgmanager::ReadInfoFileSize(data, length, width, height);
    (void)cgmanager::ReadDCFInfo(data, length);
    (void)cgmanager::ReadPCFInfo(data, length);
    (void)cgmanager::ReadCCRInfo(data, length);
  }

  // Pictures up to the engine's image cap are sound but slow to make and
  // clear: composition is left out for those above a few million pixels,
  // which the tests cover.
  const auto pixels = [](int64_t width, int64_t height) { return width * height; };
  decodecg::CDecodeCG decoder{CInterfacePtr<ISurfaceFactory>(&CFuzzBases::Factory())};
  // True only when an image is present, its size fits int32, the decoder reads its dimensions, and
  // the area exceeds the cap. An image whose size cannot be read counts as not large.
  const auto largeImage = [&decoder, &pixels](const uint8_t* image, size_t imageSize) {
    int32_t width = 0, height = 0;
    return image && imageSize <= size_t(INT32_MAX) &&
           decoder.GetSize(image, static_cast<int32_t>(imageSize), width, height) &&
           pixels(width, height) > kMaxComposedPixels;
  };
  // The widths are widened to int64 before multiplying, so two int32 sides cannot overflow. CCR is
  // gated only by its declared size, since it carries no image here.
  if ((isDCF && (pixels(dcf.width, dcf.height) > kMaxComposedPixels || largeImage(dcf.image, dcf.imageSize))) ||
      (isPCF && (pixels(pcf.width, pcf.height) > kMaxComposedPixels || largeImage(pcf.image, pcf.imageSize))) ||
      (isCCR && pixels(ccr.width, ccr.height) > kMaxComposedPixels))
    return 0;

  CFuzzBases bases(data, size, &decoder, 0);
  CInterfacePtr<ISurface> composed = CFuzzBases::Compose(data, size, &decoder, bases);
  fuzzimage::Touch(composed.Get());
  return 0;
}

#include "media/cg/cgcompose.h"

#include <algorithm>
#include <cstring>

#include "interfaces/icgsurface.h"
#include "interfaces/igraph.h"
#include "media/cg/cginfofile.h"
#include "media/surface/graphcomponent.h"
#include "media/surface/surfacefactory.h"

namespace cgmanager {

namespace {

common::CInterfacePtr<ISurface> Decode(IDecodeCG* decoder, const uint8_t* data, size_t size) {
  if (!decoder || size > static_cast<size_t>(INT32_MAX))
    return {};
  return common::CInterfacePtr<ISurface>(decoder->Decode(data, static_cast<int32_t>(size)), common::AdoptRef);
}

bool Is32Bit(ISurface& surface) { return surface.GetBitsPerPixel() == 32 && surface.GetPixelAddress(0, 0); }

// The half-open range [first, end) of one axis of a flagged block that takes
// base pixels: inside the block, inside the canvas minus its margins, and
// inside the base picture (which starts at the leading margin).
void BaseRange(int64_t blockStart, int64_t canvas, int64_t lead, int64_t trail, int64_t baseSize, int64_t& first,
               int64_t& end) {
  first = std::max({blockStart, lead, int64_t{0}});
  end = std::min({blockStart + kDCFBlockSize, canvas - trail, lead + baseSize});
}

// Copies every flagged block from base into picture.  The flag count was
// checked against the block count.
void TakeFlaggedBlocks(ISurface& picture, ISurface& base, ICGInfo& baseInfo, const std::vector<uint8_t>& flags) {
  const int32_t width = picture.GetWidth();
  const int32_t height = picture.GetHeight();
  const int32_t columns = width / kDCFBlockSize;
  const int32_t left = baseInfo.GetMarginLeft();
  const int32_t top = baseInfo.GetMarginTop();
  const int32_t right = baseInfo.GetMarginRight();
  const int32_t bottom = baseInfo.GetMarginBottom();
  for (size_t index = 0; index < flags.size(); ++index) {
    if (flags[index] == 0)
      continue;
    const int64_t blockX = int64_t(index % size_t(columns)) * kDCFBlockSize;
    const int64_t blockY = int64_t(index / size_t(columns)) * kDCFBlockSize;
    int64_t x0, x1, y0, y1;
    BaseRange(blockX, width, left, right, base.GetWidth(), x0, x1);
    BaseRange(blockY, height, top, bottom, base.GetHeight(), y0, y1);
    if (x0 >= x1 || y0 >= y1)
      continue;
    const size_t rowBytes = size_t(x1 - x0) * 4;
    for (int64_t y = y0; y < y1; ++y)
      std::memcpy(picture.GetPixelAddress(int32_t(x0), int32_t(y)),
                  base.GetPixelAddress(int32_t(x0 - left), int32_t(y - top)), rowBytes);
  }
}

// Moves the cut (x, y, w, h), given on the base's full canvas, onto the
// trimmed picture of a PCF base: the part left of or above the picture is
// dropped and shifts the destination instead, and the cut ends at the
// picture's right and bottom edge.
struct SCutRect {
  int64_t sx, sy, dx, dy, w, h;
};

void OntoTrimmedBase(SCutRect& r, ICGInfo& info) {
  const int64_t left = info.GetMarginLeft();
  const int64_t top = info.GetMarginTop();
  const int64_t trimmedWidth = int64_t{info.GetWidth()} - left - info.GetMarginRight();
  const int64_t trimmedHeight = int64_t{info.GetHeight()} - top - info.GetMarginBottom();
  if (r.sx < left) {
    r.dx = left - r.sx;
    r.w -= left - r.sx;
    r.sx = 0;
  } else {
    r.sx -= left;
  }
  if (r.sy < top) {
    r.dy = top - r.sy;
    r.h -= top - r.sy;
    r.sy = 0;
  } else {
    r.sy -= top;
  }
  if (r.sx + r.w > trimmedWidth)
    r.w = trimmedWidth - r.sx;
  if (r.sy + r.h > trimmedHeight)
    r.h = trimmedHeight - r.sy;
}

int32_t ToInt32(int64_t value) { return int32_t(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX)); }

}  // namespace

common::CInterfacePtr<ISurface> CreateSurfaceLike(ISurfaceFactory& factory, ISurface& like, int32_t width,
                                                  int32_t height) {
  ISurface* made = nullptr;
  if (like.HasColour())
    made = like.HasAlpha() ? factory.CreateSurface(width, height, 32) : factory.CreateColourSurface(width, height, 32);
  else if (like.HasAlpha())
    made = factory.CreateAlphaSurface(width, height);
  return common::AdoptInterface(made);
}

common::CInterfacePtr<ISurface> LoadDCF(const uint8_t* data, size_t size, IDecodeCG* decoder, ICGBaseSource& bases) {
  SDCFFile file;
  if (!ParseDCF(data, size, file))
    return {};
  common::CInterfacePtr<ISurface> picture = Decode(decoder, file.image, file.imageSize);
  if (picture.IsNull())
    return {};
  common::CInterfacePtr<ISurface> base = bases.LoadBase(file.baseName);
  common::CInterfacePtr<ICGInfo> info = bases.GetBaseInfo(file.baseName);
  if (base.IsNull() || info.IsNull())
    return {};

  const int32_t width = picture->GetWidth();
  const int32_t height = picture->GetHeight();
  if (width < kDCFBlockSize || height < kDCFBlockSize || width != info->GetWidth() || height != info->GetHeight())
    return {};
  if (picture->HasColour() != base->HasColour() || picture->HasAlpha() != base->HasAlpha())
    return {};
  if (!Is32Bit(*picture.Get()) || !Is32Bit(*base.Get()))
    return {};
  const size_t blocks = size_t(width / kDCFBlockSize) * size_t(height / kDCFBlockSize);
  if (file.flags.size() != blocks)
    return {};
  TakeFlaggedBlocks(*picture.Get(), *base.Get(), *info.Get(), file.flags);
  return picture;
}

common::CInterfacePtr<ISurface> LoadPCF(const uint8_t* data, size_t size, IDecodeCG* decoder) {
  SPCFFile file;
  if (!ParsePCF(data, size, file))
    return {};
  return Decode(decoder, file.image, file.imageSize);
}

common::CInterfacePtr<ISurface> LoadCCR(const uint8_t* data, size_t size, ICGBaseSource& bases) {
  common::CInterfacePtr<ISurfaceFactory> factory = surfacefactory::GetSurfaceFactory();
  common::CInterfacePtr<IGraph> graph;
  if (factory.IsNull() || !graph::AssignGlobalGraph(graph))
    return {};
  return LoadCCR(data, size, bases, *factory.Get(), *graph.Get());
}

common::CInterfacePtr<ISurface> LoadCCR(const uint8_t* data, size_t size, ICGBaseSource& bases,
                                        ISurfaceFactory& factory, IGraph& graph) {
  SCCRFile file;
  if (!ParseCCR(data, size, file))
    return {};
  common::CInterfacePtr<ISurface> base = bases.LoadBase(file.baseName);
  common::CInterfacePtr<ICGInfo> info = bases.GetBaseInfo(file.baseName);
  if (base.IsNull() || info.IsNull())
    return {};
  common::CInterfacePtr<ISurface> cut = CreateSurfaceLike(factory, *base.Get(), file.width, file.height);
  if (cut.IsNull())
    return {};

  SCutRect r{file.x, file.y, 0, 0, file.width, file.height};
  if (info->GetType() == kCGInfoPCF)
    OntoTrimmedBase(r, *info.Get());
  // The copy clips against both surfaces, so a rectangle reaching outside
  // the base copies only what lies inside it.
  graph.CopyPixels(cut.Get(), ToInt32(r.dx), ToInt32(r.dy), base.Get(), ToInt32(r.sx), ToInt32(r.sy), ToInt32(r.w),
                   ToInt32(r.h));
  return cut;
}

}  // namespace cgmanager

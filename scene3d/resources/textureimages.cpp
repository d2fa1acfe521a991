// Texture images of the resource manager: decoding, alpha maps, inverted
// alpha variants and reduced copies, and the surface cache around them.
#include <algorithm>
#include <cstdint>
#include <limits>
#include <vector>

#include "base/file.h"
#include "base/format/format.h"
#include "base/sjis.h"
#include "interfaces/icgsurface.h"
#include "interfaces/idecodecg.h"
#include "interfaces/igraph.h"
#include "interfaces/isurface.h"
#include "interfaces/isurfacefactory.h"
#include "media/codec/cgdecoder.h"
#include "scene3d/common/errorqueue.h"
#include "scene3d/resources/resourcemanager.h"

namespace sealengine {

namespace {

// Images in the archive: the image name (extension and all) + ".qnt".
constexpr const char* kArchiveImageExtension = ".qnt";
// Appended to cache keys for the inverted variants, so they are cached apart from the plain image
// or pair.
constexpr const char* kInvertedSuffix = ":A";

// Both pointers are dereferenced, so both must be non-null; only the sizes are compared.
bool SameSize(ISurface* a, ISurface* b) {
  return a->GetWidth() == b->GetWidth() && a->GetHeight() == b->GetHeight();
}

// Writes byte 3 of every destination pixel from the same source pixel,
// walking both surfaces by their own pitches.
template <class Alpha>
void WriteAlpha(ISurface* destination, ISurface* source, Alpha alpha) {
  // The destination's size bounds both walks and both are read at four bytes per pixel, so the
  // source must be at least as large; every caller checks SameSize first.
  const int32_t width = destination->GetWidth();
  const int32_t height = destination->GetHeight();
  for (int32_t y = 0; y < height; ++y) {
    uint8_t* out = destination->GetPixelAddress(0, y);
    const uint8_t* in = source->GetPixelAddress(0, y);
    for (int32_t x = 0; x < width; ++x, out += 4, in += 4)
      out[3] = alpha(in);
  }
}

}  // namespace

// ---- decoding -----------------------------------------------------------------

common::CInterfacePtr<ISurface> CResourceManager::DecodeImage(const uint8_t* data, size_t size) const {
  // The decoder takes 32-bit sizes.
  if (m_decoder.IsNull() || data == nullptr || size == 0 ||
      size > static_cast<size_t>(std::numeric_limits<int32_t>::max()))
    return {};
  // The size was range-checked above, so the cast to int32_t cannot overflow.
  ICGSurface* decoded = m_decoder->Decode(data, static_cast<int32_t>(size));
  if (decoded == nullptr)
    return {};
  // The pointer takes its own reference and the decoder's is then released, so the result holds
  // one reference in place of the decoder's.
  common::CInterfacePtr<ISurface> surface(decoded);
  decoded->Release();
  return surface;
}

common::CInterfacePtr<ISurface> CResourceManager::LoadImageFile(const std::string& image) const {
  // An image file holds at most the largest picture the decoders take,
  // uncompressed, and its headers.
  constexpr uint32_t kMaxImageFileBytes = uint32_t(decodecg::kMaxImagePixels * 4 + (1 << 20));
  std::vector<uint8_t> bytes;
  if (!filesystem::ReadFileToVector(FolderPath(image), bytes, kMaxImageFileBytes))
    return {};
  return DecodeImage(bytes.data(), bytes.size());
}

common::CInterfacePtr<ISurface> CResourceManager::LoadImageFromArchive(const std::string& image) const {
  common::CInterfacePtr<IMemory> memory;
  // The archive entry is the image name plus .qnt, so tex.bmp is looked up as tex.bmp.qnt; an
  // empty entry counts as missing.
  if (!LoadArchiveEntry(image + kArchiveImageExtension, memory) || memory.IsNull() || memory->GetSize() <= 0)
    return {};
  return DecodeImage(memory->GetData(), static_cast<size_t>(memory->GetSize()));
}

common::CInterfacePtr<ISurface> CResourceManager::LoadImage(const std::string& image) const {
  // A loose file in the folder wins; the archive is tried only when Exists finds no file.
  return Exists(image) ? LoadImageFile(image) : LoadImageFromArchive(image);
}

// ---- pixel steps ----------------------------------------------------------------

bool CResourceManager::CopyColour(ISurface* destination, ISurface* source) const {
  // Sizes must match and the destination needs colour; a colourless source gives opaque white, 255
  // in all four bytes, which a later alpha step overwrites in byte 3.
  if (m_graph.IsNull() || !SameSize(destination, source) || !destination->HasColour())
    return false;
  const int32_t width = destination->GetWidth();
  const int32_t height = destination->GetHeight();
  if (source->HasColour())
    m_graph->CopyPixels(destination, 0, 0, source, 0, 0, width, height);
  else
    m_graph->FillPixels(destination, 0, 0, width, height, 255, 255, 255, 255);
  return true;
}

bool CResourceManager::CopyAlpha(ISurface* destination, ISurface* source) const {
  if (!destination->HasColour() || !SameSize(destination, source))
    return false;
  // With a source alpha channel the graph copies it; otherwise byte 0 of each source pixel becomes
  // the alpha, so a byte 0 of 128 gives alpha 128.
  if (source->HasAlpha()) {
    if (m_graph.IsNull())
      return false;
    m_graph->CopyAlpha(destination, 0, 0, source, 0, 0, destination->GetWidth(), destination->GetHeight());
    return true;
  }
  WriteAlpha(destination, source, [](const uint8_t* pixel) { return pixel[0]; });
  return true;
}

bool CResourceManager::CopyInvertedAlpha(ISurface* destination, ISurface* source) const {
  if (!destination->HasColour() || !SameSize(destination, source))
    return false;
  // The colour's byte 0 wins over the alpha when the source has both.
  const int byte = source->HasColour() ? 0 : 3;
  // For example, a colour source whose byte 0 is 200 gives alpha 55; an alpha-only source is read
  // at byte 3.
  WriteAlpha(destination, source, [byte](const uint8_t* pixel) { return static_cast<uint8_t>(255 - pixel[byte]); });
  return true;
}

// ---- combined images ----------------------------------------------------------------

common::CInterfacePtr<ISurface> CResourceManager::MergeWithAlpha(ISurface* colour, ISurface* alpha,
                                                                 bool invert) const {
  if (!colour->HasColour() || m_surfaceFactory.IsNull())
    return {};
  // Only the straight merge reports a size mismatch; the inverted merge returns empty without a
  // report.
  if (!SameSize(colour, alpha)) {
    if (!invert)
      ReportError(common::FormatString(SJIS("統合されるテクスチャのサイズが一致しません。%d x %d != %d x %d"),
                                       colour->GetWidth(), colour->GetHeight(), alpha->GetWidth(),
                                       alpha->GetHeight()));
    return {};
  }
  common::CInterfacePtr<ISurface> merged(
      m_surfaceFactory->CreateSurface(colour->GetWidth(), colour->GetHeight(), 32), common::AdoptRef);
  // Colour goes first because CopyColour may fill all four bytes with 255; the alpha step must
  // then overwrite byte 3.
  if (merged.IsNull() || !CopyColour(merged.Get(), colour))
    return {};
  const bool copied = invert ? CopyInvertedAlpha(merged.Get(), alpha) : CopyAlpha(merged.Get(), alpha);
  return copied ? merged : common::CInterfacePtr<ISurface>();
}

common::CInterfacePtr<ISurface> CResourceManager::MergeAlphaMap(ISurface* colour, ISurface* alpha) const {
  return MergeWithAlpha(colour, alpha, false);
}

common::CInterfacePtr<ISurface> CResourceManager::MergeInvertedAlphaMap(ISurface* colour, ISurface* alpha) const {
  return MergeWithAlpha(colour, alpha, true);
}

common::CInterfacePtr<ISurface> CResourceManager::MakeInvertedAlphaImage(ISurface* image) const {
  if (!image->HasColour() || m_surfaceFactory.IsNull() || m_graph.IsNull())
    return {};
  // The copy starts as a colour surface of the image's size; its alpha is set in the branch below.
  common::CInterfacePtr<ISurface> inverted(
      m_surfaceFactory->CreateColourSurface(image->GetWidth(), image->GetHeight(), 32), common::AdoptRef);
  if (inverted.IsNull() || !CopyColour(inverted.Get(), image))
    return {};
  // An image without alpha counts as fully opaque, so its inverse is alpha 0 everywhere; with
  // alpha, CopyInvertedAlpha reads the image's byte 0 because the image has colour.
  if (image->HasAlpha()) {
    if (!CopyInvertedAlpha(inverted.Get(), image))
      return {};
  } else {
    m_graph->FillAlpha(inverted.Get(), 0, 0, image->GetWidth(), image->GetHeight(), 0);
  }
  return inverted;
}

common::CInterfacePtr<ISurface> CResourceManager::MakeReducedSurface(ISurface* source, int32_t shift) const {
  if (source == nullptr || shift <= 0 || m_surfaceFactory.IsNull() || m_graph.IsNull())
    return {};
  // Scripts choose the level: a shift past the width of an int leaves 1.
  const auto reduce = [shift](int32_t side) { return shift >= 31 ? 1 : std::max(side >> shift, 1); };
  const int32_t width = reduce(source->GetWidth());
  const int32_t height = reduce(source->GetHeight());
  // Only a source with both colour and alpha keeps an alpha channel; an alpha-only source gets a
  // colour surface.
  ISurface* made = source->HasColour() && source->HasAlpha()
                       ? m_surfaceFactory->CreateSurface(width, height, 32)
                       : m_surfaceFactory->CreateColourSurface(width, height, 32);
  common::CInterfacePtr<ISurface> reduced(made, common::AdoptRef);
  if (reduced.IsNull())
    return {};
  // The whole source is area-resampled into the whole new surface.
  m_graph->ResampleAreaPixels(reduced.Get(), 0, 0, width, height, source, 0, 0, source->GetWidth(),
                              source->GetHeight());
  return reduced;
}

// ---- the surface cache ----------------------------------------------------------------

common::CInterfacePtr<CResourceSurface> CResourceManager::WrapSurface(ISurface* surface, const std::string& key) {
  if (surface == nullptr)
    return {};
  // A null surface from any failed load or merge makes the loader return an empty pointer;
  // otherwise the wrapper is built with its key and the cache it belongs to.
  return common::CInterfacePtr<CResourceSurface>(new CResourceSurface(surface, key, &m_surfaceCache),
                                                 common::AdoptRef);
}

common::CInterfacePtr<CResourceSurface> CResourceManager::GetSurface(const std::string& image) {
  // The image name itself is the key, apart from the pair keys that hold a slash and the inverted
  // keys ending in :A.
  return m_surfaceCache.GetOrLoad(image, [&] { return WrapSurface(LoadImage(image).Get(), image); });
}

common::CInterfacePtr<CResourceSurface> CResourceManager::GetAlphaMappedSurface(const std::string& colour,
                                                                                const std::string& alpha,
                                                                                bool invert) {
  // For example, colour a.bmp with alpha b.bmp, inverted, gives the key a.bmp/b.bmp:A.
  const std::string key = colour + "/" + alpha + (invert ? kInvertedSuffix : "");
  return m_surfaceCache.GetOrLoad(key, [&]() -> common::CInterfacePtr<CResourceSurface> {
    common::CInterfacePtr<ISurface> colourImage;
    common::CInterfacePtr<ISurface> alphaImage;
    // The colour image's location picks the source for both: a loose colour needs a loose alpha,
    // and an archived colour reads its alpha from the archive even when a loose alpha file exists.
    if (Exists(colour)) {
      // A loose colour image takes its alpha map from the folder only.
      if (!Exists(alpha)) {
        ReportError(SJIS("アルファマップファイル【 ") + alpha + SJIS(" 】が存在しませんでした"));
        return {};
      }
      colourImage = LoadImageFile(colour);
      alphaImage = LoadImageFile(alpha);
    } else {
      colourImage = LoadImageFromArchive(colour);
      alphaImage = LoadImageFromArchive(alpha);
    }
    // A failed load gives an empty result with no report here.
    if (colourImage.IsNull() || alphaImage.IsNull())
      return {};
    const common::CInterfacePtr<ISurface> merged = MergeWithAlpha(colourImage.Get(), alphaImage.Get(), invert);
    return WrapSurface(merged.Get(), key);
  });
}

common::CInterfacePtr<CResourceSurface> CResourceManager::GetInvertedAlphaSurface(const std::string& image) {
  const std::string key = image + kInvertedSuffix;
  return m_surfaceCache.GetOrLoad(key, [&]() -> common::CInterfacePtr<CResourceSurface> {
    // Unlike the pair above, the single image falls back from the folder to the archive through
    // LoadImage.
    const common::CInterfacePtr<ISurface> loaded = LoadImage(image);
    if (loaded.IsNull())
      return {};
    // MakeInvertedAlphaImage gives nothing for an image without colour, and WrapSurface turns that
    // into an empty result.
    return WrapSurface(MakeInvertedAlphaImage(loaded.Get()).Get(), key);
  });
}

}  // namespace sealengine

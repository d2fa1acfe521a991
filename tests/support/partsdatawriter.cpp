/*
 * Serialises an SRecord into the byte layout of a parts data record with a file image maker, field
 * by field, and calls the model, low-level parts block and message-list writers for the embedded
 * blocks. Write walks the record for both public calls: WriteRecord drops the offsets and
 * ItemOffsets drops the bytes, so the two agree on the layout. Version gates decide which fields
 * appear. Pack then wraps finished bytes into 32-bit words, zlib-compressed or not.
 */
#include "tests/support/partsdatawriter.h"

#include <cstring>

#include "base/fileimage.h"
#include "base/nutria.h"
#include "parts/core/partsdata.h"
#include "parts/core/partsnumber.h"
#include "tests/support/llpartsblockwriter.h"
#include "tests/support/modelwriter.h"

namespace partsdatawriter {
namespace {

using namespace partsengine;

void PutBytes(fileimage::CFileImageMaker& writer, const Bytes& bytes) {
  writer.WriteBytes(bytes.data(), int(bytes.size()));
}

void PutLayer(fileimage::CFileImageMaker& writer, const SLayer& layer) {
  writer.WriteInt32(layer.auxiliary);
  writer.WriteInt32(layer.root);
  writer.WriteU8(layer.enabled);
  writer.WriteU8(layer.pointerOnScreen);
  writer.WriteInt32(layer.lastX);
  writer.WriteInt32(layer.lastY);
}

// One parts' component record: model, view type, view block.
void PutComponent(fileimage::CFileImageMaker& writer, const SParts& parts, int32_t version) {
  // The order is the model block, the view type, then the view block; an empty viewBlock is
  // replaced by the version's default block, so tests need not build one.
  PutBytes(writer, modelwriter::WriteModelBlock(parts.model, version));
  writer.WriteInt32(parts.viewType);
  PutBytes(writer, parts.viewBlock.empty() ? llpartsblockwriter::WriteDefaultLLPartsBlock(version) : parts.viewBlock);
}

// Writes the record, noting where each item begins.
Bytes Write(const SRecord& r, std::vector<size_t>* offsets) {
  fileimage::CFileImageMaker w;
  // Records the current size, which is the offset where the next item begins; it does nothing when
  // no vector was given.
  auto mark = [&] {
    if (offsets)
      offsets->push_back(w.GetSize());
  };
  // The version comes before the first mark, so the first offset is always 4.
  w.WriteInt32(r.version);
  mark();
  w.WriteInt32(r.enableDepth);
  if (r.version >= kPartsDataInputEnabledVersion)
    w.WriteU8(r.inputEnabled);
  w.WriteCString(r.clickSound);
  w.WriteInt32(int32_t(r.clippers.size()));
  for (const auto& [number, count] : r.clippers) {
    w.WriteInt32(number);
    w.WriteInt32(count);
  }
  // A set partsCount is written in place of the real size, but the loop still writes every
  // element, so the count and the data can disagree.
  w.WriteInt32(r.partsCount.value_or(int32_t(r.parts.size())));
  for (const SParts& parts : r.parts) {
    // Each parts entry starts with an included flag; an excluded entry is only that flag, with no
    // number or component.
    w.WriteInt32(parts.included ? 1 : 0);
    if (!parts.included)
      continue;
    w.WriteInt32(parts.number);
    PutComponent(w, parts, r.version);
  }
  w.WriteInt32(r.activeRoot);
  PutLayer(w, r.base);
  mark();
  w.WriteInt32(r.pushedCount.value_or(int32_t(r.pushed.size())));
  for (const SLayer& layer : r.pushed)
    PutLayer(w, layer);
  mark();
  PutBytes(w, messagelistwriter::WriteMessageList(r.queue, r.version));
  mark();
  PutBytes(w, messagelistwriter::WriteMessageList(r.pending, r.version));
  mark();
  // An empty activities block is written as a single zero int, a cache without entries; otherwise
  // the bytes go in as given.
  if (r.activities.empty())
    w.WriteInt32(0);
  else
    PutBytes(w, r.activities);
  // The numbers block needs both withNumbers and a high enough version; it adds the last mark, the
  // count, the numbers and a closing zero word.
  if (r.withNumbers && r.version >= kPartsDataScriptNumbersVersion) {
    mark();
    w.WriteInt32(int32_t(r.usedNumbers.size()));
    for (int32_t number : r.usedNumbers)
      w.WriteInt32(number);
    w.WriteInt32(0);
  }
  return w.GetBytes();
}

}  // namespace

SRecord MakeMinimalRecord(int32_t version) {
  SRecord record;
  record.version = version;
  // The base layer gets auxiliary first and root first+1, the pushed layer first+2 and first+3,
  // and activeRoot is the pushed layer's root; all four numbers get a parts entry.
  const int32_t first = kRegistryNumberFirst;
  record.base = {first, first + 1};
  record.pushed = {{first + 2, first + 3}};
  record.activeRoot = first + 3;
  for (int32_t number = first; number < first + 4; ++number) {
    SParts parts;
    parts.number = number;
    record.parts.push_back(parts);
  }
  return record;
}

Bytes WriteRecord(const SRecord& record) { return Write(record, nullptr); }

std::vector<size_t> ItemOffsets(const SRecord& record) {
  std::vector<size_t> offsets;
  Write(record, &offsets);
  return offsets;
}

Bytes WritePartsRecord(const SParts& parts, int32_t version) {
  fileimage::CFileImageMaker w;
  w.WriteInt32(version);
  PutComponent(w, parts, version);
  return w.GetBytes();
}

// Word 0 is 0 when uncompressed, or the uncompressed size when compressed; the body follows,
// copied in host byte order.
std::vector<int32_t> Pack(const Bytes& record, bool compress) {
  Bytes body = record;
  int32_t head = 0;
  if (compress) {
    common::CInterfacePtr<IMemory> packed(
        nutria::CreateZlibCompressor(0)->Compress(record.data(), int32_t(record.size())), common::AdoptRef);
    body.assign(packed->GetData(), packed->GetData() + packed->GetSize());
    head = int32_t(record.size());
  }
  // The body is padded with zeros to a whole word: a 10-byte body becomes 12 bytes, giving 4 words
  // in all. An empty record yields the single word 0.
  body.resize((body.size() + 3) / 4 * 4, 0);
  std::vector<int32_t> words(body.size() / 4 + 1);
  words[0] = head;
  if (!body.empty())
    std::memcpy(words.data() + 1, body.data(), body.size());
  return words;
}

}  // namespace partsdatawriter

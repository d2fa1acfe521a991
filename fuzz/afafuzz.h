// The archive fuzz targets' common body: the input, with its preamble made
// one of the version's, is read as an archive from memory, and every name it
// yields is looked up, read and searched for.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "base/globals/globals.h"
#include "base/interfaceptr.h"
#include "base/istring.h"
#include "media/archive/afafile.h"
#include "media/archive/afaformat.h"

namespace afafuzz {

inline void PutU32(std::vector<uint8_t>& bytes, size_t at, uint32_t value) {
  for (int i = 0; i < 4; ++i)
    bytes[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

inline void ReadArchive(uint32_t version, const uint8_t* data, size_t size) {
  std::vector<uint8_t> bytes(data, data + size);
  if (bytes.size() >= afafactory::kPreambleSize) {
    if (version == afafactory::kVersion2) {
      std::memcpy(bytes.data() + afafactory::kV2TagOffset, globals::ArchiveTag().data(), afafactory::kV2TagSize);
      PutU32(bytes, afafactory::kV2VersionOffset, afafactory::kVersion2);
    } else {
      PutU32(bytes, afafactory::kVersionFieldOffset, afafactory::kVersion3);
    }
  }
  common::CInterfacePtr<afafactory::CAFAFile> reader = common::AdoptInterface(new afafactory::CAFAFile);
  reader->AddSource(afafactory::MakeMemorySource(std::move(bytes)), "fuzz.afa");
  const int32_t count = reader->GetEntryCount();
  for (int32_t i = 0; i < count && i < 64; ++i) {
    common::CStringWrapper name;
    reader->GetEntryName(&name, i);
    reader->Exists(name.c_str());
    if (IMemory* memory = reader->ReadAll(name.c_str()))
      memory->Release();
    if (IMemory* memory = reader->Read(name.c_str(), 3))
      memory->Release();
    reader->FindPrefix(name.str().substr(0, 2).c_str());
  }
  reader->FindContaining("");
  if (reader->GetResultCount() != count)
    __builtin_trap();
  common::CStringWrapper result;
  reader->GetResultName(&result, count - 1);
  reader->FindSuffix("a");
}

}  // namespace afafuzz

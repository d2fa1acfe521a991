// The "PartsEngine" fuzz input and its seeds share this form: a function
// index (4 bytes, little-endian, any value), then argument records, each a
// tag byte and its payload:
//
//   tag % 12   record                         payload
//    0         int                            4 bytes
//    1         float                          4 bytes (any bits)
//    2         bool                           1 byte
//    3         string                         1 byte n, n bytes
//    4  5  6   ref int, ref bool, ref float   1 byte: 0 names no variable,
//                                             else a variable holding it
//    7         ref string                     1 byte: 0 none, else a string
//    8  9 10   ref array<int/float/string>    1 byte: 255 no array, else
//                                             the element count % 16
//   11         a reference of another kind    1 byte kind, 4 bytes page,
//                                             4 bytes slot (any values)
//
// The records need not match the function's declaration: a program may
// declare any type for any argument.  At most 16 records are read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "tests/support/hllharness.h"
#include "vm/pages/arraypage.h"

namespace partsenginefuzz {

enum ERecord : uint8_t {
  kInt,
  kFloat,
  kBool,
  kString,
  kRefInt,
  kRefBool,
  kRefFloat,
  kRefString,
  kIntArray,
  kFloatArray,
  kStringArray,
  kOtherRef,
  kRecordKinds
};

inline constexpr size_t kMaxRecords = 16;
inline constexpr uint8_t kNoArray = 255;

class CReader {
public:
  CReader(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
  bool AtEnd() const { return m_at >= m_size; }
  uint8_t Byte() { return m_at < m_size ? m_data[m_at++] : 0; }
  uint32_t Word() {
    uint32_t value = 0;
    for (int i = 0; i < 4; ++i)
      value |= uint32_t(Byte()) << (8 * i);
    return value;
  }
  std::string Text(size_t length) {
    std::string text;
    while (text.size() < length && !AtEnd())
      text.push_back(char(Byte()));
    return text;
  }

private:
  const uint8_t* m_data;
  size_t m_size;
  size_t m_at = 0;
};

inline qeb43vm::CObjType RefArrayOf(int32_t elementCode) {
  qeb43vm::CObjType type(qeb43vm::kTypeRefArray);
  type.AddSubType(qeb43vm::CObjType(elementCode));
  return type;
}

// Reads one record into the builder; pages it makes are the harness's.
inline void AddRecord(hllharness::CHLLHarness& h, hllharness::CArgBuilder& args, CReader& in) {
  const uint8_t tag = in.Byte() % kRecordKinds;
  switch (tag) {
    case kInt:
      args.Int(int32_t(in.Word()));
      return;
    case kFloat: {
      const uint32_t bits = in.Word();
      float value;
      std::memcpy(&value, &bits, sizeof value);
      args.Float(value);
      return;
    }
    case kBool:
      args.Bool(in.Byte() != 0);
      return;
    case kString:
      args.String(in.Text(in.Byte()));
      return;
    case kRefInt:
    case kRefBool:
    case kRefFloat: {
      const uint8_t value = in.Byte();
      const int32_t code = tag == kRefInt    ? qeb43vm::kTypeRefInt
                           : tag == kRefBool ? qeb43vm::kTypeRefBool
                                             : qeb43vm::kTypeRefFloat;
      args.Ref(code, value == 0 ? hllharness::SSlot{-1, 0} : h.NewIntVariable(value));
      return;
    }
    case kRefString: {
      const uint8_t value = in.Byte();
      args.Page(qeb43vm::CObjType(qeb43vm::kTypeRefString), value == 0 ? -1 : h.NewString(std::string(value % 8, 'a')));
      return;
    }
    case kIntArray:
    case kFloatArray:
    case kStringArray: {
      const uint8_t count = in.Byte();
      const int32_t element = tag == kIntArray     ? qeb43vm::kTypeInt
                              : tag == kFloatArray ? qeb43vm::kTypeFloat
                                                   : qeb43vm::kTypeString;
      int32_t page = -1;
      if (count != kNoArray) {
        page = h.Pages().CreateArray(qeb43vm::CObjType(element));
        if (count % 16 > 0)
          h.Pages().GetArrayPage(page)->AllocElements(count % 16, false);
      }
      args.Page(RefArrayOf(element), page);
      return;
    }
    default: {
      // References add their own page count and drop it again, so any page
      // and slot may be named; the kinds that own their page are not made
      // up here, as the machine's stack would hold that page.
      static constexpr int32_t kCodes[] = {qeb43vm::kTypeRefInt,    qeb43vm::kTypeRefFloat,   qeb43vm::kTypeRefBool,
                                           qeb43vm::kTypeRefEnum,   qeb43vm::kTypeRefString,  qeb43vm::kTypeRefArray,
                                           qeb43vm::kTypeRefStruct, qeb43vm::kTypeRefDelegate};
      const int32_t code = kCodes[in.Byte() % std::size(kCodes)];
      const int32_t page = int32_t(in.Word());
      const int32_t slot = int32_t(in.Word());
      const bool twoWords = code == qeb43vm::kTypeRefInt || code == qeb43vm::kTypeRefFloat ||
                            code == qeb43vm::kTypeRefBool || code == qeb43vm::kTypeRefEnum;
      if (twoWords)
        args.Ref(code, hllharness::SSlot{page, slot});
      else
        args.Page(qeb43vm::CObjType(code), page);
      return;
    }
  }
}

// --- the seeds' side -----------------------------------------------------------
inline void PutWord(std::vector<uint8_t>& out, uint32_t value) {
  for (int i = 0; i < 4; ++i)
    out.push_back(uint8_t(value >> (8 * i)));
}

}  // namespace partsenginefuzz

// Interface identifiers: 16-byte GUIDs in the Windows layout, compared byte
// for byte.  "{xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx}" is only how one is written.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace common {

struct SInterfaceId {
  uint32_t data1 = 0;
  uint16_t data2 = 0;
  uint16_t data3 = 0;
  uint8_t data4[8] = {};

  // Parses the written form, with or without braces.  A malformed text makes
  // a constant expression fail to compile and gives the zero id at run time.
  static constexpr SInterfaceId Parse(std::string_view text) {
    SInterfaceId id;
    if (text.size() == 38 && text.front() == '{' && text.back() == '}')
      text = text.substr(1, 36);
    if (text.size() != 36 || text[8] != '-' || text[13] != '-' || text[18] != '-' || text[23] != '-')
      return Malformed();
    id.data1 = static_cast<uint32_t>(Hex(text, 0, 8));
    id.data2 = static_cast<uint16_t>(Hex(text, 9, 4));
    id.data3 = static_cast<uint16_t>(Hex(text, 14, 4));
    id.data4[0] = static_cast<uint8_t>(Hex(text, 19, 2));
    id.data4[1] = static_cast<uint8_t>(Hex(text, 21, 2));
    for (int i = 0; i < 6; ++i)
      id.data4[2 + i] = static_cast<uint8_t>(Hex(text, 24 + 2 * i, 2));
    return id;
  }

  std::string ToString() const;

  friend constexpr bool operator==(const SInterfaceId& a, const SInterfaceId& b) {
    if (a.data1 != b.data1 || a.data2 != b.data2 || a.data3 != b.data3)
      return false;
    for (int i = 0; i < 8; ++i)
      if (a.data4[i] != b.data4[i])
        return false;
    return true;
  }

private:
  static SInterfaceId Malformed() { return SInterfaceId{}; }  // not constexpr: a bad literal fails to compile
  static constexpr uint64_t Hex(std::string_view text, size_t at, size_t count) {
    uint64_t value = 0;
    for (size_t i = at; i < at + count; ++i) {
      const char c = text[i];
      int digit = -1;
      if (c >= '0' && c <= '9')
        digit = c - '0';
      else if (c >= 'a' && c <= 'f')
        digit = c - 'a' + 10;
      else if (c >= 'A' && c <= 'F')
        digit = c - 'A' + 10;
      if (digit < 0)
        return Malformed().data1 + 0x100000000ull * 0;  // forces the non-constexpr path
      value = value * 16 + static_cast<uint64_t>(digit);
    }
    return value;
  }
};

// The identifier of an interface class: TAZRE_INTERFACE_ID(IFoo, "{...}") next
// to the class gives InterfaceIdOf<IFoo>().
template <class I>
struct InterfaceIdTraits;

template <class I>
constexpr SInterfaceId InterfaceIdOf() {
  return InterfaceIdTraits<I>::value;
}

// Asks `source` (anything with QueryInterface(const SInterfaceId*): the main
// system, the machine, the supplier) for interface I by its identifier; null
// when the source is null or does not serve I.  Answers are what the source
// hands out: borrowed unless the source's own rules say otherwise.
template <class I, class Source>
I* Query(Source* source) {
  if (source == nullptr)
    return nullptr;
  const SInterfaceId id = InterfaceIdOf<I>();
  return static_cast<I*>(source->QueryInterface(&id));
}

}  // namespace common

#define TAZRE_INTERFACE_ID(Interface, text)                                          \
  template <>                                                                        \
  struct common::InterfaceIdTraits<Interface> {                                      \
    static constexpr common::SInterfaceId value = common::SInterfaceId::Parse(text); \
  }

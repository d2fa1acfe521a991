// Seeds for fuzz_fileimage: a few records whose operation bytes select the
// primitives that read the values after them.
#include "base/fileimage.h"
#include "fuzz/seeds/registry.h"

TAZRE_FUZZ_SEEDS(fileimage) {
  {
    fileimage::CFileImageMaker w;
    w.WriteU8(0x03);  // ReadInt32
    w.WriteInt32(-12345);
    w.WriteU8(0x07);  // ReadCString
    w.WriteCString("settings");
    w.WriteU8(0x26);  // ReadFixedString of 2
    w.WriteString("ab");
    w.WriteU8(0x02);  // ReadBool
    w.WriteBool(true);
    w.WriteU8(0x05);  // ReadFloat
    w.WriteFloat(0.5f);
    Add("record", w.GetBytes());
  }
  {
    fileimage::CFileImageMaker w;
    w.WriteU8(0x38);  // ReadRotatedString of 5
    w.WriteRotatedString("CGnam");
    w.WriteU8(0x2A);  // ReadIntArray of 2
    w.WriteInt32(1);
    w.WriteInt32(2);
    w.WriteU8(0x07);  // ReadCString without a terminator
    w.WriteString("open");
    Add("rotated", w.GetBytes());
  }
  {
    fileimage::CFileImageBitMaker w;
    w.WriteU8(0x51);  // ReadBits of 3
    w.WriteBits(0x5, 3);
    w.WriteU8(0x03);  // ReadInt32 at a bit offset
    w.WriteInt32(0x12345678);
    w.WriteU8(0x05);  // ReadTag
    w.WriteU8('S');
    w.WriteU8('F');
    w.WriteU8(' ');
    w.WriteU8(' ');
    Add("bits", w.GetBytes());
  }
}

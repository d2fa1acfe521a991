#!/usr/bin/env python3
"""Writes base/sjis_tables.cpp: the fixed Shift-JIS <-> Unicode tables.

The accepted set is code page 932 as Windows decodes it without best-fit
mapping, minus the codes that duplicate a character with another code:
  - the NEC-selected IBM extensions (first bytes 0xED and 0xEE),
  - the user-defined area (first bytes 0xF0 to 0xF9),
  - 0x8790-0x8792, 0x8795-0x8797, 0x879A-0x879C (NEC row 13 duplicates),
  - 0xFA4A-0xFA54 and 0xFA58-0xFA5B (IBM duplicates of NEC row 13 / JIS).
What remains maps one-to-one in both directions.

Run once from the repository root:  python3 tools/gen_sjis_tables.py
"""

import os
import sys

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "base", "sjis_tables.cpp")

TWO_BYTE_UTF8_LEADS = [0xC2, 0xC3, 0xCE, 0xCF, 0xD0, 0xD1]

# The accepted codes form 103 maximal runs of consecutive codes.  A run list
# may split runs without changing the set it covers (a list of 105 describes
# the same set); lookups depend only on the set, so the tables use maximal runs.
RANGE_COUNT = 103


def excluded(code):
    lead = code >> 8
    if lead in (0xED, 0xEE) or 0xF0 <= lead <= 0xF9:
        return True
    for first, last in ((0x8790, 0x8792), (0x8795, 0x8797), (0x879A, 0x879C),
                        (0xFA4A, 0xFA54), (0xFA58, 0xFA5B)):
        if first <= code <= last:
            return True
    return False


def accepted_codes():
    one = list(range(0x20, 0x7F))
    kana = list(range(0xA1, 0xE0))
    two = []
    for lead in list(range(0x81, 0xA0)) + list(range(0xE0, 0xFD)):
        for trail in list(range(0x40, 0x7F)) + list(range(0x80, 0xFD)):
            code = lead * 256 + trail
            try:
                ch = bytes([lead, trail]).decode("cp932")
            except UnicodeDecodeError:
                continue
            assert len(ch) == 1
            if excluded(code):
                continue
            two.append(code)
    return one, kana, two


def char_of(code):
    raw = bytes([code]) if code < 0x100 else bytes([code >> 8, code & 0xFF])
    ch = raw.decode("cp932")
    assert len(ch) == 1
    return ch


def main():
    one, kana, two = accepted_codes()
    assert len(one) == 95, len(one)
    assert len(kana) == 63, len(kana)
    assert len(two) == 7326, len(two)
    codes = one + kana + two
    assert len(codes) == 7484
    assert codes == sorted(codes)

    # One-byte codes map to themselves and the katakana to U+FF61..U+FF9F.
    for c in one:
        assert ord(char_of(c)) == c
    for c in kana:
        assert ord(char_of(c)) == 0xFF61 + (c - 0xA1)

    chars = [char_of(c) for c in codes]
    assert len(set(chars)) == len(chars), "the set must map one-to-one"

    # Ranges of consecutive accepted codes.
    ranges = []
    for c in codes:
        if ranges and ranges[-1][1] + 1 == c:
            ranges[-1][1] = c
        else:
            ranges.append([c, c])
    assert len(ranges) == RANGE_COUNT, len(ranges)
    assert ranges[0] == [0x20, 0x7E] and ranges[1] == [0xA1, 0xDF]
    assert codes.index(0x8140) == 158

    utf8 = [ch.encode("utf-8") for ch in chars]
    assert all(1 <= len(u) <= 3 for u in utf8)

    # UTF-8 -> Shift-JIS lookups.
    two_tables = {lead: [0] * 64 for lead in TWO_BYTE_UTF8_LEADS}
    blocks = {}
    for code, u in zip(codes, utf8):
        if len(u) == 1:
            assert u[0] == code
        elif len(u) == 2:
            assert u[0] in two_tables, "two-byte UTF-8 lead 0x%02X not covered" % u[0]
            assert two_tables[u[0]][u[1] & 0x3F] == 0
            two_tables[u[0]][u[1] & 0x3F] = code
        else:
            assert 0xE0 <= u[0] <= 0xEF
            block = blocks.setdefault((u[0], u[1]), [0] * 64)
            assert block[u[2] & 0x3F] == 0
            block[u[2] & 0x3F] = code
    assert len(blocks) == 355, len(blocks)
    block_keys = sorted(blocks)
    # Block number + 1 for each (first byte 0xE0..0xEF, second byte 0x80..0xBF).
    block_index = [[0] * 64 for _ in range(16)]
    for i, (b1, b2) in enumerate(block_keys):
        block_index[b1 - 0xE0][b2 & 0x3F] = i + 1

    out = []
    w = out.append
    w("// GENERATED FILE - do not edit.  Written by tools/gen_sjis_tables.py from")
    w("// Python's cp932 codec; run that script again to change these tables.")
    w("//")
    w("// %d characters: 95 one-byte codes, 63 half-width katakana and %d two-byte" % (len(codes), len(two)))
    w("// codes in %d ranges; %d three-byte UTF-8 blocks." % (len(ranges), len(blocks)))
    w("// The declarations below repeat those in base/sjis.cpp, which reads them.")
    w("#include <cstdint>")
    w("")
    w("namespace common::sjistables {")
    w("")
    w("extern const int32_t kCharCount;")
    w("extern const int32_t kRangeCount;")
    w("extern const int32_t kBlockCount;")
    w("extern const uint16_t kRangeFirst[];")
    w("extern const uint16_t kRangeLast[];")
    w("extern const uint16_t kRangeBase[];")
    w("extern const uint8_t kUTF8ByIndex[][3];")
    w("extern const uint16_t kTwoByteUTF8[6][64];")
    w("extern const uint16_t kThreeByteBlockIndex[16][64];")
    w("extern const uint16_t kThreeByteBlocks[][64];")
    w("")
    w("const int32_t kCharCount = %d;" % len(codes))
    w("const int32_t kRangeCount = %d;" % len(ranges))
    w("const int32_t kBlockCount = %d;" % len(blocks))
    w("")
    w("// Accepted codes: runs [first, last]; a code's index is base + (code - first).")
    bases = []
    base = 0
    for first, last in ranges:
        bases.append(base)
        base += last - first + 1
    for name, values in (("kRangeFirst", [r[0] for r in ranges]), ("kRangeLast", [r[1] for r in ranges]),
                         ("kRangeBase", bases)):
        w("const uint16_t %s[%d] = {" % (name, len(ranges)))
        for i in range(0, len(values), 8):
            w("    " + ", ".join(("0x%04X" if name != "kRangeBase" else "%d") % v for v in values[i:i + 8]) + ",")
        w("};")
    w("")
    w("// UTF-8 bytes of each index, zero-padded to three.")
    w("const uint8_t kUTF8ByIndex[%d][3] = {" % len(codes))
    for i in range(0, len(utf8), 6):
        row = []
        for u in utf8[i:i + 6]:
            p = u + bytes(3 - len(u))
            row.append("{0x%02X, 0x%02X, 0x%02X}" % (p[0], p[1], p[2]))
        w("    " + ", ".join(row) + ",")
    w("};")
    w("")

    def emit64(values, indent="    "):
        for i in range(0, 64, 8):
            w(indent + ", ".join("0x%04X" % v for v in values[i:i + 8]) + ",")

    w("// Two-byte UTF-8: one table per first byte %s, by the second byte's low 6 bits." % " ".join("0x%02X" % b for b in TWO_BYTE_UTF8_LEADS))
    w("const uint16_t kTwoByteUTF8[6][64] = {")
    for lead in TWO_BYTE_UTF8_LEADS:
        w("    {  // 0x%02X" % lead)
        emit64(two_tables[lead], "        ")
        w("    },")
    w("};")
    w("")
    w("// Three-byte UTF-8: block number + 1 (0: none) by first byte 0xE0-0xEF and the")
    w("// second byte's low 6 bits; each block is indexed by the third byte's low 6 bits.")
    w("const uint16_t kThreeByteBlockIndex[16][64] = {")
    for b1 in range(16):
        w("    {  // 0x%02X" % (0xE0 + b1))
        for i in range(0, 64, 16):
            w("        " + ", ".join("%d" % v for v in block_index[b1][i:i + 16]) + ",")
        w("    },")
    w("};")
    w("")
    w("const uint16_t kThreeByteBlocks[%d][64] = {" % len(blocks))
    for key in block_keys:
        w("    {  // 0x%02X 0x%02X" % key)
        emit64(blocks[key], "        ")
        w("    },")
    w("};")
    w("")
    w("}  // namespace common::sjistables")
    w("")

    with open(OUT, "w", encoding="ascii", newline="\n") as f:
        f.write("\n".join(out))
    print("wrote %s: %d codes, %d ranges, %d blocks" % (OUT, len(codes), len(ranges), len(blocks)))
    return 0


if __name__ == "__main__":
    sys.exit(main())

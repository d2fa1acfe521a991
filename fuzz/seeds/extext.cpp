// Seeds for fuzz_extext: EX texts with every construct of the language.
#include <string>

#include "fuzz/seeds/registry.h"

namespace {

// Copies the characters as bytes without a trailing NUL.
fuzzseeds::Bytes Text(const std::string& text) { return fuzzseeds::Bytes(text.begin(), text.end()); }

}  // namespace

TAZRE_FUZZ_SEEDS(extext) {
  // Each line is one assignment. E puts every binary operator into a single expression, so its
  // value depends on precedence.
  Add("values", Text("#gamename \"Game\"\nI = 12\nF = 2.5f\nS = \"a\\\"b\\n\"\nN = -int 3.9\nH = 0x1F\n"
                     "E = (1 + 2 * 3 - (4 & 6) ^ 1 | 8 << 2 >> 1 % 5)\nD = -6 db\nB = true\n"));
  Add("comments", Text("// line\n## line\n.dotted line\n/* block /* nested */ */\nA = 1 // after\n"));
  Add("arrays", Text("A = [1, \"two\", 3.5, ]\nB = [(1 + 1), -2]\n"));
  // Some rows of T leave cells out: "2" supplies only the key, and "3, , 2.0;" leaves the middle
  // cell empty. @P is then declared twice with the same columns.
  Add("tables", Text("T(key int id, string name = \"none\", float w = 0.5)\n{\n  1, \"one\", 1.5\n  2\n"
                     "  3, , 2.0;\n}\n@P(int a, int b = 1) {\n1\n}\n@P(int a, int b = 1) {\n2, 3\n}\n"));
  Add("trees", Text("R * a = 1\n  * b\n  ** c = \"x\"\n  ** d (int v) {\n  5\n  }\n  * e = [1, 2]\n"
                    "@M * x = 1\n@M * y = 2\n"));
  Add("constants", Text("const int W = 640, H, D = -2\nconst float F = 1.5;\nconst string S = \"s\"\n"
                        "#define DEF = 7\nconst int TWICE = (W * 2 + H)\nA = W\nB = [TWICE, DEF]\nC = S\n"));
  Add("script_constants", Text("W = ::Width\nR = ::Rate\nF = ::Flag\nT = ::Title\nM = ::Missing\n"));
  // The table puts two rows on one line, split by ';'. R starts with ** and has no single-star
  // parent. A divides by zero.
  Add("errors", Text("T(int a, int b) {\n1, 2; 3, 4\n}\nR ** a = 1\nA = (1 / 0)\n"));
}

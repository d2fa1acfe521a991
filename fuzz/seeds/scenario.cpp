// Seeds for fuzz_scenariosf (entries from the compiled scenario writer) and
// fuzz_scenariotext (scenario texts with every statement form).
#include <string>

#include "fuzz/seeds/registry.h"
#include "tests/support/sfwriter.h"

namespace {

namespace sw = sfwriter;

// Copies the string's bytes unchanged, with no conversion.
fuzzseeds::Bytes ToBytes(const std::string& s) { return fuzzseeds::Bytes(s.begin(), s.end()); }

}  // namespace

TAZRE_FUZZ_SEEDS(scenariosf) {
  Add("empty", sw::CSFWriter().Build());
  // The seed defines k twice, surrounds the Show call with Block(true) and Block(false), and gives
  // the message a two-byte pair whose second byte is 0x5C, the ASCII backslash.
  Add("scene", sw::CSFWriter()
                   .Define("k", "v")
                   .Define("k", "w")
                   .Add(sw::Message("Hello \x95\x5C"))
                   .Add(sw::If("Flag", "a", 3))
                   .Add(sw::Block(true))
                   .Add(sw::Call("Show", {sw::Int("1"), sw::Real("2.5", true), sw::Variable("k"), sw::Bool(true),
                                          sw::String("s"), sw::Omitted(), sw::Variable("f", true)}))
                   .Add(sw::Block(false))
                   .Add(sw::If("Other", "", 0, false))
                   .Build());
  sw::SLine stranger = sw::Message("x");
  // An otherwise valid message line with kind set to 9.
  stranger.kind = 9;
  Add("bad kind", sw::CSFWriter().Add(sw::Message("a")).Add(stranger).Build());
  // The writer claims 1000 lines while only one is written.
  Add("claims lines", sw::CSFWriter().Add(sw::Call("Wait")).ClaimLineCount(1000).Build());
  // Unpacked bodies: the target also reads its input as one.
  Add("body", sw::CSFWriter()
                  .Define("k", "v")
                  .Add(sw::Message("m"))
                  .Add(sw::Call("F", {sw::Variable("k", true), sw::Omitted(), sw::Real("1.5")}))
                  .Add(sw::If("G", "x", -1))
                  .Add(sw::Block(true))
                  .Body());
}

TAZRE_FUZZ_SEEDS(scenariotext) {
  // The text covers escaped quotes, both if and IF, an omitted argument, negative values, a nested
  // block comment, and line comments begun by // and ##.
  Add("scene", ToBytes("void Scene [\"bgm\", \"night\"] ( ) {\n"
                       "  'Hello \\'you\\''\n"
                       "  if(Flag(\"a\")==1) {\n"
                       "    Show(1, -2.5f, k, true, \"s\", , -b);\n"
                       "  }\n"
                       "  IF(Other()==0) { Wait; }\n"
                       "}\n"
                       "void Next { /* nested /* comment */ */ 'x' // line\n ## also\n}\n"));
  // Each function holds one input error: a missing comma, an if without a body, a bare number as a
  // statement, and text cut off before its close.
  Add("errors", ToBytes("void A { F(1 2); }\nvoid B { if(F()!=1) }\nvoid C { 5; }\nvoid D { Wait"));
  // Slashes that begin no comment, including one alone at the very end.
  Add("lone slash", ToBytes("void A { a / b / }\n.comment\n/"));
  // A name, a message and call text made of Shift-JIS bytes, among them pairs whose second byte is
  // 0x5C.
  Add("sjis", ToBytes("void \x83\x65 { '\x95\x5C' \x82\xA0(\x81\x40\"\x95\x5C\"); }\n"));
}

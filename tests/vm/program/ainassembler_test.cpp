/*
 * Tests the assembler that builds test programs. Each malformed source must fail with its exact
 * line-numbered message. String literals must keep their raw bytes, and operands must reach the
 * code bytes just as a CCodeWriter writes them.
 */
#include "tests/support/ainassembler.h"

#include <gtest/gtest.h>

namespace {

TEST(AinAssembler, ReportsErrorsWithLineNumbers) {
  struct SRow {
    const char* source;
    const char* error;
  };
  const SRow rows[] = {
      {"func F void\n  Bogus 1\nend\n", "line 2: unknown instruction Bogus"},
      {"func F void\n  Push\nend\n", "line 2: Push takes 1 operands"},
      {"func F void\n  Jump Nowhere\nend\n", "line 2: unknown label Nowhere"},
      {"func F void\nL:\nL:\nend\n", "line 3: label L defined twice"},
      {"\nfunc F void\n  Return\n", "line 2: func without end"},
      {"func F void\n  local Widget w\nend\n", "line 2: unknown type Widget"},
      {"func F void\n  CallFunc G\nend\n", "line 2: bad fn operand G"},
      {"struct S\nend\nstruct S\nend\n", "line 3: struct S declared twice"},
      {"message \"open\n", "line 1: unterminated string literal"},
      {"\nmessage \"\\xZ1\"\n", "line 2: bad \\x escape"},
      {"Push 1\n", "line 1: unexpected Push outside a function"},
      {"main Missing\n", "line 1: unknown function Missing"},
      {"switch T float\nend\n", "line 1: switch kind is int or string"},
  };
  // Each row gets a fresh program and error text, so no row sees what an earlier one left.
  for (const SRow& row : rows) {
    ainwriter::SProgram program;
    std::string error;
    EXPECT_FALSE(ainassembler::Assemble(row.source, program, error)) << row.source;
    EXPECT_EQ(error, row.error) << row.source;
  }
}

TEST(AinAssembler, LiteralsKeepTheirBytes) {
  ainwriter::SProgram program;
  std::string error;
  // \x escapes give single bytes, \n and \" give their characters, and text after ; is a comment.
  ASSERT_TRUE(ainassembler::Assemble("message \"a\\x82\\xA0\\n\\\"q\\\"\" ; comment\n", program, error)) << error;
  ASSERT_EQ(program.messages.size(), 1u);
  EXPECT_EQ(program.messages[0], "a\x82\xA0\n\"q\"");
}

TEST(AinAssembler, EncodesOperandsThroughTheTable) {
  ainwriter::SProgram program;
  std::string error;
  ASSERT_TRUE(ainassembler::Assemble(
      "func F void\n Push -2\n Push 0x10\n Push 1.5\n ToString float\nL:\n Jump L\nend\n", program, error))
      << error;
  // Each of these instructions takes 6 bytes. FunctionBegin is at 0, the three Pushes at 6, 12 and
  // 18, ToString at 24, and L at 30, which becomes Jump's operand. 0x10 becomes 16, 1.5 becomes
  // its IEEE-754 bit pattern, and the type name float becomes 11.
  const ainwriter::Bytes expected = ainwriter::CCodeWriter()
                                        .Op(qeb43vm::FunctionBegin, {0})
                                        .Op(qeb43vm::Push, {-2})
                                        .Op(qeb43vm::Push, {16})
                                        .Op(qeb43vm::Push, {0x3FC00000})
                                        .Op(qeb43vm::ToString, {11})
                                        .Op(qeb43vm::Jump, {30})
                                        .Op(qeb43vm::FunctionEnd, {0})
                                        .Code();
  EXPECT_EQ(program.code, expected);
  // A function's code offset points just past its 6-byte FunctionBegin.
  EXPECT_EQ(program.functions[0].codeOffset, 6u);
}

}  // namespace

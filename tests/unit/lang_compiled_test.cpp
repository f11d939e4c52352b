// Compiled expressions must be indistinguishable from interpreted ones:
// every case is evaluated repeatedly (interpreted first, then compiled and
// run from its operations) beside a twin interpreter that never compiles,
// comparing values, errors, output and every byte of memory outside the
// stack after each evaluation.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "compiled_twin.h"
#include "core/direct_mode.h"
#include "core/evaluator.h"
#include "core/interpreter.h"
#include "core/startup.h"
#include "core/tokenizer.h"
#include "platform/host_io.h"
#include "vars/string_space.h"

namespace zz::testing {
namespace {

struct Twin : CompilingTwin {
  using CompilingTwin::CompilingTwin;
  // One evaluation of the crunched expression: a description of its value
  // or error.
  std::string Evaluate() {
    in.exec.text_pointer = core::layout::kCrunchBuffer;
    try {
      core::Value v = core::EvaluateExpression(in);
      std::string end = " end " + std::to_string(in.exec.text_pointer);
      if (v.IsString()) {
        vars::StringDescriptor s = vars::ReadDescriptor(in, v.descriptor);
        return "string " + std::to_string(v.descriptor) + " \"" +
               std::string(reinterpret_cast<const char*>(in.data + s.address), s.length) + "\"" + end;
      }
      uint64_t bits = v.number.IsInteger() ? static_cast<uint16_t>(v.number.i)
                      : v.number.IsSingle() ? v.number.s.bits
                                            : v.number.d.bits;
      return "type " + std::to_string(static_cast<int>(v.type())) + " bits " + std::to_string(bits) + end;
    } catch (const BasicError& e) {
      return "error " + std::to_string(e.code());
    }
  }
  // One run of the crunched assignment statement.
  std::string Assign() {
    in.exec.text_pointer = core::layout::kCrunchBuffer;
    try {
      core::ImplicitLet(in);
      return "end " + std::to_string(in.exec.text_pointer);
    } catch (const BasicError& e) {
      return "error " + std::to_string(e.code());
    }
  }
};

const char* const kSetup =
    "A%=3:B%=4:A!=1.5:B#=2.5:X$=\"ABC\":Y$=\"XYZ\":DIM A(10),B(3,3):A(3)=7:B(1,2)=8:I%=3:Z=0:N%=-5";

const char* const kExpressions[] = {
    "1+2*3-4/5", "A%+B%*A%", "A!*B#-A%", "32767+A%", "-32768-A%", "A%*20000", "-A%", "-(&H8000)",
    "7\\2 MOD 3", "(-32767-1)\\-1", "(-32767-1) MOD -1", "-7 MOD 3+7 MOD -3", "-7\\2+A%\\-2", "A% MOD B%",
    "A% MOD 0", "A%\\0", "3 IMP 5 EQV 1 XOR 2 OR 4 AND 6", "NOT A%=B%", "1<2<3",
    "A%>=B%", "A!<>A%", "X$<Y$", "X$=\"ABC\"", "X$+Y$+\"LIT\"",
    "LEFT$(X$,2)+MID$(Y$,2,1)+RIGHT$(X$,1)+MID$(X$,2)", "INSTR(X$,\"B\")", "INSTR(2,X$+Y$,\"C\")",
    "LEN(STRING$(5,\"Q\"))+ASC(X$)", "STRING$(3,65)", "A(3)+B(1,2)", "A(I%)+A(I%+1)", "A(11)",
    "A(-1)", "A(1.6)", "B(1)", "32768 AND 1", "1/0", "-1/Z", "2^200", "2^-1", "(-2)^3", "(-8)^(1/3)",
    "SQR(-1)", "RND", "RND(1)+RND(0)", "RND(-5)", "CHR$(65)+STR$(12)+HEX$(255)+OCT$(9)+SPACE$(2)",
    "VAL(\"12.5\")", "VAL(X$)", "FRE(0)", "FRE(\"\")", "FRE(X$)", "ERR+ERL", "1E38*10*10",
    "EXP(89)+1", "CINT(A!)", "CINT(40000)", "INT(-2.5)+FIX(-3.7)+ABS(-3)+SGN(-2)", "SIN(1)*COS(1)",
    "TAN(1)/ATN(1)", "LOG(10)", "SQR(B#)+SIN(B#)+EXP(-A%)", "COS(1E+38*10)", "ATN(A%)^2+TAN(C!)",
    "EXP(B#*1000)", "LOG(-A%)", "LOG(0)", "CSNG(1#/3)", "CDBL(A!)", "C$(2)+\"Z\"", "Q(1,1)+Q(2,2)",
    "MISSING+1", "MISSING$+\"A\"", "(((1)))", "LEFT$(X$,256)", "MID$(X$,0)", "MID$(X$,1,-1)",
    "INSTR(0,X$,Y$)", "X$+1", "1+X$", "A%+", "A% AND X$", "\"A\"+(\"B\"+(\"C\"+(\"D\"+(\"E\"+(\"F\"+"
    "(\"G\"+(\"H\"+(\"I\"+(\"J\"+\"K\")))))))))",
    "STRING$(200,\"X\")+STRING$(56,\"Y\")", "1:PRINT", "A%,B%", "X$ 5", "B(1,2)*B(1,2)/B(2,1)",
    "ASC(\"\")", "CHR$(300)", "SPACE$(0)+\"|\"", "LEN(X$)=3 AND LEN(Y$)=3", "NOT NOT 5",
    // Operations fused with an integer variable or constant operand.
    "A!+A%", "B#-A%", "A!*B%", "A%/B%", "A!/A%", "A%+32767", "A%*B%*A%*B%*1000", "A!<A%",
    "B#>=B%", "A%=3", "A%<>3", "A(A%)+A(B%)", "A(A%-4)", "A(I%+8)", "B(A%,I%)", "A(0)", "A(10)",
    "(A%+1)*(B%-1)", "A%+A%+A%+A%", "2-A%", "A%-2", "A%\\2+A% MOD 2",
    // Single sums of one sign and of two, a double taking single terms, and
    // compares of positive singles, at their carries, cancellations and
    // overflows.
    "1.7E+38+1.7E+38", "-1.7E+38-1.7E+38", "1.999999+1E-06", "A!-1.5", "1.5-A!-Z", "A!-1.499999",
    "A!+A!*1E-08", "B#+A!", "B#-A!*3", "1.7D+38+1.7E+38", "B#+1E-20", "Z<A!", "A!<=1.5", "-Z=Z",
    "A!>1.500001",
    // Division by powers of two of either sign: exact, overflowing, vanishing,
    // by a zero, with integer and zero dividends.
    "A!/2", "A!/-.25*3", "A%/2+B%/4", "-A%/.5", "1.7E+38/.125", "-1.7E+38/-.5", "3E-39/1024",
    "Z/.5", "A!/(Z*2)", "B#/2+A!/8",
    // A negative integer variable in every place an integer load ends up.
    "N%", "N%*A!", "A!+N%", "N% MOD 3", "N%\\2", "A(-N%)", "B(-N%-3,I%)", "N%<A%", "N%=-5", "-N%",
    "N% AND A%", "NOT N%", "STR$(N%)+HEX$(N%)", "CHR$(-N%*13)", "ABS(N%)+SGN(N%)", "N%+N%+N%", "N%-32764",
    "N% MOD -32768", "(-32767-1) MOD 7", "N% MOD 1", "A! MOD 2", "2.6 MOD 2", "N% MOD 0",
};

class CompiledTest : public ::testing::TestWithParam<const char*> {};

// Each case runs with the array base 0 and with base 1.
void Prepare(Twin& compiled, Twin& interpreted, bool base_one, const char* text) {
  for (Twin* t : {&compiled, &interpreted}) {
    if (base_one) t->Enter("OPTION BASE 1");
    t->Enter(kSetup);
    core::Crunch(t->in, text);
  }
}

TEST_P(CompiledTest, MatchesTheInterpreter) {
  for (bool base_one : {false, true}) {
    Twin compiled(true), interpreted(false);
    Prepare(compiled, interpreted, base_one, GetParam());
    for (int run = 0; run < 4; ++run) {
      size_t out_c = compiled.host.output().size();
      size_t out_i = interpreted.host.output().size();
      std::string c = compiled.Evaluate();
      std::string i = interpreted.Evaluate();
      ASSERT_EQ(c, i) << "run " << run;
      ASSERT_EQ(compiled.host.output().substr(out_c), interpreted.host.output().substr(out_i)) << "run " << run;
      ASSERT_EQ(compiled.in.exec.overflow_report_mode, interpreted.in.exec.overflow_report_mode);
      // Memory below the stack: tables, strings, temporaries.
      uint16_t limit = compiled.in.StackLimit();
      ASSERT_EQ(limit, interpreted.in.StackLimit());
      ASSERT_EQ(std::memcmp(compiled.in.data, interpreted.in.data, limit), 0) << "run " << run;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Expressions, CompiledTest, ::testing::ValuesIn(kExpressions));

// With the double functions (option /D) a double argument keeps its
// precision; others are still made singles.
TEST(CompiledTest, DoubleMathMatchesTheInterpreter) {
  for (const char* text : {"SQR(B#)+SIN(B#)", "EXP(B#)*LOG(B#)", "ATN(B#)-TAN(A!)", "COS(A%)", "B#^0.5"}) {
    Twin compiled(true), interpreted(false);
    compiled.in.options.double_math = interpreted.in.options.double_math = true;
    Prepare(compiled, interpreted, false, text);
    for (int run = 0; run < 3; ++run) ASSERT_EQ(compiled.Evaluate(), interpreted.Evaluate()) << text;
  }
}

// Forms the compiler knows must really compile: a form it refuses by
// mistake still matches the interpreter above, only slowly.
class CompiledFormTest : public ::testing::TestWithParam<const char*> {};

TEST_P(CompiledFormTest, IsCompiled) {
  Twin compiled(true), interpreted(false);
  Prepare(compiled, interpreted, false, GetParam());
  for (int run = 0; run < 3; ++run) compiled.Evaluate();
  size_t entries = 0;
  for (const core::CompiledEntry& e : compiled.in.eval.compiled.entries) entries += e.state == 2;
  EXPECT_EQ(entries, 1u);
}

INSTANTIATE_TEST_SUITE_P(Expressions, CompiledFormTest,
                         ::testing::Values("A%+1", "NOT A%", "ERR+ERL", "INSTR(X$,\"B\")", "INSTR(2,X$,Y$)",
                                           "LEFT$(X$,2)+MID$(Y$,2,1)", "A(I%)*2", "LEN(X$)"));

const char* const kAssignments[] = {
    "A%=A%+1", "A(I%)=A(I%)+1", "X$=X$+\"Q\"", "B(1,2)=B(1,2)*2", "A%=A%*9000", "A(11)=1",
    "A(A%)=1/0", "C$(1)=\"LIT\"+C$(1)", "A!=A%", "A%=A!*2.7", "X$=LEFT$(Y$,2)", "NEWONE=NEWONE+1",
    "Y$=MID$(Y$+Y$,2,3)", "A%=X$", "X$=5", "B#=B#/3", "B(2,2)=B(1,2)+A(3)", "A%=-A%", "X$=X$",
    "Y$=\"\"", "A(0)=RND", "A%=1:B%=2", "Z=Z+1 5",
    "A%=0", "A!=0", "B#=1#", "A(I%)=0", "A(A%-4)=1", "A(A%+8)=1", "B(I%,A%)=2.5", "A%=A%+32767",
    "A%=7", "A!=A!+A%", "B#=B#*A%",
};

class CompiledAssignmentTest : public ::testing::TestWithParam<const char*> {};

TEST_P(CompiledAssignmentTest, MatchesTheInterpreter) {
  for (bool base_one : {false, true}) {
    Twin compiled(true), interpreted(false);
    Prepare(compiled, interpreted, base_one, GetParam());
    for (int run = 0; run < 4; ++run) {
      size_t out_c = compiled.host.output().size();
      size_t out_i = interpreted.host.output().size();
      ASSERT_EQ(compiled.Assign(), interpreted.Assign()) << "run " << run;
      ASSERT_EQ(compiled.host.output().substr(out_c), interpreted.host.output().substr(out_i)) << "run " << run;
      uint16_t limit = compiled.in.StackLimit();
      ASSERT_EQ(std::memcmp(compiled.in.data, interpreted.in.data, limit), 0) << "run " << run;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Assignments, CompiledAssignmentTest, ::testing::ValuesIn(kAssignments));

}  // namespace
}  // namespace zz::testing

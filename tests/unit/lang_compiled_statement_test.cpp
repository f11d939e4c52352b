// Compiled statements must be indistinguishable from interpreted ones:
// each program runs on an interpreter that compiles statements met again
// and on a twin that interprets everything, and the two must print the
// same bytes and end with the same memory, every byte of the DataArea
// (tables, strings, the emulated stack's records, the fixed area with the
// error state) but the free part of the stack, and the same statement-loop
// registers.
#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>

#include "core/compiled_expression.h"
#include "compiled_twin.h"
#include "console/keyboard.h"
#include "core/direct_mode.h"
#include "core/interpreter.h"
#include "core/startup.h"
#include "platform/host_io.h"

namespace zz::testing {
namespace {

struct Twin : CompilingTwin {
  using CompilingTwin::CompilingTwin;
  // Enters every line of the text (the program and direct statements).
  void Type(const std::string& text) {
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) Enter(line);
  }
};

void ExpectSameState(Twin& c, Twin& i, const std::string& where) {
  ASSERT_EQ(c.host.output(), i.host.output()) << where;
  // The free part of the emulated stack holds whatever evaluations left
  // there (the interpreter pushes subscripts, compiled lists do not).
  uint16_t limit = c.in.StackLimit();
  uint16_t sp = c.in.exec.stack_pointer;
  ASSERT_EQ(limit, i.in.StackLimit()) << where;
  ASSERT_EQ(sp, i.in.exec.stack_pointer) << where;
  for (uint32_t a = 0; a < 0x10000; ++a) {
    if (a >= limit && a < sp) continue;
    ASSERT_EQ(c.in.data[a], i.in.data[a]) << where << ": DataArea byte " << std::hex << a;
  }
  const core::ExecState& x = c.in.exec;
  const core::ExecState& y = i.in.exec;
  // (The text pointer an untrapped error leaves behind is never read:
  // direct mode sets it for the next line.)
  EXPECT_EQ(x.statement_start, y.statement_start) << where;
  EXPECT_EQ(x.statement_stack, y.statement_stack) << where;
  EXPECT_EQ(x.stack_pointer, y.stack_pointer) << where;
  EXPECT_EQ(x.continue_line, y.continue_line) << where;
  EXPECT_EQ(x.continue_position, y.continue_position) << where;
  EXPECT_EQ(x.program_running, y.program_running) << where;
  EXPECT_EQ(x.overflow_report_mode, y.overflow_report_mode) << where;
  EXPECT_EQ(x.data_pointer, y.data_pointer) << where;
}

struct Case {
  const char* name;
  const char* text;  // program lines, then direct statements (RUN ...)
};

// Each loop body runs several times, so that its statements are compiled
// and then run from their lists.
const Case kCases[] = {
    {"integer_for", "10 DEFINT A-Z\n20 FOR I=1 TO 10:S=S+I:NEXT I\n30 FOR J=10 TO 1 STEP -3:PRINT J;:NEXT\n"
                    "40 PRINT S,I,J\nRUN\n"},
    {"single_for", "10 FOR X=0 TO 2 STEP .25:S=S+X:NEXT X\n20 FOR Y=5 TO 1 STEP -1.5:PRINT Y;:NEXT\n"
                   "30 PRINT S;X;Y\nRUN\n"},
    {"nested_next_list", "10 FOR I%=1 TO 4:FOR J%=1 TO 3:C%=C%+I%*J%:NEXT J%,I%\n"
                         "20 FOR K=1 TO 3:FOR L=1 TO 2:M=M+1:NEXT L:NEXT:PRINT C%;M;K;L\nRUN\n"},
    {"loop_skipped", "10 FOR R=1 TO 5:FOR I=5 TO 1:PRINT \"NO\":NEXT I:T=T+1:NEXT R\n"
                     "20 FOR R=1 TO 4:FOR I=3 TO 1:NEXT I,R2:PRINT R;I\n30 PRINT T\nRUN\n"},
    {"zero_step", "10 FOR I=1 TO 3 STEP 0:N=N+1:IF N>6 THEN 30\n20 NEXT I\n30 PRINT N;I\nRUN\n"},
    {"for_converts", "10 FOR I%=1.6 TO 4.4:PRINT I%;:NEXT\n20 FOR A!=1 TO 3:FOR B%=A! TO 2.5:PRINT A!;B%;:NEXT:NEXT\n"
                     "30 A#=1:FOR Q=1 TO 3:FOR A#=1 TO 2:NEXT:NEXT\nRUN\n"},
    {"for_overflow", "10 FOR I%=32765 TO 32767:PRINT I%;:NEXT\n20 PRINT \"NOT HERE\"\nRUN\nPRINT I%\n"
                     "10 FOR I%=-32765 TO -32768 STEP -1:PRINT I%;:IF I%>0 THEN END\n15 NEXT\nRUN\nPRINT I%\n"},
    {"for_reentered", "10 FOR R=1 TO 3\n20 FOR I=1 TO 5:IF I=3 THEN 40\n30 NEXT I\n40 NEXT R\n50 PRINT R;I\n"
                      "60 FOR R=1 TO 4:GOSUB 100:NEXT\n70 END\n100 FOR I=1 TO 2:RETURN\nRUN\n"},
    {"next_without_for", "10 FOR I=1 TO 3:NEXT I:NEXT I\nRUN\n"},
    {"next_wrong_variable", "10 FOR I=1 TO 3:FOR J=1 TO 2:NEXT I:PRINT J:NEXT J\nRUN\n"},
    {"if_then_else", "10 FOR I=1 TO 8\n20 IF I<3 THEN PRINT \"A\"; ELSE IF I<6 THEN PRINT \"B\"; ELSE PRINT \"C\";\n"
                     "30 IF I MOD 2 THEN X=X+1 ELSE Y=Y+1\n40 IF I=4 GOTO 60\n50 Z=Z+I\n60 NEXT\n70 PRINT X;Y;Z\nRUN\n"},
    {"if_line_targets", "10 FOR I=1 TO 6\n20 IF I>3 THEN 50 ELSE 40\n30 PRINT \"NEVER\"\n40 A=A+1:GOTO 60\n"
                        "50 B=B+1\n60 NEXT:IF A,THEN 70\n70 PRINT A;B\nRUN\n"},
    {"if_strings_and_singles", "10 A$=\"X\":FOR I=1 TO 5:IF A$<\"XXX\" THEN A$=A$+\"X\"\n20 IF I/4 THEN N=N+1\n"
                               "30 NEXT:PRINT A$;N\nRUN\n"},
    {"if_string_condition", "10 A$=\"Q\":FOR I=1 TO 3:IF A$ THEN PRINT 1\n20 NEXT\nRUN\n"},
    {"if_missing_then", "10 FOR I=1 TO 4:IF I=3 PRINT I\n20 NEXT\nRUN\n"},
    {"gosub_return", "10 FOR I=1 TO 5:GOSUB 100:GOSUB 200:NEXT\n20 PRINT S;T\n30 END\n100 S=S+I:RETURN\n"
                     "200 T=T+1\n210 RETURN\nRUN\n"},
    {"return_without_gosub", "10 FOR I=1 TO 3:GOSUB 100:NEXT\n20 RETURN\n100 RETURN\nRUN\n"},
    {"gosub_into_loops", "10 FOR I=1 TO 4:GOSUB 100:NEXT:PRINT J;K\n20 END\n100 FOR J=1 TO 2:WHILE K<I:K=K+1:RETURN\n"
                         "110 WEND:NEXT:RETURN\nRUN\n"},
    {"while_wend", "10 I=0:WHILE I<10:I=I+1:J=0\n20 WHILE J<I:J=J+2:WEND:S=S+J\n30 WEND:PRINT S;I;J\n"
                   "40 WHILE 0:PRINT \"NO\":WEND:PRINT \"END\"\nRUN\n"},
    {"wend_drops_for_records", "5 FOR R=1 TO 3:W=0\n10 WHILE W<4:W=W+1:FOR I=1 TO 9:IF I=2 THEN 30\n20 NEXT\n"
                               "30 WEND:PRINT W;I:NEXT R\n40 FOR J=1 TO 3:WHILE K<J*2:K=K+1:WEND:NEXT:PRINT J;K:NEXT I\nRUN\n"},
    {"wend_condition_errors", "10 ON ERROR GOTO 90:DIM A(5)\n15 FOR R=1 TO 3:I=0\n20 WHILE A(I)<99 AND I<R*2\n"
                              "25 I=I+1\n26 WEND\n30 PRINT I:NEXT:END\n90 PRINT ERR;ERL;I:RESUME NEXT\nRUN\n"},
    {"wend_many_loops", "10 FOR R=1 TO 3:A=0:B=0:C=0\n20 WHILE A<3:A=A+1:WHILE B<A*2:B=B+1:WHILE C<B:C=C+1:WEND:WEND:WEND\n"
                        "30 NEXT:PRINT A;B;C\nRUN\n"},
    {"wend_without_while", "10 FOR I=1 TO 3:J=0:WHILE J<2:J=J+1:WEND:NEXT:WEND\nRUN\n"},
    {"while_reentered", "10 FOR R=1 TO 4:K=0\n20 WHILE K<R:K=K+1:IF K=2 THEN 40\n30 WEND\n40 NEXT:PRINT K\nRUN\n"},
    {"arrays", "10 DIM A(20),B%(3,4)\n20 FOR I=0 TO 20:A(I)=I*I:NEXT\n30 FOR I=0 TO 3:FOR J=0 TO 4:B%(I,J)=I-J:NEXT J,I\n"
               "40 FOR I=0 TO 20:S=S+A(I):NEXT:PRINT S;B%(3,1)\n50 FOR I=0 TO 25:A(I)=1:NEXT\nRUN\nPRINT I\n"},
    {"option_base", "10 OPTION BASE 1:DIM A(5)\n20 FOR I=1 TO 5:A(I)=I:NEXT\n30 FOR I=5 TO 0 STEP -1:S=S+A(I):NEXT\nRUN\n"},
    {"strings", "10 S$=\"\":FOR I=1 TO 30:S$=S$+CHR$(64+I MOD 26):IF LEN(S$)>10 THEN S$=MID$(S$,3)\n"
                "20 NEXT:PRINT S$;FRE(\"\")\n30 FOR I=1 TO 5:T$=STR$(I)+T$:NEXT:PRINT T$\nRUN\n"},
    {"integer_overflow", "10 A%=32000:FOR I=1 TO 5:A%=A%+200:PRINT A%:NEXT\nRUN\nPRINT A%;I\n"},
    {"soft_overflow", "10 A=1E+37:FOR I=1 TO 4:A=A*10:B=1/0:NEXT:PRINT A;B\nRUN\n"},
    {"error_trap_resume_next", "10 ON ERROR GOTO 100\n20 FOR I=1 TO 6:X=10/(I-3):Y%=X*10000:NEXT\n30 PRINT X;Y%;E\n"
                               "40 END\n100 E=E+1:PRINT ERR;ERL;:RESUME NEXT\nRUN\n"},
    {"error_trap_resume", "10 ON ERROR GOTO 100\n20 DIM A(5):FOR I=1 TO 8:A(I)=I:NEXT:PRINT I\n30 END\n"
                          "100 PRINT \"E\";ERR;ERL;I:N=N+1:IF N<3 THEN I=0:RESUME ELSE RESUME NEXT\nRUN\n"},
    {"error_in_handler_loop", "10 ON ERROR GOTO 100\n20 FOR I=1 TO 3:GOSUB 50:NEXT:END\n50 ERROR 200+I\n"
                              "100 PRINT ERR;ERL:IF ERR=202 THEN ON ERROR GOTO 0\n110 RESUME NEXT\nRUN\n"},
    {"error_line_after_next", "10 FOR I%=1 TO 4:FOR J=1 TO 2:PRINT I%;:IF I%=4 THEN ERROR 7\n20 NEXT J\n30 NEXT I%\nRUN\n"},
    {"error_line_after_wend", "10 WHILE I<4:I=I+1:IF I=4 THEN X=1/0:Y%=1E6\n20 WEND\nRUN\n"},
    {"cont_after_stop", "10 FOR I=1 TO 5:S=S+I:IF I=3 THEN STOP\n20 NEXT:PRINT S\nRUN\nCONT\n"},
    {"tron", "10 FOR I=1 TO 3\n20 A=A+1\n30 NEXT\nTRON\nRUN\nTROFF\nRUN\n"},
    {"tron_inside_a_run", "10 FOR I=1 TO 6:A=A+1:IF I=2 THEN TRON\n20 B=B+A:IF I=4 THEN TROFF\n"
                          "30 IF I=5 THEN TRON ELSE C=C+1\n40 NEXT:TROFF:PRINT A;B;C\nRUN\n"},
    {"direct_mode", "FOR I=1 TO 5:A=A+I:NEXT:PRINT A\nI=0:WHILE I<5:I=I+1:WEND:PRINT I\n"
                    "FOR I=1 TO 3:GOSUB 10:NEXT\n10 PRINT \"S\";:RETURN\n"},
    {"goto_and_line_numbers", "10 I=0\n20 I=I+1:IF I<5 GOTO 20\n30 GOTO 50\n40 PRINT \"NO\"\n50 IF I<9 THEN I=I+2:GOTO 30\n"
                              "60 PRINT I\nRUN\nLIST\n"},
    {"undefined_line", "10 FOR I=1 TO 3:IF I=3 THEN 999\n20 NEXT\nRUN\n"},
    {"new_variables_in_loop", "10 FOR I=1 TO 3:A=A+1:ON I GOTO 20,30,40\n20 B=1\n30 C=C+B\n40 NEXT:D=D+C:PRINT A;B;C;D\n"
                              "50 FOR I=1 TO 3:Z(I)=I:NEXT:PRINT Z(3)\nRUN\n"},
    {"rem_data_else", "10 FOR I=1 TO 4:REM A COMMENT\n20 DATA 1,2,3:' ANOTHER\n30 READ A:S=S+A:IF I=3 THEN RESTORE ELSE REM X\n"
                      "40 NEXT:PRINT S\nRUN\n"},
    {"empty_statements", "10 FOR I=1 TO 3::A=A+1: :NEXT:PRINT A\nRUN\n"},
    {"let_and_types", "10 DEFDBL D:FOR I=1 TO 4:LET D=D+1/3:LET E!=D:F%=D*2:NEXT:PRINT D;E!;F%\nRUN\n"},
    {"end_of_program", "10 FOR I=1 TO 3:A=A+1:NEXT\n20 A=A*2\nRUN\nRUN\nPRINT A\n"},
    {"syntax_error_after", "10 FOR I=1 TO 3:A=A+1 5:NEXT\nRUN\n"},
    {"stack_room", "10 CLEAR ,,300\n20 FOR I=1 TO 20:GOSUB 30\n30 NEXT\nRUN\nPRINT I\n"},
    {"deep_gosub", "10 N=N+1:IF N<200 THEN GOSUB 10\n20 PRINT N;\nRUN\n"},
    {"fused_integer_stores", "10 DEFINT A-Z:ON ERROR GOTO 90\n20 FOR I=1 TO 6:A=A+I:B=I*300:C=B-I:D=C*C:E=I-32767:NEXT\n"
                             "30 PRINT A;B;C;D;E;F:END\n90 F=F+1:PRINT ERR;ERL;:RESUME NEXT\nRUN\n"},
    {"fused_elements", "10 DEFINT A-Z:ON ERROR GOTO 90:DIM F(5):S!=2\n20 FOR R=1 TO 3:FOR I=-1 TO 7:F(I)=3:IF F(I)=3 THEN N=N+1\n"
                       "30 IF I>S! THEN M=M+1\n40 IF S!<I THEN L=L+1 ELSE K=K+1\n50 NEXT I,R:PRINT N;M;L;K:END\n"
                       "90 E=E+1:PRINT ERR;ERL;:RESUME NEXT\nRUN\n"},
    {"single_subscripts", "10 ON ERROR GOTO 90:DIM A(9):D#=2.5:FOR R=1 TO 3\n20 FOR X=-1.5 TO 9.6 STEP .7:A(X)=X:S=S+A(X)+A(D#):NEXT\n"
                          "30 Y=40000!:A(Y)=1:NEXT:PRINT S:END\n90 PRINT ERR;ERL;X:RESUME NEXT\nRUN\n"},
    {"fused_option_base", "10 OPTION BASE 1:DEFINT A-Z:ON ERROR GOTO 90:DIM F(4)\n20 FOR R=1 TO 3:FOR I=0 TO 5:F(I)=7:T=T+F(I):NEXT I,R\n"
                          "30 PRINT T:END\n90 PRINT ERR;ERL;I;:RESUME NEXT\nRUN\n"},
    {"fn_types", "10 DEF FNA%(X)=X*2.6:DEF FNS$(A$,N%)=LEFT$(A$,N%)+\"!\":DEF FND#(D#)=D#/3:DEF FNP=G+1\n"
                 "20 G=5:FOR I=1 TO 4:PRINT FNA%(I+.5);FNS$(\"HELLO\",I);FND#(I);FNP;:G=G*2:NEXT\nRUN\n"},
    {"fn_nested", "10 DEF FNB(X)=X*X:DEF FNC(X,Y)=FNB(X)+FNB(Y)+X:DEF FNE(Y)=FNC(Y,FNB(Y))\n"
                  "20 X=100:Y=200:FOR I=1 TO 5:PRINT FNE(I);FNC(X,I);X;Y:NEXT\nRUN\n"},
    {"fn_same_names", "10 DEF FNT(X,X)=X*10+X:DEF FNU(X,Y)=X-Y:X=7\n20 FOR I=1 TO 3:PRINT FNT(I,5);FNU(I,X);X:NEXT\nRUN\n"},
    {"fn_string_results", "10 DEF FNI$(A$)=A$:DEF FNJ$(A$)=A$+B$:B$=\"<\"\n"
                          "20 FOR I=1 TO 40:S$=FNI$(STR$(I)):T$=FNJ$(S$)+FNI$(T$):IF LEN(T$)>200 THEN T$=\"\"\n"
                          "30 NEXT:PRINT S$;LEN(T$);FRE(\"\")\nRUN\n"},
    {"fn_strings_compacting", "10 DIM Z#(7550):DEF FNC$(A$,N)=A$+STR$(N)+LEFT$(B$,N MOD 7):B$=STRING$(30,\"B\")\n"
                              "20 FOR I=1 TO 60:T$=FNC$(T$+\"-\",I)+FNC$(\"<\"+STR$(FRE(\"\")),I):IF LEN(T$)>150 THEN T$=RIGHT$(T$,20)\n"
                              "30 U$=U$+FNC$(MID$(T$,2,3),I):IF LEN(U$)>100 THEN U$=\"\"\n40 NEXT:PRINT T$;U$;FRE(\"\")\nRUN\n"},
    {"fn_new_parameter_variable", "10 DEF FNQ(Q)=Q*2:FOR I=1 TO 3:PRINT FNQ(I);Q:NEXT\nRUN\n"},
    {"fn_redefined", "10 FOR I=1 TO 4:IF I=3 THEN DEF FNA(X)=X*100 ELSE DEF FNA(X)=X+1\n20 PRINT FNA(I);:NEXT\nRUN\n"},
    {"fn_errors", "10 ON ERROR GOTO 90:DEF FNZ(X)=1/X:DEF FNO%(X)=X*1000\n20 FOR I=-1 TO 1:PRINT FNZ(I);FNO%(I*40):NEXT\n"
                  "30 FOR I=1 TO 2:PRINT FNUNDEF(1):PRINT FNZ(\"A\"):PRINT FNZ(1,2):NEXT:END\n"
                  "90 PRINT \"E\";ERR;ERL;:RESUME NEXT\nRUN\n"},
    {"fn_recursion", "10 DEF FNR(N)=FNR(N-1)+1\n20 FOR I=1 TO 2:PRINT FNR(5):NEXT\nRUN\nPRINT FRE(0)\n"},
    {"fn_stack_running_out", "10 DEF FNF(X)=FNG(X)+1:DEF FNG(X)=X*2\n20 N=N+1:A=FNF(N)+FNG(FNF(N)):GOSUB 20\nRUN\nPRINT N;A\n"},
    {"fn_reserved_operands", "10 DEF FNG(X)=((((X+1)*2+1)*2+1)*2):DEF FNS$(A$)=A$+\"Z\":D#=1.5:S!=2.5:I%=3\n"
                             "20 N=N+1:A=D#+(S!*(I%+FNG(N)))^1:B=-(\"Y\"<FNS$(\"X\"))+D#*FNG(S!+FNG(I%))\n"
                             "30 IF FNG(N)>D#*FNG(N) THEN PRINT \"NO\"\n"
                             "35 J%=N:IF I%<J% THEN C=D#+S!*FNG(I%) ELSE C=S!+FNG(N)\n40 FOR K=FNG(1) TO FNG(2) STEP FNG(3):NEXT\n"
                             "50 IF N<400 THEN GOSUB 20\nRUN\nPRINT N;A;B;K\nCLEAR ,,400\nRUN\nPRINT N;A;B;K\n"},
    {"fn_while_calls", "10 DEFINT A-Z:DEF FNH(X)=(X*31+7) MOD 1009:DEF FNM(X,Y)=-(X>Y)*X-(X<=Y)*Y\n"
                       "20 WHILE J<50:J=J+1:C=(C+FNM(FNH(J),FNH(J+1))) MOD 30011:WEND:PRINT C\nRUN\n"},
    // Parameters of every type, long names beside short ones, arguments
    // converted on the way in and results on the way out.
    {"fn_parameter_kinds", "10 DEF FNK#(LONGNAME,B%,C!,D#,E$,F)=LONGNAME+B%*C!-D#/3+LEN(E$)+F:DEF FNL%(XY,Z#)=XY+Z#\n"
                           "20 FOR I=1 TO 5:PRINT FNK#(I/3,I+.6,I*I,I/7,STR$(I),-I);FNL%(I*1.25,I/4#);:NEXT\nRUN\n"},
    // A body calling functions while its own block is active: saved blocks
    // of odd and even sizes (a string parameter's record has 7 bytes).
    {"fn_saved_blocks", "10 DEF FNB(N)=N+1:DEF FNR(A$,N%)=FNB(N%)*LEN(A$):DEF FNQ(A$,N)=FNR(A$+\"X\",N)+FNB(N)\n"
                        "20 DEF FNT#(D#,E#)=FNQ(STR$(D#),E#)/D#:FOR I=1 TO 6:PRINT FNQ(\"AB\",I);FNT#(I,I+1);:NEXT\nRUN\n"},
    // Errors at each step of a call, trapped, and the calls after them.
    {"fn_call_errors", "10 ON ERROR GOTO 90:DEF FNI(A%)=A%+1:DEF FNJ%(X,Y)=X*Y:DEF FNZ(X,Y)=Y/X\n"
                       "20 FOR I=1 TO 4:PRINT FNI(10000*I);FNJ%(I*100,I*90);FNZ(I-2,FNI(40000));FNZ(2,1/0):NEXT:END\n"
                       "90 PRINT \"E\";ERR;ERL;:RESUME NEXT\nRUN\n"},
    // Calls that would fill the parameter block, and calls that find
    // records already collected (the size poked, which leaves them to the
    // interpreter): the block fills sooner, and the body searches the
    // records before the call's own.
    {"fn_block_filled", "10 ON ERROR GOTO 90:DEF FNF(A#,B#,C#,D#,E#,F#,G#,H#,I#)=1:DEF FNH(X%)=X%*2:DEF FNK(X%,Y)=X%-Y\n"
                        "20 DEF FNG(A#,B#,C#,D#,E#,F#,G#,H#)=A#+H#:POKE 1291,2:POKE 1292,ASC(\"Y\"):POKE 1295,7\n"
                        "30 FOR R=1 TO 9:POKE 1391,R*12:PRINT FNH(R);FNK(R,1);FNG(1,2,3,4,5,6,7,R);:PRINT FNF(1,2,3,4,5,6,7,8,9):NEXT\n"
                        "40 PRINT FNH(5);FNG(1,2,3,4,5,6,7,8):END\n90 PRINT \"E\";ERR;ERL;:RESUME NEXT\nRUN\n"},
    // A parameter's type changing between calls.
    {"fn_parameter_retyped", "10 DEF FNA(X)=X*2.5:DEF FNB(Y,Z)=Y-Z\n20 FOR I=1 TO 6:IF I=3 THEN DEFINT X-Y\n"
                             "30 IF I=5 THEN DEFDBL X-Z\n40 PRINT FNA(I+.5);FNB(I/3,1/3);:NEXT\nRUN\n"},
    {"sieve", "10 DEFINT A-Z:SIZE=200:DIM FLAGS(200)\n20 FOR ITER=1 TO 3:COUNT=0\n30 FOR I=0 TO SIZE:FLAGS(I)=1:NEXT I\n"
              "40 FOR I=0 TO SIZE\n50 IF FLAGS(I)=0 THEN 100\n60 PRIME=I+I+3:K=I+PRIME\n70 IF K>SIZE THEN 90\n"
              "80 FLAGS(K)=0:K=K+PRIME:GOTO 70\n90 COUNT=COUNT+1\n100 NEXT I\n110 NEXT ITER:PRINT COUNT\nRUN\n"},
    {"floatloop", "10 N=60:DIM M(5)\n20 FOR K=1 TO N:A=K/2*3+4-5:GOSUB 60:FOR L=1 TO 5:M(L)=A:NEXT L:NEXT K\n"
                  "30 PRINT INT(A);M(5):END\n60 RETURN\nRUN\n"},
    // FOR run again with its own record on top, under other loops' records,
    // under a WHILE's, and after a GOSUB's.
    {"for_replaced_in_place", "10 FOR R=1 TO 3:FOR I%=1 TO 9:IF I%=R THEN 20 ELSE NEXT I%\n"
                              "20 FOR X=1 TO 4 STEP .5:IF X>R THEN 30 ELSE NEXT X\n"
                              "30 WHILE W<R*2:W=W+1:FOR J=1 TO 3:IF J=2 THEN 40 ELSE NEXT J\n"
                              "40 WEND:GOSUB 90:NEXT R:PRINT R;I%;X;J;W:END\n90 FOR J=1 TO 2:FOR I%=5 TO 1 STEP -2:NEXT:NEXT:RETURN\n"
                              "RUN\n"},
    // The lines FOR records keep, seen after NEXT and WEND go back.
    // (An error starts the tables afresh, so the errors come on the last
    // pass, after loops compiled on the earlier ones.)
    {"loop_lines_after_next", "10 ON ERROR GOTO 90\n20 FOR R=1 TO 3:FOR I=1 TO 3:IF R=3 AND I=3 THEN ERROR 200+I\n30 NEXT I\n"
                              "40 FOR X=1 TO 3:W=0:WHILE W<X*2:W=W+1\n50 IF R=3 AND W=X+2 THEN ERROR 210+W\n60 WEND:NEXT X,R:END\n"
                              "90 PRINT ERR;ERL;:RESUME NEXT\nRUN\n"},
    // WHILE entered again with its own record on top, and with a FOR's.
    {"while_replaced_in_place", "10 WHILE I<9:I=I+1:IF I MOD 3 THEN 10\n20 WEND\n30 FOR R=1 TO 3:WHILE K<R*3:K=K+1:FOR J=1 TO 2:"
                                "IF K MOD 2 THEN 30\n40 NEXT:WEND:NEXT:PRINT I;K;J;R\nRUN\n"},
    // FOR of the same variable at another place keeps the first loop's
    // record; WEND entered under another WHILE's record has none of its own.
    {"same_variable_other_for", "10 FOR R=1 TO 3\n20 FOR I=1 TO 2:GOTO 30\n30 FOR I=5 TO 6:NEXT I\n40 PRINT R;I;:NEXT\n50 NEXT R\n"
                                "RUN\n"},
    {"wend_under_other_while", "10 ON ERROR GOTO 90\n20 FOR R=1 TO 3:N=0\n30 WHILE N<6:K=0:IF R=3 THEN 50\n40 WHILE K<2\n"
                               "50 N=N+1:K=K+1:WEND\n55 WEND\n60 NEXT:PRINT N:END\n90 PRINT ERR;ERL;N;:RESUME 60\nRUN\n"},
    // Records pushed until the stack runs out, at each kind of statement.
    {"stack_runs_out_for", "10 CLEAR ,,320\n20 N=N+1:FOR I=1 TO 2:GOSUB 20\nRUN\nPRINT N;I;FRE(0)\n"
                           "CLEAR ,,322\nRUN\nPRINT N;I\nCLEAR ,,324\nRUN\nPRINT N;I\nCLEAR ,,326\nRUN\nPRINT N;I\n"},
    {"stack_runs_out_while", "10 CLEAR ,,320\n20 N=N+1:WHILE N>0:A=((N+1)*2+(N-1)*3)/4:GOSUB 20\nRUN\nPRINT N;A\n"
                             "CLEAR ,,322\nRUN\nPRINT N\nCLEAR ,,324\nRUN\nPRINT N\nCLEAR ,,326\nRUN\nPRINT N\n"},
    {"stack_runs_out_gosub", "10 CLEAR ,,300\n20 N%=N%+1:GOSUB 20\nRUN\nPRINT N%\nCLEAR ,,302\nRUN\nPRINT N%\n"
                             "10 CLEAR ,,304:ON ERROR GOTO 30\n30 PRINT ERR;ERL;N%:IF N%<3 THEN 20\nRUN\n"},
    {"stack_shrunk_in_a_branch", "10 CLEAR ,,2000\n20 N=N+1:IF N=40 THEN CLEAR ,,300:N=41\n30 GOSUB 20\nRUN\nPRINT N;FRE(0)\n"},
    // RETURN with loop records above the GOSUB's, and past a trap's record
    // damaged into a GOSUB's through POKE is no concern of compiled code:
    // here RETURN finds FOR and WHILE records on top.
    {"return_over_loops", "10 FOR R=1 TO 4:GOSUB 50:NEXT:PRINT I;W;R:END\n50 FOR I=1 TO 3:WHILE W<R:W=W+1:IF W MOD 2 THEN RETURN\n"
                          "60 WEND:NEXT:RETURN\nRUN\n"},
    // A variable copied unchanged, to variables and elements, of every type,
    // from a variable that does not exist, through every subscript type.
    {"copy_variables", "10 ON ERROR GOTO 90:DIM A(4),B%(4),C#(4),D$(4):Y=2.5:Y%=3:Y#=1.5:S$=\"Q\"\n"
                       "20 FOR R=1 TO 3:A=Y:B%=Y%:C#=Y#:Z=NOSUCH:T$=S$:A(Y)=Y:B%(Y%)=Y%:C#(Y#)=Y#:D$(Y%)=S$:A(R)=Z\n"
                       "30 Y=Y+.7:Y%=Y%-2:Y#=Y#*2:S$=S$+\"R\":NEXT\n40 PRINT A;B%;C#;Z;T$;A(3);B%(1);C#(3);D$(3):END\n"
                       "90 PRINT \"E\";ERR;ERL;Y;Y%;Y#:RESUME NEXT\nRUN\n"},
    {"copy_option_base", "10 OPTION BASE 1:ON ERROR GOTO 90:DIM A(3):K=0\n20 FOR R=1 TO 3:FOR I=-1 TO 4:A(I)=K:K=I:NEXT I,R\n"
                         "30 PRINT A(1);A(3):END\n90 PRINT ERR;ERL;I:RESUME NEXT\nRUN\n"},
};

class CompiledStatementTest : public ::testing::TestWithParam<Case> {};

TEST_P(CompiledStatementTest, MatchesTheInterpreter) {
  Twin compiled(true), interpreted(false);
  compiled.Type(GetParam().text);
  interpreted.Type(GetParam().text);
  ExpectSameState(compiled, interpreted, GetParam().name);
}

INSTANTIATE_TEST_SUITE_P(Programs, CompiledStatementTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

// Event traps that arrive while a program runs (keys typed by a script,
// each after some thousands of statements) are taken at the same statement
// start, and their handler's RETURN gives the trap back, compiled or not;
// one that arrived while its handler ran is taken once RETURN has given it
// back, at the next statement.
TEST(CompiledStatementTest, TrapsArriveBetweenStatements) {
  struct TrapCase {
    const char* keys;
    const char* text;
    const char* shows;
  };
  const TrapCase cases[] = {
      {"{F2}{F1}{F1}",
       "10 ON KEY(1) GOSUB 100:ON KEY(2) GOSUB 200:KEY(1) ON:KEY(2) ON\n"
       "20 FOR I=1 TO 9000:A=A+1:IF A MOD 3 THEN B=B+1\n30 NEXT:PRINT A;B;T;U;L;M\n40 END\n"
       "100 T=T+1:L=I:FOR J=1 TO 5:GOSUB 110:NEXT:RETURN\n110 C=C+1:RETURN\n200 U=U+1:M=I:RETURN\nRUN\n",
       " 9000  6000  2  1 "},
      {"{F1}{F1}",
       "10 ON KEY(1) GOSUB 100:KEY(1) ON:N=1:GOSUB 100:GOSUB 100:T=0:N=2500\n"
       "20 FOR I=1 TO 9000:A=A+1:IF A MOD 3 THEN B=B+1\n30 NEXT:PRINT A;B;T;L;M;C\n40 END\n"
       "100 T=T+1:L=I:FOR J=1 TO N:C=C+1:NEXT:M=I:RETURN\nRUN\n",
       " 9000  6000  2  660  660 "},
  };
  for (const TrapCase& k : cases) {
    Twin compiled(true), interpreted(false);
    for (Twin* t : {&compiled, &interpreted}) {
      t->in.setup.use_key_script = true;
      ASSERT_FALSE(console::ParseKeyScript(k.keys, t->in.setup.key_script).has_value());
      console::KeyboardInit(t->in);
      t->Type(k.text);
    }
    ExpectSameState(compiled, interpreted, k.keys);
    EXPECT_NE(compiled.host.output().find(k.shows), std::string::npos) << compiled.host.output();
  }
}

// The twin that compiles must really have run compiled statements: its
// tables hold compiled entries once a loop has run.
TEST(CompiledStatementTest, LoopsRunCompiled) {
  Twin compiled(true);
  compiled.Type("10 FOR I=1 TO 100:A=A+I:NEXT\nRUN\n");
  size_t entries = 0;
  for (const core::CompiledEntry& e : compiled.in.eval.compiled.statements) entries += e.state == 2;
  EXPECT_GE(entries, 2u);
}

// Calls nested in bodies and in arguments, recursing through GOSUB until
// the stack runs out: across the stack sizes the last statement fails at
// a different one of its pushes, and the memory left must be the
// interpreter's. An active block poked to hold bytes at the top level makes
// every call save (and restore) a big block.
TEST(CompiledStatementTest, CallsRunningOutOfStack) {
  const std::string program =
      "10 DEF FNF(X)=FNG(X)+1:DEF FNG(X%)=X%*2:DEF FNH#(A,B#)=FNF(A)-FNG(B#)\n"
      "20 N=N+1:A=FNF(N)+FNH#(N,FNG(N)):GOSUB 20\n";
  for (int active : {0, 60}) {
    for (int size = 300; size <= 360; size += 2) {
      std::string text = "5 POKE 1289," + std::to_string(active) + "\n" + program + "CLEAR ,," +
                         std::to_string(size) + "\nRUN\nPRINT N;A\n";
      Twin compiled(true), interpreted(false);
      compiled.Type(text);
      interpreted.Type(text);
      ExpectSameState(compiled, interpreted, "stack of " + std::to_string(size) + ", block of " +
                                                 std::to_string(active));
    }
  }
}

}  // namespace
}  // namespace zz::testing

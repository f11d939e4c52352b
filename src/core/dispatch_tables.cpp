// Every statement and function token and the handler that runs it. Entries
// still at NotBuilt raise "Advanced Feature"; NoStatement marks the values
// that name no statement.
#include "console/edit_line.h"
#include "console/key_functions.h"
#include "core/control_flow.h"
#include "core/data_entry.h"
#include "core/dispatch.h"
#include "core/editing_commands.h"
#include "core/error_trapping.h"
#include "core/evaluator.h"
#include "core/functions.h"
#include "core/interpreter.h"
#include "core/loops.h"
#include "core/machine_access.h"
#include "core/startup.h"
#include "core/statement_loop.h"
#include "io/chain.h"
#include "io/dos_commands.h"
#include "io/file_statements.h"
#include "io/program_statements.h"
#include "core/user_functions.h"
#include "io/print.h"
#include "io/print_using.h"
#include "io/printers.h"
#include "io/random_files.h"
#include "io/write.h"
#include "screen/graphics.h"
#include "screen/graphics_view.h"
#include "screen/key_line.h"
#include "screen/text_statements.h"
#include "screen/video_driver.h"
#include "sound_events/date_time.h"
#include "sound_events/event_traps.h"
#include "sound_events/music_statements.h"
#include "sound_events/trap_keys.h"
#include "vars/string_functions.h"
#include "vars/variables.h"

namespace zz::core {

void NotBuilt(Interpreter&) { Fail(ErrorCode::AdvancedFeature); }
void NoStatement(Interpreter&) { Fail(ErrorCode::SyntaxError); }

// VIEW PRINT sets the text window, which is not built yet; every other
// VIEW is the graphics viewport.
const std::array<StatementHandler, kLastStatement - kFirstStatement + 1> kStatementTable = {
    StatementEnd,     // 81 END
    StatementFor,     // 82 FOR
    StatementNext,    // 83 NEXT
    StatementData,    // 84 DATA
    StatementInput,   // 85 INPUT
    vars::StatementDim,     // 86 DIM
    StatementRead,    // 87 READ
    StatementLet,     // 88 LET
    StatementGoto,    // 89 GOTO
    StatementRun,     // 8A RUN
    StatementIf,      // 8B IF
    StatementRestore,  // 8C RESTORE
    StatementGosub,   // 8D GOSUB
    StatementReturn,  // 8E RETURN
    StatementRem,     // 8F REM
    StatementStop,    // 90 STOP
    io::StatementPrint,  // 91 PRINT
    vars::StatementClear,  // 92 CLEAR
    StatementList,    // 93 LIST
    StatementNew,     // 94 NEW
    StatementOn,      // 95 ON
    StatementWait,    // 96 WAIT
    StatementDef,     // 97 DEF
    StatementPoke,    // 98 POKE
    StatementCont,    // 99 CONT
    NoStatement,      // 9A
    NoStatement,      // 9B
    StatementOut,     // 9C OUT
    io::StatementLprint,  // 9D LPRINT
    StatementLlist,   // 9E LLIST
    NoStatement,      // 9F
    io::StatementWidth,  // A0 WIDTH
    StatementElse,    // A1 ELSE
    StatementTron,    // A2 TRON
    StatementTroff,   // A3 TROFF
    vars::StatementSwap,   // A4 SWAP
    vars::StatementErase,  // A5 ERASE
    console::StatementEdit,  // A6 EDIT
    StatementError,   // A7 ERROR
    StatementResume,  // A8 RESUME
    StatementDelete,  // A9 DELETE
    StatementAuto,    // AA AUTO
    StatementRenum,   // AB RENUM
    vars::StatementDefStr,  // AC DEFSTR
    vars::StatementDefInt,  // AD DEFINT
    vars::StatementDefSng,  // AE DEFSNG
    vars::StatementDefDbl,  // AF DEFDBL
    StatementLine,    // B0 LINE
    StatementWhile,   // B1 WHILE
    StatementWend,    // B2 WEND
    StatementCall,    // B3 CALL
    NoStatement,      // B4
    NoStatement,      // B5
    NoStatement,      // B6
    io::StatementWrite,  // B7 WRITE
    vars::StatementOption,  // B8 OPTION
    StatementRandomize,  // B9 RANDOMIZE
    io::StatementOpen,   // BA OPEN
    io::StatementClose,  // BB CLOSE
    io::StatementLoad,   // BC LOAD
    io::StatementMerge,  // BD MERGE
    io::StatementSave,   // BE SAVE
    screen::StatementColor,  // BF COLOR
    screen::StatementCls,  // C0 CLS
    StatementMotor,   // C1 MOTOR
    io::StatementBsave,  // C2 BSAVE
    io::StatementBload,  // C3 BLOAD
    sound_events::StatementSound,  // C4 SOUND
    sound_events::StatementBeep,   // C5 BEEP
    screen::StatementPset,    // C6 PSET
    screen::StatementPreset,  // C7 PRESET
    screen::StatementScreen,  // C8 SCREEN
    screen::StatementKey,  // C9 KEY
    screen::StatementLocate,  // CA LOCATE
};

const std::array<StatementHandler, kLastSecondStatement - kFirstSecondStatement + 1>
    kSecondStatementTable = {
        io::StatementFiles,  // FE 81 FILES
        io::StatementField,  // FE 82 FIELD
        StatementSystem,  // FE 83 SYSTEM
        io::StatementName,   // FE 84 NAME
        io::StatementLset,   // FE 85 LSET
        io::StatementRset,   // FE 86 RSET
        io::StatementKill,   // FE 87 KILL
        io::StatementPut,    // FE 88 PUT
        io::StatementGet,    // FE 89 GET
        io::StatementReset,  // FE 8A RESET
        io::StatementCommon,  // FE 8B COMMON
        io::StatementChain,   // FE 8C CHAIN
        sound_events::StatementDate,  // FE 8D DATE$
        sound_events::StatementTime,  // FE 8E TIME$
        screen::StatementPaint,   // FE 8F PAINT
        sound_events::StatementCom,  // FE 90 COM
        screen::StatementCircle,  // FE 91 CIRCLE
        screen::StatementDraw,    // FE 92 DRAW
        sound_events::StatementPlay,   // FE 93 PLAY
        sound_events::StatementTimer,  // FE 94 TIMER
        NoStatement,      // FE 95 ERDEV (a function only)
        io::StatementIoctl,  // FE 96 IOCTL
        io::StatementChdir,  // FE 97 CHDIR
        io::StatementMkdir,  // FE 98 MKDIR
        io::StatementRmdir,  // FE 99 RMDIR
        io::StatementShell,  // FE 9A SHELL
        io::StatementEnviron,  // FE 9B ENVIRON
        screen::StatementView,  // FE 9C VIEW
        screen::StatementWindow,  // FE 9D WINDOW
        NoStatement,      // FE 9E PMAP (a function only)
        screen::StatementPalette,  // FE 9F PALETTE
        screen::StatementLcopy,  // FE A0 LCOPY
        StatementCalls,   // FE A1 CALLS
};

const StatementHandler kPenStatement = sound_events::StatementPen;
const StatementHandler kStrigStatement = sound_events::StatementStrig;
const StatementHandler kMidAssignment = vars::StatementMid;
const StatementHandler kImplicitLet = ImplicitLet;

const FunctionHandler kInputFunction = io::FunctionInputString;
const FunctionHandler kScreenFunction = screen::FunctionScreen;
const FunctionHandler kUsrFunction = FunctionUsr;
const FunctionHandler kVarptrFunction = FunctionVarptr;
const FunctionHandler kCsrlinFunction = screen::FunctionCsrlin;
const FunctionHandler kPointFunction = screen::FunctionPoint;
const FunctionHandler kInkeyFunction = console::FunctionInkey;

const std::array<FunctionHandler, kLastFunction - kFirstFunction + 1> kFunctionTable = {
    vars::FunctionLeft,   // FF 81 LEFT$
    vars::FunctionRight,  // FF 82 RIGHT$
    vars::FunctionMid,    // FF 83 MID$
    FunctionSgn,          // FF 84 SGN
    FunctionInt,          // FF 85 INT
    FunctionAbs,          // FF 86 ABS
    FunctionSqr,          // FF 87 SQR
    FunctionRnd,          // FF 88 RND
    FunctionSin,          // FF 89 SIN
    FunctionLog,          // FF 8A LOG
    FunctionExp,          // FF 8B EXP
    FunctionCos,          // FF 8C COS
    FunctionTan,          // FF 8D TAN
    FunctionAtn,          // FF 8E ATN
    vars::FunctionFre,    // FF 8F FRE
    FunctionInp,          // FF 90 INP
    screen::FunctionPos,  // FF 91 POS
    vars::FunctionLen,    // FF 92 LEN
    FunctionStr,          // FF 93 STR$
    FunctionVal,          // FF 94 VAL
    vars::FunctionAsc,    // FF 95 ASC
    vars::FunctionChr,    // FF 96 CHR$
    FunctionPeek,         // FF 97 PEEK
    vars::FunctionSpace,  // FF 98 SPACE$
    FunctionOct,          // FF 99 OCT$
    FunctionHex,          // FF 9A HEX$
    io::FunctionLpos,  // FF 9B LPOS
    FunctionCint,         // FF 9C CINT
    FunctionCsng,         // FF 9D CSNG
    FunctionCdbl,         // FF 9E CDBL
    FunctionFix,          // FF 9F FIX
    sound_events::FunctionPen,    // FF A0 PEN
    sound_events::FunctionStick,  // FF A1 STICK
    sound_events::FunctionStrig,  // FF A2 STRIG
    io::FunctionEof,      // FF A3 EOF
    io::FunctionLoc,      // FF A4 LOC
    io::FunctionLof,      // FF A5 LOF
};

const std::array<FunctionHandler, kLastSecondFunction - kFirstSecondFunction + 1>
    kSecondFunctionTable = {
        io::FunctionCvi,  // FD 81 CVI
        io::FunctionCvs,  // FD 82 CVS
        io::FunctionCvd,  // FD 83 CVD
        io::FunctionMki,  // FD 84 MKI$
        io::FunctionMks,  // FD 85 MKS$
        io::FunctionMkd,  // FD 86 MKD$
};

const std::array<FunctionHandler, kLastSecondStatement - kFirstSecondStatement + 1>
    kSecondTokenFunctionTable = [] {
      std::array<FunctionHandler, kLastSecondStatement - kFirstSecondStatement + 1> t{};
      auto set = [&t](uint8_t token, FunctionHandler h) { t[token - kFirstSecondStatement] = h; };
      set(0x8D, sound_events::FunctionDate);  // DATE$
      set(0x8E, sound_events::FunctionTime);  // TIME$
      set(0x93, sound_events::FunctionPlay);   // PLAY
      set(0x94, sound_events::FunctionTimer);  // TIMER
      set(0x95, io::FunctionErdev);    // ERDEV
      set(0x96, io::FunctionIoctl);    // IOCTL
      set(0x9B, io::FunctionEnviron);  // ENVIRON
      set(0x9E, screen::FunctionPmap);  // PMAP
      return t;
    }();

}  // namespace zz::core

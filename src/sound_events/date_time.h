// DATE$ and TIME$, as functions and as statements: the DOS layer's clock
// read as text, and set from text (which moves only the clock offset the
// DOS layer keeps; the host's clock is never changed).
#pragma once

#include <string>
#include <string_view>

#include "platform/dos_clock.h"

namespace zz {
class Interpreter;
}

namespace zz::sound_events {

// The text of DATE$ = s: month, "/" or "-", day, "/" or "-", year (two
// digits give 1978 to 2077). False for every format or range fault ("Illegal
// function call"); the date is not checked against the calendar here.
bool ParseDate(std::string_view text, DosDate& date);
// The text of TIME$ = s: hours [":" or "." minutes [... seconds [...
// hundredths]]]. False for a format or range fault.
bool ParseTime(std::string_view text, DosTime& time);

// "MM-DD-YYYY" and "HH:MM:SS".
std::string DateText(const DosDate& date);
std::string TimeText(const DosTime& time);

// DATE$ = and TIME$ =, entered after the token.
void StatementDate(Interpreter& in);
void StatementTime(Interpreter& in);
// The functions, entered on the character after the token.
void FunctionDate(Interpreter& in);
void FunctionTime(Interpreter& in);

}  // namespace zz::sound_events

// PRINT USING: the format string's fields and literals.
#include "core/error_codes.h"
#include "core/interpreter.h"
#include "io/print.h"

namespace zz::io {

// Not built yet: the format scan and its field kinds.
void PrintUsing(Interpreter&) { Fail(ErrorCode::AdvancedFeature); }

}  // namespace zz::io

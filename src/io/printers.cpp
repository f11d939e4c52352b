#include "io/printers.h"

#include "core/errors.h"
#include "core/interpreter.h"

namespace zz::io {

// Printers are not built yet.
void PrintScreen(Interpreter&) { Fail(ErrorCode::AdvancedFeature); }

}  // namespace zz::io

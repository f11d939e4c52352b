#include "screen/key_line.h"

#include "core/errors.h"
#include "core/interpreter.h"

namespace zz::screen {

// The function-key line is not built yet.
void StatementKeyLine(Interpreter&) { Fail(ErrorCode::AdvancedFeature); }

}  // namespace zz::screen

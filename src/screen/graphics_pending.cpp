#include "core/error_codes.h"
#include "screen/graphics.h"

namespace zz::screen {

// Figures still to come.
void StatementGetImage(Interpreter&) { Fail(ErrorCode::AdvancedFeature); }
void StatementPutImage(Interpreter&) { Fail(ErrorCode::AdvancedFeature); }

}  // namespace zz::screen

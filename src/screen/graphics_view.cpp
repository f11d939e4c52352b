#include "screen/graphics_view.h"

#include "core/errors.h"
#include "core/interpreter.h"

namespace zz::screen {

// Graphics viewports are not built yet.
void StatementViewGraphics(Interpreter&) { Fail(ErrorCode::AdvancedFeature); }

}  // namespace zz::screen

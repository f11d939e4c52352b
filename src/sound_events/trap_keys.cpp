#include "sound_events/trap_keys.h"

#include "core/errors.h"
#include "core/interpreter.h"

namespace zz::sound_events {

// Key traps are not built yet.
void StatementKeyTrap(Interpreter&) { Fail(ErrorCode::AdvancedFeature); }

// No key can be a trap key until key traps exist.
bool CheckTrapKey(Interpreter&, uint8_t, uint8_t, uint8_t) { return false; }

}  // namespace zz::sound_events

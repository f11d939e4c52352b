// PRINT USING's format scan (string fields, numeric fields handed to the
// numeric library's formatter, literals, "_", the restart of the format) and
// LPRINT, which is PRINT on the printer stream. PrintUsing itself is
// declared in print.h, next to the PRINT list it stands beside.
#pragma once

#include <cstddef>
#include <cstdint>

#include "numeric/number_using.h"

namespace zz {
class Interpreter;
}

namespace zz::io {

// One step of the format scan, for the statement and for tests: what the
// format holds at `position`.
struct UsingElement {
  enum class Kind : uint8_t {
    Literal,       // `literal` is written (also a pending "+" flushed)
    Sign,          // a "+" that may belong to the field after it
    StringField,   // `width` characters (0: the whole string, "&")
    NumericField,  // `field` describes it
  } kind = Kind::Literal;
  uint8_t literal = 0;
  uint8_t width = 0;
  num::UsingField field;
  size_t next = 0;  // where the scan goes on
};

// Scans the element of `format` (n bytes, n >= 1) at `position` < n.
// `plus_pending` carries a "+" seen before a field may start: it is set
// when the element is that "+", and a Literal "+" is returned for it when
// anything other than a numeric field follows. Raises "Illegal function
// call" for a numeric field of more than 24 positions.
UsingElement ScanUsingElement(const uint8_t* format, size_t n, size_t position, bool& plus_pending);

// LPRINT [USING fmt$;] [list].
void StatementLprint(Interpreter& in);

}  // namespace zz::io

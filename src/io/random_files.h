// Random-access files: FIELD lays string variables over a file's record
// buffer, LSET and RSET fill them in place, GET and PUT move whole records
// through the device's random-transfer operation, and MKI$/MKS$/MKD$ and
// CVI/CVS/CVD turn numbers into their stored bytes and back. WRITE # asks
// here for the padding of a random record.
#pragma once

namespace zz {
class Interpreter;
}

namespace zz::io {

void StatementField(Interpreter& in);
void StatementLset(Interpreter& in);
void StatementRset(Interpreter& in);
void StatementGet(Interpreter& in);
void StatementPut(Interpreter& in);

// Function handlers (argument in the Accumulator).
void FunctionMki(Interpreter& in);
void FunctionMks(Interpreter& in);
void FunctionMkd(Interpreter& in);
void FunctionCvi(Interpreter& in);
void FunctionCvs(Interpreter& in);
void FunctionCvd(Interpreter& in);

// For WRITE #: when the current stream is a disk file open random, blanks
// until the record holds two bytes fewer than its length (counting what
// PRINT # and WRITE # put into it since the last GET or PUT), so that the
// line end WRITE # writes next fills it exactly.
void PadRandomRecord(Interpreter& in);

}  // namespace zz::io

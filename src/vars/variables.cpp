/*
 * Keeps a program's variables as packed records of varying length in the data area, simple
 * variables first and arrays directly after them. FindVariable reads a name at the text pointer,
 * tries the lookup cache, then walks the table and, depending on the mode, creates what is
 * missing. A new simple variable moves the arrays up, so an array's address is good only while the
 * lookup generation stands still. Subscripts travel on the emulated stack: ReadSubscripts pushes
 * them, ElementAddress or CreateArray reads them, and ArrayReference pops them. The Peek functions
 * search the same tables without creating anything or moving the text pointer.
 */
#include "vars/variables.h"

#include <algorithm>
#include <cstring>

#include "core/control_stack.h"
#include "core/error_codes.h"
#include "core/evaluator.h"
#include "core/interpreter.h"
#include "core/run_control.h"
#include "io/stream.h"
#include "vars/string_space.h"
#include "vars/variable_records.h"

namespace zz::vars {

namespace layout = core::layout;

namespace {

// Two characters have fields of their own, so at most 38 go into `further`, which has room for 40.
constexpr uint8_t kMaxNameLength = 40;

// The values start at 1, so a zeroed cache entry is of no kind. Functions have their own kind
// because their records may only answer a lookup in UserFunction mode.
enum class Kind : uint8_t { Simple = 1, Array = 2, Function = 3 };

// The name being looked up, as it is stored in a record.
using PendingName = StoredName;

// The offset from a record's start to what follows its name: the value of a simple variable, or
// the length word of an array.
uint16_t HeaderSize(const StoredName& name) { return static_cast<uint16_t>(kRecordFurther + name.count); }

bool IsLetter(uint8_t c) { return c >= 'A' && c <= 'Z'; }
bool IsNameChar(uint8_t c) { return IsLetter(c) || (c >= '0' && c <= '9') || c == '.'; }

// A ValueType's number is also the size of its value in bytes, which record creation and element
// addressing rely on. 0 is no size, so it can stand for "no suffix".
ValueType SuffixType(uint8_t c) {
  switch (c) {
    case '%': return ValueType::Integer;
    case '$': return ValueType::String;
    case '!': return ValueType::Single;
    case '#': return ValueType::Double;
    default: return ValueType{0};
  }
}

// The raw position the current character was fetched from (a constant's
// token byte while the fetch sits on the constant marker).
uint16_t RawPosition(const Interpreter& in) {
  // FindVariable stores this position in the cache and later resumes from it through CurrentChar,
  // so it must be where the fetch of that character began.
  return in.OnConstant() ? in.exec.constant.position : in.exec.text_pointer;
}

// Reads a name and its suffix from the text pointer (on the first letter);
// leaves the text pointer on the character after them.
void ReadName(Interpreter& in, uint8_t c, PendingName& name) {
  // The name must come in fresh: `count` is the running index into `further`, and a one-letter
  // name leaves `second` and `count` at 0.
  if (!IsLetter(c)) Fail(ErrorCode::SyntaxError);
  name.first = c;
  c = in.NextChar();
  if (IsNameChar(c)) {
    name.second = c;
    c = in.NextChar();
    while (IsNameChar(c)) {
      if (name.count >= kMaxNameLength - 2) Fail(ErrorCode::SyntaxError);
      // Further characters are stored with the top bit set, so "C" (0x43) becomes 0xC3. PeekName
      // does the same, or its names would never match a record.
      name.further[name.count++] = static_cast<uint8_t>(c | 0x80);
      c = in.NextChar();
    }
  }
  ValueType t = SuffixType(c);
  if (t != ValueType{0}) {
    in.NextChar();
  } else {
    // An unsuffixed name takes its type from the table as it stands now, so the same text can mean
    // another record after a DEFINT.
    t = DefaultType(in, name.first);
  }
  name.type = static_cast<uint8_t>(t);
}

// The type is part of the identity, so A% and A$ are separate variables. The counts are compared
// before the further characters, which keeps the memcmp within both names.
bool Matches(const Interpreter& in, uint32_t record, const PendingName& name) {
  const uint8_t* r = in.data + record;
  if (r[kRecordType] != name.type || r[kRecordFirst] != name.first || r[kRecordSecond] != name.second ||
      r[kRecordCount] != name.count) {
    return false;
  }
  return name.count == 0 || std::memcmp(r + kRecordFurther, name.further, name.count) == 0;
}

// The value address of a matching simple-variable record in [begin, end), or 0.
uint16_t SearchSimple(const Interpreter& in, uint32_t begin, uint32_t end, const PendingName& name) {
  // Positions are kept in 32 bits so that the sums cannot wrap at 64K. The fixed part of a header
  // must lie inside the table before the record's size is worked out from it.
  for (uint32_t r = begin; r + kRecordFurther <= end;) {
    uint32_t size = SimpleRecordSize(in, r);
    if (r + size > end) break;
    if (Matches(in, r, name)) return static_cast<uint16_t>(r + HeaderSize(name));
    r += size;
  }
  return 0;
}

// The address of a matching array record, or 0.
uint16_t SearchArray(const Interpreter& in, const PendingName& name) {
  uint32_t end = in.ReadWord(layout::kArrayEnd);
  for (uint32_t r = in.ReadWord(layout::kArrayStart); r + kRecordFurther <= end;) {
    uint32_t size = ArrayRecordSize(in, r);
    if (r + size > end) break;
    // Gives the record rather than a value, because callers still need its dimension count and
    // sizes, or its whole extent to erase it.
    if (Matches(in, r, name)) return static_cast<uint16_t>(r);
    r += size;
  }
  return 0;
}

// Callers zero the record first and write the header second; the other way round the name would be
// wiped. The zeroed rest is the starting value.
void WriteHeader(Interpreter& in, uint16_t record, const PendingName& name) {
  uint8_t* r = in.data + record;
  r[kRecordType] = name.type;
  r[kRecordFirst] = name.first;
  r[kRecordSecond] = name.second;
  r[kRecordCount] = name.count;
  std::memcpy(r + kRecordFurther, name.further, name.count);
}

// Opens a gap where the simple variables end by moving all arrays up. With a size of 10 and arrays
// at 1000 to 1099, the record goes to 1000, ArrayStart becomes 1010 and ArrayEnd 1110.
uint16_t CreateSimple(Interpreter& in, const PendingName& name) {
  uint16_t size = static_cast<uint16_t>(HeaderSize(name) + name.type);
  uint16_t array_start = in.ArrayStart();
  uint16_t array_end = in.ArrayEnd();
  uint32_t new_end = uint32_t{array_end} + size;
  // A poked ArrayStart above ArrayEnd leaves no table to open a gap in.
  if (new_end > 0xFFFF || array_start > array_end) Fail(ErrorCode::OutOfMemory);
  // Room is checked before the first byte moves, so an error here leaves both tables as they were.
  core::CheckMemoryRoom(in, static_cast<uint16_t>(new_end));
  std::memmove(in.data + array_start + size, in.data + array_start, array_end - array_start);
  std::memset(in.data + array_start, 0, size);
  WriteHeader(in, array_start, name);
  in.ArrayStart() = static_cast<uint16_t>(array_start + size);
  in.ArrayEnd() = static_cast<uint16_t>(new_end);
  // The arrays have moved, so array addresses remembered until now are wrong.
  InvalidateLookups(in);
  return static_cast<uint16_t>(array_start + HeaderSize(name));
}

// Creates an array whose sizes are the `dims` subscripts on the emulated
// stack plus one (last dimension on top), or all `automatic_size` when that
// is not 0; returns its record.
uint16_t CreateArray(Interpreter& in, const PendingName& name, uint8_t dims, uint16_t automatic_size) {
  // The subscript in a DIM is the highest one allowed, hence the plus one. DIM A(10) gives 11
  // elements in base 0; in base 1 the stack holds 9 and the result is 10.
  auto size_of = [&in, automatic_size](uint8_t i) -> uint32_t {
    if (automatic_size != 0) return automatic_size;
    return uint32_t{in.ReadWord(static_cast<uint16_t>(in.exec.stack_pointer + 2 * i))} + 1;
  };
  // Counts bytes, not elements, by starting from the element size: DIM A%(10,5) gives 2 * 6 * 11 =
  // 132.
  uint32_t elements = name.type;
  for (uint8_t i = 0; i < dims; ++i) {
    elements *= size_of(i);
    // Checked after each factor: the product so far fits 16 bits and a size is at most 32768, so
    // the next multiplication cannot overflow 32 bits.
    if (elements > 0xFFFF) Fail(ErrorCode::SubscriptOutOfRange);
  }
  // The length word counts what comes after it: the dimension count, a word for each size, and the
  // elements. For A%(10,5) that is 1 + 4 + 132 = 137.
  uint32_t length = 1 + 2u * dims + elements;
  uint32_t size = HeaderSize(name) + 2 + length;
  // New arrays go at the end of the table, so creating one moves no existing record.
  uint16_t record = in.ArrayEnd();
  uint32_t new_end = uint32_t{record} + size;
  if (new_end > 0xFFFF) Fail(ErrorCode::OutOfMemory);
  core::CheckMemoryRoom(in, static_cast<uint16_t>(new_end));
  std::memset(in.data + record, 0, size);
  WriteHeader(in, record, name);
  uint16_t p = static_cast<uint16_t>(record + HeaderSize(name));
  in.WriteWord(p, static_cast<uint16_t>(length));
  in.data[static_cast<uint16_t>(p + 2)] = dims;
  for (uint8_t i = 0; i < dims; ++i) {
    // The sizes are stored last dimension first, the order in which ElementAddress and ElementOf
    // go through them.
    in.WriteWord(static_cast<uint16_t>(p + 3 + 2 * i), static_cast<uint16_t>(size_of(i)));
  }
  in.ArrayEnd() = static_cast<uint16_t>(new_end);
  InvalidateLookups(in);
  return record;
}

// The element of `record` for the `dims` subscripts on the emulated stack.
uint16_t ElementAddress(Interpreter& in, uint16_t record, uint8_t dims) {
  // Skips the header and the length word, so `p` is on the dimension count and the sizes start at
  // p + 1.
  uint16_t p = static_cast<uint16_t>(record + RecordHeaderSize(in, record) + 2);
  if (in.data[p] != dims) Fail(ErrorCode::SubscriptOutOfRange);
  uint32_t offset = 0;
  uint16_t sp = in.exec.stack_pointer;
  for (uint8_t i = 0; i < dims; ++i) {
    uint16_t s = in.ReadWord(static_cast<uint16_t>(sp + 2 * i));
    uint16_t d = in.ReadWord(static_cast<uint16_t>(p + 1 + 2 * i));
    if (s >= d) Fail(ErrorCode::SubscriptOutOfRange);
    // The last subscript weighs most, so the first one varies fastest. For element (3,2) of
    // A%(10,5), the offset goes from 2 to 2 * 11 + 3 = 25, which is 50 bytes into the elements.
    offset = (offset * d + s) & 0xFFFF;
  }
  uint8_t type = in.data[record];
  return static_cast<uint16_t>(p + 1 + 2 * dims + offset * type);
}

// Reads the subscript list from the "(" or "[" at the text pointer, pushing
// each subscript (base already subtracted) on the emulated stack. Returns
// their count; the text pointer ends after the closing bracket.
uint8_t ReadSubscripts(Interpreter& in, const PendingName& name) {
  // Only stack space is set aside; the characters stay in `name`. Three further characters take (3
  // + 2) / 2 = 2 words.
  uint16_t pending_words = static_cast<uint16_t>((name.count + 2) / 2);
  uint32_t count = 0;
  for (;;) {
    in.NextChar();
    // The name waits on the stack while the subscript is evaluated.
    core::CheckStackRoom(in, pending_words);
    in.exec.stack_pointer = static_cast<uint16_t>(in.exec.stack_pointer - 2 * pending_words);
    // A subscript is a full expression and may itself look up or create variables, coming back
    // through FindVariable.
    int16_t s = core::EvaluateInteger(in);
    // The reserved space is given back before the push, so that the subscripts lie next to each
    // other on the stack, as their readers expect.
    in.exec.stack_pointer = static_cast<uint16_t>(in.exec.stack_pointer + 2 * pending_words);
    if (s < 0) Fail(ErrorCode::IllegalFunctionCall);
    // In base 1 the subscripts are shifted to start at 0, so the code that computes addresses
    // never needs to know the base.
    if (in.vars.option_base == 1) {
      if (s == 0) Fail(ErrorCode::SubscriptOutOfRange);
      --s;
    }
    // The dimension count is stored in a single byte.
    if (++count > 255) Fail(ErrorCode::SubscriptOutOfRange);
    core::CheckStackRoom(in, 1);
    in.Push(static_cast<uint16_t>(s));
    uint8_t c = in.CurrentChar();
    if (c == ',') continue;
    // Either closing bracket ends the list, whichever one opened it.
    if (c == ')' || c == ']') {
      in.NextChar();
      return static_cast<uint8_t>(count);
    }
    Fail(ErrorCode::SyntaxError);
  }
}

// Each text position has exactly one slot, shared with others, so a user must compare `text` as
// well. Folding in the upper bits spreads positions 1024 apart: 0x0234 goes to slot 0x234, 0x1234
// to slot 0x230.
LookupCacheEntry& CacheSlot(Interpreter& in, uint16_t text) {
  return in.vars.cache[(text ^ (text >> 10)) & (kLookupCacheSize - 1)];
}

// Replaces whatever the slot held. Call it after any creation, since creating a record starts a
// new generation and would make the entry stale at once.
void Remember(Interpreter& in, uint16_t text, uint16_t after, uint16_t address, uint8_t type, Kind kind) {
  LookupCacheEntry& e = CacheSlot(in, text);
  e = {in.vars.generation, text, after, address, type, static_cast<uint8_t>(kind)};
}

// An array element (or, in dimension mode, a new array). `record` is the
// array's record as found before the subscripts, valid while the lookup
// generation stays `generation`; subscripts can create variables and so
// move every array, and the table is searched again then.
VariableRef ArrayReference(Interpreter& in, LookupMode mode, const PendingName& name, uint16_t text,
                           uint16_t after, uint16_t record, uint32_t generation) {
  uint8_t dims = ReadSubscripts(in, name);
  if (record == 0 || in.vars.generation != generation) {
    record = SearchArray(in, name);
    // A new array is not remembered here; the next lookup at this position finds it in the table
    // and stores it then.
    if (record != 0 && mode != LookupMode::Dimension) {
      Remember(in, text, after, record, name.type, Kind::Array);
    }
  }
  uint16_t address;
  if (record != 0) {
    if (mode == LookupMode::Dimension) Fail(ErrorCode::DuplicateDefinition);
    address = ElementAddress(in, record, dims);
  } else if (mode == LookupMode::Dimension) {
    record = CreateArray(in, name, dims, 0);
    // DIM has no element to give back, and StatementDim ignores the result.
    address = 0;
  } else {
    // Both sizes make 10 the highest subscript in every dimension. The array is created before the
    // subscripts are checked, so A(11) fails but leaves A behind.
    record = CreateArray(in, name, dims, in.vars.option_base == 1 ? 10 : 11);
    address = ElementAddress(in, record, dims);
  }
  // The subscripts can only be dropped here, after the address or the sizes have been taken from
  // them.
  in.exec.stack_pointer = static_cast<uint16_t>(in.exec.stack_pointer + 2 * dims);
  return {address, static_cast<ValueType>(name.type)};
}

}  // namespace

// The letter indexes the table unchecked, so it must be "A" to "Z"; ReadName and PeekName test
// that first.
ValueType DefaultType(const Interpreter& in, uint8_t letter) {
  uint8_t t = in.data[static_cast<uint16_t>(layout::kDefTypeTable + (letter - 'A'))];
  // A table entry changed through POKE still gives a valid record type.
  return (t == 2 || t == 3 || t == 8) ? static_cast<ValueType>(t) : ValueType::Single;
}

void InvalidateLookups(Interpreter& in) {
  // Stale entries are not touched, they just no longer match. When the counter wraps, the cache is
  // emptied, or very old entries could match again; counting restarts at 1 because empty entries
  // carry 0.
  if (++in.vars.generation == 0) {
    in.vars.cache.fill({});
    in.vars.generation = 1;
  }
}

void ResetVariableTypes(Interpreter& in) {
  // One byte for each letter, holding 4, the size of a single-precision value.
  std::memset(in.data + layout::kDefTypeTable, 4, 26);
  in.vars.option_base = 0;
  in.vars.option_base_fixed = false;
  InvalidateLookups(in);
}

VariableRef FindVariable(Interpreter& in, LookupMode mode) {
  uint8_t c = in.CurrentChar();
  uint16_t text = in.exec.text_pointer;
  // ERASE takes a bare array name, and a bracket after a function's name does not start
  // subscripts.
  const bool arrays_allowed = mode != LookupMode::Erase && mode != LookupMode::UserFunction;
  // Inside a user function a name may be a parameter, and the same text can then mean different
  // addresses. Simple variables are therefore neither taken from the cache nor stored in it there.
  const bool in_function = in.eval.function_depth != 0;

  // A remembered lookup skips reading the name and searching the table.
  LookupCacheEntry& e = CacheSlot(in, text);
  if (e.generation == in.vars.generation && e.text == text) {
    Kind kind = static_cast<Kind>(e.kind);
    if ((kind == Kind::Simple && !in_function && arrays_allowed) ||
        (kind == Kind::Function && mode == LookupMode::UserFunction)) {
      in.exec.text_pointer = e.after;
      // Called for its effect on the fetch, which has to catch up with the moved text pointer.
      in.CurrentChar();
      return {e.address, static_cast<ValueType>(e.type)};
    }
    // DIM is left out so that it goes through the table search and reports an existing array.
    // Arrays may be used inside functions too, since parameters are always simple variables.
    if (kind == Kind::Array && arrays_allowed && mode != LookupMode::Dimension) {
      in.exec.text_pointer = e.after;
      in.CurrentChar();
      // The name comes from the record, should the subscripts move it.
      PendingName name;
      const uint8_t* r = in.data + e.address;
      name.type = r[kRecordType];
      name.first = r[kRecordFirst];
      name.second = r[kRecordSecond];
      // Limits the copy to what `further` can hold, whatever count the record contains.
      name.count = std::min<uint8_t>(r[kRecordCount], kMaxNameLength - 2);
      std::memcpy(name.further, r + kRecordFurther, name.count);
      // The entry's fields are passed by value, because lookups made by the subscripts may
      // overwrite this very slot.
      return ArrayReference(in, mode, name, text, e.after, e.address, e.generation);
    }
  }

  PendingName name;
  ReadName(in, c, name);
  // The flag keeps a function's record apart from a variable of the same name in the same table.
  // It is set only after ReadName, which needs the plain letter to find the default type.
  if (mode == LookupMode::UserFunction) name.first |= kFunctionFlag;
  uint16_t after = RawPosition(in);
  c = in.CurrentChar();

  if (arrays_allowed && (c == '(' || c == '[')) {
    return ArrayReference(in, mode, name, text, after, 0, 0);
  }
  if (mode == LookupMode::Erase) return {SearchArray(in, name), static_cast<ValueType>(name.type)};

  ValueType type = static_cast<ValueType>(name.type);
  uint16_t address = 0;
  if (in_function && mode != LookupMode::UserFunction) {
    // Parameters are searched first, so they hide program variables of the same name. The stored
    // size is capped to keep the search inside the block.
    address = SearchSimple(in, layout::kActiveParameters,
                           layout::kActiveParameters + std::min<uint16_t>(in.ReadWord(layout::kActiveParametersSize),
                                                                          layout::kParameterBlockSize),
                           name);
    if (address != 0) return {address, type};
  }
  address = SearchSimple(in, in.VariableStart(), in.ArrayStart(), name);
  if (address == 0) {
    if (mode == LookupMode::ExpressionRead) return {layout::kZeroValue, type};
    if (mode == LookupMode::AddressQuery) return {0, type};
    // Reached in the Normal and UserFunction modes, and by a DIM whose name has no bracket, which
    // creates a simple variable.
    address = CreateSimple(in, name);
  }
  if (!in_function || mode == LookupMode::UserFunction) {
    Remember(in, text, after, address, name.type,
             mode == LookupMode::UserFunction ? Kind::Function : Kind::Simple);
  }
  return {address, type};
}

// Follows the same rules as ReadName and must stay in step with it, but reads the bytes directly
// and reports a bad or overlong name by returning false instead of raising an error.
bool PeekName(const Interpreter& in, uint16_t position, StoredName& name, uint16_t& after) {
  const uint8_t* d = in.data;
  uint16_t p = position;
  // Blanks, tabs and line feeds are skipped as the character fetch skips them.
  auto next = [d, &p]() {
    uint8_t c;
    do c = d[++p]; while (c == ' ' || c == '\t' || c == '\n');
    return c;
  };
  uint8_t c = d[p];
  if (!IsLetter(c)) return false;
  name = StoredName{};
  name.first = c;
  c = next();
  if (IsNameChar(c)) {
    name.second = c;
    c = next();
    while (IsNameChar(c)) {
      if (name.count >= kMaxNameLength - 2) return false;
      name.further[name.count++] = static_cast<uint8_t>(c | 0x80);
      c = next();
    }
  }
  ValueType t = SuffixType(c);
  if (t != ValueType{0}) {
    // Steps over the suffix, so that `p` ends on the character after it as it does for a name
    // without one.
    next();
  } else {
    t = DefaultType(in, name.first);
  }
  name.type = static_cast<uint8_t>(t);
  after = p;
  return true;
}

uint16_t PeekSimple(const Interpreter& in, const StoredName& name) {
  return SearchSimple(in, in.ReadWord(layout::kVariableStart), in.ReadWord(layout::kArrayStart),
                      name);
}

uint16_t PeekArray(const Interpreter& in, const StoredName& name) {
  return SearchArray(in, name);
}

// The record must be an existing one; 0 from PeekArray has to be ruled out before the call.
uint8_t ArrayDimensions(const Interpreter& in, uint16_t record) {
  return in.data[static_cast<uint16_t>(record + RecordHeaderSize(in, record) + 2)];
}

// Does not compare `dims` with the record as ElementAddress does, so the caller has to check it
// against ArrayDimensions.
uint16_t ElementOf(const Interpreter& in, uint16_t record, const uint16_t* subscripts, uint8_t dims) {
  uint16_t p = static_cast<uint16_t>(record + RecordHeaderSize(in, record) + 2);
  uint32_t offset = 0;
  for (uint8_t i = 0; i < dims; ++i) {
    // The sizes are stored last dimension first, so the subscripts are taken from the end: for {3,
    // 2} the 2 is used first.
    uint16_t s = subscripts[dims - 1 - i];
    uint16_t d = in.ReadWord(static_cast<uint16_t>(p + 1 + 2 * i));
    if (s >= d) Fail(ErrorCode::SubscriptOutOfRange);
    offset = (offset * d + s) & 0xFFFF;
  }
  return static_cast<uint16_t>(p + 1 + 2 * dims + offset * in.data[record]);
}

void SkipName(Interpreter& in) {
  PendingName name;
  ReadName(in, in.CurrentChar(), name);
}

VariableRef AppendParameter(Interpreter& in, uint16_t name_at) {
  PendingName name;
  uint16_t after;
  if (!PeekName(in, name_at, name, after)) {
    // Not a name PeekName reads: the fetch raises the error.
    uint16_t saved_pointer = in.exec.text_pointer;
    ConstantCache saved_constant = in.exec.constant;
    in.exec.text_pointer = name_at;
    // PeekName may have filled in part of the name before giving up, and ReadName would go on
    // counting from there.
    name = PendingName{};
    ReadName(in, in.CurrentChar(), name);
    in.exec.text_pointer = saved_pointer;
    in.exec.constant = saved_constant;
  }
  uint16_t used = std::min<uint16_t>(in.ReadWord(layout::kCollectedParametersSize), layout::kParameterBlockSize);
  uint16_t size = static_cast<uint16_t>(HeaderSize(name) + name.type);
  // The block may never become quite full: with 90 bytes used, a record of 9 fits and one of 10 is
  // refused.
  if (used + size >= layout::kParameterBlockSize) Fail(ErrorCode::IllegalFunctionCall);
  uint16_t record = static_cast<uint16_t>(layout::kCollectedParameters + used);
  std::memset(in.data + record, 0, size);
  WriteHeader(in, record, name);
  in.WriteWord(layout::kCollectedParametersSize, static_cast<uint16_t>(used + size));
  return {static_cast<uint16_t>(record + HeaderSize(name)), static_cast<ValueType>(name.type)};
}

void StatementDim(Interpreter& in) {
  for (;;) {
    FindVariable(in, LookupMode::Dimension);
    if (in.CurrentChar() != ',') return;
    in.NextChar();
  }
}

// Closes the gap by moving the later arrays down. Erasing 50 bytes at 1000 with the table ending
// at 1200 moves 150 bytes and leaves the end at 1150.
void StatementErase(Interpreter& in) {
  for (;;) {
    VariableRef found = FindVariable(in, LookupMode::Erase);
    if (found.address == 0) Fail(ErrorCode::IllegalFunctionCall);
    uint16_t record = found.address;
    uint32_t size = ArrayRecordSize(in, record);
    uint16_t end = in.ArrayEnd();
    if (record + size > end) size = end - record;
    std::memmove(in.data + record, in.data + record + size, end - record - size);
    in.ArrayEnd() = static_cast<uint16_t>(end - size);
    // Done for each name in the list, since the next lookup must not use an address from before
    // the move.
    InvalidateLookups(in);
    if (in.CurrentChar() != ',') return;
    in.NextChar();
  }
}

void StatementSwap(Interpreter& in) {
  VariableRef v = FindVariable(in, LookupMode::Normal);
  uint8_t saved[8];
  uint8_t size = static_cast<uint8_t>(v.type);
  // The first value is set aside because its place is overwritten before the second variable is
  // written.
  ReadImage(in, v.address, saved, size);
  // Taken after the first lookup, so the first variable may still be created by SWAP itself.
  uint16_t array_start = in.ArrayStart();
  in.Expect(',');
  VariableRef w = FindVariable(in, LookupMode::Normal);
  if (w.type != v.type) Fail(ErrorCode::TypeMismatch);
  // ArrayStart moves when the second lookup creates a simple variable. Arrays have then moved too
  // and `v.address` may point to the wrong place, so nothing is swapped.
  if (in.ArrayStart() != array_start) Fail(ErrorCode::IllegalFunctionCall);
  CopyWithin(in, v.address, w.address, size);
  WriteImage(in, w.address, saved, size);
}

void StatementOption(Interpreter& in) {
  uint8_t c = in.CurrentChar();
  for (char letter : {'B', 'A', 'S', 'E'}) {
    if (c != static_cast<uint8_t>(letter)) Fail(ErrorCode::SyntaxError);
    c = in.NextChar();
  }
  // The digit is a character: after a name the tokeniser keeps digits as text.
  if (c != '0' && c != '1') Fail(ErrorCode::SyntaxError);
  uint8_t base = static_cast<uint8_t>(c - '0');
  // Repeating the current base is accepted at any time. A change is refused once arrays exist,
  // because their sizes were worked out with the old base.
  if (base != in.vars.option_base) {
    if (in.vars.option_base_fixed || in.ArrayStart() != in.ArrayEnd()) Fail(ErrorCode::DuplicateDefinition);
    in.vars.option_base = base;
  }
  // Set even if the base did not change, so OPTION BASE 0 followed by OPTION BASE 1 is an error.
  in.vars.option_base_fixed = true;
  in.NextChar();
}

namespace {

// Takes a list of letters and ranges: DEFINT A-C,X sets entries 0, 1, 2 and 23 of the table.
void DefineTypes(Interpreter& in, ValueType type) {
  uint8_t c = in.CurrentChar();
  for (;;) {
    if (!IsLetter(c)) Fail(ErrorCode::SyntaxError);
    uint8_t first = c;
    uint8_t last = c;
    c = in.NextChar();
    // The range sign is the token for minus, as the program text is already tokenised.
    if (c == token::kMinus) {
      c = in.NextChar();
      if (!IsLetter(c) || c < first) Fail(ErrorCode::SyntaxError);
      last = c;
      c = in.NextChar();
    }
    for (uint8_t l = first; l <= last; ++l) {
      in.data[static_cast<uint16_t>(layout::kDefTypeTable + (l - 'A'))] = static_cast<uint8_t>(type);
    }
    // Done after each item rather than once at the end, so a syntax error later in the list cannot
    // leave old lookups valid for the types already changed.
    InvalidateLookups(in);
    if (c != ',') return;
    c = in.NextChar();
  }
}

}  // namespace

void StatementDefStr(Interpreter& in) { DefineTypes(in, ValueType::String); }
void StatementDefInt(Interpreter& in) { DefineTypes(in, ValueType::Integer); }
void StatementDefSng(Interpreter& in) { DefineTypes(in, ValueType::Single); }
void StatementDefDbl(Interpreter& in) { DefineTypes(in, ValueType::Double); }

void StatementClear(Interpreter& in) {
  io::CloseAll(in);
  uint8_t c = in.CurrentChar();
  if (!Interpreter::IsEndOfStatement(c) && c != ',') {
    // The first argument is evaluated and must not be negative, but its value is not used.
    if (core::EvaluateInteger(in) < 0) Fail(ErrorCode::IllegalFunctionCall);
    c = in.CurrentChar();
  }
  if (c != ',') {
    core::RuntimeReset(in, in.exec.text_pointer);
    return;
  }
  c = in.NextChar();
  if (Interpreter::IsEndOfStatement(c)) Fail(ErrorCode::SyntaxError);
  // The current settings serve as defaults, so either argument can be left out: CLEAR ,,2000
  // changes the stack size and keeps the top.
  uint32_t top = in.StackTop();
  uint32_t stack = uint32_t{in.StackTop()} - in.StackLimit();
  if (c != ',') {
    top = core::EvaluateUnsignedWord(in);
    if (top == 0) Fail(ErrorCode::IllegalFunctionCall);
    if (top > in.MemoryTop()) Fail(ErrorCode::OutOfMemory);
    c = in.CurrentChar();
  }
  if (c == ',') {
    c = in.NextChar();
    if (Interpreter::IsEndOfStatement(c)) Fail(ErrorCode::SyntaxError);
    stack = core::EvaluateUnsignedWord(in);
    if (stack == 0) Fail(ErrorCode::IllegalFunctionCall);
    c = in.CurrentChar();
  }
  if (!Interpreter::IsEndOfStatement(c)) Fail(ErrorCode::SyntaxError);
  // `stack > top` is tested before the subtraction, which is unsigned and would wrap. Up to this
  // point no limit has been changed, so an error leaves the memory layout as it was.
  if (stack <= 240 || stack > top || uint32_t{in.VariableStart()} + 20 >= top - stack) {
    Fail(ErrorCode::OutOfMemory);
  }
  // With a top of 60000 and a stack of 512, the limit is 59488, the zero byte goes to 59487 and
  // StringTop becomes 59486.
  uint16_t limit = static_cast<uint16_t>(top - stack);
  in.StackLimit() = limit;
  in.data[static_cast<uint16_t>(limit - 1)] = 0;
  in.StringTop() = static_cast<uint16_t>(limit - 2);
  in.StackTop() = static_cast<uint16_t>(top);
  core::RuntimeReset(in, in.exec.text_pointer);
}

}  // namespace zz::vars

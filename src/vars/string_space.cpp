/*
 * Manages string space, which grows downward from StringTop towards ArrayEnd, and the small stack
 * of temporary descriptors. AllocateString takes bytes below StringBottom and records them in the
 * ResultDescriptor; PushResult then turns that record into a temporary, and ReleaseTemp pops it
 * after use. When space runs out, CompactStrings gathers every descriptor through CollectRoots and
 * packs the live strings against the top. StringBottom is the address just below the lowest
 * string, so the first used byte is StringBottom + 1. Descriptor addresses stay valid across a
 * compaction, but the character addresses stored in them may change.
 */
#include "vars/string_space.h"

#include <algorithm>
#include <cstring>

#include "core/error_codes.h"
#include "core/interpreter.h"
#include "core/subsystem_hooks.h"
#include "vars/variable_records.h"

namespace zz::vars {

namespace layout = core::layout;

StringDescriptor ReadDescriptor(const Interpreter& in, uint16_t d) {
  return {in.data[d], in.ReadWord(static_cast<uint16_t>(d + 1))};
}

void WriteDescriptor(Interpreter& in, uint16_t d, StringDescriptor s) {
  in.data[d] = s.length;
  in.WriteWord(static_cast<uint16_t>(d + 1), s.address);
}

// Tests the range only; it does not check that the address is the start of a slot.
bool IsTempDescriptor(uint16_t d) {
  return d >= layout::kTempDescriptors && d < layout::kTempDescriptorsEnd;
}

uint16_t AllocateString(Interpreter& in, uint8_t n) {
  for (int attempt = 0;; ++attempt) {
    // Signed 32-bit arithmetic lets the result go below zero instead of wrapping to a high
    // address. With StringBottom 1000 and n 5, bottom becomes 995 and the string occupies 996 to
    // 1000.
    int32_t bottom = int32_t{in.StringBottom()} - n;
    if (bottom >= int32_t{in.ArrayEnd()}) {
      in.StringBottom() = static_cast<uint16_t>(bottom);
      uint16_t address = static_cast<uint16_t>(bottom + 1);
      // Written after any compaction. CollectRoots does not add the ResultDescriptor, so the
      // result must be pushed before the next allocation, which would overwrite it or move other
      // strings over its bytes.
      WriteDescriptor(in, layout::kResultDescriptor, {n, address});
      return address;
    }
    if (attempt == 1) Fail(ErrorCode::OutOfStringSpace);
    CompactStrings(in);
  }
}

uint16_t PushResult(Interpreter& in) {
  uint16_t slot = in.ReadWord(layout::kTempNextFree);
  if (slot < layout::kTempDescriptors || slot >= layout::kTempDescriptorsEnd) {
    // A pointer exactly at the end is the normal full state; only other values outside the stack
    // count as damage.
    if (slot == layout::kTempDescriptorsEnd) Fail(ErrorCode::StringFormulaTooComplex);
    // A pointer damaged through POKE: start the stack afresh.
    slot = layout::kTempDescriptors;
  }
  std::memcpy(in.data + slot, in.data + layout::kResultDescriptor, 3);
  in.WriteWord(layout::kTempNextFree, static_cast<uint16_t>(slot + 3));
  return slot;
}

uint16_t MakeTempString(Interpreter& in, const uint8_t* bytes, size_t n) {
  // Longer input is cut to 255 without an error. The bytes must not lie in string space, because
  // the allocation may move them.
  uint8_t length = static_cast<uint8_t>(std::min<size_t>(n, 255));
  uint16_t address = AllocateString(in, length);
  for (uint8_t i = 0; i < length; ++i) in.data[static_cast<uint16_t>(address + i)] = bytes[i];
  return PushResult(in);
}

uint16_t CopyToStringSpace(Interpreter& in, uint16_t d) {
  uint8_t length = in.data[d];
  AllocateString(in, length);
  // Compaction may have moved the source: read its descriptor again.
  StringDescriptor source = ReadDescriptor(in, d);
  StringDescriptor result = ReadDescriptor(in, layout::kResultDescriptor);
  CopyWithin(in, result.address, source.address, length);
  // Releasing before the push lets the copy reuse the slot of a temporary source.
  ReleaseTemp(in, d);
  return PushResult(in);
}

void ReleaseTemp(Interpreter& in, uint16_t d) {
  uint16_t next = in.ReadWord(layout::kTempNextFree);
  // Only the topmost slot can be popped, so temporaries must be released in reverse order of
  // creation. A variable's descriptor fails the test and is left alone, which is why callers need
  // not ask what kind of descriptor they hold.
  if (next <= layout::kTempDescriptors || next > layout::kTempDescriptorsEnd ||
      d != static_cast<uint16_t>(next - 3)) {
    return;
  }
  in.WriteWord(layout::kTempNextFree, d);
  StringDescriptor s = ReadDescriptor(in, d);
  uint16_t bottom = in.StringBottom();
  // Only the lowest block can be given back by moving StringBottom; other bytes wait for
  // compaction. With StringBottom 995, a 5-byte string at 996 brings it back to 1000. The second
  // condition keeps StringBottom from passing StringTop.
  if (s.address == static_cast<uint16_t>(bottom + 1) && uint32_t{bottom} + s.length <= in.StringTop()) {
    in.StringBottom() = static_cast<uint16_t>(bottom + s.length);
  }
}

void DropTemp(Interpreter& in, uint16_t d) {
  uint16_t next = in.ReadWord(layout::kTempNextFree);
  if (next > layout::kTempDescriptors && next <= layout::kTempDescriptorsEnd &&
      d == static_cast<uint16_t>(next - 3)) {
    // StringBottom stays where it is, unlike in ReleaseTemp, because the characters are still in
    // use.
    in.WriteWord(layout::kTempNextFree, d);
  }
}

void ClearTemps(Interpreter& in) { in.WriteWord(layout::kTempNextFree, layout::kTempDescriptors); }

namespace {

// The descriptors compaction must keep up to date, in the order they are
// searched: temporaries in use, string variables, the parameter blocks of
// user functions (active, being collected, saved on the stack), string
// array elements. Each root is recorded as (string address << 16) | its
// descriptor address, so that sorting them orders by string address.
class RootCollector {
 public:
  RootCollector(Interpreter& in, std::vector<uint32_t>& roots) : in_(in), roots_(roots) {
    // The vector belongs to the interpreter and is reused, so roots from an earlier collection
    // must go first.
    roots_.clear();
  }

  void Add(uint32_t d) {
    if (d + 3 > 0x10000) return;
    uint16_t desc = static_cast<uint16_t>(d);
    // An empty string owns no bytes and its address means nothing, so it must not take part in the
    // move.
    if (in_.data[desc] == 0) return;
    uint16_t address = in_.ReadWord(static_cast<uint16_t>(desc + 1));
    // Address 0xF000 held by the descriptor at 0x1234 becomes 0xF0001234; the low half leads back
    // to the descriptor.
    roots_.push_back((uint32_t{address} << 16) | desc);
  }

  // Simple-variable records packed in [begin, end).
  void AddRecords(uint32_t begin, uint32_t end) {
    for (uint32_t r = begin; r + kRecordFurther <= end;) {
      uint32_t header = RecordHeaderSize(in_, r);
      // The type byte is also the size of the value, so type 3 is a string with its 3-byte
      // descriptor. With 2 further characters the header is 6 bytes, the descriptor lies at r + 6
      // and the next record at r + 9.
      uint32_t size = SimpleRecordSize(in_, r);
      if (r + size > end) break;
      uint8_t type = in_.data[static_cast<uint16_t>(r)];
      uint8_t first = in_.data[static_cast<uint16_t>(r + kRecordFirst)];
      // A user function's value is its text position, not a descriptor.
      if (type == 3 && (first & kFunctionFlag) == 0) Add(r + header);
      if (size == 0) break;
      r += size;
    }
  }

  void AddArrays(uint32_t begin, uint32_t end) {
    for (uint32_t r = begin; r + kRecordFurther <= end;) {
      uint32_t size = ArrayRecordSize(in_, r);
      if (r + size > end || size == 0) break;
      if (in_.data[static_cast<uint16_t>(r)] == 3) {
        // Skips the header and the length word to reach the dimension count, then one word per
        // dimension. With no further characters and 2 dimensions, the count is at r + 6 and the
        // first element at r + 11.
        uint32_t dims_at = r + RecordHeaderSize(in_, r) + 2;
        uint32_t elements = dims_at + 1 + 2u * in_.data[static_cast<uint16_t>(dims_at)];
        for (uint32_t e = elements; e + 3 <= r + size; e += 3) Add(e);
      }
      r += size;
    }
  }

 private:
  Interpreter& in_;
  std::vector<uint32_t>& roots_;
};

}  // namespace

namespace {

// Every root of string space, in search order (see RootCollector).
void CollectRoots(Interpreter& in) {
  std::vector<uint32_t>& roots = in.vars.compaction_roots;
  RootCollector collect(in, roots);
  uint16_t next = in.ReadWord(layout::kTempNextFree);
  // Bounded by the stack's end as well, in case the next-free pointer is damaged.
  for (uint32_t d = layout::kTempDescriptors; d < next && d < layout::kTempDescriptorsEnd; d += 3) {
    collect.Add(d);
  }
  collect.AddRecords(in.VariableStart(), in.ArrayStart());
  if (in.eval.function_depth != 0 || in.ReadWord(layout::kActiveParametersSize) != 0) {
    collect.AddRecords(layout::kActiveParameters,
                       layout::kActiveParameters +
                           std::min<uint16_t>(in.ReadWord(layout::kActiveParametersSize),
                                              layout::kParameterBlockSize));
  }
  collect.AddRecords(layout::kCollectedParameters,
                     layout::kCollectedParameters +
                         std::min<uint16_t>(in.ReadWord(layout::kCollectedParametersSize),
                                            layout::kParameterBlockSize));
  // Follows the chain of blocks saved by nested user functions. Each link must lead to a higher
  // address, so a damaged chain cannot loop; the size of each block is capped like that of the
  // others.
  uint16_t saved = in.eval.saved_parameters;
  for (int guard = 0; saved != 0 && guard < 0x8000; ++guard) {
    uint16_t size = std::min<uint16_t>(in.ReadWord(static_cast<uint16_t>(saved + kSavedBlockSize)),
                                       layout::kParameterBlockSize);
    uint32_t bytes = uint32_t{saved} + kSavedBlockBytes;
    collect.AddRecords(bytes, bytes + size);
    uint16_t link = in.ReadWord(static_cast<uint16_t>(saved + kSavedBlockLink));
    if (link != 0 && link <= saved) break;  // links only ever point deeper
    saved = link;
  }
  collect.AddArrays(in.ArrayStart(), in.ArrayEnd());
}

}  // namespace

void CompactStrings(Interpreter& in) {
  CollectRoots(in);
  std::vector<uint32_t>& roots = in.vars.compaction_roots;

  // Moving the highest string first, each one to just below the last moved:
  // sorting by address gives the same order as searching all roots for the
  // highest one each time, ties going to the root found first.
  std::stable_sort(roots.begin(), roots.end(),
                   [](uint32_t a, uint32_t b) { return (a >> 16) > (b >> 16); });
  // Bottom is the last address still free for the next string. With StringTop 60000, a 10-byte
  // string goes to 59991 and leaves bottom at 59990; a 5-byte string after it starts at 59986.
  uint32_t bottom = in.StringTop();
  uint32_t array_end = in.ArrayEnd();
  for (uint32_t root : roots) {
    uint16_t d = static_cast<uint16_t>(root);
    StringDescriptor s = ReadDescriptor(in, d);
    // Strings at or below ArrayEnd, such as literals in the program text, are not in string space
    // and stay where they are.
    if (s.length == 0 || s.address <= array_end || s.address > bottom) continue;
    uint32_t first = bottom + 1 - s.length;
    if (first <= array_end) continue;  // cannot happen with sound tables
    // Source and destination may overlap when a string moves up by less than its length, so this
    // has to be memmove. The count stops at the end of the DataArea.
    std::memmove(in.data + first, in.data + s.address,
                 std::min<uint32_t>(s.length, 0x10000 - s.address));
    in.WriteWord(static_cast<uint16_t>(d + 1), static_cast<uint16_t>(first));
    bottom = first - 1;
  }
  in.StringBottom() = static_cast<uint16_t>(bottom);
}

void MoveStringSpace(Interpreter& in, uint16_t new_top) {
  // Compacting first leaves the live strings as one block from bottom + 1 to top, which can then
  // be moved in one piece.
  CompactStrings(in);
  uint16_t top = in.StringTop();
  uint16_t bottom = in.StringBottom();
  int32_t delta = int32_t{new_top} - top;
  // Checked before anything is shifted, and in 32 bits because delta may be negative.
  if (int32_t{bottom} + delta < int32_t{in.ArrayEnd()}) Fail(ErrorCode::OutOfMemory);
  uint16_t used = static_cast<uint16_t>(top - bottom);
  if (delta == 0) return;
  CollectRoots(in);
  std::memmove(in.data + static_cast<uint16_t>(bottom + 1 + delta), in.data + static_cast<uint16_t>(bottom + 1), used);
  for (uint32_t root : in.vars.compaction_roots) {
    uint16_t d = static_cast<uint16_t>(root);
    StringDescriptor s = ReadDescriptor(in, d);
    // Shifts only descriptors that point into the moved block; literals in the program text keep
    // their address. With top going from 60000 to 58000, an address of 59990 becomes 57990.
    if (s.length != 0 && s.address > bottom && s.address <= top) {
      in.WriteWord(static_cast<uint16_t>(d + 1), static_cast<uint16_t>(s.address + delta));
    }
  }
  in.StringTop() = new_top;
  in.StringBottom() = static_cast<uint16_t>(bottom + delta);
}

// Allocates no string space: the temporary refers to the characters where they stand. This sharing
// is why StatementMid copies a text literal before it changes a variable that uses it.
uint16_t MakeLiteral(Interpreter& in, uint16_t position, uint8_t terminator1, uint8_t terminator2,
                     uint16_t& end) {
  uint16_t p = position;
  if (in.data[p] == '"') p = static_cast<uint16_t>(p + 1);
  uint16_t start = p;
  uint32_t length = 0;
  while (length < 255) {
    uint8_t c = in.data[static_cast<uint16_t>(start + length)];
    if (c == 0 || c == terminator1 || c == terminator2) break;
    ++length;
  }
  p = static_cast<uint16_t>(start + length);
  // Only the descriptor's length loses the blanks; end still counts from the full length. For AB,
  // two blanks and a comma, length is 4 and kept is 2, and end is at the comma.
  uint32_t kept = length;
  if (terminator1 == ',' || terminator2 == ',') {
    while (kept > 0 && in.data[static_cast<uint16_t>(start + kept - 1)] == ' ') --kept;
  }
  if (in.data[p] == '"') p = static_cast<uint16_t>(p + 1);
  end = p;
  WriteDescriptor(in, layout::kResultDescriptor, {static_cast<uint8_t>(kept), start});
  return PushResult(in);
}

int CompareStrings(Interpreter& in, uint16_t left, uint16_t right) {
  StringDescriptor a = ReadDescriptor(in, left);
  StringDescriptor b = ReadDescriptor(in, right);
  // The descriptors are already copied and nothing is allocated before the comparison ends, so the
  // characters remain readable after the release.
  ReleaseTemp(in, right);
  ReleaseTemp(in, left);
  uint8_t n = std::min(a.length, b.length);
  for (uint8_t i = 0; i < n; ++i) {
    uint8_t x = in.data[static_cast<uint16_t>(a.address + i)];
    uint8_t y = in.data[static_cast<uint16_t>(b.address + i)];
    if (x != y) return x < y ? 1 : -1;
  }
  // When the common part is equal, the longer string is the greater one: "AB" against "ABC" gives
  // 1.
  return (b.length > a.length) - (b.length < a.length);
}

uint16_t Concatenate(Interpreter& in, uint16_t left, uint16_t right) {
  uint32_t total = uint32_t{in.data[left]} + in.data[right];
  if (total > 255) Fail(ErrorCode::StringTooLong);
  // Both operands are still temporaries here, so a compaction keeps their characters and updates
  // their descriptors. Releasing them earlier would let the allocation overwrite them.
  uint16_t address = AllocateString(in, static_cast<uint8_t>(total));
  ReleaseTemp(in, right);
  ReleaseTemp(in, left);
  // A released slot keeps its contents until PushResult reuses it, so both descriptors can still
  // be read, now with the addresses left by the allocation.
  StringDescriptor a = ReadDescriptor(in, left);
  StringDescriptor b = ReadDescriptor(in, right);
  if (uint32_t{address} + total <= 0x10000 && uint32_t{a.address} + a.length <= 0x10000 &&
      uint32_t{b.address} + b.length <= 0x10000) {
    // Nothing wraps; the new string lies in space no live string used.
    std::memmove(in.data + address, in.data + a.address, a.length);
    std::memmove(in.data + address + a.length, in.data + b.address, b.length);
    return PushResult(in);
  }
  for (uint8_t i = 0; i < a.length; ++i) {
    in.data[static_cast<uint16_t>(address + i)] = in.data[static_cast<uint16_t>(a.address + i)];
  }
  for (uint8_t i = 0; i < b.length; ++i) {
    in.data[static_cast<uint16_t>(address + a.length + i)] = in.data[static_cast<uint16_t>(b.address + i)];
  }
  return PushResult(in);
}

uint16_t StringFreeBytes(Interpreter& in) {
  // The same measure AllocateString uses: a string of n bytes fits without compaction when this is
  // at least n.
  return static_cast<uint16_t>(in.StringBottom() - in.ArrayEnd());
}

}  // namespace zz::vars

// Following string space when the file table moves it: every string
// descriptor the interpreter holds is visited (the temporaries and the
// result descriptor, simple variables, the user functions' parameter
// blocks, string arrays) and its address adjusted. The walk mirrors the
// roots string-space compaction keeps, bounded by each table's end.
#include <algorithm>

#include "core/data_area.h"
#include "core/interpreter.h"
#include "io/file_table.h"
#include "vars/variable_records.h"

namespace zz::io {

namespace {

namespace layout = core::layout;

class Relocation {
 public:
  Relocation(Interpreter& in, uint16_t low, uint16_t high, int delta, uint16_t dead_low, uint16_t dead_high)
      : in_(in), low_(low), high_(high), delta_(delta), dead_low_(dead_low), dead_high_(dead_high) {}

  void Descriptor(uint32_t d) {
    if (d + 3 > 0x10000) return;
    uint16_t desc = static_cast<uint16_t>(d);
    if (in_.data[desc] == 0) return;
    uint16_t address = in_.ReadWord(static_cast<uint16_t>(desc + 1));
    if (address >= dead_low_ && address < dead_high_) {
      // The characters were in a block that is gone: the empty string.
      in_.data[desc] = 0;
    } else if (address >= low_ && address < high_) {
      in_.WriteWord(static_cast<uint16_t>(desc + 1), static_cast<uint16_t>(address + delta_));
    }
  }

  void Records(uint32_t begin, uint32_t end) {
    for (uint32_t r = begin; r + vars::kRecordFurther <= end;) {
      uint32_t header = vars::RecordHeaderSize(in_, r);
      uint32_t size = vars::SimpleRecordSize(in_, r);
      if (size == 0 || r + size > end) break;
      uint8_t type = in_.data[static_cast<uint16_t>(r)];
      uint8_t first = in_.data[static_cast<uint16_t>(r + vars::kRecordFirst)];
      // A user function's value is its text position, not a descriptor.
      if (type == 3 && (first & vars::kFunctionFlag) == 0) Descriptor(r + header);
      r += size;
    }
  }

  void Arrays(uint32_t begin, uint32_t end) {
    for (uint32_t r = begin; r + vars::kRecordFurther <= end;) {
      uint32_t size = vars::ArrayRecordSize(in_, r);
      if (size == 0 || r + size > end) break;
      if (in_.data[static_cast<uint16_t>(r)] == 3) {
        uint32_t dims_at = r + vars::RecordHeaderSize(in_, r) + 2;
        uint32_t elements = dims_at + 1 + 2u * in_.data[static_cast<uint16_t>(dims_at)];
        for (uint32_t e = elements; e + 3 <= r + size; e += 3) Descriptor(e);
      }
      r += size;
    }
  }

 private:
  Interpreter& in_;
  uint16_t low_, high_;
  int delta_;
  uint16_t dead_low_, dead_high_;
};

}  // namespace

void RelocateStrings(Interpreter& in, uint16_t low, uint16_t high, int delta, uint16_t dead_low,
                     uint16_t dead_high) {
  Relocation r(in, low, high, delta, dead_low, dead_high);
  // Every slot, in use or just released: a released temporary's descriptor
  // is still read by the operation that released it.
  for (uint32_t d = layout::kTempDescriptors; d < layout::kTempDescriptorsEnd; d += 3) r.Descriptor(d);
  r.Descriptor(layout::kResultDescriptor);
  r.Records(in.VariableStart(), in.ArrayStart());
  r.Records(layout::kActiveParameters,
            layout::kActiveParameters +
                std::min<uint16_t>(in.ReadWord(layout::kActiveParametersSize), layout::kParameterBlockSize));
  r.Records(layout::kCollectedParameters,
            layout::kCollectedParameters +
                std::min<uint16_t>(in.ReadWord(layout::kCollectedParametersSize), layout::kParameterBlockSize));
  uint16_t saved = in.eval.saved_parameters;
  for (int guard = 0; saved != 0 && guard < 0x8000; ++guard) {
    uint16_t size = std::min<uint16_t>(in.ReadWord(static_cast<uint16_t>(saved + vars::kSavedBlockSize)),
                                       layout::kParameterBlockSize);
    uint32_t bytes = uint32_t{saved} + vars::kSavedBlockBytes;
    r.Records(bytes, bytes + size);
    uint16_t link = in.ReadWord(static_cast<uint16_t>(saved + vars::kSavedBlockLink));
    if (link != 0 && link <= saved) break;  // links only ever point deeper
    saved = link;
  }
  r.Arrays(in.ArrayStart(), in.ArrayEnd());
}

}  // namespace zz::io

/*
 * Finds where one item of typed or DATA text begins and ends, and turns it into a value. ReadItem
 * only locates a string but converts a number at once; ItemValue then makes the temporary for a
 * string or hands over the number already read. AssignItemText does both steps for text that is
 * already cut, and stores the result.
 */
#include "core/input_items.h"

#include "core/errors.h"
#include "core/evaluator.h"
#include "core/interpreter.h"
#include "vars/string_space.h"

namespace zz::core {

namespace {

constexpr uint16_t kMaxStringItem = 255;

uint16_t SkipSpaces(const Interpreter& in, uint16_t p) {
  while (in.data[p] == ' ') p = static_cast<uint16_t>(p + 1);
  return p;
}

}  // namespace

bool IsItemEnd(uint8_t c, ItemSource source) { return c == 0 || (c == ':' && source == ItemSource::Read); }

Item ReadItem(Interpreter& in, uint16_t p, ValueType type, ItemSource source) {
  Item item;
  p = SkipSpaces(in, p);
  if (type == ValueType::String) {
    if (in.data[p] == '"') {
      // Between quotes, commas and colons are ordinary characters; only a closing quote or the
      // zero byte ends the item.
      p = static_cast<uint16_t>(p + 1);
      item.start = p;
      while (in.data[p] != 0 && in.data[p] != '"' && item.length < kMaxStringItem) {
        p = static_cast<uint16_t>(p + 1);
        ++item.length;
      }
      // A text longer than a string can hold keeps its first 255 characters.
      while (in.data[p] != 0 && in.data[p] != '"') p = static_cast<uint16_t>(p + 1);
      if (in.data[p] == '"') p = static_cast<uint16_t>(p + 1);
      item.next = SkipSpaces(in, p);
      return item;
    }
    item.start = p;
    uint16_t kept = 0;
    uint16_t n = 0;
    // n counts the characters passed and kept is n at the last non-space, so trailing spaces drop
    // off and inner ones stay: "AB C" with two spaces before the comma ends with n = 6 and kept =
    // 4.
    while (in.data[p] != ',' && !IsItemEnd(in.data[p], source)) {
      ++n;
      if (in.data[p] != ' ') kept = n;
      p = static_cast<uint16_t>(p + 1);
    }
    item.length = kept > kMaxStringItem ? kMaxStringItem : kept;
    item.next = p;
    return item;
  }
  item.start = p;
  bool input = source == ItemSource::Input;
  num::ReadMode mode = type == ValueType::Double ? num::ReadMode::Double : num::ReadMode::Smallest;
  // The size allows reading up to the end of the 64 KiB area; r.length then tells how much was the
  // number.
  num::ReadResult r = ReadNumberText(in, in.data + p, 0x10000u - p, mode, input);
  if (r.error != 0) throw BasicError(static_cast<uint8_t>(r.error));
  item.overflowed = in.eval.last_conversion_report >= 2;
  item.value = Value::Of(r.value);
  item.length = static_cast<uint16_t>(r.length);
  item.next = SkipSpaces(in, static_cast<uint16_t>(p + r.length));
  return item;
}

Value ItemValue(Interpreter& in, const Item& item, ValueType type) {
  if (type != ValueType::String) return item.value;
  // The narrowing to a byte loses nothing, because ReadItem caps a string item at 255 characters.
  vars::WriteDescriptor(in, layout::kResultDescriptor, {static_cast<uint8_t>(item.length), item.start});
  return Value::OfString(vars::PushResult(in));
}

void AssignItemText(Interpreter& in, const vars::VariableRef& target, uint16_t start, uint16_t length) {
  if (target.type == ValueType::String) {
    uint8_t n = static_cast<uint8_t>(length > kMaxStringItem ? kMaxStringItem : length);
    vars::WriteDescriptor(in, layout::kResultDescriptor, {n, start});
    StoreValue(in, target, Value::OfString(vars::PushResult(in)));
    return;
  }
  num::ReadMode mode = target.type == ValueType::Double ? num::ReadMode::Double : num::ReadMode::Smallest;
  num::ReadResult r = ReadNumberText(in, in.data + start, length, mode, true);
  StoreValue(in, target, Value::Of(r.value));
}

}  // namespace zz::core

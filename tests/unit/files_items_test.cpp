// INPUT # items and LINE INPUT # lines read from disk files whose items
// cross the 128-byte buffers, hold zero bytes or meet the end byte 26: the
// texts and the block's fields after them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/data_area.h"
#include "files_fixture.h"
#include "io/file_input.h"

namespace zz::testing {
namespace {

using Items = FilesFixture;

// What to read next: a line, a string item or a numeric item.
enum class Read { Line, Text, Number };

struct ItemsCase {
  const char* name;
  std::string file;
  std::vector<std::pair<Read, std::string>> reads;
};

TEST_F(Items, CutAcrossBuffers) {
  const std::string a120(120, 'a'), x130(130, 'x'), long300(300, 'l');
  const ItemsCase cases[] = {
      {"lines over a buffer's end",
       a120 + "\r\n" + std::string(20, 'b') + "\r\n" + "c",
       {{Read::Line, a120}, {Read::Line, std::string(20, 'b')}, {Read::Line, "c"}}},
      {"zero bytes are left out", std::string("A\0B\0\0C\r\nD", 9),
       {{Read::Line, "ABC"}, {Read::Text, "D"}}},
      {"a line feed and the carriage return after it stay in a line", "AB\nCD\n\rE\rF",
       {{Read::Line, "AB\nCD\n\rE"}, {Read::Line, "F"}}},
      {"a long line is cut at 255", long300 + "\r\n",
       {{Read::Line, std::string(255, 'l')}, {Read::Line, std::string(45, 'l')}}},
      {"the end byte stops a line", "AB\x1a" "CD\r\n", {{Read::Line, "AB"}}},
      {"a quoted item over a buffer's end", "\"" + x130 + ",y\",Z\r\n",
       {{Read::Text, x130 + ",y"}, {Read::Text, "Z"}}},
      {"unquoted items, trailing blanks cut", std::string(126, ' ') + "PQ  ,R S\r\nT\nU,V",
       {{Read::Text, "PQ"}, {Read::Text, "R S"}, {Read::Text, "TU"}, {Read::Text, "V"}}},
      {"numbers end at blanks, commas and line ends", std::string(125, ' ') + "12345 ,6\r\n7\n8,9",
       {{Read::Number, "12345"}, {Read::Number, "6"}, {Read::Number, "7\n8"}, {Read::Number, "9"}}},
      {"a long item is cut at 255", long300 + ",E\r\n",
       {{Read::Text, std::string(255, 'l')}, {Read::Text, std::string(45, 'l')}, {Read::Text, "E"}}},
  };
  for (const ItemsCase& c : cases) {
    SCOPED_TRACE(c.name);
    Write("ITEMS.TXT", c.file);
    ASSERT_EQ(Open(1, io::kModeInput, "ITEMS.TXT"), 0);
    uint32_t position = 0;
    for (const auto& [read_kind, want] : c.reads) {
      auto kind = read_kind;  // clang 14 cannot capture a structured binding in a lambda
      std::string got;
      ASSERT_EQ(Try([&] {
                  in->streams.current_file = Block(1);
                  uint16_t n = kind == Read::Line ? io::ReadFileLine(*in) : io::ReadFileItem(*in, kind == Read::Number);
                  got.assign(reinterpret_cast<const char*>(in->data + core::layout::kLineBuffer), n);
                }),
                0);
      EXPECT_EQ(got, want);
      // The position counts every byte taken (a byte pushed back is
      // counted once), and the buffer index and the bytes left agree with
      // it until the end byte ends the data.
      io::Fcb f = File(1);
      uint32_t now = f.Long(io::fcb::kPosition);
      EXPECT_GE(now, position);
      position = now;
      uint16_t index = f.Word(io::fcb::kBufferIndex);
      EXPECT_EQ(index, (now - 1) % 128 + 1);
      if (f.Byte(io::fcb::kPending) != 0) {
        EXPECT_EQ(f.Byte(io::fcb::kBytesLeft) + index, f.Word(io::fcb::kValidCount));
      } else {
        EXPECT_EQ(f.Byte(io::fcb::kBytesLeft), 0);
      }
    }
    ASSERT_EQ(Close(1), 0);
  }
}

}  // namespace
}  // namespace zz::testing

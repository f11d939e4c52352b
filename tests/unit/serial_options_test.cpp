// The OPEN "COMn:" option string: what each accepted form puts into the
// port record, and the forms that are "Bad file name".
#include <gtest/gtest.h>

#include <string>

#include "io/com_files.h"

namespace zz::testing {
namespace {

using serial::PortRecord;

struct Accepted {
  const char* text;
  uint16_t speed;
  uint8_t parity, data_bits, stop_bits;
  uint16_t cs, ds, cd;
  uint8_t flags;
};

TEST(ComOptions, AcceptedFormsFillThePortRecord) {
  using namespace serial;
  const Accepted cases[] = {
      {"", 300, 2, 7, 0, 1000, 1000, 0, kFlagBinary},
      {"9600,N,8,1", 9600, 0, 8, 0, 1000, 1000, 0, kFlagBinary},
      // Slow speeds choose their stop bits: 1.5 with 5 data bits, else 2.
      {"110", 110, 2, 7, 2, 1000, 1000, 0, kFlagBinary},
      {"110,N,5", 110, 0, 5, 1, 1000, 1000, 0, kFlagBinary},
      {"75,o,6,1.5", 75, 1, 6, 1, 1000, 1000, 0, kFlagBinary},
      {" 1200 , m , 7 , 2 ", 1200, 3, 7, 2, 1000, 1000, 0, kFlagBinary},
      {",S,,", 300, 4, 7, 0, 1000, 1000, 0, kFlagBinary},
      // RS without CS drops the CTS wait; an explicit CS keeps its value.
      {"9600,N,8,1,RS", 9600, 0, 8, 0, 0, 1000, 0, kFlagBinary | kFlagRtsOff},
      {"9600,N,8,1,RS,CS500", 9600, 0, 8, 0, 500, 1000, 0, kFlagBinary | kFlagRtsOff | kFlagCsGiven},
      {"9600,N,8,1,cs,ds0,cd250", 9600, 0, 8, 0, 0, 0, 250, kFlagBinary | kFlagCsGiven},
      {"2400,E,7,1,ASC,LF", 2400, 2, 7, 0, 1000, 1000, 0, kFlagModeGiven | kFlagLineFeed},
      {"2400,E,7,1,BIN,PE", 2400, 2, 7, 0, 1000, 1000, 0, kFlagBinary | kFlagModeGiven | kFlagParityCheck},
      // The parser takes 4 data bits and unknown speeds; the driver refuses them.
      {"19200,N,4", 19200, 0, 4, 0, 1000, 1000, 0, kFlagBinary},
  };
  for (const Accepted& c : cases) {
    PortRecord r;
    r.port = 2;
    ASSERT_TRUE(io::ParseComOptions(c.text, r)) << c.text;
    EXPECT_EQ(r.port, 2) << c.text;
    EXPECT_EQ(r.speed, c.speed) << c.text;
    EXPECT_EQ(r.parity, c.parity) << c.text;
    EXPECT_EQ(r.data_bits, c.data_bits) << c.text;
    EXPECT_EQ(r.stop_bits, c.stop_bits) << c.text;
    EXPECT_EQ(r.cs_limit, c.cs) << c.text;
    EXPECT_EQ(r.ds_limit, c.ds) << c.text;
    EXPECT_EQ(r.cd_limit, c.cd) << c.text;
    EXPECT_EQ(r.flags, c.flags) << c.text;
  }
}

TEST(ComOptions, BadFormsAreRefused) {
  for (const char* text :
       {"1200,E,7,1,ASC,BIN", "9600,X", "9600,NN", "9600,N,9", "9600,N,3", "9600,N,8,3", "9600,N,8,1.25",
        "123456", "96OO", "9600,N,8,1,XYZ", "9600,N,8,1,CS1x", "9600,N,8,1,CS99999", "9600,N,8,1,LF,LF",
        "9600,N,8,1,RS,RS", "9600,N,8,1,CS,CS5", "9600,RS"}) {
    PortRecord r;
    EXPECT_FALSE(io::ParseComOptions(text, r)) << text;
  }
}

}  // namespace
}  // namespace zz::testing

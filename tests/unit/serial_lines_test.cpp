// Serial ports over real host lines: a TCP connection accepted on the
// loopback interface, a new pseudo-terminal, and a serial device (one side
// of a pty pair the test makes). The interpreter runs in a child process;
// the test is the peer. Every step waits on data (from the line or on the
// console), never on a time.
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <string>
#include <thread>

#include "child_session.h"

namespace zz::testing {
namespace {

int ConnectLoopback(int port) {
  int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = htons(static_cast<uint16_t>(port));
  if (connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

void SendAll(int fd, const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
    if (n < 0 && errno == ENOTSOCK) n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n <= 0) return;
    done += static_cast<size_t>(n);
  }
}

// Exactly `count` bytes from the line (fewer only if it ends or a minute
// passes without data, which only a broken interpreter causes).
std::string ReadExactly(int fd, size_t count) {
  std::string got;
  while (got.size() < count) {
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, 60000) <= 0) break;
    char buffer[4096];
    ssize_t n = read(fd, buffer, std::min(sizeof buffer, count - got.size()));
    if (n <= 0) break;
    got.append(buffer, static_cast<size_t>(n));
  }
  return got;
}

bool NothingWaiting(int fd) {
  pollfd p{fd, POLLIN, 0};
  return poll(&p, 1, 0) == 0;
}

std::string AllBytes() {
  std::string s;
  for (int i = 0; i < 256; ++i) s.push_back(static_cast<char>(i));
  return s;
}

// A session whose COM1: listens on a free loopback port.
class TcpLine : public ::testing::Test {
 protected:
  void Start(const std::string& tail = {}) {
    HostSetup setup;
    setup.serial_targets[0] = "listen:0";
    session_.Start(std::move(setup), {}, tail);
    ASSERT_TRUE(session_.ReadUntil("\n")) << session_.transcript();
    const std::string key = "COM1: is listening on 127.0.0.1:";
    size_t at = session_.transcript().find(key);
    ASSERT_NE(at, std::string::npos) << session_.transcript();
    port_ = std::atoi(session_.transcript().c_str() + at + key.size());
    ASSERT_GT(port_, 0) << session_.transcript();
  }
  void Connect() {
    peer_ = ConnectLoopback(port_);
    ASSERT_GE(peer_, 0);
  }
  void TearDown() override {
    if (peer_ >= 0) close(peer_);
  }
  // Runs the program; the OPENs wait for the peer (DS30000), so the
  // accept may come at any time.
  void Run(const std::string& program) {
    session_.Type(program + "RUN\n");
    session_.EndInput();
  }

  ChildSession session_;
  int port_ = 0;
  int peer_ = -1;
};

class TcpSpeeds : public TcpLine, public ::testing::WithParamInterface<int> {};

TEST_P(TcpSpeeds, DataGoesBothWays) {
  Start();
  Connect();
  Run("10 OPEN \"COM1:" + std::to_string(GetParam()) + ",N,8,1,DS30000\" AS #1\n"
      "20 PRINT #1,\"ping\"\n"
      "30 A$=INPUT$(4,#1):PRINT \"go\";\"t \";A$\n"
      "40 CLOSE #1\n");
  // Without BIN or ASC a line ends with CR alone.
  EXPECT_EQ(ReadExactly(peer_, 5), "ping\r");
  SendAll(peer_, "pong");
  EXPECT_TRUE(session_.ReadUntil("got pong\r\n")) << session_.transcript();
}

INSTANTIATE_TEST_SUITE_P(Speeds, TcpSpeeds, ::testing::Values(300, 1200, 9600));

TEST_F(TcpLine, EveryByteValuePassesInBinaryMode) {
  Start();
  Connect();
  Run("10 OPEN \"COM1:9600,N,8,1,BIN,DS30000\" AS #1\n"
      "20 PRINT #1,INPUT$(128,#1);:PRINT #1,INPUT$(128,#1);\n"
      "30 PRINT \"echo\";\"ed\"\n");
  SendAll(peer_, AllBytes());
  EXPECT_EQ(ReadExactly(peer_, 256), AllBytes());
  EXPECT_TRUE(session_.ReadUntil("echoed")) << session_.transcript();
}

TEST_F(TcpLine, AsciiModeOutputWaitsFromXoffToXon) {
  Start();
  Connect();
  Run("10 OPEN \"COM1:9600,N,8,1,ASC,DS30000\" AS #1\n"
      "20 A$=INPUT$(1,#1)\n"
      "30 PRINT \"HO\";\"LD \";A$\n"
      "40 PRINT #1,\"data\"\n"
      "50 PRINT \"SE\";\"NT\"\n"
      "60 CLOSE #1\n");
  // The x after the XOFF shows the XOFF has been taken.
  SendAll(peer_, "\x13x");
  ASSERT_TRUE(session_.ReadUntil("HOLD x")) << session_.transcript();
  // The program shows HOLD only once it waits to send: nothing came.
  EXPECT_TRUE(NothingWaiting(peer_));
  EXPECT_EQ(session_.transcript().find("SENT"), std::string::npos);
  SendAll(peer_, "\x11");
  // The line, then the Ctrl-Z that closes an ASCII file that was written.
  EXPECT_EQ(ReadExactly(peer_, 6), "data\r\x1a");
  EXPECT_TRUE(session_.ReadUntil("SENT")) << session_.transcript();
}

TEST_F(TcpLine, AsciiModeSendsXoffWhenTheRingFillsAndXonWhenItEmpties) {
  Start("-C:64");
  Connect();
  Run("10 OPEN \"COM1:9600,N,8,1,ASC,DS30000\" AS #1\n"
      "20 WHILE LOC(1)<48:WEND\n"
      "30 PRINT \"fr\";\"ee\";LOF(1)\n"
      "40 A$=INPUT$(32,#1):PRINT \"re\";\"ad\";LEN(A$)\n"
      "50 B$=INPUT$(16,#1):PRINT #1,\"done\";\n");
  // A 64-byte ring: XOFF when only a quarter is free, XON at three quarters.
  SendAll(peer_, std::string(48, 'a'));
  EXPECT_EQ(ReadExactly(peer_, 1), "\x13");
  EXPECT_EQ(ReadExactly(peer_, 1), "\x11");
  EXPECT_EQ(ReadExactly(peer_, 5), "done\x1a");
  EXPECT_TRUE(session_.ReadUntil("read 32")) << session_.transcript();
  EXPECT_NE(session_.transcript().find("free 16"), std::string::npos) << session_.transcript();
}

TEST_F(TcpLine, AFullRingReportsTheOverflowOnceAndKeepsItsData) {
  Start();
  Connect();
  Run("10 ON ERROR GOTO 100\n"
      "20 OPEN \"COM1:9600,N,8,1,DS30000\" AS #1\n"
      "30 X=LOC(1):GOTO 30\n"
      "100 PRINT \"er\";\"ror\";ERR;\"in\";ERL;\"waiting\";LOC(1);\"free\";LOF(1)\n"
      "110 A$=INPUT$(255,#1):B$=INPUT$(1,#1)\n"
      "120 PRINT \"ke\";\"pt\";ASC(A$);ASC(MID$(A$,255));ASC(B$);\"then\";LOC(1)\n"
      "130 CLOSE:END\n");
  // 256 bytes fill the ring; the 257th is lost.
  SendAll(peer_, AllBytes() + "!");
  EXPECT_TRUE(session_.ReadUntil("kept 0  254  255 then 0")) << session_.transcript();
  EXPECT_NE(session_.transcript().find("error 69 in 30 waiting 255 free 0 "), std::string::npos)
      << session_.transcript();
}

TEST_F(TcpLine, AFloodingPeerThatVanishesLeavesTheInterpreterWorking) {
  Start();
  Connect();
  Run("10 ON ERROR GOTO 100\n"
      "20 OPEN \"COM1:9600,N,8,1,DS30000\" AS #1:PRINT #1,\"r\";\n"
      "30 IF LOC(1)>0 THEN A$=INPUT$(LOC(1),#1):N=N+LEN(A$)\n"
      "40 GOTO 30\n"
      "100 IF ERR=69 OR D THEN RESUME NEXT\n"
      "110 D=1:PRINT \"er\";\"ror\";ERR:RESUME 120\n"
      // An overflow still pending when the line broke is reported by CLOSE.
      "120 CLOSE:PRINT \"al\";\"ive\":END\n");
  // Eight rings' worth at once, once the port is open (a peer gone before
  // the OPEN would make it wait for the next); the line carries it at 9600
  // baud.
  std::thread flood([this] {
    if (ReadExactly(peer_, 1) != "r") return;
    SendAll(peer_, std::string(2048, 'z'));
    shutdown(peer_, SHUT_RDWR);
  });
  EXPECT_TRUE(session_.ReadUntil("alive")) << session_.transcript().substr(0, 2000);
  flood.join();
  // The peer's hang-up is a break on the line. How much of the flood was
  // read before it depends on the machine's speed: the ring may overflow
  // at every read.
  EXPECT_NE(session_.transcript().find("error 57"), std::string::npos) << session_.transcript();
}

TEST_F(TcpLine, ABurstArrivesAtTheLineSpeedSoAReadingProgramLosesNothing) {
  Start();
  Connect();
  // The host brings 400 bytes at once; a 256-byte ring would overflow if
  // they reached it at once. At 1200 baud the ring fills in two seconds,
  // far longer than the program takes to empty it.
  Run("10 ON ERROR GOTO 100\n"
      "20 OPEN \"COM1:1200,N,8,1,BIN,DS30000\" AS #1\n"
      "30 IF LOC(1)>0 THEN A$=INPUT$(LOC(1),#1):N=N+LEN(A$):L$=RIGHT$(A$,1)\n"
      "40 IF N<400 THEN 30\n"
      "50 PRINT \"ha\";\"ve\";N;L$:CLOSE:END\n"
      "100 PRINT \"er\";\"ror\";ERR:END\n");
  SendAll(peer_, std::string(399, 'b') + "e");
  EXPECT_TRUE(session_.ReadUntil("have 400 e")) << session_.transcript();
  EXPECT_EQ(session_.transcript().find("error"), std::string::npos) << session_.transcript();
}

TEST_F(TcpLine, AHangUpIsADeviceErrorAndTheNextPeerIsTaken) {
  Start();
  Connect();
  Run("10 ON ERROR GOTO 100\n"
      "20 OPEN \"COM1:9600,N,8,1,DS30000\" AS #1\n"
      "30 A$=INPUT$(1,#1):PRINT #1,\"ok\";\n"
      "40 X=LOC(1):GOTO 40\n"
      "100 PRINT \"er\";\"ror\";ERR;\"in\";ERL:RESUME 110\n"
      "110 A$=INPUT$(5,#1):PRINT \"sec\";\"ond \";A$:CLOSE:END\n");
  SendAll(peer_, "a");
  ASSERT_EQ(ReadExactly(peer_, 2), "ok");
  close(peer_);
  peer_ = -1;
  ASSERT_TRUE(session_.ReadUntil("error 57 in 40")) << session_.transcript();
  Connect();
  SendAll(peer_, "again");
  EXPECT_TRUE(session_.ReadUntil("second again")) << session_.transcript();
}

TEST_F(TcpLine, OnComFiresWhenDataArrives) {
  Start();
  Connect();
  Run("10 OPEN \"COM1:9600,N,8,1,DS30000\" AS #1\n"
      "20 ON COM(1) GOSUB 100:COM(1) ON\n"
      "30 PRINT #1,\"ready\";\n"
      "40 IF LEN(A$)<3 THEN 40\n"
      "50 PRINT \"go\";\"t \";A$;\" in\";T;\"traps\":END\n"
      "100 T=T+1:IF LOC(1)>0 THEN A$=A$+INPUT$(LOC(1),#1)\n"
      "110 RETURN\n");
  EXPECT_EQ(ReadExactly(peer_, 5), "ready");
  // Nothing is read outside the trap's handler.
  SendAll(peer_, "a");
  SendAll(peer_, "bc");
  EXPECT_TRUE(session_.ReadUntil("got abc in")) << session_.transcript();
}

TEST_F(TcpLine, TheUartRegistersReachTheSameLine) {
  Start();
  Connect();
  // The program waits for DSR (the accepted connection) before it sends.
  Run("5 WHILE (INP(&H3FE) AND &H20)=0:WEND\n"
      "10 OUT &H3F8,ASC(\"u\")\n"
      "20 WHILE (INP(&H3FD) AND 1)=0:WEND\n"
      "30 PRINT \"re\";\"g \";CHR$(INP(&H3F8));INP(&H3FE) AND &HB0\n"
      "40 OPEN \"COM1:9600,N,8,1,DS30000\" AS #1\n"
      "50 WHILE (INP(&H3FD) AND 1)=0:WEND\n"
      "60 PRINT \"ri\";\"ng \";CHR$(INP(&H3F8));LOC(1);INP(&H2FD)\n"
      "70 DEF SEG=&H40:PRINT \"bi\";\"os\";PEEK(0)+256*PEEK(1);PEEK(2)+256*PEEK(3);(PEEK(&H11)\\2) AND 7\n");
  // Before the OPEN the program drives the UART itself; after it the
  // registers take from the driver's ring. COM2 has no line: an empty bus.
  EXPECT_EQ(ReadExactly(peer_, 1), "u");
  SendAll(peer_, "vw");
  EXPECT_TRUE(session_.ReadUntil("ring w 0  255")) << session_.transcript();
  EXPECT_NE(session_.transcript().find("reg v 176"), std::string::npos) << session_.transcript();
  // The BIOS shows one port, at 3F8h.
  EXPECT_TRUE(session_.ReadUntil("bios 1016  0  1")) << session_.transcript();
}

TEST_F(TcpLine, WithNoPeerTheModemLinesTimeOut) {
  Start();
  Run("10 ON ERROR GOTO 100\n"
      "20 OPEN \"COM1:9600,N,8,1,DS50\" AS #1\n"
      "30 OPEN \"COM1:9600,N,8,1,DS0,CS50\" AS #1\n"
      "40 PRINT #1,\"x\"\n"
      "50 PRINT \"do\";\"ne\":END\n"
      "100 PRINT \"er\";\"ror\";ERR;\"in\";ERL:RESUME NEXT\n");
  EXPECT_TRUE(session_.ReadUntil("done")) << session_.transcript();
  EXPECT_NE(session_.transcript().find("error 24 in 20 \r\nerror 24 in 40 \r\ndone"), std::string::npos)
      << session_.transcript();
}

// The pseudo-terminal's name as the interpreter printed it.
std::string PtyName(ChildSession& session, int com) {
  std::string key = "COM" + std::to_string(com) + ": is the pseudo-terminal ";
  if (!session.ReadUntil(key)) return "";
  session.ReadUntil("\n", session.transcript().find(key));
  size_t at = session.transcript().find(key) + key.size();
  return session.transcript().substr(at, session.transcript().find('\n', at) - at);
}

TEST(PtyLine, APeerTalksThroughThePseudoTerminal) {
  ChildSession session;
  HostSetup setup;
  setup.serial_targets[1] = "pty";
  session.Start(std::move(setup));
  std::string name = PtyName(session, 2);
  ASSERT_FALSE(name.empty()) << session.transcript();
  int peer = open(name.c_str(), O_RDWR | O_NOCTTY);
  ASSERT_GE(peer, 0) << name;
  session.Type("10 FOR S=1 TO 2:READ R$:OPEN \"COM2:\"+R$ AS #1\n"
               "20 PRINT #1,R$:A$=INPUT$(2,#1):PRINT \"go\";\"t \";A$:CLOSE #1:NEXT\n"
               "30 DATA \"1200,E,7,1,LF\",\"4800,N,8,1,BIN\"\n"
               "40 ON ERROR GOTO 90:OPEN \"COM2:19200\" AS #1\n"
               "50 OPEN \"COM2:1200,E,7,1,ASC,BIN\" AS #1\n"
               "60 OPEN \"COM2:\" AS #1 LEN=10:OPEN \"COM2:\" AS #2\n"
               "70 GET #1,11:GET #1,4:PRINT \"record \";LEFT$(INPUT$(0+4,#1),0);:CLOSE:END\n"
               "90 PRINT \"er\";\"ror\";ERR;\"in\";ERL:RESUME NEXT\n"
               "RUN\n");
  session.EndInput();
  // With LF a CR brings a line feed; BIN sends PRINT's CR LF as it is.
  EXPECT_EQ(ReadExactly(peer, 15), "1200,E,7,1,LF\r\n");
  write(peer, "r1", 2);
  EXPECT_EQ(ReadExactly(peer, 16), "4800,N,8,1,BIN\r\n");
  write(peer, "r2", 2);
  ASSERT_TRUE(session.ReadUntil("error 55 in 60")) << session.transcript();
  write(peer, "abcdefgh", 8);
  session.ReadToEnd();
  close(peer);
  const std::string& t = session.transcript();
  EXPECT_NE(t.find("got r1\r\ngot r2\r\n"), std::string::npos) << t;
  // An unknown speed and a mode given twice are bad names; a second file
  // on an open port is already open; GET counts past the record length
  // are illegal.
  EXPECT_NE(t.find("error 64 in 40 \r\nerror 64 in 50 \r\nerror 55 in 60 \r\nerror 5 in 70 \r\n"), std::string::npos)
      << t;
}

TEST(DeviceLine, TheDeviceTakesTheOpenSettings) {
  int master = posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(master, 0);
  ASSERT_EQ(grantpt(master), 0);
  ASSERT_EQ(unlockpt(master), 0);
  std::string slave = ptsname(master);
  ChildSession session;
  HostSetup setup;
  setup.serial_targets[0] = slave;
  session.Start(std::move(setup));
  session.Type("10 OPEN \"COM1:1200,O,7,2\" AS #1:PRINT #1,\"x\";\n"
               "20 A$=INPUT$(1,#1):CLOSE #1\n"
               "30 OPEN \"COM1:4800,N,8,1\" AS #1:PRINT #1,\"y\";\n"
               "40 A$=INPUT$(1,#1):CLOSE #1:PRINT \"do\";\"ne\"\n"
               "RUN\n");
  session.EndInput();
  // Each character shows that the OPEN before it has set the line; the
  // settings are read on the device's side of the pair.
  int device = open(slave.c_str(), O_RDWR | O_NOCTTY);
  ASSERT_GE(device, 0);
  ASSERT_EQ(ReadExactly(master, 1), "x");
  termios t;
  ASSERT_EQ(tcgetattr(device, &t), 0);
  // A pseudo-terminal keeps eight data bits and no parity whatever it is
  // told; speed and stop bits it keeps as set.
  EXPECT_EQ(cfgetospeed(&t), B1200);
  EXPECT_TRUE(t.c_cflag & CSTOPB);
  write(master, "1", 1);
  ASSERT_EQ(ReadExactly(master, 1), "y");
  ASSERT_EQ(tcgetattr(device, &t), 0);
  EXPECT_EQ(cfgetospeed(&t), B4800);
  EXPECT_FALSE(t.c_cflag & CSTOPB);
  write(master, "2", 1);
  EXPECT_TRUE(session.ReadUntil("done")) << session.transcript();
  close(device);
  close(master);
}

}  // namespace
}  // namespace zz::testing

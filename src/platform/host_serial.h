// The host side of one serial port of our PC: a serial device, a new
// pseudo-terminal, a TCP connection made to a host, or one accepted on the
// loopback interface. Only the command line (--comN=) chooses what a port
// is; a program can never name a host device or address. A reader thread
// moves what arrives into a bounded queue and raises the wake flag; the
// serial driver (src/serial) takes the bytes on the interpreter's thread.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace zz::platform {

struct ModemLines {
  bool cts = true;
  bool dsr = true;
  bool dcd = true;
};

// What a port's line settings are at OPEN.
struct LineSettings {
  uint32_t speed = 300;
  uint8_t data_bits = 7;
  uint8_t parity = 2;     // 0 none, 1 odd, 2 even, 3 mark, 4 space
  uint8_t stop_bits = 0;  // 0 one, 1 one and a half, 2 two
  bool rts = true;
};

class HostSerialLine {
 public:
  enum class Kind { Device, Pty, Connect, Listen };

  HostSerialLine() = default;
  ~HostSerialLine();
  HostSerialLine(const HostSerialLine&) = delete;
  HostSerialLine& operator=(const HostSerialLine&) = delete;

  // Checks a --comN= value; an error message, or nothing when it is sound.
  static std::optional<std::string> Check(const std::string& target);

  // Opens the host side (creates the pty, connects, listens) and starts the
  // reader. `note` gets what the user must know (the pty's name, the
  // listening port); false with `note` the reason on failure.
  bool Start(const std::string& target, std::atomic<uint8_t>* wake, uint8_t wake_bit,
             std::string& note);

  // OPEN: the line settings (a serial device takes them through termios),
  // DTR and RTS raised. CLOSE: DTR dropped.
  bool Configure(const LineSettings& settings);
  void Release();

  // CTS, DSR and DCD: the device's lines; for the other kinds ready while a
  // peer is there.
  ModemLines Lines();

  // Takes up to `max` bytes that have arrived; 0 when none wait.
  size_t Take(uint8_t* out, size_t max);
  // How many bytes have arrived and wait to be taken.
  size_t Available();
  // Waits until bytes arrive or `ms` milliseconds pass.
  void WaitForInput(int ms);
  // Sends what the host takes at once without blocking; the count taken.
  size_t Send(const uint8_t* bytes, size_t size);
  // Waits until the host can take more or `ms` milliseconds pass.
  void WaitWritable(int ms);

  // True once after the peer went away (the connection or device ended).
  bool TakeHangUp() { return hung_up_.exchange(false); }
  bool connected() const { return fd_.load() >= 0; }
  // The pty's slave name, or the listening port, for tests and messages.
  const std::string& name() const { return name_; }

 private:
  void ReaderLoop();
  bool AcceptPeer();
  void PeerGone(int fd);

  Kind kind_ = Kind::Device;
  std::string target_;
  std::string name_;
  std::atomic<int> fd_{-1};  // the line (device, pty master, socket)
  int listen_fd_ = -1;
  int keep_slave_fd_ = -1;   // the pty's slave, held so the master never hangs up
  int stop_pipe_[2] = {-1, -1};
  std::thread reader_;
  std::atomic<uint8_t>* wake_ = nullptr;
  uint8_t wake_bit_ = 0;
  std::atomic<bool> hung_up_{false};

  // Guards the line's descriptor against the reader closing it while the
  // interpreter's thread writes or asks for the modem lines.
  std::mutex fd_mutex_;
  std::mutex mutex_;  // the queue
  std::condition_variable arrived_;
  std::condition_variable room_;
  std::deque<uint8_t> queue_;
  bool stopping_ = false;
  static constexpr size_t kQueueLimit = 65536;
};

}  // namespace zz::platform

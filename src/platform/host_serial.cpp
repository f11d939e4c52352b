/*
 * Connects an emulated serial port to a pseudo-terminal, an outgoing TCP connection, a listening
 * loopback port or a real device. A target is checked for form, then started, which opens the line
 * and launches a reader thread. That thread moves incoming bytes into a bounded queue under mutex_
 * and raises the wake bit, while the interpreter takes them from the queue and writes directly to
 * the descriptor. fd_mutex_ guards replacing, closing and using the descriptor, with -1 standing
 * for no peer. The stop pipe gets the reader out of its polls when the object is destroyed.
 */
#include "platform/host_serial.h"

#include <arpa/inet.h>
#include <errno.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>

namespace zz::platform {

namespace {

bool StartsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

// A decimal port number; -1 when the text is not one.
int PortNumber(const std::string& text, bool zero_allowed) {
  // Five digits at most keep the value far from overflow; "70000" passes this test and is refused
  // by the range test below.
  if (text.empty() || text.size() > 5) return -1;
  int value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return -1;
    value = value * 10 + (c - '0');
  }
  if (value > 65535 || (value == 0 && !zero_allowed)) return -1;
  return value;
}

void SetNonBlocking(int fd) { fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK); }

// A speed outside the list falls back to 9600.
speed_t SpeedConstant(uint32_t speed) {
  switch (speed) {
    case 75: return B75;
    case 110: return B110;
    case 150: return B150;
    case 300: return B300;
    case 600: return B600;
    case 1200: return B1200;
    case 1800: return B1800;
    case 2400: return B2400;
    case 4800: return B4800;
    default: return B9600;
  }
}

void MakeRaw(int fd) {
  termios t;
  // A descriptor without terminal settings is left as it is.
  if (tcgetattr(fd, &t) != 0) return;
  cfmakeraw(&t);
  t.c_cc[VMIN] = 1;
  t.c_cc[VTIME] = 0;
  tcsetattr(fd, TCSANOW, &t);
}

}  // namespace

// Tests only the form of the target and opens nothing; the result is the complaint, or nullopt
// when the form is acceptable. Start parses the same text without repeating these tests, so a
// target should pass here first.
std::optional<std::string> HostSerialLine::Check(const std::string& target) {
  if (target == "pty") return std::nullopt;
  if (StartsWith(target, "tcp:")) {
    // The last colon separates the port, so an address with colons, such as [::1]:5000, splits
    // correctly. In "tcp:h:23" it is at index 5; in "tcp:23" it is at 3 and in "tcp::23" at 4,
    // both refused for want of a host.
    size_t colon = target.rfind(':');
    if (colon <= 4 || PortNumber(target.substr(colon + 1), false) < 0) {
      return "tcp: needs HOST:PORT, not " + target.substr(4);
    }
    return std::nullopt;
  }
  if (StartsWith(target, "listen:")) {
    // Port 0 is allowed here: the system picks a free port and Start reports it.
    if (PortNumber(target.substr(7), true) < 0) return "listen: needs a port number, not " + target.substr(7);
    return std::nullopt;
  }
  if (target.empty() || target[0] != '/') {
    return "a serial port is a device path, pty, tcp:HOST:PORT or listen:PORT, not " + target;
  }
  return std::nullopt;
}

// The reader may be waiting for queue room or inside a poll, so both the condition variable and
// the stop pipe are signalled. Descriptors are closed only after the join, since the reader uses
// them until it returns.
HostSerialLine::~HostSerialLine() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  room_.notify_all();
  if (stop_pipe_[1] >= 0) {
    char c = 0;
    while (write(stop_pipe_[1], &c, 1) < 0 && errno == EINTR) {
    }
  }
  if (reader_.joinable()) reader_.join();
  {
    std::lock_guard<std::mutex> lock(fd_mutex_);
    int fd = fd_.exchange(-1);
    if (fd >= 0) close(fd);
  }
  for (int fd : {listen_fd_, keep_slave_fd_, stop_pipe_[0], stop_pipe_[1]}) {
    if (fd >= 0) close(fd);
  }
}

// On success the note is a phrase to follow the port's name, such as "is connected to"; on failure
// it is the reason. Descriptors already stored in members at a failure are left for the destructor
// to close.
bool HostSerialLine::Start(const std::string& target, std::atomic<uint8_t>* wake, uint8_t wake_bit,
                           std::string& note) {
  target_ = target;
  wake_ = wake;
  wake_bit_ = wake_bit;
  int fd = -1;
  if (target == "pty") {
    kind_ = Kind::Pty;
    fd = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (fd < 0 || grantpt(fd) != 0 || unlockpt(fd) != 0 || ptsname(fd) == nullptr) {
      note = std::string("cannot make a pseudo-terminal: ") + std::strerror(errno);
      if (fd >= 0) close(fd);
      return false;
    }
    name_ = ptsname(fd);
    // The slave stays open here too, so the line lasts while peers come
    // and go, and passes every byte unchanged.
    keep_slave_fd_ = open(name_.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    // The settings belong to the terminal, not to this descriptor, so a peer that opens the slave
    // by name finds it raw as well.
    if (keep_slave_fd_ >= 0) MakeRaw(keep_slave_fd_);
    note = "is the pseudo-terminal " + name_;
  } else if (StartsWith(target, "tcp:")) {
    kind_ = Kind::Connect;
    size_t colon = target.rfind(':');
    std::string host = target.substr(4, colon - 4);
    std::string port = target.substr(colon + 1);
    // Brackets around an IPv6 address are stripped, because getaddrinfo takes ::1 and not [::1].
    if (host.size() > 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
    addrinfo hints{};
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    int rc = getaddrinfo(host.c_str(), port.c_str(), &hints, &found);
    if (rc != 0) {
      note = "cannot find " + host + ": " + gai_strerror(rc);
      return false;
    }
    int error = 0;
    // Tries the addresses in turn until one connects; fd goes back to -1 after a failure, which
    // keeps the loop going. The connect blocks, as the socket becomes non-blocking only later.
    for (addrinfo* a = found; a != nullptr && fd < 0; a = a->ai_next) {
      fd = socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC, a->ai_protocol);
      if (fd < 0) continue;
      if (connect(fd, a->ai_addr, a->ai_addrlen) != 0) {
        error = errno;
        close(fd);
        fd = -1;
      }
    }
    freeaddrinfo(found);
    if (fd < 0) {
      note = "cannot connect to " + target.substr(4) + ": " + std::strerror(error);
      return false;
    }
    int one = 1;
    // Serial traffic is often single bytes; without this they could be held back to be merged into
    // larger segments.
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    name_ = target.substr(4);
    note = "is connected to " + name_;
  } else if (StartsWith(target, "listen:")) {
    kind_ = Kind::Listen;
    listen_fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    int one = 1;
    setsockopt(listen_fd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);  // never reachable from another machine
    address.sin_port = htons(static_cast<uint16_t>(PortNumber(target.substr(7), true)));
    if (listen_fd_ < 0 || bind(listen_fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        listen(listen_fd_, 1) != 0) {
      note = "cannot listen on 127.0.0.1:" + target.substr(7) + ": " + std::strerror(errno);
      return false;
    }
    socklen_t length = sizeof address;
    // Reads back the bound address, so that for "listen:0" the name and note carry the port
    // actually assigned.
    getsockname(listen_fd_, reinterpret_cast<sockaddr*>(&address), &length);
    name_ = std::to_string(ntohs(address.sin_port));
    note = "is listening on 127.0.0.1:" + name_;
  } else {
    kind_ = Kind::Device;
    // Without O_NONBLOCK, opening a terminal device can wait for the carrier signal.
    fd = open(target.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    struct stat st;
    if (fd < 0 || fstat(fd, &st) != 0 || !S_ISCHR(st.st_mode)) {
      note = "cannot open the serial device " + target + ": " +
             (fd < 0 ? std::strerror(errno) : "not a character device");
      if (fd >= 0) close(fd);
      return false;
    }
    MakeRaw(fd);
    name_ = target;
    note = "is " + target;
  }
  if (fd >= 0) SetNonBlocking(fd);
  // For a listening line this stores -1, which sends the reader to AcceptPeer first.
  fd_.store(fd);
  // The pipe has to exist before the thread starts, since each of the reader's polls includes it.
  if (pipe2(stop_pipe_, O_CLOEXEC) != 0) {
    note = std::string("cannot make a pipe: ") + std::strerror(errno);
    return false;
  }
  reader_ = std::thread([this] { ReaderLoop(); });
  return true;
}

// Waits for a caller or the stop signal. False ends the reader; true only means go round again, as
// a failed accept also returns it with fd_ still -1. It runs only while there is no peer, so one
// is served at a time.
bool HostSerialLine::AcceptPeer() {
  pollfd fds[2] = {{listen_fd_, POLLIN, 0}, {stop_pipe_[0], POLLIN, 0}};
  if (poll(fds, 2, -1) < 0) return errno == EINTR;
  if (fds[1].revents != 0) return false;
  int fd = accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
  if (fd < 0) return true;
  int one = 1;
  setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  {
    std::lock_guard<std::mutex> lock(fd_mutex_);
    fd_.store(fd);
  }
  if (wake_ != nullptr) wake_->fetch_or(wake_bit_, std::memory_order_relaxed);
  return true;
}

// Closing under fd_mutex_ keeps Send, Configure and Lines from using a number the system may
// already have given to another file. The hang-up mark also releases WaitForInput when no data is
// queued.
void HostSerialLine::PeerGone(int fd) {
  {
    std::lock_guard<std::mutex> lock(fd_mutex_);
    if (fd_.load() == fd) {
      fd_.store(-1);
      close(fd);
    }
  }
  hung_up_.store(true);
  arrived_.notify_all();
  if (wake_ != nullptr) wake_->fetch_or(wake_bit_, std::memory_order_relaxed);
}

void HostSerialLine::ReaderLoop() {
  uint8_t buffer[4096];
  for (;;) {
    // Read without fd_mutex_: while this thread runs, nothing else replaces or closes the
    // descriptor.
    int fd = fd_.load();
    if (fd < 0) {
      // A listening line goes back to wait for the next caller; the other kinds are finished once
      // their descriptor is gone.
      if (kind_ != Kind::Listen || !AcceptPeer()) {
        // Nothing more can arrive: wait for the end.
        pollfd stop{stop_pipe_[0], POLLIN, 0};
        while (poll(&stop, 1, -1) < 0 && errno == EINTR) {
        }
        return;
      }
      continue;
    }
    size_t room;
    {
      // A peer that floods is held back here (and by the host's own
      // buffers), never read into memory without bound.
      std::unique_lock<std::mutex> lock(mutex_);
      room_.wait(lock, [this] { return stopping_ || queue_.size() < kQueueLimit; });
      if (stopping_) return;
      // The wait guarantees at least one free place, so read is not asked for zero bytes, whose
      // result would look like an end of input. Only this thread adds to the queue, so with 10
      // places left at most 10 bytes are read and the limit holds.
      room = std::min(sizeof buffer, kQueueLimit - queue_.size());
    }
    pollfd fds[2] = {{fd, POLLIN, 0}, {stop_pipe_[0], POLLIN, 0}};
    if (poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    if (fds[1].revents != 0) return;
    ssize_t n = read(fd, buffer, room);
    if (n > 0) {
      {
        std::lock_guard<std::mutex> lock(mutex_);
        queue_.insert(queue_.end(), buffer, buffer + n);
      }
      arrived_.notify_all();
      if (wake_ != nullptr) wake_->fetch_or(wake_bit_, std::memory_order_relaxed);
      continue;
    }
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (n == 0 && kind_ == Kind::Device) {
      // A terminal line read as end: the modem has hung up; go on watching.
      pollfd stop{stop_pipe_[0], POLLIN, 0};
      // The pause of 100 ms keeps a device that reports its end at once from spinning the loop; a
      // byte in the stop pipe cuts it short.
      if (poll(&stop, 1, 100) != 0) return;
      continue;
    }
    // Reached at the end of a connection or on a read error other than an interruption or a lack
    // of data.
    PeerGone(fd);
  }
}

// Applies speed, framing and control lines to a real device. The other kinds have no such
// settings, so they accept anything and return true, as does a line without a descriptor.
bool HostSerialLine::Configure(const LineSettings& s) {
  std::lock_guard<std::mutex> lock(fd_mutex_);
  int fd = fd_.load();
  if (kind_ != Kind::Device || fd < 0) return true;
  termios t;
  if (tcgetattr(fd, &t) != 0) return false;
  cfmakeraw(&t);
  cfsetispeed(&t, SpeedConstant(s.speed));
  cfsetospeed(&t, SpeedConstant(s.speed));
  t.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | PARODD | CSTOPB | CRTSCTS | HUPCL);
#ifdef CMSPAR
  t.c_cflag &= ~static_cast<tcflag_t>(CMSPAR);
#endif
  static const tcflag_t kSizes[4] = {CS5, CS6, CS7, CS8};
  // The clamp keeps the index between 0 and 3: 7 data bits give index 2, CS7, and 9 is treated as
  // 8. CLOCAL makes the driver ignore the modem status lines.
  t.c_cflag |= kSizes[std::clamp<int>(s.data_bits, 5, 8) - 5] | CREAD | CLOCAL;
  if (s.stop_bits != 0) t.c_cflag |= CSTOPB;
  // 1 is odd and 2 even; 3 is mark and 4 space where the platform has CMSPAR. Other values leave
  // parity off.
  switch (s.parity) {
    case 1: t.c_cflag |= PARENB | PARODD; break;
    case 2: t.c_cflag |= PARENB; break;
#ifdef CMSPAR
    case 3: t.c_cflag |= PARENB | PARODD | CMSPAR; break;
    case 4: t.c_cflag |= PARENB | CMSPAR; break;
#endif
    default: break;
  }
  if (tcsetattr(fd, TCSANOW, &t) != 0) return false;
  int dtr = TIOCM_DTR, rts = TIOCM_RTS;
  // Results are ignored, so an adapter without modem control lines still counts as configured.
  ioctl(fd, TIOCMBIS, &dtr);
  ioctl(fd, s.rts ? TIOCMBIS : TIOCMBIC, &rts);
  return true;
}

// Drops DTR but leaves the device open and the reader running; the next Configure raises DTR
// again.
void HostSerialLine::Release() {
  std::lock_guard<std::mutex> lock(fd_mutex_);
  int fd = fd_.load();
  if (kind_ != Kind::Device || fd < 0) return;
  int dtr = TIOCM_DTR;
  ioctl(fd, TIOCMBIC, &dtr);
}

ModemLines HostSerialLine::Lines() {
  std::lock_guard<std::mutex> lock(fd_mutex_);
  int fd = fd_.load();
  ModemLines lines;
  // Tested before the descriptor, so a pseudo-terminal gives the same answer whether or not a peer
  // is there.
  if (kind_ == Kind::Pty) return lines;
  if (fd < 0) return ModemLines{false, false, false};
  if (kind_ == Kind::Device) {
    int bits = 0;
    // A line without modem control (a plain adapter) reads as ready.
    if (ioctl(fd, TIOCMGET, &bits) != 0) return lines;
    lines.cts = (bits & TIOCM_CTS) != 0;
    lines.dsr = (bits & TIOCM_DSR) != 0;
    lines.dcd = (bits & TIOCM_CAR) != 0;
  }
  return lines;
}

// Never waits: it hands over what is queued, up to max, and returns 0 for an empty queue. Removing
// bytes makes room, so a reader held at the limit is woken.
size_t HostSerialLine::Take(uint8_t* out, size_t max) {
  size_t n;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    n = std::min(max, queue_.size());
    std::copy_n(queue_.begin(), n, out);
    queue_.erase(queue_.begin(), queue_.begin() + static_cast<std::ptrdiff_t>(n));
  }
  if (n > 0) room_.notify_all();
  return n;
}

size_t HostSerialLine::Available() {
  std::lock_guard<std::mutex> lock(mutex_);
  return queue_.size();
}

// Returns on data, on a hang-up or after ms milliseconds without saying which; the caller looks at
// the queue.
void HostSerialLine::WaitForInput(int ms) {
  std::unique_lock<std::mutex> lock(mutex_);
  arrived_.wait_for(lock, std::chrono::milliseconds(ms),
                    [this] { return !queue_.empty() || hung_up_.load(); });
}

// Returns how many bytes were accepted, which may be fewer than size; 0 means the line is full,
// and WaitWritable can be used before trying again. The descriptor is non-blocking, so holding the
// lock across the write does not stall the reader.
size_t HostSerialLine::Send(const uint8_t* bytes, size_t size) {
  std::lock_guard<std::mutex> lock(fd_mutex_);
  int fd = fd_.load();
  // No peer: the bytes go out on a line nobody listens to.
  if (fd < 0) return size;
  ssize_t n;
  do {
    // MSG_NOSIGNAL turns a write to a closed connection into an error instead of a SIGPIPE.
    n = kind_ == Kind::Connect || kind_ == Kind::Listen ? send(fd, bytes, size, MSG_NOSIGNAL)
                                                        : write(fd, bytes, size);
  } while (n < 0 && errno == EINTR);
  if (n >= 0) return static_cast<size_t>(n);
  if (errno == EAGAIN || errno == EWOULDBLOCK) return 0;
  // A broken connection: the reader notices it too; the bytes are lost
  // with the line.
  return size;
}

void HostSerialLine::WaitWritable(int ms) {
  int fd;
  {
    // The lock covers only the copy; held through the poll, it would block the reader's hang-up
    // handling for up to ms milliseconds.
    std::lock_guard<std::mutex> lock(fd_mutex_);
    fd = fd_.load();
  }
  if (fd < 0) return;
  pollfd p{fd, POLLOUT, 0};
  poll(&p, 1, ms);
}

}  // namespace zz::platform

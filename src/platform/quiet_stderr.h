// Keeps what a library prints on standard error while it sets up a host
// device (the sound system's complaints about a missing card) off the
// user's screen: for the life of the object, descriptor 2 goes nowhere.
#pragma once

namespace zz::platform {

class QuietStandardError {
 public:
  QuietStandardError();
  ~QuietStandardError();
  QuietStandardError(const QuietStandardError&) = delete;
  QuietStandardError& operator=(const QuietStandardError&) = delete;

 private:
  int saved_ = -1;  // the descriptor 2 stood for before, or -1
};

}  // namespace zz::platform

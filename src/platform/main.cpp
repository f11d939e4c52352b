// Host entry point: takes the long host options, then hands the rest of the
// argument vector to the interpreter's start-up as its command tail.
#include <cstdio>
#include <cstring>

namespace {

constexpr const char* kVersionText = "ZE-ZIZAV 2.00\n";

constexpr const char* kHelpText =
    "Usage: zezizav [host options] [PROGRAM] [-S:n] [-F:n] [-C:n] [-I] [-M:n[,m]] [-D]\n"
    "\n"
    "A line-numbered BASIC interpreter. With PROGRAM, runs it; otherwise shows\n"
    "the Ok prompt. With standard input redirected it reads typed lines from it\n"
    "and ends at its end.\n"
    "\n"
    "Host options:\n"
    "  --help        show this text and exit\n"
    "  --version     show the version and exit\n";

}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--version") == 0) {
      std::fputs(kVersionText, stdout);
      return 0;
    }
    if (std::strcmp(argv[i], "--help") == 0) {
      std::fputs(kHelpText, stdout);
      return 0;
    }
  }
  std::fputs("zezizav: the interpreter is not built yet; only --help and --version work\n", stderr);
  return 1;
}

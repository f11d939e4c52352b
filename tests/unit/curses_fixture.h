// An ncurses screen for tests: a terminal (xterm-256color unless a test
// asks for another) of 80x25 whose
// output is thrown away and whose input is a pipe the test types into.
// The window's cells are read back to see what the terminal would show.
#pragma once

#define NCURSES_WIDECHAR 1
#define NCURSES_NOMACROS 1
#include <curses.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <clocale>
#include <cstdio>
#include <string>

class CursesFixture : public ::testing::Test {
 protected:
  virtual const char* TerminalName() const { return "xterm-256color"; }

  void SetUp() override {
    std::setlocale(LC_CTYPE, "C.UTF-8");
    ASSERT_EQ(pipe(input_), 0);
    in_ = fdopen(input_[0], "r");
    out_ = std::fopen("/dev/null", "w");
    ASSERT_NE(in_, nullptr);
    ASSERT_NE(out_, nullptr);
    screen_ = newterm(TerminalName(), out_, in_);
    ASSERT_NE(screen_, nullptr) << "no terminfo entry for " << TerminalName();
    set_term(screen_);
    resize_term(25, 80);
    raw();
    noecho();
    nonl();
    keypad(stdscr, TRUE);
    nodelay(stdscr, TRUE);
    // A lone Esc is told from a sequence after this long with nothing more.
    set_escdelay(20);
  }

  void TearDown() override {
    if (screen_ != nullptr) {
      endwin();
      delscreen(screen_);
    }
    if (in_ != nullptr) std::fclose(in_);
    if (out_ != nullptr) std::fclose(out_);
    close(input_[1]);
  }

  void Type(const std::string& bytes) {
    ASSERT_EQ(write(input_[1], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }

  // The character and attributes shown at a cell, and its colour pair's
  // colours.
  struct Shown {
    wchar_t glyph = 0;
    attr_t attrs = 0;
    short foreground = -1, background = -1;
  };
  Shown At(int row, int column) {
    cchar_t cc;
    Shown s;
    if (mvwin_wch(stdscr, row, column, &cc) != OK) return s;
    wchar_t text[CCHARW_MAX + 1] = {};
    short pair = 0;
    getcchar(&cc, text, &s.attrs, &pair, nullptr);
    s.glyph = text[0];
    s.attrs &= ~A_COLOR;
    pair_content(pair, &s.foreground, &s.background);
    return s;
  }

  int input_[2] = {-1, -1};
  FILE* in_ = nullptr;
  FILE* out_ = nullptr;
  SCREEN* screen_ = nullptr;
};

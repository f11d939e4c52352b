// Code page 437 <-> UTF-8 for file names: the interpreter's names are CP437
// bytes, host names are UTF-8. Used by the name mapping of the DOS layer.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// UTF-8 host text to CP437 bytes. A code point CP437 cannot show becomes '_';
// a byte that is not valid UTF-8 is kept as it is, so any host name maps.
std::string DosHostToCp437(std::string_view host);

// CP437 bytes to UTF-8: bytes below 0x80 pass unchanged.
std::string DosCp437ToHost(std::string_view cp437);

// Upper case as file names compare: a-z, and the CP437 accented letters that
// have an upper-case form in the code page (e with acute to E with acute...).
uint8_t DosUpperChar(uint8_t c);
std::string DosUpperName(std::string_view name);

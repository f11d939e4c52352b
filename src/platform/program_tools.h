// Host tools around program files, run instead of the interpreter: --list
// prints a program (tokenised or text) as LIST shows it, --convert writes it
// in the other format as SAVE ,A or SAVE would. Both load and save with the
// interpreter's own LOAD, LIST and SAVE on a copy in a scratch drive. main
// parses the options here and calls RunProgramTool.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace zz::platform {

enum class ProgramTool { None, List, ConvertToAscii, ConvertToTokenised };

// "--list" or "--convert=ascii|tokenised": sets `tool` and returns true;
// false for any other option. `error` is set for a bad --convert format.
bool ParseProgramToolOption(std::string_view arg, ProgramTool& tool, std::string& error);

// Runs the tool on the file names left on the command line: one for List,
// IN and OUT for a conversion. Messages go to standard error; returns the
// exit status (0, 1 when the file is no program or cannot be written, 2 for
// a wrong count of names). `utf8`: the listing is written in UTF-8.
int RunProgramTool(ProgramTool tool, const std::vector<std::string>& names, bool utf8);

}  // namespace zz::platform

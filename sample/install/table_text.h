#pragma once
// Compiled configurations from a readable table text, one statement a line, '#' starting a
// comment:
//   section NAME            a node under the root; the statements below belong to it
//   columns LETTERS         the row format of the section (s, u, i, b, f)
//   row CELL CELL ...       one row; a cell with blanks is written in double quotes
//   KEY LETTER VALUE        a parameter: s text (the rest of the line), u or i a whole number (0x for
//                           hexadecimal), b 0 or 1, f a number, v four numbers, a four whole numbers
#include <string>

namespace sample_pack {

// The compiled image, or false with the line and what is wrong with it in error.
bool compile_table(const std::string& text, std::string* image, std::string* error);

} // namespace sample_pack

#pragma once

#include <span>
#include <string>
#include <string_view>

namespace tavrisk {

// A number file holds one number a line, each line ended by CR LF, however
// it is written: the result list saved, the results journal, a headless
// run's output file and a merge of number files.

// The end of every number line.
inline constexpr std::string_view kNumberLineEnd = "\r\n";

// Appends number and its line end to text.
void AppendNumberLine(std::string& text, std::string_view number);

// The lines of the numbers, in order, as one text.
std::string NumberLines(std::span<const std::string> numbers);

}  // namespace tavrisk

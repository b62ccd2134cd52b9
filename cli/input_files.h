#pragma once
// The files of questions, looked at before a batch asks anything: a file saved in another encoding than the
// one chosen (GBK or UTF-16 from Excel and Notepad, UTF-8 under --encoding gbk) would otherwise give one
// "not valid" line per question and an empty answer for each.
#include <string>
#include <vector>

#include "batch/encoding.h"

namespace lexomir {

// One line naming the first such file, what it looks like and how to read it; empty when all are fine.
// Files that cannot be read, or are no regular file (a pipe is read once, by the batch), are left to it.
std::string input_encoding_fault(const std::vector<std::string>& files, TerminalEncoding encoding);

}  // namespace lexomir

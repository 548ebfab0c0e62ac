// What a program writes to standard output, less the lines that SDL itself
// prints there: SDL 2.0.14 looks for a kernel display twice while it picks
// a video driver, and on a machine without /dev/dri says so on standard
// output. The program's own lines are left exactly as they are.
#pragma once

#include <string>

inline std::string WithoutSdlsOwnLines(const std::string& out) {
  static const char* const kSdlLines[] = {
      "The path /dev/dri/ cannot be opened or is not available"};
  std::string kept;
  size_t start = 0;
  while (start < out.size()) {
    size_t end = out.find('\n', start);
    end = end == std::string::npos ? out.size() : end + 1;
    const std::string line = out.substr(start, end - start);
    bool sdls = false;
    for (const char* own : kSdlLines)
      if (line == std::string(own) + "\n" || line == std::string(own) + "\r\n")
        sdls = true;
    if (!sdls) kept += line;
    start = end;
  }
  return kept;
}

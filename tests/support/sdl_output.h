// What a program writes to standard output, less the lines that SDL itself
// prints there: SDL 2.0.14 looks for a kernel display twice while it picks
// a video driver, and on a machine without /dev/dri says so on standard
// output. The program's own lines are left exactly as they are.
#pragma once

#include <string>

inline std::string WithoutSdlsOwnLines(const std::string& out) {
  const std::string sdls =
      "The path /dev/dri/ cannot be opened or is not available\n";
  std::string kept;
  for (size_t start = 0, end; start < out.size(); start = end) {
    end = out.find('\n', start);
    end = end == std::string::npos ? out.size() : end + 1;
    if (out.compare(start, end - start, sdls) != 0)
      kept.append(out, start, end - start);
  }
  return kept;
}

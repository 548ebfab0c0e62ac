// Runs a program under valgrind's memcheck with the project's suppressions:
// any invalid access, use of an uninitialised value, or block definitely or
// indirectly lost makes valgrind end it with status 99.
#pragma once

#include <string>
#include <vector>

#include "support/child_process.h"

struct MemcheckResult {
  ChildResult child;
  std::string report;  // valgrind's own log
};

// valgrind's path, or empty where it is not installed.
std::string FindValgrind();

MemcheckResult RunMemcheck(const std::vector<std::string>& argv,
                           const std::vector<std::string>& env, int timeoutMs);

// The report's error and leak summary lines.
std::string MemcheckSummary(const std::string& report);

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

// Why memcheck cannot run here (no valgrind, or a sanitized build), or
// empty when it can.
std::string MemcheckUnavailable();

MemcheckResult RunMemcheck(const std::vector<std::string>& argv,
                           const std::vector<std::string>& env, int timeoutMs);

// The report's error and leak summary lines.
std::string MemcheckSummary(const std::string& report);

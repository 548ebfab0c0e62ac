// Runs a program under valgrind's memcheck and keeps what concerns this
// project's own code: an invalid access, a use of an uninitialised value, or
// a block definitely or indirectly lost whose stack, past the allocator, the
// C and C++ runtimes and SDL, reaches the program before any other library.
// What the system's GL, X and D-Bus libraries do below SDL is theirs, and
// differs with every release of them.
#pragma once

#include <string>
#include <vector>

#include "support/child_process.h"

struct MemcheckResult {
  ChildResult child;
  std::string report;  // valgrind's own log
  std::string ours;    // the records judged ours, one block each; empty if none
  int records = 0;     // every error and leak record valgrind reported
};

// Why memcheck cannot run here (no valgrind, or a sanitized build), or
// empty when it can.
std::string MemcheckUnavailable();

MemcheckResult RunMemcheck(const std::vector<std::string>& argv,
                           const std::vector<std::string>& env, int timeoutMs);

// The records of valgrind's XML report that are the program's own, as text:
// the kind, then each frame's object and function, innermost first.
std::string OursInMemcheckXml(const std::string& xml,
                              const std::string& program, int* records);

// One line: how many records valgrind made and how many were ours.
std::string MemcheckSummary(const MemcheckResult& result);

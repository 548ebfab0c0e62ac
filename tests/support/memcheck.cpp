#include "support/memcheck.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

std::string MemcheckUnavailable() {
  if (TESSALOOM_SANITIZED)
    return "valgrind does not run sanitized programs; the release build runs "
           "this check";
  if (Emulated())
    return "valgrind cannot follow an emulated program; the native build runs "
           "this check";
  if (FindOnPath("valgrind").empty()) return "valgrind is not installed";
  return "";
}

MemcheckResult RunMemcheck(const std::vector<std::string>& argv,
                           const std::vector<std::string>& env, int timeoutMs) {
  const char* tmp = std::getenv("TMPDIR");
  const std::string log = std::string(tmp != nullptr ? tmp : "/tmp") +
                          "/tessaloom-memcheck." + std::to_string(getpid()) +
                          ".log";
  std::vector<std::string> command = {
      FindOnPath("valgrind"), "--error-exitcode=99", "--leak-check=full",
      "--show-leak-kinds=definite,indirect",
      "--errors-for-leak-kinds=definite,indirect",
      // Names frames in libraries unloaded before exit, such as Mesa's.
      "--keep-debuginfo=yes", "--suppressions=" VALGRIND_SUPPRESSIONS,
      "--log-file=" + log};
  command.insert(command.end(), argv.begin(), argv.end());
  MemcheckResult result;
  result.child = RunChild(command, env, timeoutMs);
  std::ifstream in(log);
  std::stringstream text;
  text << in.rdbuf();
  result.report = text.str();
  std::remove(log.c_str());
  return result;
}

std::string MemcheckSummary(const std::string& report) {
  std::istringstream in(report);
  std::string line, summary;
  while (std::getline(in, line))
    if (line.find("ERROR SUMMARY") != std::string::npos ||
        line.find("lost:") != std::string::npos)
      summary += line + "\n";
  return summary;
}

// Runs a Windows program with this one's standard handles and ends with its
// status. A status other than 0 is first written to standard error in hex,
// as Windows gives it: Wine hands on only the status's last byte, so a
// crash (0xC0000005) would otherwise read as a plain 5, and a missing DLL
// (0xC0000135) as 53.
// Usage: exit_status PROGRAM [ARGUMENTS...]
#include <windows.h>

#include <cstdio>

namespace {

// The command line less its first argument, this program's name: that ends
// at its closing quote when quoted, else at the first blank.
const char* AfterProgramName(const char* line) {
  if (*line == '"') {
    ++line;
    while (*line != '\0' && *line != '"') ++line;
    if (*line == '"') ++line;
  } else {
    while (*line != '\0' && *line != ' ' && *line != '\t') ++line;
  }
  while (*line == ' ' || *line == '\t') ++line;
  return line;
}

}  // namespace

int main() {
  char* command = const_cast<char*>(AfterProgramName(GetCommandLineA()));
  if (*command == '\0') {
    std::fprintf(stderr, "usage: exit_status PROGRAM [ARGUMENTS...]\n");
    return 2;
  }
  // The program and whatever it starts end with this one, however this one
  // ends (a test's timeout kills it): Wine starts each in a Unix process of
  // its own, so killing this one alone would leave the program running.
  const HANDLE job = CreateJobObjectA(nullptr, nullptr);
  JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
  limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
  SetInformationJobObject(job, JobObjectExtendedLimitInformation, &limits,
                          sizeof limits);
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!CreateProcessA(nullptr, command, nullptr, nullptr, TRUE,
                      CREATE_SUSPENDED, nullptr, nullptr, &startup, &process)) {
    std::fprintf(stderr, "exit_status: could not start %s: error %lu\n",
                 command, GetLastError());
    return 2;
  }
  AssignProcessToJobObject(job, process.hProcess);
  ResumeThread(process.hThread);
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD status = 0;
  GetExitCodeProcess(process.hProcess, &status);
  if (status != 0)
    std::fprintf(stderr, "exit_status: Windows status 0x%08lX from %s\n",
                 status, command);
  return static_cast<int>(status);
}

// The child-process runner on Windows: CreateProcess with a pipe on standard
// output and a bounded wait. Windows has no signals, so a child that ends
// has always exited; one that outlives the wait is terminated.
#include <windows.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <thread>

#include "support/child_process.h"

namespace {

// One argument quoted the way the C runtime splits a command line.
std::string Quote(const std::string& arg) {
  if (!arg.empty() && arg.find_first_of(" \t\"") == std::string::npos)
    return arg;
  std::string quoted = "\"";
  size_t backslashes = 0;
  for (const char c : arg) {
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    quoted.append(c == '"' ? 2 * backslashes + 1 : backslashes, '\\');
    backslashes = 0;
    quoted += c;
  }
  quoted.append(2 * backslashes, '\\');
  return quoted + "\"";
}

bool SameName(const std::string& entry, const std::string& name) {
  if (entry.size() <= name.size() || entry[name.size()] != '=') return false;
  for (size_t i = 0; i < name.size(); ++i)
    if (std::toupper(static_cast<unsigned char>(entry[i])) !=
        std::toupper(static_cast<unsigned char>(name[i])))
      return false;
  return true;
}

// This process's environment with the changes, as CreateProcess takes it:
// "NAME=value\0" entries and a final "\0". Names ignore case on Windows.
std::string EnvironmentBlock(const std::vector<std::string>& changes) {
  std::vector<std::string> entries;
  char* strings = GetEnvironmentStringsA();
  for (const char* e = strings; *e != '\0'; e += std::strlen(e) + 1)
    entries.emplace_back(e);
  FreeEnvironmentStringsA(strings);
  for (const std::string& change : changes) {
    const std::string name = change.substr(0, change.find('='));
    std::vector<std::string> kept;
    for (const std::string& entry : entries)
      if (!SameName(entry, name)) kept.push_back(entry);
    if (change.find('=') != std::string::npos) kept.push_back(change);
    entries.swap(kept);
  }
  std::string block;
  for (const std::string& entry : entries) block += entry + '\0';
  return block + '\0';
}

}  // namespace

ChildResult RunChild(const std::vector<std::string>& argv,
                     const std::vector<std::string>& env, int timeoutMs) {
  ChildResult result;
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  HANDLE readEnd = nullptr, writeEnd = nullptr;
  if (!CreatePipe(&readEnd, &writeEnd, &inherit, 0)) return result;
  SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);

  std::string commandLine;
  for (const std::string& arg : argv)
    commandLine += (commandLine.empty() ? "" : " ") + Quote(arg);
  std::string environment = EnvironmentBlock(env);
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  startup.hStdOutput = writeEnd;
  startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
  PROCESS_INFORMATION process{};
  bool started =
      CreateProcessA(nullptr, &commandLine[0], nullptr, nullptr, TRUE, 0,
                     &environment[0], nullptr, &startup, &process);
  // Under Wine a child that dies while starting makes CreateProcess fail
  // with ERROR_INTERNAL_ERROR: Wine's own start-up failure (its shared user
  // data's address taken), before any of the child ran. That one cause is
  // tried once more, and said so; every other failure stands.
  if (!started && GetLastError() == ERROR_INTERNAL_ERROR) {
    std::fprintf(stderr,
                 "RunChild: could not start %s: error %ld, as when Wine "
                 "fails to start a process; retry 1 of 1\n",
                 commandLine.c_str(), ERROR_INTERNAL_ERROR);
    started = CreateProcessA(nullptr, &commandLine[0], nullptr, nullptr, TRUE,
                             0, &environment[0], nullptr, &startup, &process);
  }
  CloseHandle(writeEnd);  // the child holds the only write end now
  if (!started) {
    // Said on standard error, beside what Wine said of it.
    std::fprintf(stderr, "RunChild: could not start %s: error %lu\n",
                 commandLine.c_str(), GetLastError());
    CloseHandle(readEnd);
    return result;
  }

  std::thread reader([&] {
    char buffer[4096];
    DWORD got = 0;
    while (ReadFile(readEnd, buffer, sizeof buffer, &got, nullptr) && got > 0)
      result.out.append(buffer, got);
  });
  if (WaitForSingleObject(process.hProcess, static_cast<DWORD>(timeoutMs)) !=
      WAIT_OBJECT_0) {
    result.timedOut = true;
    TerminateProcess(process.hProcess, 1);
    WaitForSingleObject(process.hProcess, INFINITE);
  }
  reader.join();
  DWORD code = 0;
  GetExitCodeProcess(process.hProcess, &code);
  result.exited = !result.timedOut;
  result.status = static_cast<int>(code);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  CloseHandle(readEnd);
  return result;
}

// Wine starts Windows children itself: no emulator in front of them.
std::vector<std::string> Built(std::vector<std::string> argv) { return argv; }

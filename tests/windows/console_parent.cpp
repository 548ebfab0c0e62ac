// A console program that starts the program from a console of its own as
// Command Prompt starts a GUI program (no standard handles passed on, no
// console given), and writes what it saw to its own standard output for
// the test on the host: whether the program joined the console while it
// ran, and then the console's text.
// Usage: console_parent PROGRAM [NAME=VALUE...]   (variables for the child)
#include <windows.h>

#include <string>

namespace {

void Write(HANDLE to, const std::string& text) {
  DWORD written = 0;
  WriteFile(to, text.data(), static_cast<DWORD>(text.size()), &written,
            nullptr);
}

// The console's rows up to the cursor, each without its trailing blanks.
std::string ConsoleText() {
  const HANDLE screen = CreateFileA("CONOUT$", GENERIC_READ | GENERIC_WRITE,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                    OPEN_EXISTING, 0, nullptr);
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (!GetConsoleScreenBufferInfo(screen, &info)) return "(no console)\n";
  std::string text;
  for (SHORT row = 0; row <= info.dwCursorPosition.Y; ++row) {
    std::string line(info.dwSize.X, ' ');
    DWORD read = 0;
    ReadConsoleOutputCharacterA(screen, &line[0], info.dwSize.X, COORD{0, row},
                                &read);
    line.resize(line.find_last_not_of(' ') + 1);
    if (!line.empty()) text += line + "\n";
  }
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  const HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
  // A console of its own, new and empty, whatever this one was started in.
  FreeConsole();
  if (!AllocConsole()) {
    Write(out, "AllocConsole failed\n");
    return 1;
  }
  for (int i = 2; i < argc; ++i) {
    const std::string setting = argv[i];
    const size_t eq = setting.find('=');
    SetEnvironmentVariableA(setting.substr(0, eq).c_str(),
                            setting.substr(eq + 1).c_str());
  }
  std::string command = std::string("\"") + argv[1] + "\"";
  // As Windows starts a GUI program from a console: no standard handles
  // and no console of its own. (Wine would otherwise hand it this one's.)
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  PROCESS_INFORMATION child = {};
  if (!CreateProcessA(nullptr, &command[0], nullptr, nullptr, FALSE,
                      DETACHED_PROCESS, nullptr, nullptr, &startup, &child)) {
    Write(out, "CreateProcess failed\n");
    return 1;
  }
  // Joined: the console counts two processes, this one and the child.
  bool joined = false;
  for (int waited = 0; !joined && waited < 45000; waited += 10) {
    DWORD processes[4];
    joined = GetConsoleProcessList(processes, 4) >= 2;
    if (!joined) Sleep(10);
  }
  Write(out, joined ? "joined the console\n" : "did not join the console\n");
  TerminateProcess(child.hProcess, 0);
  WaitForSingleObject(child.hProcess, 60000);
  Write(out, ConsoleText());
  return 0;
}

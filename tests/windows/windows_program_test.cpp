// The Windows program under Wine, in an Xvfb of the test's own: its window,
// its picture, the close request, and the error line of a failed start; and
// the installer, which puts it where Windows programs live and takes it away.
// gtest before Xlib: Xlib's macros (None, Bool) break gtest's headers.
#include <gtest/gtest.h>

#include <ftw.h>
#include <strings.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/app_window.h"
#include "support/child_process.h"
#include "support/picture.h"
#include "support/x_server.h"

namespace {

using Clock = std::chrono::steady_clock;

// Wine's first start of a program in a prefix is slow on a loaded machine.
constexpr int kWindowMs = 120000;
constexpr int kPictureMs = 60000;
constexpr int kExitMs = 60000;

std::vector<std::string> Program() { return {PROGRAM_RUNNER, TESSALOOM_EXE}; }

// The program's window shows the field; a close request ends it with 0.
void ExpectWindowShowsTheFieldAndCloses(
    const std::vector<std::string>& program) {
  XServer x;
  ASSERT_NE(x.display(), nullptr) << "Xvfb did not start";
  ChildProcess app(program, {"DISPLAY=" + x.name()});
  // Wine names the window's owner by the Unix process it runs in.
  AppWindow window(x.display(), "Tessaloom", app.pid());
  ASSERT_TRUE(window.Find(kWindowMs)) << "no window titled Tessaloom";
  int width = 0, height = 0;
  ASSERT_TRUE(window.Size(&width, &height));
  EXPECT_EQ(width, 400);
  EXPECT_EQ(height, 400);

  // The field drawn, whatever its layout: a start second gives another
  // layout under Windows' rand() than under glibc's, and half of them die
  // out. The exact picture is checked on Linux.
  Picture picture;
  const auto deadline = Clock::now() + std::chrono::milliseconds(kPictureMs);
  while (!picture.Drawn() && Clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    picture = Summarise(window.Capture(400, 400));
  }
  EXPECT_EQ(picture.pixels, 400 * 400);
  EXPECT_TRUE(picture.Drawn());
  EXPECT_EQ(picture.green, 0);

  EXPECT_TRUE(app.Running());
  EXPECT_TRUE(window.RequestClose());
  const ChildResult result = app.Wait(kExitMs);
  EXPECT_FALSE(result.timedOut);
  EXPECT_TRUE(result.exited);
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out, "");
}

TEST(WindowsProgram, ShowsTheFieldAndEndsOnACloseRequest) {
  ExpectWindowShowsTheFieldAndCloses(Program());
}

TEST(WindowsProgram, UnknownVideoDriverPrintsTheErrorLineAndExits1) {
  // Standard output in text mode: the line ends as Windows ends lines.
  const ChildResult result =
      RunChild(Program(), {"SDL_VIDEODRIVER=no-such-driver"}, kExitMs);
  EXPECT_TRUE(result.exited);
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.out,
            "Error in CSDL::Init : no-such-driver not available\r\n");
}

// Started from a console with nothing redirected, as from Command Prompt:
// the program joins that console (and writes its error line there). Wine
// shows the joining only: its C runtime will not reopen a standard output
// that began with no handle, so the line itself is lost under Wine, which
// leaves writing it to real Windows unproven here.
TEST(WindowsProgram, StartedFromAConsoleJoinsIt) {
  const ChildResult result =
      RunChild({PROGRAM_RUNNER, CONSOLE_PARENT, TESSALOOM_EXE,
                "SDL_VIDEODRIVER=dummy", "SDL_RENDER_DRIVER=software"},
               {}, kWindowMs);
  EXPECT_TRUE(result.exited);
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out, "joined the console\n");
}

// The installer, silent both ways, in the test run's Wine prefix: the
// program under Program Files, a Start-menu shortcut, an entry in the list
// of programs to remove; the installed program runs; the uninstaller takes
// all of it away again.
class WindowsInstaller : public testing::Test {
 protected:
  void SetUp() override {
    const char* prefix = std::getenv("WINEPREFIX");
    if (prefix == nullptr)
      GTEST_SKIP() << "no WINEPREFIX (run under with-wine)";
    prefix_ = prefix;
  }

  std::string Path(const std::string& inPrefix) const {
    return prefix_ + "/" + inPrefix;
  }
  std::string InstallDir() const {
    return Path("drive_c/Program Files/Tessaloom");
  }
  std::string Shortcut() const {
    return Path(
        "drive_c/ProgramData/Microsoft/Windows/Start "
        "Menu/Programs/Tessaloom/Tessaloom.lnk");
  }
  // A registry key as reg.exe shows it; empty when there is none.
  std::string Key(const std::string& key) const {
    const ChildResult r =
        RunChild({PROGRAM_RUNNER, "reg", "query", "HKLM\\Software\\" + key}, {},
                 kExitMs);
    return r.exited && r.status == 0 ? r.out : "";
  }
  std::string UninstallEntry() const {
    return Key("Microsoft\\Windows\\CurrentVersion\\Uninstall\\Tessaloom");
  }

  // The uninstaller, silent; nothing of the program is left afterwards.
  void UninstallAndExpectNothingLeft() const;

  std::string prefix_;
};

bool Exists(const std::string& path) { return access(path.c_str(), F_OK) == 0; }

std::string Contents(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// Every tessaloom.exe on the prefix's drive C, whatever its folder.
int CountPrograms(const std::string& drive) {
  static int count;
  count = 0;
  nftw(
      drive.c_str(),
      [](const char* path, const struct stat*, int type, struct FTW* at) {
        count +=
            type == FTW_F && strcasecmp(path + at->base, "tessaloom.exe") == 0;
        return 0;
      },
      32, FTW_PHYS);
  return count;
}

void WindowsInstaller::UninstallAndExpectNothingLeft() const {
  const ChildResult uninstall = RunChild(
      {PROGRAM_RUNNER, InstallDir() + "/Uninstall.exe", "/S"}, {}, kWindowMs);
  EXPECT_TRUE(uninstall.exited);
  EXPECT_EQ(uninstall.status, 0);
  // The uninstaller runs a copy of itself from the temporary folder, so as
  // to delete its own file, and returns at once.
  const auto deadline = Clock::now() + std::chrono::milliseconds(kExitMs);
  while (Exists(InstallDir()) && Clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_FALSE(Exists(InstallDir()));
  EXPECT_EQ(CountPrograms(Path("drive_c")), 0);
  EXPECT_FALSE(Exists(Shortcut()));
  EXPECT_FALSE(Exists(Shortcut().substr(0, Shortcut().rfind('/'))));
  EXPECT_EQ(UninstallEntry(), "");
  EXPECT_EQ(Key("The Tessaloom developers"), "");
}

TEST_F(WindowsInstaller, InstallsStartsAndUninstallsSilently) {
  const ChildResult install =
      RunChild({PROGRAM_RUNNER, INSTALLER, "/S"}, {}, kWindowMs);
  ASSERT_TRUE(install.exited);
  ASSERT_EQ(install.status, 0);
  for (const char* file :
       {"tessaloom.exe", "SDL2.dll", "Uninstall.exe", "LICENSE.txt",
        "LICENSE-SDL2.txt", "LICENSE-mingw-w64.txt"})
    EXPECT_TRUE(Exists(InstallDir() + "/" + file)) << file;
  EXPECT_TRUE(Exists(Shortcut()));
  EXPECT_NE(Key("The Tessaloom developers\\Tessaloom"), "");
  const std::string entry = UninstallEntry();
  for (const std::string value :
       {"DisplayName    REG_SZ    Tessaloom",
        "DisplayVersion    REG_SZ    " VERSION,
        "Publisher    REG_SZ    The Tessaloom developers",
        "DisplayIcon    REG_SZ    C:\\Program Files\\Tessaloom\\tessaloom.exe",
        "UninstallString    REG_SZ    \"C:\\Program "
        "Files\\Tessaloom\\Uninstall.exe\""})
    EXPECT_NE(entry.find(value), std::string::npos) << value << " not in\n"
                                                    << entry;

  ExpectWindowShowsTheFieldAndCloses(
      {PROGRAM_RUNNER, InstallDir() + "/tessaloom.exe"});
  UninstallAndExpectNothingLeft();
}

// The installer run over the earlier release's, silently, as an update
// reaches users: one installation and one entry in the list of programs,
// at this version, holding this build's files; one tessaloom.exe on the
// drive; and the uninstaller then leaves nothing. The earlier
// installer is named by EARLIER_INSTALLER (scripts/proofs/upgrade-check
// rebuilds it from its commit); skipped without it.
TEST_F(WindowsInstaller, ReplacesTheEarlierReleaseInPlace) {
  const char* earlier = std::getenv("EARLIER_INSTALLER");
  if (earlier == nullptr)
    GTEST_SKIP()
        << "no EARLIER_INSTALLER (run by scripts/proofs/upgrade-check)";
  const ChildResult first =
      RunChild({PROGRAM_RUNNER, earlier, "/S"}, {}, kWindowMs);
  ASSERT_TRUE(first.exited && first.status == 0);
  const std::string before = UninstallEntry();
  ASSERT_EQ(before.find("DisplayVersion    REG_SZ    " VERSION),
            std::string::npos)
      << "the earlier release is this one:\n"
      << before;

  const ChildResult upgrade =
      RunChild({PROGRAM_RUNNER, INSTALLER, "/S"}, {}, kWindowMs);
  ASSERT_TRUE(upgrade.exited);
  ASSERT_EQ(upgrade.status, 0);
  // One entry of Tessaloom's in the list of programs, at this version:
  // every entry's display name looked at (Wine's reg has no search).
  const std::string programs =
      "HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall";
  const ChildResult list =
      RunChild({PROGRAM_RUNNER, "reg", "query", programs}, {}, kExitMs);
  ASSERT_TRUE(list.exited && list.status == 0) << list.out;
  int entries = 0;
  std::string names;
  std::istringstream keys(list.out);
  for (std::string key; std::getline(keys, key);) {
    if (!key.empty() && key.back() == '\r') key.pop_back();
    if (key.rfind("HKEY_LOCAL_MACHINE\\", 0) != 0 ||
        key.find("\\Uninstall\\") == std::string::npos)
      continue;  // not one program's key
    // Asked again if reg itself fails, as it once did under a busy Wine.
    ChildResult name;
    for (int attempt = 0; attempt < 3; ++attempt) {
      name =
          RunChild({PROGRAM_RUNNER, "reg", "query", key, "/v", "DisplayName"},
                   {}, kExitMs);
      if (name.exited && name.status == 0) break;
    }
    entries += name.out.find("REG_SZ    Tessaloom") != std::string::npos;
    names += key + ": status " + std::to_string(name.status) + "\n" + name.out;
  }
  EXPECT_EQ(entries, 1) << list.out << names;
  EXPECT_NE(UninstallEntry().find("DisplayVersion    REG_SZ    " VERSION),
            std::string::npos)
      << UninstallEntry();
  // The files are this build's, as CPack staged them for the installer.
  for (const char* file :
       {"tessaloom.exe", "SDL2.dll", "LICENSE.txt", "LICENSE-SDL2.txt",
        "LICENSE-mingw-w64.txt", "README.txt"})
    EXPECT_TRUE(Exists(InstallDir() + "/" + file) &&
                Contents(InstallDir() + "/" + file) ==
                    Contents(std::string(STAGED) + "/" + file))
        << file << " is not this build's";
  EXPECT_EQ(CountPrograms(Path("drive_c")), 1);
  EXPECT_TRUE(Exists(Shortcut()));
  ExpectWindowShowsTheFieldAndCloses(
      {PROGRAM_RUNNER, InstallDir() + "/tessaloom.exe"});
  UninstallAndExpectNothingLeft();
}

}  // namespace

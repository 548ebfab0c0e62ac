// The installed package, started the way the desktop starts it: the Exec
// line of its desktop entry, looked up on PATH, in an X server of the
// test's own. Run by scripts/proofs/distro-check after installing the package.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "support/app_window.h"
#include "support/child_process.h"
#include "support/clean_exit.h"
#include "support/x_server.h"

namespace {

const std::string kDesktopFile =
    "/usr/share/applications/" TESSALOOM_APP_ID ".desktop";

std::map<std::string, std::string> ReadDesktopEntry(const std::string& path) {
  std::map<std::string, std::string> keys;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) {
    const size_t eq = line.find('=');
    if (eq != std::string::npos) keys[line.substr(0, eq)] = line.substr(eq + 1);
  }
  return keys;
}

TEST(InstalledPackage, StartsFromItsDesktopEntryAndClosesCleanly) {
  auto entry = ReadDesktopEntry(kDesktopFile);
  ASSERT_FALSE(entry["Exec"].empty()) << "no Exec line in " << kDesktopFile;
  std::istringstream words(entry["Exec"]);
  std::string command;
  words >> command;
  const std::string program = FindOnPath(command);
  ASSERT_FALSE(program.empty()) << command << " is not on PATH";

  XServer x;
  ASSERT_NE(x.display(), nullptr) << "Xvfb did not start";
  ChildProcess app({program}, {"DISPLAY=" + x.name()});
  AppWindow window(x.display(), "Tessaloom", app.pid());
  ASSERT_TRUE(window.Find(60000)) << "no window titled Tessaloom";
  int width = 0, height = 0;
  ASSERT_TRUE(window.Size(&width, &height));
  EXPECT_EQ(width, 400);
  EXPECT_EQ(height, 400);
  // Docks match the window to the entry by this.
  EXPECT_EQ(window.Class(), entry["StartupWMClass"]);

  EXPECT_TRUE(window.RequestClose());
  ExpectCleanExit(app.Wait(30000));
}

}  // namespace

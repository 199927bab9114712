// Entry point of the game: the window or, with --headless, the headless runner.
#include <iostream>
#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "app/DesktopApp.h"
#include "app/HeadlessRunner.h"
#include "app/StartupTimes.h"

int main(int argc, char** argv) {
  // Everything before this stamp is the loader's: shared libraries and static constructors.
  app::StartupTimes::markProgramEntered();
  std::vector<std::string> args(argv + 1, argv + argc);
  app::ParseResult parsed = app::parseCommandLine(args);
  if (!parsed.error.empty()) {
    std::cerr << "getaway: " << parsed.error << '\n' << app::usageText();
    return 2;
  }
  if (parsed.options.help) {
    std::cout << app::usageText();
    return 0;
  }
  if (parsed.options.headless)
    return app::runHeadless(parsed.options, std::cout, std::cerr, app::AfterRuns::ExitProcess);
  return app::runDesktop(parsed.options, std::cerr);
}

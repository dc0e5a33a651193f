// The demo workplace: `marvesta-demo [--text] [--verbose] [--screenshot FILE.png] [database]`.
// Where a display is present it opens the workplace window; `--text` (and any run without a
// display) prints the engine's run instead; `--screenshot` renders the window offscreen into a
// PNG, no display needed. The database is a file, or `host:/path` on a server; without one it is
// kept beside the executable. A server's login comes from the ISC_USER / ISC_PASSWORD
// environment, never from the command line.

#include <QApplication>
#include <QWidget>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string_view>

#include "demo/uDemoWindow.h"
#include "demo/uDemoWorkplace.h"
#include "platform/zelmar5/db/uFbConnection.h"
#include "platform/controls/uQtDialogService.h"

namespace {

bool DisplayPresent() { return std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY"); }

// The window on the display, or rendered into `screenshot` offscreen; the process's exit code.
// On the display the engine's questions reach the user in message boxes.
int RunWindow(mv::TDemoOptions options, const std::string& screenshot, int argc, char** argv) {
  if (!screenshot.empty()) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  if (screenshot.empty()) options.dialogs = mv::MakeCom<mv::TQtDialogService>();
  mv::TDemoSession session = mv::OpenDemoWorkplace(options);
  int code = 0;
  {
    mv::TDemoWindow window(*session.manager, session.project->GetCurrentLogin(), options.database);
    if (screenshot.empty()) {
      window.Window().show();
      code = application.exec();
    } else if (window.SaveScreenshot(QString::fromStdString(screenshot))) {
      std::cout << "Окно рабочего места сохранено: " << screenshot << " (1280×800)\n";
    } else {
      std::cerr << "Ошибка: не удалось записать " << screenshot << "\n";
      code = 1;
    }
  }
  session.manager->ReleaseUser();
  return code;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    mv::TDemoOptions options;
    bool text = false;
    std::string screenshot;
    for (int i = 1; i < argc; ++i) {
      const std::string_view argument = argv[i];
      if (argument == "--verbose" || argument == "-v")
        options.verbose = true;
      else if (argument == "--text")
        text = true;
      else if (argument == "--screenshot" && i + 1 < argc)
        screenshot = std::filesystem::absolute(argv[++i]).string();
      else
        options.database = mv::IsServerDatabase(argument) ? std::string(argument)
                                                          : std::filesystem::absolute(argument).string();
    }
    if (options.database.empty())
      options.database =
          (std::filesystem::canonical("/proc/self/exe").parent_path() / "demo-data" / "budget.fdb").string();
    // The product's start-up runs as the session opens: with the window's QApplication it
    // installs the screens too.
    if (!screenshot.empty() || (!text && DisplayPresent())) return RunWindow(options, screenshot, argc, argv);
    mv::RunDemoWorkplace(options, std::cout);
    return 0;
  } catch (const std::exception& e) {
    std::cerr << "Ошибка: " << e.what() << "\n";
    return 1;
  }
}

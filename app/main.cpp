// q7UpdateModulo MODULE [COMPANY [LOG]]: the first-run wizard of one module.
// The other forms of the command line are in app/CommandLine.h. This program
// links no widget library: what runs without a window runs here
// (app/WithoutWindow.h), and the window is the program q7UpdateModuloVentana
// beside this one (app/WindowMain.cpp), which takes this process's place
// with the same arguments.
#include "app/CommandLine.h"
#include "app/WithoutWindow.h"
#include "controls/ProgramEnd.h"
#include "store/FileSystem.h"

#include <QString>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <string>

#include <unistd.h>

namespace {

// The window's program: beside this one, as the build and the installation
// lay them out.
std::string WindowProgram() {
  std::string self(PATH_MAX, '\0');
  const ssize_t n = ::readlink("/proc/self/exe", self.data(), self.size() - 1);
  self.resize(n > 0 ? std::size_t(n) : 0);
  const std::size_t slash = self.rfind('/');
  return (slash == std::string::npos ? std::string(".") : self.substr(0, slash)) + "/q7UpdateModuloVentana";
}

}  // namespace

int main(int argc, char *argv[]) {
  // The whole command line is read before anything else: a wrong one ends
  // here, with nothing read or written.
  const q7::CommandLineRequest request = q7::ReadCommandLine(q7::ArgumentList(argc, argv));
  if (request.action != q7::CommandLineRequest::Action::Window) return q7::RunWithoutWindow(request, argv[0]);
  const std::string window = WindowProgram();
  ::execv(window.c_str(), argv);
  const int error = errno;
  std::fprintf(stderr, "%s\n",
               QStringLiteral("q7UpdateModulo: no se pudo abrir la ventana (%1: %2).")
                   .arg(QString::fromLocal8Bit(window.c_str()), q7::NativeErrorText(error))
                   .toLocal8Bit()
                   .constData());
  return q7::ExitFailed;
}

// Runs one description-file operation in a given directory the way the
// program does, with the program's way of stopping on a run-time error:
// the report line on standard output and the DOS number as exit code.
//
//   description_driver [--as-nobody] [--file-size-limit N] DIR load
//   description_driver [--as-nobody] [--file-size-limit N] DIR pass
//   description_driver [--as-nobody] [--file-size-limit N] DIR write diz|sdi|both|neither LINE...
//
// load prints the ten lines, one "N:text" line each; pass loads, prints
// them and writes FILE_ID.DIZ with them, as a pass of the program does. --as-nobody drops to
// user and group 65534 when started as the superuser, so that permission
// checks apply. --file-size-limit caps the size of files written (a full disk).

#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "description/description_files.h"
#include "platform/os/runtime_error.h"

namespace {

int Usage() {
  std::fputs("usage: description_driver [--as-nobody] [--file-size-limit N] DIR load|write ...\n", stderr);
  return 64;
}

}  // namespace

int main(int argc, char** argv) {
  int i = 1;
  bool as_nobody = false;
  long size_limit = -1;
  for (; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--as-nobody") {
      as_nobody = true;
    } else if (arg == "--file-size-limit" && i + 1 < argc) {
      size_limit = std::atol(argv[++i]);
    } else {
      break;
    }
  }
  if (argc - i < 2) return Usage();
  const std::string_view dir = argv[i];
  const std::string_view command = argv[i + 1];

  if (as_nobody && ::geteuid() == 0) {
    if (::setgid(65534) != 0 || ::setuid(65534) != 0) {
      std::perror("dropping privileges");
      return 70;
    }
  }
  if (size_limit >= 0) {
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{static_cast<rlim_t>(size_limit), static_cast<rlim_t>(size_limit)};
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) {
      std::perror("setrlimit");
      return 70;
    }
  }
  if (::chdir(std::string(dir).c_str()) != 0) {
    std::perror("chdir");
    return 70;
  }

  tavro::ProgramState state;
  try {
    if (command == "load" || command == "pass") {
      tavro::LoadDescriptionFile(state);
      for (int line = 0; line < tavro::kDescriptionLineCount; ++line) {
        std::printf("%d:%s\n", line + 1, state.DescriptionLines[static_cast<std::size_t>(line)].str().c_str());
      }
      if (command == "pass") tavro::WriteDescriptionFiles(state);
    } else if (command == "write" && argc - i >= 3) {
      const std::string_view formats = argv[i + 2];
      state.ProcessOptions.UseDizFormat = (formats == "diz" || formats == "both") ? 1 : 0;
      state.ProcessOptions.UseSdiFormat = (formats == "sdi" || formats == "both") ? 1 : 0;
      for (int k = i + 3, line = 0; k < argc && line < tavro::kDescriptionLineCount; ++k, ++line) {
        state.DescriptionLines[static_cast<std::size_t>(line)].Assign(argv[k]);
      }
      tavro::WriteDescriptionFiles(state);
    } else {
      return Usage();
    }
  } catch (const tavro::platform::RuntimeError& error) {
    std::fflush(stdout);
    std::printf("%s\n", error.Message().c_str());
    return error.Number();
  }
  return 0;
}

// Performs one archive update, so that tests can run it in a process of its
// own (to kill it at any moment, or to limit its file size).
//
//   zip_update_tool ARCHIVE [--lock-wait MS] [--put NAME SOURCE]... [--comment FILE]
//
// Prints the report, one line per entry, or the error message; a removed
// leftover temporary file is reported either way ("removed NAME"). Exits 0
// on success, 1 on a refused or failed update, 2 on a usage error.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "archive/zip/zip_update.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s ARCHIVE [--put NAME SOURCE]... [--comment FILE]\n", argv[0]);
    return 2;
  }
  tavro::zip::ZipUpdate update(argv[1]);
  int first = 2;
  if (argc > 3 && std::string(argv[2]) == "--lock-wait") {
    update.SetLockWait(std::chrono::milliseconds(std::atol(argv[3])));
    first = 4;
  }
  tavro::zip::Status status = update.Open();
  for (int i = first; status && i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--put" && i + 2 < argc) {
      status = update.PutFile(argv[i + 1], argv[i + 2]);
      i += 2;
    } else if (arg == "--comment" && i + 1 < argc) {
      std::ifstream in(argv[i + 1], std::ios::binary);
      if (!in) {
        std::fprintf(stderr, "cannot read %s\n", argv[i + 1]);
        return 2;
      }
      status = update.SetComment(std::string(std::istreambuf_iterator<char>(in), {}));
      i += 1;
    } else {
      std::fprintf(stderr, "unknown argument %s\n", arg.c_str());
      return 2;
    }
  }
  tavro::zip::CommitReport report;
  if (status) status = update.Commit(&report);
  for (const std::string& name : report.removed_leftovers) std::printf("removed %s\n", name.c_str());
  if (!status) {
    std::printf("%s\n", status.message().c_str());
    return 1;
  }
  if (report.created) std::printf("created %s\n", argv[1]);
  for (const auto& [name, action] : report.entries) {
    std::printf("%s %s\n", action == tavro::zip::EntryAction::kAdded ? "adding" : "replacing", name.c_str());
  }
  if (report.comment_set) std::printf("comment set\n");
  for (const std::string& note : report.notes) std::printf("%s\n", note.c_str());
  return 0;
}

#pragma once
// Finding the archive a name means, as the batch mode and the file dialog's
// typed names take it: ".zip" added to a name without an extension, and,
// where no entry of that exact name exists, the one entry of its directory
// whose name matches it in another letter case (`game` or `game.zip` finds
// `GAME.ZIP`). Names are case-sensitive on POSIX, but archives made for DOS
// boards are usually named in capitals.

#include <string>
#include <string_view>
#include <vector>

#include "state/status.h"

namespace tavro {

struct ArchiveLookup {
  std::string path;         // the archive's path: the name found, or the name with its extension
  bool exists = false;      // `path` names an existing entry
  bool other_case = false;  // found by a match in another letter case
  // `path` is a symbolic link (or a chain of them) to this name, where
  // nothing exists: an update would create the archive there. Empty
  // otherwise.
  std::string missing_link_target;
};

// Fails, naming the candidates, when two or more entries match in another
// letter case and none exactly, and with the system's reason when a link
// of that name cannot be followed (a loop).
Result<ArchiveLookup> LookUpArchive(std::string_view name);

}  // namespace tavro

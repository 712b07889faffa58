#pragma once
// Helpers for the file dialog's tests: the scratch directories of
// support/scratch_directory.h, and a scripted console with a toolkit that
// keeps a copy of the screen as it stood before each event was read.

#include <string>
#include <vector>

#include "support/scratch_directory.h"
#include "support/scripted_console.h"
#include "ui/toolkit.h"

namespace tavro::testing {

struct DialogConsole {
  platform::ScriptedConsole console;
  ui::Toolkit toolkit{console};
  // The screen as it stood before each event was read: frames[k] before event k.
  std::vector<platform::Grid> frames;

  DialogConsole() {
    console.on_read = [this](const platform::ScriptedConsole& c) { frames.push_back(c.Screen()); };
  }
  const platform::Cell& CellBefore(std::size_t event, int column, int row) const {
    return frames.at(event).at(column, row);
  }
  std::string TextBefore(std::size_t event, int column, int row, int length) const {
    std::string text;
    for (int i = 0; i < length; ++i) text.push_back(static_cast<char>(frames.at(event).at(column + i, row).character));
    return text;
  }
};

}  // namespace tavro::testing

// A tiny program on the terminal console for the real-terminal tests: it
// shows a known grid and writes every input event to a log file, one line
// each. Some keys ask for the console's other services:
//   q  end normally            h  hand the terminal over and take it back
//   f  the final screen        x  end through an exception nobody catches
//   c  underline cursor at (10, 3)   o  cursor off
//   b  the beep                 t  a 20 ms click    T  a 100 ms tone
//      (the three log how long they took)
//   F  the final screen, then the beep (as the farewell screen does)
//   n  hand over and write a name with control characters in it, wait for a key
//   w  hand over and run the program named by PROBE_CHILD; when it fails,
//      wait for a key while still handed over
//   r  open and read the file named by PROBE_FIFO (a FIFO blocks until a writer comes)
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>

#include "platform/os/process.h"
#include "platform/terminal/terminal_console.h"

namespace {

using tavro::platform::Cell;
using tavro::platform::CursorShape;
using tavro::platform::EventKind;
using tavro::platform::Grid;
using tavro::platform::InputEvent;
using tavro::platform::TerminalConsole;

FILE* g_log = nullptr;

void Log(const std::string& line) {
  std::fprintf(g_log, "%s\n", line.c_str());
  std::fflush(g_log);
}

void Put(Grid& grid, int column, int row, const std::string& bytes, std::uint8_t attribute) {
  for (char c : bytes) grid.at(column++, row) = Cell{static_cast<std::uint8_t>(c), attribute};
}

// The known grid: dark shade in white on black everywhere; a title on row 1
// with an accented letter, a smiley and an arrow; a single-line frame
// (10,5)-(30,8) in yellow on blue; a double-line corner at (40,5); a
// marker in the bottom-right cell.
Grid ProbeGrid() {
  Grid grid;
  grid.Fill(Cell{0xB2, 0x0F});
  Put(grid, 1, 1, "PROBE \x82\x01\x18 grey", 0x1F);
  for (int column = 10; column <= 30; ++column) {
    for (int row = 5; row <= 8; ++row) grid.at(column, row) = Cell{' ', 0x1E};
    grid.at(column, 5).character = 0xC4;
    grid.at(column, 8).character = 0xC4;
  }
  for (int row = 5; row <= 8; ++row) {
    grid.at(10, row).character = 0xB3;
    grid.at(30, row).character = 0xB3;
  }
  grid.at(10, 5).character = 0xDA;
  grid.at(30, 5).character = 0xBF;
  grid.at(10, 8).character = 0xC0;
  grid.at(30, 8).character = 0xD9;
  Put(grid, 12, 6, "Inside", 0x1E);
  Put(grid, 40, 5, "\xC9\xCD\xBB", 0x70);
  Put(grid, 1, 2, "plain", 0x07);
  grid.at(80, 25) = Cell{'Z', 0x4E};
  return grid;
}

std::string Describe(const InputEvent& event) {
  switch (event.kind) {
    case EventKind::kKey: return "key " + std::to_string(event.key);
    case EventKind::kMousePress: return "press " + std::to_string(event.column) + " " + std::to_string(event.row);
    case EventKind::kMouseDrag: return "drag " + std::to_string(event.column) + " " + std::to_string(event.row);
    case EventKind::kMouseRelease: return "release " + std::to_string(event.column) + " " + std::to_string(event.row);
    case EventKind::kWheelUp: return "wheel up " + std::to_string(event.column) + " " + std::to_string(event.row);
    case EventKind::kWheelDown: return "wheel down " + std::to_string(event.column) + " " + std::to_string(event.row);
    case EventKind::kPaste: {
      std::string hex;
      for (const char c : event.text) {
        static constexpr char kDigits[] = "0123456789abcdef";
        const auto byte = static_cast<unsigned char>(c);
        hex += kDigits[byte >> 4];
        hex += kDigits[byte & 15];
      }
      return "paste " + hex;
    }
  }
  return "?";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: terminal_probe LOG\n");
    return 64;
  }
  g_log = std::fopen(argv[1], "a");
  if (g_log == nullptr) return 65;
  auto opened = TerminalConsole::Open();
  if (!opened) {
    const std::string& error = opened.status().message();
    std::fprintf(stderr, "terminal_probe: %s\n", error.c_str());
    Log("open failed: " + error);
    return 2;
  }
  std::unique_ptr<TerminalConsole> console = std::move(opened.value());
  const Grid grid = ProbeGrid();
  console->SetCursor(CursorShape::kOff, 1, 1);
  console->Present(grid);
  Log("ready " + std::to_string(::getpid()) + " mouse " + (console->MousePresent() ? "yes" : "no"));
  for (;;) {
    const InputEvent event = console->ReadEvent();
    Log(Describe(event));
    if (event.kind != EventKind::kKey) continue;
    switch (event.key) {
      case 'q': return 0;
      case 'h': {
        const int result = console->HandOver(true, [&console] {
          std::fputs("child ran\n", stdout);
          std::fflush(stdout);
          console->WaitForKeyHandedOver("press a key");
          return 7;
        });
        Log("handed back " + std::to_string(result));
        break;
      }
      case 'f':
        console->ShowFinalScreen(grid, 10, 12);
        Log("final");
        return 0;
      case 'F':
        console->ShowFinalScreen(grid, 10, 12);
        console->Beep();
        Log("final and beep");
        return 0;
      case 'n': {
        console->HandOver(true, [&console] {
          console->WriteHandedOver(
              "name: \x1b]0;pwn\x07.zip\x1b[2J\x9b"
              "31m\r\n");
          console->WaitForKeyHandedOver("press a key");
          return 0;
        });
        Log("named");
        break;
      }
      case 'r': {
        const char* path = std::getenv("PROBE_FIFO");
        Log("reading");
        const int fd = ::open(path != nullptr ? path : "/nonexistent", O_RDONLY);
        char byte = 0;
        const bool got = fd >= 0 && ::read(fd, &byte, 1) == 1;
        if (fd >= 0) ::close(fd);
        Log(got ? "read" : "read nothing");
        break;
      }
      case 'w': {
        const char* child = std::getenv("PROBE_CHILD");
        const int result = console->HandOver(true, [&console, child] {
          const std::string path = child != nullptr ? child : "/nonexistent";
          const tavro::Result<tavro::platform::ChildOutcome> outcome = tavro::platform::RunProgram(path, {path});
          if (outcome && outcome->Succeeded()) return 0;
          console->WaitForKeyHandedOver("child failed: press a key");
          return 1;
        });
        Log("child " + std::to_string(result));
        break;
      }
      case 'x': throw std::runtime_error("probe: uncaught on purpose");
      case 'c':
        console->SetCursor(CursorShape::kNormal, 10, 3);
        console->Present(grid);
        Log("cursor on");
        break;
      case 'b':
      case 't':
      case 'K':
      case 'T': {
        const std::uint64_t start = console->NowMs();
        if (event.key == 'b') {
          console->Beep();
        } else if (event.key == 't') {
          console->Tone(500, 20);
        } else if (event.key == 'K') {
          console->KeyClick(50, 5);
        } else {
          console->Tone(2000, 100);
        }
        Log("took " + std::to_string(console->NowMs() - start));
        break;
      }
      case 'o':
        console->SetCursor(CursorShape::kOff, 10, 3);
        console->Present(grid);
        Log("cursor off");
        break;
      default: break;
    }
  }
}

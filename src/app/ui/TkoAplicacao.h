// The program's start-up: the guards that run before any window, then the main window and its event loop.
#pragma once

namespace tecoro {

// Refuses a network drive, keeps a single instance (a second start brings the first one's window forward and
// ends), then shows the main window until it closes. Returns the process exit code.
int ExecutarTecoro(int argc, char* argv[]);

} // namespace tecoro

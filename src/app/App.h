#pragma once

namespace Kerfuzz::App {
/// The whole program: parses the command line, runs a subcommand or the game. Returns the exit code.
int Main(int argc, char** argv);
}

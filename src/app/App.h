#pragma once

namespace Engine {
class Scene;
}

namespace Kerfuzz::App {
/// The whole program: parses the command line, runs a subcommand or the game. Returns the exit code.
int Main(int argc, char** argv);
/// --bots N: a scene that brings bots (the characters scene, the sandbox) brings exactly `wanted` of
/// them, copies of its last bot making up a shortfall.
void SizeTheField(Engine::Scene& scene, int wanted);
}

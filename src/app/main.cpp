/*
 * Collects the arguments after the program name and hands them to RunCommandLine with a callback
 * that chooses the headless or the windowed front end; the result becomes the exit code, and an
 * escaping standard exception gives 1.
 */
#include <exception>
#include <iostream>
#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "app/Frontends.h"
#include "app/Options.h"

int main(int argc, char** argv) {
  try {
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) {
      args.emplace_back(argv[i]);
    }
    const auto env = quarrow::CommandLineEnvironment::FromProcess(argc > 0 ? argv[0] : nullptr);
    return quarrow::RunCommandLine(args, env, std::cout, std::cerr, [](const quarrow::Options& options) {
      return options.headless ? quarrow::RunHeadless(options) : quarrow::RunWindow(options);
    });
  } catch (const std::exception& e) {
    std::cerr << "quarrow: " << e.what() << '\n';
    return 1;
  }
}

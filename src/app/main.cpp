#include <exception>
#include <iostream>
#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "app/Options.h"

int main(int argc, char** argv) {
  try {
    const std::vector<std::string> args(argc > 1 ? argv + 1 : argv, argc > 1 ? argv + argc : argv);
    const auto env = quarrow::CommandLineEnvironment::FromProcess(argc > 0 ? argv[0] : nullptr);
    return quarrow::RunCommandLine(
        args, env, std::cout, std::cerr, [](const quarrow::Options& options) {
          return options.headless ? quarrow::RunHeadless(options) : quarrow::RunWindow(options);
        });
  } catch (const std::exception& e) {
    std::cerr << "quarrow: " << e.what() << '\n';
    return 1;
  }
}

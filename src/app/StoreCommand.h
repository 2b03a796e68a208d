#pragma once
// `quarrow store ...`: inspect and repair the key-value store from the shell.
#include <iosfwd>
#include <string>
#include <vector>

namespace quarrow {

class KeyValueStore;

// args: the verb and its arguments, already checked by the command-line parser:
// dump | get KEY | set KEY VALUE | set-int KEY N | delete KEY. Prints results to out and
// one-line complaints to err; returns the exit status (0, or 1 when the key is missing or
// the store refused a write).
int RunStoreCommand(const std::vector<std::string>& args, KeyValueStore& store, std::ostream& out, std::ostream& err);

// Checks the verb and the number of its arguments (and that set-int's value is an integer).
// Returns an empty string when they are fine, else one line describing the problem.
[[nodiscard]] std::string CheckStoreArgs(const std::vector<std::string>& args);

}  // namespace quarrow

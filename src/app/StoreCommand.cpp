/*
 * Checks and runs one store verb, with kVerbs as the table of names and argument counts.
 * CheckStoreArgs validates without touching the store, so it can run before one is opened.
 * RunStoreCommand repeats that check, then reads or writes the store and turns the result into an
 * exit status. Writes share WriteStatus for their failure message.
 */
#include "app/StoreCommand.h"

#include <charconv>
#include <cstdint>
#include <ostream>

#include "platform/KeyValueStore.h"

namespace quarrow {

namespace {

struct Verb {
  const char* name;
  // Counts what follows the verb, not the verb itself.
  std::size_t argCount;
  const char* argNames;
};

// A new verb also needs a branch in RunStoreCommand, whose last step treats whatever is left as
// set-int, and a place in the two messages that list the verbs.
constexpr Verb kVerbs[] = {
    {"dump", 0, ""}, {"get", 1, "KEY"}, {"set", 2, "KEY VALUE"}, {"set-int", 2, "KEY N"}, {"delete", 1, "KEY"},
};

// Exit status of a write: 0, or 1 with the key and the store's reason on err.
int WriteStatus(bool written, const std::string& key, const KeyValueStore& store, std::ostream& err) {
  if (written) {
    return 0;
  }
  err << "quarrow: not saved: " << key << " (" << DescribeFailure(store.LastFailure()) << ": " << store.LastError()
      << ")\n";
  return 1;
}

bool ParseInt64(const std::string& text, std::int64_t& value) {
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, value);
  // The whole text must be the number: "12x" stops early, while "+5", " 5" and values beyond 64
  // bits fail outright.
  return !text.empty() && ec == std::errc() && ptr == end;
}

}  // namespace

std::string CheckStoreArgs(const std::vector<std::string>& args) {
  if (args.empty()) {
    return "store needs a verb: dump, get, set, set-int or delete";
  }
  for (const Verb& verb : kVerbs) {
    if (args[0] != verb.name) {
      continue;
    }
    const std::size_t given = args.size() - 1;
    if (given != verb.argCount) {
      return std::string("store ") + verb.name + " takes " +
             (verb.argCount == 0 ? std::string("no arguments")
                                 : std::to_string(verb.argCount) + " (" + verb.argNames + ")") +
             ", got " + std::to_string(given);
    }
    std::int64_t number = 0;
    // args[2] exists here because the count was checked first.
    if (args[0] == "set-int" && !ParseInt64(args[2], number)) {
      return "invalid value for store set-int: \"" + args[2] + "\" (expected an integer)";
    }
    return "";
  }
  return "unknown store verb: " + args[0] + " (expected dump, get, set, set-int or delete)";
}

int RunStoreCommand(const std::vector<std::string>& args, KeyValueStore& store, std::ostream& out, std::ostream& err) {
  if (std::string problem = CheckStoreArgs(args); !problem.empty()) {
    err << "quarrow: " << problem << '\n';
    // Status 2 marks bad arguments, apart from 1 for a missing key or a refused write.
    return 2;
  }
  const std::string& verb = args[0];
  if (verb == "dump") {
    out << store.DumpJson() << '\n';
    return 0;
  }
  const std::string& key = args[1];
  // Deleting a missing key is reported as an error, not as a success that did nothing.
  if (verb == "get" || verb == "delete") {
    if (!store.HasKey(key)) {
      err << "quarrow: no such key: " << key << '\n';
      return 1;
    }
    if (verb == "get") {
      out << store.GetString(key) << '\n';
      return 0;
    }
    return WriteStatus(store.DeleteKey(key), key, store, err);
  }
  if (verb == "set") {
    return WriteStatus(store.SetString(key, args[2]), key, store, err);
  }
  std::int64_t number = 0;
  (void)ParseInt64(args[2], number);  // checked above
  return WriteStatus(store.SetInt(key, number), key, store, err);
}

}  // namespace quarrow

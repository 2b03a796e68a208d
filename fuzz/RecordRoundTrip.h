#pragma once
// What a reader of stored records must do with any text at all: never crash; refuse it with
// a reason, leaving the record as it was; or accept it and write back a text that reads
// back the same.
#include <cstdio>
#include <cstdlib>
#include <string>

namespace quarrow::fuzz {

[[noreturn]] inline void Fail(const char* target, const char* what, const std::string& detail) {
  std::fprintf(stderr, "%s: %s\n%s\n", target, what, detail.c_str());
  std::abort();
}

// Reads text into a record first filled from `populated` (so that a partial or refused
// read shows in its output). Returns false when the text was refused; when accepted,
// `reread` holds the record read back from what was written and `written` that text.
template <class Record>
bool AcceptedAndReadBack(const char* target, const char* populated, const std::string& text, Record& reread,
                         std::string& written) {
  Record record;
  std::string error;
  if (!record.FromJson(populated, error)) {
    Fail(target, "the populated record does not parse", error);
  }
  const std::string before = record.ToJson();

  error.clear();
  if (!record.FromJson(text, error)) {
    if (error.empty()) {
      Fail(target, "a refused text gives no reason", text);
    }
    if (record.ToJson() != before) {
      Fail(target, "a refused text changed the record", text);
    }
    return false;
  }
  written = record.ToJson();
  error.clear();
  if (!reread.FromJson(written, error)) {
    Fail(target, "a written text does not read back", written + "\n" + error);
  }
  if (reread.ToJson() != written) {
    Fail(target, "a written text reads back different", written + "\n" + reread.ToJson());
  }
  return true;
}

}  // namespace quarrow::fuzz

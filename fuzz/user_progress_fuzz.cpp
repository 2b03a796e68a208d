// Stored progress texts: parsing never crashes, a refused text leaves the record as it was
// and says why, and what is accepted writes back to a text that reads back the same.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "progress/UserProgress.h"

namespace {

constexpr const char* kPopulated =
    R"({"currentGameId":"Corvane","coins":250,"purchasedItems":["Dusk","CorvaneUndo","CorvaneUndo"],)"
    R"("purchaseInProgress":[{"item":"Pastel","value":2}]})";

[[noreturn]] void Fail(const char* what, const std::string& detail) {
  std::fprintf(stderr, "user_progress_fuzz: %s\n%s\n", what, detail.c_str());
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using quarrow::UserProgress;
  const std::string text(reinterpret_cast<const char*>(data), size);

  UserProgress record;
  std::string error;
  if (!record.FromJson(kPopulated, error)) Fail("the populated record does not parse", error);
  const std::string before = record.ToJson();

  error.clear();
  if (!record.FromJson(text, error)) {
    if (error.empty()) Fail("a refused text gives no reason", text);
    if (record.ToJson() != before) Fail("a refused text changed the record", text);
    return 0;
  }

  const std::string written = record.ToJson();
  UserProgress reread;
  error.clear();
  if (!reread.FromJson(written, error)) Fail("a written text does not read back", written + "\n" + error);
  if (reread.ToJson() != written) Fail("a written text reads back different", written + "\n" + reread.ToJson());

  // The queries agree with the lists that were read.
  for (const std::string& item : reread.PurchasedItems()) {
    if (!reread.IsItemPurchased(item) || reread.GetItemsPurchasedCount(item) < 1) {
      Fail("a listed item does not count as purchased", written);
    }
  }
  for (const auto& p : reread.PurchaseInProgress()) {
    (void)reread.GetItemPurchaseProgress(p.item);
  }
  return 0;
}

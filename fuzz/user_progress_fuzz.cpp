// Stored progress texts: parsing never crashes, a refused text leaves the record as it was
// and says why, and what is accepted writes back to a text that reads back the same.
#include <cstddef>
#include <cstdint>
#include <string>

#include "RecordRoundTrip.h"
#include "progress/UserProgress.h"

namespace {

using quarrow::fuzz::Fail;
constexpr const char* kTarget = "user_progress_fuzz";

constexpr const char* kPopulated =
    R"({"currentGameId":"Corvane","coins":250,"purchasedItems":["Dusk","CorvaneUndo","CorvaneUndo"],)"
    R"("purchaseInProgress":[{"item":"Pastel","value":2}]})";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using quarrow::UserProgress;
  const std::string text(reinterpret_cast<const char*>(data), size);

  UserProgress reread;
  std::string written;
  if (!quarrow::fuzz::AcceptedAndReadBack(kTarget, kPopulated, text, reread, written)) {
    return 0;
  }

  // The queries agree with the lists that were read.
  for (const std::string& item : reread.PurchasedItems()) {
    if (!reread.IsItemPurchased(item) || reread.GetItemsPurchasedCount(item) < 1) {
      Fail(kTarget, "a listed item does not count as purchased", written);
    }
  }
  for (const auto& p : reread.PurchaseInProgress()) {
    (void)reread.GetItemPurchaseProgress(p.item);
  }
  return 0;
}

// Stored statistics texts: parsing never crashes, a text that is not kept whole says why,
// and what is kept writes back to a text that reads back the same, with no complaint.
#include <cstddef>
#include <cstdint>
#include <string>

#include "RecordRoundTrip.h"
#include "progress/Statistics.h"

namespace {

using quarrow::fuzz::Fail;
constexpr const char* kTarget = "statistics_fuzz";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using quarrow::Statistics;
  const std::string text(reinterpret_cast<const char*>(data), size);

  Statistics read;
  std::string error;
  if (!read.FromJson(text, error) && error.empty()) {
    Fail(kTarget, "a text not kept whole gives no reason", text);
  }
  const std::string written = read.ToJson();
  Statistics reread;
  error.clear();
  if (!reread.FromJson(written, error)) {
    Fail(kTarget, "what was kept does not read back whole", written + "\n" + error);
  }
  if (reread.ToJson() != written) {
    Fail(kTarget, "what was kept reads back different", written + "\n" + reread.ToJson());
  }
  return 0;
}

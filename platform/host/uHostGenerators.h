#pragma once
// Values of the database's generators, as the host hands them out.

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

#include "platform/com/uVariant.h"
#include "platform/zelmar5/db/uFbConnection.h"
#include "platform/zelmar5/db/uFbStatement.h"
#include "platform/zelmar5/db/uFbTransaction.h"

namespace mv {

// The most values one call draws.
inline constexpr int32_t kMaxGeneratorValues = 1'000'000;

// The generators of one connection. A layer draws one ID per new record, so each generator's two
// statements (reading its value, advancing it) are prepared on first use and kept, not prepared
// again for every record, and they run in one read-only transaction that reads committed data,
// kept open from the first draw: generators stand outside transactions, and such a transaction
// holds back no other's cleanup.
//
// Threads: any; draws on one object are serialised. The connection must outlive the object.
class THostGenerators {
 public:
  explicit THostGenerators(const FbConnection& connection) : connection_(connection) {}

  // Advances `generator` by `count` (1 to kMaxGeneratorValues) and answers the values drawn,
  // ascending, as an array indexed from 0. A generator name cannot be a bound value, so only a
  // plain identifier is taken; anything else raises EIllegalArgumentException, and so does a count
  // that would take the generator past the largest row ID (a 32-bit integer), before it is
  // advanced. A generator the database lacks raises its error. Memory for the values is taken
  // before the generator advances, so a failure to get it loses no values.
  Variant Draw(const std::string& generator, int32_t count);

 private:
  struct TStatements {
    FbStatement current;
    FbStatement advance;
  };
  TStatements& StatementsOf(FbTransaction& transaction, const std::string& generator);
  // The kept transaction, begun when none runs.
  FbTransaction& Reading();

  const FbConnection& connection_;
  std::mutex mutex_;
  std::unique_ptr<FbTransaction> reading_;
  std::unordered_map<std::string, std::unique_ptr<TStatements>> prepared_;
};

}  // namespace mv

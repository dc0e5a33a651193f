#pragma once
// Values of the database's generators, as the host hands them out.

#include <cstdint>
#include <string>

#include "platform/com/uVariant.h"
#include "platform/zelmar5/db/uFbConnection.h"

namespace mv {

// The most values one call draws.
inline constexpr int32_t kMaxGeneratorValues = 1'000'000;

// Advances `generator` by `count` (1 to kMaxGeneratorValues) and answers the values drawn, ascending, as an
// array indexed from 0. A generator name cannot be a bound value, so only a plain identifier is
// taken; anything else raises EIllegalArgumentException, and so does a count that would take the
// generator past the largest row ID (a 32-bit integer), before it is advanced. Memory for the
// values is taken before the generator advances, so a failure to get it loses no values.
Variant DrawGeneratorValues(const FbConnection& connection, const std::string& generator, int32_t count);

}  // namespace mv

#pragma once
// Values of the database's generators, as the host hands them out.

#include <cstdint>
#include <string>

#include "platform/com/uVariant.h"
#include "platform/zelmar5/db/uFbConnection.h"

namespace mv {

// Advances `generator` by `count` (at least 1) and answers the values drawn, ascending, as an
// array indexed from 0. A generator name cannot be a bound value, so only a plain identifier is
// taken; anything else raises EIllegalArgumentException.
Variant DrawGeneratorValues(const FbConnection& connection, const std::string& generator, int32_t count);

}  // namespace mv

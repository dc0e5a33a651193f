#pragma once
// The subqueries through which a statement reads a long list of values ("F in (<it>)"): the "?"
// takes the list as one parameter holding an array of integers (kIntegerListSelect) or of texts of
// at most kTextListWidth characters (kTextListSelect), which the client puts into the table
// IntegerLists or TextLists of the statement's transaction before it runs (uFbIntegerLists.h).
// Kept apart so that what writes such statements (the record conditions) needs nothing of the
// client.

#include <cstddef>

namespace mv {

inline constexpr const char* kIntegerListSelect = "select Val from IntegerLists where ListID = ?";
inline constexpr const char* kTextListSelect = "select Val from TextLists where ListID = ?";
// Characters of the column TextLists.Val (db/schema.sql).
inline constexpr size_t kTextListWidth = 255;

}  // namespace mv

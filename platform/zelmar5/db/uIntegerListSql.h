#pragma once
// The subquery through which a statement reads a long list of integers ("F in (<it>)"): its "?"
// takes the list as one parameter holding an array of integers, which the client puts into the
// table IntegerLists of the statement's transaction before it runs (uFbIntegerLists.h). Kept
// apart so that what writes such statements (the record conditions) needs nothing of the
// client.

namespace mv {

inline constexpr const char* kIntegerListSelect = "select Val from IntegerLists where ListID = ?";

}  // namespace mv

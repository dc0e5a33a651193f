#pragma once
// Long lists of integers a statement filters by ("F in (...)" with tens of thousands of values).
// Written into the statement's text, such a list costs the server time that grows with the
// square of its length; joined from a table through an index it costs time in proportion.
//
// A statement carries such a list as one parameter holding an array of integers, bound to the
// "?" of kIntegerListSelect (uIntegerListSql.h; the record conditions write their long integer
// lists so, platform/orvanta/docconditions/uDocConditions.h). Before the statement runs,
// PutIntegerLists puts the values of every such parameter into the global temporary table
// IntegerLists (db/schema.sql) in the statement's own transaction, under a list number new in
// this process, and binds that number in the parameter's place. The rows go when the
// transaction ends; a caller whose transaction goes on drops them at once with DropIntegerLists.
// The values travel bound, a few hundred a round, never as text.
//
// Errors: EDatabaseError from the server (a database without IntegerLists, for one);
// EDatabaseError for an array item that is not an integer.

#include <cstdint>
#include <vector>

#include "platform/com/uVariant.h"
#include "platform/zelmar5/db/uFbTransaction.h"
#include "platform/zelmar5/db/uIntegerListSql.h"

namespace mv {

// Fills the lists of `params` (array parameters) and puts their list numbers in their places;
// answers the numbers, empty when there was no list.
std::vector<int32_t> PutIntegerLists(FbTransaction& transaction, std::vector<Variant>& params);
// Removes the rows of the lists from the transaction's table.
void DropIntegerLists(FbTransaction& transaction, const std::vector<int32_t>& lists);

}  // namespace mv

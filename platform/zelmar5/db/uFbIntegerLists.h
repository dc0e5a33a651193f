#pragma once
// Long lists of values a statement filters by ("F in (...)" with tens of thousands of values).
// Written into the statement's text, such a list costs the server time that grows with the
// square of its length; bound, it is beyond what the server takes in one statement; joined from a
// table through an index it costs time in proportion.
//
// A statement carries such a list as one parameter holding an array, of integers or of texts,
// bound to the "?" of kIntegerListSelect or kTextListSelect (uIntegerListSql.h; the record
// conditions write their long lists so, platform/orvanta/docconditions/uDocConditions.h). Before
// the statement runs, PutValueLists puts the values of every such parameter into the global
// temporary table IntegerLists or TextLists (db/schema.sql; an array whose first item is a text
// is a list of texts) in the statement's own transaction, under a list number new in this
// process, and binds that number in the parameter's place. The rows go when the transaction
// ends; a caller whose transaction goes on drops them at once with DropValueLists. The values
// travel bound, a few hundred a round, never as text; each goes once, in ascending order (the
// table's index takes them fastest so).
//
// Preparing the fill (a block of a few hundred inserts) costs the server more than filling ten
// thousand values: a caller that keeps prepared statements for its connection's later
// transactions (the query manager) hands PutValueLists its own way to prepare one.
//
// Errors: EDatabaseError from the server (a database without the list tables, or a text longer
// than kTextListWidth, for ones); EDatabaseError for an array item of another type than the
// list's.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/com/uVariant.h"
#include "platform/zelmar5/db/uFbStatement.h"
#include "platform/zelmar5/db/uFbTransaction.h"
#include "platform/zelmar5/db/uIntegerListSql.h"

namespace mv {

// A list put into its table.
struct TValueList {
  int32_t id;
  bool text;
};

// The statement of a text, prepared in the transaction's connection.
using PrepareStatement = std::function<FbStatement&(const std::string& sql)>;

// Fills the lists of `params` (array parameters) and puts their list numbers in their places;
// answers the lists, empty when there was none. Without `prepare`, prepares its statements
// for this call alone.
std::vector<TValueList> PutValueLists(FbTransaction& transaction, std::vector<Variant>& params,
                                      const PrepareStatement& prepare);
std::vector<TValueList> PutValueLists(FbTransaction& transaction, std::vector<Variant>& params);
// Removes the rows of the lists from the transaction's tables.
void DropValueLists(FbTransaction& transaction, const std::vector<TValueList>& lists);

}  // namespace mv

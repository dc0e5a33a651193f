#pragma once
// SQL scripts of several statements (the schema, fixtures), which the server can only take one
// statement at a time.
//
// Statements end with ";" outside strings, quoted identifiers and comments. As in the usual
// script tools, "SET TERM <t> <current terminator>" switches the terminator, so that bodies of
// triggers and procedures can hold ";":
//   SET TERM ^ ;
//   CREATE TRIGGER ... AS BEGIN ...; END^
//   SET TERM ; ^
// The text after the last terminator counts as a statement too.

#include <string>
#include <string_view>
#include <vector>

#include "platform/zelmar5/db/uFbConnection.h"

namespace mv {

// The statements of the script, without terminators and surrounding blanks; comments inside a
// statement stay (the server skips them), comments between statements are dropped.
std::vector<std::string> SplitSqlScript(std::string_view script);

// Runs the statements in order. Schema changes are committed one by one, because the server
// makes a new table or generator usable only after its commit; the other statements share one
// transaction committed at the end. On a failure the running transaction is rolled back and
// the error names the statement's number and text.
void RunSqlScript(const FbConnection& connection, std::string_view script);

}  // namespace mv

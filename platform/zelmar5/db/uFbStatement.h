#pragma once
// A prepared SQL statement with positional "?" parameters.
//
// Values are always bound, never pasted into the SQL text, so a value can never change what
// the statement does. A statement is prepared once and runs any number of times, in the
// transaction it was prepared in or in later ones of the same connection.
//
// Binding converts the value to the type the parameter has in the statement, by the rules of
// Variant (so "12,5" binds to a NUMERIC parameter as 12.5 and "31.12.2024" to a DATE one);
// Null and Empty bind SQL NULL. Numbers keep their exactness: a NUMERIC parameter takes
// integers and currency (ten-thousandths) as they are and lets the server rescale them; dates
// are days since 1899-12-30, the fraction being the time of day. A BLOB parameter takes the
// value's text or bytes as they are. Parameters count from 0 and keep their value until bound
// again.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/com/uVariant.h"
#include "platform/zelmar5/db/uFbClient.h"
#include "platform/zelmar5/db/uFbError.h"
#include "platform/zelmar5/db/uFbResultSet.h"
#include "platform/zelmar5/db/uFbTransaction.h"
#include "platform/zelmar5/db/uFbTypes.h"

namespace mv {

class FbStatement {
 public:
  // Prepares `sql` in the running transaction of `transaction`.
  FbStatement(FbTransaction& transaction, std::string_view sql);

  int ParamCount() const { return static_cast<int>(params_.size()); }
  // The columns of the result, known from preparing alone (a select "where 2=1" tells them
  // without fetching anything); empty for statements without a result.
  const std::vector<FbColumn>& Columns() const { return *columns_; }

  // True for statements that change the schema (CREATE, ALTER, DROP ...): the server makes
  // their result usable only after the transaction commits.
  bool ChangesSchema() const { return changesSchema_; }

  void Bind(int index, const Variant& value);

  // Runs a statement that returns no rows.
  void Execute(FbTransaction& transaction);
  // Runs a statement that answers with one row (a change with RETURNING) and takes the row in
  // the same round trip: false when every value of it is null, as a change with RETURNING
  // answers when it reached no row.
  bool ExecuteForRow(FbTransaction& transaction);
  // How many rows the last Execute inserted, updated or deleted. The server is asked on each
  // call (a round of its own that would cost an insert loop a tenth of its speed if every
  // Execute paid it), so ask only where the count matters.
  int64_t RowsAffected();
  // Runs a select; read its rows from the result.
  FbResultSet Open(FbTransaction& transaction);

 private:
  // How a parameter's value travels to the server: in the parameter's own type where the
  // client can convert exactly (the server then converts nothing), else in a type that keeps
  // the value exact and lets the server convert.
  enum class Wire : uint8_t { Int32, Int64, Currency, Double, Date, Time, Timestamp, Boolean, Text, Blob };
  struct Param {
    FbColumn declared;
    Wire wire = Wire::Text;
    unsigned textLength = 0;  // bytes reserved for Text
    bool null = true;
    int64_t integer = 0;
    double number = 0;
    std::string text;
  };

  static Param MakeParam(const FbColumn& declared);
  static Wire WireFor(const Param& p, const Variant& value);
  void PrepareMessage();
  void WriteParams(FbTransaction& transaction);
  void WriteBlob(FbTransaction& transaction, const Param& p, unsigned offset);

  FbRef<Firebird::IStatement> statement_;
  FbRef<Firebird::IMessageMetadata> declaredInput_;
  FbRef<Firebird::IMessageMetadata> output_;
  std::vector<Param> params_;
  std::shared_ptr<const std::vector<FbColumn>> columns_;
  unsigned rowLength_ = 0;
  bool changesSchema_ = false;
  // The parameter message as the values need it; rebuilt when a value no longer fits it.
  FbRef<Firebird::IMessageMetadata> message_;
  std::vector<FbColumn> messageLayout_;
  std::vector<unsigned char> messageBuffer_;
  bool messageStale_ = true;
  FbStatus status_;
};

}  // namespace mv

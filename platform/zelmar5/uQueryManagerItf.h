#pragma once
// A query manager: how datasets and the engine reach a database. Statements carry positional
// "?" parameters whose values always travel apart from the text. A value that is an array of
// integers is a long list a condition reads through a subquery (the record conditions write it
// so, platform/orvanta/docconditions/uDocConditions.h); the manager over the database joins it
// from a table filled in the statement's transaction (uQueryManager.h). The implementation over the
// database is TQueryManager (uQueryManager.h); every other kind of query manager serves the
// same operations.
//
// Update brackets nest: the outermost BeginUpdates / EndUpdates pair is one transaction, inner
// pairs are savepoints, so nested brackets commit once. Statements outside any bracket run in
// a transaction of their own each. What a bracket wrote is in the database for good only when
// the outermost bracket commits: work that must wait for that (a set accepting the changes it
// wrote) is handed to WhenCommitted.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/com/uUnknown.h"
#include "platform/com/uVariant.h"
#include "platform/zelmar5/uRelation.h"

namespace mv {

class TStaticSet;

struct IQueryManager : virtual IUnknown {
  MV_INTERFACE("{3C7E9A52-8B14-4F6D-A0C3-5E2D7B91F468}", IUnknown);

  // --- Statements with their values (what datasets use) --------------------------------------
  // Runs a select and appends its rows to `target`, columns matched by name. A target without
  // fields first gets one per column of the result (name, type, size), so "where 2=1" tells the
  // columns of a query; a closed target is opened.
  virtual void FetchInto(const std::string& sql, const std::vector<Variant>& params, TStaticSet& target) = 0;
  // Runs a statement that returns no rows.
  virtual void Execute(const std::string& sql, const std::vector<Variant>& params) = 0;

  // --- The parameters of the next ProcessQuery / ExecQuery, bound in the order defined --------
  virtual void ResetParams() = 0;
  virtual void AddParam(const std::string& name, const Variant& value) = 0;
  // A parameter from a value as a dataset column keeps it: Integer 4 bytes, LargeInt and
  // Currency (ten-thousandths) 8, Float, Date and DateTime a double of days, Boolean 1 byte or
  // more (not zero: true), texts and blobs their bytes. No buffer or size 0 is null.
  virtual void CheckParamData(const std::string& name, FieldType type, int size, const void* buffer) = 0;
  virtual int ParamCount() = 0;
  virtual std::string ParamName(int index) = 0;
  virtual Variant ParamValue(int index) = 0;

  // --- Running statements -----------------------------------------------------------------
  // Marks the start and the end of one statement of a row change of that kind; errors of the
  // statement name the kind.
  virtual void BeginExec(UpdateStatus kind) = 0;
  virtual void EndExec(UpdateStatus kind) = 0;
  // Runs `sql` with the parameters: `open` for a select, whose rows GetSource then holds.
  virtual void ProcessQuery(bool open, const std::string& sql) = 0;
  // Runs a statement without rows; false when the text is empty.
  virtual bool ExecQuery(const std::string& sql) = 0;
  // How many rows the last statement inserted, updated or deleted.
  virtual int64_t RowsAffected() = 0;
  virtual TStaticSet& GetSource() = 0;

  // --- Update brackets --------------------------------------------------------------------
  virtual bool BeginUpdates() = 0;
  // Closes the innermost bracket: true when its work is kept, false when the batch failed and
  // the bracket was undone, or when no bracket was open.
  virtual bool EndUpdates() = 0;
  // Undoes the work of the innermost bracket, which stays open; false when none is open.
  virtual bool RollBack() = 0;
  // A failed batch: from now on every EndUpdates undoes its bracket, the outermost the whole
  // transaction.
  virtual bool GetUpdateError() = 0;
  virtual void SetUpdateError(bool failed) = 0;
  // Calls `settle` once with true when what the open brackets wrote is committed (at once when
  // no bracket is open, else when the outermost bracket commits), or with false when the
  // bracket open at this call (or one around it) is undone or the manager goes first. It runs
  // on the thread that closes the bracket; what it raises is logged, the commit stands.
  virtual void WhenCommitted(std::function<void(bool committed)> settle) = 0;
};

}  // namespace mv

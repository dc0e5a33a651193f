/*
 * Stands in for IQueryManager in tests: its operations do nothing or answer with an empty value,
 * zero or false, apart from GetSource, which hands out a reference to the one set the object owns.
 */
#pragma once
// A query manager that does nothing: tests derive from it and answer only the operations they
// look at (fetching rows, recording statements, brackets).

#include <functional>
#include <string>
#include <vector>

#include "platform/belmaro/uBaseObject.h"
#include "platform/zelmar5/uQueryManagerItf.h"
#include "platform/zelmar5/uStaticSet.h"

namespace mv::testing {

class TQueryManagerDouble : public ComImplements<TBaseObject, IQueryManager> {
 public:
  void FetchInto(const std::string&, const std::vector<Variant>&, TStaticSet&) override {}
  void Execute(const std::string&, const std::vector<Variant>&) override {}
  void ResetParams() override {}
  // The parameter is not kept, so ParamCount stays 0 and ParamValue stays empty afterwards.
  void AddParam(const std::string&, const Variant&) override {}
  void CheckParamData(const std::string&, FieldType, int, const void*) override {}
  int ParamCount() override { return 0; }
  std::string ParamName(int) override { return {}; }
  Variant ParamValue(int) override { return {}; }
  void BeginExec(UpdateStatus) override {}
  void EndExec(UpdateStatus) override {}
  void ProcessQuery(bool, const std::string&) override {}
  bool ExecQuery(const std::string&) override { return false; }
  int64_t RowsAffected() override { return 0; }
  TStaticSet& GetSource() override { return source_; }
  bool BeginUpdates() override { return false; }
  bool EndUpdates() override { return false; }
  bool RollBack() override { return false; }
  bool GetUpdateError() override { return false; }
  void SetUpdateError(bool) override {}
  // The callback is dropped without being called; a test whose code waits for the outcome has to
  // override this.
  void WhenCommitted(std::function<void(bool)>) override {}

 private:
  TStaticSet source_;
};

}  // namespace mv::testing

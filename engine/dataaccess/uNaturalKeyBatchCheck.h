#pragma once
// The uniqueness of the natural keys of a save's new records asked many records at a time: a
// save of many new records would otherwise read the table once per record.
//
// At the first record it is asked about within an update bracket, the batch takes every new
// record of the layer's pending changes whose key has no empty part and asks the table, within
// the check query's condition (the layer's restriction, budget, version and amendment group),
// about up to kRecordsPerStatement of them per statement: "does a row carry the key of any of
// them". Records whose statement finds none are known to be unique against the table as it is
// then; a statement that finds one is split in halves until the records it found are alone, and
// those are left to the record-by-record check, which names the refused record as ever. Records
// that share a scope (the values the check query's condition reads from the record) go into a
// statement together; the statement reads them from the first. A statement has a power of two
// of places (a shorter list repeats its last record), so that a few prepared statements serve
// every list and only their values change.
//
// A save of a single new record leaves it to its own check. The batch counts on the table being
// written, after that moment and within the bracket, with the layer's own records only: a new
// record whose key another pending record of the layer may also carry (compared without regard to
// case or trailing spaces, which is wider than the database's comparison) is never known unique, so
// the record-by-record check sees what the save wrote before it. A record is known unique once,
// with the key values it had when the batch asked; the knowledge ends with the bracket.
//
// Threads: the saving thread. Errors: those of the database pass through.

#include <memory>
#include <string>
#include <vector>

#include "engine/dataaccess/uUpdateQueryItf.h"
#include "platform/zelmar5/uQueryManagerItf.h"
#include "platform/zelmar5/uStaticSet.h"

namespace mv {

// One field of a layer's natural key as the uniqueness check compares it.
struct NaturalKeyField {
  std::string name;
  std::string label;                // names the field in the refusal
  ComPtr<IQueryParam> param;        // reads the field's value from a record
  std::string column;               // its column expression in the table
  ComPtr<IDocCondition> equal;      // column = the record's value
  ComPtr<IDocCondition> null;       // what an empty value compares as
};

class TNaturalKeyBatchCheck {
 public:
  static constexpr size_t kRecordsPerStatement = 128;

  // `checkQuery` and `fields` belong to the caller and outlive the batch; `data` is the layer's
  // dataset, `statement` a check query of the layer's table without a condition (the batch
  // gives it its own), run on `manager`.
  TNaturalKeyBatchCheck(IModifyRecordQuery& checkQuery, const std::vector<NaturalKeyField>& fields, TStaticSet& data,
                        ComPtr<IModifyRecordQuery> statement, ComPtr<IQueryManager> manager);

  // True when the batch found no row with the key of the new record `record` and its key values
  // are still those it asked about; the answer is given once per record.
  bool KnownUnique(RecBuf record);

 private:
  struct Pass;
  // A statement of 2^n places: its condition and what its processor prepared.
  struct Shape {
    ComPtr<IDocCondition> condition;
    ComPtr<IParamValues> prepared;
  };
  void StartPass();
  std::vector<RecBuf> Candidates() const;
  void AskInStatements(const std::vector<RecBuf>& records);
  void Ask(const std::vector<RecBuf>& records, size_t from, size_t to);
  bool NoRowCarries(const std::vector<RecBuf>& records, size_t from, size_t to);
  Shape& ShapeOf(size_t places);
  std::string KeyText(RecBuf record) const;

  IModifyRecordQuery& query_;
  const std::vector<NaturalKeyField>& fields_;
  TStaticSet& data_;
  std::vector<RecBuf> places_;  // the records the statement's parameters read, by place
  std::vector<Shape> shapes_;   // by n of 2^n places
  ComPtr<IModifyRecordQuery> statement_;
  ComPtr<IQueryManager> manager_;
  std::shared_ptr<Pass> pass_;
};

}  // namespace mv

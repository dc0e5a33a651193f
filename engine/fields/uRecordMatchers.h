#pragma once
// Record matchers: small tests of one record buffer of a handbook layer's dataset, built once for
// a filtering pass with their columns resolved at construction, so matching needs no navigation.
//
// - by data fields: the handbook columns of the given handbook fields hold the owner's values
//   (captured at construction: later owner edits do not change the matcher);
// - by state: the record's document state is one of those asked for;
// - by filter: an expression of the expression language over the handbook's columns holds.
// Threads: the owner layer's thread. Errors: see the constructors.

#include <memory>
#include <vector>

#include "engine/fields/uHandbookItf.h"
#include "platform/belmaro/uBaseObject.h"
#include "platform/zelmar5/uStaticSet.h"
#include "platform/zelmar5/uParsers.h"

namespace mv {

// Equality of a handbook value and an owner value: values of different types compare by their
// texts (5 equals "5"), doubles within 1e-11 of each other are equal, the rest by the variant
// comparison.
bool HandbookValuesEqual(const Variant& a, const Variant& b);

// Document-state bits a state matcher accepts.
namespace HandbookState {
inline constexpr int Pending = 1;   // a document without AcceptDate and RejectDate
inline constexpr int Accepted = 2;  // AcceptDate set
inline constexpr int Rejected = 4;  // RejectDate set, AcceptDate empty
inline constexpr int Any = Pending | Accepted | Rejected;
}  // namespace HandbookState

class TRecordMatchObjectByDataFields : public ComImplements<TBaseObject, IRecordMatchObject> {
 public:
  // `fields`: IList of IHandbookField bound to one handbook and one owner dataset. The expected
  // values are read from `ownerBuffer` of the owner dataset, or from the owner fields (the owner's
  // active record) when it is kNoBuffer. A mapped field whose owner value is null is left out.
  TRecordMatchObjectByDataFields(IList& fields, RecBuf ownerBuffer);
  // True when every kept column equals its expected value (true when none was kept).
  bool Match(RecBuf record) override;

 private:
  std::vector<TSector> sectors_;
  std::vector<Variant> expected_;
};

class TRecordMatchObjectByState : public ComImplements<TBaseObject, IRecordMatchObject> {
 public:
  // Over the handbook layer's dataset; `flags`: HandbookState bits. A dataset without
  // DocStateRef, AcceptDate or RejectDate, or all three bits, accept every record.
  TRecordMatchObjectByState(TStaticSet& data, int flags);
  // A record without a document (DocStateRef null) is always accepted.
  bool Match(RecBuf record) override;

 private:
  TSector docState_, acceptDate_, rejectDate_;
  bool matchAll_ = false;
  int flags_ = 0;
};

class TRecordMatchObjectByFilter : public ComImplements<TBaseObject, IRecordMatchObject> {
 public:
  // Compiles `expression` with names bound to the columns of the handbook layer's dataset; a text
  // the parser refuses raises its EExpressionError.
  TRecordMatchObjectByFilter(TStaticSet& data, const std::string& expression);
  // True when the expression gives the number 1 (true) for the record.
  bool Match(RecBuf record) override;

 private:
  std::unique_ptr<TExpression> expression_;
};

// A new list of the entities (IRecordAdapter items) of `source` whose records every matcher
// accepts; empty without matchers. Entities whose records are gone (finalized adapters) are
// removed from `source` itself on the way.
ComPtr<IList> ApplyMatchers(IList& source, const std::vector<ComPtr<IRecordMatchObject>>& matchers);

}  // namespace mv

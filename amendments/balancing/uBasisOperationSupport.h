#pragma once
// What the operations of the balancing table share: reading their parameters, the guards that put
// a dataset's state back however an operation ends, and the scratch work set of the computed
// operations (a copy of an operation's data rows that groupings fill before the rows are written
// back).
//
// Threads: the host thread. Errors: the parameter readers raise EIllegalArgumentException
// "<caller>.Perform: в <name> требуется …" for a value of the wrong kind.

#include <functional>
#include <string>
#include <vector>

#include "amendments/balancing/uTruncBalanceMan.h"
#include "platform/zelmar5/uSetScopes.h"
#include "platform/zelmar5/uStaticSet.h"

namespace mv {

struct IParamValues;

// The manager under `name`.
ComPtr<ITruncBalanceManItf> ManagerOf(const std::string& caller, IParamValues* params, const char* name);
std::string AliasOf(ILayer& layer);

// The names before "=" of a mapping list ("," or ";" between items), and names joined.
std::vector<std::string> MappingNameList(const std::string& mapping);
std::string JoinNames(const std::vector<std::string>& names, const char* separator);
std::string CommasToSemicolons(std::string text);

// Switches the given event kinds of a set off and, in the same number, on again.
class TEventsOff {
 public:
  TEventsOff(TStaticSet& set, std::vector<int> kinds);
  ~TEventsOff();
  TEventsOff(const TEventsOff&) = delete;
  TEventsOff& operator=(const TEventsOff&) = delete;

 private:
  TStaticSet& set_;
  std::vector<int> kinds_;
};

// Runs `body` with the basis's filtering off and its fields writable (its change and counter
// columns are read-only to the user); an edit the body left open is cancelled, the filtering
// comes back and the group nodes around the row the body reached are expanded (a collapsed group
// would hide it), however it ends; on failure the body's error is the one raised.
void WithBasisUnfiltered(TStaticSet& basis, const std::function<void()>& body);

// Detaches a set's cursor-move hook (which fires the layer's "СмещениеКурсора") and puts it back.
class TCursorMoveDetached {
 public:
  explicit TCursorMoveDetached(TStaticSet& set) : set_(set), hook_(std::move(set.OnCursorMove)) { set.OnCursorMove = nullptr; }
  ~TCursorMoveDetached() { set_.OnCursorMove = std::move(hook_); }
  TCursorMoveDetached(const TCursorMoveDetached&) = delete;
  TCursorMoveDetached& operator=(const TCursorMoveDetached&) = delete;

 private:
  TStaticSet& set_;
  TStaticSet::SetHandler hook_;
};

// Marks in the manager's cache that the table itself is changing the basis ("Редактируется" =
// true) and clears the mark again. Whether a mark is already set: IsEditing.
class TEditingMark {
 public:
  explicit TEditingMark(const ComPtr<ITruncBalanceManItf>& manager);
  ~TEditingMark();
  TEditingMark(const TEditingMark&) = delete;
  TEditingMark& operator=(const TEditingMark&) = delete;
  static bool IsEditing(ITruncBalanceManItf& manager);

 private:
  ComPtr<IObjectCache> cache_;
};

// Copies the rows of `source` into `target` (opened when closed) taking only the fields a mapping
// list names (target=source pairs), each row a new one without pending change.
void PumpMappedRows(TStaticSet& target, TStaticSet& source, const std::string& mapping);

// A copy of the operation data's fields and rows, without pending changes.
void CopyOperationRows(TStaticSet& data, TStaticSet& work);

// Replaces the current operation's data rows by the work rows: the data is emptied, then per work
// row a record with the key fields and, per sum name, `sumValue`(work, sum) (a null result leaves
// the sum empty) is appended and posted.
void WriteOperationRows(ILayer& operationData, TStaticSet& work, const std::vector<std::string>& keys,
                        const std::vector<std::string>& sums,
                        const std::function<Variant(TStaticSet& work, const std::string& sum)>& sumValue);

// The current operation's "ОписаниеОперации" and "Свойства".
ComPtr<ILayer> OperationData(ILayer& operations);
ComPtr<ILayer> OperationProperties(ILayer& operations);

// An amount as the basis counts it: an empty value is nothing.
double AmountOf(const Variant& value);
// The values of the named fields of the set's current row.
std::vector<Variant> KeyValuesOf(TStaticSet& set, const std::vector<std::string>& keys);
// Makes current the basis row of the key values (names joined by ";"), group rows of a
// tree-grouped basis skipped; false when there is none.
bool LocateBasisRow(TStaticSet& basis, const std::vector<std::string>& keys, const std::vector<Variant>& values);
// Adds `amount` to SUpd of the sum on the basis row being edited.
void AddToBasisUpd(TStaticSet& basis, const std::string& sum, double amount);
// Counts one more contribution to the basis row being edited ("Count"); a row that now has more
// of them than came from the lower basis ("CntRecFromNextBasis", when the basis has it) is marked
// "ЗаписьВставлена" 1.
void CountBasisContribution(TStaticSet& basis);
// Runs `body` on the basis's current row with its fields writable, inside an edit of its own
// (posted) unless an edit or insertion of the caller's is open.
void ChangeBasisRow(TStaticSet& basis, const std::function<void()>& body);
// Expands, in a set grouped into a tree (with "_AutoGroupData"), every group row enclosing the
// record, so that it shows, and makes it current. Nothing happens to other sets, nor for a record
// that is gone.
void ExpandGroupNodesOf(TStaticSet& set, RecBuf record);

}  // namespace mv

#pragma once
// What a grouping manager's "ИзменениеФиктивнойЗаписи" does by default (neither is registered by
// name; the manager makes and connects them).
//
//   TSetValueInFictiveRecordExternal  bound to its manager (not counted: the manager owns the
//       connection): the controller the manager holds for the field of "Колонка", or else
//       TSetValueInFictiveRecord, performs with the same parameters.
//   TSetValueInFictiveRecord  "Колонка" required. A text edit ("НовоеЗначениеТекст"): an empty
//       text clears the field in the group's records; otherwise a column without a total takes
//       "НовоеЗначение" in every record and a sum column splits it (TRecordValueRedistributor);
//       another total kind raises "TSetValueInFictiveRecordInTruncTable: тип группировки не
//       поддерживается: <kind>". It then answers "ВыполнитьПерегруппировку" = true. A check click
//       ("НовоеЗначениеЧек") sets 1 (low byte set) or 0 in every record and asks for nothing.
// Threads: the GUI thread.

#include "platform/belmaro/uBaseObject.h"
#include "platform/orvanta/uControllerItf.h"
#include "platform/zelmar5/qt/uCoolGrid.h"

namespace mv {

class TGroupHelperEx;

// The grid column of a group-row edit's "Колонка" (its object handle); the invalid-cast error for
// a handle of anything else.
TCoolGridColumn& EditedColumnParam(IParamValues* params);

class TSetValueInFictiveRecord : public ComImplements<TBaseObject, IController> {
 public:
  explicit TSetValueInFictiveRecord(TCoolGrid& grid) : grid_(grid) {}
  void Execute(IParamValues* params) override;

 private:
  TCoolGrid& grid_;
};

class TSetValueInFictiveRecordExternal : public ComImplements<TBaseObject, IController> {
 public:
  explicit TSetValueInFictiveRecordExternal(TGroupHelperEx& manager) : manager_(manager) {}
  void Execute(IParamValues* params) override;

 private:
  TGroupHelperEx& manager_;
};

}  // namespace mv

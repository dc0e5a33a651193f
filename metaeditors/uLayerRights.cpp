/*
 * Decides which rights statements a changed row of the users or groups page needs, and runs them.
 * The grouping strings put the box state and its loaded copy side by side in each row, and the
 * small predicates compare the two through a TRightFields table, so one set of rules serves both
 * rights. WriteRightsChanges walks the change log, places each record's buffer under the set's
 * fields, asks RightsStatementRuns about every statement by its position, and executes those that
 * pass. The order of the statements in the script's ModifyData section is therefore part of the
 * contract with the index switches here.
 */
#include "metaeditors/uLayerRights.h"

#include <string>

#include "platform/zelmar5/uDataSetStatements.h"

namespace mv {

// For a user row with kind 6, IsReject 1 and Inherited 0, CheckExecTask is 0; kind 6 with IsReject
// 0 gives 1; Inherited 1 gives 1 even when IsReject is 1, because the exclusion is carried by its
// own field. The OLD expressions repeat the box expressions word for word, so that an unedited row
// shows no difference; change both together. The 6 and 7 here must agree with kExecTaskRight and
// kModifyDataRight.
const char* const kUserRightsGrouping =
    "default=true;Keys=UserRef;"
    "CheckExecTask=((ExecTaskRightKindRef=6) and (ExecTaskIsReject=1) and (InheritedExecTaskRights=0))?0:"
    "((((ExecTaskRightKindRef=6) and (ExecTaskIsReject=0)) or (InheritedExecTaskRights=1))?1:0);"
    "OLDCheckExecTask=((ExecTaskRightKindRef=6) and (ExecTaskIsReject=1) and (InheritedExecTaskRights=0))?0:"
    "((((ExecTaskRightKindRef=6) and (ExecTaskIsReject=0)) or (InheritedExecTaskRights=1))?1:0);"
    "CheckModifyData=((ModifyDataRightKindRef=7) and (ModifyDataIsReject=1) and (InheritedModifyDataRights=0))?0:"
    "((((ModifyDataRightKindRef=7) and (ModifyDataIsReject=0)) or (InheritedModifyDataRights=1))?1:0);"
    "OLDCheckModifyData=((ModifyDataRightKindRef=7) and (ModifyDataIsReject=1) and (InheritedModifyDataRights=0))?0:"
    "((((ModifyDataRightKindRef=7) and (ModifyDataIsReject=0)) or (InheritedModifyDataRights=1))?1:0);"
    "OLDNotCheckExecTask=ExecTaskIsReject;OLDNotCheckModifyData=ModifyDataIsReject";

// There is no reject or inherited state for a group, so the box depends on the right kind alone
// and no OLDNotCheck fields are made.
const char* const kGroupRightsGrouping =
    "default=true;Keys=GroupRef;CheckExecTask=(ExecTaskRightKindRef=6)?1:0;CheckModifyData=(ModifyDataRightKindRef=7)?1:0;"
    "OLDCheckExecTask=(ExecTaskRightKindRef=6)?1:0;OLDCheckModifyData=(ModifyDataRightKindRef=7)?1:0";

namespace {

// The field names of one right on a page.
struct TRightFields {
  const char* id;
  const char* check;
  const char* oldCheck;
  const char* isReject;
  const char* oldNotCheck;
  // Names a flag that chooses between statements 2 and 3 (flag not set) and statements 4 and 5
  // (flag set) on the users page. A missing or null field reads as not set.
  const char* onlyUpdate;
};

constexpr TRightFields kExecTask{"ExecTaskID", "CheckExecTask", "OLDCheckExecTask", "ExecTaskIsReject",
                                 "OLDNotCheckExecTask", "ExecTaskOnlyUpdateScript"};
constexpr TRightFields kModifyData{"ModifyDataID", "CheckModifyData", "OLDCheckModifyData", "ModifyDataIsReject",
                                   "OLDNotCheckModifyData", "ModifyDataOnlyUpDateScript"};

// A field's value as an integer, a null (or missing field) as none.
bool Is(const TStaticSet& set, const char* name, int64_t value) {
  const TField* field = set.FindField(name);
  return field && !field->IsNull() && field->AsInteger() == value;
}

// A field the set does not have counts as empty, just like a null one.
bool IsEmpty(const TStaticSet& set, const char* name) {
  const TField* field = set.FindField(name);
  return !field || field->IsNull();
}

bool IsTrue(const TStaticSet& set, const char* name) {
  const TField* field = set.FindField(name);
  return field && !field->IsNull() && field->AsBoolean();
}

// Null counts as "not 1" on both sides, so null to 1 is a tick, while 1 to 1 and null to 0 are no
// change.
bool Ticked(const TStaticSet& set, const TRightFields& right) {
  return Is(set, right.check, 1) && !Is(set, right.oldCheck, 1);
}
bool Unticked(const TStaticSet& set, const TRightFields& right) {
  return !Is(set, right.check, 1) && Is(set, right.oldCheck, 1);
}
bool Excluded(const TStaticSet& set, const TRightFields& right) {
  return Is(set, right.isReject, 1) && !Is(set, right.oldNotCheck, 1);
}
bool Readmitted(const TStaticSet& set, const TRightFields& right) {
  return !Is(set, right.isReject, 1) && Is(set, right.oldNotCheck, 1);
}
// Stricter than Excluded and Readmitted: null against 0 counts as a change here, though neither of
// those two reports it. Two nulls are equal.
bool ExclusionChanged(const TStaticSet& set, const TRightFields& right) {
  const TField* now = set.FindField(right.isReject);
  const TField* old = set.FindField(right.oldNotCheck);
  const Variant a = now ? now->Value() : Variant();
  const Variant b = old ? old->Value() : Variant();
  if (a.IsNull() || b.IsNull()) return a.IsNull() != b.IsNull();
  return a.AsInt64() != b.AsInt64();
}

// Even positions belong to task management and odd ones to data modification, so the statements
// come in pairs: 0 and 1, 2 and 3, 4 and 5.
bool UserStatementRuns(int index, const TStaticSet& set) {
  const TRightFields& right = index % 2 == 0 ? kExecTask : kModifyData;
  switch (index) {
    case 0:
    // Needs an empty ID field. A user who merely inherits the right and has IsReject set from 0 to
    // 1 passes through Excluded, although his box stays at 1.
    case 1: return IsEmpty(set, right.id) && (Ticked(set, right) || Excluded(set, right));
    case 2:
    case 3: return !IsTrue(set, right.onlyUpdate) && (Unticked(set, right) || Readmitted(set, right));
    case 4:
    // For example, with the flag set and the box at 1, IsReject going from 0 to 1 or back runs the
    // statement; with the box at 0 it does not.
    case 5: return IsTrue(set, right.onlyUpdate) && Is(set, right.check, 1) && ExclusionChanged(set, right);
    default: return false;
  }
}

bool GroupStatementRuns(int index, const TStaticSet& set) {
  const TRightFields& right = index % 2 == 0 ? kExecTask : kModifyData;
  switch (index) {
    case 0:
    case 1: return Ticked(set, right);
    case 2:
    case 3: return Unticked(set, right);
    default: return false;
  }
}

}  // namespace

bool RightsStatementRuns(RightsPage page, int index, const TStaticSet& set) {
  return page == RightsPage::Users ? UserStatementRuns(index, set) : GroupStatementRuns(index, set);
}

void WriteRightsChanges(TStaticSet& set, RightsPage page) {
  IQueryManager* manager = set.QueryManager().Get();
  if (!manager) throw EStatementError("Набору данных не назначен менеджер запросов", "ApplyUpdates");
  set.CheckBrowseMode();
  CheckNoWritesAwaitingCommit(set, "ApplyUpdates");
  const std::vector<TChangeLogEntry> log = set.ChangeLog();
  if (log.empty()) return;
  // The whole log is checked before the first statement is executed, so an inserted or deleted row
  // stops the save with nothing written.
  for (const TChangeLogEntry& change : log)
    if (change.status != ChangeStatus::Modified)
      throw EStatementError("Права на слой не сохранены: строки прав не добавляются и не удаляются", "ApplyUpdates");
  const std::vector<std::string>& statements = set.Script().Statements(StatementSection::ModifyData);
  WriteChangeLog(set, *manager, log, [&](const TChangeLogEntry& change) {
    // The predicates read the set's current fields, so the changed record's buffer must be in
    // place before RightsStatementRuns is asked.
    set.InitTempBuffer(change.buffer);
    // The destructor gives the temporary buffer back even when binding or executing a statement
    // throws.
    struct TDone {
      TStaticSet& set;
      ~TDone() { set.DoneTempBuffer(); }
    } done{set};
    for (size_t i = 0; i < statements.size(); ++i) {
      if (!RightsStatementRuns(page, static_cast<int>(i), set)) continue;
      const TBoundStatement bound = BindStatement(set, statements[i], change.buffer, change.oldBuffer);
      manager->Execute(bound.sql, bound.params);
    }
  });
}

void EnsureLayerRights(IQueryManager& queries) {
  struct TRight {
    int kind;
    const char* name;
  };
  for (const TRight& right : {TRight{kExecTaskRight, "Управление задачами"}, TRight{kModifyDataRight, "Изменение данных"}}) {
    // The "not exists" test makes repeated calls harmless. The kind pair is bound twice, first for
    // the inserted values and then for the test, so the five parameters must keep this order.
    queries.Execute(
        "insert into DBRights (RightKindRef, ObjectKindRef, Name) select ?, ?, ? from Single "
        "where not exists (select 1 from DBRights where RightKindRef = ? and ObjectKindRef = ?)",
        {Variant(right.kind), Variant(kLayerRightsObjectKind), Variant(std::string(right.name)), Variant(right.kind),
         Variant(kLayerRightsObjectKind)});
  }
}

// The layer ID goes in under two names, MasterID and ObjRef, and the numeric kinds are passed as
// text, such as "14000000".
void SetRightsParams(TStaticSet& set, const std::string& layerID) {
  set.SetParam("MasterID", layerID);
  set.SetParam("ObjRef", layerID);
  set.SetParam("pObjectKindRef", std::to_string(kLayerRightsObjectKind));
  set.SetParam("pExecTask", std::to_string(kExecTaskRight));
  set.SetParam("pModifyData", std::to_string(kModifyDataRight));
}

}  // namespace mv

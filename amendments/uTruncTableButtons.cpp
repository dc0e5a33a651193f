/*
 * Works out which buttons a focused column enables and turns chosen year items into a field list.
 * The button path first copies the operation's and the request title's position and lock out of
 * the fields description, then asks the customizers for rights, and last probes neighbouring
 * positions to decide the moves. These steps share the cursors of the description and of the
 * requests layer, so facts are copied before the next lookup moves a cursor. The request and
 * operation located here stay current afterwards.
 */
#include "amendments/uTruncTableButtons.h"

#include "amendments/uTruncTableModel.h"
#include "amendments/uTruncTableUtils.h"
#include "engine/layer/uLayerCustomizerItf.h"
#include "engine/manager/uLayerDescriptionItf.h"
#include "platform/belmaro/uText.h"

namespace mv {

namespace {

// An operation column counts as open with code 3 as much as with 0: a column of role 4 is
// editable only with code 3, so reading code 3 as locked would lock every operation.
bool IsEditableCode(int32_t code) { return code == ReadOnlyCode::Editable || code == ReadOnlyCode::DataEditable; }

// While `found` is false the other two members hold only defaults, so test `found` before using
// them.
struct TColumnState {
  bool found = false;
  int32_t position = 0;
  bool readOnly = false;
};

struct TRights {
  bool insertRequest = false, accepted = false, deleteRequest = false, deleteOperation = false, insertOperation = false;
};

// Borrows the position index for one key search and then puts the former index back. The cursor is
// not restored, so callers must already have copied what they need from the description.
// "ReadOnly" is read while the found record is still current.
bool ExistsAt(ILayerFieldsDescription& fields, int32_t position, bool mustBeEditable = false) {
  TStaticSet& data = fields.Data();
  const std::string index = data.IndexFieldNames();
  data.SetIndexFieldNames("FieldPosition");
  const bool found = data.FindKey({Variant(position)});
  const bool editable = found && IsEditableCode(static_cast<int32_t>(data.FieldByName("ReadOnly").AsInteger()));
  data.SetIndexFieldNames(index);
  return mustBeEditable ? editable : found;
}

TRights RightsOf(ILayer* requests, int64_t operationID, int64_t requestID) {
  TRights rights;
  if (!requests) return rights;
  rights.insertRequest = requests->GetCustomizer()->CanInsert();
  if (ComPtr<ILayer> header = requests->GetCaption())
    if (TField* accepted = header->GetData()->FindField("AcceptDate")) rights.accepted = !accepted->IsNull();
  // Without both ids, or when the request is not in the layer, the three rights below stay false.
  // A successful Locate makes the request current, which the delete right and the "Операции"
  // detail then refer to.
  if (operationID == -1 || requestID == -1 || !requests->GetData()->Locate("ИД", Variant(requestID))) return rights;
  rights.deleteRequest = requests->GetCustomizer()->CanDelete();
  ComPtr<ILayer> operations = requests->GetDetail("Операции", false, false);
  if (operations->GetData()->Locate("ИД", Variant(operationID)))
    rights.deleteOperation = operations->GetCustomizer()->CanDelete();
  // Asked even when the operation was not located, since inserting does not depend on that record.
  rights.insertOperation = operations->GetCustomizer()->CanInsert();
  return rights;
}

}  // namespace

std::vector<std::pair<std::string, bool>> TruncTableButtonStates(ILayer& table, const TTruncTableFocus& focus) {
  ComPtr<ILayerFieldsDescription> fields = table.GetDescription()->Fields();
  TColumnState op, mod;
  const int64_t operationID = OperIDOfColumn(*fields, focus.field);
  if (operationID != -1 && fields->Find(focus.field)) {
    op = {true, fields->Get_FieldPosition(), !IsEditableCode(static_cast<int32_t>(fields->FieldByName("ReadOnly").AsInteger()))};
  }
  // This moves the description to the request's title column, so the operation's position and lock
  // had to be saved in `op` first.
  const int64_t requestID = ModifIDOfColumn(*fields, focus.field);
  if (requestID != -1)
    mod = {true, fields->Get_FieldPosition(), fields->FieldByName("ReadOnly").AsInteger() != ReadOnlyCode::Editable};
  const TRights rights = RightsOf(focus.requests, op.found ? operationID : -1, mod.found ? requestID : -1);
  const bool hasLines = table.GetData() && !table.GetData()->IsEmpty();
  const bool operationMovable = op.found && !mod.readOnly && !op.readOnly;
  // Dividing a position by its step and taking the remainder by 100 gives the ordinal. A title at
  // 1 × kTruncBlockStep yields 1 and cannot go left; at 2 × it yields 2 and can. An operation
  // moving left also needs an editable neighbour, while moving right needs only an existing one.
  return {
      {kTruncTableButtons[0], rights.insertRequest && !rights.accepted},
      {kTruncTableButtons[1], mod.found && rights.deleteRequest},
      {kTruncTableButtons[2], mod.found && (mod.position / kTruncBlockStep) % 100 > 1},
      {kTruncTableButtons[3], mod.found && ExistsAt(*fields, mod.position + kTruncBlockStep)},
      {kTruncTableButtons[4], mod.found},
      {kTruncTableButtons[5], mod.found},
      {kTruncTableButtons[6], op.found && rights.insertOperation},
      {kTruncTableButtons[7], op.found && rights.insertOperation},
      {kTruncTableButtons[8], op.found && rights.insertOperation},
      {kTruncTableButtons[9], op.found && rights.deleteOperation},
      {kTruncTableButtons[10], operationMovable && (op.position / kTruncOperationStep) % 100 >= 2 &&
                                   ExistsAt(*fields, op.position - kTruncOperationStep, true)},
      {kTruncTableButtons[11], operationMovable && ExistsAt(*fields, op.position + kTruncOperationStep)},
      {kTruncTableButtons[12], operationMovable},
      {kTruncTableButtons[13], focus.hasDetail && hasLines},
      {kTruncTableButtons[14], focus.level > 0},
      {kTruncTableButtons[15], mod.found && !mod.readOnly},
      {kTruncTableButtons[16], mod.found},
  };
}

std::string ChosenSumFields(const std::string& sumFields, const std::vector<std::string>& chosenItems) {
  const std::vector<std::string> sums = SplitText(sumFields, ',');
  std::string chosen;
  // Fields form the outer loop, so the result follows `sumFields`, not the order of choice:
  // "A,B,C" with "x=3" and "y=1" gives "A,C". A number beyond the list picks nothing, and two
  // items with the same number add the field twice.
  for (size_t i = 0; i < sums.size(); ++i)
    for (const std::string& item : chosenItems) {
      // The first "=" ends the caption, so "a=b=2" leaves "b=2" as the number text.
      const size_t equals = item.find('=');
      if (equals == std::string::npos)
        throw EIllegalArgumentException("TSetYear", "TSetYear: в выбранном пункте \"" + item + "\" нет номера поля суммы");
      if (WholeNumberOf("TSetYear", Trim(item.substr(equals + 1))) == static_cast<int64_t>(i + 1))
        chosen += (chosen.empty() ? "" : ",") + Trim(sums[i]);
    }
  return chosen;
}

}  // namespace mv

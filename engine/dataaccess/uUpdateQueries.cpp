/*
 * Carries out the event side of update queries. CanExecute puts both record buffers and a default
 * answer into a parameter bag, fires the check event and reads the answer back from the same bag.
 * The delegates created here decide how the handlers of each event are called.
 */
#include "engine/dataaccess/uUpdateQueries.h"

#include "platform/belmaro/uCollections.h"
#include "platform/belmaro/uParamValues.h"
#include "platform/orvanta/uControllerDelegate.h"

namespace mv {

void TUpdateQuery::SetProcessor(ComPtr<IUpdateQueryProcessor> processor) {
  // The bag holds what the old processor prepared: the new one prepares its own.
  if (!SameObject(UnknownOf(processor), UnknownOf(processor_))) params_ = {};
  processor_ = std::move(processor);
}

bool TUpdateQuery::CanExecute(RecBuf data, RecBuf oldData) {
  if (!checkCanExecute_) return true;
  auto params = MakeCom<TParamValues>();
  params->Set_Value("Данные", Variant(static_cast<int64_t>(data)));
  params->Set_Value("СтарыеДанные", Variant(static_cast<int64_t>(oldData)));
  // A check that gives no answer does not stop the statement.
  params->Set_AsBoolean("МожноВыполнять", true);
  FireEvent(kCanExecuteQueryEvent, params.Get());
  return params->Get_AsBoolean("МожноВыполнять");
}

ComPtr<IControllerDelegate> TUpdateQuery::CreateDelegateForEvent(const std::string& eventName) {
  // The delegate gets the same answer name that CanExecute sets and reads, so these places must
  // change together.
  if (eventName == kCanExecuteQueryEvent)
    return MakeCom<TBoolResultAllErrorsControllerDelegate>(eventName, "МожноВыполнять", std::string(), 1);
  if (eventName == kAfterExecuteQueryEvent) return MakeCom<TDirectControllerDelegate>(eventName, 2);
  return TEventedObject::CreateDelegateForEvent(eventName);
}

ComPtr<IList> TUpdateQuery::EnumConnectionPoints() {
  ComPtr<IList> points = TEventedObject::EnumConnectionPoints();
  // Both events handled in CreateDelegateForEvent are listed after the inherited points; a new
  // event belongs in both methods.
  for (const char* name : {kCanExecuteQueryEvent, kAfterExecuteQueryEvent}) {
    auto point = MakeCom<TParamValues>();
    point->Set_AsString("Name", name);
    points->Add(point);
  }
  return points;
}

TTableRecordFieldsUpdateQuery::TTableRecordFieldsUpdateQuery(std::string tableName)
    : ComImplements(std::move(tableName)), fields_(MakeCom<TInterfaceMap>()) {}

}  // namespace mv

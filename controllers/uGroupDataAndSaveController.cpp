/*
 * Groups records of a source layer into a buffer made for the receiver, then merges that buffer
 * into the receiver. Execute resolves both layers first, fills the buffer either from the rows in
 * view or through GroupChanges, and only then clears fields, merges and, on request, commits. An
 * error raised while grouping or checking for duplicates therefore ends the call before the merge.
 * The buffer is driven late-bound by name through Call, except for the merge itself, which goes
 * through ILayerBufferInternal.
 */
#include "controllers/uGroupDataAndSaveController.h"

#include "controllers/uControllerParams.h"
#include "engine/fields/uLayerUtils.h"
#include "engine/layer/uLayerBufferItf.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uObjectFactory.h"
#include "platform/com/uDispatch.h"
#include "platform/orvanta/uController.h"
#include "platform/tarvel5/uDataSetAdapter.h"

namespace mv {

namespace {

constexpr const char* kSender = "TGroupDataAndSaveController";
constexpr int32_t kMatchByID = 1;

Variant Call(IDispatch& object, std::string_view name, std::vector<Variant> args = {}) {
  return object.Invoke(name, DispatchKind::MethodOrPropertyGet, args);
}

// Only a string value makes a new layer here; any other value must be a layer and is returned
// without being opened. The source serves just to fill the new layer's context.
ComPtr<ILayer> Receiver(IParamValues& params, ILayer& source) {
  const Variant value = params.Get_Value("Приемник");
  if (!value.IsString()) return RequiredLayerParam(kSender, &params, "Приемник");
  ComPtr<ILayer> receiver = RequiredLayersManager(kSender)->CreateLayer(value);
  ComPtr<IVariables> context;
  if (params.HasValue("МаппингКонтекста")) {
    context = CoVariables::Create();
    AssignVariablesByMapping(source.GetContextParams().Get(), context.Get(), params.Get_AsString("МаппингКонтекста"));
  }
  // The context has to be filled by now because Open receives it; without a context mapping the
  // pointer is still null.
  receiver->Open(context.Get(), true);
  return receiver;
}

// Groups the visible records of `data` into the buffer by `rule`, when there are any.
void GroupVisible(IDispatch& buffer, TStaticSet& data, const std::string& rule) {
  if (data.IsEmpty()) return;
  Call(buffer, "GroupData", {Variant(GetDataSetAdapter(nullptr, data)), Variant(rule)});
}

// The pending changes of the source: deletions marked as such, then the changed records; the
// live records of the buffer must be unique.
void GroupChanges(IDispatch& buffer, ILayer& source, const std::string& rule) {
  TStaticSet& data = *source.GetData();
  {
    // The guard's scope closes before the duplicates check, so the view and record-type changes
    // made to the source below are already undone by then.
    TViewGuard view(data);
    data.ResetView(ViewReset::All);
    data.SetUpdateRecordTypes(UpdateKinds::Deleted);
    // The leading semicolon separates the marks from a caller's rule that lacks a closing one; the
    // default rule becomes "keys=*;; _DeleteRecord_=1; __IsSrc__=1;".
    GroupVisible(buffer, data, rule + "; _DeleteRecord_=1; __IsSrc__=1;");
    data.SetUpdateRecordTypes(UpdateKinds::Modified | UpdateKinds::Inserted);
    GroupVisible(buffer, data, rule);
  }
  TStaticSet* rows = DataSetOfAdapter(Call(buffer, "Data").IfUnknown());
  if (!rows) throw EBaseException(kSender, std::string(kSender) + ": буфер слоя не отдал своих данных", "Perform");
  TViewGuard view(*rows);
  // Rows marked as deleted are hidden so that a deleted record and a new one with the same key do
  // not count as duplicates.
  rows->SetFilter("_DeleteRecord_=0");
  rows->SetFiltered(true);
  // The buffer answers the surplus rows as a dataset, or nothing when every key is unique.
  if (Call(buffer, "CheckForDuplicates").IfUnknown())
    throw EBaseException(kSender,
                         std::string(kSender) + ": В данных слоя " + source.GetDescription()->Get_Name() + " есть дубликаты",
                         "Perform");
}

}  // namespace

void TGroupDataAndSaveController::Execute(IParamValues* params) {
  CheckRequiredParams(kSender, params, {"Слой", "Приемник"});
  ComPtr<ILayer> source = RequiredLayerParam(kSender, params);
  const bool clearFields = OptionalBoolParam(*params, "ОчищатьПоля", true);
  ComPtr<ILayer> receiver = Receiver(*params, *source);

  auto factory = CreateObjectAs<ILayerBufferFactory>(kLayerBufferFactoryName);
  if (!factory) throw EClassNotSupported(kLayerBufferFactoryName);
  ComPtr<IDispatch> buffer = factory->CreateBuffer(receiver.Get(), 0);
  const std::string rule = params->HasValue("Маппинг") ? params->Get_AsString("Маппинг") : std::string("keys=*;");
  // This branch takes the source rows through the view as it stands, adds no deletion marks and
  // makes no duplicates check.
  if (OptionalBoolParam(*params, "ИгнорироватьСтатус", false))
    Call(*buffer, "GroupData", {Variant(GetDataSetAdapter(nullptr, *source->GetData())), Variant(rule)});
  else
    GroupChanges(*buffer, *source, rule);

  int32_t flags = OptionalIntParam(*params, "ФлагиСопоставления", 0);
  // Only the lowest bit is added and the caller's other bits stay: 4 becomes 5, while 1 stays 1.
  if (OptionalBoolParam(*params, "СопоставитьПоID", false)) flags |= kMatchByID;
  if (clearFields) Call(*buffer, "ClearFields", {Variant("*"), Variant(0), Variant(2)});
  auto merge = QueryAs<ILayerBufferInternal>(buffer.Get());
  if (!merge) throw EClassNotSupported(kLayerBufferFactoryName);
  merge->GroupFromBuffer(receiver.Get(), flags);
  if (OptionalBoolParam(*params, "СохранитьВБД", false)) receiver->CommitUpdates(false);
}

void RegisterGroupDataAndSaveController() {
  ControllersFactory()->Registrator()->RegisterInstance("Платформа.Слои.СохранитьДанныеПоДаннымДругогоСлоя",
                                                        ComPtr<IController>(MakeCom<TGroupDataAndSaveController>()));
}

}  // namespace mv

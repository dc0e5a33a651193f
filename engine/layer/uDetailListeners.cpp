/*
 * Handlers that keep detail layers consistent with their header layer. They take their arguments
 * from an IParamValues bag and either change the layers or write results back into the bag or the
 * context. For a new detail row, link fields and system fields are filled from the header; when a
 * detail is opened, the same links become restrictions on its rows; a change in a detail is passed
 * up as an event of the header. Deleting a header record walks down through its details
 * recursively. Link values come from the header's current record, so the handlers that use links
 * first set up a TLayerRecordFrame for it.
 */
#include "engine/layer/uDetailListeners.h"

#include "engine/components/uConditionDelegate.h"
#include "engine/layer/uDetailRefFieldInfo.h"
#include "engine/layer/uLayer.h"
#include "engine/layer/uLayerDetails.h"
#include "engine/layer/uLayerRecordFrame.h"
#include "engine/layer/uOwnDetailFields.h"
#include "engine/manager/uLayerDescription.h"
#include "engine/manager/uLayerDescriptionItf.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uParamValues.h"
#include "platform/belmaro/uText.h"
#include "platform/orvanta/uController.h"

namespace mv {

namespace {

constexpr std::string_view kLayerParam = "Слой";
constexpr std::string_view kDetailChanged = "ДетальИзменена";
constexpr const char* kSystemFields[] = {"DocStateRef", "FacialAccCls", "AcceptDate", "RejectDate",
                                         "DateOpen",    "DateClose",    "SenderID"};

ComPtr<ILayer> LayerParam(IParamValues* params) { return params->Get_Value(kLayerParam).AsInterface<ILayer>(); }

ComPtr<IDocCondition> Join(IConditionConstructor& constructor, ComPtr<IDocCondition> sofar, ComPtr<IDocCondition> next) {
  // The first condition is returned unwrapped; later ones nest to the left, so A, B, C become
  // And(And(A, B), C).
  if (!sofar) return next;
  return constructor.CreateCondition(coAnd, {Variant(sofar), Variant(next)});
}

}  // namespace

void TGetCaptionLayerListener::Execute(IParamValues* params) {
  params->Set_Value("Заголовок", ComPtr<ILayer>(header_));
}

// --- new detail rows ---

void TDetailNewRecordListener::Execute(IParamValues* params) {
  CheckRequiredParams(ClassName(), params, {kLayerParam});
  ComPtr<ILayer> detail = LayerParam(params);
  int64_t recordID = 0;
  ComPtr<IList> links;
  header_->DetailLinkFieldsForListener(detail.Get(), recordID, links);
  TStaticSet& headerData = *header_->GetData();
  // Must stand before the loop and live through it, because the loop reads link values from
  // headerData. If the record is not found, the handler raises before any link field is written.
  TLayerRecordFrame frame(headerData, recordID);
  if (!frame.Found())
    throw EBaseException(ClassName(), "TDetailNewRecordListener: не удалось добавить запись в детализацию из-за отсутствия заголовка",
                         "Execute");
  TStaticSet& detailData = *detail->GetData();
  for (int32_t i = 0; i < links->Size(); ++i) {
    auto link = links->Get(i).As<IDetailRefFieldInfo>();
    // Entries of another type and links whose field the detail lacks are skipped; a missing header
    // field, in contrast, goes through FieldByName.
    TField* target = link ? detailData.FindField(link->DetailFieldName()) : nullptr;
    if (!target) continue;
    const Variant value =
        link->IsLiteral() ? Variant(link->MasterField()) : headerData.FieldByName(link->MasterField()).Value();
    // An empty header value clears the link, and a value is written only when its text differs.
    // With 42 in the header and "42" in the detail nothing is written, so an already correct link
    // causes no further field write.
    if (value.IsNullOrEmpty()) {
      if (!target->IsNull()) WriteFieldValue(*target, Variant::Null());
    } else if (target->IsNull() || target->AsString() != value.AsString()) {
      WriteFieldValue(*target, Variant(value.AsString()));
    }
  }
}

// --- changes ---

void TDetailDataChangeListener::Execute(IParamValues* params) {
  // The detail is noted before the event fires, so handlers of the event find it already recorded.
  // The event names the header as its layer, not the detail, and fires even when no detail was
  // passed.
  if (ComPtr<ILayer> detail = LayerParam(params)) header_->NoteChangedDetail(detail.Get());
  auto own = MakeCom<TParamValues>();
  own->Set_Value(kLayerParam, ComPtr<ILayer>(static_cast<ILayer*>(header_)));
  header_->FireEvent(kDetailChanged, own.Get());
}

// --- restrictions ---

void TDetailConditionController::Execute(IParamValues* params) {
  ComPtr<ILayer> detail = LayerParam(params);
  if (!detail) return;
  ComPtr<IVariables> context = params->Get_Value("КонтекстСлоя").AsInterface<IVariables>();
  // A context passed by the caller wins; otherwise the restrictions go straight into the detail's
  // own context parameters and stay there after this call.
  if (!context) context = detail->GetContextParams();
  ComPtr<IList> links = params->Get_Value("ОписаниеПривязки").AsInterface<IList>();
  int64_t recordID = 0;
  // The header supplies the links and the record ID together; when the caller brings its own
  // links, recordID stays 0.
  if (!links) header_->DetailLinkFieldsForListener(detail.Get(), recordID, links);
  TLayerRecordFrame frame(*header_->GetData(), recordID);
  if (!frame.Found())
    throw EBaseException(ClassName(), "TDetailConditionController: не удалось найти заголовочную запись для открытия детализации",
                         "Execute");
  Restrict(*params, *context, *links);
}

// Writes the restrictions in one of two forms: a condition object while the header is in Insert
// state, or named "$Layer." parameters otherwise. The FUID and budget parameters are set after
// either form.
void TDetailConditionController::Restrict(IParamValues& params, IVariables& context, IList& links) {
  TStaticSet& headerData = *header_->GetData();
  ComPtr<ILayer> detail = LayerParam(&params);
  const bool byOldValues = params.Get_Value("ПоСтарымЗначениям").AsBoolOr(false);
  if (headerData.State() == DataSetState::Insert) {
    ComPtr<IConditionConstructor> constructor = GetConditionConstructor();
    // A condition already in the context is the starting point, so the link conditions narrow it
    // and do not replace it.
    ComPtr<IDocCondition> condition =
        context.Has("Condition") ? context.Get("Condition").AsInterface<IDocCondition>() : ComPtr<IDocCondition>();
    for (int32_t i = 0; i < links.Size(); ++i) {
      auto link = links.Get(i).As<IDetailRefFieldInfo>();
      if (!link || !link->Flag()) continue;
      ComPtr<IConditionOperandField> field = constructor->CreateFieldOperand(link->DetailFieldName());
      // During insert the header's values are not consulted: a literal link still demands equality
      // with its text, while any other link demands a null detail field. Links without the flag
      // restrict nothing in either form.
      condition = Join(*constructor, condition,
                       link->IsLiteral() ? constructor->CreateCondition(coEqual, {Variant(field), Variant(link->MasterField())})
                                         : constructor->CreateCondition(coIsNull, {Variant(field)}));
    }
    if (condition) context.Set("Condition", Variant(condition));
  } else {
    for (int32_t i = 0; i < links.Size(); ++i) {
      auto link = links.Get(i).As<IDetailRefFieldInfo>();
      if (!link || !link->Flag()) continue;
      const std::string name = "$Layer." + link->DetailFieldName();
      Variant value = Variant(link->MasterField());
      if (!link->IsLiteral()) {
        TField& source = headerData.FieldByName(link->MasterField());
        // With old values asked for, the detail is matched by the link as it was before the header
        // was edited, which finds rows still stored under the previous value.
        value = byOldValues ? source.OldValue() : source.Value();
      }
      const bool null = value.IsNullOrEmpty();
      // A header value of 42 for a link to DocRef gives "$Layer.DocRef" = "42" with "="; an empty
      // value gives "1" with the word "null", so the parameter is set in both cases.
      context.Set(name, null ? Variant("1") : Variant(value.AsString()));
      context.Set(name + ".Ограничение", null ? "null" : "=");
    }
  }
  // A document without its unique ID shows detail rows without one.
  const std::string headerField = params.Get_AsString("ИмяСсылкиЗаголовка");
  ComPtr<ILayerFieldsDescription> headerFields = header_->GetDescription()->Fields();
  // True when the description has the named header field, is read-only and has an aggregation type
  // other than 2; the FUID restriction below is then left out.
  const bool fixedLink = headerFields->Find(headerField) && headerFields->IsReadOnly() &&
                         headerFields->Get_AggregationType() != 2;
  // Only a header that has the FUID field, with null in it, adds this restriction. A calculated
  // detail layer or the context key "НеФильтроватьFUID" switches it off.
  if (detail && !detail->IsCalculatedLayer() && !context.Has("НеФильтроватьFUID") && !fixedLink)
    if (TField* fuid = headerData.FindField("FUID"); fuid && fuid->IsNull()) {
      context.Set("$Layer.FUID", "1");
      context.Set("$Layer.FUID.Ограничение", "null");
    }
  if (header_->GetDescription()->IsMultiBudget() && IsMultiBudgetEnabled())
    if (TField* budget = headerData.FindField("BudgetRef")) context.Set("$BudgetRef", budget->Value());
}

void TEmptyDetailForNewDocController::Execute(IParamValues* params) {
  auto event = params->Get_Value("ОписаниеОграничений").AsInterface<IConditionEvent>();
  // Flag 1 on the restriction event marks the question as one for a query; without an event the
  // stricter test for a row in Insert state is not made. The result is left untouched when the
  // header record is stored.
  if (HeaderRecordNotStored(*header_, event && event->GetFlag() == 1))
    params->Set_Value("Результат", Variant(NoRowCondition()));
}

// A row in Insert state counts only when asked for a query, but a row posted locally and not yet
// saved counts in both cases. A loaded row under edit has another update status and gives false.
// The emptiness test comes first because an empty dataset has no record whose status could be
// asked.
bool TEmptyDetailForNewDocController::HeaderRecordNotStored(ILayer& header, bool forQuery) {
  TStaticSet& data = *header.GetData();
  if (!data.Active()) return false;
  const bool inserting = forQuery && data.State() == DataSetState::Insert;
  const bool unsaved = !data.IsEmpty() && data.GetUpdateStatus() == UpdateStatus::Inserted;
  return inserting || unsaved;
}

// --- deleting a header record ---

void TDeleteCaptionController::Execute(IParamValues* params) {
  if (ComPtr<ILayer> layer = LayerParam(params)) DeleteDetailsOf(*layer);
}

namespace {

// Passes the deletion on to the details of every row of `detail`.
void CascadeRows(ILayer& detail) {
  TStaticSet& data = *detail.GetData();
  // The row list is taken before the walk because GotoRecord moves the cursor and the nested
  // deletions work on the current record. A row that can no longer be reached is skipped.
  const std::vector<RecBuf> rows = data.VisibleRecords();
  for (RecBuf row : rows)
    if (data.GotoRecord(row)) TDeleteCaptionController::DeleteDetailsOf(detail);
}

}  // namespace

// Handles the details of the layer's current record, last described first. Recursion through
// CascadeRows goes on until a layer has no rows or no details that qualify.
void TDeleteCaptionController::DeleteDetailsOf(ILayer& layer) {
  const std::vector<TOwnDetailField> details = OwnDetailFields(*layer.GetDescription()->Fields());
  const bool skipOwnRows = layer.GetSkipOwnRows();
  for (auto it = details.rbegin(); it != details.rend(); ++it) {
    const auto& [name, kind] = *it;
    // Kind 6 loses its rows in any case, kind 2 only if the layer does not skip its own rows. With
    // skipping on, kind 2 falls to the branch below: its rows stay, and only their own details are
    // visited. Without skipping, kinds other than 2, 5 and 6 are left alone.
    if (kind == 6 || (kind == 2 && !skipOwnRows)) {
      // Kept for every deleted record until the save, a detail layer per record would cost
      // more than the record itself: its rows go at the save, by the restriction noted now.
      auto* header = dynamic_cast<TLayer*>(&layer);
      // Deletion at the save needs a TLayer that accepts the request; otherwise the detail is
      // opened and its rows are deleted now.
      if (!header || !header->Details().DeleteRowsAtSave(name)) DeleteAllRows(*layer.GetDetail(name, false, false)->GetData());
    } else if (kind == 5 || skipOwnRows) {
      ComPtr<ILayer> detail = layer.GetDetail(name, false, false);
      if (!detail->GetData()->IsEmpty()) CascadeRows(*detail);
    }
  }
}

// --- system fields of new detail rows ---

TDetalSetSystemFieldValueListener::TDetalSetSystemFieldValueListener(ILayer* layer) : layer_(layer) {
  // Climbs from the given layer through its captions to the first one that does not skip its own
  // rows, since that one supplies the system fields. If A and B skip and C does not, C is used. A
  // layer without a caption ends the climb, and the depth limit stops a chain that loops.
  constexpr int kMaxChain = 256;
  ILayer* bound = layer;
  for (int depth = 0; bound && bound->GetSkipOwnRows() && depth < kMaxChain; ++depth) {
    ComPtr<ILayer> header = bound->GetCaption();
    if (!header) break;
    bound = header.Get();
  }
  if (bound) layer_ = bound;
}

void TDetalSetSystemFieldValueListener::Execute(IParamValues* params) {
  CheckRequiredParams(ClassName(), params, {kLayerParam});
  ComPtr<ILayer> detail = LayerParam(params);
  TStaticSet& source = *layer_->GetData();
  TStaticSet& target = *detail->GetData();
  for (const char* name : kSystemFields) {
    TField* from = source.FindField(name);
    TField* to = target.FindField(name);
    // Copies only fields present on both sides. A null in the source leaves the detail's value as
    // it is, unlike the link fields, which are cleared.
    if (from && to && !from->IsNull()) WriteFieldValue(*to, from->Value());
  }
}

}  // namespace mv

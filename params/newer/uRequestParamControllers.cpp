/*
 * Builds a tree of check lines from register layers and keeps a data layer in step with the ticks
 * in it. The project parameter gets a group of amendments, and an amendment line gets a group of
 * requests when ticked. The state lives in the tree: identifiers and the layer travel down through
 * the contexts of the lines, and check states are read back from the lines. Ticking a request
 * changes the layer incrementally, while unticking one reopens the layer and replays what is still
 * ticked.
 */
#include "params/newer/uRequestParamControllers.h"

#include <string>
#include <vector>

#include "amendments/uAmendmentsRegister.h"
#include "controllers/uControllerParams.h"
#include "params/newer/uParamControllerProtocol.h"
#include "params/newer/uParamDescription.h"
#include "params/newer/uSmallParamControllers.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uParamValues.h"
#include "platform/zelmar5/uStaticSet.h"

namespace mv {

namespace {

// Compared as raw text with the parameter's whole pick list, quotes included, so it must match the
// stored form exactly or the projects are not loaded.
constexpr const char* kInitialProjectsList = "\"Очистить=\"";
constexpr int32_t kLineValueType = 14;

std::string FieldText(TStaticSet& rows, const char* name) { return ValueText(rows.FieldByName(name).Value()); }

ComPtr<ILayer> OpenedLayer(const char* alias, const std::string& caller) {
  auto layer = RequiredLayersManager(caller)->CreateLayer(Variant(alias));
  layer->Open(nullptr, true);
  return layer;
}

// A bare read-only parameter one level below `owner`, initialised.
ComPtr<TParamDescription> MakeLine(IParamDescription& owner, const std::string& name, const std::string& caption,
                                   int32_t valueType) {
  auto line = MakeCom<TParamDescription>();
  line->SetName(name);
  line->SetCaption(caption);
  line->SetValueType(valueType);
  line->SetReadOnly(true);
  line->SetLevel(owner.GetLevel() + 1);
  line->Initialize(nullptr);
  return line;
}

ComPtr<IParamDescription> FirstChild(IParamDescription& param) {
  ComPtr<IList> children = param.GetChildren();
  return children->Size() > 0 ? QueryAs<IParamDescription>(children->Get(0)) : ComPtr<IParamDescription>();
}

// The children of `param` as parameters, in order.
std::vector<ComPtr<IParamDescription>> ChildrenOf(IParamDescription* param) {
  // Children that are no parameters are skipped, and a null parameter gives an empty vector, so
  // callers can pass FirstChild's answer without checking it.
  std::vector<ComPtr<IParamDescription>> out;
  if (!param) return out;
  ComPtr<IList> children = param->GetChildren();
  for (int32_t i = 0; i < children->Size(); ++i)
    if (auto child = QueryAs<IParamDescription>(children->Get(i))) out.push_back(child);
  return out;
}

// The ID of the project whose list item's caption is `caption`; empty when none is.
std::string ProjectOfCaption(const std::string& valueList, const std::string& caption) {
  for (const auto& [itemCaption, value] : PickListPairs(valueList))
    if (itemCaption == caption) return value;
  return {};
}

// The identifiers come from the line's context, as TGetModifValueController fills it. The line
// keeps its layer as "Layer", but the called controller takes it as "Слой".
void ApplyRequest(IParamDescription& line, ILayer* layer) {
  auto context = line.GetContext();
  auto call = MakeCom<TParamValues>();
  call->Set_Value("Заявка.ИД", context->Get("RequestID"));
  call->Set_Value("Поправка.ИД", context->Get("ModifID"));
  call->Set_Value("Документ.ИД", context->Get("DocID"));
  call->Set_Value("Слой", Variant(ComPtr<IUnknown>(QueryAs<IUnknown>(layer))));
  CreateController(kApplyRequestsController)->Execute(call.Get());
}

// Empties every row's lock caches, so that locks are evaluated again for the changed data.
void ClearLockCaches(TStaticSet& data) {
  for (const char* name : {"LockCacheField", "LockCacheFieldForControllers"})
    if (TField* field = data.FindField(name))
      for (RecBuf record : data.RecordBuffers()) field->Sector().Clear(record);
}

// Reopens the layer and applies every ticked request line under `root` (the amendments group).
void ReapplyTickedRequests(ILayer& layer, IParamDescription* root) {
  TStaticSet& data = *layer.GetData();
  const TBookmark bookmark = data.GetBookmark();
  const int recNo = data.RecNo();
  // Controls stay disabled through the reopening and the replay; the catch block enables them
  // again before it passes an error on.
  data.DisableControls();
  try {
    // A single request has no undo here, so the data is opened afresh and the remaining requests
    // are applied in tree order.
    layer.Open(nullptr, true);
    for (const auto& amendment : ChildrenOf(root)) {
      if (amendment->GetChildren()->Size() == 0) continue;
      for (const auto& request : ChildrenOf(FirstChild(*amendment).Get()))
        if (request->GetCheckState() == 1) ApplyRequest(*request, &layer);
    }
  } catch (...) {
    data.EnableControls();
    throw;
  }
  // The bookmark is preferred and the row number is the fallback. With an invalid bookmark and row
  // 12, a reopened layer of 20 rows goes to row 12, while one of 10 rows stays where the replay
  // left it.
  if (data.BookmarkValid(bookmark)) data.GotoBookmark(bookmark);
  else if (recNo > 0 && recNo <= data.RecordCount()) data.SetRecNo(recNo);
  data.EnableControls();
}

ComPtr<ILayer> LayerOfContext(IParamDescription& param, const char* name) {
  return QueryAs<ILayer>(param.GetContext()->Get(name).IfUnknown());
}

}  // namespace

// Works in two passes told apart by the pick list: a call that finds the initial list loads the
// projects and returns, and a later call turns the chosen caption into a project ID and builds the
// amendment lines.
void TAddModifParamsController::Perform(IParamDescription& param, IParamValues&) {
  param.SetReadOnly(true);
  const Variant layer = param.GetContext()->Get("Слой");
  auto projects = OpenedLayer(kLawProjectsLayer, ClassName());
  auto amendments = OpenedLayer(kAmendmentsRegisterLayer, ClassName());
  // Cleared before the value is checked, so the lines of an earlier project are gone even when the
  // value is empty or matches no project.
  param.ClearChildren();
  TStaticSet& projectRows = *projects->GetData();
  if (param.GetValueList() == kInitialProjectsList) {
    for (projectRows.First(); !projectRows.Eof(); projectRows.Next())
      param.AddValueListItem(PickListItem(FieldText(projectRows, "НомерПроекта") + " - " +
                                              FieldText(projectRows, "Документ_Имя") + " - " +
                                              FieldText(projectRows, "Наименование"),
                                          FieldText(projectRows, "ИД")));
    return;
  }
  const Variant value = param.GetValue();
  if (value.IsNullOrEmpty()) throw EBaseException(ClassName(), "Не выбран проект закона о бюджете", "Perform");
  const std::string projectID = ProjectOfCaption(param.GetValueList(), value.AsString());
  if (projectID.empty()) return;
  auto group = MakeLine(param, "Поправки", "Поправки", 0);
  TStaticSet& rows = *amendments->GetData();
  int n = 0;
  for (rows.First(); !rows.Eof(); rows.Next()) {
    // Identifiers are compared as text, the form the pick list holds them in. The counter below
    // grows only for matching rows: if rows 2 and 5 match, the lines are "Поправка1" and
    // "Поправка2".
    if (FieldText(rows, "Проект_ИД") != projectID) continue;
    auto line = MakeLine(*group, "Поправка" + std::to_string(++n),
                         "Поправка №" + FieldText(rows, "НомерПоправки") + " - Имя: " + FieldText(rows, "ИмяПоправки"),
                         kLineValueType);
    auto context = line->GetContext();
    // TGetModifValueController reads these entries when the line is ticked and hands them on to
    // the request lines.
    context->Set("DocID", Variant(projectID));
    context->Set("ModifID", Variant(FieldText(rows, "ИД")));
    context->Set("Layer", layer);
    line->ConnectController("УстановитьСостояниеЧек", MakeCom<TGetModifValueController>());
    group->AttachChild(line.Get());
  }
  param.AttachChild(group.Get());
}

void TGetModifValueController::Perform(IParamDescription& amendment, IParamValues& call) {
  if (call.Get_AsInteger("Состояние") >= 1) {
    auto requests = OpenedLayer(kRequestsRegisterLayer, ClassName());
    auto group = MakeLine(amendment, "Заявки", "Заявки", 0);
    amendment.AttachChild(group.Get());
    auto owner = amendment.GetContext();
    const std::string modifID = ValueText(owner->Get("ModifID"));
    TStaticSet& rows = *requests->GetData();
    int n = 0;
    for (rows.First(); !rows.Eof(); rows.Next()) {
      if (FieldText(rows, "Поправка_ИД") != modifID) continue;
      auto line = MakeLine(*group, "Заявка" + std::to_string(++n),
                           "Заявка №" + FieldText(rows, "Номер") + " - ЛС: " + FieldText(rows, "FacialAccCls"),
                           kLineValueType);
      auto context = line->GetContext();
      context->Set("RequestID", Variant(FieldText(rows, "ИД")));
      context->Set("ModifID", Variant(modifID));
      context->Set("DocID", owner->Get("DocID"));
      context->Set("Layer", owner->Get("Layer"));
      line->ConnectController("УстановитьСостояниеЧек", MakeCom<TGetRequestValueController>());
      group->AttachChild(line.Get());
    }
    return;
  }
  if (amendment.GetChildren()->Size() == 0) return;
  try {
    const auto requests = ChildrenOf(FirstChild(amendment).Get());
    // All lines are unticked first, so one replay started from the last of them is enough: it
    // walks the whole tree and finds none of these ticked.
    for (const auto& request : requests) request->SetCheckState(0);
    if (!requests.empty()) {
      auto recompute = MakeCom<TParamValues>();
      recompute->Set_Value("Параметр", Variant(ComPtr<IUnknown>(QueryAs<IUnknown>(requests.back()))));
      recompute->Set_Value("Состояние", Variant(int32_t{0}));
      // Must run while the lines are still attached, because the request controller climbs through
      // their owners to find the amendments group.
      MakeCom<TGetRequestValueController>()->Execute(recompute.Get());
    }
  } catch (...) {
    amendment.ClearChildren();
    throw;
  }
  amendment.ClearChildren();
}

void TGetRequestValueController::Perform(IParamDescription& param, IParamValues& call) {
  ComPtr<ILayer> layer = LayerOfContext(param, "Layer");
  if (call.Get_AsInteger("Состояние") == 1) {
    if (!layer) throw EIllegalArgumentException(ClassName(), "У строки заявки нет слоя", "Perform");
    ApplyRequest(param, layer.Get());
    ClearLockCaches(*layer->GetData());
    return;
  }
  // A request line has "Layer" and finds the amendments group three owners up, past its requests
  // group and its amendment. Without "Layer" the parameter is treated as the project parameter,
  // whose layer is "Слой" and whose group is its first child. If an owner is missing, root stays
  // null and the layer is reopened with no request applied.
  ComPtr<IParamDescription> root;
  if (!layer) {
    layer = LayerOfContext(param, "Слой");
    root = FirstChild(param);
  } else if (auto group = param.GetOwner()) {
    if (auto amendment = group->GetOwner()) root = amendment->GetOwner();
  }
  if (!layer) throw EIllegalArgumentException(ClassName(), "У параметра нет слоя", "Perform");
  ReapplyTickedRequests(*layer, root.Get());
}

void TBlockLayerWithRequestController::Execute(IParamValues* params) {
  CheckRequiredParams(ClassName(), params, {"Модель"});
  auto layer = QueryAs<ILayer>(params->Get_Value("Модель").IfUnknown());
  bool ticked = false;
  try {
    auto root = layer ? QueryAs<IParamDescription>(layer->GetContextParams()->Get("ОграничениеПоЗаявкам").IfUnknown())
                      : ComPtr<IParamDescription>();
    auto amendments = root ? FirstChild(*root) : ComPtr<IParamDescription>();
    for (const auto& amendment : ChildrenOf(amendments.Get())) {
      // This inner try limits a failure to one amendment, so ticks under the others still count.
      try {
        auto requests = FirstChild(*amendment);
        for (const auto& request : ChildrenOf(requests.Get()))
          if (request->GetCheckState() == 1) {
            ticked = true;
            break;
          }
      } catch (...) {
        // A line that cannot be read counts as unticked.
      }
    }
  } catch (...) {
    // A tree that cannot be walked blocks nothing.
  }
  // A missing layer or tree leaves the flag false, so the answer is then true.
  params->Set_Value("Результат", Variant(!ticked));
}

}  // namespace mv

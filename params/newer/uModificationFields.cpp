/*
 * Labels the rows of an open layer with the operation, request and amendment behind them. Execute
 * adds the display fields, their description rows and the grid columns first, and only then looks
 * for register rows, so the columns are there even when no operation is found. The register rows
 * come as a chain, built from a list of amendments in the context or from the data itself.
 * IndexRegister turns that chain into maps keyed by ID text, and FillRecord follows them for each
 * record from operation to request to amendment.
 */
#include "params/newer/uModificationFields.h"

#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "amendments/uAmendmentsRegister.h"
#include "controllers/uControllerParams.h"
#include "platform/zelmar5/uGridColumnItf.h"
#include "engine/manager/uGroupDataSet.h"
#include "engine/manager/uLayerDescriptionItf.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/com/uObjectHandles.h"
#include "platform/zelmar5/uStaticSet.h"

namespace mv {

namespace {

constexpr const char* kClassName = "TAddModificationFieldsController";
constexpr int kFieldSize = 64;
constexpr int32_t kLightGreen = 0xBBFFBB;
constexpr uint32_t kTitleOptions = 0x2C;
constexpr int kEditingOrdinal = 0;
constexpr int kNotCopiedOrdinal = 9;

// One table feeds both the dataset labels and the grid captions, so a changed label shows in both
// places; the width is used by the grid alone.
struct TShownField {
  const char* name;
  const char* label;
  int32_t width;
};
// In the order of the grid's columns.
constexpr TShownField kShownFields[] = {
    {kOperationField, "№ операции", 50},
    {kRequestField, "Заявка", 120},
    {kAmendmentField, "Поправка", 60},
};

// Display fields: written without editing the row, never part of its changes.
void AddDataFields(TStaticSet& data) {
  // The request field stands for all three: they are added together, so finding it means an
  // earlier run has done this.
  if (data.FindField(kRequestField)) return;
  for (const char* name : {kAmendmentField, kRequestField, kOperationField}) {
    TField& field = data.AddCalcField(name, FieldType::String, kFieldSize);
    for (const TShownField& shown : kShownFields)
      if (std::string_view(shown.name) == name) field.SetDisplayLabel(shown.label);
  }
}

// Description rows for the grid and the layer's own readers; a save never writes them.
void AddDescriptionRows(ILayerFieldsDescription& fields) {
  if (fields.Find(kRequestField)) return;
  for (const char* name : {kAmendmentField, kRequestField, kOperationField}) {
    fields.Append();
    fields.Set_FieldName(name);
    fields.Set_FieldRole(-1);
    fields.Set_FieldType(3);
    fields.SetReadOnly(true);
    fields.Set_SaveIntoDB(0);
    fields.Post();
  }
}

// A missing, null or empty "Грид" gives a null pointer, and Execute then leaves the columns out. A
// value that is neither the columns object nor a handle to one raises an exception.
ComPtr<IGridColumns> GridColumnsParam(IParamValues& params) {
  if (!params.HasValue("Грид")) return {};
  const Variant value = params.Get_Value("Грид");
  if (value.IsNullOrEmpty()) return {};
  ComPtr<IGridColumns> columns =
      value.IsUnknown() ? QueryAs<IGridColumns>(value.IfUnknown()) : ComPtr<IGridColumns>(ResolveHandleAs<IGridColumns>(value.AsInt64()));
  if (!columns) throw EIllegalArgumentException(kClassName, "Параметр Грид не является гридом", "Execute");
  return columns;
}

TGridColumn* FindColumn(IGridColumns& columns, const char* fieldName) {
  for (int32_t i = 0; i < columns.Count(); ++i)
    if (columns.Items(i).fieldName == fieldName) return &columns.Items(i);
  return nullptr;
}

void ShowColumns(IGridColumns& columns) {
  // Decided once, before the loop adds anything. Tested inside the loop, it would turn false after
  // the second column, the request, and the amendment column would never be added.
  const bool add = FindColumn(columns, kRequestField) == nullptr;
  for (const TShownField& shown : kShownFields) {
    // On a repeated run an existing column keeps its caption and width and only has its formatting
    // set again; a column that has since been removed from the grid stays removed.
    TGridColumn* column = add ? &columns.Add() : FindColumn(columns, shown.name);
    if (!column) continue;
    if (add) {
      column->fieldName = shown.name;
      column->caption = shown.label;
      column->width = shown.width;
    }
    column->readOnly = true;
    column->alignment = ColumnAlignment::Center;
    column->color = kLightGreen;
    column->titleOptions |= kTitleOptions;
    ExcludeOrdinal(column->options, kEditingOrdinal);
    IncludeOrdinal(column->options, kNotCopiedOrdinal);
    column->editStyle = 0;
    column->editChange = nullptr;
  }
}

// `number` is the text shown to the user, while `request` is the ID that leads on into
// TRegisterRows::requests.
struct TOperation {
  std::string number, request;
};
// `number` is the finished display text with the account in brackets, and `amendment` is the ID to
// look up in TRegisterRows::amendments.
struct TRequest {
  std::string number, amendment;
};

// The register rows the layer's rows are shown with.
struct TRegisterRows {
  std::unordered_map<std::string, TOperation> operations;
  std::unordered_map<std::string, TRequest> requests;
  std::unordered_map<std::string, std::string> amendments;
};

// Calls `read` with the key text and the dataset placed on that row, so the callback must take its
// other fields from the current row and must not move the cursor. A null layer gives no rows,
// which covers a chain that was left incomplete.
void ReadRows(ILayer* layer, const char* keyField, const std::function<void(const std::string&, TStaticSet&)>& read) {
  if (!layer) return;
  TStaticSet& rows = *layer->GetData();
  TField& key = rows.FieldByName(keyField);
  for (rows.First(); !rows.Eof(); rows.Next()) read(TextOf(&key), rows);
}

// Both sides of every later lookup are made by TextOf, so IDs are compared as text. If an ID
// occurs twice, the last row read wins. A request numbered 15 with account 204 is stored as "15
// (ЛС 204)".
TRegisterRows IndexRegister(const TModificationChain& chain) {
  TRegisterRows index;
  ReadRows(chain.operations.Get(), "ИД", [&](const std::string& id, TStaticSet& rows) {
    index.operations[id] = {TextOf(rows.FindField("НомерОперации")), TextOf(rows.FindField("Заявка_ИД"))};
  });
  ReadRows(chain.requests.Get(), "ИД", [&](const std::string& id, TStaticSet& rows) {
    index.requests[id] = {TextOf(rows.FindField("Номер")) + " (ЛС " + TextOf(rows.FindField("FacialAccCls")) + ")",
                          TextOf(rows.FindField("Поправка_ИД"))};
  });
  ReadRows(chain.amendments.Get(), "ИД", [&](const std::string& id, TStaticSet& rows) {
    index.amendments[id] = TextOf(rows.FindField("НомерПоправки"));
  });
  return index;
}

ComPtr<ILayer> OpenListed(const char* alias, IVariables* context) {
  auto layer = RequiredLayersManager(kClassName)->CreateLayerEx(Variant(alias), 1);
  layer->Open(context, true);
  return layer;
}

// The amendments listed in `list`, their requests and the requests' operations.
TModificationChain ListedChain(const Variant& list) {
  TModificationChain chain;
  auto byID = CoVariables::Create();
  byID->Set("$Layer.ИД", list);
  // The value can name several amendments, so the restriction is set to "in" for this field and
  // for the request's reference below.
  byID->Set("$Layer.ИД.Ограничение", Variant("in"));
  chain.amendments = OpenListed(kAmendmentsRegisterLayer, byID.Get());
  auto byAmendment = CoVariables::Create();
  byAmendment->Set("$Layer.Поправка_ИД", list);
  byAmendment->Set("$Layer.Поправка_ИД.Ограничение", Variant("in"));
  byAmendment->Set("$Version.ВыбратьБезОграничений", Variant(int32_t{1}));
  chain.requests = OpenListed(kRequestsRegisterLayer, byAmendment.Get());
  // Without requests there is nothing to look operations up by; `operations` stays null and
  // Execute stops before filling.
  if (chain.requests->GetData()->IsEmpty()) return chain;
  chain.operations = GetOperationsOfRequests(chain.requests.Get(), nullptr);
  return chain;
}

// Writes the display fields of `record`.
void FillRecord(TStaticSet& data, RecBuf record, const TRegisterRows& index) {
  data.InitTempBuffer(record);
  try {
    TField& group = data.FieldByName("UpdateGroupIndex");
    // A row with no group was not produced by an operation and gets no text. Otherwise the search
    // stops at the first missing link: with the operation unknown, only the operation field gets a
    // message and the other two are not written.
    if (!group.IsNull()) {
      auto operation = index.operations.find(TextOf(&group));
      if (operation == index.operations.end()) {
        data.FieldByName(kOperationField).SetAsString("!Операция не найдена!");
      } else {
        data.FieldByName(kOperationField).SetAsString(operation->second.number);
        auto request = index.requests.find(operation->second.request);
        if (request == index.requests.end()) {
          data.FieldByName(kRequestField).SetAsString("!Заявка не найдена!");
        } else {
          data.FieldByName(kRequestField).SetAsString(request->second.number);
          auto amendment = index.amendments.find(request->second.amendment);
          data.FieldByName(kAmendmentField)
              .SetAsString(amendment == index.amendments.end() ? "!Поправка не найдена!" : amendment->second);
        }
      }
    }
  } catch (...) {
    data.DoneTempBuffer();
    throw;
  }
  data.DoneTempBuffer();
}

}  // namespace

void TAddModificationFieldsController::Execute(IParamValues* params) {
  ComPtr<ILayer> layer = RequiredLayerParam(kClassName, params);
  auto context = layer->GetContextParams();
  // Only a layer opened for a document is handled; for any other, neither the fields nor the grid
  // are touched.
  if (!context->Has("Документ.ИД")) return;
  TStaticSet* data = layer->GetData();
  if (!data || !data->Active() || data->IsEmpty() || !data->FindField("UpdateGroupIndex")) return;
  AddDataFields(*data);
  AddDescriptionRows(*layer->GetDescription()->Fields());
  if (auto columns = GridColumnsParam(*params)) ShowColumns(*columns);
  const TModificationChain chain =
      context->Has("Поправки.Список") ? ListedChain(context->Get("Поправки.Список")) : GetModificationChain(7, *data);
  if (!chain.operations || chain.operations->GetData()->IsEmpty()) return;
  const TRegisterRows index = IndexRegister(chain);
  data->BeginUpdate();
  try {
    // The loop runs over its own copy of the buffer list, so it does not depend on the dataset's
    // list while fields are being written. EndUpdate must follow BeginUpdate on failure too.
    for (RecBuf record : std::vector<RecBuf>(data->RecordBuffers())) FillRecord(*data, record, index);
  } catch (...) {
    data->EndUpdate();
    throw;
  }
  data->EndUpdate();
}

}  // namespace mv

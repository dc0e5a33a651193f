#include "demo/uDemoRequests.h"

#include <string>

#include "engine/layer/uLayerCustomizerItf.h"
#include "platform/belmaro/uParamValues.h"
#include "platform/com/uDateTime.h"
#include "platform/orvanta/uController.h"
#include "refdata/uRequestModel.h"

namespace mv {

namespace {

using namespace requests;

constexpr const char* kCodesAlias = "Справочник.КБК";
constexpr const char* kRoundCode = "1001";

std::string StoredName(ILayersManager& manager) {
  ComPtr<ILayer> codes = manager.CreateLayer(Variant(kCodesAlias));
  codes->Open(nullptr, false);
  if (!codes->GetData()->Locate("Код", Variant(kRoundCode))) return std::string("(нет кода ") + kRoundCode + ")";
  return codes->GetData()->FieldByName("Наименование").AsString();
}

// The request headers, editable, with the handbook's before-open step on their details, as the
// request editor shows them.
ComPtr<ILayer> OpenHeaders(ILayersManager& manager) {
  ComPtr<ILayer> headers = manager.CreateLayer(Variant(kHeaderLayer));
  headers->GetCustomizer()->SetEditMode(1);
  headers->ConnectController("СозданиеДетализации", CreateController("НСИ.Заявки.ИнициализироватьИнтерфейсПользователя"));
  headers->Open(nullptr, false);
  return headers;
}

int32_t NextRequestNumber(TStaticSet& headers) {
  int64_t last = 0;
  for (headers.First(); !headers.Eof(); headers.Next())
    last = std::max(last, headers.FieldByName(kRequestNumber).Value().AsInt64Or(0));
  return static_cast<int32_t>(last + 1);
}

// Records a request renaming the round's code to `name`, through the codes handbook in request
// mode; answers its number.
int32_t RecordRename(ILayersManager& manager, const std::string& name) {
  ComPtr<ILayer> headers = OpenHeaders(manager);
  TStaticSet& rows = *headers->GetData();
  const int32_t number = NextRequestNumber(rows);
  rows.Append();
  rows.FieldByName(kRequestNumber).SetAsInteger(number);
  rows.FieldByName(kLayerAlias).SetAsString(kCodesAlias);
  rows.Post();
  headers->CommitUpdates(false);

  headers = OpenHeaders(manager);
  headers->GetData()->Locate(kRequestNumber, Variant(number));
  ComPtr<ILayer> editor = headers->GetDetail("Редактор", false, false);
  TStaticSet& codes = *editor->GetData();
  if (!codes.Locate("Код", Variant(kRoundCode))) return number;
  codes.Edit();
  codes.FieldByName("Наименование").SetAsString(name);
  codes.Post();
  editor->CommitUpdates(true);
  // The administrator ticks the request's changes.
  TStaticSet& changes = *headers->GetDetail(kChangesDetail, false, false)->GetData();
  for (changes.First(); !changes.Eof(); changes.Next()) {
    changes.Edit();
    changes.FieldByName(kDecision).SetAsInteger(kDecisionAccepted);
    changes.Post();
  }
  headers->CommitUpdates(false);
  return number;
}

// Accepts the request's ticked changes into the handbook and dates the request.
void Accept(ILayersManager& manager, int32_t number) {
  ComPtr<ILayer> headers = OpenHeaders(manager);
  headers->GetData()->Locate(kRequestNumber, Variant(number));
  ComPtr<ILayer> codes = manager.CreateLayer(Variant(kCodesAlias));
  codes->Open(nullptr, false);
  codes->GetContextParams()->Set(kChangeHistoryVar, Variant(headers));
  auto params = MakeCom<TParamValues>();
  params->Set_Value("Слой", Variant(codes));
  CreateController("НСИ.Заявки.Администратор.ПринятьЗаявки")->Execute(params.Get());
  codes->CommitUpdates(false);
  TStaticSet& header = *headers->GetData();
  header.Edit();
  header.FieldByName(kAcceptDate).SetAsDateTime(Today());
  header.Post();
  headers->CommitUpdates(false);
}

// Removes a request with its change and field-change rows.
void RemoveRequest(ILayersManager& manager, int32_t number) {
  ComPtr<ILayer> headers = OpenHeaders(manager);
  if (!headers->GetData()->Locate(kRequestNumber, Variant(number))) return;
  ComPtr<ILayer> changeLayer = headers->GetDetail(kChangesDetail, false, false);
  TStaticSet& changes = *changeLayer->GetData();
  for (changes.First(); !changes.Eof(); changes.First()) {
    ComPtr<ILayer> fieldLayer = changeLayer->GetDetail(kFieldChangesDetail, false, false);
    TStaticSet& fields = *fieldLayer->GetData();
    for (fields.First(); !fields.Eof(); fields.First()) fields.Delete();
    changes.Delete();
  }
  headers->GetData()->Delete();
  headers->CommitUpdates(false);
}

}  // namespace

void PrintRequestRound(ILayersManager& manager, std::ostream& out) {
  const std::string before = StoredName(manager);
  out << "\nЗаявка на изменение справочника «" << kCodesAlias << "»: код " << kRoundCode << " «" << before << "»\n";
  const int32_t renaming = RecordRename(manager, before + " (по заявке)");
  Accept(manager, renaming);
  out << "  принята заявка на новое наименование; в заново открытом справочнике: «" << StoredName(manager) << "»\n";
  const int32_t back = RecordRename(manager, before);
  Accept(manager, back);
  out << "  принята обратная заявка; в заново открытом справочнике: «" << StoredName(manager) << "»\n";
  RemoveRequest(manager, renaming);
  RemoveRequest(manager, back);
}

}  // namespace mv

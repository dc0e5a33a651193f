/*
 * Takes a change of one codes record through its whole life: recorded in a request, then accepted
 * into the handbook. RecordRename stores a header, edits the codes through the detail of that
 * header and returns the request number, which is all that AcceptRequest needs to find the request
 * again. Each step opens its own layers, so one step sees of another only what was committed, and
 * a commit must come before the next opening. PrintRequestRound chains both steps twice and
 * rereads the name after each acceptance.
 */
#include "demo/uDemoRequests.h"

#include <algorithm>
#include <string>

#include "engine/layer/uLayerCustomizerItf.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uParamValues.h"
#include "platform/com/uDateTime.h"
#include "platform/orvanta/uController.h"
#include "refdata/uRequestModel.h"

namespace mv {

namespace {

using namespace requests;

// The code the printed run renames and renames back.
constexpr const char* kRoundCode = "1001";

// Edit mode and the controller for "СозданиеДетализации" are set before the layer opens, so
// callers can ask for a detail straight away.
ComPtr<ILayer> OpenHeaders(ILayersManager& manager) {
  ComPtr<ILayer> headers = manager.CreateLayer(Variant(kHeaderLayer));
  headers->GetCustomizer()->SetEditMode(1);
  headers->ConnectController("СозданиеДетализации", CreateController("НСИ.Заявки.ИнициализироватьИнтерфейсПользователя"));
  headers->Open(nullptr, false);
  return headers;
}

// Opens a new codes layer on each call, so the answer is the committed name. If the code is
// absent, the answer is the text "(нет кода 1001)" instead of an exception.
std::string StoredName(ILayersManager& manager) {
  ComPtr<ILayer> codes = manager.CreateLayer(Variant(kRequestCodesAlias));
  codes->Open(nullptr, false);
  if (!codes->GetData()->Locate("Код", Variant(kRoundCode))) return std::string("(нет кода ") + kRoundCode + ")";
  return codes->GetData()->FieldByName("Наименование").AsString();
}

// One past the highest number, so gaps are not refilled: headers 1 and 4 give 5. A null number
// counts as 0 and an empty set gives 1. The walk leaves the cursor at the end of the set.
int32_t NextRequestNumber(TStaticSet& headers) {
  int64_t last = 0;
  for (headers.First(); !headers.Eof(); headers.Next())
    last = std::max(last, headers.FieldByName(kRequestNumber).Value().AsInt64Or(0));
  return static_cast<int32_t>(last + 1);
}

// A new request on the codes renaming the round's code to `name`, typed into the codes in request
// mode and saved into the request; answers its number.
int32_t RecordRename(ILayersManager& manager, const std::string& name) {
  ComPtr<ILayer> headers = OpenHeaders(manager);
  TStaticSet& rows = *headers->GetData();
  const int32_t number = NextRequestNumber(rows);
  rows.Append();
  rows.FieldByName(kRequestNumber).SetAsInteger(number);
  rows.FieldByName(kLayerAlias).SetAsString(kRequestCodesAlias);
  rows.Post();
  // The header must be stored by now, because the next step looks it up by number in a newly
  // opened layer and throws if it is not there.
  headers->CommitUpdates(false);

  // This assignment drops the reference to the first layer, so `rows` must not be used from here
  // on.
  headers = OpenRequestHeader(manager, number);
  ComPtr<ILayer> editor = headers->GetDetail("Редактор", false, false);
  TStaticSet& codes = *editor->GetData();
  // Edit works on the current row, so without a successful Locate some other code would be
  // renamed.
  if (!codes.Locate("Код", Variant(kRoundCode))) throw EBaseException("PrintRequestRound", std::string("Нет кода ") + kRoundCode, "RecordRename");
  codes.Edit();
  codes.FieldByName("Наименование").SetAsString(name);
  codes.Post();
  // The detail is committed before its header, so that the edits have reached the request when the
  // request itself is saved.
  editor->CommitUpdates(true);
  headers->CommitUpdates(false);
  return number;
}

}  // namespace

ComPtr<ILayer> OpenRequestHeader(ILayersManager& manager, int32_t number) {
  ComPtr<ILayer> headers = OpenHeaders(manager);
  if (!headers->GetData()->Locate(kRequestNumber, Variant(number)))
    throw EBaseException("OpenRequestHeader", "Заявка № " + std::to_string(number) + " не найдена", "OpenRequestHeader");
  return headers;
}

int AcceptRequest(ILayersManager& manager, int32_t number) {
  ComPtr<ILayer> header = OpenRequestHeader(manager, number);
  TStaticSet& changes = *header->GetDetail(kChangesDetail, false, false)->GetData();
  int accepted = 0;
  // The count rises with the cursor; a request without changes gives 0 and is still dated below.
  for (changes.First(); !changes.Eof(); changes.Next(), ++accepted) {
    changes.Edit();
    changes.FieldByName(kDecision).SetAsInteger(kDecisionAccepted);
    changes.Post();
  }
  ComPtr<ILayer> codes = manager.CreateLayer(Variant(kRequestCodesAlias));
  codes->Open(nullptr, false);
  // The acceptance controller receives only the codes layer, so the request travels in that
  // layer's context and has to be there before Execute.
  codes->GetContextParams()->Set(kChangeHistoryVar, Variant(header));
  auto params = MakeCom<TParamValues>();
  params->Set_Value("Слой", Variant(codes));
  CreateController("НСИ.Заявки.Администратор.ПринятьЗаявки")->Execute(params.Get());
  // The handbook is saved before the request: if this commit throws, neither the decisions nor the
  // date set on the header are committed.
  codes->CommitUpdates(false);
  TStaticSet& row = *header->GetData();
  row.Edit();
  row.FieldByName(kAcceptDate).SetAsDateTime(Today());
  row.Post();
  header->CommitUpdates(false);
  return accepted;
}

void PrintRequestRound(ILayersManager& manager, std::ostream& out) {
  const std::string before = StoredName(manager);
  out << "\nЗаявка на изменение справочника «" << kRequestCodesAlias << "»: код " << kRoundCode << " «" << before << "»\n";
  const int32_t renaming = RecordRename(manager, before + " (по заявке)");
  AcceptRequest(manager, renaming);
  out << "  принята заявка на новое наименование; в заново открытом справочнике: «" << StoredName(manager) << "»\n";
  const int32_t back = RecordRename(manager, before);
  AcceptRequest(manager, back);
  out << "  принята обратная заявка; в заново открытом справочнике: «" << StoredName(manager) << "»\n";
}

}  // namespace mv

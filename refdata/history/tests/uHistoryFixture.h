#pragma once
// A handbook with a history of accepted and pending requests, opened in its history mode.

#include <string>
#include <utility>
#include <vector>

#include "platform/orvanta/tests/uTestControllers.h"
#include "platform/orvanta/uController.h"
#include "refdata/history/uHistoryParams.h"
#include "refdata/tests/uRequestsTestSupport.h"

namespace mv::testing {

inline constexpr const char* kHistoryAlias = "Тест.БезКонтекста";
inline constexpr int kHistoryHandbookLayer = 2992;

// The handbook now: A was renamed twice, C was added, D was deleted, B never changed.
//   request 1 (accepted 10.01.2020 12:00): A "Альфа0" → "Альфа1"
//   request 2 (accepted 10.02.2020 09:30): A "Альфа1" → "Альфа2"; C added as "Гамма"
//   request 3 (accepted 10.03.2020 18:00): D "Дельта" deleted
//   request 5 (pending):                   B → "Бета5"; X (not in the handbook) → "Икс"
class HistoryDatabase : public RequestsDatabase {
 protected:
  void SetUp() override {
    RequestsDatabase::SetUp();
    AddHandbookRecord(501, kHistoryHandbookLayer, "A", "Альфа2");
    AddHandbookRecord(502, kHistoryHandbookLayer, "B", "Бета");
    AddHandbookRecord(503, kHistoryHandbookLayer, "C", "Гамма");
    Change(11, 1, "A", requests::kModified, "Альфа0", "Альфа1", "2020-01-10 12:00:00");
    Change(12, 2, "A", requests::kModified, "Альфа1", "Альфа2", "2020-02-10 09:30:00");
    Change(13, 2, "C", requests::kInserted, "", "Гамма", "2020-02-10 09:30:00");
    Change(14, 3, "D", requests::kDeleted, "Дельта", "", "2020-03-10 18:00:00");
    Change(15, 5, "B", requests::kModified, "Бета", "Бета5", nullptr);
    Change(16, 5, "X", requests::kModified, "", "Икс", nullptr);
    ControllersFactory()->Registrator()->RegisterInstance(
        kShowWarningController, MakeCom<mv::testing::TLambdaController>([this](IParamValues* params) {
          warnings_.emplace_back(params->Get_AsString("Текст"),
                                 params->HasValue("Время") ? params->Get_Value("Время").AsInt32Or(0) : 0);
        }));
  }
  void TearDown() override {
    history_.Reset();
    RequestsDatabase::TearDown();
  }
  // A change row of a request without an account, with its one field change; accepted at
  // `accepted` unless that is null, and accepted by the administrator unless it is request 1: the
  // dated view takes every row accepted since its date, decided or not.
  void Change(int id, int request, const std::string& key, int status, const std::string& oldName,
              const std::string& newName, const char* accepted) {
    AddChange(id, Variant::Null(), request, kHistoryAlias, Variant::Null(), key, Variant::Null(), status);
    MakeCom<TQueryManager>(db_.Settings())
        ->Execute("update NSI_CHANGES set ACCEPT_DATE = ?, UPDATE_DATE = ?, DECISION = ? where ID = ?",
                  {accepted ? Variant(accepted) : Variant::Null(), Variant("2019-12-01 00:00:00"),
                   accepted && request != 1 ? Variant(1) : Variant::Null(), Variant(id)});
    MakeCom<TQueryManager>(db_.Settings())
        ->Execute("insert into NSI_FIELD_CHANGES (ID, REQUEST_NO, ALIAS, NATURAL_KEY, FIELD_NAME, NEW_VALUE, OLD_VALUE, "
                  "STATUS_ID) values (?, ?, ?, ?, 'Наименование', ?, ?, ?)",
                  {Variant(id + 100), Variant(request), Variant(kHistoryAlias), Variant(key),
                   newName.empty() ? Variant::Null() : Variant(newName),
                   oldName.empty() ? Variant::Null() : Variant(oldName), Variant(status)});
  }
  void OpenHistory(std::initializer_list<std::pair<const char*, Variant>> params) {
    history_ = Layer(kHistoryAlias);
    ComPtr<IVariables> context = CoVariables::Create();
    context->Set(requests::kHistoryVar, Variant(int32_t{1}));
    for (const auto& [name, value] : params) context->Set(name, value);
    history_->Open(context.Get(), true);
  }
  // "key=name/status" of every record shown, by natural key.
  std::vector<std::string> Shown() {
    TStaticSet& data = *history_->GetData();
    data.SetIndexFieldNames("NaturalKey");
    std::vector<std::string> rows;
    for (data.First(); !data.Eof(); data.Next())
      rows.push_back(data.FieldByName("NaturalKey").AsString() + "=" + data.FieldByName("Наименование").AsString() + "/" +
                     std::to_string(data.FieldByName("СтатусИД").AsInteger()));
    return rows;
  }
  std::string StoredNames() {
    std::string names;
    TStaticSet rows;
    MakeCom<TQueryManager>(db_.Settings())
        ->FetchInto("select STRFIELD00, STRFIELD01 from LayerData where LayerRef = 2992 order by STRFIELD00", {}, rows);
    for (rows.First(); !rows.Eof(); rows.Next()) names += rows.Fields(0).AsString() + "=" + rows.Fields(1).AsString() + ";";
    return names;
  }

  ComPtr<ILayer> history_;
  std::vector<std::pair<std::string, int32_t>> warnings_;
};

}  // namespace mv::testing

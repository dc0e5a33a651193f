// Organisation, classifier and income-code linked fields over a host's handbook collection (a
// small in-memory one here) and, for the classifier fill, a throw-away database.

#include <gmock/gmock.h>

#include <map>
#include <optional>

#include "engine/fields/tests/uLinkedRecord.h"
#include "engine/fields/uLinkedFieldInfoFactory.h"
#include "engine/fields/uOrgClsLinkedFields.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uBaseObject.h"
#include "platform/zelmar5/db/uTestDatabase.h"
#include "platform/zelmar5/uQueryManager.h"

using namespace mv;
using mv::testing::LinkedRecord;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace {

// A classifier (code -> column -> value) or a table of rows with the columns ID, Org_ref, Acc, bank_ref, BankName.
class TFakeHandBook : public ComImplements<TBaseObject, IHandBook> {
 public:
  // Drives CodeExists and GetValue, while `rows` drives SelectRows. The two are independent, so a
  // test fills only the store its handler is going to read.
  std::map<int64_t, std::map<std::string, std::string>> codes;
  std::vector<std::map<std::string, Variant>> rows;
  std::vector<std::string> filters;
  // -1 plays the cancelled dialog: SelectDialog answers false for it and true for any other value.
  int64_t choice = -1;

  bool CodeExists(int64_t code) override { return codes.count(code) > 0; }
  // An unknown code and a known code without the column both give Null, so the caller has to use
  // CodeExists to tell them apart. The count check keeps at() from throwing.
  Variant GetValue(int64_t code, const std::string& column) override {
    auto row = codes.find(code);
    if (row == codes.end() || !row->second.count(column)) return Variant::Null();
    return Variant(row->second.at(column));
  }
  // The rows whose ID the filter names: "(id = N)" or "ID in (N,M)". The columns are those the
  // rows hold (whole numbers or texts), and "cor" of the banks.
  void SelectRows(const std::string& filter, TStaticSet& out) override {
    // Recorded before any row is matched, so a test can count the reads and check their text even
    // when no row is found.
    filters.push_back(filter);
    // The caller's dataset is rebuilt from nothing on each call: closed, stripped of its columns,
    // given new ones and opened again. Columns left from an earlier read would otherwise mix with
    // those of this handbook.
    out.Close();
    out.ClearFields();
    // Declared up front, so the column exists even when no row holds it. The FindField check below
    // then skips a row's own "cor" instead of adding it a second time.
    out.AddField("cor", FieldType::String, 20);
    // The columns are the union over all rows, and the first row that holds a name decides its
    // type. A row lacking a column, as the second organisation lacks INN20, simply leaves it
    // unset.
    for (const auto& row : rows)
      for (const auto& [name, value] : row)
        if (!out.FindField(name)) out.AddField(name, value.IsString() ? FieldType::String : FieldType::Integer, 40);
    out.Open();
    for (const auto& row : rows) {
      // at() throws for a row without "ID", so each row a test supplies must have one.
      const std::string id = row.at("ID").AsString();
      // rfind at position 0 is a "starts with" test. For "ID in (10,11,12)", 16 characters long,
      // substr(7, 8) leaves "10,11,12". The commas put around both the list and the ID make whole
      // numbers match, so ID 1 is not found inside 10.
      const bool listed = filter.rfind("ID in (", 0) == 0 && ("," + filter.substr(7, filter.size() - 8) + ",").find("," + id + ",") != std::string::npos;
      // The single form is compared exactly, with its lower-case "id" and its spaces. A filter in
      // some other form is no error: it gives an open dataset without rows.
      if (filter != "(id = " + id + ")" && !listed) continue;
      out.Append();
      for (const auto& [name, value] : row) out.FieldByName(name).SetValue(value);
      out.Post();
    }
  }
  std::string DefaultFilter() override { return "Active = 1"; }
  bool SelectDialog(int64_t current, const std::string& filter, int64_t& chosen) override {
    // Goes into the same list as the SelectRows filters, with the code the dialog was opened on
    // added at the end.
    filters.push_back(filter + " от " + std::to_string(current));
    // Written even for a cancel, when it hands back -1, so a caller must look at the result before
    // using it.
    chosen = choice;
    return choice != -1;
  }
};

class TFakeOrganizations : public ComImplements<TBaseObject, IOrganizationsService> {
 public:
  std::vector<std::string> lookups;
  Variant FindID(const std::vector<std::string>& keys, const std::vector<Variant>& values) override {
    std::string text;
    // Keys and values are paired by index, so `values` must be at least as long as `keys`. The
    // order of the keys shows in the text, and a lookup with the same keys in another order would
    // not be recognised.
    for (size_t i = 0; i < keys.size(); ++i) text += keys[i] + "=" + values[i].AsString() + ";";
    lookups.push_back(text);
    // The whole text is compared, so INN 7701 alone gives organisation 10, while the same INN
    // together with INN20 7702 gives 11.
    if (text == "INN=7701;") return Variant(10);
    if (text == "INN=7701;INN20=7702;") return Variant(11);
    return Variant::Null();
  }
  Variant GetValue(int64_t id, const std::string& column) override {
    // The INN is the same number for every organisation. Other columns answer with the ID and the
    // column name, such as "10.NAME", so an expectation shows both which organisation and which
    // column was read.
    if (column == "INN") return Variant(7701);
    return Variant(std::to_string(id) + "." + column);
  }
};

class TFakeCollection : public ComImplements<TBaseObject, IHandBookCollection> {
 public:
  // Filled on demand by GetHandBook. A test calls GetHandBook first and only then reaches through
  // handbooks[name], because operator[] alone would insert a null pointer.
  std::map<std::string, ComPtr<TFakeHandBook>> handbooks;
  ComPtr<TFakeOrganizations> organizations = MakeCom<TFakeOrganizations>();
  ComPtr<IHandBook> GetHandBook(const std::string& name) override {
    // Taken by reference, so the handbook made on the next line is stored in the map, and later
    // calls with this name get the same object. The name is case-sensitive here.
    auto& handbook = handbooks[name];
    if (!handbook) handbook = MakeCom<TFakeHandBook>();
    return handbook;
  }
  ComPtr<IOrganizationsService> Organizations() override { return organizations; }
  Variant GetSetting(int32_t) override { return Variant::Null(); }
  bool SelectOrganizationAndAccount(const std::string&, int64_t&, int64_t&) override { return false; }
  // Each choice records its handbook and filter and answers `chosen` (nullopt: a cancel).
  std::vector<std::string> choices;
  std::optional<std::string> chosen;
  void SelectClsCodes(const std::string& handbook, int32_t flags, const std::string& filter, std::string& codes,
                      const std::string& selected, bool& confirmed) override {
    // The choice is recorded before it is answered, so cancelled dialogs are listed too. The parts
    // are handbook, flags, filter and preselected codes.
    choices.push_back(handbook + "|" + std::to_string(flags) + "|" + filter + "|" + selected);
    confirmed = chosen.has_value();
    // On a cancel `codes` is left as the caller passed it.
    if (chosen) codes = *chosen;
  }
};

// Each link pairs a handbook column with a dataset field and is marked Reverse. Tests that need a
// link without that flag add it afterwards with flags 0. A null `context` gives a handler without
// a handbook collection.
template <class Handler>
ComPtr<Handler> MakeHandler(const std::string& main, std::initializer_list<std::pair<const char*, const char*>> links,
                            IUnknown* context) {
  auto handler = MakeCom<Handler>();
  handler->SetMainFieldName(main);
  for (const auto& [source, field] : links) handler->AddLink(source, LinkFlags::Reverse, field);
  handler->SetContext(ComPtr<IUnknown>(context));
  return handler;
}

TEST(ClsLinkedFields, CodesAreChosenInTheClassifiersTableAndACancelKeepsThem) {
  auto collection = MakeCom<TFakeCollection>();
  auto handler = MakeHandler<TClsLinkedFieldInfo>("Код", {}, static_cast<IHandBookCollection*>(collection.Get()));
  handler->SetParam("ClsName", Variant("FacialAccCls"));
  // A non-empty starting value, since an empty one could not show whether the cancel cleared it.
  std::string codes = "before";
  EXPECT_FALSE(handler->SelectCodes("ID between 1 and 9", codes));
  EXPECT_EQ(codes, "before");
  collection->chosen = "15,16";
  EXPECT_TRUE(handler->SelectCodes("", codes));
  EXPECT_EQ(codes, "15,16");
  // "FacialAccCls" has become the table name "FacialAcc_Cls". The last part is empty in both
  // entries, so the text already in `codes` is not passed on as a preselection.
  EXPECT_EQ(collection->choices, (std::vector<std::string>{"FacialAcc_Cls|0|ID between 1 and 9|", "FacialAcc_Cls|0||"}));
  // With no collection there is nothing to choose from, and the call answers as for a cancel.
  auto alone = MakeHandler<TClsLinkedFieldInfo>("Код", {}, nullptr);
  EXPECT_FALSE(alone->SelectCodes("", codes));
}

TEST(ClsLinkedFields, ClassifierNamesMapToTheirTables) {
  // The name is found whatever its case. "KOSGU" below comes back as it was given.
  EXPECT_EQ(GetClsName("finsourcecls"), "NotifyTypes");
  EXPECT_EQ(GetClsName("SubKESR"), "KESRSubCode");
  EXPECT_EQ(GetClsName("KOSGU"), "KOSGU");
}

TEST(ClsLinkedFields, KnownCodeFillsUnknownCodeEmptiesAndValidationNamesTheField) {
  auto collection = MakeCom<TFakeCollection>();
  collection->GetHandBook("FinSourceCls");
  // The codes stand under the classifier's own name, not under its table NotifyTypes: the handler
  // asks the collection for "FinSourceCls" when it fills a record.
  collection->handbooks["FinSourceCls"]->codes = {{1, {{"Name", "Бюджет"}, {"Short", "Б"}}}};
  auto handler = MakeHandler<TClsLinkedFieldInfo>("Код", {{"Name", "Наименование"}, {"Short", "Кратко"}},
                                                  static_cast<IHandBookCollection*>(collection.Get()));
  // Lower case on purpose: the parameter works here just as "ClsName" does in the other tests.
  handler->SetParam("clsname", Variant("FinSourceCls"));
  LinkedRecord record(handler, {{"Код", FieldType::Integer}, {"Наименование", FieldType::String}, {"Кратко", FieldType::String}});
  record.Type("Код", "1");
  EXPECT_EQ(record.Text("Наименование"), "Бюджет");
  EXPECT_EQ(record.Text("Кратко"), "Б");
  std::string message;
  EXPECT_TRUE(handler->ValidateField(record.Data(), "Код", message));
  // Code 9 is not in the classifier. The linked fields must be emptied, or the record would keep
  // the name of code 1 beside code 9.
  record.Type("Код", "9");
  EXPECT_EQ(record.Text("Наименование"), "");
  EXPECT_EQ(record.Text("Кратко"), "");
  // The message has to show the label the user sees, so the label is made different from the field
  // name.
  record.Data().FieldByName("Код").SetDisplayLabel("Источник");
  EXPECT_FALSE(handler->ValidateField(record.Data(), "Код", message));
  EXPECT_EQ(message, "Неверное значение классификатора. Поле: Источник");
  // The main field counts as read-only for the user, and its name is matched without regard to
  // case.
  EXPECT_TRUE(handler->IsFieldReadOnly("код"));

  // The dialog starts from the current code and puts the chosen one into the main field.
  collection->handbooks["FinSourceCls"]->choice = 1;
  // The record still holds the invalid code 9 here. Choosing 1 must also run the fill, which the
  // name checked below proves.
  handler->ShowHandbook(record.Data(), "Код", nullptr);
  EXPECT_EQ(record.Text("Код"), "1");
  EXPECT_EQ(record.Text("Наименование"), "Бюджет");
}

TEST(ClsLinkedFields, WithoutACollectionEveryValueIsValidAndNothingIsFound) {
  auto handler = MakeHandler<TClsLinkedFieldInfo>("Код", {{"Name", "Наименование"}}, nullptr);
  handler->SetParam("ClsName", Variant("FinSourceCls"));
  LinkedRecord record(handler, {{"Код", FieldType::Integer}, {"Наименование", FieldType::String}});
  // An old value in the linked field shows that a code that cannot be looked up clears the field
  // instead of leaving it alone.
  record.Preset("Наименование", "было");
  record.Type("Код", "1");
  EXPECT_EQ(record.Text("Наименование"), "");
  std::string message;
  // Without a handbook there is nothing to check the code against, so it is accepted and the user
  // is not blocked.
  EXPECT_TRUE(handler->ValidateField(record.Data(), "Код", message));
  // Passes if the call returns: without a collection it must do nothing rather than fail.
  handler->ShowHandbook(record.Data(), "Код", nullptr);
}

TEST(ClsLinkedFields, FillAllRecordsReadsTheClassifierTable) {
  TestDatabase db(R"(
CREATE TABLE NotifyTypes (ID INTEGER NOT NULL PRIMARY KEY, Name VARCHAR(40), Short VARCHAR(10));
INSERT INTO NotifyTypes VALUES (1, 'Бюджет', 'Б');
INSERT INTO NotifyTypes VALUES (2, 'Внебюджет', 'В');
)");
  // No collection is given: filling a whole dataset goes through the query manager, straight to
  // the table that "FinSourceCls" maps to.
  auto handler = MakeHandler<TClsLinkedFieldInfo>("Код", {{"Name", "Наименование"}, {"Short", "Кратко"}}, nullptr);
  handler->SetParam("ClsName", Variant("FinSourceCls"));
  handler->SetQueryManager(MakeCom<TQueryManager>(db.Settings()));
  TStaticSet data;
  data.AddField("Код", FieldType::Integer);
  data.AddField("Наименование", FieldType::String, 40);
  data.AddField("Кратко", FieldType::String, 10);
  data.Open();
  // The order differs from the table's and 3 has no row there, so the result is right only if
  // records are matched by code and not by position. Code 3 ends with both fields empty.
  for (int code : {2, 1, 3}) {
    data.Append();
    data.FieldByName("Код").SetAsInteger(code);
    data.Post();
  }
  handler->FillDataSet(data);
  std::vector<std::string> rows;
  for (data.First(); !data.Eof(); data.Next())
    rows.push_back(data.FieldByName("Наименование").AsString() + "/" + data.FieldByName("Кратко").AsString());
  EXPECT_THAT(rows, ElementsAre("Внебюджет/В", "Бюджет/Б", "/"));

  // Names from the metadata go into the statement only as plain identifiers.
  handler->AddLink("Name; drop table NotifyTypes", 0, "Кратко");
  EXPECT_THROW(handler->FillDataSet(data), EIllegalArgumentException);
}

TEST(KDLinkedFields, IncomeCodeShowsFormattedAndReformattingIsNoChange) {
  auto collection = MakeCom<TFakeCollection>();
  collection->GetHandBook("KD");
  // The 20 digits are cut into groups of 3, 1, 2, 5, 2, 4 and 3, which gives
  // 182.1.01.02010.01.1000.110.
  collection->handbooks["KD"]->codes = {{5, {{"KDValue", "18210102010011000110"}}}};
  auto handler = MakeHandler<TKDLinkedFieldInfo>("Код", {{"KDValue", "КД"}}, static_cast<IHandBookCollection*>(collection.Get()));
  handler->SetParam("ClsName", Variant("KD"));
  LinkedRecord record(handler, {{"Код", FieldType::Integer}, {"КД", FieldType::String}});
  record.Type("Код", "5");
  EXPECT_EQ(record.Text("КД"), "182.1.01.02010.01.1000.110");

  TestDatabase db(R"(
CREATE TABLE KD (ID INTEGER NOT NULL PRIMARY KEY, KDValue VARCHAR(20));
INSERT INTO KD VALUES (5, '18210102010011000110');
)");
  handler->SetQueryManager(MakeCom<TQueryManager>(db.Settings()));
  TStaticSet data;
  data.AddField("Код", FieldType::Integer);
  // Must be wider than the table's 20 characters, since the six dots make the shown code 26 long.
  data.AddField("КД", FieldType::String, 40);
  data.Open();
  data.Append();
  data.FieldByName("Код").SetAsInteger(5);
  data.Post();
  // Makes the appended row Unmodified. Without it the row would still count as inserted, and the
  // status check at the end would say nothing about the fill.
  data.CommitUpdates();
  handler->FillDataSet(data);
  data.First();
  EXPECT_EQ(data.FieldByName("КД").AsString(), "182.1.01.02010.01.1000.110");
  // The fill has written the formatted code into the row, yet the row must not look edited, or
  // merely showing it would leave a change to save.
  EXPECT_EQ(data.GetUpdateStatus(), UpdateStatus::Unmodified);
}

TEST(OrgLinkedFields, TaxNumbersFindTheOrganisation) {
  auto collection = MakeCom<TFakeCollection>();
  auto handler = MakeHandler<TOrgLinkedFieldInfo>("Организация", {{"INN", "ИНН"}, {"KPP", "КПП"}, {"NAME", "Наименование"}},
                                                  static_cast<IHandBookCollection*>(collection.Get()));
  LinkedRecord record(handler, {{"Организация", FieldType::Integer},
                                {"ИНН", FieldType::Float},
                                {"КПП", FieldType::String},
                                {"Наименование", FieldType::String}});
  // КПП is still empty, so the search uses the INN alone and finds organisation 10. The INN field
  // is a Float but must reach the lookup as "7701", without a fraction.
  record.Type("ИНН", "7701");
  EXPECT_EQ(record.Text("Организация"), "10");
  // The forward fill after the lookup reads the mapped columns (KPP is INN20).
  EXPECT_EQ(record.Text("Наименование"), "10.NAME");
  EXPECT_EQ(record.Text("КПП"), "10.INN20");
  // Replaces the "10.INN20" left by the fill and starts no lookup itself. The next INN typed is
  // then searched together with it, under the key INN20.
  record.Preset("КПП", "7702");
  record.Type("ИНН", "7701");
  EXPECT_EQ(record.Text("Организация"), "11");
  // Two typed values, two lookups: the fill that writes ИНН and КПП back after each search must
  // not start another search, although both links are Reverse. The check stands before the failing
  // lookup, which would add an entry.
  EXPECT_THAT(collection->organizations->lookups, ElementsAre("INN=7701;", "INN=7701;INN20=7702;"));
  EXPECT_THAT([&] { record.Type("ИНН", "1"); },
              ::testing::ThrowsMessage<EBaseException>(HasSubstr("Организация с указанными атрибутами не существует")));
  EXPECT_TRUE(handler->IsFieldReadOnly("Организация"));
}

TEST(OrgLinkedFields, WithoutAnInnLinkTheLookupIsRefused) {
  auto handler = MakeHandler<TOrgLinkedFieldInfo>("Организация", {{"KPP", "КПП"}}, nullptr);
  LinkedRecord record(handler, {{"Организация", FieldType::Integer}, {"КПП", FieldType::String}});
  // A КПП alone cannot identify an organisation, so the handler raises an error naming the missing
  // field before any service is needed.
  EXPECT_THAT([&] { record.Type("КПП", "7702"); },
              ::testing::ThrowsMessage<EBaseException>(
                  HasSubstr("TOrgLinkedFieldInfo.GetParentValueByChild: не найдено поле ИНН")));
}

TEST(OrgLinkedFields, AccountAttributesComeFromTheAccountOrItsBank) {
  auto collection = MakeCom<TFakeCollection>();
  collection->GetHandBook("Accounts");
  // The account has its own BankName, but empty, and points to bank 4, which has both a name and
  // the "cor" value. This separates what is read from the account from what is read from the bank.
  collection->handbooks["Accounts"]->rows = {
      {{"ID", Variant(3)}, {"Org_ref", Variant(10)}, {"Acc", Variant("40702")}, {"bank_ref", Variant(4)},
       {"BankName", Variant("")}}};
  collection->GetHandBook("Banks");
  collection->handbooks["Banks"]->rows = {{{"ID", Variant(4)}, {"BankName", Variant("Банк")}, {"cor", Variant("30101")}}};
  auto handler = MakeHandler<TOrgLinkedFieldInfo>(
      "Организация", {{"AccRef", "Счет"}, {"Acc", "НомерСчета"}, {"Bank_name", "Банк"}},
      static_cast<IHandBookCollection*>(collection.Get()));
  handler->AddLink("cor", 0, "Корсчет");
  LinkedRecord record(handler, {{"Организация", FieldType::Integer},
                                {"Счет", FieldType::Integer},
                                {"НомерСчета", FieldType::String},
                                {"Банк", FieldType::String},
                                {"Корсчет", FieldType::String}});
  // The account must be in the record before the organisation is typed, because the fill that
  // follows reads the attributes of account 3.
  record.Preset("Счет", "3");
  record.Type("Организация", "10");
  EXPECT_EQ(record.Text("НомерСчета"), "40702");
  // The account's row has no "cor" value, so it comes from bank 4, reached through bank_ref.
  EXPECT_EQ(record.Text("Корсчет"), "30101");
  // Stays empty although bank 4 is named "Банк": the account's row holds the BankName column
  // itself, with an empty text.
  EXPECT_EQ(record.Text("Банк"), "");
  // A column the accounts handbook lacks is reported.
  handler->AddLink("BankDepNumber", 0, "Банк");
  EXPECT_THAT([&] { record.Type("Организация", "11"); },
              ::testing::ThrowsMessage<EBaseException>(
                  HasSubstr("поле \"BankDepNumber\" не найдено в справочнике счетов")));
}

TEST(OrgLinkedFields, FillAllRecordsReadsTheOrganisationsOnce) {
  auto collection = MakeCom<TFakeCollection>();
  collection->GetHandBook("Organizations");
  collection->handbooks["Organizations"]->rows = {{{"ID", Variant(10)}, {"NAME", Variant("Школа")}, {"INN20", Variant("7702")}},
                                                  {{"ID", Variant(11)}, {"NAME", Variant("Больница")}}};
  auto handler = MakeHandler<TOrgLinkedFieldInfo>("Организация", {{"NAME", "Наименование"}, {"KPP", "КПП"}},
                                                  static_cast<IHandBookCollection*>(collection.Get()));
  TStaticSet data;
  data.AddField("Организация", FieldType::Integer);
  data.AddField("Наименование", FieldType::String, 40);
  data.AddField("КПП", FieldType::String, 40);
  data.Open();
  // 11 comes twice and 12 is in no row, which covers both a repeated and an unknown organisation.
  for (int id : {11, 10, 11, 12}) {
    data.Append();
    data.FieldByName("Организация").SetAsInteger(id);
    data.Post();
  }
  handler->FillDataSet(data);
  // One entry means one read for all four records. The IDs are listed once each and in ascending
  // order, whatever their order in the dataset.
  EXPECT_THAT(collection->handbooks["Organizations"]->filters, ElementsAre("ID in (10,11,12)"));
  std::vector<std::string> rows;
  for (data.First(); !data.Eof(); data.Next())
    rows.push_back(data.FieldByName("Наименование").AsString() + "/" + data.FieldByName("КПП").AsString());
  // The records keep their own order and both rows with 11 are filled. КПП is taken from INN20,
  // which organisation 11 lacks, and the unknown 12 is left empty in both fields.
  EXPECT_THAT(rows, ElementsAre("Больница/", "Школа/7702", "Больница/", "/"));
}

TEST(ClsLinkedFields, ClassifierNameComesFromAPropertySource) {
  class TProperties : public TBaseObject {
   public:
    Variant GetPropValue(const std::string& name) override {
      // Answers Null for other names, so the handler must cope with properties the source does not
      // have.
      return name == "ClsName" ? Variant("FinTypeCls") : Variant::Null();
    }
  };
  auto handler = MakeCom<TClsLinkedFieldInfo>();
  // A null source is allowed and leaves the classifier name empty.
  handler->ApplyProperties(nullptr);
  EXPECT_EQ(handler->ClassifierName(), "");
  handler->ApplyProperties(MakeCom<TProperties>().Get());
  // The name is kept as the source gave it and is not replaced by a table name.
  EXPECT_EQ(handler->ClassifierName(), "FinTypeCls");
}

TEST(OrgLinkedFields, TheHandlerFactoryMakesTheHandbookHandlersByTheirClasses) {
  auto factory = MakeCom<TLinkedFieldInfoFactory>();
  // Each entry gives the name a handler is asked for by and, last, the class to make. The
  // lower-case "organization" below must still find its entry.
  factory->RegisterHandlers({{"Organization", "", "TOrgLinkedFieldInfo"}, {"Cls", "", "TClsLinkedFieldInfo"},
                             {"KD", "", "TKDLinkedFieldInfo"}});
  EXPECT_TRUE(dynamic_cast<TOrgLinkedFieldInfo*>(factory->CreateHandler("organization").As<ILinkedFieldHandler>().Get()));
  EXPECT_TRUE(dynamic_cast<TKDLinkedFieldInfo*>(factory->CreateHandler("KD").As<ILinkedFieldHandler>().Get()));
}

}  // namespace

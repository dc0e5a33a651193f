// Linked-field kinds of the document forms against doubles of the host's services and of the
// query manager that record what they are asked: batched fills, bound ID lists, handbook
// statements, the reference dialog, organisations by INN and KPP, accounting operations, and the
// kind names of the forms' factories.

#include <gmock/gmock.h>

#include <set>

#include "engine/fields/uLinkedFieldInfoFactory.h"
#include "engine/fields/uOrgClsLinkedFields.h"
#include "metaeditors/documents/uBudgetLinkedFields.h"
#include "metaeditors/documents/uBuhOpLinkedField.h"
#include "metaeditors/documents/uDocumentLinkedFieldKinds.h"
#include "metaeditors/documents/uHandBookLinkedField.h"
#include "metaeditors/documents/uOldLayerLinkedFields.h"
#include "platform/belmaro/uBaseObject.h"
#include "platform/tarvel5/uXmlDocument.h"
#include "platform/zelmar5/uFieldClasses.h"
#include "platform/zelmar5/db/uTestDatabase.h"
#include "platform/zelmar5/uQueryManager.h"
#include "platform/zelmar5/tests/uQueryManagerDouble.h"

using namespace mv;
using namespace mv::documents;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;

namespace {

// Rows by statement: the catalogue knows table ITEMS; the items statement gives one row (ID,
// NAME "Имя<id>") per bound ID; InterfacesBuhOp gives `operations`.
class TRecordingQueries : public mv::testing::TQueryManagerDouble {
 public:
  // One entry per call to `FetchInto`, holding the statement text apart from its bound values, so
  // a test can check that an ID travelled as a parameter and not inside the SQL.
  struct TStatement {
    std::string sql;
    std::vector<Variant> params;
  };
  // Grows in call order, catalogue queries included, and is never emptied by the class itself. A
  // test that wants to count only later statements has to clear it first.
  std::vector<TStatement> statements;
  // Answered in the order given here, since the double does not sort. A priority may be a null
  // Variant, which reaches the caller as a null column.
  std::vector<std::pair<int32_t, Variant>> operations;  // code, priority

  // The statement is logged before it is answered, so even one that yields no rows is counted. The
  // answer is picked by a substring of the SQL: catalogue first, then operations, and whatever is
  // left is taken for the items statement. A new kind of statement therefore needs its own branch
  // above the last one, or it gets ID and NAME columns.
  void FetchInto(const std::string& sql, const std::vector<Variant>& params, TStaticSet& target) override {
    statements.push_back({sql, params});
    if (sql.find("rdb$relations") != std::string::npos) {
      target.AddField("T", FieldType::String, 63);
      target.AddField("C", FieldType::String, 63);
      target.Open();
      // The second bound parameter carries the table name. The comparison ignores case and the
      // answer is the catalogue's spelling, so asking for "Items" gives ITEMS, the form the
      // expected statements quote. For another name the set is open but empty, which is how the
      // double says that the table does not exist.
      if (SameText(params.at(1).AsString(), "Items")) {
        target.Append();
        target.Fields(0).SetAsString("ITEMS");
        target.Post();
      }
      return;
    }
    if (sql.find("InterfacesBuhOp") != std::string::npos) {
      target.AddField("BuhOperationCls", FieldType::Integer);
      target.AddField("DetailNumber", FieldType::Integer);
      target.AddField("BuhOperationPriority", FieldType::Integer);
      target.Open();
      for (const auto& [code, priority] : operations) {
        target.Append();
        target.Fields(0).SetAsInteger(code);
        // `SetValue` lets a null priority through as null, where an integer setter would need a
        // number. DetailNumber is left unset in these rows.
        target.Fields(2).SetValue(priority);
        target.Post();
      }
      return;
    }
    target.AddField("ID", FieldType::Integer);
    target.AddField("NAME", FieldType::String, 40);
    target.Open();
    for (const Variant& id : params) {
      // A parameter that is no number, or is negative, gets no row. A kind that binds -1 for an
      // unusable key thus receives an open, empty set, just as for an ID that is not in the table.
      if (!id.IsNumeric() || id.AsInt64() < 0) continue;
      target.Append();
      target.Fields(0).SetAsInteger(id.AsInt64());
      target.Fields(1).SetAsString("Имя" + id.AsString());
      target.Post();
    }
  }
  // Returns copies of the statements without the catalogue queries, so tests can index the batches
  // directly and do not depend on how often the table name is checked.
  std::vector<TStatement> Lookups() const {
    std::vector<TStatement> out;
    for (const TStatement& s : statements)
      if (s.sql.find("rdb$relations") == std::string::npos) out.push_back(s);
    return out;
  }
};

// The element is created by the caller's document and is not appended to it. Attributes are set in
// the order listed, and one left out of the list is truly absent, which differs from an empty
// value.
TXmlNode LinkedFieldElement(TXmlDocument& document, const std::vector<std::pair<std::string, std::string>>& attributes) {
  TXmlNode element = document.CreateElement("LinkedField");
  for (const auto& [name, value] : attributes) element.SetAttribute(name, value);
  return element;
}

// The blanks around the table name are deliberate: the expected statements contain "ITEMS" without
// them, so the kind has to trim the attribute. The result has neither a query manager nor a host
// context, and each test sets the one it needs. The XML document is local, so the kind is used
// after that document has gone out of scope.
ComPtr<THBLinkedFieldInfo> ItemsHandBook(const std::string& handBookId = "5") {
  TXmlDocument document;
  auto kind = MakeCom<THBLinkedFieldInfo>();
  kind->ReadXmlElement(LinkedFieldElement(document, {{"HBTable", " Items "}, {"HBID", handBookId}, {"HBTitle", "Товары"}}));
  kind->SetMainFieldName("ItemRef");
  kind->AddLink("NAME", 0, "ItemName");
  return kind;
}

// Appends one posted record per value and leaves ItemName unset, so whatever a test later finds
// there was written by the kind. With a String main field the values may be arbitrary text; with
// an Integer field they have to be numbers. The cursor ends on the last record.
void MakeItems(TStaticSet& data, FieldType mainType, const std::vector<std::string>& values) {
  data.AddField("ItemRef", mainType, 40);
  data.AddField("ItemName", FieldType::String, 40);
  data.Open();
  for (const std::string& value : values) {
    data.Append();
    // An empty string stands for a null reference: the field is left untouched instead of being
    // set to "".
    if (!value.empty()) data.FieldByName("ItemRef").SetAsString(value);
    data.Post();
  }
}

}  // namespace

// Fills 254 records that refer to 250 distinct IDs. Without removal of the repeats the third batch
// would hold more than 50 parameters, and with one query per record there would be far more than
// three lookups.
TEST(DocLinkedFields, ABatchedFillReadsDistinctIdsAHundredAtATimeAndFillsEveryRecord) {
  std::vector<std::string> values;
  for (int id = 1; id <= 250; ++id) values.push_back(std::to_string(id));
  // The repeated 7 belongs to an earlier batch than the repeated 250, so duplicates must be
  // removed over the whole data set and not just inside one batch. The nulls must add no
  // parameter.
  values.insert(values.end(), {"7", "", "250", ""});  // repeats and nulls
  TStaticSet data;
  MakeItems(data, FieldType::Integer, values);
  auto queries = MakeCom<TRecordingQueries>();
  auto kind = ItemsHandBook();
  kind->SetQueryManager(queries);
  kind->FillDataSet(data);

  const auto lookups = queries->Lookups();
  // 250 distinct IDs at 100 per statement give batches of 100, 100 and 50.
  ASSERT_EQ(lookups.size(), 3u);
  EXPECT_EQ(lookups[0].params.size(), 100u);
  EXPECT_EQ(lookups[1].params.size(), 100u);
  EXPECT_EQ(lookups[2].params.size(), 50u);
  std::string marks = "?";
  for (int i = 1; i < 100; ++i) marks += ",?";
  // A full batch has exactly 100 question marks, one for each bound value, and the table name is
  // the catalogue's spelling in quotes.
  EXPECT_EQ(lookups[0].sql, "select * from \"ITEMS\" where (id in (" + marks + "))") << "IDs are bound, never pasted";
  // The three batches hold 250 parameters in total, so finding 250 different values among them
  // proves that no ID was asked twice.
  std::set<int64_t> asked;
  for (const auto& lookup : lookups)
    for (const Variant& id : lookup.params) asked.insert(id.AsInt64());
  EXPECT_EQ(asked.size(), 250u) << "each distinct value once";
  // Visits all records, the repeated ones too. The double derives the name from the ID, so a
  // record given another ID's row would show a wrong name; a record with a null reference must end
  // with an empty name.
  for (data.First(); !data.Eof(); data.Next()) {
    TField& main = data.FieldByName("ItemRef");
    EXPECT_EQ(data.FieldByName("ItemName").AsString(), main.IsNull() ? "" : "Имя" + main.AsString());
  }

  TStaticSet empty;
  MakeItems(empty, FieldType::Integer, {});
  // Drops the statements of the first fill, so the check below sees only what the empty data set
  // causes. The kind and its query manager are the ones already used.
  queries->statements.clear();
  kind->FillDataSet(empty);
  EXPECT_TRUE(queries->statements.empty()) << "an empty data set runs no query";
}

// Covers both ways of filling: the batch over the whole data set, which skips unusable texts, and
// the single record, which still runs a lookup but with a value that matches nothing.
TEST(DocLinkedFields, AMainFieldTextThatIsNoIdNeverReachesAStatement) {
  TStaticSet data;
  // Only "5" and " 6 " are IDs, the latter once its blanks are trimmed. The other two begin with a
  // digit, so a parser that stops at the first non-digit would wrongly read them as 1 and 7.
  MakeItems(data, FieldType::String, {"1) or (1=1", "5", " 6 ", "7;drop table Items"});
  auto queries = MakeCom<TRecordingQueries>();
  auto kind = ItemsHandBook();
  kind->SetQueryManager(queries);
  kind->FillDataSet(data);
  data.First();
  kind->FillCurrentRecord(data);  // the lookup of the hostile text itself
  // Goes through the complete log and not through `Lookups`, so the catalogue queries are held to
  // the same rule.
  for (const auto& statement : queries->statements) {
    EXPECT_THAT(statement.sql, Not(HasSubstr("1=1")));
    EXPECT_THAT(statement.sql, Not(HasSubstr("drop")));
    for (const Variant& param : statement.params) EXPECT_THAT(param.AsString(), Not(HasSubstr("1=1")));
  }
  const auto lookups = queries->Lookups();
  // One statement from the batched fill and one from `FillCurrentRecord`.
  ASSERT_EQ(lookups.size(), 2u);
  ASSERT_EQ(lookups[0].params.size(), 2u) << "5 and 6 only";
  EXPECT_EQ(lookups[1].params.size(), 1u);
  EXPECT_EQ(lookups[1].params[0].AsInt64(), -1) << "a text that is no ID finds nothing";
}

// Checks only the prepared text and its macro; no statement is opened here. The IDs stay behind
// the name @pID in the text, and their values are kept in the macro.
TEST(DocLinkedFields, HandBookStatementsAndRequiredAttributes) {
  auto queries = MakeCom<TRecordingQueries>();
  struct Case {
    std::string handBook;
    std::vector<int64_t> ids;
    std::string sql;
  };
  // For handbook 2 the row key is built from two IDs: yardstick 1 with dependent yardstick 3 gives
  // "13". This half returns yardsticks that have dependents, and the other half those that have
  // none, keyed by their plain ID. The conditions on ys2.id exclude each other, so one joined row
  // cannot come from both halves.
  const std::string withDemands =
      "select cast(ys.ID || ys2.id as varchar(20)) as ID, ys.ID as YSID, ys.NAME, ys2.id as DemandID, ys2.NAME as "
      "DemandName from YardSticks ys left join YardSticks ys2 on (ys2.ConditionRef=ys.Id) where (ys.YardType = 2) and "
      "(ys2.id is not null)";
  const std::string alone =
      "select cast(ys.ID as varchar(20)) as ID, ys.ID as YSID, ys.NAME, ys2.id as DemandID, ys2.NAME as DemandName "
      "from YardSticks ys left join YardSticks ys2 on (ys2.ConditionRef=ys.Id) where (ys.YardType = 2) and (ys2.id "
      "is null)";
  // Handbook 5 reads the table named in HBTable, while handbook 2 uses its own YardSticks
  // statements and ignores that table. With IDs, both halves of handbook 2 get the same list: 125
  // is compared with the joined key in the first and with the plain ID in the second. Without IDs
  // the condition is left out altogether, since "in ()" would not be valid SQL.
  const std::vector<Case> cases = {
      {"5", {3, 4}, "[PumpData]{select * from \"ITEMS\" where (id in (@pID))}"},
      {"5", {}, "[PumpData]{select * from \"ITEMS\"}"},
      {"2", {125}, "[PumpData]{" + withDemands + " and (ys.ID || ys2.id in (@pID))}{" + alone + " and (ys.ID in (@pID))}"},
      {"2", {}, "[PumpData]{" + withDemands + "}{" + alone + "}"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.handBook + " " + std::to_string(c.ids.size()));
    TStaticSet query;
    query.SetQueryManager(queries);
    // The kind has no query manager of its own here; the catalogue is reached through the one set
    // on the data set, so that has to be set before `PrepareQuery`.
    ItemsHandBook(c.handBook)->PrepareQuery(query, c.ids);
    EXPECT_EQ(query.SQL(), c.sql);
    // The macro exists only when IDs were passed, and its value count shows that none was dropped.
    const TStatementMacro* ids = query.FindMacro("pID");
    ASSERT_EQ(ids != nullptr, !c.ids.empty());
    if (ids) EXPECT_EQ(ids->values.size(), c.ids.size());
  }

  TXmlDocument document;
  auto kind = MakeCom<THBLinkedFieldInfo>();
  // HBTitle is the only attribute left out, so the message must name exactly that one.
  // `ADD_FAILURE` catches the case in which nothing is thrown.
  try {
    kind->ReadXmlElement(LinkedFieldElement(document, {{"HBTable", "Items"}, {"HBID", "5"}}));
    ADD_FAILURE();
  } catch (const EBaseException& e) {
    EXPECT_STREQ(e.what(), "THBLinkedFieldInfo: отсутствует обязательный атрибут HBTitle.");
  }
  // The same kind is read again after the failed attempt. Reading accepts any text as a table
  // name; the refusal comes in `PrepareQuery`, when the catalogue has no such table, and the data
  // set is left without a statement.
  kind->ReadXmlElement(LinkedFieldElement(document, {{"HBTable", "Items; delete from Layers"}, {"HBID", "5"}, {"HBTitle", "x"}}));
  TStaticSet query;
  query.SetQueryManager(queries);
  EXPECT_THROW(kind->PrepareQuery(query, {1}), EBaseException) << "a table the catalogue does not know";
  EXPECT_EQ(query.SQL(), "");
}

// --- the reference dialog ---

namespace {

// Stands for the form shown inside the dialog. The reported data count is independent of the data
// sets actually held, so tests can pair any count with two existing sets. Actions sent to the form
// are kept here, apart from the log of the modal-form service.
class TFakeDialogForm : public ComImplements<TBaseObject, IScriptFormData, IAxObject> {
 public:
  std::vector<std::unique_ptr<TStaticSet>> sets;
  int32_t count = 0;
  std::vector<int32_t> actions;
  int32_t DataCount() override { return count; }
  // An index outside the held sets gives null instead of failing. The pointer stays owned by the
  // form and becomes invalid with the next `Fill`.
  TStaticSet* Data(int32_t index) override {
    return index >= 0 && index < static_cast<int32_t>(sets.size()) ? sets[static_cast<size_t>(index)].get() : nullptr;
  }
  void DoAction(int32_t action, const Variant&) override { actions.push_back(action); }
  // A data count of `dataCount` over two data sets, each holding one record with ID 40 + its
  // index, or none when `empty`.
  void Fill(int32_t dataCount, bool empty) {
    // Two sets are built whatever the count says. Set 0 holds ID 40 and set 1 holds ID 41, so the
    // value that arrives in the main field tells which set was read.
    count = dataCount;
    sets.clear();
    for (int32_t i = 0; i < 2; ++i) {
      auto set = std::make_unique<TStaticSet>();
      set->AddField("ID", FieldType::Integer);
      set->Open();
      if (!empty) {
        set->Append();
        set->Fields(0).SetAsInteger(40 + i);
        set->Post();
      }
      sets.push_back(std::move(set));
    }
  }
};

// Plays the modal-form service, its parameters and its actions in one object, and logs the calls
// to all three in a single list. That shared list is what lets tests compare the order of steps
// across interfaces.
class TFakeModalForms : public ComImplements<TBaseObject, IModalFormX, ISetParams, IAxObject> {
 public:
  // What `ShowModal` returns. It is `kModalOk` unless a test sets another value, such as 2, to act
  // as a dialog closed without acceptance.
  int32_t result = kModalOk;
  ComPtr<TFakeDialogForm> form = MakeCom<TFakeDialogForm>();
  std::vector<std::string> calls;
  void CreateForm(const std::string& classId) override { calls.push_back("create " + classId); }
  void SetCaption(const std::string& caption) override { calls.push_back("caption " + caption); }
  int32_t ShowModal() override {
    calls.push_back("show");
    return result;
  }
  ComPtr<IUnknown> FormObject() override { return ComPtr<IScriptFormData>(form); }
  void TakeOverRestrictions() override { calls.push_back("take over"); }
  void SetParam(const Variant& name, const std::string& value) override { calls.push_back(name.AsString() + "=" + value); }
  void ClearParams() override { calls.push_back("clear"); }
  // An "action" entry in this log was sent to the service itself; actions on the form it shows are
  // found in `form->actions`.
  void DoAction(int32_t action, const Variant&) override { calls.push_back("action " + std::to_string(action)); }
};

// A host that has a modal-form service and nothing else.
class TModalHost : public ComImplements<TBaseObject, IModalFormX> {
 public:
  // Forwards to the shared double, so the calls still land in its log. As this class implements
  // neither `ISetParams` nor `IAxObject`, a query for them fails even though the double behind it
  // has both.
  explicit TModalHost(ComPtr<TFakeModalForms> forms) : forms_(std::move(forms)) {}
  void CreateForm(const std::string& id) override { forms_->CreateForm(id); }
  void SetCaption(const std::string& caption) override { forms_->SetCaption(caption); }
  int32_t ShowModal() override { return forms_->ShowModal(); }
  ComPtr<IUnknown> FormObject() override { return forms_->FormObject(); }
  void TakeOverRestrictions() override { forms_->TakeOverRestrictions(); }

 private:
  ComPtr<TFakeModalForms> forms_;
};

// Keeps only the last text written. Some tests also pass it as a host context, because it is a
// valid object that offers none of the services a kind asks for.
class TFakeGrid : public ComImplements<TBaseObject, IGridViewText> {
 public:
  std::string written;
  void SetViewText(const std::string& field, const std::string& text) override { written = field + "=" + text; }
};

}  // namespace

// Pairs the modal result with the reported data count and the content of the selection. The layer
// kind demands a count of exactly 1 and takes 41 from data set 1; the user kind accepts any count
// above 0 and takes 40 from data set 0.
TEST(DocLinkedFields, TheReferenceDialogTakesOnlyAnAcceptedSelection) {
  struct Case {
    std::string kind;
    int32_t result;
    int32_t count;
    bool empty;
    std::string chosen;  // "" nothing written
  };
  const std::vector<Case> cases = {
      {"Layer", kModalOk, 1, false, "41"},  // the selection is data set 1
      {"Layer", kModalOk, 2, false, ""},    // exactly one data count
      {"Layer", 2, 1, false, ""},           // closed other than with OK
      {"User", kModalOk, 1, false, "40"},
      {"User", kModalOk, 3, false, "40"},
      {"User", kModalOk, 0, false, ""},
      {"User", kModalOk, 1, true, ""},      // OK with an empty selection
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind + " " + std::to_string(c.count));
    auto forms = MakeCom<TFakeModalForms>();
    forms->result = c.result;
    forms->form->Fill(c.count, c.empty);
    ComPtr<TLinkedFieldInfoRef> kind;
    // Both kinds are handled through their common base from here on, so the cases differ only in
    // the class created and in the caption expected.
    if (c.kind == "Layer")
      kind = MakeCom<TLayerLinkedInfo>();
    else
      kind = MakeCom<TUserLinkedFieldInfo>();
    kind->SetContext(ComPtr<IModalFormX>(forms));
    kind->SetMainFieldName("Ref");
    TStaticSet data;
    data.AddField("Ref", FieldType::Integer);
    data.Open();
    data.Append();
    // The record is posted and the test never calls `Edit`, so a kind that accepts a choice has to
    // write into a data set that is not being edited. No grid is passed, hence the value goes to
    // the field itself.
    data.Post();
    kind->ShowHandbook(data, "Ref", nullptr);
    EXPECT_EQ(data.FieldByName("Ref").AsString(), c.chosen);
    // The service outlives a single dialog, so parameters from an earlier one must be dropped
    // before anything else is done.
    EXPECT_EQ(forms->calls.front(), "clear");
    EXPECT_THAT(forms->calls, ::testing::Contains(c.kind == "Layer" ? "caption Справочник слоев" : "caption Справочник пользователей"));
  }
}

// Compares the complete call order of a handbook dialog, then repeats the call on a host that
// lacks the parameter interface. Here `form->Fill` gives one accepted row with ID 40.
TEST(DocLinkedFields, AHandBookDialogWritesIntoTheGridAndNeedsTheServiceParameters) {
  auto forms = MakeCom<TFakeModalForms>();
  forms->form->Fill(1, false);
  auto kind = ItemsHandBook();
  kind->SetContext(ComPtr<IModalFormX>(forms));
  TStaticSet data;
  MakeItems(data, FieldType::Integer, {""});
  auto grid = MakeCom<TFakeGrid>();
  kind->ShowHandbook(data, "ItemRef", ComPtr<IGridViewText>(grid).Get());
  EXPECT_EQ(grid->written, "ItemRef=40");
  EXPECT_TRUE(data.FieldByName("ItemRef").IsNull()) << "with a grid the cell takes the value";
  // HBID is set and the action sent once before the parameters are cleared. As clearing drops the
  // parameters, HBID has to be set again before the form is created. The restrictions are taken
  // over last, directly before the dialog shows.
  EXPECT_THAT(forms->calls, ::testing::ElementsAre("HBID=5", "action 1", "clear", "HBID=5",
                                                   std::string("create ") + kHandBookFormClassId, "caption Товары",
                                                   "action 1", "take over", "show"));

  // Wraps the same forms, so the only change is the missing interfaces. `SetContext` accepts this
  // host, as it does have the modal-form service, and the lack of parameters is reported only when
  // the dialog is opened.
  auto bare = MakeCom<TModalHost>(forms);
  kind->SetContext(ComPtr<IModalFormX>(bare));
  try {
    kind->ShowHandbook(data, "ItemRef", nullptr);
    ADD_FAILURE();
  } catch (const EBaseException& e) {
    EXPECT_STREQ(e.what(), "TLinkedFieldInfoRef.ShowHandbookForReference: не могу получить интерфейс модальной формы ISerParams");
  }
  // The user kind is stopped on the same host as well, with a message that names its own
  // interface.
  auto user = MakeCom<TUserLinkedFieldInfo>();
  user->SetContext(ComPtr<IModalFormX>(bare));
  user->SetMainFieldName("ItemRef");
  try {
    user->ShowHandbook(data, "ItemRef", nullptr);
    ADD_FAILURE();
  } catch (const EBaseException& e) {
    EXPECT_STREQ(e.what(), "TLinkedFieldInfoRef.ShowHandbookForReference: не могу получить интерфейс модальной формы ISetParams");
  }
  EXPECT_THROW(user->SetContext(ComPtr<IUnknown>(MakeCom<TFakeGrid>())), EBaseException) << "no modal-form service";
}

namespace {

// The form's script events: the handler sets a parameter of the service it was given and keeps
// the default, or no handler runs. Each firing is logged with the service's calls.
class TFakeScripts : public ComImplements<TBaseObject, IFormScriptEvents> {
 public:
  TFakeScripts(ComPtr<TFakeModalForms> forms, bool handlerRuns) : forms_(std::move(forms)), handlerRuns_(handlerRuns) {}
  Variant FireEvent(const std::string& event, Variant& args) override {
    // The handler's arguments arrive as one array: the field name, the dialog service as an
    // object, and a third value that is only logged. `at` throws if the array is shorter than
    // that.
    const std::vector<Variant>& items = args.Array().Items();
    forms_->calls.push_back(event + " " + items.at(0).AsString() + " " + items.at(2).AsString());
    // An error Variant with this code means that no handler exists for the event; it is a returned
    // value, not an exception. The firing has been logged by then, so tests see the attempt in
    // both cases.
    if (!handlerRuns_) return Variant::FromError(DISP_E_MEMBERNOTFOUND);
    // The interface is taken from the event's own argument and not from `forms_`, so "pFilter=1"
    // appears in the log only if the kind really passed its service to the script.
    if (auto params = QueryAs<ISetParams>(items.at(1).AsUnknown())) params->SetParam(Variant("pFilter"), "1");
    return Variant();
  }

 private:
  ComPtr<TFakeModalForms> forms_;
  bool handlerRuns_;
};

}  // namespace

// A handler that ran has set restrictions, so the dialog takes them over and the form gets no
// action. When no handler answers there is nothing to take over, and the form gets its primary
// action instead.
TEST(DocLinkedFields, TheFormsScriptsRestrictTheReferenceDialogBeforeItShows) {
  struct Case {
    bool handlerRuns;
    std::vector<std::string> calls;
    std::vector<int32_t> dialogActions;
  };
  const std::string fired = "НаПолучениеОграниченийМФ Ref 0";
  const std::vector<Case> cases = {
      {true, {fired, "pFilter=1", "take over", "show"}, {}},
      {false, {fired, "show"}, {kActionPrimary}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.handlerRuns);
    auto forms = MakeCom<TFakeModalForms>();
    // Closes the dialog without acceptance. The data set has no record, so there would be nowhere
    // to write a selection, and only the steps up to showing matter here.
    forms->result = 2;
    auto kind = MakeCom<TUserLinkedFieldInfo>();
    kind->SetContext(ComPtr<IModalFormX>(forms));
    kind->SetMainFieldName("Ref");
    kind->SetScriptResources(MakeCom<TFakeScripts>(forms, c.handlerRuns));
    TStaticSet data;
    data.AddField("Ref", FieldType::Integer);
    data.Open();
    kind->ShowHandbook(data, "Ref", nullptr);
    // The event fires once the dialog was made and captioned.
    const auto firing = std::find(forms->calls.begin(), forms->calls.end(), fired);
    ASSERT_NE(firing, forms->calls.end());
    EXPECT_THAT(std::vector<std::string>(forms->calls.begin(), firing), ::testing::Contains(HasSubstr("caption")));
    EXPECT_THAT(std::vector<std::string>(firing, forms->calls.end()), ::testing::ElementsAreArray(c.calls));
    EXPECT_EQ(forms->form->actions, c.dialogActions);
  }
}

// --- organisations ---

namespace {

// Answers from the arguments alone, so each result can be traced back to the call that produced
// it. INN 7702 gives organisation 2, and account 9 gives account number 40709.
class TFakeOrgData : public ComImplements<TBaseObject, IOrgData> {
 public:
  std::vector<std::string> calls;
  // The row has an organisation but no account columns filled. An account number found in a record
  // can thus not have come from this call.
  std::unique_ptr<TStaticSet> OrgById(int64_t id, int32_t) override {
    calls.push_back("id " + std::to_string(id));
    return Row(id, "", "", -1);
  }
  std::unique_ptr<TStaticSet> OrgsByInnKpp(double inn, const Variant& kpp, int32_t) override {
    // The INN is passed as a double and logged as a whole number. A null KPP is written as "null",
    // which keeps it apart from an empty text.
    calls.push_back("inn " + std::to_string(static_cast<int64_t>(inn)) + " kpp " + (kpp.IsNull() ? "null" : kpp.AsString()));
    // 404 is the one INN without an organisation, and "not found" is a null pointer, not an empty
    // data set. Other INNs map to their last two digits, so 7701 gives 1.
    if (static_cast<int64_t>(inn) == 404) return nullptr;
    return Row(static_cast<int64_t>(inn) % 100, "", "", -1);
  }
  std::unique_ptr<TStaticSet> OrgByAccount(int64_t account, int32_t) override {
    calls.push_back("account " + std::to_string(account));
    return Row(1, "4070" + std::to_string(account), "044525", account);
  }

 private:
  // Builds a single posted row. Empty texts and a negative account leave their columns null, and
  // KPP is left unset for all rows. The INN is made from the ID: organisation 12 gets 7701000012.
  static std::unique_ptr<TStaticSet> Row(int64_t id, const std::string& acc, const std::string& mfo, int64_t account) {
    auto rows = std::make_unique<TStaticSet>();
    rows->AddField("ORG_REF", FieldType::Integer);
    rows->AddField("INN", FieldType::Float);
    rows->AddField("KPP", FieldType::String, 9);
    rows->AddField("ACC_REF", FieldType::Integer);
    rows->AddField("ORG_NAME", FieldType::String, 40);
    rows->AddField("ACC", FieldType::String, 40);
    rows->AddField("MFO", FieldType::String, 10);
    rows->Open();
    rows->Append();
    rows->Fields(0).SetAsInteger(id);
    rows->Fields(1).SetAsFloat(7701000000.0 + static_cast<double>(id));
    rows->FieldByName("ORG_NAME").SetAsString("Организация " + std::to_string(id));
    if (!acc.empty()) rows->FieldByName("ACC").SetAsString(acc);
    if (!mfo.empty()) rows->FieldByName("MFO").SetAsString(mfo);
    if (account >= 0) rows->FieldByName("ACC_REF").SetAsInteger(account);
    rows->Post();
    return rows;
  }
};

// One stored document record of organisation 12 and account 9, with a kind linked to its fields.
// INN and KPP are active links, so changing them looks for the organisation; the name and account
// fields are filled from it.
struct TOrgRecord {
  TStaticSet data;
  ComPtr<TFakeOrgData> organizations = MakeCom<TFakeOrgData>();
  ComPtr<documents::TOrgLinkedFieldInfo> kind = MakeCom<documents::TOrgLinkedFieldInfo>();
  explicit TOrgRecord(bool withKpp = true) {
    data.AddField("OrgRef", FieldType::Integer);
    data.AddField("INN", FieldType::String, 12);
    data.AddField("KPP", FieldType::String, 9);
    data.AddField("OrgName", FieldType::String, 40);
    data.AddField("AccRef", FieldType::Integer);
    data.AddField("Acc", FieldType::String, 40);
    data.Open();
    data.Append();
    data.FieldByName("OrgRef").SetAsInteger(12);
    data.FieldByName("INN").SetAsString("7701");
    data.FieldByName("KPP").SetAsString("770101001");
    data.FieldByName("AccRef").SetAsInteger(9);
    data.Post();
    // Makes the values above the stored state of the record. The KPP case that returns to
    // 770101001 depends on this: the kind needs a stored value to compare with.
    data.CommitUpdates();
    kind->SetContext(ComPtr<IOrgData>(organizations));
    kind->SetMainFieldName("OrgRef");
    kind->AddLink("INN", DocLinkFlags::IsActive, "INN");
    if (withKpp) kind->AddLink("KPP", DocLinkFlags::IsActive, "KPP");
    kind->AddLink("NAME", 0, "OrgName");
    kind->AddLink("AccRef", 0, "AccRef");
    kind->AddLink("ACC", 0, "Acc");
  }
  // Imitates typing: the field already has its new value when `FieldChanged` is called, and the
  // data set is still in edit mode. An empty text clears the field to null.
  void Type(const std::string& field, const std::string& text) {
    data.Edit();
    text.empty() ? data.FieldByName(field).Clear() : data.FieldByName(field).SetAsString(text);
    kind->FieldChanged(data, field);
  }
};

}  // namespace

// The record starts with organisation 12, so a main field of "12" means untouched, "" means
// cleared, and another number is the answer to the logged lookup.
TEST(DocLinkedFields, OrganisationsFollowTheirInnAndKpp) {
  struct Case {
    std::string field, text;
    std::string main;      // the main field afterwards
    std::string lastCall;  // "" none
  };
  const std::vector<Case> cases = {
      {"INN", "", "", ""},                                 // no INN: no organisation
      {"KPP", "770101001", "12", ""},                      // back to the stored KPP: kept
      {"KPP", "   ", "1", "inn 7701 kpp null"},            // spaces: no KPP
      {"INN", "7702", "2", "inn 7702 kpp 770101001"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.field + "=" + c.text);
    // A new record for each case keeps an earlier lookup or a changed field from influencing the
    // next one.
    TOrgRecord record;
    record.Type(c.field, c.text);
    EXPECT_EQ(record.data.FieldByName("OrgRef").AsString(), c.main);
    EXPECT_EQ(record.organizations->calls.empty() ? "" : record.organizations->calls.back(), c.lastCall);
  }
  // The service answers INN 404 with null, which must reach the user as an error, while an emptied
  // INN quietly clears the organisation.
  TOrgRecord missing;
  try {
    missing.Type("INN", "404");
    ADD_FAILURE();
  } catch (const EBaseException& e) {
    EXPECT_STREQ(e.what(), "Организация с указанными атрибутами не существует");
  }
  TOrgRecord withoutInn;
  // This kind has a KPP link but no INN link, and `withoutInn` lends only its data. The missing
  // link has to be reported before any lookup, as the kind was given no organisation service
  // either.
  auto bare = MakeCom<documents::TOrgLinkedFieldInfo>();
  bare->SetMainFieldName("OrgRef");
  bare->AddLink("KPP", DocLinkFlags::IsActive, "KPP");
  withoutInn.data.Edit();
  withoutInn.data.FieldByName("KPP").SetAsString("1");
  try {
    bare->FieldChanged(withoutInn.data, "KPP");
    ADD_FAILURE();
  } catch (const EBaseException& e) {
    EXPECT_STREQ(e.what(), "TOrgLinkedFieldInfo.GetParentValueByChild: не найдено поле ИНН");
  }
}

// The organisation's row carries no account number, so the value in Acc can come only from the
// second call, made with the account that the AccRef link names.
TEST(DocLinkedFields, OrganisationAttributesComeFromTheOrganisationOrItsAccount) {
  TOrgRecord record;
  record.data.Edit();
  record.kind->FillCurrentRecord(record.data);
  EXPECT_EQ(record.data.FieldByName("OrgName").AsString(), "Организация 12");
  EXPECT_EQ(record.data.FieldByName("Acc").AsString(), "40709") << "from the account the AccRef link names";
  EXPECT_THAT(record.organizations->calls, ::testing::Contains("account 9"));

  auto noService = MakeCom<documents::TOrgLinkedFieldInfo>();
  // `SetContext` accepts a host without the organisation service; the kind fails only when a fill
  // needs it. The reference dialog kinds differ, as they refuse an unsuitable host at once.
  noService->SetContext(ComPtr<IUnknown>(MakeCom<TFakeGrid>()));
  noService->SetMainFieldName("OrgRef");
  noService->AddLink("NAME", 0, "OrgName");
  try {
    noService->FillCurrentRecord(record.data);
    ADD_FAILURE();
  } catch (const EBaseException& e) {
    EXPECT_THAT(e.what(), HasSubstr("Справочник организаций недоступен"));
  }
}

// Follows the number of service calls through a series of reads. Answers are kept separately for
// the organisation and for the account, and each is asked again only when the value it was looked
// up by changes.
TEST(DocLinkedFields, SourceValuesAreKeptPerSourceAndWhatTheLookupReads) {
  TOrgRecord record;
  // A reference, not a copy, so the checks below see calls made after this line.
  std::vector<std::string>& calls = record.organizations->calls;
  auto source = [&](const char* name) {
    std::string value;
    return record.kind->SourceValue(record.data, name, value) ? value : std::string("<none>");
  };
  EXPECT_EQ(source("NAME"), "Организация 12");
  EXPECT_EQ(source("ACC"), "40709");
  EXPECT_EQ(source("NAME"), "Организация 12");
  EXPECT_EQ(source("ACC"), "40709");
  // NAME needs the organisation and ACC the account, which makes two calls; the second pair of
  // reads is answered from what was kept.
  EXPECT_THAT(calls, ElementsAre("id 12", "account 9")) << "each answer asked once";

  // The account's attributes follow the account the record names, the organisation staying.
  record.data.Edit();
  // Account 9 becomes 8 and only "account 8" is asked, while NAME still comes from the answer for
  // organisation 12. Changing OrgRef to 13 next adds just "id 13".
  record.data.FieldByName("AccRef").SetAsInteger(8);
  EXPECT_EQ(source("ACC"), "40708");
  EXPECT_EQ(source("NAME"), "Организация 12");
  record.data.FieldByName("OrgRef").SetAsInteger(13);
  EXPECT_EQ(source("NAME"), "Организация 13");
  EXPECT_THAT(calls, ElementsAre("id 12", "account 9", "account 8", "id 13"));

  record.kind->ForgetSourceValues();
  EXPECT_EQ(source("NAME"), "Организация 13");
  EXPECT_EQ(calls.back(), "id 13") << "asked again once the answers were dropped";
  // Four calls before the answers were dropped and one after: only the source that was read again
  // is looked up again.
  EXPECT_EQ(calls.size(), 5u);

  // A lookup that fails (no organisations handbook) finds nothing rather than raising.
  auto noService = MakeCom<documents::TOrgLinkedFieldInfo>();
  noService->SetMainFieldName("OrgRef");
  noService->AddLink("NAME", 0, "OrgName");
  std::string value;
  EXPECT_FALSE(noService->SourceValue(record.data, "NAME", value));
  record.data.FieldByName("OrgRef").Clear();
  EXPECT_EQ(source("NAME"), "<none>") << "a null organisation is not looked up";
  EXPECT_EQ(calls.size(), 5u);
  // Leaves the edit mode entered above and drops the changed references.
  record.data.Cancel();
}

// --- classifiers ---

namespace {

// The classifier service: a record per code (columns ID, NAME), a dialog choosing `choice`, and
// rights limits when `limited`.
class TFakeClassifiers : public ComImplements<TBaseObject, IClsSelect, IClsRecords, IRightLimits, IHandbook> {
 public:
  std::vector<std::string> calls;
  int32_t result = 1;
  int64_t choice = 17;
  bool limited = false;
  std::vector<Variant> chosenCodes;
  // The filter is logged as the last part, so an unfiltered dialog leaves an entry that ends in a
  // blank.
  int32_t ShowDialog(int32_t classifier, int32_t option, const std::string& filter) override {
    calls.push_back("dialog " + std::to_string(classifier) + " " + std::to_string(option) + " " + filter);
    return result;
  }
  Variant LastValue() override { return Variant(choice); }
  std::unique_ptr<TStaticSet> Record(int32_t classifier, const std::string& key, int64_t code, int32_t) override {
    calls.push_back("record " + std::to_string(classifier) + " " + key + "=" + std::to_string(code));
    auto record = std::make_unique<TStaticSet>();
    record->AddField("ID", FieldType::Integer);
    record->AddField("NAME", FieldType::String, 40);
    record->Open();
    record->Append();
    record->Fields(0).SetAsInteger(code);
    record->Fields(1).SetAsString("Код " + std::to_string(code));
    record->Post();
    return record;
  }
  bool LimitsApply() override { return limited; }
  // The condition starts with "and", so the caller has to put some condition in front of it. That
  // explains the "(1 = 1)" expected in the test of the personal account.
  std::string LimitCondition(const std::string& column, int32_t) override { return " and (" + column + " in (1,2))"; }
  // The order defines the positions used by the tree: the codes passed to `ShowTree` and those
  // returned by `ChosenCodes` follow it.
  std::vector<int32_t> TreeClassifiers(int32_t) override { return {2, 5, 4}; }
  int32_t ShowTree(int32_t, const Variant& arguments) override {
    // The second argument is the array of codes currently set. Only its length is logged, which is
    // enough to see where the kind stopped collecting.
    const auto& codes = arguments.Array().At(1).Array();
    calls.push_back("tree " + std::to_string(codes.Count()));
    return result;
  }
  std::vector<Variant> ChosenCodes(const std::vector<int32_t>&) override { return chosenCodes; }
};

}  // namespace

// Covers finding the classifier by its name, reading a record by code, and the dialog with and
// without rights limits.
TEST(DocLinkedFields, ClassifiersLookTheirRecordsUpAndChooseCodes) {
  auto service = MakeCom<TFakeClassifiers>();
  TXmlDocument document;
  struct Case {
    ComPtr<documents::TClsLinkedFieldInfo> kind;
    std::string clsName;
    int32_t id;
  };
  // "kvr" in lower case still finds classifier 4, while an unknown name and a missing attribute
  // both give 0. The personal account kind keeps its fixed classifier even when ClsName names
  // another one.
  for (const Case& c : std::vector<Case>{{MakeCom<documents::TClsLinkedFieldInfo>(), "kvr", 4},
                                         {MakeCom<documents::TClsLinkedFieldInfo>(), "Нет такого", 0},
                                         {MakeCom<documents::TClsLinkedFieldInfo>(), "", 0},
                                         {MakeCom<TFacialLinkedFieldInfo>(), "KFSR", kFacialAccClassifier}}) {
    c.kind->ReadXmlElement(c.clsName.empty() ? LinkedFieldElement(document, {})
                                             : LinkedFieldElement(document, {{"ClsName", c.clsName}}));
    EXPECT_EQ(c.kind->ClassifierId(), c.id) << c.clsName;
  }

  auto kind = MakeCom<documents::TClsLinkedFieldInfo>();
  // The classifier name can also come in as a parameter instead of from XML; KCSR resolves to 5,
  // as the logged calls show.
  kind->SetParam("ClsName", Variant("KCSR"));
  kind->SetContext(ComPtr<IClsSelect>(service));
  kind->SetMainFieldName("Code");
  kind->AddLink("NAME", 0, "CodeName");
  TStaticSet data;
  data.AddField("Code", FieldType::String, 20);
  data.AddField("CodeName", FieldType::String, 40);
  data.Open();
  data.Append();
  data.FieldByName("Code").SetAsString("12");
  kind->FillCurrentRecord(data);
  EXPECT_EQ(data.FieldByName("CodeName").AsString(), "Код 12");
  // The comparison with a one-entry list proves that this second fill made no call at all. The
  // dialog opened afterwards replaces the text with the service's choice, 17.
  data.FieldByName("Code").SetAsString("1) or (1=1");
  kind->FillCurrentRecord(data);
  EXPECT_EQ(service->calls, std::vector<std::string>{"record 5 ID=12"}) << "a code that is no number is not looked up";
  kind->ShowHandbook(data, "Code", nullptr);
  EXPECT_EQ(data.FieldByName("Code").AsString(), "17");
  EXPECT_EQ(service->calls.back(), "dialog 5 256 ");

  auto facial = MakeCom<TFacialLinkedFieldInfo>();
  facial->SetContext(ComPtr<IClsSelect>(service));
  facial->SetMainFieldName("Code");
  // The two links are set against their flags: FacialCode opens the dialog without the flag, and
  // NAME does not open it even with `ShowHandbook` set.
  facial->AddLink("FacialCode", 0, "CodeName");
  facial->AddLink("NAME", DocLinkFlags::ShowHandbook, "Other");
  EXPECT_TRUE(facial->HasHandbook("CodeName")) << "the personal account's code opens the dialog, whatever its flags";
  EXPECT_FALSE(facial->HasHandbook("Other"));
  // With limits applying, the service's condition is appended to a condition that is always true,
  // and the result becomes the filter of the dialog.
  service->limited = true;
  facial->ShowHandbook(data, "CodeName", nullptr);
  EXPECT_EQ(service->calls.back(), "dialog 41 256 (1 = 1) and (Id in (1,2))");
}

// The tree has three positions, KFSR, KCSR and KVR, while the record has fields only for the first
// and the last. This shows that codes are matched by classification and not by the order of the
// fields.
TEST(DocLinkedFields, TheBudgetTreeFillsOneCodePerClassification) {
  auto service = MakeCom<TFakeClassifiers>();
  auto tree = MakeCom<TBudTreeLinkedFieldInfo>();
  tree->SetContext(ComPtr<IClsSelect>(service));
  TStaticSet data;
  // The classification name has to be set before the field is attached, because `AttachField`
  // takes over the pointer.
  auto kfsr = std::make_unique<TNamedClsField>("Kfsr");
  kfsr->SetClsName("KFSR");
  data.AttachField(std::move(kfsr));
  auto kvr = std::make_unique<TNamedClsField>("Kvr");
  kvr->SetClsName("KVR");
  data.AttachField(std::move(kvr));
  data.AddField("Tree", FieldType::String, 40);
  data.Open();
  data.Append();
  data.FieldByName("Kfsr").SetAsInteger(100);
  tree->SetMainFieldName("Tree");
  tree->AddLink("KFSR", 0, "Kfsr");
  tree->AddLink("KVR", 0, "Kvr");
  // The list comes from the service's classifiers 2, 5 and 4 turned into names, so it includes
  // KCSR although no field is linked to it.
  EXPECT_EQ(tree->GetLinkKinds(data), "KFSR,KCSR,KVR");
  EXPECT_TRUE(tree->HasHandbook("Tree"));
  EXPECT_FALSE(tree->HasHandbook("Kfsr"));
  // One code per tree position. 101 goes to Kfsr and 244 to Kvr; the 5 in the middle belongs to
  // KCSR, which has no field here, and is not stored.
  service->chosenCodes = {Variant(int64_t{101}), Variant(int64_t{5}), Variant(int64_t{244})};
  tree->ShowHandbook(data, "Tree", nullptr);
  // Kfsr holds 100 and the KCSR position is empty, so collecting stops after one code.
  EXPECT_EQ(service->calls.back(), "tree 1") << "the current codes up to the first empty position";
  EXPECT_EQ(data.FieldByName("Kfsr").AsInteger(), 101);
  EXPECT_EQ(data.FieldByName("Kvr").AsInteger(), 244);

  try {
    MakeCom<TBudTreeLinkedFieldInfo>()->SetContext(ComPtr<IUnknown>(MakeCom<TFakeGrid>()));
    ADD_FAILURE();
  } catch (const EBaseException& e) {
    EXPECT_STREQ(e.what(), "Не могу получить интерфейс дерева бюджетной классификации IHandbook");
  }
}

// --- accounting operations ---

namespace {

class TFakeTools : public ComImplements<TBaseObject, IDBTools> {
 public:
  HRESULT LockRecords(const std::string&, const std::string&, const std::string&, const std::string&) override { return S_OK; }
  // Only this one setting has a value; other requests succeed with an empty text. The 77 in the
  // test can therefore come from no other setting.
  HRESULT GetConnectionSetting(int32_t scope, int32_t number, std::string& value) override {
    value = scope == 60 && number == 15 ? "77" : "";
    return S_OK;
  }
};

}  // namespace

// First the default that is put in before posting, then the dialog filter and the validation,
// which share one reading of the allowed operations.
TEST(DocLinkedFields, AccountingOperationsDefaultValidateAndFilter) {
  struct Case {
    std::vector<std::pair<std::string, std::string>> attributes;
    std::vector<std::pair<int32_t, Variant>> operations;
    std::string posted;
  };
  // The default is the first operation, but only if it has a priority. Otherwise, or when DocID is
  // missing or not a number, the connection setting 77 is used. In the third case operation 5 is
  // on offer and still not taken, because there is no document class to ask for.
  const std::vector<Case> cases = {
      {{{"DocID", "12"}}, {{5, Variant(1)}, {3, Variant(2)}}, "5"},  // the first by priority
      {{{"DocID", "12"}}, {{5, Variant::Null()}}, "77"},             // no priority: the workplace default
      {{{"DocID", "x"}}, {{5, Variant(1)}}, "77"},                    // no document class
      {{}, {}, "77"},
  };
  for (const Case& c : cases) {
    TXmlDocument document;
    auto queries = MakeCom<TRecordingQueries>();
    queries->operations = c.operations;
    auto kind = MakeCom<TBuhOpLinkedField>();
    kind->ReadXmlElement(LinkedFieldElement(document, c.attributes));
    kind->SetContext(ComPtr<IDBTools>(MakeCom<TFakeTools>()));
    kind->SetQueryManager(queries);
    kind->SetMainFieldName("Op");
    TStaticSet data;
    data.AddField("Op", FieldType::Integer);
    data.Open();
    data.Append();
    // True tells that the field was filled by this call. The second call finds a value, returns
    // false and leaves it alone.
    EXPECT_TRUE(kind->BeforePost(data));
    EXPECT_EQ(data.FieldByName("Op").AsString(), c.posted);
    EXPECT_FALSE(kind->BeforePost(data)) << "a filled operation stays";
  }

  TXmlDocument document;
  auto queries = MakeCom<TRecordingQueries>();
  queries->operations = {{5, Variant(1)}, {3, Variant(2)}};
  auto kind = MakeCom<TBuhOpLinkedField>();
  kind->ReadXmlElement(LinkedFieldElement(document, {{"DocID", "12"}, {"DetailNumber", "2"}}));
  kind->SetQueryManager(queries);
  kind->SetMainFieldName("Op");
  // The allowed codes keep the order of their rows, and 0 and 99999 are added to the filter at the
  // end.
  EXPECT_EQ(kind->DialogFilter(), "BuhOperationCls in [5,3,0,99999]");
  // With a DetailNumber the statement gets a second condition, and both values are bound.
  EXPECT_THAT(queries->statements.front().sql, HasSubstr("(InterfaceCls = ?) and (DetailNumber = ?)"));
  TStaticSet data;
  data.AddField("Op", FieldType::Integer);
  data.Open();
  data.Append();
  std::string message;
  EXPECT_TRUE(kind->ValidateField(data, "Op", message)) << "an empty operation passes";
  // 3 is among the allowed 5 and 3, and 4 is not. Only the refused value has to produce the
  // message.
  data.FieldByName("Op").SetAsInteger(3);
  EXPECT_TRUE(kind->ValidateField(data, "Op", message));
  data.FieldByName("Op").SetAsInteger(4);
  EXPECT_FALSE(kind->ValidateField(data, "Op", message));
  EXPECT_EQ(message, "Неверное значение бух. операции.");
  // The filter and the three validations together cause a single statement, so a change to the
  // allowed operations is not seen by this kind afterwards.
  EXPECT_EQ(queries->statements.size(), 1u) << "the allowed operations are read once";
  EXPECT_THROW(kind->SetContext(ComPtr<IUnknown>(MakeCom<TFakeGrid>())), EBaseException);
}

// --- kind names ---

TEST(DocLinkedFields, TheFormsFactoriesServeTheKindsAndANameServedFirstKeepsItsClass) {
  RegisterDocumentLinkedFieldClasses();  // what the library does when it loads (checked in test_layers_server)
  auto task = CreateDocumentLinkedFieldFactory(true);
  // Each name is checked with a cast to the expected class. The cast also accepts derived classes,
  // so the entry for "Cls" would not notice a personal account handler in its place.
  const std::vector<std::pair<std::string, std::function<bool(IUnknown*)>>> kinds = {
      {"Organization", [](IUnknown* h) { return dynamic_cast<documents::TOrgLinkedFieldInfo*>(h) != nullptr; }},
      {"FacialAcc", [](IUnknown* h) { return dynamic_cast<TFacialLinkedFieldInfo*>(h) != nullptr; }},
      {"BuhOperationCls", [](IUnknown* h) { return dynamic_cast<TBuhOpLinkedField*>(h) != nullptr; }},
      {"BudTree", [](IUnknown* h) { return dynamic_cast<TBudTreeLinkedFieldInfo*>(h) != nullptr; }},
      {"Cls", [](IUnknown* h) { return dynamic_cast<documents::TClsLinkedFieldInfo*>(h) != nullptr; }},
      {"HandBook", [](IUnknown* h) { return dynamic_cast<THBLinkedFieldInfo*>(h) != nullptr; }},
      {"Layer", [](IUnknown* h) { return dynamic_cast<TLayerLinkedInfo*>(h) != nullptr; }},
      {"User", [](IUnknown* h) { return dynamic_cast<TUserLinkedFieldInfo*>(h) != nullptr; }},
      {"ExecuterUser", [](IUnknown* h) { return dynamic_cast<TTaskExecuterUserLinkedFieldInfo*>(h) != nullptr; }},
      {"Sum", [](IUnknown* h) { return h != nullptr; }},  // the calculating handlers stay
  };
  for (const auto& [name, isKind] : kinds) EXPECT_TRUE(isKind(task->CreateHandler(name).Get())) << name;
  // "Layer" is not among the kinds of the hierarchical form, and an unknown name gives a null
  // handler instead of an exception.
  EXPECT_FALSE(CreateDocumentLinkedFieldFactory(false)->CreateHandler("Layer")) << "the hierarchical form has six kinds";

  // A factory that served the engine's classifier and organisation handlers first keeps them.
  auto engineFirst = MakeCom<TLinkedFieldInfoFactory>();
  engineFirst->RegisterHandlers({{"Organization", "", "TOrgLinkedFieldInfo"}, {"Cls", "", "TClsLinkedFieldInfo"}});
  engineFirst->RegisterHandlers(HierarchicalFormKinds());
  EXPECT_TRUE(dynamic_cast<mv::TClsLinkedFieldInfo*>(engineFirst->CreateHandler("Cls").Get()));
  EXPECT_FALSE(dynamic_cast<documents::TClsLinkedFieldInfo*>(engineFirst->CreateHandler("Cls").Get()));
  EXPECT_TRUE(dynamic_cast<mv::TOrgLinkedFieldInfo*>(engineFirst->CreateHandler("Organization").Get()));
  EXPECT_TRUE(dynamic_cast<THBLinkedFieldInfo*>(engineFirst->CreateHandler("HandBook").Get()));
  // And a class name the engine holds is not taken over by a later registration.
  RegisterLinkedFieldClass("TClsLinkedFieldInfo", [] { return ComPtr<TLinkedFieldInfo>(MakeCom<THBLinkedFieldInfo>()); });
  EXPECT_TRUE(dynamic_cast<mv::TClsLinkedFieldInfo*>(engineFirst->CreateHandler("Cls").Get()));
}

// --- the handbook kind on a database ---

TEST(DocLinkedFields, HandBookStatementsRunOnTheDatabase) {
  // Yardsticks 3 and 4 refer to 1 through ConditionRef, and nothing refers to 2. Handbook 2
  // therefore gives the keys 13 and 14 for the first and plain 2 for the second; 3 and 4 are of
  // another type and get no row of their own.
  TestDatabase db(
      "insert into YardSticks (ID, Name, YardType, ConditionRef) values (1, 'Площадь', 2, null);"
      "insert into YardSticks (ID, Name, YardType, ConditionRef) values (2, 'Численность', 2, null);"
      "insert into YardSticks (ID, Name, YardType, ConditionRef) values (3, 'Освещенность', 1, 1);"
      "insert into YardSticks (ID, Name, YardType, ConditionRef) values (4, 'Отопление', 1, 1);");
  auto queries = MakeCom<TQueryManager>(db.Settings());
  struct Case {
    std::string handBook;
    std::vector<int64_t> ids;
    std::string rows;  // "ID:NAME;" in order
  };
  // In the second case 14 is found by the half with dependents and 2 by the half without, and the
  // rows of both statements end up in one data set. Handbook 7 reads the named table directly and
  // finds it although the name is given in lower case.
  const std::vector<Case> cases = {
      {"2", {}, "13:Площадь;14:Площадь;2:Численность;"},
      {"2", {14, 2}, "14:Площадь;2:Численность;"},
      {"7", {4, 1}, "1:Площадь;4:Отопление;"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.handBook + " " + std::to_string(c.ids.size()));
    TXmlDocument document;
    auto kind = MakeCom<THBLinkedFieldInfo>();
    kind->ReadXmlElement(LinkedFieldElement(document, {{"HBTable", "yardsticks"}, {"HBID", c.handBook}, {"HBTitle", "Нормы"}}));
    TStaticSet query;
    query.SetQueryManager(queries);
    kind->PrepareQuery(query, c.ids);
    query.Open();
    // Sorting after opening makes the order independent of which statement delivered a row. For
    // handbook 2 the ID is text, so "2" comes after "13" and "14".
    query.SetIndexFieldNames("ID");
    std::string rows;
    for (query.First(); !query.Eof(); query.Next())
      rows += Trim(query.FieldByName("ID").AsString()) + ":" + query.FieldByName("NAME").AsString() + ";";
    EXPECT_EQ(rows, c.rows);
  }
}

// The user's edits of a basis kept consistent with the request's operation data: a sum typed into
// SUpd saved into the last plus/minus operation (and refused for an approved amendment), operation
// data rows taken out of the basis and their pending changes reversed, and the notes of basis
// rows kept in note operations. Request 12's operation 125 (plus/minus, the last of the list)
// holds 100 on line A; operation 121 is hidden, so line A's SUpd is 100.

#include <gtest/gtest.h>

#include "amendments/balancing/tests/uBasisOperationsFixture.h"
#include "amendments/balancing/uBasisEditSaving.h"
#include "amendments/balancing/uBasisOperationSupport.h"
#include "amendments/balancing/uBasisNoteOperations.h"
#include "amendments/balancing/uBasisPosting.h"
#include "amendments/balancing/uGroupDataOperToBasis.h"
#include "amendments/balancing/uTruncBalanceRegistration.h"
#include "engine/manager/uObjectCache.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/tarvel5/uCoolTree.h"

using namespace mv;
using namespace mv::testing;

namespace {

// Holds the table manager, one basis layer and the operation list of the same request. The tests
// change the basis through registered controllers and then read the operations' own rows, so both
// sides of the synchronisation are checked.
class BasisEditSaving : public BasisOperations {
 protected:
  // The operations are changed in the database before FreshRequest and Manager run, because the
  // manager, the basis and the list are built from those rows. The list is taken last, from the
  // finished manager.
  void SetUp() override {
    BasisOperations::SetUp();
    // Operation 121 holds 50 on line A. Hidden, it stays out of "СуммаUpd", so line A starts at
    // exactly the 100 of operation 125 and a typed 130 means a change of 30.
    Execute("UPDATE TB_OPERATIONS SET SHOWN = 0 WHERE RID = 121");
    Execute("INSERT INTO TB_OPERATIONS (ID, RID, REQUEST_ID, OPTYPE, ALIAS, SHOWN, NUM, SUBTYPE, NAME_, LayerRef) "
            "VALUES (5, 125, 12, 2, 'Тест.Базис1', 1, 3, 1, 'Плюс', 3105)");
    Execute("INSERT INTO TB_NOTES (ID, OPERATION_ID, KBK, SUM0, LayerRef) VALUES (5, 125, 'A', 100, 3111)");
    RegisterTruncBalanceTable();
    FreshRequest();
    manager_ = Manager({}, "1");
    basis_ = Basis(manager_);
    list_ = manager_->GetOpersList();
  }

  ComPtr<TParamValues> Params(std::initializer_list<std::pair<const char*, ComPtr<IUnknown>>> items) {
    auto params = MakeCom<TParamValues>();
    for (const auto& [name, object] : items) params->Set_AsItf(name, object);
    return params;
  }
  // The controller is created by its name, so each run also depends on that name being registered.
  void Run(const char* name, const ComPtr<TParamValues>& params) { CreateController(name)->Execute(params.Get()); }

  // The user types `amount` into SUpd of the line; the edit is saved into the operations while the
  // row is edited or, `posted`, after the basis is posted; then the basis's changes are accepted.
  void TypeIntoUpd(const char* line, double amount, bool posted = false) {
    // An exception from a controller leaves this helper at once, so the post and the acceptance
    // below do not happen after a refused save.
    TStaticSet& basis = *basis_->GetData();
    ASSERT_TRUE(basis.Locate("КБК", Variant(line))) << line;
    basis.Edit();
    basis.FieldByName("СуммаUpd").SetAsFloat(amount);
    // With `posted` the row has left the edit state before the save runs, so the save cannot rely
    // on a pending edit and has to find the change since the last acceptance.
    if (posted) Run(kDoPostForBasisName, Params({{"Базис", basis_}}));
    Run(kSaveUpdateBasisToOperName, Params({{"МенеджерТаблицы", manager_}, {"Базис", basis_}}));
    Run(kDoPostForBasisName, Params({{"Базис", basis_}}));
    ASSERT_EQ(basis.State(), DataSetState::Browse);
    // Accepting makes the typed sum the new starting point. After 130 is accepted, typing 90
    // counts as a change of -40 and not as -10 from the original 100.
    Run(kBasisCommitUpdatesName, Params({{"Слой", basis_}}));
  }
  // The data rows of the operation of that "ИД" as "key:Сумма " in storage order.
  std::string RowsOf(int32_t id) { return OperationRows(*OnOperation(manager_, id)); }
  ComPtr<ILayer> DataOf(int32_t id) { return OnOperation(manager_, id)->GetDetail("ОписаниеОперации", false, false); }
  // The mark lives in the manager's cache and is set while the table itself edits the basis. Tests
  // read it after a run to see that it was cleared again.
  bool Editing() { return Prop(manager_, "Кэш").AsInterface<IObjectCache>()->Get(kEditingMark).AsBool(); }

  ComPtr<ITruncBalanceManItf> manager_;
  ComPtr<ILayer> basis_, list_;
};

// The cases build on each other, since the operation's rows are not reset between them: line A
// goes 100, 130, 90, and the row made for line B in the second case is still expected in the later
// ones.
TEST_F(BasisEditSaving, ATypedSumGoesIntoTheLastPlusMinusOperation) {
  // The counters are read before any edit, so the checks after the loop compare against the state
  // the fixture produced and not against fixed numbers.
  const std::string countA = Cell(*basis_, "A", "Count");
  const std::string countB = Cell(*basis_, "B", "Count");
  const struct {
    const char* line;
    double typed;
    bool posted;
    const char* rows;
  } cases[] = {
      {"A", 130, false, "A:130// "},            // 100 → 130 adds 30 to the row of the line
      {"B", 30, false, "A:130// B:30/0/0 "},    // a line without a row gets one with the change
      {"A", 90, true, "A:90// B:30/0/0 "},      // after a post: the change since the last acceptance
      {"A", 90.004, true, "A:90// B:30/0/0 "},  // less than half a cent is not saved into a row
  };
  for (const auto& c : cases) {
    // In the last case the typed 90.004 differs from the accepted 90 by 0.004, which is below
    // 0.005, so the operation's row must still read 90.
    TypeIntoUpd(c.line, c.typed, c.posted);
    EXPECT_EQ(RowsOf(125), c.rows) << c.line << " " << c.typed;
  }
  EXPECT_EQ(Cell(*basis_, "A", "Count"), countA) << "a row that existed is no new contribution";
  // Line B had no row in operation 125, so the row made for it is one more contribution and raises
  // the counter by one, while later saves leave it alone.
  EXPECT_EQ(Cell(*basis_, "B", "Count"), std::to_string(std::stoi(countB) + 1));
  EXPECT_EQ(RowsOf(121), "A:50// ") << "only the last operation takes the edit";
  EXPECT_EQ(RowsOf(123), "A:// ");
  EXPECT_FALSE(Editing());
}

// The manager from SetUp was built while operation 125 had subtype 1, so the request, manager and
// basis are made again after the update. With subtype 2 the last operation no longer qualifies and
// its row stays at 100.
TEST_F(BasisEditSaving, AnotherKindOfLastOperationTakesNothing) {
  Execute("UPDATE TB_OPERATIONS SET SUBTYPE = 2 WHERE RID = 125");
  FreshRequest();
  manager_ = Manager({}, "1");
  basis_ = Basis(manager_);
  TypeIntoUpd("A", 130);
  EXPECT_EQ(RowsOf(125), "A:100// ");
  EXPECT_EQ(Cell(*basis_, "A", "СуммаUpd"), "130") << "the edit itself stays in the basis";
}

TEST_F(BasisEditSaving, AnApprovedAmendmentRefusesAndTheBasisShowsTheOldSumAgain) {
  // The operation's data layer is asked through this controller whether rows may be inserted. It
  // receives the layer as a parameter and answers by writing "ВставкаРазрешена" back into the same
  // parameters.
  DataOf(125)->ConnectController("МожноВставить", MakeController([](IParamValues* p) {
                                   EXPECT_TRUE(p->Get_AsItf("Слой"));
                                   p->Set_Value("ВставкаРазрешена", false);
                                 }));
  // The list is put on another operation first, so the refusal has to come from the last operation
  // of the list and not from whichever one happens to be current.
  ASSERT_TRUE(list_->GetData()->Locate("ИД", Variant(int32_t{123})));
  std::string failure = "(no failure)";
  try {
    // The save throws before the helper's own post and acceptance, so the browse state and the
    // restored 100 checked below are the work of the save controller itself.
    TypeIntoUpd("A", 130);
  } catch (const EBaseException& e) {
    failure = e.Message();
  }
  EXPECT_EQ(failure, kApprovedAmendmentRefusal);
  EXPECT_EQ(Cell(*basis_, "A", "СуммаUpd"), "100");
  EXPECT_EQ(basis_->GetData()->State(), DataSetState::Browse);
  EXPECT_EQ(RowsOf(125), "A:100// ") << "nothing was saved";
  EXPECT_FALSE(Editing()) << "the mark is cleared on the failure too";
}

TEST_F(BasisEditSaving, AnEditOfTheTableItselfSavesNothing) {
  // This sets the same mark that Editing() reads. While it is on, a change in the basis counts as
  // the table's own work, and saving it back would enter the amount into the operations a second
  // time.
  Prop(manager_, "Кэш").AsInterface<IObjectCache>()->Put(kEditingMark, Variant(true), false);
  TypeIntoUpd("A", 130);
  EXPECT_EQ(RowsOf(125), "A:100// ");
}

// Line D exists only for a row of 40 that operation 125 gets while the user enters it.
class OperationRowsInBasis : public BasisEditSaving {
 protected:
  // The data layer is looked up through the manager, so it can be fetched only after the base
  // SetUp has built one.
  void SetUp() override {
    BasisEditSaving::SetUp();
    data_ = DataOf(125);
  }
  // Append leaves the new row pending, and Group() carries it into the basis and then posts it.
  // Posting here first would take away the insert state in which the grouping is meant to run.
  void InsertRow(const char* line, double amount) {
    TStaticSet& rows = *data_->GetData();
    rows.Append();
    rows.FieldByName("КБК").SetAsString(line);
    rows.FieldByName("Сумма").SetAsFloat(amount);
    Group();
  }
  void EditRow(const char* from, const char* line, double amount) {
    TStaticSet& rows = *data_->GetData();
    ASSERT_TRUE(rows.Locate("КБК", Variant(from)));
    rows.Edit();
    rows.FieldByName("КБК").SetAsString(line);
    rows.FieldByName("Сумма").SetAsFloat(amount);
    Group();
  }
  // The row being entered reaches the basis, then is posted.
  void Group() {
    // Grouping runs before Post, while the row is still being inserted or edited. For a row moved
    // from A to B it can then still tell the old key and amount from the new ones.
    Run(kGroupDataOperToBasisName, Params({{"Базис", basis_}, {"ДанныеОперации", data_}, {"МенеджерТаблицы", manager_}}));
    data_->GetData()->Post();
  }
  void RunOnRow(const char* name) {
    auto params = Params({{"Базис", basis_}, {"ДанныеОперации", data_}, {"МенеджерТаблицы", manager_}});
    params->Set_AsString("Событие", "ПередУдалением");
    Run(name, params);
  }
  // An empty cell counts as zero, because a sum without contributions may be shown blank, and
  // std::stod would throw on an empty text.
  static double Amount(const std::string& text) { return text.empty() ? 0.0 : std::stod(text); }
  // A successful search also moves the basis's cursor to that line.
  bool HasLine(const char* line) { return basis_->GetData()->Locate("КБК", Variant(line)); }

  ComPtr<ILayer> data_;
};

TEST_F(OperationRowsInBasis, ADeletedRowLeavesTheBasis) {
  const int64_t countA = std::stoi(Cell(*basis_, "A", "Count"));
  InsertRow("D", 40);
  ASSERT_EQ(Cell(*basis_, "D", "СуммаUpd"), "40");
  // For each line the amount is taken out of the basis while the row still exists and is current,
  // and only then is the row deleted. Line A falls from 100 to 0 but stays with one contribution
  // fewer; line D, made for the 40 alone, disappears.
  for (const char* line : {"A", "D"}) {
    ASSERT_TRUE(data_->GetData()->Locate("КБК", Variant(line)));
    RunOnRow(kSubtractOperDataFromBasisName);
    data_->GetData()->Delete();
  }
  EXPECT_EQ(Cell(*basis_, "A", "СуммаUpd"), "0");
  EXPECT_EQ(Cell(*basis_, "A", "Count"), std::to_string(countA - 1)) << "a stored line stays";
  EXPECT_FALSE(HasLine("D")) << "a line that existed only for the row goes";
  EXPECT_FALSE(Editing());
}

TEST_F(OperationRowsInBasis, AHiddenOperationsRowIsNotTakenOut) {
  TStaticSet& operations = *list_->GetData();
  // Only the list's record is switched to hidden here; the basis is not grouped again and still
  // shows 100. Subtracting the row now would bring line A down to 0 although the operation is
  // hidden.
  ASSERT_TRUE(operations.Locate("ИД", Variant(int32_t{125})));
  operations.Edit();
  operations.FieldByName("Показать_Скрыть").SetAsInteger(0);
  operations.Post();
  ASSERT_TRUE(data_->GetData()->Locate("КБК", Variant("A")));
  RunOnRow(kSubtractOperDataFromBasisName);
  EXPECT_EQ(Cell(*basis_, "A", "СуммаUpd"), "100");
}

TEST_F(OperationRowsInBasis, CancellingAPendingChangeReversesItInTheBasis) {
  TStaticSet& rows = *data_->GetData();
  // Each change is undone completely before the next case starts, so all of them begin with 100 on
  // line A in operation 125. In the move, line A drops by 100 and line B gains 70, and cancelling
  // has to reverse both parts.
  const struct {
    const char* title;
    std::function<void()> change;
    const char* key;  // the row to cancel, by its current key
    const char* sumA;
    const char* sumB;
    bool lineD;
  } cases[] = {
      {"an insertion", [&] { InsertRow("D", 40); }, "D", "100", "0", false},
      {"a change of 100 to 125 on line A", [&] { EditRow("A", "A", 125); }, "A", "100", "0", false},
      {"a row moved from A to B with a new amount", [&] { EditRow("A", "B", 70); }, "B", "100", "0", false},
      {"a deletion",
       [&] {
         ASSERT_TRUE(rows.Locate("КБК", Variant("A")));
         RunOnRow(kSubtractOperDataFromBasisName);
         rows.Delete();
         // A deleted record is not among the live ones, so the view is widened to all kinds of
         // records for the search by key below to find it.
         rows.SetUpdateRecordTypes(UpdateKinds::All);
       },
       "A", "100", "0", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    const std::string countA = Cell(*basis_, "A", "Count");
    c.change();
    ASSERT_TRUE(rows.Locate("КБК", Variant(c.key)));
    // The basis is corrected before RevertRecord, because the controller needs the pending change
    // with its old and new values, and those are gone once the record is reverted.
    RunOnRow(kCancelRecordInsModDelName);
    rows.RevertRecord();
    // Puts back the view of live records after the deletion case; in the other cases it changes
    // nothing.
    rows.SetUpdateRecordTypes(UpdateKinds::Live);
    EXPECT_EQ(Cell(*basis_, "A", "СуммаUpd"), c.sumA);
    EXPECT_EQ(Amount(Cell(*basis_, "B", "СуммаUpd")), std::stod(c.sumB));
    EXPECT_EQ(Cell(*basis_, "A", "Count"), countA);
    EXPECT_EQ(HasLine("D"), c.lineD);
    EXPECT_EQ(RowsOf(125), "A:100// ");
  }
}

class BasisNotes : public BasisEditSaving {
 protected:
  // Unlike a sum typed by default, the note is posted before it is saved into the operations.
  void TypeNote(const char* line, const char* note) {
    TStaticSet& basis = *basis_->GetData();
    ASSERT_TRUE(basis.Locate("КБК", Variant(line)));
    basis.Edit();
    basis.FieldByName("Примечание").SetAsString(note);
    basis.Post();
    Run(kSaveNoteBasisToOperName, Params({{"МенеджерТаблицы", manager_}, {"Базис", basis_}}));
  }
  // The note operations of the list as "name: key=note, …; ".
  std::string NoteOperations() {
    // The detail layer follows the current operation of the list, so it is fetched anew inside the
    // loop. The walk leaves the list at its end, and callers that need a certain operation must
    // locate it again.
    TStaticSet& operations = *list_->GetData();
    std::string out;
    for (operations.First(); !operations.Eof(); operations.Next()) {
      if (operations.FieldByName("ТипОперации").AsInteger() != 4) continue;
      out += operations.FieldByName("ИмяОперации").AsString() + ":";
      TStaticSet& notes = *list_->GetDetail("ОписаниеОперации", false, false)->GetData();
      for (notes.First(); !notes.Eof(); notes.Next())
        out += " " + notes.FieldByName("КБК").AsString() + "=" + notes.FieldByName("Текст").AsString();
      out += "; ";
    }
    return out;
  }
};

TEST_F(BasisNotes, NotesGoIntoTheLastNoteOperationWhileItTakesRows) {
  TypeNote("A", "Срочно");
  EXPECT_EQ(NoteOperations(), "Примечание: B=Перенос на третий квартал A=Срочно; ");
  // Read after the first note, which added a row for line A. The second note only rewrites that
  // row, so the counter must stay where it is now.
  const std::string countA = Cell(*basis_, "A", "Count");
  TypeNote("A", "Не срочно");
  EXPECT_EQ(NoteOperations(), "Примечание: B=Перенос на третий квартал A=Не срочно; ");
  EXPECT_EQ(Cell(*basis_, "A", "Count"), countA) << "a note row that exists is no new contribution";
  EXPECT_FALSE(Editing());
}

TEST_F(BasisNotes, ANoteOperationThatTakesNoRowsGetsANewOneAfterIt) {
  // The list has to stand on operation 124 before GetDetail, so that the refusing controller is
  // connected to the data of that note operation.
  ASSERT_TRUE(list_->GetData()->Locate("ИД", Variant(int32_t{124})));
  list_->GetDetail("ОписаниеОперации", false, false)
      ->ConnectController("МожноВставить", MakeController([](IParamValues* p) { p->Set_Value("ВставкаРазрешена", false); }));
  TypeNote("A", "Срочно");
  const std::string notes = NoteOperations();
  // The new operation's name continues after "Примечание " with text the test does not fix, so
  // only the beginning of the result is compared, and the note itself is searched for separately.
  EXPECT_EQ(notes.rfind("Примечание: B=Перенос на третий квартал; Примечание ", 0), 0u) << notes;
  EXPECT_NE(notes.find(": A=Срочно; "), std::string::npos) << notes;
  TStaticSet& operations = *list_->GetData();
  // Operation 125 was inserted as number 3, so the operation appended after it gets number 4.
  ASSERT_TRUE(operations.Locate("ТипОперации;НомерОперации", Variant::MakeArray({Variant(4), Variant(4)})))
      << "numbered after the last operation of the list";
  EXPECT_EQ(operations.FieldByName("Заявка_ИД").AsInteger(), 12);
  EXPECT_EQ(operations.FieldByName("Показать_Скрыть").AsInteger(), 1);
}

TEST_F(BasisNotes, ABasisWithoutANoteOperationDescriptionIsAnInternalError) {
  TStaticSet& descriptions = *descriptions_->GetData();
  ASSERT_TRUE(descriptions.Locate("ТипОперации", Variant(4)));
  TStaticSet operations;
  operations.AssignFields(*list_->GetData());
  // The copied fields bring their read-only flags along, and the append has to write into them.
  for (int i = 0; i < operations.FieldCount(); ++i) operations.Fields(i).SetReadOnly(false);
  operations.Open();
  descriptions.Edit();
  // With another alias on the description of type 4, none fits the basis asked for, which is what
  // triggers the error.
  descriptions.FieldByName("АлиасСлоя").SetAsString("Тест.Другой");
  descriptions.Post();
  std::string failure = "(no failure)";
  try {
    AppendNoteOperation(operations, "тест.базис1", Variant(12), *descriptions_);
  } catch (const EBaseException& e) {
    failure = e.Message();
  }
  EXPECT_EQ(failure, "TAppendOperationInTruncTable: внутренняя ошибка");
  EXPECT_EQ(operations.State(), DataSetState::Insert) << "the appended record stays unposted";
  // The failed call left its record in the insert state, so it is dropped before the second call;
  // otherwise the list would not be empty and the expected number 0 would not show the
  // first-operation case.
  operations.Cancel();
  descriptions.Edit();
  descriptions.FieldByName("АлиасСлоя").SetAsString("Тест.Базис1");
  descriptions.Post();
  // The alias is passed in lower case while the description holds "Тест.Базис1", so the match must
  // ignore case.
  AppendNoteOperation(operations, "тест.базис1", Variant(12), *descriptions_);
  EXPECT_EQ(operations.FieldByName("НомерОперации").AsInteger(), 0) << "the first operation of an empty list";
  EXPECT_EQ(operations.FieldByName("ИмяОперации").AsString().rfind("Примечание ", 0), 0u);
}

TEST_F(BasisEditSaving, TheControllersAreRegisteredAndCheckTheirParameters) {
  for (const char* name : {kSaveUpdateBasisToOperName, kSaveNoteBasisToOperName, kSubtractOperDataFromBasisName,
                           kBasisCommitUpdatesName, kCancelRecordInsModDelName, kRefreshNoteFieldName, kDoPostForBasisName}) {
    SCOPED_TRACE(name);
    EXPECT_THROW(Run(name, MakeCom<TParamValues>()), EBaseException);
  }
}

TEST_F(BasisEditSaving, RefreshingTheNotesReadsThemFromTheNoteOperations) {
  TStaticSet& basis = *basis_->GetData();
  ASSERT_TRUE(basis.Locate("КБК", Variant("B")));
  basis.Edit();
  // The wrong text is posted into the basis alone, without saving it into an operation. The
  // refresh therefore finds the original text still in the note operation and overwrites this one.
  basis.FieldByName("Примечание").SetAsString("Чужое");
  basis.Post();
  Run(kRefreshNoteFieldName, Params({{"МенеджерТаблицы", manager_}}));
  EXPECT_EQ(Cell(*basis_, "B", "Примечание"), "Перенос на третий квартал");
}

// A basis grouped into a tree, shown through a record filter of the visible node words: g0 >
// g1 > d, g0 collapsed. The row a change reached inside the collapsed group shows afterwards.
TEST(GroupedBasis, TheGroupsAroundTheRowReachedAreExpanded) {
  TStaticSet set;
  set.AddField(kGroupNodeField, FieldType::Integer);
  set.AddField("КБК", FieldType::String, 20);
  set.Open();
  // Level, state, group mark and visibility are packed into one integer by repeated Set_Data
  // calls, each taking the previous word. State 1 is collapsed; the loop at the end expects 2 once
  // a group is expanded.
  const auto group = [](int64_t level, bool visible) {
    int64_t word = Set_Data(0, TInfoType::Level, level);
    word = Set_Data(word, TInfoType::NodeState, 1);
    word = Set_Data(word, TInfoType::Fictive, 1);
    return Set_Data(word, TInfoType::Visible, visible);
  };
  for (const auto& [word, code] : {std::pair{group(0, true), "g0"}, {group(1, false), "g1"}, {BuiltDataNodeWord(2), "d"}}) {
    set.Append();
    set.FieldByName(kGroupNodeField).SetAsInteger(word);
    set.FieldByName("КБК").SetAsString(code);
    set.Post();
  }
  const TSector node = set.FieldByName(kGroupNodeField).Sector();
  // The filter is handed a record buffer, so it reads the visibility through the field's sector
  // from that buffer and not through the current record.
  set.SetOnFilterRecord([node](TStaticSet&, RecBuf r) { return Get_Data(node, r, TInfoType::Visible) != 0; });
  set.SetFiltered(true);
  ASSERT_EQ(set.RecordCount(), 1);
  // Row d is hidden at this point, so the filter is lifted just long enough to stand on it and
  // keep its buffer. It is on again before the expansion, as it would be on screen.
  set.SetFiltered(false);
  set.Last();
  const RecBuf reached = set.CurrentRecord();
  set.SetFiltered(true);
  ExpandGroupNodesOf(set, reached);
  EXPECT_EQ(set.RecordCount(), 3);
  EXPECT_EQ(set.FieldByName("КБК").AsString(), "d") << "the row reached is current";
  for (set.First(); !set.Eof(); set.Next())
    if (FictiveNode(set.FieldByName(kGroupNodeField).Value()))
      EXPECT_EQ(Get_Data(node, set.CurrentRecord(), TInfoType::NodeState), 2) << set.FieldByName("КБК").AsString();
}

}  // namespace

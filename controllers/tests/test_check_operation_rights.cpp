// Operation rights on declared user interfaces on a throw-away database (the users of
// rights_fixture.sql, ivanov of the groups Экономисты and Плановики logged in), over a form of
// views made in the test: "Сохранить" on the form, "Удалить" in the panel "Панель", "Печать" in
// the panel "Панель2" inside "Панель".

#include "controllers/uCheckOperationRights.h"
#include "engine/components/tests/uControllerTestUtils.h"
#include "engine/components/tests/uMetadataFixture.h"
#include "engine/components/uRightSystemInfo.h"
#include "platform/orvanta/uController.h"
#include "platform/orvanta/uInterfaceCollections.h"
#include "platform/orvanta/uUserInterfaceItf.h"
#include "platform/orvanta/uViewItf.h"

using namespace mv;
using mv::testing::FailureOf;
using mv::testing::Params;

namespace {

// Checks that the controller hides the controls a user may not use, following rights rows kept for
// groups and for single users. The fixture logs in ivanov, adds the layers that describe
// interfaces and rights, and builds a small tree of fake views. A test inserts rights rows, runs
// the controller on a fake interface and the form, and reads the visible state of three buttons
// back as a short text. The rows must be in the database before the controller runs, since that
// one run decides what is hidden.
constexpr const char* kController = "Платформа.Слои.Права.ПроверитьПраваГруппНаОперации";

// Declares three layers over new tables: interfaces, group rights and user rights. Interface 7 is
// "Тест.Форма", the one the tests open, and 8 is another one whose rights must not reach it. The
// last column of both rights tables is 1 for a denial and 0 for a grant.
const char* const kOperationRightsLayers[] = {
    "create table UIR_DEFS (ID integer not null primary key, ITEM_ID integer, NAME varchar(255))",
    "insert into Layers (ID, Name, TableName, Alias) values (950, 'ОписаниеИнтерфейсов', 'UIR_DEFS',"
    " 'Платформа.Интерфейсы.ОписаниеИнтерфейсов')",
    "insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)"
    " values (951, 950, 'ИД', 'ITEM_ID', 1, 1, 1, 0)",
    "insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)"
    " values (952, 950, 'Наименование', 'NAME', 3, 2, 2, 255)",
    "insert into UIR_DEFS values (1, 7, 'Тест.Форма')",
    "insert into UIR_DEFS values (2, 8, 'Тест.Другая')",
    "create table OPR_GROUPS (ID integer not null primary key, UI_ID integer, GROUP_ID integer, BUTTON varchar(255),"
    " DENY integer)",
    "insert into Layers (ID, Name, TableName, Alias) values (960, 'Права групп на операции', 'OPR_GROUPS',"
    " 'Платформа.Права.ПраваГруппНаОперации')",
    "insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)"
    " values (961, 960, 'ИДИнтерфейс', 'UI_ID', 1, 2, 1, 0)",
    "insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)"
    " values (962, 960, 'ИДГруппы', 'GROUP_ID', 1, 2, 2, 0)",
    "insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)"
    " values (963, 960, 'Кнопка', 'BUTTON', 3, 2, 3, 255)",
    "insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)"
    " values (964, 960, 'Запретить', 'DENY', 1, 2, 4, 0)",
    "create table OPR_USERS (ID integer not null primary key, UI_ID integer, LOGIN varchar(100), BUTTON varchar(255),"
    " DENY integer)",
    "insert into Layers (ID, Name, TableName, Alias) values (970, 'Права пользователей на операции', 'OPR_USERS',"
    " 'Платформа.Права.ПраваПользователейНаОперации')",
    "insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)"
    " values (971, 970, 'ИДИнтерфейс', 'UI_ID', 1, 2, 1, 0)",
    "insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)"
    " values (972, 970, 'ЛогинПользователя', 'LOGIN', 3, 2, 2, 100)",
    "insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)"
    " values (973, 970, 'Кнопка', 'BUTTON', 3, 2, 3, 255)",
    "insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)"
    " values (974, 970, 'Запретить', 'DENY', 1, 2, 4, 0)",
};

// A view with named children ("ChildViews", and each child as a property) and a "Visible" that
// counts how often it is written.
class TFakeView : public ComImplements<TBaseObject, ICompositeView> {
 public:
  int32_t Get_ControlHandle() override { return 0; }
  void AddView(const std::string& name, ComPtr<IView> view) override { children_->Put(name, view); }
  void PlaceView(const std::string& name, ComPtr<IView> view) override { AddView(name, std::move(view)); }
  // Asks the stored object for its view interface, as the map holds plain interface pointers.
  ComPtr<IView> GetView(const std::string& name) override { return QueryAs<IView>(children_->Get(name).Get()); }
  void RemoveView(IView*) override {}
  // A name other than the two known ones is looked up among the children, so "Удалить" can be read
  // from "Панель" as a property. That gives two ways to reach a control: going through
  // "ChildViews" or following names one after another.
  Variant Get_PropValue(const std::string& name) override {
    if (name == "ChildViews") return Variant(ComPtr<IUnknown>(children_));
    if (name == "Visible") return Variant(visible_);
    return Variant(children_->Get(name));
  }
  void Set_PropValue(const std::string& name, const Variant& value) override {
    // Writing any other property fails the test and returns before the state or the count changes.
    // This works because the method returns void, which the ASSERT macros require.
    ASSERT_EQ(name, "Visible");
    visible_ = value.AsBool();
    ++writes_;
  }
  bool visible_ = true;
  // Counts writes and not changes, so hiding a control that is already hidden still shows up.
  int writes_ = 0;

 private:
  ComPtr<TInterfaceMap> children_ = MakeCom<TInterfaceMap>();
};

// An interface of the given class text and name.
class TFakeInterface : public ComImplements<TBaseObject, IUserInterface> {
 public:
  // The name goes into the object's internal name and the kind into its text form; the
  // controller's messages quote one or the other, depending on what it refuses.
  TFakeInterface(std::string kind, std::string name) : kind_(std::move(kind)) { SetInternalObjectName(name); }
  std::string ToString() override { return kind_; }
  // The rest of the interface does nothing or returns empty values, so these tests can rely on the
  // kind and the name alone.
  ComPtr<IUnknown> GetView() override { return {}; }
  Variant GetProperty(const std::string&) override { return {}; }
  void SetProperty(const std::string&, const Variant&) override {}
  void InstallInForm(int64_t, int32_t) override {}
  void Install(ILayoutContainer*, const std::string&) override {}
  void Uninstall(ILayoutContainer*) override {}
  int32_t ShowModal(const std::string&) override { return 0; }
  void NotifyContentChanged() override {}
  void AddParams(IParamValues*) override {}

 private:
  std::string kind_;
};

class OperationRights : public mv::testing::MetadataTest {
 protected:
  OperationRights() : MetadataTest("rights_fixture.sql") {}
  void SetUp() override {
    StartAs("ivanov");
    // The login needs a row in the users layer as well, and the rights rows of single users are
    // matched by this same login text.
    Execute("insert into DBUsers (ID, UserName) values (1, 'ivanov')");
    for (const char* sql : kOperationRightsLayers) Execute(sql);
    // Builds the form with "Сохранить" directly on it, "Удалить" one panel down and "Печать" two
    // panels down, so a search that stops at the first level would miss two of the buttons.
    form_->AddView("Сохранить", save_);
    form_->AddView("Панель", panel_);
    panel_->AddView("Удалить", remove_);
    panel_->AddView("Панель2", nested_);
    nested_->AddView("Печать", print_);
  }

  // Runs the controller for an interface of that class and name.
  void Check(const std::string& kind = "TDeclaredUserInterface", const std::string& name = "Тест.Форма") {
    // The defaults describe an interface the controller accepts. The refusal tests change the kind
    // or the name and keep the same form.
    auto ui = MakeCom<TFakeInterface>(kind, name);
    CreateController(kController)
        ->Execute(Params({{"Интерфейс", Variant(ComPtr<IUnknown>(static_cast<IUserInterface*>(ui.Get())))},
                          {"Форма", Variant(ComPtr<IUnknown>(static_cast<IView*>(form_.Get())))}})
                      .Get());
  }
  // "+" for a shown control, "-" for a hidden one: Сохранить, Удалить, Печать.
  std::string Shown() {
    std::string shown;
    // The order is fixed, so "++-" means that "Печать" alone is hidden.
    for (auto* view : {save_.Get(), remove_.Get(), print_.Get()}) shown += view->visible_ ? "+" : "-";
    return shown;
  }

  // The views start out visible. Google Test makes a new fixture object for each test, so hidden
  // states and write counts do not carry over.
  ComPtr<TFakeView> form_ = MakeCom<TFakeView>(), panel_ = MakeCom<TFakeView>(), nested_ = MakeCom<TFakeView>();
  ComPtr<TFakeView> save_ = MakeCom<TFakeView>(), remove_ = MakeCom<TFakeView>(), print_ = MakeCom<TFakeView>();
};

struct RightsCase {
  const char* name;
  std::vector<std::string> rows;  // inserts
  // Expected result in the form given by Shown, such as "-++" when "Сохранить" is hidden.
  const char* shown;
};

// Joins the database fixture with the parameter interface, so each case starts with a database and
// views of its own.
class OperationRightsCases : public OperationRights, public ::testing::WithParamInterface<RightsCase> {};

TEST_P(OperationRightsCases, HideTheControlsTheUserMayNotUse) {
  // Inserted after SetUp has made the tables and before the check, so the controller reads them in
  // its single run.
  for (const std::string& sql : GetParam().rows) Execute(sql);
  Check();
  EXPECT_EQ(Shown(), GetParam().shown);
  // The limit matters when two groups deny the same button: the two rows must lead to one write.
  // Zero writes are fine for cases that leave the button alone.
  EXPECT_LE(save_->writes_, 1) << "a control is hidden once";
}

// In a group row the values are the key, the interface, the group, the button and the denial.
// Groups 10 and 20 are the user's, 30 is not. A user's own grant outweighs his group's denial, but
// of his own two rows on "Сохранить", 1 and 0, the denial wins. Tests are named by index because
// Google Test allows only letters, digits and underscores in such names.
INSTANTIATE_TEST_SUITE_P(
    Rows, OperationRightsCases,
    ::testing::Values(
        RightsCase{"a group of the user denies a button nested two panels deep",
                   {"insert into OPR_GROUPS values (1, 7, 10, 'Печать', 1)"}, "++-"},
        RightsCase{"a group the user is not in changes nothing",
                   {"insert into OPR_GROUPS values (1, 7, 30, 'Сохранить', 1)"}, "+++"},
        RightsCase{"two denying groups of the user hide the button once",
                   {"insert into OPR_GROUPS values (1, 7, 10, 'Сохранить', 1)",
                    "insert into OPR_GROUPS values (2, 7, 20, 'Сохранить', 1)"},
                   "-++"},
        RightsCase{"a row that does not deny, or of another interface, changes nothing",
                   {"insert into OPR_GROUPS values (1, 7, 10, 'Сохранить', 0)",
                    "insert into OPR_GROUPS values (2, 8, 10, 'Удалить', 1)"},
                   "+++"},
        RightsCase{"a grant to the user shows what his groups deny",
                   {"insert into OPR_GROUPS values (1, 7, 10, 'Удалить', 1)",
                    "insert into OPR_USERS values (1, 7, 'ivanov', 'Удалить', 0)"},
                   "+++"},
        RightsCase{"a denial to the user hides, and wins over his grant",
                   {"insert into OPR_USERS values (1, 7, 'ivanov', 'Сохранить', 1)",
                    "insert into OPR_USERS values (2, 7, 'ivanov', 'Сохранить', 0)",
                    "insert into OPR_USERS values (3, 7, 'petrov', 'Удалить', 1)"},
                   "-++"},
        RightsCase{"a dotted path names the control from the form; an unknown control is skipped",
                   {"insert into OPR_GROUPS values (1, 7, 10, 'Панель.Удалить', 1)",
                    "insert into OPR_GROUPS values (2, 7, 10, 'Нет', 1)"},
                   "+-+"}),
    [](const ::testing::TestParamInfo<RightsCase>& info) { return "case" + std::to_string(info.index); });

// Refusal goes by kind first and then by name: "TUserInterface" passes the kind check and fails on
// its name. That name contains a quote and ends with the name of an existing interface, so if it
// were pasted into the filter as text, the filter would match "Тест.Форма" and no failure would
// come.
TEST_F(OperationRights, RefusesOtherObjectsAndUnknownInterfaces) {
  EXPECT_EQ(FailureOf([&] { Check("TStdUserInterface"); }),
            "Нельзя вызывать этот обработчик для данного вида объектов: TStdUserInterface");
  EXPECT_EQ(FailureOf([&] { Check("TDeclaredUserInterface", "Тест.Нет"); }),
            "Не найден предоставленный интерфейс Тест.Нет");
  // A name is a literal of the filter, never a part of its text.
  EXPECT_EQ(FailureOf([&] { Check("TUserInterface", "x' or Наименование='Тест.Форма"); }),
            "Не найден предоставленный интерфейс x' or Наименование='Тест.Форма");
  // All three refused calls were given the real form, and none may leave a control hidden on it.
  EXPECT_EQ(Shown(), "+++");
}

}  // namespace

// The parameter inspectors: rows nested by level, the row events of both adapters, the close-up
// answer of several listeners, adding, finding and deleting rows (each row freed once), the row
// accessors' properties and which adapter frees its row.

#include <gtest/gtest.h>

#include <QTest>

#include "params/older/uParamBase.h"
#include "platform/belmaro/uLog.h"
#include "platform/orvanta/tests/uTestControllers.h"
#include "ui/layer/adapters/tests/uViewTestSupport.h"
#include "ui/layer/adapters/uParamsInspectorExView.h"
#include "ui/layer/adapters/uParamsInspectorView.h"

namespace mv {
namespace {

using testing::ConnectionPoints;
using testing::MakeController;
using testing::MessageOf;
using testing::Viewed;

// Rows "Год" (0), "Квартал" and "Месяц" under it (1), "Код" (0).
TParamsProperty& AddRows(TParamsObjectInspector& inspector, int which) {
  const std::pair<const char*, int> rows[] = {{"Год", 0}, {"Квартал", 1}, {"Месяц", 1}, {"Код", 0}};
  TParamsProperty* last = nullptr;
  // Rows already present are skipped, so calls build on one another: after a call with 0, a call
  // with 1 adds just "Квартал". Positions are compared with the row count, so this holds while no
  // row has been deleted or moved.
  for (int i = 0; i <= which; ++i)
    if (i >= inspector.RowCount()) {
      last = &inspector.AddRow();
      last->SetTab(rows[i].first);
      last->SetName(std::string("Заголовок ") + rows[i].first);
      last->SetLevel(rows[i].second);
    }
  // With nothing added, `last` is still null and the existing row at `which` is returned instead.
  return last ? *last : inspector.Row(which);
}

TEST(ParamsInspector, RowsNestUnderTheNearestRowAboveWithASmallerLevel) {
  TParamsObjectInspector inspector;
  AddRows(inspector, 3);
  QTreeWidget& tree = *inspector.Tree();
  ASSERT_EQ(tree.topLevelItemCount(), 2);
  EXPECT_EQ(tree.topLevelItem(0)->childCount(), 2);
  EXPECT_EQ(tree.topLevelItem(0)->child(1)->text(0), "Заголовок Месяц");
  EXPECT_TRUE(inspector.Row(0).HasChildren());
  EXPECT_FALSE(inspector.Row(3).HasChildren());
  // The order becomes "Год", "Код", "Квартал", "Месяц". Nesting is worked out again from the
  // levels, so the two level-1 rows leave "Год" and hang under "Код".
  inspector.Row(3).SetIndex(1);
  EXPECT_EQ(tree.topLevelItemCount(), 2) << "moved above the nested rows, which now nest under it";
  EXPECT_EQ(tree.topLevelItem(1)->childCount(), 2);
  EXPECT_EQ(inspector.FindRow("Код")->Index(), 1);
  EXPECT_EQ(inspector.FindRow("код"), nullptr) << "names are exact";
}

TEST(ParamsInspector, OlderRowsAnswerTheirEventsUnderTheOlderNames) {
  Viewed<TParamsObjectInspectorView, TParamsObjectInspector> panel;
  TParamsProperty& row = AddRows(*panel.control, 0);
  row.SetEditStyle(ebsCheck | ebsPickList);
  ComPtr<IParamsPropertyItf> adapter;
  panel.view->AddParam(row, nullptr, adapter, nullptr);
  // AddParam hands the new adapter back through its third argument. The reference cast throws if
  // that adapter is not an evented object, so a wrong type ends the test here.
  auto& evented = dynamic_cast<TEventedObject&>(*adapter);
  std::vector<std::string> heard;
  // The listener outlives this call, so `event` and `name` are captured by value, while `heard`
  // and `row` are shared by reference. A missing parameter is written as "-", which would show up
  // in the final comparison.
  auto record = [&](const char* event, const char* name) {
    evented.ConnectController(event, MakeController([&, event, name](IParamValues* p) {
      EXPECT_EQ(p->Get_Value("Объект").AsInt64(), row.ObjectHandle());
      heard.push_back(std::string(event) + "=" + (p->HasValue(name) ? p->Get_AsString(name) : "-"));
    }));
  };
  // Wraps the text it is given, so a stored "2026" reads as "<2026>". The brackets prove that a
  // reader went through the query and not straight to the stored text.
  evented.ConnectController("ПолучитьЗначение", MakeController([](IParamValues* p) {
    p->Set_AsString("Текст", "<" + p->Get_AsString("Текст") + ">");
  }));
  // The keys do not describe what they carry here: the new value and the check state both travel
  // as "ИмяПараметра".
  record("УстановитьЗначение", "ИмяПараметра");
  record("УстановитьСостояниеЧек", "ИмяПараметра");
  record("УстановитьМетку", "Значение");
  record("РаскрытьСписок", "Список");
  // Setting the value from code raises no "УстановитьЗначение": the first entry in `heard` is the
  // 2027 that UserSetValue brings.
  row.SetValue("2026");
  EXPECT_EQ(adapter->GetValue(), "<2026>");
  EXPECT_EQ(panel.control->Tree()->topLevelItem(0)->text(1), "<2026>") << "the shown value asks too";
  row.UserSetValue("2027");
  panel.control->Tree()->topLevelItem(0)->setCheckState(0, Qt::Checked);
  row.PickList().Add("2025");
  row.OnDropDown(row, row.PickList());
  // The order comes from the row, not from the order of connecting: one tick reports the mark as
  // True first and then the state, as 1 and not as the 2 of Qt::Checked. The drop-down passes the
  // pick list by its handle.
  EXPECT_EQ(heard, (std::vector<std::string>{"УстановитьЗначение=2027", "УстановитьМетку=True",
                                             "УстановитьСостояниеЧек=1",
                                             "РаскрытьСписок=" + std::to_string(row.PickList().ObjectHandle())}));
  EXPECT_FALSE(row.OnGetCheckState) << "the older rows have no check-state query";
  EXPECT_EQ(ConnectionPoints(evented).size(), 11u);
}

TEST(ParamsInspector, CloseUpAnswersHandledWhenAnyOlderListenerSaysSo) {
  Viewed<TParamsObjectInspectorView, TParamsObjectInspector> panel;
  TParamsProperty& row = AddRows(*panel.control, 0);
  ComPtr<IParamsPropertyItf> adapter;
  panel.view->AddParam(row, nullptr, adapter, nullptr);
  auto& evented = dynamic_cast<TEventedObject&>(*adapter);
  std::vector<bool> seen;
  for (bool answer : {true, false})
    evented.ConnectController("ЗакрытьСписок", MakeController([&seen, answer](IParamValues* p) {
      seen.push_back(p->Get_AsBoolean("Обработано"));
      p->Set_AsBoolean("Обработано", answer);
    }));
  row.PickList().Add("a");
  row.SetValue("был");
  row.UserPick(0);
  EXPECT_EQ(seen, (std::vector<bool>{false, true})) << "the second listener's copy shows the first answer";
  EXPECT_EQ(row.Value(), "был") << "handled: the pick is not taken as the value";

  // Disabling the delegate silences both listeners at once, so the pick at index 0 becomes the
  // value and `seen` keeps its two entries.
  evented.FindDelegate("ЗакрытьСписок")->Set_Disabled(true);
  row.UserPick(0);
  EXPECT_EQ(row.Value(), "a") << "no listener ran: not handled";
  EXPECT_EQ(seen.size(), 2u);
}

TEST(ParamsInspector, DeletingARowFiresTheEventFirstAndFreesTheRowOnce) {
  Viewed<TParamsObjectInspectorView, TParamsObjectInspector> panel;
  // AddRows skips the rows of earlier passes, so each pass adds one row and wraps it in one
  // parameter. The local adapter pointer ends with the pass; FindParam below still reaches the
  // parameter through the view.
  for (int i = 0; i < 3; ++i) {
    ComPtr<IParamsPropertyItf> adapter;
    panel.view->AddParam(AddRows(*panel.control, i), MakeCom<TParamBase>(nullptr, nullptr).Get(), adapter, panel.view.Get());
    EXPECT_EQ(adapter->GetView().Get(), static_cast<IViewControl*>(panel.view.Get()));
  }
  EXPECT_FALSE(panel.view->FindParam("квартал")) << "find compares exactly";
  // Holding `quarter` keeps the adapter alive past the deletion, so the later calls on it meet an
  // adapter whose row is gone.
  ComPtr<IParamsPropertyItf> quarter = panel.view->FindParam("Квартал");
  ASSERT_TRUE(quarter);
  // The handle is taken while the row lives. It can still be looked up after the deletion, whereas
  // a row pointer would dangle.
  const int64_t handle = dynamic_cast<TParamsPropertyAdapter&>(*quarter).Row()->ObjectHandle();
  std::string heard;
  panel.view->ConnectController("УдалениеПараметра", MakeController([&](IParamValues* p) {
    auto going = p->Get_Value("Параметр").AsInterface<IParamsPropertyItf>();
    heard = going->GetCaption();
    EXPECT_TRUE(TParamsObjectInspector::IsLiveRow(handle)) << "the row is still there for the listeners";
  }));
  // Deletion ignores letter case where FindParam does not: "КВАРТАЛ" removes the row named
  // "Квартал".
  EXPECT_TRUE(panel.view->DeleteParam("КВАРТАЛ"));
  EXPECT_EQ(heard, "Заголовок Квартал");
  EXPECT_FALSE(TParamsObjectInspector::IsLiveRow(handle));
  EXPECT_EQ(panel.control->RowCount(), 2);
  EXPECT_EQ(panel.view->Parameters()->Size(), 2);
  quarter->Finalize();
  EXPECT_EQ(panel.control->RowCount(), 2) << "a second finalisation frees nothing";
  EXPECT_NE(MessageOf([&] { quarter->GetCaption(); }), "") << "a freed row is refused, not read";
  EXPECT_FALSE(panel.view->DeleteParam("Квартал"));

  ComPtr<IParamsPropertyItf> refused;
  EXPECT_NE(MessageOf([&] { panel.view->AddParam(panel.control->Row(0), panel.view.Get(), refused, nullptr); }), "")
      << "a view is no parameter";
  // Deleting a parameter frees its row, but finalising the whole view does not: "Год" and "Месяц"
  // remain in the control.
  panel.view->Finalize();
  EXPECT_EQ(panel.control->RowCount(), 2) << "the rows stay with the control";
}

TEST(ParamsInspector, NewerRowsTakeTheirPropertiesByNameAndFlagLists) {
  TParamsObjectInspectorEx inspector;
  EXPECT_EQ(inspector.RowHeight(), 18);
  TParamsProperty& row = AddRows(inspector, 0);
  auto adapter = MakeCom<TPropertyAccessAdapter>(row, true);
  IObjectPropsAccessor& props = *adapter;
  row.SetEditStyle(ebsEllipsis | ebsCheck);
  // The cases build on one another, starting from ebsEllipsis | ebsCheck. A list that begins with
  // "-" takes its flags away, a list with commas round its names adds them in any letter case, and
  // a bare name or an empty text changes nothing.
  const std::pair<const char*, int> styles[] = {{"-,ebsEllipsis,", ebsCheck},
                                                {",ebsPickList,EBSCALENDAR,", ebsCheck | ebsPickList | ebsCalendar},
                                                {"ebsUpDown", ebsCheck | ebsPickList | ebsCalendar},
                                                {"", ebsCheck | ebsPickList | ebsCalendar}};
  for (const auto& [text, style] : styles) {
    props.SetPropValue("СтильРедактирования", Variant(text));
    EXPECT_EQ(row.EditStyle(), style) << text;
  }
  props.SetPropValue("Options", Variant(",poMarkable,poLocked,"));
  EXPECT_EQ(row.Options(), poMarkable | poLocked);
  // State names match in any letter case and an unknown one gives 0. The write uses the Russian
  // property name and the read the English one, so both must reach the same state.
  const std::pair<const char*, int> states[] = {{"mcsCancel", 10}, {"MCSBULLET", 8}, {"нет такого", 0}};
  for (const auto& [name, state] : states) {
    props.SetPropValue("СостояниеМетки", Variant(name));
    EXPECT_EQ(props.GetPropValue("CheckState").AsInt32(), state) << name;
  }
  // A known type is set first, so that ignoring "ptBlob" can be told from resetting the type.
  props.SetPropValue("ТипЗначения", Variant("ptDate"));
  props.SetPropValue("ТипЗначения", Variant("ptBlob"));
  EXPECT_EQ(row.ValueType(), ptDate) << "an unknown type leaves it";
  // The pick list travels as comma text: the entry with a space is quoted, and reading gives back
  // the same quoted form.
  props.SetPropValue("ВыпадающийСписок", Variant("2025,\"2026 год\""));
  EXPECT_EQ(row.PickList().Texts(), QStringList({"2025", "2026 год"}));
  EXPECT_EQ(props.GetPropValue("PickList").AsString(), "2025,\"2026 год\"");
  props.SetPropValue("Заголовок", Variant("Год отчёта"));
  // An unknown property name is ignored without an exception and leaves the caption just set as it
  // was.
  props.SetPropValue("ХзЧтоЭто!!!", Variant("что угодно"));
  EXPECT_EQ(props.GetPropValue("Caption").AsString(), "Год отчёта");
  EXPECT_EQ(props.GetPropValue("self").AsInt64(), row.ObjectHandle());
  EXPECT_EQ(props.GetPropValue("Инспектор").AsInt64(), inspector.ObjectHandle());

  // The list is narrower than what can be read by name: "Инспектор" and the check state answer
  // above but are not listed. The comparison fixes the order too.
  std::vector<std::string> listed;
  ComPtr<IList> list = props.EnumPropsList();
  for (int32_t i = 0; i < list->Size(); ++i)
    listed.push_back(QueryAs<IParamValues>(list->Get(i).Get())->Get_AsString(AccPropParams::Name));
  EXPECT_EQ(listed, (std::vector<std::string>{"Заголовок", "Имя", "Значение", "Уровень", "ВыпадающийСписок", "Позиция",
                                              "Разрешен", "Установлен", "Свернутый", "Маска", "Редактируемость",
                                              "ТипЗначения", "Себя"}));
}

TEST(ParamsInspector, NewerQueriesCarryTheLogSwitchAndACollapseFiresInsideAnUpdate) {
  TParamsObjectInspectorEx inspector;
  // `year` is row 1, the nested "Квартал"; the adapter below wraps its parent, row 0.
  TParamsProperty& year = AddRows(inspector, 1);
  auto adapter = MakeCom<TPropertyAccessAdapter>(inspector.Row(0), true);
  std::vector<bool> disabled;
  // One listener serves both queries. HasValue("Состояние") picks out the check-state query, so no
  // state is written into a query that did not ask for one.
  for (const char* event : {"ПолучитьЗначение", "ПолучитьСостояниеЧек"})
    adapter->ConnectController(event, MakeController([&](IParamValues* p) {
      disabled.push_back(p->Get_AsBoolean("$Платформа.DisableLog"));
      if (p->HasValue("Состояние")) p->Set_AsInteger("Состояние", mcsRequired);
    }));
  const LogLevel before = Log::Level();
  // Each level makes two queries, one for the value and one for the state, giving six entries:
  // levels 0 and 4 report the log as disabled, level 5 does not.
  for (int level : {0, 4, 5}) {
    Log::SetLevel(level);
    inspector.Row(0).Value();
    EXPECT_EQ(inspector.Row(0).CheckState(), mcsRequired);
  }
  // The log level is shared by the whole process, so without this later tests would run at level
  // 5.
  Log::SetLevel(static_cast<int>(before));
  EXPECT_EQ(disabled, (std::vector<bool>{true, true, true, true, false, false}));

  int fired = 0;
  adapter->ConnectController("СвернутьРазвернутьПараметры", MakeController([&](IParamValues* p) {
    ++fired;
    EXPECT_EQ(p->Get_Value("Объект").AsInt64(), inspector.Row(0).ObjectHandle());
    // The level changes while the inspector is inside an update, so the child leaves row 0 in the
    // tree only after the listener has returned.
    year.SetLevel(0);
    EXPECT_EQ(inspector.Tree()->topLevelItem(0)->childCount(), 1) << "the tree waits for the update's end";
  }));
  inspector.Tree()->collapseItem(inspector.Tree()->topLevelItem(0));
  EXPECT_EQ(fired, 1);
  EXPECT_EQ(inspector.Tree()->topLevelItem(0)->childCount(), 0);
  EXPECT_TRUE(inspector.Row(0).Collapsed());
  inspector.Row(0).SetCollapsed(false);
  EXPECT_EQ(fired, 1) << "a program's expand fires nothing";
}

TEST(ParamsInspector, OnlyAnOwningRowAccessorFreesItsRowAndTheFocusHookStaysOutOfIt) {
  Viewed<TParamsObjectInspectorExView, TParamsObjectInspectorEx> panel;
  TParamsObjectInspectorEx& inspector = *panel.control;
  AddRows(inspector, 1);
  auto accessor = panel.Props().GetPropValue("Параметры").AsInterface<IObjectPropsAccessor>();
  ASSERT_TRUE(accessor);
  EXPECT_EQ(panel.Props().GetPropValue("Properties").AsInterface<IObjectPropsAccessor>().Get(), accessor.Get());
  EXPECT_TRUE(accessor->GetPropValue("нет такого").IsNull());
  {
    // An accessor obtained by row name only borrows the row. The inner scope releases it before
    // the rows are counted.
    auto borrowed = accessor->GetPropValue("Квартал").AsInterface<IObjectPropsAccessor>();
    ASSERT_TRUE(borrowed);
    EXPECT_EQ(borrowed->GetPropValue("Имя").AsString(), "Квартал");
  }
  EXPECT_EQ(inspector.RowCount(), 2) << "a borrowed row stays";

  int focused = 0;
  inspector.OnPropertyFocus = [&](TParamsObjectInspector&, TParamsProperty&) { ++focused; };
  TParamsProperty& made = inspector.AddRow();
  const int64_t handle = made.ObjectHandle();
  // False as the second argument makes the accessor own its row. The temporary is released at
  // once, which frees the row without calling the focus hook.
  MakeCom<TPropertyAccessAdapter>(made, false).Reset();
  EXPECT_FALSE(TParamsObjectInspector::IsLiveRow(handle));
  EXPECT_EQ(inspector.RowCount(), 2);
  EXPECT_EQ(focused, 0);
  ASSERT_TRUE(inspector.OnPropertyFocus) << "the hook is back";
  inspector.FocusProperty(inspector.Row(0));
  EXPECT_EQ(focused, 1);

  TParamsProperty& orphan = inspector.AddRow();
  auto owning = MakeCom<TPropertyAccessAdapter>(orphan, false);
  // The row goes while the owning accessor still refers to it, so the accessor has to notice this
  // when it is released.
  inspector.DeleteRow(&orphan);
  EXPECT_NO_THROW(owning.Reset()) << "a row freed elsewhere is not freed again";
}

}  // namespace
}  // namespace mv

// A parameter's line of the newer inspector: what each kind of parameter sets on it (mask, value
// kind, edit buttons, pick list, caption style), the line view a new line answers, and a new
// line kept hidden under a collapsed line above it.

#include <gtest/gtest.h>

#include "params/newer/qt/uParamLineControllers.h"
#include "params/newer/uParamDescription.h"
#include "platform/belmaro/uParamValues.h"
#include "ui/layer/adapters/uParamsInspectorExView.h"

using namespace mv;

namespace {

class ParamLines : public ::testing::Test {
 protected:
  // inspector_ is declared before view_, so it already exists when the view is built over it;
  // swapping the two declarations would hand over an unset pointer.
  ParamLines() : view_(MakeCom<TParamsObjectInspectorExView>(inspector_, false)) {}
  ~ParamLines() override {
    view_.Reset();
    delete inspector_;
  }

  // Runs the controller for the parameter: on a new line of the inspector, or on `line`.
  ComPtr<IParamValues> Build(IParamDescription* param, TParamsProperty* line = nullptr,
                             std::initializer_list<std::pair<const char*, int>> values = {}) {
    auto params = MakeCom<TParamValues>();
    params->Set_Value("МодельПараметра", Variant(ComPtr<IUnknown>(param)));
    // An existing line goes in as "Объект" and is updated in place; without one the controller
    // gets the whole view and adds a line of its own.
    if (line)
      params->Set_Value("Объект", Variant(line->ObjectHandle()));
    else
      params->Set_Value("Представление", Variant(ComPtr<IUnknown>(QueryAs<IUnknown>(view_))));
    for (const auto& [name, value] : values) params->Set_AsInteger(name, value);
    MakeCom<TCustomizeParamByModelController>()->Execute(params.Get());
    return params;
  }

  static ComPtr<TParamDescription> Param(const std::string& name, int32_t type = 0, int32_t level = 0) {
    auto param = MakeCom<TParamDescription>();
    param->SetName(name);
    // The caption differs from the name, so the tests can tell the line's Name(), which shows the
    // caption, from its Tab(), which holds the parameter's name.
    param->SetCaption("Подпись " + name);
    param->SetValueType(type);
    param->SetLevel(level);
    return param;
  }

  TParamsObjectInspectorEx* inspector_ = new TParamsObjectInspectorEx();
  ComPtr<TParamsObjectInspectorExView> view_;
};

TEST_F(ParamLines, EachKindSetsItsValueKindButtonsAndMask) {
  const struct {
    const char* what;
    int32_t type;
    bool handbook, list;
    // On the line each 0 of the mask becomes 9 and the other characters stay: "00.000" gives
    // "99.999", "A0-#" gives "A9-#", and "99/99/9999" is unchanged.
    const char* mask;
    // The classifier and handbook cases have the same type and flags and differ in the mask alone;
    // the dotted one also gets the check button.
    int valueKind, style;
    const char* shownMask;
  } cases[] = {
      {"text", 0, false, false, "", ptString, 0, ""},
      {"flag", 5, false, false, "", ptInteger, ebsCheck, ""},
      {"other check", 14, false, false, "", ptInteger, ebsCheck, ""},
      {"date", 4, false, false, "99/99/9999", ptDate, ebsCalendar, "99/99/9999"},
      {"classifier", 1, true, false, "00.000", ptInteger, ebsCheck | ebsEllipsis, "99.999"},
      {"handbook", 1, true, false, "000", ptInteger, ebsEllipsis, "999"},
      {"pick list", 0, false, true, "A0-#", ptString, ebsPickList, "A9-#"},
  };
  for (const auto& c : cases) {
    auto param = Param(c.what, c.type);
    param->SetMask(c.mask);
    param->SetPropValue("ЭтоСправочник", Variant(c.handbook));
    param->SetPropValue("ЭтоСписок", Variant(c.list));
    if (c.list) param->AddValueListItem(R"("Да=1","Нет=0")");
    param->SetValue(Variant("1"));
    Build(param.Get());
    ASSERT_TRUE(inspector_->FindRow(c.what)) << c.what;
    TParamsProperty& line = *inspector_->FindRow(c.what);
    EXPECT_EQ(line.ValueType(), c.valueKind) << c.what;
    EXPECT_EQ(line.EditStyle(), c.style) << c.what;
    EXPECT_EQ(line.EditMask(), c.shownMask) << c.what;
    EXPECT_EQ(line.Name(), std::string("Подпись ") + c.what);
    EXPECT_EQ(line.Tab(), c.what);
    EXPECT_EQ(line.Value(), "1");
    EXPECT_TRUE(line.Collapsed());
    EXPECT_EQ(line.PickList().Count(), c.list ? 2 : 0);
  }
}

TEST_F(ParamLines, CaptionStylesFollowChildrenLevelAndComparisonLines) {
  const struct {
    const char* name;
    int32_t level;
    bool expandable;
    // An expandable parameter is bold, level 1 adds italic to that, and a leaf gets neither; the
    // name ending in ".Ограничение" is underlined and coloured instead, even though it is
    // expandable.
    int style, color;
  } cases[] = {
      {"Верхний", 0, true, fsBold, kDefaultNameColor},
      {"Вложенный", 1, true, fsBold | fsItalic, kDefaultNameColor},
      {"Лист", 1, false, 0, kDefaultNameColor},
      {"Поле.Ограничение", 1, true, fsUnderline, 0xFF0000},
  };
  for (const auto& c : cases) {
    auto param = Param(c.name, 0, c.level);
    param->SetExpandable(c.expandable);
    Build(param.Get());
    TParamsProperty* line = inspector_->FindRow(c.name);
    ASSERT_TRUE(line) << c.name;
    EXPECT_EQ(line->NameStyle(), c.style) << c.name;
    EXPECT_EQ(line->NameColor(), c.color) << c.name;
  }
}

TEST_F(ParamLines, OnlyANewLineAnswersItsViewAndAnInactiveParameterGetsNone) {
  // An inactive parameter gives neither a row nor an answer, which is why the active one below
  // lands at row 0.
  auto inactive = Param("Скрытый");
  inactive->SetActive(false);
  EXPECT_FALSE(Build(inactive.Get())->HasValue("ПредставлениеПараметра"));
  EXPECT_EQ(inspector_->RowCount(), 0);

  auto param = Param("Год", 1);
  auto made = Build(param.Get());
  ASSERT_TRUE(made->HasValue("ПредставлениеПараметра"));
  auto lineView = QueryAs<IObjectPropsAccessor>(made->Get_Value("ПредставлениеПараметра").IfUnknown());
  EXPECT_EQ(lineView->GetPropValue("Имя").AsString(), "Год");
  TParamsProperty& line = inspector_->Row(0);
  param->SetCaption("Новая подпись");
  // Given an existing line, the controller rewrites it in place, so the caption changes, the row
  // count stays 1 and no line view is answered.
  EXPECT_FALSE(Build(param.Get(), &line)->HasValue("ПредставлениеПараметра"));
  EXPECT_EQ(line.Name(), "Новая подпись");
  EXPECT_EQ(inspector_->RowCount(), 1);
}

TEST_F(ParamLines, ANewNestedLineStaysHiddenUnderTheCollapsedLineAboveIt) {
  Build(Param("Корень", 0, 0).Get());
  Build(Param("Ветка", 0, 1).Get());
  // The branch is expanded before the root is closed over it, which leaves row 1 hidden yet marked
  // as expanded; looking only at the nearest parent would wrongly show the new leaf.
  inspector_->Row(1).SetCollapsed(false);
  inspector_->Row(0).SetCollapsed(false);
  inspector_->Row(0).SetCollapsed(true);  // the root collapsed over an expanded branch
  // Position 2 is the row right below the branch at row 1, where a level 2 line belongs to it.
  Build(Param("Лист", 0, 2).Get(), nullptr, {{"Позиция", 2}});
  // Adding the leaf must leave both states as they were.
  EXPECT_FALSE(inspector_->Row(1).Collapsed());
  EXPECT_TRUE(inspector_->Row(0).Collapsed());
  EXPECT_EQ(inspector_->Row(2).Tab(), "Лист");
}

}  // namespace

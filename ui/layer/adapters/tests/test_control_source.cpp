/*
 * Checks the factory that makes controls from class names found in form metadata. A request by
 * name first goes to the control storage, if one is set, under a transliterated form of the name,
 * and a new control is made when nothing is kept there. Further tests cover the two refusals for
 * unsuitable class names, the concrete types behind the names, and captions and hints that contain
 * markup. The tests own the controls they make and free most of them by deleting the widget.
 */
#include <gtest/gtest.h>

#include <map>

#include "platform/belmaro/uBaseExceptions.h"
#include "platform/controls/uControlClasses.h"
#include "platform/controls/uControlView.h"
#include "platform/controls/uEditControls.h"
#include "platform/controls/uListControls.h"
#include "platform/controls/uPanel.h"
#include "platform/controls/uSpeedButton.h"
#include "platform/controls/uStdControls.h"
#include "platform/controls/uTreeView.h"
#include "ui/layer/adapters/uControlSourceStd.h"
#include "ui/layer/adapters/tests/uViewTestSupport.h"

namespace mv {
namespace {

// An in-memory storage keyed by the control's own Name(). It holds plain pointers and frees
// nothing, so a test that uses it deletes the controls itself.
class TTestStorage : public ComImplements<TBaseObject, IControlStorage> {
 public:
  void AddControl(TControl* control) override { kept[control->Name()] = control; }
  // Null for an unknown name is what tells the factory to make a new control.
  TControl* FindControl(const std::string& name) override {
    auto found = kept.find(name);
    return found == kept.end() ? nullptr : found->second;
  }
  std::map<std::string, TControl*> kept;
};

using testing::MessageOf;

TEST(ControlDefaultFactory, FindsKeptControlsByTheirTransliteratedNameOrMakesThem) {
  auto source = MakeCom<TControlDefaultFactory>();
  TControl* first = source->GetControl("ПанельИнструментов", "TPanel");
  TControl* second = source->GetControl("ПанельИнструментов", "TPanel");
  EXPECT_NE(first, second) << "without a storage every request makes a control";
  // The control's name is the Latin transliteration of the requested one, and the storage is
  // searched by that form.
  EXPECT_EQ(first->Name(), "panyeltminstrymyentov");
  auto storage = MakeCom<TTestStorage>();
  source->SetControlStorage(storage);
  TControl* kept = source->GetControl("РедакторТаблицы", "TPanel");
  // The name decides, not the class: a label is asked for, but the panel kept under this name
  // comes back.
  EXPECT_EQ(source->GetControl("РедакторТаблицы", "TLabel"), kept);
  EXPECT_EQ(storage->kept.count("ryedaktortablicy"), 1u);
  auto* panel = dynamic_cast<TPanel*>(kept);
  ASSERT_NE(panel, nullptr);
  // Panels from the factory come without bevels and without a caption, so their name does not show
  // up as text.
  EXPECT_EQ(panel->BevelOuter(), TBevelCut::bvNone);
  EXPECT_EQ(panel->BevelInner(), TBevelCut::bvNone);
  EXPECT_TRUE(panel->Caption().isEmpty());
  // The storage does not own its control, so the kept one is freed here with the other two. It is
  // listed once, although it was requested twice.
  for (TControl* control : {first, second, kept}) delete control->Widget();
}

TEST(ControlDefaultFactory, ClassesByNameAndTheirRefusals) {
  auto source = MakeCom<TControlDefaultFactory>();
  // Two different refusals: this class is known but is no control, while the next name is not
  // known at all. The messages are compared in full, so a change of wording shows up here.
  EXPECT_EQ(MessageOf([&] { source->CreateControlInstance("TMainMenu"); }),
            "TControlDefaultFactory.CreateControlInstance: класс TMainMenu не является элементом управления.");
  EXPECT_EQ(MessageOf([&] { source->CreateControlInstance("TНет"); }),
            "TControlDefaultFactory.CreateControlInstance: класс TНет не найден.");
  // Registering a taken name returns false and keeps the first entry. The layout check below
  // relies on that: "TPanel" must still make a container, which a label is not.
  EXPECT_FALSE(RegisterControlClass({"TPanel", [] { return static_cast<TControl*>(new TLabel()); }}))
      << "a registered class is not replaced";
  for (const char* name : {"TButton", "TEdit", "TGroupBox", "TTreeView", "TToolBar", "TStatusBar", "TTabControl",
                           "TToolButton", "TSpeedButton", "TPageControl"}) {
    TControl* control = source->CreateControlInstance(name);
    EXPECT_EQ(control->ClassName(), name);
    delete control->Widget();
  }
  ComPtr<ILayoutControl> label = source->GetLayoutControl("Подпись", "TLabel");
  ComPtr<ILayoutControl> panel = source->GetLayoutControl("Панель", "TPanel");
  // The layout object offers the container interface according to the control it wraps, so code
  // can ask for it to learn whether children may be placed inside.
  EXPECT_FALSE(label.As<ILayoutContainer>());
  EXPECT_TRUE(panel.As<ILayoutContainer>());
  delete ControlOf(label.Get())->Widget();
  delete ControlOf(panel.Get())->Widget();
}

// Controls made by class name are of the classes the views of their kinds work over.
template <class T>
bool Is(TControl* control) {
  // The cast looks at the real type, so a control that merely reports the right class name does
  // not pass.
  return dynamic_cast<T*>(control) != nullptr;
}

TEST(ControlDefaultFactory, ControlsByClassNameAreTheOnesTheirViewsWorkOver) {
  auto source = MakeCom<TControlDefaultFactory>();
  // The instances of the template above serve as plain function pointers, which pairs each class
  // name with the type its view needs.
  const std::pair<const char*, bool (*)(TControl*)> cases[] = {
      {"TEdit", Is<TEdit>},         {"TMemo", Is<TMemo>},           {"TListBox", Is<TListBox>},
      {"TComboBox", Is<TComboBox>}, {"TTreeView", Is<TTreeView>},   {"TSpeedButton", Is<TSpeedButton>},
      {"TTabControl", Is<TTabControl>}};
  for (const auto& [name, is] : cases) {
    TControl* control = source->CreateControlInstance(name);
    EXPECT_TRUE(is(control)) << name;
    delete control->Widget();
  }
}

TEST(ControlDefaultFactory, MetadataCaptionsAndHintsShowAsWritten) {
  auto source = MakeCom<TControlDefaultFactory>();
  auto* label = static_cast<TLabel*>(source->GetControl("Подпись", "TLabel"));
  auto view = MakeCom<TControlView>(label, true);
  auto props = view.As<IObjectPropsAccessor>();
  // The label is told to use plain text, so the tags appear as characters and are not rendered as
  // bold.
  props->SetPropValue("Caption", Variant("<b>x</b>"));
  props->SetPropValue("Hint", Variant("<img src='y'>"));
  EXPECT_EQ(label->Label()->text(), "<b>x</b>");
  EXPECT_EQ(label->Label()->textFormat(), Qt::PlainText);
  // Qt shows a tool tip as rich text when it looks like markup. The widget therefore gets an
  // escaped form, while the property still answers the text as it was written.
  EXPECT_EQ(props->GetPropValue("Hint").AsString(), "<img src='y'>");
  EXPECT_FALSE(label->Widget()->toolTip().contains("<img")) << "the tool tip is escaped";
  EXPECT_THROW(props->GetPropValue("НетТакого"), EBaseException);
}

}  // namespace
}  // namespace mv

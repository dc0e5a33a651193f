/*
 * Connects buttons, tool buttons, tool bars and the status bar to the named properties and events
 * of views. Values that need a text form of their own are parsed here and handed to the control;
 * other names fall through to the base class. Event requests choose a wrapper by the name's
 * position in a table and bind it to the control, while a tool button hooks its click at
 * construction and fires its events by name. The status bar view also remembers the texts and
 * sizes it was given, so they can be applied again when the number of panels changes.
 */
#include "ui/layer/adapters/uButtonViews.h"

#include <charconv>

#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uCollections.h"
#include "platform/belmaro/uParamValues.h"
#include "platform/belmaro/uText.h"
#include "platform/controls/uForm.h"
#include "ui/layer/adapters/uStdEventFilter.h"

namespace mv {

namespace {

constexpr std::string_view kButtonEvents[] = {"Клик", "ВызовМеню", "НажатиеКнопкиМыши", "ОтпусканиеКнопкиМыши",
                                              "ПеремещениеМыши"};
// The first five names repeat kButtonEvents in the same order, so the enum below indexes either
// table. A new event must keep those positions.
constexpr std::string_view kToolButtonEvents[] = {"Клик",
                                                  "ВызовМеню",
                                                  "НажатиеКнопкиМыши",
                                                  "ОтпусканиеКнопкиМыши",
                                                  "ПеремещениеМыши",
                                                  "ДоПереключенияСостояния",
                                                  "ПослеПереключенияСостояния"};
enum { kClick, kPopup, kMouseDown, kMouseUp, kMouseMove, kBeforeToggle, kAfterToggle };

constexpr std::string_view kModalTexts[] = {"ОК", "Отмена", "Прервать", "Повторить", "Игнорировать", "Да", "Нет"};
constexpr std::string_view kModalListed[] = {"OK", "Отмена", "Прервать", "Повторить", "Игнорировать", "Да", "Нет"};

// Accepts a whole number with blanks around it and raises for the rest: "12a" stops before the
// end, an empty text has no digits, "+5" has a sign from_chars does not take, and a value beyond
// int reports an error.
int IntegerOfText(const std::string& text) {
  int value = 0;
  const std::string trimmed = Trim(text);
  auto [end, error] = std::from_chars(trimmed.data(), trimmed.data() + trimmed.size(), value);
  if (error != std::errc() || end != trimmed.data() + trimmed.size() || trimmed.empty())
    throw EBaseException("TControlView", "\"" + text + "\" не является целым числом", "StrToInt");
  return value;
}

}  // namespace

// --- common events ---

std::span<const std::string_view> TButtonLikeView::EventNames() const { return kButtonEvents; }

bool TButtonLikeView::BindClick(TDelegateStdEventWrapper&) { return false; }

ComPtr<IControllerDelegate> TButtonLikeView::CreateDelegateForEvent(const std::string& eventName) {
  const int event = IndexOfString(eventName, EventNames());
  // Positions after kMouseMove have no standard event to bind, so they go to the base class
  // together with unknown names.
  if (event < 0 || event > kMouseMove) return TControlCompositeView::CreateDelegateForEvent(eventName);
  auto wrapper = MakeCom<TDelegateStdEventWrapper>(std::string(EventNames()[event]));
  TControl& control = *RequireControl();
  switch (event) {
    // The answer of BindClick is not used: a view without a click to bind still returns a wrapper
    // for "Клик".
    case kClick: BindClick(*wrapper); break;
    case kPopup: BindStdEvent(control, TStdEvent::ContextPopup, wrapper); break;
    case kMouseDown: BindStdEvent(control, TStdEvent::MouseDown, wrapper); break;
    case kMouseUp: BindStdEvent(control, TStdEvent::MouseUp, wrapper); break;
    case kMouseMove: BindStdEvent(control, TStdEvent::MouseMove, wrapper); break;
  }
  return wrapper;
}

ComPtr<IList> TButtonLikeView::EnumConnectionPoints() {
  return AppendEventNames(TControlCompositeView::EnumConnectionPoints(), EventNames());
}

// --- TButtonView ---

std::string TButtonView::MapPropName(const std::string& name) {
  return MapThroughTable(name, std::initializer_list<std::string_view>{"МодальныйРезультат"},
                         std::initializer_list<std::string_view>{"ModalResult"});
}

void TButtonView::Set_PropValue(const std::string& name, const Variant& value) {
  if (MapPropName(name) != "ModalResult" || value.Type() != VarType::String)
    return TButtonLikeView::Set_PropValue(name, value);
  const int index = IndexOfString(value.AsString(), kModalTexts);
  if (index < 0)
    throw EBaseException(ClassName(), "Неверное значение для свойства \"МодальныйРезультат\": " + value.AsString(),
                         "Set_PropValue");
  // Positions count from 0 and modal results from 1, so "Отмена" at position 1 sets 2.
  ControlAs<TButton>("TButton").SetModalResult(index + 1);
}

ComPtr<IList> TButtonView::EnumProps() {
  ComPtr<IList> list = TButtonLikeView::EnumProps();
  const int result = ControlAs<TButton>("TButton").ModalResult();
  // The range check guards the table index: 2 lists entry 1, "Отмена", while 0 or a result above 7
  // is listed as an empty text.
  const std::string text = result >= 1 && result <= 7 ? std::string(kModalListed[result - 1]) : std::string();
  list->Add(MakePropDescription("МодальныйРезультат", pkString, Variant(text)));
  return list;
}

bool TButtonView::BindClick(TDelegateStdEventWrapper& wrapper) {
  // The lambda gets its own ComPtr because the reference passed in does not keep the wrapper alive
  // after this call.
  ControlAs<TButton>("TButton").OnClick = [w = ComPtr<TDelegateStdEventWrapper>(&wrapper)](TControl& sender) { w->NotifyEventConnector(&sender); };
  return true;
}

// --- TToolButtonView ---

TToolButtonView::TToolButtonView(TControl* control, bool owns) : ComImplements(control, owns) {
  // The handler holds a bare pointer to this view, which is why the destructor has to clear it. A
  // null control or one of another class fails the cast and gets no handler.
  if (auto* button = dynamic_cast<TToolBarButton*>(control))
    button->OnClick = [this](TControl& sender) { ButtonClick(static_cast<TToolBarButton&>(sender)); };
}

TToolButtonView::~TToolButtonView() {
  // The button may outlive its view: its click must not reach a view that is gone.
  if (auto* button = dynamic_cast<TToolBarButton*>(GetControl())) button->OnClick = nullptr;
}

std::string TToolButtonView::MapPropName(const std::string& name) {
  return MapThroughTable(name, std::initializer_list<std::string_view>{"СтильКнопки", "Нажата", "ИндексКартинки"},
                         std::initializer_list<std::string_view>{"Style", "Down", "ImageIndex"});
}

std::span<const std::string_view> TToolButtonView::EventNames() const { return kToolButtonEvents; }

ComPtr<IControllerDelegate> TToolButtonView::CreateDelegateForEvent(const std::string& eventName) {
  const int event = IndexOfString(eventName, kToolButtonEvents);
  // Nothing is bound to the control for the click and toggle events: ButtonClick fires them by
  // name. The mouse and menu events go on to the base class, which binds them.
  if (event == kClick) return MakeCom<TDirectControllerDelegate>(std::string(kToolButtonEvents[event]), 1);
  if (event == kBeforeToggle || event == kAfterToggle)
    return MakeCom<TControllerDelegate>(std::string(kToolButtonEvents[event]), 1);
  return TButtonLikeView::CreateDelegateForEvent(eventName);
}

void TToolButtonView::ButtonClick(TToolBarButton& button) {
  // Builds a new collection for each event fired. Without a state the two "Состояние" values are
  // left out; with one they are written as opposites, so a listener can test either.
  auto params = [&](std::optional<bool> pressed) {
    ComPtr<IParamValues> values = EventParams(&button);
    if (pressed) {
      values->Set_AsBoolean("Состояние.Нажата", *pressed);
      values->Set_AsBoolean("Состояние.НеНажата", !*pressed);
    }
    return values;
  };
  // Buttons of other styles have no state to report, so they fire the click alone.
  if (button.Style() != TToolBarButtonStyle::tbsCheck) return FireEvent("Клик", params({}).Get());
  // The state the button has now; "before" tells the state it is about to leave for.
  const bool down = button.Down();
  // The state was read once, before any listener runs, so a listener that changes the button does
  // not alter what the last event reports. With the button now down, the first event carries
  // "Состояние.Нажата" false, the click no state and the last event true.
  FireEvent("ДоПереключенияСостояния", params(!down).Get());
  FireEvent("Клик", params({}).Get());
  FireEvent("ПослеПереключенияСостояния", params(down).Get());
}

// --- TToolBarView ---

std::string TToolBarView::MapPropName(const std::string& name) {
  // The two lists pair up by position, so a name added to one needs its partner at the same place
  // in the other.
  return MapThroughTable(
      name,
      std::initializer_list<std::string_view>{"ВнутренниеБордюры", "ПлоскиеКнопки", "ШиринаКнопок",
                                              "СтильВнутреннихБордюров", "КартинкиДляКнопок", "ВЛинию",
                                              "ПоказыватьПодписиКнопок", "ПоказыватьПодсказки", "АвтоРазмер"},
      std::initializer_list<std::string_view>{"EdgeBorders", "Flat", "ButtonWidth", "EdgeStyle", "Images", "List",
                                              "ShowCaptions", "ShowHint", "AutoSize"});
}

void TToolBarView::Set_PropValue(const std::string& name, const Variant& value) {
  const std::string mapped = MapPropName(name);
  TToolBar& bar = ControlAs<TToolBar>("TToolBar");
  if (mapped == "EdgeBorders") {
    // The outer commas make each name match as a whole item. "Вверху,Слева" gives ebTop | ebLeft;
    // the set replaces the old one, so an empty text removes the borders.
    const std::string text = "," + LowerCase(value.AsString()) + ",";
    int borders = 0;
    if (text.find(",вверху,") != std::string::npos) borders |= ebTop;
    if (text.find(",внизу,") != std::string::npos) borders |= ebBottom;
    if (text.find(",слева,") != std::string::npos) borders |= ebLeft;
    if (text.find(",справа,") != std::string::npos) borders |= ebRight;
    return bar.SetEdgeBorders(borders);
  }
  if (mapped == "EdgeStyle") {
    using E = TEdgeStyle;
    // Each row is the inner and the outer edge for the style name at the same position below:
    // "Вогнутый" is at 1 and gives no inner edge and a lowered outer one.
    const std::pair<E, E> styles[] = {{E::esLowered, E::esLowered}, {E::esNone, E::esLowered},
                                      {E::esRaised, E::esNone},     {E::esRaised, E::esRaised},
                                      {E::esRaised, E::esLowered}};
    const int index = IndexOfString(value.AsString(), {"ДвойнойВогнутый", "Вогнутый", "Выпуклый", "ДвойнойВыпуклый",
                                                       "Канавка"});
    // An unknown style name does not raise; it turns both edges off.
    const auto [inner, outer] = index < 0 ? std::pair{E::esNone, E::esNone} : styles[index];
    return bar.SetEdges(inner, outer);
  }
  if (mapped == "AutoSize") {
    // A number other than 0 turns it on, "-1" included; a text that is not a whole number raises
    // before the bar is touched.
    return bar.SetAutoSize(IntegerOfText(value.AsString()) != 0);
  }
  TButtonLikeView::Set_PropValue(name, value);
}

// --- TStatusBarView ---

std::string TStatusBarView::MapPropName(const std::string& name) {
  return MapThroughTable(name, std::initializer_list<std::string_view>{"ЧислоПанелей", "ТекстПанелей", "РазмерыПанелей"},
                         std::initializer_list<std::string_view>{"PanelsCount", "PanelsText", "PanelsSize"});
}

Variant TStatusBarView::Get_PropValue(const std::string& name) {
  const std::string mapped = MapPropName(name);
  if (mapped == "PanelsCount") return Variant(Bar().PanelCount());
  // Reads back the remembered list, not the bar's panels, so entries for panels that do not exist
  // yet are included. Before the first write the value is empty.
  if (mapped == "PanelsText") return texts_ ? Variant(NamedCommaText(*texts_)) : Variant();
  if (mapped == "PanelsSize") return sizes_ ? Variant(NamedCommaText(*sizes_)) : Variant();
  return TButtonLikeView::Get_PropValue(name);
}

namespace {

// Items of `update` replace those of the same name and the others are appended.
void Merge(std::vector<std::pair<std::string, std::string>>& list, const std::string& text) {
  // Merging "1=C,2=D" into "0=A,1=B" gives 0=A, 1=C, 2=D. Entries are not removed: "0=" only makes
  // the value of 0 empty. If a name comes twice in the text, the later value stays.
  for (auto& item : ParseNamedCommaText(text)) {
    auto found = std::find_if(list.begin(), list.end(), [&](const auto& known) { return known.first == item.first; });
    if (found != list.end()) found->second = item.second;
    else list.emplace_back(item.first, item.second);
  }
}

// The pointer leads into the list and holds only until the list changes. Null means there is no
// such name, which differs from a name with an empty value.
const std::string* ValueOf(const std::vector<std::pair<std::string, std::string>>& list, const std::string& name) {
  for (const auto& [itemName, value] : list)
    if (itemName == name) return &value;
  return nullptr;
}

}  // namespace

void TStatusBarView::Set_PropValue(const std::string& name, const Variant& value) {
  const std::string mapped = MapPropName(name);
  TStatusBar& bar = Bar();
  if (mapped == "PanelsCount") {
    // The number is parsed before any panel changes, so a bad text leaves the bar as it was. A
    // negative count removes every panel, and the second test in the shrinking loop ends it at
    // zero.
    const int count = IntegerOfText(value.AsString());
    while (bar.PanelCount() < count) bar.AddPanel();
    while (bar.PanelCount() > count && bar.PanelCount() > 0) bar.DeleteLastPanel();
    // Remembered entries outlive their panels: a text given for panel 2 while the bar has two
    // panels waits in the list and appears once a third is added.
    ApplyTexts();
    return ApplySizes();
  }
  if (mapped == "PanelsText") {
    if (!texts_) texts_.emplace();
    Merge(*texts_, value.AsString());
    return ApplyTexts();
  }
  if (mapped == "PanelsSize") {
    if (!sizes_) sizes_.emplace();
    Merge(*sizes_, value.AsString());
    return ApplySizes();
  }
  TButtonLikeView::Set_PropValue(name, value);
}

void TStatusBarView::ApplyTexts() {
  // Until texts have been written through this view, the panels keep whatever text they have.
  if (!texts_) return;
  TStatusBar& bar = Bar();
  for (int i = 0; i < bar.PanelCount(); ++i) {
    // Names are compared as text with the panel number from 0, so "1" is the second panel and "01"
    // matches none. A panel without an entry is blanked.
    const std::string* text = ValueOf(*texts_, std::to_string(i));
    bar.SetPanelText(i, text ? QString::fromStdString(*text) : QString());
  }
}

void TStatusBarView::ApplySizes() {
  if (!sizes_) return;
  TStatusBar& bar = Bar();
  // Unlike texts, a panel without an entry keeps its present width.
  for (int i = 0; i < bar.PanelCount(); ++i)
    if (const std::string* size = ValueOf(*sizes_, std::to_string(i))) bar.SetPanelWidth(i, IntegerOfText(*size));
}

ComPtr<IList> TStatusBarView::EnumProps() {
  ComPtr<IList> list = TButtonLikeView::EnumProps();
  list->Add(MakePropDescription("ЧислоПанелей", pkInteger, Variant(Bar().PanelCount())));
  // Texts and sizes are listed only after they have been written, whereas the count is read from
  // the bar each time.
  if (texts_) list->Add(MakePropDescription("ТекстПанелей", pkString, Variant(NamedCommaText(*texts_))));
  if (sizes_) list->Add(MakePropDescription("РазмерыПанелей", pkString, Variant(NamedCommaText(*sizes_))));
  return list;
}

// --- comma text ---

std::vector<std::string> ParseCommaText(const std::string& text) {
  // For example, a, "b ""c"" d" e gives three items: a, then b "c" d, then e.
  std::vector<std::string> items;
  size_t at = 0;
  auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (at < text.size()) {
    while (at < text.size() && blank(text[at])) ++at;
    if (at >= text.size()) break;
    std::string item;
    if (text[at] == '"') {
      // Starts after the opening quote and runs to the closing one; if that is missing, the item
      // takes the rest of the text.
      for (++at; at < text.size(); ++at) {
        if (text[at] != '"') {
          item += text[at];
        } else if (at + 1 < text.size() && text[at + 1] == '"') {
          item += '"';
          // Skips the second quote of a pair, which would otherwise be taken as the closing one.
          ++at;
        } else {
          ++at;
          break;
        }
      }
    } else {
      while (at < text.size() && text[at] != ',' && !blank(text[at])) item += text[at++];
    }
    // Empty items are kept: "a,,b" gives three items, the middle one empty. A comma at the very
    // end adds none, because the loop stops there.
    items.push_back(item);
    while (at < text.size() && blank(text[at])) ++at;
    // Takes one comma at most, so a second one in a row marks an empty item. Without a comma the
    // blanks just skipped have already separated the items.
    if (at < text.size() && text[at] == ',') ++at;
  }
  return items;
}

std::vector<std::pair<std::string, std::string>> ParseNamedCommaText(const std::string& text) {
  std::vector<std::pair<std::string, std::string>> named;
  for (const std::string& item : ParseCommaText(text)) {
    // Only the first equals sign splits, so "0=a=b" is the name 0 with the value a=b. An item
    // without one becomes a name with an empty value, the same as "0=".
    const size_t equals = item.find('=');
    if (equals == std::string::npos) named.emplace_back(item, std::string());
    else named.emplace_back(item.substr(0, equals), item.substr(equals + 1));
  }
  return named;
}

std::string NamedCommaText(const std::vector<std::pair<std::string, std::string>>& items) {
  std::string text;
  for (const auto& [name, value] : items) {
    std::string item = name + "=" + value;
    // The whole item is quoted, not the value alone, because ParseCommaText recognises an opening
    // quote only at the start of an item. The name 0 with the value a "b" becomes "0=a ""b""".
    if (item.find_first_of(" ,\"\t") != std::string::npos) {
      std::string quoted = "\"";
      for (char c : item) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
      item = quoted + "\"";
    }
    if (!text.empty()) text += ",";
    text += item;
  }
  return text;
}

}  // namespace mv

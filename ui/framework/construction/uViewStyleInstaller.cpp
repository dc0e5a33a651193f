/*
 * Writes property values from metadata rows onto views that are already built. The public install
 * methods choose the rows and their order, and each write goes through SetProperty, which parses
 * the text and hands the result to the target's accessor. Order carries the meaning: a later write
 * of the same property replaces the earlier one, so general sources run before specific ones. The
 * parser is the only state kept between calls.
 */
#include "ui/framework/construction/uViewStyleInstaller.h"

#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uText.h"
#include "platform/orvanta/uController.h"
#include "platform/orvanta/uEntityItf.h"
#include "platform/controls/uControlView.h"
#include "platform/controls/uFictiveForm.h"
#include "ui/framework/construction/uValueParsers.h"

namespace mv {

namespace {

// The first style of the sheet with that name (any letter case); empty for a blank name.
ComPtr<IViewStyleDef> FindStyle(IViewStyleSheetDef* sheet, const std::string& name) {
  // Without this test an empty name, such as that of a component that names no style, would match
  // a style whose own name is empty.
  if (Trim(name).empty()) return {};
  ComPtr<IList> styles = sheet->Get_Styles();
  for (int32_t i = 0; styles && i < styles->Size(); ++i) {
    auto style = styles->Get(i).As<IViewStyleDef>();
    if (style && SameText(style->Get_Name(), name)) return style;
  }
  return {};
}

TControl* ControlOfView(IView* view) {
  auto control = ComPtr<IUnknown>(view).As<IViewControl>();
  return control ? control->GetControl() : nullptr;
}

}  // namespace

void TViewStyleInstaller::SetProperty(IUnknown* target, const std::string& name, IUnknown* context,
                                      const std::string& value) {
  // Made on the first write and kept, so one parser serves every later setting of this installer.
  if (!parser_) parser_ = MakeCom<TStdValueParser>();
  const Variant parsed = parser_->Parse(value, context);
  auto accessor = QueryAs<IObjectPropsAccessor>(target);
  if (!accessor) throw EBaseException(ClassName(), "Объект не поддерживает интерфейс IObjectPropsAccessor", "SetProperty");
  accessor->SetPropValue(name, parsed);
}

void TViewStyleInstaller::InstallViewProperties(IView* view, IViewDef* definition) {
  ComPtr<IList> properties = definition->Get_Properties();
  for (int32_t i = 0; properties && i < properties->Size(); ++i) {
    auto property = properties->Get(i).As<IComponentPropertyDef>();
    // A blank default means no write at all, so the view keeps the value it has. InstallSettings
    // differs: there an empty text is written as a value.
    if (property && !Trim(property->Get_DefaultValue()).empty())
      SetProperty(view, property->Get_Name(), nullptr, property->Get_DefaultValue());
  }
}

// The style argument decides what a failure does. If the second of three rows fails, a style still
// gets its first and third rows written, while a component's own settings stop there with only the
// first in place.
void TViewStyleInstaller::InstallSettings(IView* view, IList* settings, IUnknown* context, IViewStyleDef* style) {
  for (int32_t i = 0; settings && i < settings->Size(); ++i) {
    auto setting = settings->Get(i).As<IPropertyValueDef>();
    if (!setting) continue;
    // Both the parsing and the write are inside, so an unreadable value and a refused property are
    // handled alike.
    try {
      SetProperty(view, setting->Get_PropertyName(), context, setting->Get_Value());
    } catch (const std::exception& e) {
      if (!style) throw;
      ShowWarning("Стиль \"" + style->Get_Name() + "\", настройка \"" + setting->Get_PropertyName() + "\" = \"" +
                      setting->Get_Value() + "\" не применена: " + e.what(),
                  ClassName());
    }
  }
}

void TViewStyleInstaller::InstallComponentSettings(IView* view, IViewComponentDef* component, IUnknown* context) {
  if (ComPtr<IEventedObjectDef> definition = component->AsComponentDef())
    InstallSettings(view, definition->GetPropertyValues().Get(), context);
}

void TViewStyleInstaller::InstallStyle(IView* view, IViewDef* definition, IViewStyleDef* style) {
  // As a local it lasts until this call returns, so the control stays parked while the children
  // are styled too.
  TFictiveParentScope parked(ControlOfView(view));
  InstallSettings(view, style->Get_AllSettings().Get(), nullptr, style);
  auto composite = ComPtr<IUnknown>(view).As<ICompositeView>();
  auto compositeDef = ComPtr<IUnknown>(definition).As<ICompositeViewDef>();
  if (!composite || !compositeDef) return;
  ComPtr<IList> components = compositeDef->Get_Components();
  for (int32_t i = 0; components && i < components->Size(); ++i) {
    auto component = components->Get(i).As<IViewComponentDef>();
    if (!component) continue;
    // The component name is the only link between a definition row and the built child view.
    if (ComPtr<IView> child = composite->GetView(component->Get_Name()))
      InstallStyle(child.Get(), component->Get_ComponentType().Get(), style);
  }
}

void TViewStyleInstaller::InstallStyleSheet(ICompositeView* view, ICompositeViewDef* definition,
                                            IViewStyleSheetDef* sheet) {
  ComPtr<IList> components = definition->Get_Components();
  for (int32_t i = 0; components && i < components->Size(); ++i) {
    auto component = components->Get(i).As<IViewComponentDef>();
    if (!component) continue;
    ComPtr<IView> child = view->GetView(component->Get_Name());
    if (!child) continue;
    ComPtr<IViewDef> kind = component->Get_ComponentType();
    // The order gives the precedence. If the kind's style sets a property to 10, the named style
    // to 20 and the component's own setting to 30, the child ends with 30.
    if (sheet) {
      if (auto typeStyle = FindStyle(sheet, kind ? kind->Get_Name() : std::string()))
        InstallStyle(child.Get(), kind.Get(), typeStyle.Get());
      if (auto ownStyle = FindStyle(sheet, component->Get_StyleName()))
        InstallStyle(child.Get(), kind.Get(), ownStyle.Get());
    }
    InstallComponentSettings(child.Get(), component.Get(), view);
  }
}

void TViewStyleInstaller::Execute(IParamValues*) {
  throw ENotImplemented(ClassName(), "Установщик стилей не выполняется как контроллер", "Perform");
}

}  // namespace mv

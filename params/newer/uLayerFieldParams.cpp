#include "params/newer/uLayerFieldParams.h"

#include <algorithm>
#include <tuple>
#include <vector>

#include "controllers/uControllerParams.h"
#include "engine/components/uProjectUtils.h"
#include "engine/fields/uEnumStore.h"
#include "engine/manager/uLayersManagerItf.h"
#include "params/newer/uParamDescription.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/zelmar5/uStaticSet.h"

namespace mv {

namespace {

constexpr const char* kKind = "Платформа.ПараметрыОграничений.Параметр.";

std::string ShownMask(std::string mask) {
  std::replace(mask.begin(), mask.end(), '0', '9');
  return mask;
}

ComPtr<TParamDescription> NewParam(const std::string& kind) {
  return TParamDescription::CreateOfKind(kKind + kind);
}

bool LinksAHandbook(ILayerFieldDescription& field) {
  return !field.Get_ClsName().empty() || !field.Get_HandlerName().empty() || field.Get_LinkedField() != 0;
}

// The enumeration's items, from the highest value to the lowest, the final comma kept.
std::string EnumValueListText(ILayerFieldDescription& field) {
  std::unique_ptr<TStaticSet> values = RequiredLayersManager("TAddLayerParamsController")
                                           ->GetEnumStore()
                                           .GetEnumValues(field.Get_EnumRef());
  std::string text;
  if (!values) return text;
  for (values->First(); !values->Eof(); values->Next())
    text = PickListItem(values->FieldByName("Name").AsString(), values->FieldByName("Val").AsString()) + "," + text;
  return text;
}

bool TakesPart(ILayerFieldDescription& field, const std::string& prefix, const TLayerParamsOptions& options) {
  const int32_t role = field.Get_FieldRole(), type = field.Get_FieldType();
  if (role == 0 || role == -1 || type > 22) return false;
  return role == 1 || (role == 2 && options.nonKeys) || (role == 3 && options.nonKeys && options.computed) ||
         (type == 13 && options.references && prefix.rfind("$Filter", 0) != 0) || (type == 14 && options.details) ||
         (role == 4 && options.dereferences && type != 13 && type != 14);
}

void MakePlain(TParamDescription& child, const std::string& name, ILayerFieldDescription& field, int32_t level) {
  child.SetName(name);
  child.SetCaption(field.Get_DisplayLabel());
  child.SetLevel(level);
}

void MakeHandbook(TParamDescription& child, const std::string& name, ILayerFieldDescription& field, int32_t level,
                  int32_t valueType, IParamDescription& owner, ILayer& layer) {
  child.SetLevel(level);
  if (LinksAHandbook(field)) child.SetPropValue("ЭтоСправочник", Variant(true));
  child.SetValueType(valueType);
  child.SetMask(ShownMask(field.Get_Mask()));
  child.SetName(name);
  child.SetCaption(field.Get_DisplayLabel());
  ComPtr<IVariables> context = child.GetContext();
  context->Set("LayerID", owner.GetValue());
  context->Set("Layer", Variant(ComPtr<IUnknown>(QueryAs<IUnknown>(&layer))));
  context->Set("FieldName", Variant(field.Get_FieldName()));
}

// The child of the field's type, unfinished; nil for types that give none.
ComPtr<TParamDescription> MakeChild(IParamDescription& owner, ILayerFieldDescription& field, const std::string& name,
                                    ILayer& layer) {
  const int32_t level = owner.GetLevel() + 1;
  ComPtr<TParamDescription> child;
  switch (field.Get_FieldType()) {
    case 1:
    case 10:
    case 3: {
      const bool text = field.Get_FieldType() == 3;
      if (!(child = NewParam(text ? "Строка" : "Целое"))) return {};
      if (LinksAHandbook(field))
        MakeHandbook(*child, name, field, level, text ? 0 : 1, owner, layer);
      else
        MakePlain(*child, name, field, level);
      return child;
    }
    case 2:
    case 4:
      if ((child = NewParam("Дробное"))) MakePlain(*child, name, field, level);
      return child;
    case 5:
      child = NewParam("ДатаСИнтервалом");
      if (!child) child = NewParam("Дата");
      if (child) MakePlain(*child, name, field, level);
      return child;
    case 6:
    case 9:
    case 22:
      if ((child = NewParam("Классификатор")))
        MakeHandbook(*child, name, field, level, field.Get_FieldType() == 22 ? 0 : 1, owner, layer);
      return child;
    case 7:
      if ((child = NewParam("ВыпадающийСписок"))) {
        MakePlain(*child, name, field, level);
        child->AddValueListItem(PickListItem("Не ограничивать", "") + "," + PickListItem("Да", "1") + "," +
                                PickListItem("Нет", "0"));
      }
      return child;
    case 8:
      if ((child = NewParam("Перечисление"))) {
        MakePlain(*child, name, field, level);
        child->AddValueListItem(EnumValueListText(field));
      }
      return child;
    default:
      return {};
  }
}

bool ReadOption(IParamValues& call, IVariables& inherited, IParamDescription& param, const char* name, bool pass) {
  if (inherited.Has(name)) return inherited.Get(name).AsBoolOr(false);
  const bool option = call.HasValue(name) && call.Get_Value(name).AsBoolOr(false);
  if (pass) param.SetParamSetValue(name, Variant(option ? 1 : 0));
  return option;
}

}  // namespace

void AddFieldParam(IParamDescription& owner, ILayerFieldDescription& field, const std::string& prefix, ILayer& layer,
                   const TLayerParamsOptions& options, bool forceActive) {
  if (!TakesPart(field, prefix, options)) return;
  const std::string fieldName = field.Get_FieldName();
  try {
    auto child = MakeChild(owner, field, prefix + "." + fieldName, layer);
    if (!child) return;
    child->SetActive(forceActive || !field.IsHidden());
    std::string caption = child->GetCaption();
    if (ExpandContextMacros(caption, QueryAs<IUnknown>(&layer).Get())) child->SetCaption(caption);
    child->Initialize(nullptr);
    owner.AttachChild(child.Get());
  } catch (const std::exception& e) {
    throw EBaseException("TAddLayerParamsController",
                         "Параметры ограничений, добавление поля " + fieldName + " " + e.what(), "AddFieldParam");
  }
}

void TAddLayerParamsController::Perform(IParamDescription& param, IParamValues& call) {
  const std::string prefix = call.HasValue("ИмяПрефикса") ? call.Get_AsString("ИмяПрефикса") : "$Layer";
  const bool pass = call.HasValue("ПередаватьПараметрыПотомкам") &&
                    call.Get_Value("ПередаватьПараметрыПотомкам").AsBoolOr(false);
  ComPtr<IVariables> inherited = param.GetParamSet();
  TLayerParamsOptions options;
  options.references = ReadOption(call, *inherited, param, "ДобавитьСсылки", pass);
  options.details = ReadOption(call, *inherited, param, "ДобавитьПараметрыДет", pass);
  options.nonKeys = ReadOption(call, *inherited, param, "ДобавитьНеКлючи", pass);
  options.computed = ReadOption(call, *inherited, param, "ДобавитьВычислимые", pass);
  options.dereferences = ReadOption(call, *inherited, param, "ДобавитьРазыменовки", pass);

  if (param.GetChildrenMap()->Size() > 0) return;
  const Variant value = param.GetValue();
  const std::string text = value.IsNullOrEmpty() ? std::string() : value.AsString();
  if (text.empty()) return;
  auto manager = RequiredLayersManager(ClassName());
  const bool byID = text.front() >= '0' && text.front() <= '9';
  ComPtr<ILayer> layer = manager->CreateLayer(byID ? Variant(Variant(text).AsInt32()) : Variant(text));
  try {
    layer->Customize(0);
    manager->ApplyAppliedTypes(*layer->GetDescription(), "-1");
  } catch (const std::exception&) {
    // A layer that cannot be set up still lists its fields; its parameters are made from them.
  }
  ComPtr<IList> list = layer->GetDescription()->Fields()->GetFieldList();
  std::vector<ComPtr<ILayerFieldDescription>> fields;
  for (int32_t i = 0; i < list->Size(); ++i) fields.push_back(QueryAs<ILayerFieldDescription>(list->Get(i)));
  std::stable_sort(fields.begin(), fields.end(), [](const auto& a, const auto& b) {
    return std::tuple(a->Get_FieldRole(), a->Get_FieldType(), a->Get_FieldPosition()) <
           std::tuple(b->Get_FieldRole(), b->Get_FieldType(), b->Get_FieldPosition());
  });
  for (auto field = fields.rbegin(); field != fields.rend(); ++field)
    AddFieldParam(param, **field, prefix, *layer, options, false);
}

}  // namespace mv

/*
 * Turns the fields of the layer chosen in a layer parameter into further parameters of the same
 * model. The controller walks the fields in order, and for each one that takes part, every system
 * template of a fitting type is copied, fitted to the field, given to the model and entered among
 * the layer parameter's children. One position counter runs through the whole walk, starting from
 * the layer parameter's position. A separate function handles integer fields alone: it enters no
 * children and passes the numeric parameters to a callback.
 */
#include "params/older/uLayerFieldParamsBuilder.h"

#include <algorithm>
#include <vector>

#include "params/older/uLayerParamControllers.h"
#include "params/older/uParamBaseDefImpl.h"
#include "params/older/uParamKinds.h"
#include "params/older/uParamsConstraintFactory.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/orvanta/uControllersDefItf.h"

namespace mv {

namespace {

// How the fields of one type become parameters.
struct TFieldKind {
  // Each template whose value type is listed gives a parameter of its own, so one field can give
  // several.
  std::vector<int32_t> templateTypes;
  // With 2, one more position is left free after the parameter.
  int32_t step = 1;
  std::string refusal;  // the message when the model makes no parameter
};

// The kind of a field type; no template types for a type that gives no parameter.
TFieldKind KindOf(int32_t fieldType, const std::string& fieldName) {
  switch (fieldType) {
    case 1:
    case 10: return {{1, 9}, 2, "не могу добавить параметр целое"};
    case 2:
    case 4: return {{2}, 2, "не могу добавить параметр дробное или суммы"};
    case 3: return {{3}, 2, "не могу добавить параметр строка"};
    case 5: return {{5}, 1, "не могу добавить параметр дата"};
    // Types 6, 9 and 22 share their templates and differ in the message; ApplyFieldSettings tells
    // them apart later.
    case 6: return {{6, 22}, 1, "не могу добавить параметр классификатор " + fieldName};
    case 9: return {{6, 22}, 1, "не могу добавить параметр ссылка " + fieldName};
    case 22: return {{6, 22}, 1, "не могу добавить параметр строковый классификатор " + fieldName};
    case 7: return {{14}, 1, "не могу добавить параметр флаг"};
    case 8: return {{8}, 1, "не могу добавить параметр перечисление"};
    // With no template types nothing matches in AddField, so such a field is passed over without
    // an error.
    default: return {};
  }
}

// The handbook handler of a classifier parameter learns the layer and the field it picks for.
void PointHandbookHandler(IParamBaseDef& definition, const std::string& alias, const std::string& fieldName) {
  // This writes into the definition's own mappings, so it has to be given a copy and not the
  // shared template.
  ComPtr<IList> handlers = definition.GetHandlerDefs();
  for (int32_t i = 0; handlers && i < handlers->Size(); ++i) {
    auto handler = QueryAs<IControllerConnectionDef>(handlers->Get(i));
    if (!handler || handler->Get_ControllerName() != kClsHandbookController) continue;
    ComPtr<IList> mappings = handler->Get_ParamMappings();
    for (int32_t k = 0; mappings && k < mappings->Size(); ++k) {
      auto mapping = QueryAs<ICallerParamMappingDef>(mappings->Get(k));
      if (!mapping) continue;
      if (mapping->Get_ParamName() == "ИмяСлоя") mapping->Set_SourceString(alias);
      else if (mapping->Get_ParamName() == "ИмяПоля") mapping->Set_SourceString(fieldName);
    }
  }
}

// The settings a field of that type gives its parameter's definition beyond the common ones.
void ApplyFieldSettings(TParamBaseDefImpl& definition, ILayerFieldsDescription& field, const std::string& alias) {
  const int32_t type = field.Get_FieldType();
  const std::string mask = RelaxedMask(field.Get_Mask());
  if (type == 6 || type == 9 || type == 22) {
    definition.SetMask(mask);
    ComPtr<IParamBaseStyleDef> style = definition.GetStyle();
    if (!style) {
      style = MakeCom<TParamBaseStyleDefImpl>();
      definition.SetStyle(style.Get());
    }
    // The dot is sought in the relaxed mask, where it is unchanged: "99.99" gives both styles,
    // "9999" the ellipsis alone.
    style->SetEditStyle(mask.find('.') != std::string::npos ? "ebsEllipsis,ebsCheck" : "ebsEllipsis");
    // Fields of type 6 and 22 impose their own type on whichever template was copied; a type 9
    // field keeps the template's, 6 or 22.
    if (type != 9) definition.SetValueType(type);
    PointHandbookHandler(definition, alias, field.Get_FieldName());
  } else if (type == 7) {
    definition.SetMask(mask);
  } else if (type == 8) {
    definition.SetMask(mask);
    // The value list gets the enumeration's number as text, for example "12", and not its items.
    definition.SetValueList(std::to_string(field.Get_EnumRef()));
  }
}

class TFieldParamsBuild {
 public:
  // Holds references to the layer parameter and the templates, so both must outlive the build; one
  // object must serve all fields, as it carries the counter.
  TFieldParamsBuild(IParamBase& layerParam, IParamsConstraint& templates, std::string alias)
      : layerParam_(layerParam), templates_(templates), alias_(std::move(alias)), counter_(layerParam.GetPosition()) {}

  // The parameters of one field of the layer, when it takes part.
  void AddField(ILayerFieldsDescription& field) {
    // Just visible fields of role 1 take part; other roles end here without an error.
    if (field.Get_FieldRole() != 1 || field.IsHidden()) return;
    const std::string fieldName = field.Get_FieldName();
    const TFieldKind kind = KindOf(field.Get_FieldType(), fieldName);
    ComPtr<IList> definitions = templates_.GetParamDefs();
    for (int32_t i = 0; i < definitions->Size(); ++i) {
      auto source = QueryAs<IParamBaseDef>(definitions->Get(i));
      const auto& types = kind.templateTypes;
      if (std::find(types.begin(), types.end(), source->GetValueType()) == types.end()) continue;
      AddParam(*source, field, kind);
    }
  }

 private:
  void AddParam(IParamBaseDef& source, ILayerFieldsDescription& field, const TFieldKind& kind) {
    ComPtr<TParamBaseDefImpl> definition = CopyParamBaseDef(source);
    const std::string name = std::string(kLayerParamNamePrefix) + field.Get_FieldName();
    definition->SetName(name);
    definition->SetCaption(field.Get_DisplayLabel());
    // With the layer parameter at 4, a string field gets 5. If the model keeps that position, step
    // 2 moves the counter to 6 and the next parameter gets 7; with step 1 it would get 6.
    definition->SetPosition(++counter_);
    definition->SetLevel(layerParam_.GetLevel() + 1);
    ApplyFieldSettings(*definition, field, alias_);
    // The definition is complete before the model sees it, as nothing is set on the made parameter
    // afterwards.
    ComPtr<IParamBase> param = layerParam_.GetModel()->AddParam(definition.Get());
    if (!param) throw EIllegalArgumentException("TAddLayerParamsToModelEx", kind.refusal, "TAddLayAddLayerParams");
    layerParam_.GetChildParams()->Put(name, ComPtr<IUnknown>(param));
    // The position is read back from the parameter, so the count goes on from where the model
    // really put it.
    counter_ = param->GetPosition() + (kind.step == 2 ? 1 : 0);
  }

  static constexpr const char* kLayerParamNamePrefix = "$Layer.";
  IParamBase& layerParam_;
  IParamsConstraint& templates_;
  std::string alias_;
  int32_t counter_;
};

}  // namespace

// For example "00.AA" becomes "99.aa"; other characters stay as they are.
std::string RelaxedMask(std::string mask) {
  std::replace(mask.begin(), mask.end(), '0', '9');
  std::replace(mask.begin(), mask.end(), 'A', 'a');
  return mask;
}

void AddLayerIntFieldParams(IParamBase& layerParam, const std::string& className,
                            const std::function<void(IParamBase&)>& shown) {
  ComPtr<ILayersManager> manager = PanelLayersManager(className, "TAddLayerParamsToModel.Perform");
  ComPtr<ILayer> layer = manager->CreateLayer(Variant(layerParam.GetTag()));
  ComPtr<IParamsConstraint> templates = FindParamsConstraint(kParamTemplatesAssembly);
  if (!templates) return;
  ComPtr<IParamsConstraint> owner = layerParam.GetModel();
  ComPtr<IList> definitions = templates->GetParamDefs();
  int32_t counter = layerParam.GetPosition();
  ComPtr<ILayerFieldsDescription> fields = layer->GetDescription()->Fields();
  for (fields->First(); !fields->Eof(); fields->Next()) {
    if (fields->Get_FieldRole() != 1 || fields->IsHidden()) continue;
    // Counted before the type is tested, so fields of other types take up a position too: with the
    // layer parameter at 3, a string field followed by an integer one puts the integer at 5.
    ++counter;
    if (fields->Get_FieldType() != 1 && fields->Get_FieldType() != 10) continue;
    for (int32_t i = 0; i < definitions->Size(); ++i) {
      auto definition = QueryAs<IParamBaseDef>(definitions->Get(i));
      if (definition->GetValueType() != 1 && definition->GetValueType() != 3) continue;
      // The shared template itself is passed here, not a copy, so everything specific to the field
      // must be set on the made parameter; setting it on the definition would change the template
      // for others.
      ComPtr<IParamBase> param = owner->AddParam(definition.Get());
      if (!param) throw EIllegalArgumentException(className, "не могу добавить параметр целое", "TAddLayAddLayerParams");
      param->SetName(kLayerParamName + fields->Get_FieldName());
      param->SetCaption(fields->Get_DisplayLabel());
      param->SetPosition(counter);
      param->SetLevel(layerParam.GetLevel() + 1);
      // Parameters made from type 3 templates are added as well but are not reported to the
      // callback.
      if (param->GetValueType() == 1) shown(*param);
    }
  }
}

void TAddLayerParamsToModelEx::Execute(IParamValues* params) {
  // Asked for first, so a missing manager raises an error even when there is nothing to build.
  ComPtr<ILayersManager> manager = PanelLayersManager(ClassName(), "TAddLayerParamsToModel.Perform");
  if (!params->HasValue("ПараметрСлой")) return;
  ComPtr<IParamBase> layerParam = ParamBaseArgument(params, "ПараметрСлой", ClassName());
  const Variant value = layerParam->GetValue();
  // The value merely shows that a layer has been chosen; the layer itself is created from the tag.
  if (!LayerFieldsRebuildWanted(*layerParam) || value.IsNullOrEmpty() || value.AsString().empty()) return;
  ComPtr<ILayer> layer = manager->CreateLayer(Variant(layerParam->GetTag()));
  ComPtr<IParamsConstraint> templates = FindParamsConstraint(kParamTemplatesAssembly);
  if (!templates) return;
  ComPtr<ILayerDescription> description = layer->GetDescription();
  TFieldParamsBuild build(*layerParam, *templates, description->Get_Alias());
  ComPtr<ILayerFieldsDescription> fields = description->Fields();
  for (fields->First(); !fields->Eof(); fields->Next()) {
    // Read outside the try block so that the error text can name the field.
    const std::string fieldName = fields->Get_FieldName();
    const int32_t role = fields->Get_FieldRole();
    // Roles -1 and 0 are dropped early; AddField then narrows the rest to role 1.
    if (role == -1 || role == 0) continue;
    try {
      build.AddField(*fields);
    } catch (const std::exception& error) {
      // The new error keeps the cause's text after the field name. Parameters added for earlier
      // fields stay in the model, as nothing here takes them back.
      throw EBaseException(ClassName(), "Параметры ограничений, добавление поля " + fieldName + " " + error.what(),
                           "TAddLayAddLayerParams");
    }
  }
}

}  // namespace mv

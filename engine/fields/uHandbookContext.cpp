/*
 * Reads the switches of a handbook context, carries the owner's context values over to the mapped
 * handbook columns, and checks whether a layer alias is on a list kept as a system layer. The
 * three functions share no state and do not call one another. Only HandOnMappedContext writes, and
 * only to the handbook context.
 */
#include "engine/fields/uHandbookContext.h"

#include "engine/fields/uLayerUtils.h"
#include "engine/manager/uEntityListItf.h"

namespace mv {

namespace {
constexpr const char* kRestrictionSuffix = ".Ограничение";
constexpr const char* kGeneralisedFacialAccLayers = "Платформа.СлоиСОбобщеннымиЛицевымиСчетами";
}

HandbookContextFlags ReadHandbookContextFlags(IVariables& context) {
  HandbookContextFlags flags;
  flags.showNotApproved = context.Has("ПоказыватьНеутвержденныеДокументыВСправочнике");
  flags.stateFilterOff = context.Has("$Filter.ОтключитьФильтрациюСправочникаПоСостоянию");
  const char* dateSwitch = "$Filter.ОтключитьФильтрациюСправочникаПоДатам";
  // This switch is decided by its value: present but false leaves the date filter on, while the
  // other three count by presence alone.
  flags.dateFilterOff = context.Has(dateSwitch) && VariantToBoolean(context.Get(dateSwitch));
  flags.userFilterOnInput = context.Has("$Filter.ПользовательскийФильтрНаВвод");
  return flags;
}

void HandOnMappedContext(IVariables& owner, IList& fields, IVariables& handbook) {
  for (int32_t i = 0; i < fields.Size(); ++i) {
    auto field = QueryAs<IHandbookField>(fields.Get(i));
    if (!field || !field->IsOptional()) continue;
    const std::string from = "$Layer." + field->LayerFieldName();
    const std::string to = "$Layer." + field->HandbookFieldName();
    // A restriction travels only together with its value, so an owner context with just the
    // ".Ограничение" entry hands nothing on. For owner column A mapped to handbook column B,
    // "$Layer.A" arrives as "$Layer.B".
    if (!owner.Has(from)) continue;
    handbook.Set(to, owner.Get(from));
    if (owner.Has(from + kRestrictionSuffix)) handbook.Set(to + kRestrictionSuffix, owner.Get(from + kRestrictionSuffix));
  }
}

// The alias is compared here, not pasted into a filter text, so no alias can change the filter.
bool HasGeneralisedFacialAccounts(ILayersManager& manager, const std::string& alias) {
  if (!manager.HasLayer(kGeneralisedFacialAccLayers)) return false;
  ComPtr<ILayerEntityList> listed = manager.GetSystemEntityManager()->GetEntityList(kGeneralisedFacialAccLayers);
  for (int32_t i = 0; i < listed->Size(); ++i)
    if (auto entity = QueryAs<IEntity>(listed->Get(i)))
      if (entity->Get_AttributeValue("АлиасСлоя").AsString() == alias) return true;
  return false;
}

}  // namespace mv

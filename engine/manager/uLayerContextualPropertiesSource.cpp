/*
 * Turns the rows of a settings layer into a two-level map: context name, then key, then text
 * value. InstallSettingsLayerSources registers one source per settings layer and reads only the
 * descriptors; a settings layer itself is opened when GetProperties is called. Each call makes its
 * own layers manager, so it depends on none kept from before.
 */
#include "engine/manager/uLayerContextualPropertiesSource.h"

#include "engine/components/uBlockDescriptorsDefItf.h"
#include "engine/components/uProjectUtils.h"
#include "engine/manager/uEntityListItf.h"
#include "platform/belmaro/uCollections.h"
#include "platform/belmaro/uLog.h"
#include "platform/belmaro/uObjectFactory.h"
#include "platform/belmaro/uProperties.h"
#include "platform/host/uHostItf.h"

namespace mv {

namespace {
void ShowWrongStructure(const std::string& layerName) {
  const std::string text = "Слой " + layerName +
                           " имеет неверную структуру для слоя настроек (в слоях настроек должны быть поля "
                           "\"Ключ\" и \"Значение\")";
  Log::Write(LogLevel::Error, "TLayerContextualPropertiesSource", text);
  // The log entry is written in any case; the dialog appears only when the project server offers a
  // dialog service.
  if (auto dialogs = QueryAs<IDialogService>(GetProjectServer()))
    dialogs->Ask(TDialogRequest{"Настройки блока", text, TDialogIcon::Error, dbOK});
}

// Returns the inner map of the context, creating and storing it at the first row that names the
// context, so later rows add to the same map.
ComPtr<IStringKeyMap> MapOf(IStringKeyMap& outer, const std::string& context) {
  if (auto map = QueryAs<IStringKeyMap>(outer.Get(context))) return map;
  ComPtr<IStringKeyMap> map = MakeCom<TStringKeyMap>();
  outer.Put(context, map);
  return map;
}
}  // namespace

ComPtr<IStringKeyMap> TLayerContextualPropertiesSource::GetProperties() {
  auto manager = CreateObjectAs<ILayersManager>("TLayersManager");
  if (!manager) return {};
  TStaticSet& data = *manager->GetSystemEntityManager()->GetEntityList(layerName_)->GetLayer()->GetData();
  TSector key = data.FindSector("Ключ");
  TSector value = data.FindSector("Значение");
  // A nil answer means no manager or a wrong structure; a well-formed layer without rows gives an
  // empty map instead.
  if (!key || !value) {
    ShowWrongStructure(layerName_);
    return {};
  }
  TSector context = data.FindSector("Контекст");
  ComPtr<IStringKeyMap> outer = MakeCom<TStringKeyMap>();
  ComPtr<IStringKeyMap> common = MakeCom<TStringKeyMap>();
  for (RecBuf record : data.RecordBuffers()) {
    // A missing context column and an empty context value both give an empty name, which sends the
    // row to the common map.
    const std::string name = context ? context.AsString(record) : std::string();
    IStringKeyMap& target = name.empty() ? *common : *MapOf(*outer, name);
    target.Put(key.AsString(record), ComPtr<IUnknown>(MakeCom<TStringValue>(value.AsString(record))));
  }
  if (common->Size() > 0) outer->Put("", common);
  return outer;
}

void InstallSettingsLayerSources(ILayersManager& manager) {
  if (!manager.LayerExists(kBlockDescriptorsLayer)) return;
  ComPtr<ILayerEntityList> descriptors = manager.GetSystemEntityManager()->GetEntityList(kBlockDescriptorsLayer);
  for (int32_t i = 0; i < descriptors->Size(); ++i)
    if (auto descriptor = QueryAs<IBlockDescriptorDef>(descriptors->Get(i)))
      if (std::string layer = descriptor->Get_SettingsLayer(); !layer.empty())
        ContextualProperties().AddSource(MakeCom<TLayerContextualPropertiesSource>(layer));
}

}  // namespace mv

/*
 * Loads and stores the remembered answers as one word whose bits live in two places: a shared
 * system property and, for 0x10, the current user's setting. Loading and saving both mask 0x10 out
 * of the shared part, so one user's consent to delete rows never reaches another. Saving compares
 * each part with its stored value first and writes only what differs.
 */
#include "devtools/designer/uMigrationConfirmations.h"

#include <charconv>
#include <string>

#include "engine/components/uProjectUtils.h"
#include "engine/layer/uLayerItf.h"
#include "platform/belmaro/uProperties.h"
#include "platform/zelmar5/uStaticSet.h"

namespace mv {

namespace {

constexpr const char* kPropertiesLayer = "Платформа.Свойства";
constexpr uint16_t kUserOwnBits = MigrationAnswer::DeleteOldYes;

// Empty text, text that does not begin with a number, a negative number or one beyond int reads as
// 0: no answer is remembered and the questions are asked again.
uint16_t ParseWord(const std::string& text) {
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && value >= 0 ? static_cast<uint16_t>(value) : 0;
}

// Writes the property's row, adding it when the layer holds none, and commits it.
void StoreProperty(ILayersManager& manager, const std::string& key, const std::string& value) {
  if (!manager.LayerExists(kPropertiesLayer)) return;
  ComPtr<ILayer> layer = manager.CreateLayer(Variant(kPropertiesLayer));
  layer->Open(nullptr, false);
  TStaticSet& data = *layer->GetData();
  if (data.Locate("Ключ", Variant(key), {.caseInsensitive = true})) {
    // An equal value returns before Edit, so no commit is made for it.
    if (data.FieldByName("Значение").AsString() == value) return;
    data.Edit();
  } else {
    data.Append();
    data.FieldByName("Ключ").SetAsString(key);
  }
  data.FieldByName("Значение").SetAsString(value);
  data.Post();
  layer->CommitUpdates(false);
}

}  // namespace

uint16_t LoadMigrationAnswers() {
  // The mask also covers a shared word that already holds the bit: 21 (0x15) loads as 5, and only
  // the user's own setting turns it back into 21.
  uint16_t answers = ParseWord(SystemProperties().Get(kMigrationConfirmationsProperty)) & ~kUserOwnBits;
  if (GetUserBoolSetting(kDeleteOldDataSetting)) answers |= MigrationAnswer::DeleteOldYes;
  return answers;
}

void SaveMigrationAnswers(ILayersManager& manager, uint16_t answers) {
  const std::string shared = std::to_string(answers & ~kUserOwnBits);
  if (SystemProperties().Get(kMigrationConfirmationsProperty) != shared) {
    // The row is committed before the property changes. If the commit raises, the property keeps
    // its old value, so the next save still sees a difference and writes again.
    StoreProperty(manager, kMigrationConfirmationsProperty, shared);
    SystemProperties().Set(kMigrationConfirmationsProperty, shared);
  }
  const bool deleteOld = (answers & MigrationAnswer::DeleteOldYes) != 0;
  if (deleteOld != GetUserBoolSetting(kDeleteOldDataSetting)) SetUserBoolSetting(kDeleteOldDataSetting, deleteOld);
}

}  // namespace mv

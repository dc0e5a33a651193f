/*
 * Sets how changes of a layer cascade, in two places: confirmation words in the layer's cascade
 * options and mode bits in the flags of its field descriptions. "МоментВызова" picks the steps: 0
 * does both, 2 stops after the confirmation letters, 3 overwrites the confirmations with one ready
 * word and stops, and other values set only the field flags. FieldSelection narrows the shared
 * fields data while letters or flags are applied, so the loops and merges need no check of names.
 */
#include "controllers/uEnableCascadeUpdates.h"

#include <optional>
#include <vector>

#include "engine/dataaccess/uCascadeOptions.h"
#include "engine/dataaccess/uReferringLinks.h"
#include "engine/fields/uLayerUtils.h"
#include "engine/layer/uLayerItf.h"
#include "engine/manager/uLayerDescriptionItf.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uText.h"
#include "platform/orvanta/uController.h"
#include "platform/zelmar5/uParsers.h"

namespace mv {

namespace {

constexpr const char* kClassName = "TEnableCascadeUpdates";
constexpr int kMomentLettersOnly = 2;
constexpr int kMomentFromCascade = 3;
// These two bits must match kLetterBits[1][1] and kLetterBits[2][0]: "N" in second place together
// with "Y" in third is the pair ApplyLetters refuses.
constexpr int32_t kAcceptedUpdate = 16;
constexpr int32_t kZeroRejectDate = 128;
constexpr int32_t kHistoryNaturalKeys = 1;

// Letters by position: Y, N, C, 0 (0 where the letter means nothing there).
constexpr int32_t kLetterBits[3][4] = {{1, 2, 0, 4}, {8, 16, 32, 64}, {128, 256, 0, 512}};
constexpr const char* kLetters[4] = {"Y", "N", "C", "0"};

// The four mode bits of a kind of cascade and the two option bits of its pair.
struct CascadeBits {
  const char* modeParam;
  int32_t modes[4];
  const char* firstOnlyParam;
  int32_t firstOnly;
  const char* noWideningParam;
  int32_t noWidening;
};
constexpr CascadeBits kUpdateBits{"Обновление", {16, 32, 64, 1024}, "ОбновлениеТолькоПервые", 2048,
                                  "ОбновлениеНеРасширяя", 16384};
constexpr CascadeBits kDeleteBits{"Удаление", {128, 256, 512, 4096}, "УдалениеТолькоПервые", 8192,
                                  "УдалениеНеРасширяя", 32768};

// Keeps "not given" apart from a given 0 or false: a null or empty value leaves the existing bits
// alone, while 0 clears them.
std::optional<Variant> Given(IParamValues* params, const char* name) {
  if (!params->HasValue(name)) return std::nullopt;
  Variant value = params->Get_Value(name);
  if (value.IsNullOrEmpty()) return std::nullopt;
  return value;
}

// The fields description shows only the listed fields while the guard lives ("Поля" empty or
// "*": all); the filter it had comes back however the work ends.
class FieldSelection {
 public:
  // "A, ,B" becomes a filter on the two quoted names A and B. The old filter is saved before any
  // change, and for an empty list or "*" it simply stays in force.
  FieldSelection(TStaticSet& fields, const std::string& names)
      : fields_(fields), filter_(fields.Filter()), filtered_(fields.Filtered()) {
    const std::string trimmed = Trim(names);
    if (trimmed.empty() || trimmed == "*") return;
    std::string list;
    for (const std::string& name : SplitText(trimmed, ','))
      if (!Trim(name).empty()) list += (list.empty() ? "" : ",") + ExprLiteral(Variant(Trim(name)));
    fields_.SetFilter("FieldName in (" + list + ")");
    fields_.SetFiltered(true);
  }
  ~FieldSelection() {
    fields_.SetFilter(filter_);
    fields_.SetFiltered(filtered_);
  }
  FieldSelection(const FieldSelection&) = delete;
  FieldSelection& operator=(const FieldSelection&) = delete;

 private:
  TStaticSet& fields_;
  std::string filter_;
  bool filtered_;
};

// Matches the rows visible in `fields` to the cascade options by FieldName. An assignment that
// mentions dest. builds on the stored value; one without it replaces that value.
void MergeConfirmations(ILayer& layer, TStaticSet& fields, const std::string& assignments) {
  FetchCascadeOptions(layer).GroupData(&fields,
                                       "keys=FieldName; default=false; insert=true; FieldName=FieldName; " + assignments);
}

// Moments 0 and 2: the letters or-ed onto the selected fields' confirmations.
void ApplyLetters(ILayer& layer, IParamValues* params, TStaticSet& fields, const std::string& names) {
  const std::string updateLetters = params->HasValue("ОбновлениеЗапрос") ? params->Get_AsString("ОбновлениеЗапрос") : "";
  const std::string deleteLetters = params->HasValue("УдалениеЗапрос") ? params->Get_AsString("УдалениеЗапрос") : "";
  int32_t updateWord = 0, deleteWord = 0;
  const bool update = CascadeLettersToFlags(updateLetters, updateWord);
  const bool remove = CascadeLettersToFlags(deleteLetters, deleteWord);
  // Both words are checked before anything is merged, so a refused delete setting leaves the
  // update confirmations unchanged too. "Y,N,Y" gives 1 + 16 + 128 = 145 and is refused; "Y,N,0"
  // gives 529 and passes.
  for (const auto& [given, word, letters] : {std::tuple{update, updateWord, updateLetters},
                                              std::tuple{remove, deleteWord, deleteLetters}})
    if (given && (word & kAcceptedUpdate) && (word & kZeroRejectDate))
      throw EBaseException(kClassName,
                           std::string(kClassName) +
                               ". Несовместимые варианты выбора (обновление утверждённых и простановка нулевой даты): " +
                               letters,
                           "Perform");
  if (!update && !remove) return;
  FieldSelection selection(fields, names);
  if (update) MergeConfirmations(layer, fields, "ConfirmOnUpdate=dest.ConfirmOnUpdate|" + std::to_string(updateWord) + "; ");
  if (remove) MergeConfirmations(layer, fields, "ConfirmOnDelete=dest.ConfirmOnDelete|" + std::to_string(deleteWord) + "; ");
}

// The mode and option bits of one kind of cascade on the selected fields.
void ApplyFieldFlags(ILayerFieldsDescription& fields, IParamValues* params, const CascadeBits& bits) {
  // `clear` collects the bits this call decides and `set` their new values; other flags of a field
  // survive. For update mode 2, clear is 16 + 32 + 64 + 1024 = 1136 and set is 32, so flags 17
  // become 33.
  int32_t clear = 0, set = 0;
  if (std::optional<Variant> mode = Given(params, bits.modeParam)) {
    for (int32_t bit : bits.modes) clear |= bit;
    // A given mode outside 1 to 4 sets no bit, so the field loses whichever mode it had.
    const int32_t chosen = mode->AsInt32Or(0);
    if (chosen >= 1 && chosen <= 4) set |= bits.modes[chosen - 1];
  }
  const std::optional<Variant> firstOnly = Given(params, bits.firstOnlyParam);
  const std::optional<Variant> noWidening = Given(params, bits.noWideningParam);
  // The two options are decided as a pair: giving only one of them also clears the other.
  if (firstOnly || noWidening) {
    clear |= bits.firstOnly | bits.noWidening;
    if (firstOnly && VariantToBoolean(*firstOnly)) set |= bits.firstOnly;
    if (noWidening && VariantToBoolean(*noWidening)) set |= bits.noWidening;
  }
  // Nothing was given, so the fields are not walked at all.
  if (clear == 0) return;
  for (fields.First(); !fields.Eof(); fields.Next())
    SetFieldFlagsMark(fields, (fields.Get_FieldFlags() & ~clear) | set);
}

}  // namespace

// Returns false only for blank text, which means "no letters given". "Y,C,N" gives 1 + 32 + 256 =
// 289. Unknown letters add no bit and items after the third are ignored, but the answer is still
// true.
bool CascadeLettersToFlags(const std::string& letters, int32_t& flags) {
  flags = 0;
  if (Trim(letters).empty()) return false;
  const std::vector<std::string> items = SplitText(letters, ',');
  for (size_t position = 0; position < items.size() && position < 3; ++position)
    for (int letter = 0; letter < 4; ++letter)
      if (items[position] == kLetters[letter]) flags |= kLetterBits[position][letter];
  return true;
}

void TEnableCascadeUpdates::Execute(IParamValues* params) {
  CheckRequiredParams(kClassName, params, {"Слой"});
  ComPtr<ILayer> layer = params->Get_Value("Слой").AsInterface<ILayer>();
  if (!layer) throw EIllegalArgumentException(kClassName, "Параметр \"Слой\" не является слоем", "Perform");
  ComPtr<ILayerFieldsDescription> fields = layer->GetDescription()->Fields();
  const std::string names = params->HasValue("Поля") ? params->Get_AsString("Поля") : "";
  const int moment = params->HasValue("МоментВызова") ? params->Get_Value("МоментВызова").AsInt32Or(0) : 0;
  int32_t generalFlags = params->HasValue("ФлагиОбщие") ? params->Get_Value("ФлагиОбщие").AsInt32Or(0) : 0;
  // Applied after "ФлагиОбщие" has been read, because it changes one bit of that word.
  if (params->HasValue("ОбновлениеИсторииНСИ"))
    SetFlagFromVariant(params->Get_Value("ОбновлениеИсторииНСИ"), kHistoryNaturalKeys, generalFlags);

  if (moment == 0 || moment == kMomentLettersOnly) ApplyLetters(*layer, params, fields->Data(), names);
  // No FieldSelection is made here, so "Поля" has no effect at this moment. The word replaces the
  // stored confirmations instead of being or-ed onto them.
  if (moment == kMomentFromCascade) {
    const std::string word = std::to_string(params->HasValue("ФлагиЗапроса") ? params->Get_Value("ФлагиЗапроса").AsInt32Or(0) : 0);
    MergeConfirmations(*layer, fields->Data(), "ConfirmOnUpdate=" + word + "; ConfirmOnDelete=" + word + "; ");
    // A given 0 is written here too, unlike at the end of the method, where 0 leaves the general
    // flags alone.
    if (params->HasValue("ФлагиОбщие")) SetCascadeGeneralFlags(*layer, generalFlags);
  }
  // Stands before the early return so that it works at every moment.
  if (generalFlags & kHistoryNaturalKeys)
    layer->ConnectController("ПередЗакрытиемТранзакции", CreateController("НСИ.ОбновитьНатуральныеКлючиПоДаннымСлоя"));
  if (moment == kMomentLettersOnly || moment == kMomentFromCascade) return;

  {
    // The braces end the selection here, so the fields' own filter is back before the remaining
    // steps run.
    FieldSelection selection(fields->Data(), names);
    ApplyFieldFlags(*fields, params, kUpdateBits);
    ApplyFieldFlags(*fields, params, kDeleteBits);
  }
  if (generalFlags != 0) SetCascadeGeneralFlags(*layer, generalFlags);
  // One controller instance serves both events, so the reset runs whether the save succeeds or
  // fails.
  ComPtr<IController> reset = CreateController("Платформа.Слои.СброситьПараметрыКаскадногоОбновления");
  layer->ConnectController("ПослеСохраненияИзменений", reset);
  layer->ConnectController("ОшибкаСохраненияИзменений", reset);
}

}  // namespace mv

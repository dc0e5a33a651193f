/*
 * Gathers settings from three sources: rows of a metadata layer, the host's initialisation file
 * and the manager's variables. Switch reads share one process-wide IniState, which holds the
 * opened file and two cached answers, and GetLayersIniSetting picks the reading rule for each
 * index. ReloadDebugSettings replaces that state, so later reads start from a fresh file. The
 * variable routines keep no state here and go to the manager each time.
 */
#include "engine/manager/uSystemProperties.h"

#include <memory>

#include "engine/components/uProjectUtils.h"
#include "engine/manager/uLayersManager.h"
#include "platform/belmaro/uProperties.h"
#include "platform/belmaro/uText.h"
#include "platform/host/uHostIniFile.h"

namespace mv {

namespace {
constexpr const char* kPropertiesLayer = "Платформа.Свойства";
constexpr const char* kSection = "Layers";
// The order is fixed by the switch numbers: index n reads kKeys[n - 1], so 7 gives "SenderSaveXML"
// and 14 gives "SolverStack". Inserting a key in the middle would shift every later switch.
constexpr const char* kKeys[] = {"ShowDocStateRef",     "ShowNaturalKey", "ShowAcceptDate", "ShowRejectDate",
                                 "ShowHiddenColumns",   "ShowFacialAcc",  "SenderSaveXML",  "InterfaceProperties",
                                 "ShowUpdateGroupIndex", "ShowBudgetRef", "GatherAllErrors", "ShowRVersion",
                                 "EDSSaveXML",          "SolverStack",    "LayerCommitProgress"};

struct IniState {
  bool opened = false;
  std::unique_ptr<THostIniFile> file;  // nil when even a file-less object could not be made
  // -1 means not read yet; afterwards the value is 0 or 1.
  int gatherAllErrors = -1;
  int solverStack = -1;
};

IniState& Ini() {
  static IniState state;
  return state;
}

THostIniFile* IniFile() {
  IniState& state = Ini();
  if (!state.opened) {
    state.file = OpenHostIniFile();
    // The flag is separate from the pointer because a null file is a valid outcome that must not
    // be retried on each call. It is set after the opening, so an exception there leaves the next
    // call free to try again.
    state.opened = true;
  }
  return state.file.get();
}

// A text switch is on when it is not blank and not "0".
bool TextSwitchOn(const THostIniFile& file, const char* key) {
  const std::string text = file.ReadString(kSection, key, "");
  return !Trim(text).empty() && text != "0";
}

// The order of the tests is the priority. A system type other than 1 or 2 turns progress off even
// when the layer asks for it; then the layer's -1 or 1 decides, ahead of the manager's
// suppression. Any other number, such as 5, counts as no request and falls through to the file,
// where a missing file or key means on.
Variant CommitProgressSwitch(TLayersManager& manager, const Variant& context, THostIniFile* file) {
  const uint8_t systemType = GetSystemTypeCode();
  if (systemType != 1 && systemType != 2) return Variant(false);
  if (!context.IsNullOrEmpty() && context.IsNumeric()) {
    if (context.AsInt32() == -1) return Variant(false);
    if (context.AsInt32() == 1) return Variant(true);
  }
  if (manager.SuppressCommitProgress()) return Variant(false);
  return Variant(!file || file->ReadBool(kSection, "LayerCommitProgress", true));
}

int CachedSwitch(int& cached, bool (*read)(const THostIniFile&)) {
  // The file is dereferenced unchecked: callers must first make sure that there is one, as
  // GetLayersIniSetting does.
  if (cached == -1) cached = read(*IniFile()) ? 1 : 0;
  return cached;
}
}  // namespace

void LoadSystemProperties(TLayersManager& manager) {
  ComPtr<ILayer> layer = manager.CreateLayerWithConditions(Variant(kPropertiesLayer));
  if (!layer) return;
  layer->Open(nullptr, false);
  TStaticSet& data = *layer->GetData();
  TField& key = data.FieldByName("Ключ");
  TField& value = data.FieldByName("Значение");
  // Rows are applied in order through Set, under the key text as stored.
  for (data.First(); !data.Eof(); data.Next()) SystemProperties().Set(key.AsString(), value.AsString());
}

Variant GetLayersIniSetting(TLayersManager& manager, int index, const Variant& context) {
  using namespace LayersIniSwitch;
  if (index < ShowDocStateRef || index > LayerCommitProgress) return Variant::Null();
  THostIniFile* file = IniFile();
  // Handled before the test for a missing file, because this switch has an answer without one.
  if (index == LayerCommitProgress) return CommitProgressSwitch(manager, context, file);
  if (!file) return index == GatherAllErrors || index == SolverStack ? Variant(false) : Variant::Null();
  const char* key = kKeys[index - 1];
  switch (index) {
    case SenderSaveXML: return Variant(std::string(TextSwitchOn(*file, key) ? "1" : ""));
    case InterfaceProperties:
    case EDSSaveXML: return Variant(TextSwitchOn(*file, key));
    case GatherAllErrors:
      return Variant(CachedSwitch(Ini().gatherAllErrors,
                                  [](const THostIniFile& f) { return TextSwitchOn(f, "GatherAllErrors"); }) == 1);
    case SolverStack:
      return Variant(CachedSwitch(Ini().solverStack,
                                  [](const THostIniFile& f) { return f.ReadBool(kSection, "SolverStack", false); }) == 1);
    default: return Variant(file->ReadBool(kSection, key, false));
  }
}

void ReloadDebugSettings(TLayersManager& manager) {
  // The reset must precede the read below, which then opens the file again. Switches 11 and 14 go
  // back to -1 and are read when next asked for.
  Ini() = IniState{};
  SystemProperties().Set("Debug.SenderSaveXML",
                         GetLayersIniSetting(manager, LayersIniSwitch::SenderSaveXML, Variant::Null()).AsString());
}

Variant GetManagerVariable(TLayersManager& manager, const std::string& name) {
  // With false the manager may answer null, treated here as no variables. SetManagerVariable
  // passes true and uses the result directly.
  IVariables* variables = manager.ManagerVariables(false);
  if (!variables) return Variant::Null();
  if (!name.empty()) return variables->Get(name);
  std::string names;
  // The comma goes before every name but the first, so names A and B give "A,B" and an empty set
  // gives an empty text.
  for (int32_t i = 0; i < variables->Count(); ++i) names += (i ? "," : "") + variables->NameAt(i);
  return Variant(names);
}

void SetManagerVariable(TLayersManager& manager, const std::string& name, const Variant& value) {
  manager.ManagerVariables(true)->Set(name, value);
}

bool CheckManagerVariable(TLayersManager& manager, const std::string& name) {
  IVariables* variables = manager.ManagerVariables(false);
  return variables && variables->Has(name);
}

}  // namespace mv

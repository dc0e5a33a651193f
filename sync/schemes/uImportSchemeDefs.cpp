/*
 * Gives typed access to the import metadata: each definition object wraps one row of a definition
 * layer, and its getters and setters read and write that row's columns by name. Objects reach one
 * another through ID columns, downwards by collecting the rows that refer to them and upwards by
 * searching a layer for one ИД. A scheme thus leads to its ordered entries, each entry to a
 * document parity, and a parity to its mappings, handlers and areas. RegisterImportDefs ties the
 * list classes to their layers and registers the factories that find schemes and document parities
 * by Название.
 */
#include "sync/schemes/uImportSchemeDefs.h"

#include <algorithm>
#include <vector>

#include "engine/components/uControllersDef.h"
#include "engine/components/uMetadataRowFactory.h"
#include "engine/manager/uEntityListFactory.h"
#include "platform/belmaro/uBaseExceptions.h"

namespace mv {

namespace {

// The row of a definition layer with that ИД, as `iid`; false when there is none.
bool FindByID(const char* layer, int32_t id, const GUID& iid, ComPtr<IUnknown>& row, const std::string& sender,
              const char* method) {
  // The caller passes its own class and method names, which go on to SystemEntityManager. A
  // missing row is answered with false, so each caller decides whether that is an error.
  ComPtr<ILayerEntityList> list = SystemEntityManager(sender, method)->GetEntityList(layer);
  // The key is a list of one value, the ИД; `iid` selects the interface under which the row is
  // returned.
  return list->FindByKey({Variant(id)}, iid, row);
}

// The factory of a definition layer whose rows are the objects it hands out by their Название.
class TDefinitionRowFactory : public ComImplements<TMetadataRowObjectFactory> {
 public:
  // The lookup column is fixed to Название here, so a registration chooses just the layer and the
  // text for a missing name.
  TDefinitionRowFactory(const char* layer, const char* missingPrefix)
      : ComImplements(layer, "Название", missingPrefix) {}

 protected:
  // The row already is the definition object, so it is handed out itself and nothing is built
  // around it.
  ComPtr<IUnknown> Build(IUnknown* row) override { return ComPtr<IUnknown>(row); }
};

}  // namespace

// --- TImportSchemeDef ---

int32_t TImportSchemeDef::Get_ID() { return Integer("ИД"); }
// A getter and its setter must name the same column; the names are plain strings, so the compiler
// cannot notice a mismatch.
void TImportSchemeDef::Set_ID(int32_t id) { Set_AttributeValue("ИД", id); }
std::string TImportSchemeDef::Get_Name() { return Text("Название"); }
void TImportSchemeDef::Set_Name(const std::string& name) { Set_AttributeValue("Название", name); }

// Collects the entries whose ИДЗаголовка refers to this scheme and answers them in a new list
// sorted by Порядок, so adding to or removing from that list leaves the scheme's metadata alone.
ComPtr<IList> TImportSchemeDef::Get_Entries() {
  ComPtr<IList> related = Related(kParitiesInSchemeLayer, "ИДЗаголовка");
  std::vector<ComPtr<IParityInSchemeDef>> entries;
  for (int32_t i = 0; i < related->Size(); ++i) entries.push_back(QueryAs<IParityInSchemeDef>(related->Get(i)));
  // Stable, so entries with equal Порядок keep the order Related gave them: A, B, C with 2, 1, 1
  // come out as B, C, A.
  std::stable_sort(entries.begin(), entries.end(),
                   [](const auto& a, const auto& b) { return a->Get_Order() < b->Get_Order(); });
  auto ordered = MakeCom<TArrayList>();
  for (auto& entry : entries) ordered->Add(ComPtr<IUnknown>(entry));
  return ordered;
}

// Keeps the order of Get_Entries, which becomes the order of the controller calls in a generated
// scheme script. A parity named by two entries appears twice, a scheme without entries gives an
// empty list, and one entry whose parity is missing makes the whole call raise.
ComPtr<IList> TImportSchemeDef::Get_Parities() {
  ComPtr<IList> entries = Get_Entries();
  auto parities = MakeCom<TArrayList>();
  for (int32_t i = 0; i < entries->Size(); ++i) parities->Add(QueryAs<IParityInSchemeDef>(entries->Get(i))->GetParity());
  return parities;
}

// --- TParityInSchemeDef ---

int32_t TParityInSchemeDef::Get_ID() { return Integer("ИД"); }
void TParityInSchemeDef::Set_ID(int32_t id) { Set_AttributeValue("ИД", id); }
// Refers to the ИД of a row in the document parities layer; GetParity resolves the entry by this
// number.
int32_t TParityInSchemeDef::Get_ParityID() { return Integer("ИДСоответствия"); }
void TParityInSchemeDef::Set_ParityID(int32_t id) { Set_AttributeValue("ИДСоответствия", id); }
// GetParity does not consult this name, so changing it does not point the entry at another parity.
std::string TParityInSchemeDef::Get_ParityName() { return Text("ИмяСоответствия"); }
void TParityInSchemeDef::Set_ParityName(const std::string& name) { Set_AttributeValue("ИмяСоответствия", name); }
int32_t TParityInSchemeDef::Get_UpdateAllowed() { return Integer("ОбновлениеРазрешено"); }
void TParityInSchemeDef::Set_UpdateAllowed(int32_t allowed) { Set_AttributeValue("ОбновлениеРазрешено", allowed); }
int32_t TParityInSchemeDef::Get_InsertAllowed() { return Integer("ВставкаРазрешена"); }
void TParityInSchemeDef::Set_InsertAllowed(int32_t allowed) { Set_AttributeValue("ВставкаРазрешена", allowed); }
int32_t TParityInSchemeDef::Get_Order() { return Integer("Порядок"); }
// Get_Entries reads the order afresh on each call; a list it returned earlier is not rearranged.
void TParityInSchemeDef::Set_Order(int32_t order) { Set_AttributeValue("Порядок", order); }

ComPtr<IUnknown> TParityInSchemeDef::GetParity() {
  const int32_t id = Get_ParityID();
  ComPtr<IUnknown> parity;
  // Only document parities are searched, so an entry holding the ИД of an area parity raises here.
  if (!FindByID(kDocsParitiesLayer, id, IDocsParityDef::IID, parity, ClassName(), "GetParity"))
    throw EBaseException(ClassName(), "Невозможно найти соответствие ID=" + std::to_string(id), "GetParity");
  return parity;
}

// --- TParityDefRow ---

int32_t TParityDefRow::Get_ID() { return Integer("ИД"); }
void TParityDefRow::Set_ID(int32_t id) { Set_AttributeValue("ИД", id); }
int32_t TParityDefRow::Get_UpdateAllowed() { return Integer("ОбновлениеРазрешено"); }
void TParityDefRow::Set_UpdateAllowed(int32_t allowed) { Set_AttributeValue("ОбновлениеРазрешено", allowed); }
int32_t TParityDefRow::Get_InsertAllowed() { return Integer("ВставкаРазрешена"); }
void TParityDefRow::Set_InsertAllowed(int32_t allowed) { Set_AttributeValue("ВставкаРазрешена", allowed); }
std::string TParityDefRow::Get_SourceFilter() { return Text("ФильтрИсточника"); }
void TParityDefRow::Set_SourceFilter(const std::string& filter) { Set_AttributeValue("ФильтрИсточника", filter); }
// The three child lists hang on differently named columns: mappings on ИДСоответствия, handler
// connections on ИДЗаголовка, areas on ИДГлавного. Unlike a scheme's entries, they are returned as
// Related gives them, with no sorting here.
ComPtr<IList> TParityDefRow::Get_FieldsMappings() { return Related(kFieldsMappingsLayer, "ИДСоответствия"); }
ComPtr<IList> TParityDefRow::Get_HandlerConnections() { return Related(kControllerConnectionDefsLayer, "ИДЗаголовка"); }
ComPtr<IList> TParityDefRow::Get_Areas() { return Related(kDocAreaParitiesLayer, "ИДГлавного"); }

// --- TDocsParityDef ---

std::string TDocsParityDef::Get_Name() { return Text("Название"); }
void TDocsParityDef::Set_Name(const std::string& name) { Set_AttributeValue("Название", name); }
std::string TDocsParityDef::Get_TargetAlias() { return Text("АлиасПриемника"); }
void TDocsParityDef::Set_TargetAlias(const std::string& alias) { Set_AttributeValue("АлиасПриемника", alias); }
std::string TDocsParityDef::Get_SourceAlias() { return Text("АлиасИсточника"); }
void TDocsParityDef::Set_SourceAlias(const std::string& alias) { Set_AttributeValue("АлиасИсточника", alias); }

// --- TDocAreaParityDef ---

ComPtr<IParityDef> TDocAreaParityDef::Get_CaptionParity() {
  const int32_t mainID = Get_MainID();
  ComPtr<IUnknown> caption;
  // The main row may be another area or a document parity, so both layers are tried, through the
  // interface they share. Areas come first: if ИДГлавного is 5 and both layers hold a row 5, the
  // area is returned.
  for (const char* layer : {kDocAreaParitiesLayer, kDocsParitiesLayer})
    if (FindByID(layer, mainID, IParityDef::IID, caption, ClassName(), "Get_CaptionParity"))
      return QueryAs<IParityDef>(caption);
  // Reached only after both layers have failed to supply the row.
  throw EBaseException(ClassName(), "Невозможно найти заглавное соответствие", "Get_CaptionParity");
}

// The same column by which Get_Areas finds a parity's children, so changing it moves the area
// under another parent.
int32_t TDocAreaParityDef::Get_MainID() { return Integer("ИДГлавного"); }
void TDocAreaParityDef::Set_MainID(int32_t id) { Set_AttributeValue("ИДГлавного", id); }
std::string TDocAreaParityDef::Get_TargetPath() { return Text("ПутьВПриемнике"); }
void TDocAreaParityDef::Set_TargetPath(const std::string& path) { Set_AttributeValue("ПутьВПриемнике", path); }
std::string TDocAreaParityDef::Get_SourcePath() { return Text("ПутьВИсточнике"); }
void TDocAreaParityDef::Set_SourcePath(const std::string& path) { Set_AttributeValue("ПутьВИсточнике", path); }
std::string TDocAreaParityDef::Get_SourceSubstituteName() { return Text("ИмяЗаменителяИсточника"); }
void TDocAreaParityDef::Set_SourceSubstituteName(const std::string& name) {
  Set_AttributeValue("ИмяЗаменителяИсточника", name);
}

// --- TFieldsMappingDef ---

int32_t TFieldsMappingDef::Get_ID() { return Integer("ИД"); }
void TFieldsMappingDef::Set_ID(int32_t id) { Set_AttributeValue("ИД", id); }
int32_t TFieldsMappingDef::Get_ParityID() { return Integer("ИДСоответствия"); }
void TFieldsMappingDef::Set_ParityID(int32_t id) { Set_AttributeValue("ИДСоответствия", id); }
std::string TFieldsMappingDef::Get_TargetField() { return Text("ПолеПриемника"); }
void TFieldsMappingDef::Set_TargetField(const std::string& field) { Set_AttributeValue("ПолеПриемника", field); }
std::string TFieldsMappingDef::Get_Value() { return Text("Значение"); }
void TFieldsMappingDef::Set_Value(const std::string& value) { Set_AttributeValue("Значение", value); }
// Any nonzero number counts as true, so 1 and -1 both mark a key field.
bool TFieldsMappingDef::Get_Key() { return Integer("Ключ") != 0; }

// --- registration ---

void RegisterImportDefs() {
  // Each list class must be paired with the layer whose rows it wraps: FindByID and Related
  // address layers by these same constants, and callers then ask the rows for the matching
  // interface.
  RegisterEntityListClass<TImportSchemeDefList>(kImportSchemesLayer);
  RegisterEntityListClass<TParityInSchemeDefList>(kParitiesInSchemeLayer);
  RegisterEntityListClass<TDocsParityDefList>(kDocsParitiesLayer);
  RegisterEntityListClass<TDocAreaParityDefList>(kDocAreaParitiesLayer);
  RegisterEntityListClass<TFieldsMappingDefList>(kFieldsMappingsLayer);
  // Just schemes and document parities get a factory by name; the other three kinds are reached
  // through their lists.
  ObjectFactory()->RegisterFactory(
      kImportSchemesFactoryName, MakeCom<TDefinitionRowFactory>(kImportSchemesLayer, "Схема импорта под названием "),
      "СхемыИмпорта");
  ObjectFactory()->RegisterFactory(
      kDocsParityFactoryName,
      MakeCom<TDefinitionRowFactory>(kDocsParitiesLayer, "Соответствие документов под названием "),
      "СоответствияДокументов");
}

}  // namespace mv

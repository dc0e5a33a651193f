#pragma once
// Routines the amendment controllers share: operation IDs read from parameters, the key-field
// restrictions a layer's amendment rows are read under, operation mappings and their merging.
//
// Threads: the host thread. Errors: EIllegalArgumentException naming the caller.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/layer/uLayerItf.h"
#include "platform/belmaro/uBelmaroItf.h"
#include "platform/belmaro/uBelmaroItf.h"
#include "platform/tarvel5/uVariables.h"
#include "platform/zelmar5/uStaticSet.h"

namespace mv {

// The operation ID of "Операция.ИД": an integer value, or a text that is a whole number and
// nothing else (no blanks, no other characters). Anything else raises
// "<caller>.Perform: Операция.ИД = "<text>" не является целым числом", so an ID reaches no
// restriction unchecked.
int32_t OperationIDParam(const std::string& caller, IParamValues& params);

// For each key field F (role 1) of `layer`'s fields description, copies "$Layer.F" and
// "$Layer.F.Ограничение" from `source` to `target` when `source` holds them, unchanged.
void CopyKeyFieldRestrictions(ILayer& layer, IVariables& source, IVariables& target);

// Longest mapping text an operation's metadata or context may give.
inline constexpr size_t kMaxMappingText = 64 * 1024;

// The items of a mapping's comma text (ReadCommaList). A text longer than kMaxMappingText or with
// a double quote left open raises EIllegalArgumentException naming `caller`.
std::vector<std::string> ReadMappingList(const std::string& caller, const std::string& text);

// An operation call resolved (ReadOperationParams): the layer it works on ("Операция.ИсходныеДанные"),
// the operation IDs ("Операция.ИД", a comma list of whole numbers), its type code, the
// parameters of its binding to that layer (IOperationBindingParamRecord items) and the alias of
// the layer that keeps the operation's rows.
struct TOperationCall {
  ComPtr<ILayer> layer;
  std::string operationIDs;
  int32_t typeCode = 0;
  ComPtr<IList> params;
  std::string descriptionLayer;
};

// Reads an operation call's parameters: the type record "Операция.ТипОперации" (its code and the
// parameters of its last binding to the layer's alias, compared without regard to case), or
// without it "Операция.Параметры", "Операция.Тип" (a whole number) and "Операция.СлойОписания".
// Raises CheckRequiredParams's error naming `caller` for a missing parameter, and
// EIllegalArgumentException when an ID or the type is no whole number or no binding of the type
// names the layer.
TOperationCall ReadOperationParams(const std::string& caller, IParamValues& params);

// The value of the binding parameter `name` (names without regard to case; the last one wins),
// empty when the list has none.
std::string OperationParam(IList* params, const std::string& name);

// The switches every operation handler reads from its layer's context (and the call):
// "Поправки.СвернутьПоправки" (default true), "Поправки.ОтметитьИзменения" (default false), the
// extra keys "Поправки.ДопКлючи" and mapping "Поправки.ДопМаппинг" (both left empty when
// "Поправки.ДопАлиасы" holds the layer's alias as a part of its text) and the extra variables of
// "ПараметрыОграниченийОпераций".
struct TOperationSwitches {
  bool collapse = true;
  bool mark = false;
  std::string extraKeys;
  std::string extraMapping;
  ComPtr<IVariables> extraVariables;
};
TOperationSwitches ReadOperationSwitches(ILayer& layer, IParamValues& params);

// One pair of an operation's field mapping: a layer field and the operation field it maps to;
// role 1 for a key pair, 2 for a parameter pair.
struct TMappingPair {
  std::string layerField;
  std::string operationField;
  int32_t role = 0;
};

// The key pairs of "Маппинг.Ключи" (with `extraKeys` merged in) and the parameter pairs of
// "Маппинг.Параметры" (with `extraMapping`), in the order of the binding parameters. An item
// without "=" maps to an empty operation field.
std::vector<TMappingPair> BuildOperationMapping(IList* params, const std::string& extraKeys,
                                                const std::string& extraMapping);

// The identifier at `start` of `text` (blanks before it skipped): the longest run of Latin and
// Cyrillic letters (Ё and ё included), digits, ".", "_" and "\"; empty when none follows.
std::string ReadIdentifierToken(std::string_view text, size_t start);

// Register fields in an operation's extra mapping (`mapping`, comma text): items whose source is
// written "Операция.<field>", "Заявка.<field>" or "Поправка.<field>" take that field of the
// operation (the layer `operations`, may be nil), of its request (`requests`, may be nil) or of
// its request's amendment (all amendments are read). The operation rows `rows` (of the layer
// `rowsAlias`) get the target fields (typed as the register field) and the request and amendment
// IDs ("Modif_ИДЗаявки", "Modif_ИДПоправки"), filled by grouping the register rows in; `layer`'s
// data gets every target field of the items left, which become `mapping`. A register layer that
// is missing leaves its items in the mapping. A mapping without the three prefixes is left as it
// is. Errors of the fields and groupings are raised again with "Ошибка при расширенной группировке
// данных поправок слоя <rowsAlias>: " and a line break before them.
void AddRegistryFieldsToAmendmentData(TStaticSet& rows, const std::string& rowsAlias, ILayer& layer,
                                      ILayer* operations, std::string& mapping, ILayer* requests);

// Merges the extra items `extra` into the mapping `base` (both "field=field" comma texts): an
// item "-*" in them makes the extra items replace the base ones; an item "-N" removes itself and
// the first item named N (the part before "="); empty items go. "A=X,B=Y" with "-A,C=Z" gives
// "B=Y,C=Z"; with "-*,C=Z", "C=Z". Raises as ReadMappingList.
void MergeMappingList(std::string& base, const std::string& extra);

}  // namespace mv

#pragma once
// Query parameters whose text (AsString) is what a natural key holds for their field, while the
// value they bind stays the column's own (TSectorQueryParam): an enumeration field gives its
// item's name, a reference field the natural key of the record it refers to, any other field its
// text. A name or text holding a blank or a comma is put in double quotes, so that the parts of
// a key joined by commas stay apart.

#include <memory>
#include <string>
#include <vector>

#include "engine/dataaccess/uQueryParams.h"
#include "engine/fields/uHandbookItf.h"
#include "engine/layer/uLayerCustomizerItf.h"
#include "engine/layer/uLayerItf.h"

namespace mv {

struct ILayersManager;

// The layers manager of the layer; raises when the layer has none.
ComPtr<ILayersManager> LayersManagerOf(ILayer& layer);

// `text` in double quotes when it holds a blank or a comma, else unchanged.
std::string QuoteKeyPart(const std::string& text);

// The column's text, quoted.
class TSectorQueryParamWithQuote : public ComImplements<TSectorQueryParam> {
 public:
  TSectorQueryParamWithQuote(TStaticSet& dataSet, const std::string& fieldName)
      : ComImplements(dataSet, fieldName, false) {}
  std::string AsString(RecBuf record) override;
};

// The name of the enumeration item of the column's value, quoted; a value the enumeration lacks
// gives its decimal digits; null gives an empty text. `values` holds the enumeration's rows
// ("Val", "Name").
class TEnumSectorQueryParam : public ComImplements<TSectorQueryParam> {
 public:
  TEnumSectorQueryParam(TStaticSet& dataSet, std::unique_ptr<TStaticSet> values, const std::string& fieldName);
  std::string AsString(RecBuf record) override;

 private:
  std::unique_ptr<TStaticSet> values_;
};

// The "NaturalKey" of the handbook record a reference field points to. The record is looked for
// in the layer of the field's handbook handler (its handbook object, made by the customizer on
// first use): opened with the handler's context and served from its entity manager's cache, as
// the layer's own handbook lookups see it. It is found by the reference's linked fields of roles
// 1 and 2 (their LinkedName columns, without regard to case). A record missing from it is looked
// for once more after the handler let its layer go (a fresh reading); still missing, it raises
// "Нарушение ссылочной целостности: не найдена запись в слое [<alias>]:" with one
// "<key> = <value>" line per key. All linked fields null: an empty text, nothing opened.
// `customizer` is that of the layer whose dataset is given; the layer keeps the parameter
// (through its save queries), so the parameter holds it without a reference.
class TLinkedFieldQueryParam : public ComImplements<TSectorQueryParam> {
 public:
  TLinkedFieldQueryParam(TStaticSet& dataSet, ILayerCustomizer& customizer, const std::string& referenceField);
  std::string AsString(RecBuf record) override;

 private:
  ComPtr<ILayerHandbookObject> Handbook();

  ILayerCustomizer& customizer_;
  std::string referenceField_;
  std::string keyList_;
  std::vector<std::string> keyNames_;
  std::vector<TSector> linkSectors_;
  ComPtr<ILayerHandbookObject> handbook_;
};

}  // namespace mv

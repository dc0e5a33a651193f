#pragma once
// The join builder: a restriction on a layer may name fields of other layers through dotted
// paths ("Ссылка.Наименование": the field Наименование of the layer reached through the field
// Ссылка). The join manager turns every path prefix into one left join of the other layer's
// table and points the path's operand at the joined column, so that the restriction compiles
// to SQL over the layer's table "ld" and its joins.
//
// A step goes through a detail field (field type 14: the joined layer is the prototype of the
// layer its "ClsName" names, linked by the header's link fields) or through a field with a
// handbook handler (the handbook's layer, linked by the handbook's key fields). The alias of a
// join is "ld" and the hash text of its prefix; two operands with one prefix share one join.
//
// The join texts carry no outside value: table names are checked as SQL names, aliases are made
// here, and every value of a join condition is a bound parameter (or an escaped literal when no
// parameter list is given).
//
// Threads: the layer's thread. Errors: EBaseException with the messages below.

#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/layer/uLayerItf.h"
#include "platform/belmaro/uBaseObject.h"
#include "platform/belmaro/uText.h"
#include "platform/orvanta/uDocConditionsItf.h"

namespace mv {

// One join: "Left join <table> <alias> on (<condition>)".
struct IJoinQueryBuilder : virtual IObject {
  MV_INTERFACE("{395C5DA8-2C67-4CC2-A1C0-69F09A7C557A}", IObject);
  // The join's text; with `values` the condition's values are bound "?" parameters appended to
  // it, else escaped literals.
  virtual std::string GetText(std::vector<Variant>* values) = 0;
};

// The link from a layer to the layer behind one of its fields.
struct IJoinQueryBuilderOnLayer : virtual IObject {
  MV_INTERFACE("{C096B3A5-CCB6-4C12-9F25-34764C49A94B}", IObject);
  // The join of the joined layer under `joinAlias`, linked to the main layer under `mainAlias`.
  // Raises "Построение джойна: не могу найти поле <field> в слое <alias>" when the main layer
  // lacks the field, and "Построение джойна: поле <field> слоя <alias> не ссылается на другой
  // слой" when the field reaches no layer or nothing links the two.
  virtual ComPtr<IJoinQueryBuilder> BuildJoin(const std::string& mainAlias, const std::string& joinAlias) = 0;
  // The layer behind the field; empty when it reaches none.
  virtual ComPtr<ILayer> GetJoinedLayer() = 0;
};

// The joins of one restriction.
struct IJoinQueryManager : virtual IObject {
  MV_INTERFACE("{65710066-2F53-4FAF-A031-CCF58288DD50}", IObject);
  // Rewrites every dotted field operand of `restriction` to its joined column and appends the
  // join of each prefix not joined yet, followed by "\r\n", to `joinText`; with `values` the
  // joins' values are bound and appended to it. Operands without a "." stay as they are.
  // Raises the errors of BuildJoin, the field-description error of FindByName for a missing
  // last field, and "Построение джойна: путь <path> длиннее <n> шагов" for an overlong path.
  virtual void BuildJoins(ILayer* mainLayer, IDocCondition* restriction, std::string& joinText,
                          std::vector<Variant>* values) = 0;
};

class TJoinQueryBuilder : public ComImplements<TBaseObject, IJoinQueryBuilder> {
 public:
  // Raises EIllegalArgumentException for a table name that is no SQL name.
  TJoinQueryBuilder(std::string table, std::string joinAlias, ComPtr<IDocCondition> condition);
  std::string GetText(std::vector<Variant>* values) override;

 private:
  std::string table_;
  std::string joinAlias_;
  ComPtr<IDocCondition> condition_;
};

class TJoinQueryBuilderOnLayer : public ComImplements<TBaseObject, IJoinQueryBuilderOnLayer> {
 public:
  // Finds the field in the main layer's description (FindByName) and the layer behind it.
  TJoinQueryBuilderOnLayer(ComPtr<ILayer> mainLayer, std::string fieldName);
  ComPtr<IJoinQueryBuilder> BuildJoin(const std::string& mainAlias, const std::string& joinAlias) override;
  ComPtr<ILayer> GetJoinedLayer() override { return joinedLayer_; }
  const std::string& JoinAlias() const { return joinAlias_; }

 private:
  ComPtr<IDocCondition> LinkCondition();
  ComPtr<IDocCondition> DetailLinkCondition();
  ComPtr<IDocCondition> HandbookLinkCondition();
  ComPtr<IDocCondition> LayerCondition();
  ComPtr<IDocCondition> VersionCondition();
  // An equality of the main layer's field (alias M) with the joined layer's field (alias J).
  ComPtr<IDocCondition> ColumnsEqual(const std::string& mainField, const std::string& joinedField);
  ComPtr<IConditionOperandField> Column(ILayer& layer, const std::string& alias, const std::string& field);
  std::string MainAlias();

  ComPtr<ILayer> mainLayer_;
  std::string fieldName_;
  ComPtr<ILayer> joinedLayer_;
  std::string mainAlias_;
  std::string joinAlias_;
  bool detailField_ = false;
  ComPtr<IUnknown> handbook_;  // ILayerHandbookObject of a handbook field
};

class TJoinQueryManager : public ComImplements<TBaseObject, IJoinQueryManager> {
 public:
  // The longest path a restriction may name (steps through other layers).
  static constexpr size_t kMaxPathSteps = 32;

  void BuildJoins(ILayer* mainLayer, IDocCondition* restriction, std::string& joinText,
                  std::vector<Variant>* values) override;

 private:
  void ResolveOperand(ILayer* mainLayer, IConditionOperandField& operand, std::string& joinText,
                      std::vector<Variant>* values);
  // The builder of the prefix, made and joined on first use.
  TJoinQueryBuilderOnLayer& BuilderFor(ILayer* layer, const std::string& prefix, const std::string& head,
                                       const std::string& mainAlias, std::string& joinText,
                                       std::vector<Variant>* values);
  // The prefix's alias; another prefix with the same hash text gets a numbered one.
  std::string UniqueAlias(const std::string& prefix);

  // Builders by path prefix (names compared without regard to case).
  std::unordered_map<std::string, ComPtr<TJoinQueryBuilderOnLayer>, TextHashNoCase, TextEqualNoCase> builders_;
  std::unordered_set<std::string> aliases_;
};

// "ld" and the hash text of a path prefix ("-" written "_").
std::string JoinAliasOf(const std::string& prefix);

}  // namespace mv

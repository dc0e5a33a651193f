/*
 * Gives typed access to the three system layers that describe summary forms: the forms, their
 * sources and the primary forms behind the sources. RegisterSummaryLayerDefs ties a list class to
 * each layer, after which the Find functions reach the rows through the system entity manager and
 * return them as definition interfaces. A row reads its attributes by column name, fetches its
 * child rows by leading key fields and parses mapping texts into maps on first use. Registration
 * has to come before the lookups, and the field order of the list keys has to match the order in
 * which keys are passed.
 */
#include "registers/uSummaryLayerDefs.h"

#include "engine/components/uDefinitionList.h"
#include "engine/fields/uCommonUtils.h"
#include "engine/manager/uEntityListFactory.h"
#include "engine/manager/uLayersManagerItf.h"
#include "platform/belmaro/uCollections.h"
#include "platform/belmaro/uObjectFactory.h"
#include "platform/belmaro/uText.h"

namespace mv {

ESummaryDefinition::ESummaryDefinition(const std::string& form, const std::string& text)
    : EBaseException("TSummaryTableSourceDef",
                     "Ошибка в описании сводной формы \"" + form + "\": незакрытая кавычка в тексте \"" + text + "\"",
                     "GetKeyMap") {}

// A key that is missing and a key mapped to empty text both give "", so a caller who must tell
// them apart has to ask the map itself.
std::string MapValue(IStringKeyMap& map, const std::string& key) {
  auto value = QueryAs<IValueBox>(map.Get(key).Get());
  return value ? value->Value().AsString() : std::string();
}

namespace {

// A quote opened and never closed would make the splitter swallow the rest of the text.
bool HasUnclosedQuote(const std::string& text) {
  // Holds the quote character that is open, or 0 outside quotes. The other kind of quote is plain
  // text inside: "it's" in double quotes is closed, while a='b is not.
  char quote = 0;
  for (char c : text) {
    if (quote) {
      if (c == quote) quote = 0;
    } else if (c == '\'' || c == '"') {
      quote = c;
    }
  }
  return quote != 0;
}

// The quotes are checked before splitting, so a broken text raises an error naming the form
// instead of giving a shortened map.
std::vector<std::string> SplitMapping(const std::string& form, const std::string& text) {
  if (HasUnclosedQuote(text)) throw ESummaryDefinition(form, text);
  return SplitQuotedList(text, ',');
}

void PutText(IStringKeyMap& map, const std::string& key, const std::string& value) {
  map.Put(key, MakeCom<TStringValue>(value));
}

// "a=b" maps a to b; a bare item maps to itself when `bareToItself`, else to "".
ComPtr<IStringKeyMap> ParsePairs(const std::vector<std::string>& items, bool bareToItself) {
  auto map = MakeCom<TStringKeyMap>();
  for (const std::string& item : items) {
    // Splits at the first equals sign: "a=b=c" maps a to "b=c", and "a=" maps a to "". Names are
    // taken as they stand, without trimming here.
    const size_t eq = item.find('=');
    if (eq == std::string::npos)
      PutText(*map, item, bareToItself ? item : std::string());
    else
      PutText(*map, item.substr(0, eq), item.substr(eq + 1));
  }
  return map;
}

// Asks the manager again on each call and keeps no pointer, so a caller works with the list the
// entity manager holds at that moment.
ComPtr<ILayerEntityList> SystemList(const char* layerName) {
  auto manager = CreateObjectAs<ILayersManager>("TLayersManager");
  if (!manager) throw EClassNotSupported("TLayersManager");
  return manager->GetSystemEntityManager()->GetEntityList(layerName);
}

template <class I>
ComPtr<I> FindByKeys(const char* layerName, const std::vector<Variant>& keys) {
  // The keys must follow the field order of the list's key. No match gives nil, not an error, and
  // callers such as the controllers test for it.
  ComPtr<IUnknown> found;
  if (!SystemList(layerName)->FindByKey(keys, I::IID, found)) return {};
  return QueryAs<I>(found.Get());
}

class TSummaryRow : public ComImplements<TMetadataRow> {
 public:
  using ComImplements::ComImplements;

 protected:
  void SetText(const char* column, const std::string& value) { Set_AttributeValue(column, Variant(value)); }
  void SetFlag(const char* column, bool value) { Set_AttributeValue(column, Variant(value ? 1 : 0)); }
  // Any value but 0 counts as set, including negative ones.
  bool Flag(const char* column) { return Integer(column) != 0; }
  // The rows of `layerName` whose leading index fields hold `keys`, rebuilt when none is kept or
  // that layer's list changed.
  ComPtr<IList> RangeOf(ComPtr<IList>& cache, const char* layerName, const std::vector<Variant>& keys) {
    // The kept list is reused until the child layer reports a change, so a caller should fetch it
    // anew through the getter rather than hold it across edits of the definitions.
    if (!cache || IsChildListChanged(layerName)) cache = SystemList(layerName)->GetByRange(keys);
    return cache;
  }
};

class TSummaryTableInfoDef : public ComImplements<TSummaryRow, ISummaryTableInfoDef> {
 public:
  TSummaryTableInfoDef(TLayerEntityList& list, RecBuf buffer) : ComImplements(list, buffer) {}
  std::string GetLayerAlias() override { return Text("АлиасСлоя"); }
  void SetLayerAlias(const std::string& value) override { SetText("АлиасСлоя", value); }
  std::string GetSourceNameField() override { return Text("ИмяПоляСОбозначениемИсточника"); }
  void SetSourceNameField(const std::string& value) override { SetText("ИмяПоляСОбозначениемИсточника", value); }
  // Passes the first of the two key fields of the sources list and so gets all sources of this
  // form.
  ComPtr<IList> GetSources() override { return RangeOf(sources_, kSummarySourcesLayer, {Variant(GetLayerAlias())}); }
  bool GetSoftControl() override { return Flag("МягкаяПроверка"); }
  void SetSoftControl(bool value) override { SetFlag("МягкаяПроверка", value); }

 private:
  ComPtr<IList> sources_;
};

class TSummaryTableSourceDef : public ComImplements<TSummaryRow, ISummaryTableSourceDef> {
 public:
  TSummaryTableSourceDef(TLayerEntityList& list, RecBuf buffer) : ComImplements(list, buffer) {}
  std::string GetLayerAlias() override { return Text("АлиасСлоя"); }
  void SetLayerAlias(const std::string& value) override { SetText("АлиасСлоя", value); }
  std::string GetSourceAlias() override { return Text("АлиасИсточника"); }
  void SetSourceAlias(const std::string& value) override { SetText("АлиасИсточника", value); }
  std::string GetSourceDesignation() override { return Text("ОбозначениеИсточника"); }
  void SetSourceDesignation(const std::string& value) override { SetText("ОбозначениеИсточника", value); }
  std::string GetKeyMapping() override { return Text("МаппингКлючей"); }
  void SetKeyMapping(const std::string& value) override {
    SetText("МаппингКлючей", value);
    // The parsed map belongs to the old text; without the reset GetKeyMap would go on returning
    // it.
    keyMap_.Reset();
  }
  std::string GetSumMapping() override { return Text("МаппингСумм"); }
  void SetSumMapping(const std::string& value) override {
    SetText("МаппингСумм", value);
    sumMap_.Reset();
  }
  // Tests for a value above 0, unlike Flag: -1 is not a computed source here, whereas a flag
  // column holding -1 would count as set.
  bool IsComputedSource() override { return Integer("ЭтоВычислимыйИсточник") > 0; }
  void SetComputedSource(int32_t value) override { Set_AttributeValue("ЭтоВычислимыйИсточник", Variant(value)); }
  std::string GetFilter() override { return Text("Фильтр"); }
  void SetFilter(const std::string& value) override { SetText("Фильтр", value); }
  std::string GetContextMapping() override { return Text("МаппингКонтекста"); }
  void SetContextMapping(const std::string& value) override { SetText("МаппингКонтекста", value); }
  bool IsExternalForm() override { return Flag("ВнешняяФорма"); }
  void SetExternalForm(bool value) override { SetFlag("ВнешняяФорма", value); }
  ComPtr<IList> GetPrimaryForms() override {
    // The first two of the three key fields select the primary forms of this source within this
    // summary form.
    return RangeOf(primaryForms_, kSummaryPrimaryFormsLayer, {Variant(GetLayerAlias()), Variant(GetSourceAlias())});
  }
  ComPtr<IStringKeyMap> GetKeyMap() override {
    // Parsed on first request and then shared: callers receive the same map object, so a change
    // one of them makes is seen by the others. If the text has an unclosed quote the call throws
    // and nothing is kept, so the next call parses again.
    if (!keyMap_) keyMap_ = ParsePairs(SplitMapping(GetLayerAlias(), GetKeyMapping()), true);
    return keyMap_;
  }
  ComPtr<IStringKeyMap> GetSumMap() override {
    // A bare item maps to "" here but to itself in GetKeyMap. With the text "A,B=C", the sum map
    // holds A as "" and B as "C", while the key map would hold A as "A" and B as "C".
    if (!sumMap_) sumMap_ = ParsePairs(SplitMapping(GetLayerAlias(), GetSumMapping()), false);
    return sumMap_;
  }
  std::string GetParamMapping() override {
    // This column is not among those TSummaryTableSourceDefList names, so its presence is tested
    // first; a layer without it gives an empty mapping.
    return HasAttribute("МаппингПараметров") ? Trim(Text("МаппингПараметров")) : std::string();
  }

 private:
  ComPtr<IList> primaryForms_;
  ComPtr<IStringKeyMap> keyMap_, sumMap_;
};

class TSummaryTableDataLayerDef : public ComImplements<TSummaryRow, ISummaryTableDataLayerDef> {
 public:
  TSummaryTableDataLayerDef(TLayerEntityList& list, RecBuf buffer) : ComImplements(list, buffer) {}
  std::string GetSummaryAlias() override { return Text("АлиасСводнойФормы"); }
  void SetSummaryAlias(const std::string& value) override { SetText("АлиасСводнойФормы", value); }
  std::string GetSourceAlias() override { return Text("АлиасИсточника"); }
  void SetSourceAlias(const std::string& value) override { SetText("АлиасИсточника", value); }
  std::string GetPrimaryAlias() override { return Text("АлиасПервичнойФормы"); }
  void SetPrimaryAlias(const std::string& value) override { SetText("АлиасПервичнойФормы", value); }
  std::string GetKeyMapping() override { return Text("МаппингКлючей"); }
  // A changed mapping is parsed again, as the source's are.
  void SetKeyMapping(const std::string& value) override {
    SetText("МаппингКлючей", value);
    keyMap_.Reset();
  }
  bool IsExternalForm() override { return Flag("ВнешняяФорма"); }
  void SetExternalForm(bool value) override { SetFlag("ВнешняяФорма", value); }
  // Differs from the source's key map: the text is split by ReadCommaList, and a bare item maps to
  // "" instead of to itself. Readers of the map therefore have to treat "" as a key without a
  // partner name.
  ComPtr<IStringKeyMap> GetKeyMap() override {
    if (!keyMap_) {
      // The error names the summary form, not the primary one, as that is where the faulty mapping
      // is to be looked for.
      if (HasUnclosedQuote(GetKeyMapping())) throw ESummaryDefinition(GetSummaryAlias(), GetKeyMapping());
      keyMap_ = ParsePairs(ReadCommaList(GetKeyMapping()), false);
    }
    return keyMap_;
  }

 private:
  ComPtr<IStringKeyMap> keyMap_;
};

struct TSummaryTableInfoDefList : ComImplements<TDefinitionList<TSummaryTableInfoDef, TLayerEntityList>> {
  // The last argument names the key field, which FindSummaryDef relies on when it passes a single
  // alias.
  explicit TSummaryTableInfoDefList(ILayer& layer)
      : ComImplements(layer, {"АлиасСлоя", "ИмяПоляСОбозначениемИсточника", "МягкаяПроверка"}, "АлиасСлоя") {}
};

struct TSummaryTableSourceDefList : ComImplements<TDefinitionList<TSummaryTableSourceDef, TLayerEntityList>> {
  // The key begins with the form's alias and goes on with the source's. GetSources searches by the
  // first part and FindSummarySourceDef by both, so swapping them would break the two lookups.
  explicit TSummaryTableSourceDefList(ILayer& layer)
      : ComImplements(layer,
                      {"АлиасСлоя", "АлиасИсточника", "ОбозначениеИсточника", "МаппингКлючей", "МаппингСумм",
                       "ЭтоВычислимыйИсточник", "Фильтр", "МаппингКонтекста", "ВнешняяФорма"},
                      "АлиасСлоя;АлиасИсточника") {}
};

struct TSummaryTableDataLayerDefList : ComImplements<TDefinitionList<TSummaryTableDataLayerDef, TLayerEntityList>> {
  // The key runs from form to source to primary form. GetPrimaryForms depends on the first two
  // standing in front; FindPrimaryFormDef leaves out the middle one and so cannot use the leading
  // fields.
  explicit TSummaryTableDataLayerDefList(ILayer& layer)
      : ComImplements(layer, {"АлиасСводнойФормы", "АлиасИсточника", "АлиасПервичнойФормы", "МаппингКлючей", "ВнешняяФорма"},
                      "АлиасСводнойФормы;АлиасИсточника;АлиасПервичнойФормы") {}
};

// The first item of the list whose `column` equals `value` without regard to case.
ComPtr<IEntity> FirstWith(IList& list, const char* column, const std::string& value) {
  for (int32_t i = 0; i < list.Size(); ++i) {
    auto entity = QueryAs<IEntity>(list.Get(i).Get());
    // Items that do not offer IEntity are skipped. The scan is linear and needs no key on the
    // column, which suits a search by alias alone.
    if (entity && SameText(entity->Get_AttributeValue(column).AsString(), value)) return entity;
  }
  return {};
}

}  // namespace

ComPtr<ISummaryTableInfoDef> FindSummaryDef(const std::string& alias) {
  return FindByKeys<ISummaryTableInfoDef>(kSummaryFormsLayer, {Variant(alias)});
}

ComPtr<ISummaryTableSourceDef> FindSummarySourceDef(const std::string& summaryAlias, const std::string& sourceAlias) {
  return FindByKeys<ISummaryTableSourceDef>(kSummarySourcesLayer, {Variant(summaryAlias), Variant(sourceAlias)});
}

// Names its two key fields explicitly because they are the first and third of the list's key. The
// source is not part of the search, so a primary form used by two sources of one summary form
// yields just one of the definitions.
ComPtr<ISummaryTableDataLayerDef> FindPrimaryFormDef(const std::string& summaryAlias, const std::string& primaryAlias) {
  ComPtr<IUnknown> found;
  if (!SystemList(kSummaryPrimaryFormsLayer)
           ->FindByKeyFields("АлиасСводнойФормы;АлиасПервичнойФормы",
                             Variant::MakeArray({Variant(summaryAlias), Variant(primaryAlias)}),
                             ISummaryTableDataLayerDef::IID, found))
    return {};
  return QueryAs<ISummaryTableDataLayerDef>(found.Get());
}

// Looks among the sources first and turns to the primary forms only when nothing is found there,
// so a layer listed in both is answered by its source entry. If it feeds several summary forms,
// the first entry in list order decides. An unlinked layer gives "", which the controllers report
// to the user.
std::string FindSummaryAliasOf(const std::string& layerAlias) {
  // The summary alias stands in a differently named column in each of the two layers, so the two
  // branches cannot share one reading.
  if (auto source = FirstWith(*SystemList(kSummarySourcesLayer), "АлиасИсточника", layerAlias))
    return source->Get_AttributeValue("АлиасСлоя").AsString();
  if (auto primary = FirstWith(*SystemList(kSummaryPrimaryFormsLayer), "АлиасПервичнойФормы", layerAlias))
    return primary->Get_AttributeValue("АлиасСводнойФормы").AsString();
  return {};
}

// Each layer name is bound to the list class whose rows implement the interface the Find functions
// ask for; exchanging two of them would make those lookups fail.
void RegisterSummaryLayerDefs() {
  RegisterEntityListClass<TSummaryTableInfoDefList>(kSummaryFormsLayer);
  RegisterEntityListClass<TSummaryTableSourceDefList>(kSummarySourcesLayer);
  RegisterEntityListClass<TSummaryTableDataLayerDefList>(kSummaryPrimaryFormsLayer);
}

}  // namespace mv

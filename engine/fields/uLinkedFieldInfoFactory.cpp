/*
 * Creates linked-field handlers by name in two steps: a factory's own list maps the handler name
 * to a class name, and a table shared by all factories maps the class name to a creator. A new
 * factory starts with the calculating handlers, and further ones are added through
 * RegisterHandler. In both tables names ignore case and the first registration stays. The
 * remaining functions read entry tables for names and captions.
 */
#include "engine/fields/uLinkedFieldInfoFactory.h"

#include <map>

#include "engine/fields/uCalcLinkedFieldInfos.h"
#include "engine/fields/uCommonUtils.h"
#include "engine/fields/uOrgClsLinkedFields.h"
#include "platform/belmaro/uText.h"

namespace mv {

namespace {

// Each call of the returned creator makes a new handler, so handlers share no links or flags.
template <class T>
LinkedFieldClassCreator Creator() {
  return [] { return ComPtr<TLinkedFieldInfo>(MakeCom<T>()); };
}

std::map<std::string, LinkedFieldClassCreator, TextLessNoCase>& KnownClasses() {
  // Being local to the function, the map is built on first use, so a registration made during
  // static initialization already finds it filled. The last three classes are known here but get
  // no handler name from the factory's constructor.
  static std::map<std::string, LinkedFieldClassCreator, TextLessNoCase> classes = {
      {"TSimpleCopyLinkedInfo", Creator<TSimpleCopyLinkedInfo>()},
      {"TSimpleNullCopyLinkedInfo", Creator<TSimpleNullCopyLinkedInfo>()},
      {"TSumFieldsLinkedInfo", Creator<TSumFieldsLinkedInfo>()},
      {"TActiveSumFieldsLinkedInfo", Creator<TActiveSumFieldsLinkedInfo>()},
      {"TSubFieldsLinkedInfo", Creator<TSubFieldsLinkedInfo>()},
      {"TActiveSubFieldsLinkedInfo", Creator<TActiveSubFieldsLinkedInfo>()},
      {"TMultiplyFieldsLinkedInfo", Creator<TMultiplyFieldsLinkedInfo>()},
      {"TPercentValueLinkedInfo", Creator<TPercentValueLinkedInfo>()},
      {"TPercentValueWithNullLinkedInfo", Creator<TPercentValueWithNullLinkedInfo>()},
      {"TQuarterMonthLinkedInfo", Creator<TQuarterMonthLinkedInfo>()},
      {"TExpressionListLinkedInfo", Creator<TExpressionListLinkedInfo>()},
      {"TOrgLinkedFieldInfo", Creator<TOrgLinkedFieldInfo>()},
      {"TClsLinkedFieldInfo", Creator<TClsLinkedFieldInfo>()},
      {"TKDLinkedFieldInfo", Creator<TKDLinkedFieldInfo>()},
  };
  return classes;
}

const std::vector<LinkedFieldHandlerEntry>& CalculatingHandlers() {
  static const std::vector<LinkedFieldHandlerEntry> handlers = {
      {"SimpleCopy", "", "TSimpleCopyLinkedInfo"},
      {"SimpleNullCopy", "", "TSimpleNullCopyLinkedInfo"},
      {"Sum", "", "TSumFieldsLinkedInfo"},
      {"ActiveSum", "", "TActiveSumFieldsLinkedInfo"},
      {"Sub", "", "TSubFieldsLinkedInfo"},
      {"ActiveSub", "", "TActiveSubFieldsLinkedInfo"},
      {"Multiply", "", "TMultiplyFieldsLinkedInfo"},
      {"PercentValue", "", "TPercentValueLinkedInfo"},
      {"PercentValueWithNull", "", "TPercentValueWithNullLinkedInfo"},
      {"QuarterMonth", "", "TQuarterMonthLinkedInfo"},
      {"Expression", "", "TExpressionListLinkedInfo"},
  };
  return handlers;
}

// The requested name and parameters are ignored, and each request yields a separate factory with
// its own handler list.
class TLinkedFieldInfoFactoryMaker : public ComImplements<TAbstractObjectFactory> {
 protected:
  ComPtr<IUnknown> DoCreateObject(const std::string&, IParamValues*) override {
    return ComPtr<ILinkedFieldHandlerFactory>(MakeCom<TLinkedFieldInfoFactory>());
  }
};

}  // namespace

void RegisterLinkedFieldClass(const std::string& className, LinkedFieldClassCreator creator) {
  // The emplace call leaves an existing entry alone, so a built-in class cannot be replaced under
  // its name.
  KnownClasses().emplace(className, std::move(creator));
}

TLinkedFieldInfoFactory::TLinkedFieldInfoFactory() { RegisterHandlers(CalculatingHandlers()); }

void TLinkedFieldInfoFactory::RegisterHandler(const std::string& name, const std::string& className) {
  for (const auto& text : texts_)
    if (SameText(ExtractPairName(text), name)) return;
  texts_.push_back(name + "=" + className);
}

void TLinkedFieldInfoFactory::RegisterHandlers(const std::vector<LinkedFieldHandlerEntry>& entries) {
  for (const auto& entry : entries) RegisterHandler(entry.name, entry.className);
}

ComPtr<IUnknown> TLinkedFieldInfoFactory::CreateHandler(const std::string& name) {
  for (const auto& text : texts_) {
    if (!SameText(ExtractPairName(text), name)) continue;
    // The class is looked up at creation, so it may be registered after the handler name. For
    // example, "sum" finds "Sum=TSumFieldsLinkedInfo" and then that class's creator.
    auto known = KnownClasses().find(ExtractPairValue(text, false));
    // Null means either an unknown handler name or a name whose class has no creator, so callers
    // must test the result.
    if (known == KnownClasses().end()) return nullptr;
    return ComPtr<ILinkedFieldHandler>(known->second());
  }
  return nullptr;
}

std::string HandlerInfosToCommaText(const std::vector<LinkedFieldHandlerEntry>& table, bool captions) {
  std::string text;
  for (const auto& row : table) text += (captions ? row.caption : row.name) + ",";
  // Each row adds a trailing comma and the last one is removed here; an empty table gives an empty
  // text.
  if (!text.empty()) text.pop_back();
  return text;
}

std::string GetHandlerCaption(const std::vector<LinkedFieldHandlerEntry>& table, const std::string& name) {
  std::string caption;
  // The search is case-sensitive, unlike CreateHandler, and runs to the end, so the last row of
  // that name decides. The first and last characters of the caption are cut off: "'Sum'" gives
  // "Sum", and a caption shorter than two characters gives an empty text.
  for (const auto& row : table)
    if (row.name == name)
      caption = row.caption.size() >= 2 ? row.caption.substr(1, row.caption.size() - 2) : std::string();
  return caption;
}

std::string GetHandlerNameByIndex(const std::vector<LinkedFieldHandlerEntry>& table, size_t index) {
  // An index past the end raises std::out_of_range.
  return table.at(index).name;
}

void RegisterLinkedFieldInfoFactory() {
  ObjectFactory()->RegisterClass(kLinkedFieldHandlerFactoryName, MakeCom<TLinkedFieldInfoFactoryMaker>());
}

}  // namespace mv

/*
 * Turns the XML description of one level of an interface into a configured data set, grid columns,
 * linked fields, expanded columns, lock rules and default values. LoadDescription clears the
 * former state, parses the text and has the sections read in a fixed order, because later sections
 * use the results of earlier ones. Enumerated columns are only noted during the load; CreateEnums
 * binds their lists afterwards, when the grid is known. Link fields and control columns are
 * likewise added after a load, since the next load discards them.
 */
#include "metaeditors/documents/uViewInfo.h"

#include <fmt/format.h>

#include <algorithm>

#include "engine/fields/uCommonUtils.h"
#include "metaeditors/documents/uDocLinkedFieldInfo.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uText.h"
#include "platform/zelmar5/uFieldClasses.h"

namespace mv::documents {

namespace {

constexpr const char* kSender = "TSingleViewInfo";
constexpr uint32_t kEditableOption = 1u << 0;
constexpr uint32_t kHiddenOption = 1u << 7;
// Edit styles are written here as bits of editStyle, whereas the pick-list styles are ordinals
// that go through IncludeOrdinal.
constexpr uint32_t kCheckBoxEditStyle = 1u << 0;
constexpr uint32_t kImageEditStyle = 1u << 3;
constexpr int32_t kTealColour = 0x808000;  // Windows colour value: blue 128, green 128, red 0
constexpr int32_t kButtonFaceColour = static_cast<int32_t>(0x8000000F);
constexpr int32_t kPeriodKinds = kPeriodYear | kPeriodQuarters | kPeriodMonths;

// Looks at direct children only, with the exact name. The first match wins, so a repeated section
// is ignored; an empty node, which tests as false, means there is none.
TXmlNode ChildByName(const TXmlNode& parent, std::string_view name) {
  for (TXmlNode child = parent.FirstChild(); child; child = child.NextSibling())
    if (child.IsElement() && child.Name() == name) return child;
  return {};
}

// Keeps the order of the document, which becomes the order of the fields, columns and lock rules.
std::vector<TXmlNode> ChildrenByName(const TXmlNode& parent, std::string_view name) {
  std::vector<TXmlNode> found;
  for (TXmlNode child = parent.FirstChild(); child; child = child.NextSibling())
    if (child.IsElement() && child.Name() == name) found.push_back(child);
  return found;
}

// Walks the enumeration from Integer to Variant and compares names without regard to case, so it
// relies on the values being consecutive and on these two staying the first and the last.
FieldType FieldTypeByName(const std::string& name) {
  for (int type = static_cast<int>(FieldType::Integer); type <= static_cast<int>(FieldType::Variant); ++type)
    if (SameText(name, FieldTypeName(static_cast<FieldType>(type)))) return static_cast<FieldType>(type);
  throw EBaseException(kSender, "Неизвестный тип поля \"" + name + "\"", "LoadFromXml");
}

// A classifier code field: an integer that knows its classifier.
TField& ClassifierField(TStaticSet& data, const std::string& name, const std::string& clsName) {
  auto field = std::make_unique<TNamedClsField>(name);
  field->SetClsName(clsName);
  // The data set takes over ownership of the field; the reference stays usable as long as the data
  // set keeps it.
  return data.AttachField(std::move(field));
}

std::vector<std::string> CommaItems(std::string_view text) { return ReadCommaList(text); }

}  // namespace

// The default stands in for a missing attribute only; one that is present but empty gives an empty
// text.
std::string XmlText(const TXmlNode& element, std::string_view name, std::string defaultValue) {
  std::optional<std::string> value = element.Attribute(name);
  return value ? *value : std::move(defaultValue);
}

// The default also replaces text that is no number and numbers outside 32 bits, such as
// 3000000000, so a malformed attribute raises no error here.
int32_t XmlInteger(const TXmlNode& element, std::string_view name, int32_t defaultValue) {
  std::optional<std::string> value = element.Attribute(name);
  int64_t number = 0;
  if (!value || !TryStrToInt(*value, number) || number < INT32_MIN || number > INT32_MAX) return defaultValue;
  return static_cast<int32_t>(number);
}

// A present attribute other than "True" is false even when the default is true: Visible="1" hides
// the field.
bool XmlBoolean(const TXmlNode& element, std::string_view name, bool defaultValue) {
  std::optional<std::string> value = element.Attribute(name);
  return value ? SameText(*value, "True") : defaultValue;
}

// Only the presence is checked; an empty value passes.
std::string XmlRequired(const TXmlNode& element, std::string_view name) {
  std::optional<std::string> value = element.Attribute(name);
  if (!value)
    throw EBaseException(kSender, fmt::format("Отсутствует обязательный атрибут {} элемента {}", name, element.Name()),
                         "LoadFromXml");
  return *value;
}

// The words are searched for anywhere in the text, so any separator will do:
// "loIsActive,loNotSetZero" sets two bits. Case matters, and unknown words are ignored. A new
// option whose word contains one of these would set that bit as well.
int32_t LinkOptionBits(std::string_view options) {
  static const std::pair<const char*, int32_t> kOptions[] = {
      {"loIsActive", DocLinkFlags::IsActive},         {"loChangeOnlyNull", DocLinkFlags::ChangeOnlyNull},
      {"loNotSetZero", DocLinkFlags::NotSetZero},     {"loShowDifference", DocLinkFlags::ShowDifference},
      {"loShowHandbook", DocLinkFlags::ShowHandbook}, {"loClearReadOnly", DocLinkFlags::ClearReadOnly}};
  int32_t bits = 0;
  for (const auto& [word, bit] : kOptions)
    if (options.find(word) != std::string_view::npos) bits |= bit;
  return bits;
}

// The column set is created at once, so that columns_ can be used before the first load.
TSingleViewInfo::TSingleViewInfo(IUnknown* project, TStaticSet& dataSet, std::string gridName)
    : project_(project), dataSet_(dataSet), gridName_(std::move(gridName)), columns_(std::make_unique<TDocColumnSet>()) {}

TSingleViewInfo::~TSingleViewInfo() = default;

// Runs at the start of every load, so that nothing of the former description shows through. It
// also empties the master and detail fields, so SetLinkFields has to be called after
// LoadDescription.
void TSingleViewInfo::Clear() {
  dataSet_.Close();
  dataSet_.SetIndexFieldNames("");
  dataSet_.ClearFields();
  dataSet_.SetSQL("");
  dataSet_.ClearParams();
  // The pick lists hold columns of the set: they go first.
  pickLists_.clear();
  expanded_.Clear();
  columns_ = std::make_unique<TDocColumnSet>();
  totalFieldNames_.clear();
  linkedFields_.clear();
  linkedFieldMap_.clear();
  enumColumns_.clear();
  enumStyles_.clear();
  locks_.reset();
  hasLocks_ = false;
  defaults_.clear();
  masterFields_.clear();
  detailFields_.clear();
  notPasteFields_.clear();
  mainTableAlias_.clear();
  plugins_.clear();
}

void TSingleViewInfo::LoadDescription(int32_t recordId, int32_t stateNumber, ComPtr<IQueryManager> queries,
                                      ILinkedFieldHandlerFactory* factory, int32_t level, std::string_view xml,
                                      const std::string& interfaceName) {
  Clear();
  recordId_ = recordId;
  interfaceName_ = interfaceName;
  // The level is stored before the sections are read, because the lock rules are created with it.
  level_ = level;
  stateNumber_ = stateNumber;
  try {
    TXmlDocument document = TXmlDocument::LoadFromText(xml, interfaceName, kViewDescriptionLimits);
    TXmlNode root = document.DocumentElement();
    if (!root) throw EBaseException(kSender, "Описание не содержит элементов", "LoadFromXml");
    LoadFromXml(root, factory, queries);
  } catch (const std::exception& e) {
    // Whatever fails while reading reaches the caller as one exception type that names the
    // interface and the level, with the original message at the end. What had been read by then
    // stays in the object until the next Clear.
    throw EBaseException(kSender,
                         fmt::format("Произошла ошибка загрузки интерфейса {} на уровне {}: {}", interfaceName, level,
                                     e.what()),
                         "LoadDescription");
  }
}

// DataSet and Grid are mandatory; the other sections may be missing.
void TSingleViewInfo::LoadFromXml(const TXmlNode& root, ILinkedFieldHandlerFactory* factory,
                                  const ComPtr<IQueryManager>& queries) {
  TXmlNode dataSet = ChildByName(root, "DataSet");
  if (!dataSet) throw EBaseException(kSender, "В описании нет элемента DataSet", "LoadFromXml");
  // The fields must exist before the grid is read: a column without a title takes the label of its
  // field.
  ReadDataSet(dataSet);
  TXmlNode grid = ChildByName(root, "Grid");
  if (!grid) throw EBaseException(kSender, "В описании нет элемента Grid", "LoadFromXml");
  ReadGrid(grid);
  if (TXmlNode totals = ChildByName(root, "CalcTotalFieldNames")) totalFieldNames_ = CommaItems(totals.Text());
  TXmlNode index = ChildByName(root, "IndexFieldNames");
  // Without the element the index is "ID"; an element that is present but empty gives an empty
  // index.
  dataSet_.SetIndexFieldNames(index ? Trim(index.Text()) : std::string("ID"));
  if (TXmlNode script = ChildByName(root, "SQLScript")) ReadSqlScript(script);
  // The plugins are kept as the text of their children, for the kinds that read them.
  if (TXmlNode plugins = ChildByName(root, "plugins")) plugins_ = plugins.Text();
  // Must come before the expanded columns, which look up the link kinds collected here.
  if (TXmlNode linked = ChildByName(root, "LinkedFields")) ReadLinkedFields(linked, factory, queries);
  if (TXmlNode expanded = ChildByName(root, "ExpandedColumns")) ReadExpandedColumns(expanded);
  if (TXmlNode locks = ChildByName(root, "Locks")) {
    ReadLocks(locks);
  } else {
    // A description without locks still gets a control object, so locks_ is set after every
    // complete load; hasLocks_ stays false and tells the two cases apart.
    locks_ = std::make_unique<TLocksControl>(dataSet_, false, levels_);
  }
  if (TXmlNode defaults = ChildByName(root, "DefaultValues")) ReadDefaultValues(defaults);
  if (TXmlNode enums = ChildByName(root, "EnumColumns")) ReadEnumColumns(enums);
  if (TXmlNode notPaste = ChildByName(root, "NotPasteFields")) notPasteFields_ = CommaItems(notPaste.Text());
}

void TSingleViewInfo::ReadDataSet(const TXmlNode& element) {
  for (const TXmlNode& described : ChildrenByName(element, "Field")) {
    const std::string name = XmlRequired(described, "Name");
    const FieldType type = FieldTypeByName(XmlText(described, "Type", "String"));
    // Strings default to 255 and other types to 0. Values outside the range are moved to its edge:
    // 40000 becomes 32765, -5 becomes 0.
    const int32_t size = std::clamp(XmlInteger(described, "Size", type == FieldType::String ? 255 : 0), 0, 32765);
    if (dataSet_.FindField(name))
      throw EBaseException(kSender, "Поле \"" + name + "\" описано дважды", "LoadFromXml");
    std::optional<std::string> clsName = described.Attribute("ClsName");
    // A classifier name outranks Calculated, and such a field ignores the type and size read
    // above, though an unknown type has already raised an error.
    TField& field = clsName ? ClassifierField(dataSet_, name, *clsName)
                    : XmlBoolean(described, "Calculated", false) ? dataSet_.AddCalcField(name, type, size)
                                                                 : dataSet_.AddField(name, type, size);
    field.SetDisplayLabel(XmlText(described, "DisplayLabel"));
    field.SetRequired(XmlBoolean(described, "Required", false));
    field.SetReadOnly(XmlBoolean(described, "ReadOnly", false));
    field.SetVisible(XmlBoolean(described, "Visible", true));
    field.SetDisplayFormat(XmlText(described, "DisplayFormat"));
    field.SetEditMask(XmlText(described, "EditMask"));
  }
}

void TSingleViewInfo::ReadGrid(const TXmlNode& element) {
  columns_ = std::make_unique<TDocColumnSet>();
  for (const TXmlNode& described : ChildrenByName(element, "Column")) {
    TDocColumn& column = columns_->Add();
    column.grid.fieldName = XmlRequired(described, "FieldName");
    // The grid's name is put in front, so the column names of grids with different names do not
    // clash.
    column.grid.name = gridName_ + XmlText(described, "Name", column.grid.fieldName);
    // A column may name a field the data set does not have; its own field name then serves as the
    // caption.
    const TField* field = dataSet_.FindField(column.grid.fieldName);
    column.grid.caption = XmlText(described, "Title", field ? field->DisplayLabel() : column.grid.fieldName);
    column.grid.width = std::clamp(XmlInteger(described, "Width", 100), 0, 4000);
    // The options are built up from 0, so only the description decides them, while the edit style
    // just gains a bit.
    column.grid.options = 0;
    if (XmlBoolean(described, "Editable", true)) column.grid.options |= kEditableOption;
    if (XmlBoolean(described, "Hidden", false)) column.grid.options |= kHiddenOption;
    if (XmlBoolean(described, "CheckBox", false)) column.grid.editStyle |= kCheckBoxEditStyle;
    column.copyFields = XmlText(described, "CopyFields");
    column.sortedFields = XmlText(described, "SortedFields");
  }
}

// The modifying statements come first and the select follows on a new line. Only the select meant
// for this level is taken, and the main table's alias is read from that same element. With neither
// part present the statement is set to an empty text.
void TSingleViewInfo::ReadSqlScript(const TXmlNode& element) {
  std::string script;
  if (TXmlNode modify = ChildByName(element, "Modify")) script += modify.Text();
  if (TXmlNode select = ChildByName(element, IsRoot() ? "SelectRoot" : "SelectDetail")) {
    if (!script.empty()) script += "\n";
    script += select.Text();
    mainTableAlias_ = XmlText(select, "MainTableAlias");
  }
  dataSet_.SetSQL(script);
}

void TSingleViewInfo::ReadLinkedFields(const TXmlNode& element, ILinkedFieldHandlerFactory* factory,
                                       const ComPtr<IQueryManager>& queries) {
  for (const TXmlNode& described : ChildrenByName(element, "LinkedField")) {
    const std::string type = XmlRequired(described, "Type");
    const std::string parentName = XmlRequired(described, "ParentName");
    // Without a factory the handler stays empty and the load fails just as it does for an unknown
    // type.
    ComPtr<IUnknown> made = factory ? factory->CreateHandler(type) : ComPtr<IUnknown>();
    ComPtr<ILinkedFieldHandler> handler = QueryAs<ILinkedFieldHandler>(made.Get());
    if (!handler)
      throw EBaseException(kSender, "uHierarhyClasses:TSingleViewInfo.LoadFromXml: не могу создать Linked поле с типом " + type,
                           "LoadFromXml");
    // A handler that supports it gets the project and the query manager before its names and
    // links.
    if (auto extended = QueryAs<ILinkedFieldHandlerEx>(handler.Get())) {
      extended->SetContext(project_);
      extended->SetQueryManager(queries);
    }
    handler->SetMainFieldName(parentName);
    for (const TXmlNode& link : ChildrenByName(described, "Link")) {
      const std::string kind = XmlRequired(link, "Kind");
      const std::string name = XmlRequired(link, "Name");
      handler->AddLink(kind, LinkOptionBits(XmlText(link, "Options")), name);
    }
    // Kinds derived from TDocLinkedFieldInfo read further settings from the element and work out
    // their link kinds with the data set; any other handler only gives its links as text.
    auto* documentKind = dynamic_cast<TDocLinkedFieldInfo*>(handler.Get());
    if (documentKind) documentKind->ReadXmlElement(described);
    std::string kinds = documentKind ? documentKind->GetLinkKinds(dataSet_) : handler->GetLinksText();
    // The kinds arrive one to a line but are later read as a comma list: "A", line break, "B"
    // becomes "A,B".
    std::replace(kinds.begin(), kinds.end(), '\n', ',');
    // When two linked fields share a parent, the map keeps the kinds of the last one, while the
    // list below keeps both handlers.
    linkedFieldMap_[parentName] = kinds;
    linkedFields_.emplace_back(parentName, handler);
  }
}

void TSingleViewInfo::ReadExpandedColumns(const TXmlNode& element) {
  for (const TXmlNode& described : ChildrenByName(element, "ExpandedColumn")) {
    auto column = std::make_unique<TExpandedColumnInfo>();
    column->name = XmlText(described, "Name");
    column->displayLabel = XmlText(described, "DisplayLabel");
    column->valueFormat = XmlText(described, "ValueFormat");
    column->hintFormat = XmlText(described, "HintFormat");
    column->inheritColumn = XmlText(described, "InheritColumn");
    column->width = XmlInteger(described, "Width", 100);
    column->editInheritColumn = XmlBoolean(described, "EditInheritColumn", false);
    column->sortedFields = XmlText(described, "SortedFields");
    column->extCopyFields = XmlText(described, "ExtCopyFields");
    column->clsField = XmlBoolean(described, "ClsField", false);
    column->handBookField = XmlBoolean(described, "HandBookField", false);
    column->expandedDefault = XmlBoolean(described, "ExpandedDefault", false);
    column->needHideAndSortColumns = XmlBoolean(described, "NeedHideAndSortColumns", false);
    column->fieldSize = XmlInteger(described, "FieldSize", -1);
    std::string inheritText;
    // The parent is compared without regard to case, so the map cannot simply be searched by key.
    for (const auto& [parentName, kinds] : linkedFieldMap_)
      if (SameText(parentName, column->inheritColumn)) inheritText = kinds;
    column->inheritFields = CommaItems(inheritText);
    const std::string inheritUpper = UpperCase(inheritText);
    for (const TXmlNode& sub : ChildrenByName(described, "Column")) {
      const std::string name = sub.Text();
      // Sub-columns are filtered only when the description asks for it and the inherited column
      // has link kinds; otherwise all are kept. The test looks for the name anywhere in the joined
      // text, so "Name" also passes when only "OrgName" is listed.
      if (column->needHideAndSortColumns && !column->inheritFields.empty() &&
          inheritUpper.find(UpperCase(name)) == std::string::npos)
        continue;
      column->subColumns.push_back(name);
    }
    expanded_.Add(std::move(column));
  }
}

void TSingleViewInfo::ReadLocks(const TXmlNode& element) {
  // The control must exist before the rules are added to it. Caching is on unless the description
  // turns it off.
  locks_ = std::make_unique<TLocksControl>(dataSet_, XmlBoolean(element, "UseCache", true), levels_);
  hasLocks_ = true;
  for (const TXmlNode& described : ChildrenByName(element, "Lock")) {
    // Whether the attribute is there is passed on separately from its text, so a rule with
    // CauseValue="" stays distinct from a rule without a cause value.
    std::optional<std::string> causeValue = described.Attribute("CauseValue");
    auto rule = std::make_unique<TLockInfo>(
        level_, XmlRequired(described, "CauseField"), causeValue.value_or(""), causeValue.has_value(),
        XmlBoolean(described, "LockAllFields", true), XmlBoolean(described, "LockDelete", false),
        XmlBoolean(described, "LockInsert", false), XmlBoolean(described, "LockDetails", false),
        XmlBoolean(described, "LockDetailsInsert", false), XmlBoolean(described, "LockDetailsDelete", false));
    for (const TXmlNode& except : ChildrenByName(described, "ExceptField")) rule->AddExceptField(Trim(except.Text()));
    locks_->AddRule(std::move(rule));
  }
}

void TSingleViewInfo::ReadDefaultValues(const TXmlNode& element) {
  // The element is spelled "DefaulValue" in every stored description.
  for (const TXmlNode& described : ChildrenByName(element, "DefaulValue")) {
    // A missing type means Post. An entry with any type other than Init or Post is skipped without
    // an error.
    const std::string type = XmlText(described, "Type", "Post");
    TDefaultValue value;
    if (SameText(type, "Init")) {
      value.defType = kDefaultOnInit;
    } else if (SameText(type, "Post")) {
      value.defType = kDefaultOnPost;
    } else {
      continue;
    }
    value.fieldName = XmlText(described, "FieldName");
    value.value = XmlText(described, "Value");
    value.source = XmlText(described, "Source");
    defaults_.push_back(std::move(value));
  }
  // Groups the entries by type and orders them by field name within it. The sort is stable, so
  // several defaults for one field keep the order of the description.
  std::stable_sort(defaults_.begin(), defaults_.end(), [](const TDefaultValue& a, const TDefaultValue& b) {
    if (a.defType != b.defType) return a.defType < b.defType;
    return CompareText(a.fieldName, b.fieldName) < 0;
  });
}

// Only records the names; no enumeration is read until CreateEnums. An empty style is not stored
// and so counts as a plain list.
void TSingleViewInfo::ReadEnumColumns(const TXmlNode& element) {
  for (const TXmlNode& described : ChildrenByName(element, "EnumColumn")) {
    const std::string columnName = XmlText(described, "ColName");
    enumColumns_.emplace_back(columnName, XmlText(described, "EnumName"));
    const std::string style = XmlText(described, "Style");
    if (!style.empty()) enumStyles_[columnName] = style;
  }
}

// The two lists are matched by position, as in "ID,KIND" with "DOC_ID,KIND", so their lengths must
// agree. The members are replaced only after that check; on an error the former links stay.
void TSingleViewInfo::SetLinkFields(std::string_view masterFields, std::string_view detailFields) {
  std::vector<std::string> master = CommaItems(masterFields);
  std::vector<std::string> detail = CommaItems(detailFields);
  if (master.size() != detail.size())
    throw EBaseException(kSender,
                         "Ошибка в настройках интерфейса: не совпадает количество полей связи в заголовке и детализации.",
                         "SetLinkFields");
  masterFields_ = std::move(master);
  detailFields_ = std::move(detail);
}

void TSingleViewInfo::ExchangeColums(int32_t a, int32_t b) {
  const int32_t count = columns_->Count();
  if (a < 0 || b < 0 || a >= count || b >= count)
    throw EBaseException(kSender, "TSingleViewInfo.ExchangeColums : превышен индекс колонки", "ExchangeColums");
  if (a == b) return;
  // The moves below need the smaller index first.
  if (a > b) std::swap(a, b);
  columns_->Move(columns_->Items(a), b);
  // The first move shifts the columns in between one place to the left, so the former column b now
  // stands at b - 1. With A B C D and indexes 0 and 2, the first move gives B C A D and the second
  // C B A D.
  columns_->Move(columns_->Items(b - 1), a);
}

// Each of the two fields is checked on its own, so a second call, or a description that already
// has one of them, produces no duplicates. Needs a loaded description, since loading rebuilds both
// the fields and the columns.
void TSingleViewInfo::AddControlResultColumns() {
  if (!dataSet_.FindField("ControlResult")) {
    TField& field = dataSet_.AddField("ControlResult", FieldType::Integer);
    field.SetVisible(false);
    TDocColumn& column = columns_->Add();
    column.grid.fieldName = "ControlResult";
    column.grid.name = gridName_ + "ControlResult";
    column.grid.options = 0;
    column.grid.editStyle = kImageEditStyle;
    column.grid.width = 20;
  }
  if (!dataSet_.FindField("ControlMessage")) {
    TField& field = dataSet_.AddField("ControlMessage", FieldType::String, 255);
    field.SetDisplayLabel("Результат бюджетного контроля");
    TDocColumn& column = columns_->Add();
    column.grid.fieldName = "ControlMessage";
    column.grid.name = gridName_ + "ControlMessage";
    column.grid.caption = field.DisplayLabel();
    column.grid.options = 0;
    column.grid.width = 80;
    column.grid.titleColor = kTealColour;
    column.grid.color = kButtonFaceColour;
  }
}

// Binds a list to each noted column that exists and names an enumeration. Columns that already
// have a list are skipped, so a repeated call adds only what is absent and does not rebind
// existing lists to another `secondGrid`.
void TSingleViewInfo::CreateEnums(TDocColumnSet* secondGrid) {
  for (const auto& [columnName, enumName] : enumColumns_) {
    TDocColumn* column = columns_->FindField(columnName);
    if (!column || enumName.empty() || pickLists_.count(columnName)) continue;
    auto style = enumStyles_.find(columnName);
    const std::string styleName = style == enumStyles_.end() ? std::string() : style->second;
    // The query manager comes from the data set, not from the one given to LoadDescription, so it
    // must be set there before this call.
    const ComPtr<IQueryManager>& queries = dataSet_.QueryManager();
    std::unique_ptr<TPickListEnums> made;
    if (SameText(styleName, "CheckPickList")) {
      made = std::make_unique<TCheckPickListEnums>(queries, secondGrid, enumName, *column, dataSet_);
    } else if (SameText(styleName, "Period")) {
      // For this style the enumeration name holds the name of the year field; the period list
      // itself is fixed.
      made = std::make_unique<TPeriodEnums>(*column, secondGrid, dataSet_, kPeriodKinds, enumName);
    } else {
      // Any other style, also an unknown one, gives a plain list.
      made = std::make_unique<TPickListEnums>(queries, secondGrid, enumName, *column, dataSet_);
    }
    pickLists_.emplace(columnName, std::move(made));
  }
}

void TCaptionViewInfo::LoadFromXml(const TXmlNode& root, ILinkedFieldHandlerFactory* factory,
                                   const ComPtr<IQueryManager>& queries) {
  // These three belong to this class and the base's Clear does not reach them, so they are emptied
  // here. That happens before the base reads, so a failed load leaves no values of the former
  // description.
  numberField_.clear();
  facialAccField_.clear();
  lockDateField_.clear();
  TSingleViewInfo::LoadFromXml(root, factory, queries);
  if (TXmlNode number = ChildByName(root, "NumberField")) numberField_ = Trim(number.Text());
  if (TXmlNode facial = ChildByName(root, "FacialAccField")) facialAccField_ = Trim(facial.Text());
  if (TXmlNode lockDate = ChildByName(root, "LockDateField")) lockDateField_ = Trim(lockDate.Text());
}

TDetailViewInfo::TDetailViewInfo(int32_t detailIndex, IUnknown* project, TStaticSet& dataSet, std::string gridName)
    : TSingleViewInfo(project, dataSet, std::move(gridName)) {
  SetDetailIndex(detailIndex);
}

}  // namespace mv::documents

/*
 * Describes how a layer is calculated: a table of operations, one per row, together with the
 * source layers and a parameter mapping for each source. The table builds its own columns, opens
 * itself and numbers rows as they are posted. Source layers are stored under upper-cased names and
 * mappings are searched ignoring case, so one source can be spelled either way in both. Key lists
 * are merged into a source's mapping, which is read, changed as pairs and stored back as one
 * comma-separated text.
 */
#include "engine/fields/uLayerSolveInfo.h"

#include "engine/fields/uCommonUtils.h"
#include "engine/fields/uLayerFieldTypes.h"
#include "platform/belmaro/uText.h"

namespace mv {

namespace {
// Layer field type codes of the table's columns.
constexpr int32_t kIntegerType = 1;
constexpr int32_t kTextType = 3;

// A size of 0 leaves the field with its own default size. The column is made optional, so a row
// can be posted with it null.
void AddColumn(TStaticSet& set, const char* name, int32_t type, int size = 0) {
  TField& field = CreateLayerField(set, type, name);
  if (size > 0) field.SetSize(size);
  field.SetRequired(false);
}

std::string Text(const TStaticSet& set, const char* name) { return set.FieldByName(name).AsString(); }
}  // namespace

TLayerSolveOperations::TLayerSolveOperations() {
  AddColumn(*this, "OperationID", kIntegerType);
  AddColumn(*this, "OperationType", kIntegerType);
  AddColumn(*this, "FieldName", kTextType, 1024);
  AddColumn(*this, "SourceLayerName", kTextType, 255);
  AddColumn(*this, "SourceFieldName", kTextType, 1024);
  AddColumn(*this, "Keys", kTextType, 1024);
  AddColumn(*this, "InsertFlag", kIntegerType);
  AddColumn(*this, "Operand1", kTextType, 4512);
  AddColumn(*this, "Operand2", kTextType, 4512);
  AddColumn(*this, "Operand3", kTextType, 4512);
  AddColumn(*this, "FieldsMapping", kTextType, 16384);
  AddColumn(*this, "Position", kIntegerType);
  AddColumn(*this, "GroupLevel", kIntegerType);
  AddColumn(*this, "CheckZeroFieldName", kTextType, 255);
  Open();
}

int32_t TLayerSolveOperations::GetOperationType() const {
  return static_cast<int32_t>(FieldByName("OperationType").AsInteger());
}
bool TLayerSolveOperations::GetInsertFlag() const { return FieldByName("InsertFlag").AsInteger() != 0; }
std::string TLayerSolveOperations::GetFieldName() const { return Text(*this, "FieldName"); }
std::string TLayerSolveOperations::GetSourceLayerName() const { return Text(*this, "SourceLayerName"); }
std::string TLayerSolveOperations::GetSourceFieldName() const { return Text(*this, "SourceFieldName"); }
std::string TLayerSolveOperations::GetKeys() const { return Text(*this, "Keys"); }
std::string TLayerSolveOperations::GetOperand1() const { return Text(*this, "Operand1"); }
std::string TLayerSolveOperations::GetOperand2() const { return Text(*this, "Operand2"); }
std::string TLayerSolveOperations::GetFieldsMapping() const { return Text(*this, "FieldsMapping"); }

// A row a script appended gets its number too.
void TLayerSolveOperations::DoBeforePost() {
  // An ID that is already set is kept and uses up no number from the counter.
  TField& id = FieldByName("OperationID");
  if (id.IsNull()) id.SetAsInteger(nextID_++);
}

int32_t GetOperationID(const TStaticSet& dataset) {
  return static_cast<int32_t>(dataset.FieldByName("OperationID").AsInteger());
}

// With holdLayer the object also keeps a counted reference in heldLayer_, so the layer lives at
// least as long as it does; otherwise heldLayer_ stays null.
TLayerSolveInfo::TLayerSolveInfo(ILayer* layer, bool holdLayer)
    : sources_(MakeCom<TInterfaceMap>()), layer_(layer), heldLayer_(holdLayer ? ComPtr<ILayer>(layer) : nullptr),
      operations_(std::make_unique<TLayerSolveOperations>()), fieldTemplate_(std::make_unique<TStaticSet>()) {}

TLayerSolveInfo::~TLayerSolveInfo() { sources_->Clear(); }

void TLayerSolveInfo::AddSourceLayer(ILayer* layer, const std::string& name) {
  // The first layer under a name wins; a later one is ignored.
  if (!FindSourceLayer(name)) sources_->Put(UpperCase(name), ComPtr<IUnknown>(layer));
}

ComPtr<ILayer> TLayerSolveInfo::FindSourceLayer(const std::string& name) {
  ComPtr<IUnknown> found = sources_->Get(UpperCase(name));
  return found ? found.As<ILayer>() : nullptr;
}

ComPtr<ILayer> TLayerSolveInfo::GetSourceLayerByIndex(int32_t index) { return sources_->Value(index).As<ILayer>(); }

// An unknown source gives an empty text, the same answer as a source whose mapping is empty.
std::string TLayerSolveInfo::GetParamMapping(const std::string& sourceName) const {
  for (const auto& [name, mapping] : paramMappings_)
    if (SameText(name, sourceName)) return mapping;
  return {};
}

void TLayerSolveInfo::SetParamMapping(const std::string& sourceName, const std::string& mapping) {
  for (auto& [name, value] : paramMappings_)
    if (SameText(name, sourceName)) {
      value = mapping;
      return;
    }
  paramMappings_.emplace_back(sourceName, mapping);
}

// An item X gives $Layer.X=$Layer.X; an item A=B whose B is a plain name gives $Layer.B=$Layer.A
// (the source's context value B takes the calculated layer's value A). A later pair with the same
// left side replaces an earlier one.
void TLayerSolveInfo::AddKeyParamMapping(const std::string& sourceName, const std::string& keys) {
  // Starts from the pairs already mapped, so repeated calls for one source add to its mapping
  // instead of discarding it.
  std::vector<std::pair<std::string, std::string>> pairs;
  for (const std::string& item : SplitQuotedList(GetParamMapping(sourceName), ','))
    pairs.emplace_back(ExtractPairName(item), ExtractPairValue(item, false));
  // Overwriting changes only the right side, so a pair keeps the place where its left side first
  // appeared.
  auto put = [&pairs](const std::string& left, const std::string& right) {
    for (auto& [name, value] : pairs)
      if (SameText(name, left)) {
        value = right;
        return;
      }
    pairs.emplace_back(left, right);
  };
  // For a source with no mapping yet, the keys "ID,Year=PlanYear" end as "$Layer.ID=$Layer.ID" and
  // "$Layer.PlanYear=$Layer.Year".
  for (const std::string& item : SplitQuotedList(keys, ',')) {
    const size_t eq = item.find('=');
    if (eq == std::string::npos) {
      const std::string name = Trim(item);
      if (!name.empty()) put("$Layer." + name, "$Layer." + name);
      continue;
    }
    const std::string target = Trim(std::string_view(item).substr(0, eq));
    const std::string source = Trim(std::string_view(item).substr(eq + 1));
    // A quoted literal or an expression with a bracket or plus sign is not a plain name that could
    // stand on the left side, so an item such as Kind='A' adds no pair.
    if (source.empty() || source[0] == '\'' || source[0] == '"' || source.find_first_of("(+") != std::string::npos)
      continue;
    // The sides swap here: the key's right-hand name becomes the left side of the pair.
    put("$Layer." + source, "$Layer." + target);
  }
  std::vector<std::string> items;
  for (const auto& [name, value] : pairs) items.push_back(name + "=" + value);
  SetParamMapping(sourceName, CommaText(items));
}

}  // namespace mv

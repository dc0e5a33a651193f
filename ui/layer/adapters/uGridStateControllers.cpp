/*
 * Saves, loads and resets a grid's column state in the registry, and gives a tool bar its
 * pictures. The three state controllers begin with OpenPlace, which checks the parameters and
 * works out the node, value and line that belong to the layer. One value can hold lines of several
 * owners, so saving and resetting read all its lines, change one and write the text back. An empty
 * root means that nothing can be stored or read, and each controller tests it before touching the
 * registry.
 */
#include "ui/layer/adapters/uGridStateControllers.h"

#include <algorithm>
#include <vector>

#include "engine/components/uProjectUtils.h"
#include "engine/fields/uCommonUtils.h"
#include "engine/layer/uLayerItf.h"
#include "engine/manager/uLayerDescriptionItf.h"
#include "platform/belmaro/uObjectFactory.h"
#include "platform/belmaro/uText.h"
#include "platform/orvanta/uController.h"
#include "platform/zelmar5/qt/uCoolGrid.h"
#include "platform/controls/uToolBar.h"
#include "ui/layer/adapters/uViewControllers.h"
#include "ui/layer/paint/uGridColumnsState.h"
#include "ui/layer/paint/uPictureLists.h"

namespace mv {

namespace {

constexpr int kDefaultColumnWidth = 65;
constexpr int kDocStateWidth = 110;

// Where one grid's state lives; `root` is empty when the registry steps are skipped.
struct TGridStatePlace {
  TCoolGrid* grid = nullptr;
  ComPtr<ILayer> layer;
  ComPtr<IRegistryNode> root;
  // `path` and `valueName` locate the string value; `key` picks this layer's line inside it.
  std::string path, valueName, key;
};

// Returns early without a layer, with only the grid filled in; the empty root then stops the
// registry steps. A missing registry also leaves the root empty, but the layer is set, so a reset
// can still restore the columns.
TGridStatePlace OpenPlace(const char* className, IParamValues* params) {
  CheckRequiredParams(className, params, {"Грид", "Слой", "ВеткаРеестра"});
  TGridStatePlace place;
  place.grid = ControlOfView<TCoolGrid>(params, "Грид", "TCoolGrid");
  place.layer = params->Get_Value("Слой").AsInterface<ILayer>();
  std::string branch = params->Get_AsString("ВеткаРеестра");
  // Joined without a separator: "A" and "B" give the node "AB", while "A" and "\B" give B below A.
  if (params->HasValue("ДополнительнаяВеткаРеестра")) branch += params->Get_AsString("ДополнительнаяВеткаРеестра");
  if (!place.layer) return place;
  auto registry = QueryAs<IRegistry>(GetProjectServer());
  place.root = registry ? registry->Root() : ComPtr<IRegistryNode>();
  std::string node = GetSystemRootBranch() + "\\Пользователи\\" + OperatingSystemLoginNode();
  if (!branch.empty()) node += "\\" + branch;
  std::tie(place.path, place.valueName) = SplitSettingsPath(node, place.layer->GetDescription()->Get_Alias());
  place.key = "@" + place.layer->GetOwnerPath();
  return place;
}

// Accepts both "\n" and "\r\n" and skips blank lines: "a=1\r\n\r\nb=2" gives two lines. A missing,
// null or empty value gives none.
std::vector<std::string> ReadLines(const ComPtr<IRegistryNode>& value) {
  std::vector<std::string> lines;
  const Variant text = value ? value->Value() : Variant::Null();
  if (text.IsNullOrEmpty()) return lines;
  for (std::string line : SplitText(text.AsString(), '\n')) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty()) lines.push_back(std::move(line));
  }
  return lines;
}

// Compares all the text before the first "=", so the key "@A" does not match a line that starts
// with "@AB=".
std::vector<std::string>::iterator LineOf(std::vector<std::string>& lines, const std::string& key) {
  return std::find_if(lines.begin(), lines.end(), [&](const std::string& line) { return line.substr(0, line.find('=')) == key; });
}

// Rewrites the layer's line (an empty state removes it); the lines of other owners stay.
void WriteLine(const TGridStatePlace& place, const std::string* state) {
  ComPtr<IRegistryNode> value = place.root->CreateNode(place.path)->CreateNode(place.valueName);
  value->SetValueType(rvtString);
  std::vector<std::string> lines = ReadLines(value);
  auto line = LineOf(lines, place.key);
  if (line != lines.end()) lines.erase(line);
  if (state) lines.insert(line, place.key + "=" + *state);
  // When the last line is removed, the value stays in the registry with an empty text, which
  // ReadLines takes as no lines.
  value->SetValue(Variant(JoinText(lines, "\r\n")));
}

void ResetColumn(TCoolGrid& grid, TCoolGridColumn& column, int position, int width) {
  grid.SetColumnFixed(column, false);
  // The description can have more visible fields than the grid has active columns, so the position
  // is capped: 5 among 4 columns becomes 3.
  grid.GetActiveColumns().Move(grid.GetActiveColumns().IndexOf(&column),
                               std::min(position, grid.GetActiveColumns().Count() - 1));
  ExcludeOrdinal(column.description.options, ColumnOption::Hidden);
  column.description.width = width;
  column.sortDirection = 0;
}

// The columns in the order and widths of the layer's fields description.
void ResetColumns(TCoolGrid& grid, ILayer& layer) {
  // Walks the fields in "FieldPosition" order by switching the index of the description's own data
  // for a while. That data belongs to the layer, so the old index is put back on the normal path
  // and on an exception alike.
  ComPtr<ILayerFieldsDescription> fields = layer.GetDescription()->Fields();
  TStaticSet& rows = fields->Data();
  const std::string index = rows.IndexFieldNames();
  // Lives until the function ends, so it is released after the old index is back.
  TPositionGuard position(rows);
  rows.SetIndexFieldNames("FieldPosition");
  try {
    grid.BeginLayout();
    int next = 0;
    for (fields->First(); !fields->Eof(); fields->Next()) {
      if (fields->IsHidden()) continue;
      // Counts each visible field, even one the grid has no column for. With fields A, B, C and no
      // column for B, A goes to 0 and C asks for 2, which ResetColumn caps to the last place.
      const int at = next++;
      if (TCoolGridColumn* column = grid.ColumnByFieldName(fields->Get_FieldName()))
        ResetColumn(grid, *column, at, fields->Get_Width() > 0 ? fields->Get_Width() : kDefaultColumnWidth);
    }
    // Comes after the loop so that no later move can push the column out of first place.
    if (TCoolGridColumn* docState = grid.ColumnByFieldName("DocStateRef")) ResetColumn(grid, *docState, 0, kDocStateWidth);
    grid.EndLayout();
  } catch (...) {
    grid.EndLayout();
    rows.SetIndexFieldNames(index);
    throw;
  }
  rows.SetIndexFieldNames(index);
  // Needed because ResetColumn cleared the sort directions.
  grid.ResortColumns();
}

}  // namespace

std::pair<std::string, std::string> SplitSettingsPath(const std::string& nodePath, const std::string& alias) {
  // With the node path "N", the alias "Docs.Orders.List" gives "N\Docs\Orders" and the value name
  // "List".
  const size_t last = alias.rfind('.');
  if (last == std::string::npos) return {nodePath, alias};
  std::string folder = alias.substr(0, last);
  std::replace(folder.begin(), folder.end(), '.', '\\');
  return {nodePath + "\\" + folder, alias.substr(last + 1)};
}

void TCoolGridSaveState::Execute(IParamValues* params) {
  std::string mapping;
  // The mapping is optional: without a context, or without the name in it, an empty mapping is
  // passed on.
  if (params->HasValue("Контекст"))
    if (auto context = params->Get_Value("Контекст").AsInterface<IParamValues>(); context && context->HasValue("МаппингКолонок"))
      mapping = context->Get_AsString("МаппингКолонок");
  const TGridStatePlace place = OpenPlace("TCoolGridSaveState", params);
  if (!place.root) return;
  const std::string state = GetGridColumnsState(place.grid, mapping);
  WriteLine(place, &state);
}

void TCoolGridLoadState::Execute(IParamValues* params) {
  const TGridStatePlace place = OpenPlace("TCoolGridLoadState", params);
  if (!place.root) return;
  // Uses FindNode where saving uses CreateNode, so loading adds no nodes. If the node, the value
  // or the line is absent, the grid keeps its present columns.
  ComPtr<IRegistryNode> node = place.root->FindNode(place.path);
  ComPtr<IRegistryNode> value = node ? node->FindNode(place.valueName) : ComPtr<IRegistryNode>();
  if (!value) return;
  std::vector<std::string> lines = ReadLines(value);
  auto line = LineOf(lines, place.key);
  // Cuts at the first "=" only, so further "=" signs in the state are kept.
  if (line != lines.end()) SetGridColumnsState(place.grid, line->substr(line->find('=') + 1));
}

void TCoolGridResetState::Execute(IParamValues* params) {
  const TGridStatePlace place = OpenPlace("TCoolGridResetState", params);
  // Storage and screen are reset independently: without a registry the columns still return to the
  // described order.
  if (place.root) WriteLine(place, nullptr);
  if (place.layer) ResetColumns(*place.grid, *place.layer);
}

void TLoadToolBarImagesController::Execute(IParamValues* params) {
  CheckRequiredParams("TLoadToolBarImagesController", params, {"ПутьВРеестре", "ПанельИнструментов"});
  TToolBar* bar = ControlOfView<TToolBar>(params, "ПанельИнструментов", "TToolBar");
  auto pictures = CreateObjectAs<IPictureResource>(std::string(kPictureListsCaption) + "." +
                                                   params->Get_AsString("ПутьВРеестре"));
  // If no picture resource comes back, the bar is given an empty list instead of being left as it
  // was.
  bar->SetImages(pictures ? pictures->Images() : ComPtr<IImageList>());
}

}  // namespace mv

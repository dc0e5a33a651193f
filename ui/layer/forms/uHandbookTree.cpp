/*
 * Shows the layer's records as a tree in the form's grid, working on a private copy. Build fills
 * the copy, lets a tree maker write the node words and then hands the copy to the grid; it must
 * run before the methods that use the copy or the maker. Marking changes nodes in the copy, after
 * which one backward walk derives what each node says about its descendants. Both walks rely on
 * index order putting a parent directly before its subtree. CarryMarksBack matches records by "ID"
 * and drops the synthesized nodes, so it belongs at the end, before the destructor gives the grid
 * its layer data back.
 */
#include "ui/layer/forms/uHandbookTree.h"

#include <bitset>
#include <unordered_map>

#include "engine/manager/uLayerDescriptionItf.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uText.h"
#include "platform/zelmar5/uSetScopes.h"
#include "ui/layer/forms/uLayerHandbookForm.h"

namespace mv {

namespace {

constexpr const char* kSender = "TfLayerHandbookForm";
constexpr const char* kNodeColumnName = "TreeNodeColumn";
constexpr int kMaxLevel = 255;

// The parts of a node word the marks read: the level (the first digit of a four-digit word,
// else 0), the state digit and whether the maker synthesized the node.
struct TTreeCode {
  int level = 0;
  int state = 0;
  bool fictive = false;
};

// The word is read by decimal digits. For 3215 the level is 3, the state is 2, and the tens digit
// 1 makes the node synthesized; the last digit is not used here. A null word counts as 0 and gives
// level 0, state 0 and not synthesized.
TTreeCode CodeOf(const TSector& node, RecBuf record) {
  const int64_t word = node.IsNull(record) ? 0 : node.AsInteger(record);
  const std::string text = std::to_string(word);
  TTreeCode code;
  code.level = text.size() == 4 ? text[0] - '0' : 0;
  code.state = text.size() >= 2 ? text[1] - '0' : 0;
  code.fictive = word / 10 % 10 == 1;
  return code;
}

// A mark is the sum of 0, 2 or 4 for the descendants and 1 for the node itself, so testing for odd
// reads the node's own mark alone. A null mark counts as 0.
int64_t MarkOf(const TSector& mark, RecBuf record) { return mark.IsNull(record) ? 0 : mark.AsInteger(record); }
bool IsOdd(int64_t value) { return value % 2 != 0; }

// Every record of the set in index order, hidden ones too.
std::vector<RecBuf> AllRecords(TStaticSet& set) {
  // The walks need whole subtrees, so filters and range are taken off while the list is collected.
  // The guard puts the view back on return, and callers go on with the record buffers.
  TViewGuard view(set);
  set.ResetView(ViewReset::Filter | ViewReset::FilterRecord | ViewReset::Range);
  return set.ViewRecords();
}

// Marks of a layer's data are reset without marking its records modified.
void ResetMarks(TStaticSet& data) {
  TViewGuard view(data);
  data.ResetView(ViewReset::Filter | ViewReset::FilterRecord | ViewReset::Range);
  const uint32_t options = data.Options();
  // CachedUpdates is switched off just for the assignment and the saved options come back on both
  // ways out; the filters were dropped first so that hidden records lose their marks too.
  data.SetOptions(options & ~SetOptions::CachedUpdates);
  try {
    data.GroupData(nullptr, "$Selection=0;");
  } catch (...) {
    data.SetOptions(options);
    throw;
  }
  data.SetOptions(options);
}

}  // namespace

THandbookTree::THandbookTree(TfLayerHandbookForm& form, std::string treeField)
    : form_(form), treeField_(std::move(treeField)) {}

THandbookTree::~THandbookTree() {
  // The grid is taken off the copy first, since data_ is destroyed after this body and the grid
  // must not be left showing it. Without a layer the grid gets no data set.
  form_.fView->Source().SetDataSet(form_.Layer() ? form_.Layer()->GetData() : nullptr);
  // The maker was created on the column and on a field of the copy, so it goes before the column
  // is changed and before the copy is destroyed.
  maker_.reset();
  if (column_) {
    // The column stays in the grid, hidden and bound to no field; the next Build finds it by name
    // and uses it again.
    IncludeOrdinal(column_->description.options, ColumnOption::Hidden);
    column_->description.fieldName.clear();
    form_.fView->cgLayerView->GetActiveColumns().Changed();
  }
}

std::string THandbookTree::TreeFieldOf(ILayer& layer) {
  ComPtr<ILayerFieldsDescription> fields = layer.GetDescription()->Fields();
  if (!fields) return {};
  if (fields->Locate("FieldName", Variant("__poskey__"), {.caseInsensitive = true})) return fields->Get_FieldName();
  if (!fields->Locate("FieldName", Variant("Name"), {.caseInsensitive = true})) return {};
  // The description's data is shared, so its index is changed under a guard that restores it.
  TViewGuard order(fields->Data());
  fields->Data().SetIndexFieldNames("FieldPosition");
  for (fields->First(); !fields->Eof(); fields->Next()) {
    const int32_t role = fields->Get_FieldRole();
    if (role == 0 || role == -1 || fields->IsHidden()) continue;
    const int32_t type = fields->Get_FieldType();
    const bool treeType = type == 1 || type == 2 || type == 3 || type == 6 || type == 10 || type == 22;
    // The first field to get this far decides alone. With a fitting type, a mask such as "00.00"
    // makes it the tree field, while "0000" ends the search with an empty answer and later fields
    // are not tried.
    return treeType && fields->Get_Mask().find('.') != std::string::npos ? fields->Get_FieldName() : std::string();
  }
  return {};
}

void THandbookTree::Build() {
  ComPtr<ILayerFieldsDescription> fields = form_.Layer()->GetDescription()->Fields();
  const std::string mask = fields->Locate("FieldName", Variant(treeField_), {.caseInsensitive = true}) ? fields->Get_Mask() : std::string();
  // Creation of the maker is passed as a function because the column and the node field exist only
  // midway through the other Build. That Build calls it before returning, so capturing the local
  // mask by reference holds.
  Build(
      [&](TCoolGridColumn& column, TField& node) {
        auto maker = std::make_unique<TTreeMaker>(column, mask, node);
        maker->codeFieldName = treeField_;
        return maker;
      },
      treeField_);
}

void THandbookTree::Build(const MakerFactory& makeMaker, const std::string& index) {
  TStaticSet& layerData = *form_.Layer()->GetData();
  data_ = std::make_unique<TStaticSet>();
  data_->AssignFields(layerData);
  // The node field exists in the copy alone and is added before Open, while the structure is still
  // being put together.
  data_->AddField(kTreeNodeField, FieldType::Integer).SetDisplayLabel("Уровень");
  TCoolGrid& grid = *form_.fView->cgLayerView;
  column_ = grid.FindColumn(kNodeColumnName);
  if (!column_) column_ = &grid.GetActiveColumns().AddFirst();
  column_->description.name = kNodeColumnName;
  column_->description.fieldName = kTreeNodeField;
  column_->description.caption = "Уровень";
  column_->description.width = 120;
  ExcludeOrdinal(column_->description.options, ColumnOption::Hidden);
  column_->images = form_.imTree_;
  column_->imageIndex = nullptr;
  data_->Open();
  // The records enter as unmodified, so copying them does not look like user changes.
  data_->PumpData(layerData, UpdateStatus::Unmodified);
  // The index is set before the tree is built, because both the maker and the later mark walks
  // work on the records in this order.
  data_->SetIndexFieldNames(index);
  maker_ = makeMaker(*column_, data_->FieldByName(kTreeNodeField));
  maker_->BuildTree(true);
  // The node column takes the tree's clicks and keys; nothing is typed into the copy, which is
  // dropped when the tree is left (only its marks, kept in the record store, go back).
  IncludeOrdinal(column_->description.options, ColumnOption::Editable);
  // Read-only comes after BuildTree, which still has to write the node words. Marks can be changed
  // later because they go through sectors straight into the record buffers.
  data_->SetReadOnly(true);
  form_.fView->Source().SetDataSet(data_.get());
  grid.GetActiveColumns().Changed();
}

void THandbookTree::RecalcTreeSelection() {
  TStaticSet& set = *data_;
  if (!set.FindField(kSelectionField)) return;
  const TSector node = set.FieldByName(kTreeNodeField).Sector(), mark = set.FieldByName(kSelectionField).Sector();
  const std::vector<RecBuf> order = AllRecords(set);
  // For each level, these tell whether a marked or an unmarked node was met in the group being
  // walked. Two extra places keep index depth + 1 valid at the greatest depth: 255 + 1 = 256 in a
  // set of 257.
  std::bitset<kMaxLevel + 2> marked, unmarked;
  int previous = 0;
  // Going from the last record to the first visits descendants before their parent. Take A at
  // level 1 with leaves A1 (mark 1) and A2 (mark 0): A2 sets unmarked[2], A1 sets marked[2], and A
  // finds both and gets 2. Had A2 been marked too, an unmarked real A that held 0 would get 4.
  for (size_t i = order.size(); i-- > 0;) {
    const TTreeCode code = CodeOf(node, order[i]);
    const int depth = std::min(code.level, kMaxLevel);
    // A step to a deeper level enters another node's subtree from its end, so what was noted at
    // these levels belongs to a different parent and is cleared.
    if (depth > previous)
      for (int level = previous + 1; level <= depth; ++level) marked.reset(level), unmarked.reset(level);
    // A step up hands the findings on level by level, so a marked node deep in a subtree also
    // counts for the grandparent and above.
    if (depth < previous)
      for (int level = previous - 1; level >= depth; --level) {
        if (marked.test(level + 1)) marked.set(level);
        if (unmarked.test(level + 1)) unmarked.set(level);
      }
    int below = 0;
    // A leaf must not look at the next level: the flags there can still be those of a following
    // sibling's children.
    if (code.state != NodeState::Leaf && marked.test(depth + 1)) below = unmarked.test(depth + 1) ? 2 : 4;
    const int64_t current = MarkOf(mark, order[i]);
    if (current == 2 && below == 4) below = 2;
    // The node's own mark survives while the part about its descendants is replaced: 5 with one
    // child now unmarked becomes 2 + 1 = 3. A synthesized node has no record of its own to mark,
    // so with below at 4 it counts as marked.
    if (IsOdd(current) || (below == 4 && code.fictive)) {
      mark.SetInteger(order[i], below + 1);
      marked.set(depth);
    } else {
      mark.SetInteger(order[i], below);
      unmarked.set(depth);
    }
    previous = depth;
  }
  set.Synchronize();
}

int THandbookTree::ToggleSelection(bool ctrl) {
  TStaticSet& set = *data_;
  const RecBuf record = set.CurrentRecord();
  if (record == kNoBuffer || !set.FindField(kSelectionField)) return 0;
  const TSector node = set.FieldByName(kTreeNodeField).Sector(), mark = set.FieldByName(kSelectionField).Sector();
  const TTreeCode code = CodeOf(node, record);
  TField* id = set.FindField("ID");
  // Two clicks change nothing: Ctrl on a synthesized node, which stands for no record, and any
  // click on a real record with a null "ID", which could not be matched to the layer later. A
  // plain click on a synthesized node is accepted and works on its subtree.
  if ((ctrl && code.fictive) || (id && set.FieldByName("ID").Sector().IsNull(record) && !code.fictive)) return 0;
  int change = 0;
  if (ctrl) {
    const int64_t value = MarkOf(mark, record);
    // Adding or taking 1 flips the node's own mark and leaves the rest: 4 becomes 5, 3 becomes 2.
    mark.SetInteger(record, IsOdd(value) ? value - 1 : value + 1);
    change = IsOdd(value) ? -1 : 1;
  } else {
    const std::vector<RecBuf> order = AllRecords(set);
    auto at = std::find(order.begin(), order.end(), record);
    // The clicked node decides for the whole subtree, so a mixed one becomes uniform. Clicking an
    // unmarked node with three leaves, one of them marked, marks the node and two leaves and
    // answers 3.
    const bool unmark = IsOdd(MarkOf(mark, record));
    for (auto it = at; it != order.end(); ++it) {
      const TTreeCode below = CodeOf(node, *it);
      // The subtree ends at the first following record that is not deeper. With levels 1, 2, 3, 2
      // and a click on the second record, the walk takes the second and third and stops at the
      // fourth. The start is exempt, as it would end the loop at once.
      if (it != at && below.level <= code.level) break;
      const int64_t value = MarkOf(mark, *it);
      if (unmark) {
        if (IsOdd(value)) --change;
        mark.SetInteger(*it, 0);
      } else {
        if (!IsOdd(value)) ++change;
        mark.SetInteger(*it, below.state == NodeState::Leaf ? 1 : 5);
      }
    }
  }
  // The values written above are right for the subtree at most; ancestors get theirs from this
  // walk.
  RecalcTreeSelection();
  return change;
}

bool THandbookTree::CanSelectCurrent() {
  TStaticSet& set = *data_;
  if (CodeOf(set.FieldByName(kTreeNodeField).Sector(), set.CurrentRecord()).fictive) return false;
  // "ID" is the link between copy and layer, so without that field nothing can be selected. Locate
  // also moves the layer's own cursor, which callers rely on after a true answer.
  TField* id = set.FindField("ID");
  return id && form_.Layer()->GetData()->Locate("ID", id->Value());
}

void THandbookTree::Position(const std::string& field, const Variant& value) {
  TStaticSet& set = *data_;
  // The filter is off during the search so that nodes it hides can be found. It is switched back
  // on when `back` goes out of scope, after RevealCurrent has run and also when Locate throws.
  set.SetFiltered(false);
  struct TFilterBack {
    TStaticSet& set;
    ~TFilterBack() { set.SetFiltered(true); }
  } back{set};
  if (set.Locate(field, value, {.caseInsensitive = true})) maker_->RevealCurrent();
}

int THandbookTree::CarryMarksBack() {
  TStaticSet* layerData = form_.Layer() ? form_.Layer()->GetData() : nullptr;
  if (!layerData) throw EBaseException(kSender, "TfLayerHandbookForm.DoneTree: в fView.Layer.Data требуется TStaticSet", "DoneTree");
  // If either side has no mark field, the answer is 0 and the layer's marks are left as they are.
  if (!layerData->FindField(kSelectionField) || !data_->FindField(kSelectionField)) return 0;
  TPositionGuard position(*layerData, true);
  TSetControlsOff quiet(*data_);
  // Synthesized nodes are removed from the copy for good, so the loop below meets just records
  // that came from the layer.
  maker_->RemoveSynthesizedNodes(false);
  ResetMarks(*layerData);
  std::unordered_map<int64_t, RecBuf> byID;
  const TSector layerID = layerData->FieldByName("ID").Sector();
  // The map replaces a search in the layer for each marked record. Records with a null "ID" are
  // left out, and of two with the same "ID" the first is kept.
  for (RecBuf record : layerData->RecordBuffers())
    if (!layerID.IsNull(record)) byID.emplace(layerID.AsInteger(record), record);
  const TSector id = data_->FieldByName("ID").Sector(), mark = data_->FieldByName(kSelectionField).Sector();
  const TSector layerMark = layerData->FieldByName(kSelectionField).Sector();
  int count = 0;
  for (RecBuf record : data_->RecordBuffers()) {
    if (id.IsNull(record) || !IsOdd(MarkOf(mark, record))) continue;
    auto found = byID.find(id.AsInteger(record));
    if (found == byID.end()) continue;
    // The layer gets a plain 1 whether the copy holds 1, 3 or 5, because the part about
    // descendants means nothing outside the tree. Marked records whose "ID" the layer does not
    // hold were passed over and are not counted.
    layerMark.SetInteger(found->second, 1);
    ++count;
  }
  layerData->Synchronize();
  return count;
}

}  // namespace mv

/*
 * Turns the flat records of a set into a collapsible tree by giving them a decimal node word,
 * which the column hooks and the record filter then read back. A build puts the set under update,
 * walks the records in index order, computes level, state and visibility, and lets CloseBuild
 * switch the filter on. The code makers share one walk and differ in how a code is read and an
 * inserted node is filled; the ID/parent maker computes its words from parent links. Later
 * expanding and collapsing rewrite words through SetStateAt and synchronize the set. The sectors
 * are looked up anew by each build, before any record changes.
 */
#include "platform/zelmar5/uSetScopes.h"
#include "ui/layer/grouping/uTreeMaker.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <unordered_map>
#include <unordered_set>

#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uText.h"

namespace mv {

namespace {

constexpr const char* kSender = "TTreeMaker";
// RemoveSynthesizedNodes puts the node field's name in place of %s; the test is on the digit that
// IsSynthesized reads.
constexpr const char* kSynthesizedFilter = "((%s : 10) ^ 10) = 1";

bool IsWholeNumber(FieldType type) { return type == FieldType::Integer || type == FieldType::LargeInt; }
// These helpers take the word apart by decimal digits. Word 2110 is level 2, state 1, synthesized,
// hidden.
int LevelOf(int word) { return word / 1000; }
int StateOf(int word) { return word / 100 % 10; }
bool IsVisible(int word) { return word % 10 == 1; }
bool IsSynthesized(int word) { return word / 10 % 10 == 1; }
// Replaces one digit and keeps the others: 2110 with state 2 is 2110 - 100 + 200 = 2210.
int WithState(int word, int state) { return word - StateOf(word) * 100 + state * 100; }
// 2110 made visible is 2111; a word that already ends in 1 stays as it is.
int WithVisible(int word, bool visible) { return word - word % 10 + (visible ? 1 : 0); }

// The number of characters of a UTF-8 text.
int CharCount(const std::string& text) {
  // UTF-8 continuation bytes have the top bits 10, so the other bytes are one per character: a
  // Cyrillic letter takes two bytes and counts once.
  int count = 0;
  for (unsigned char c : text) count += (c & 0xC0) != 0x80;
  return count;
}

// The length is in characters, not bytes. "1203" padded to 6 gives "001203"; a code that is
// already long enough comes back unchanged.
std::string PadLeft(std::string code, int length) {
  const int have = CharCount(code);
  if (have < length) code.insert(0, static_cast<size_t>(length - have), '0');
  return code;
}

// Puts the set's filter text and switch back however the work in between ends.
class TFilterTextGuard {
 public:
  // Keeps its own copy of the text, because the set's text is replaced while the guard lives.
  explicit TFilterTextGuard(TStaticSet& set) : set_(set), text_(set.Filter()) {}
  ~TFilterTextGuard() {
    // The switch goes off before the text changes, so the restored text is not applied here.
    // Filtered is left off whatever it was before; RemoveSynthesizedNodes sets its final value
    // after the guard has ended.
    set_.SetFiltered(false);
    set_.SetFilter(text_);
  }
  TFilterTextGuard(const TFilterTextGuard&) = delete;
  TFilterTextGuard& operator=(const TFilterTextGuard&) = delete;

 private:
  TStaticSet& set_;
  std::string text_;
};

// Every record of the set in index order: filter, record filter and range off. The caller keeps
// the view as it was around it (TViewGuard).
const std::vector<RecBuf>& EveryRecordInOrder(TStaticSet& set) {
  // The result refers to the set's own list, so a caller that changes the view or appends records
  // must take a copy first, as AllInOrder does.
  set.ResetView(ViewReset::Filter | ViewReset::FilterRecord | ViewReset::Range);
  return set.ViewRecords();
}

// Links every record to the records whose parent key is its key, in one pass; `key` reads a
// record's "ID_" or "ParentID" as a hashable value (nulls never match).
template <class Key, class Read>
void LinkChildren(const std::vector<RecBuf>& order, TSector id, TSector parent, Read read,
                  const std::function<void(RecBuf, const std::vector<RecBuf>&, const std::unordered_set<Key>&)>& visit) {
  // The first pass files each record under its parent's key, the second hands each record its
  // list. Children keep the index order within a list, and `parents` tells a visitor whether a
  // given key has children without a second search.
  std::unordered_map<Key, std::vector<RecBuf>> children;
  std::unordered_set<Key> parents;
  children.reserve(order.size());
  for (RecBuf record : order)
    if (!parent.IsNull(record)) {
      Key key = read(parent, record);
      children[key].push_back(record);
      parents.insert(std::move(key));
    }
  // Lives beyond the call, so a childless record can be visited with a reference to an empty list
  // and nothing is copied.
  static const std::vector<RecBuf> kNone;
  for (RecBuf record : order) {
    // A record without an id can have no children, but it is still visited.
    if (id.IsNull(record)) {
      visit(record, kNone, parents);
      continue;
    }
    auto found = children.find(read(id, record));
    visit(record, found == children.end() ? kNone : found->second, parents);
  }
}

}  // namespace

// --- TTreeMaker ---

TTreeMaker::TTreeMaker(TCoolGridColumn& nodeColumn, const std::string& mask, TField& nodeField)
    : nodeField_(nodeField), column_(nodeColumn), mask_(mask) {
  // The hooks hold a pointer to this maker, so they must be gone from the column before the maker
  // is; the destructor takes them off.
  TNodeHooks& hooks = column_.node;
  hooks.level = [this](TStaticSet& set) { return LevelOf(Word(set.ActiveBuffer())); };
  hooks.state = [this](TStaticSet& set) { return StateOf(Word(set.ActiveBuffer())); };
  hooks.changeState = [this](TStaticSet&, int state) { ChangeNodeState(state); };
  // Hides the raw node word: the cell shows its level and image, not a number.
  column_.description.displayText = [](TField&) { return std::string(); };
  // An image hook that the column already has stays in place, and the flag keeps the destructor
  // from removing it.
  if (!column_.imageIndex) {
    ownsImageHook_ = true;
    column_.imageIndex = [this](TCoolGridColumn&) {
      const int word = Word(GetStaticSet().ActiveBuffer());
      const int state = StateOf(word);
      // Images: 0 for level 0, 1 and 2 for a collapsed and an expanded record, 4 and 5 for the
      // same states of an inserted node, 3 for a leaf. Word 2110 gives 4.
      if (LevelOf(word) == 0) return 0;
      if (IsSynthesized(word)) return state == NodeState::Collapsed ? 4 : state == NodeState::Expanded ? 5 : 3;
      return state == NodeState::Collapsed ? 1 : state == NodeState::Expanded ? 2 : 3;
    };
  }
  // Found here as well as in BuildTree, so that the hooks can read words before the first build.
  node_ = GetStaticSet().FindSector(nodeField_.FieldName());
  if (!mask.empty()) ComputeTails(mask);
  EnsureNodeFieldInIndex();
}

TTreeMaker::~TTreeMaker() {
  column_.node = {};
  column_.description.displayText = nullptr;
  if (ownsImageHook_) column_.imageIndex = nullptr;
  // Asks the field directly, because GetStaticSet throws when the field has no set and an
  // exception leaving a destructor ends the program.
  if (TStaticSet* set = nodeField_.DataSet()) {
    set->SetFiltered(false);
    set->SetFilter("");
    set->SetOnFilterRecord({});
  }
}

TStaticSet& TTreeMaker::GetStaticSet() const {
  TStaticSet* set = nodeField_.DataSet();
  if (!set) throw EBaseException(kSender, "TTreeMaker.GetStaticSet: nil", "GetStaticSet");
  return *set;
}

// For "9.99.999" the lengths are 1, 2, 3, tails_ becomes {6, 5, 3, 0} and codeLength_ 6. Angle
// brackets in a mask take no code position.
void TTreeMaker::ComputeTails(const std::string& mask) {
  std::vector<int> lengths;
  for (const std::string& group : SplitText(mask, '.')) {
    int length = 0;
    for (char32_t c : ToCodePoints(group))
      if (c != U'<' && c != U'>') ++length;
    lengths.push_back(length);
  }
  levelCount_ = static_cast<int>(lengths.size());
  // The extra last entry stays 0: nothing follows the deepest group, so code that looks up
  // tails_[levelCount_] needs no special case.
  tails_.assign(lengths.size() + 1, 0);
  for (int j = levelCount_ - 1; j >= 0; --j) tails_[j] = tails_[j + 1] + lengths[j];
  codeLength_ = tails_[0];
}

// Called again by BuildTree because the caller may set a new index after the maker is constructed.
// The field goes to the end, so the caller's own fields still decide the order first.
void TTreeMaker::EnsureNodeFieldInIndex() {
  TStaticSet& set = GetStaticSet();
  const std::string& index = set.IndexFieldNames();
  for (const std::string& name : SplitText(index, ';'))
    if (SameText(Trim(name), nodeField_.FieldName())) return;
  set.SetIndexFieldNames(index.empty() ? nodeField_.FieldName() : index + ";" + nodeField_.FieldName());
}

int TTreeMaker::LevelOfCode(const std::string& code) const { return LevelOfChars(ToCodePoints(code)); }

int TTreeMaker::LevelOfChars(std::u32string_view chars) const {
  // Counts the zeros at the end of the code. With tails_ {6, 5, 3, 0}, "120000" has 4: too few for
  // level 1, which needs 5, enough for level 2, which needs 3.
  size_t zeros = 0;
  while (zeros < chars.size() && chars[chars.size() - 1 - zeros] == U'0') ++zeros;
  // An empty code lands here too and counts as the root.
  if (zeros == chars.size()) return 0;
  for (int j = 1; j < levelCount_; ++j)
    if (static_cast<int>(zeros) >= tails_[j]) return j;
  // Too few trailing zeros for a higher level: "123456" stands on the deepest one, 3.
  return levelCount_;
}

bool TTreeMaker::SharesGroups(std::u32string_view a, std::u32string_view b, int groups) const {
  // The characters that the first `groups` groups cover: for 2 groups under "9.99.999" that is 6 -
  // 3 = 3. A code shorter than this shares nothing.
  const size_t n = static_cast<size_t>(codeLength_ - tails_[static_cast<size_t>(groups)]);
  return a.size() >= n && b.size() >= n && a.compare(0, n, b, 0, n) == 0;
}

std::string TTreeMaker::AncestorCode(std::u32string_view code, int level) const {
  // Keeps the groups down to `level` and zeroes the rest: "123456" at level 2 gives "123000", at
  // level 1 "100000".
  std::u32string chars(code);
  const size_t keep = static_cast<size_t>(codeLength_ - tails_[static_cast<size_t>(level)]);
  for (size_t i = keep; i < chars.size(); ++i) chars[i] = U'0';
  return FromCodePoints(chars);
}

std::vector<RecBuf> TTreeMaker::AllInOrder() {
  TStaticSet& set = GetStaticSet();
  // The returned vector is copied before the guard's destructor puts the view back, so the list
  // stays complete while the set shows a filtered view again.
  TViewGuard view(set);
  return EveryRecordInOrder(set);
}

void TTreeMaker::FindSectors() {
  TStaticSet& set = GetStaticSet();
  node_ = set.FindSector(nodeField_.FieldName());
  if (!node_) throw EBaseException(kSender, "Дерево не создано : сектор с именем " + nodeField_.FieldName() + " не найден", "BuildTree");
  code_ = set.FindSector(codeFieldName);
  if (!code_) throw EBaseException(kSender, "Немогу построить дерево классификатора : не найдено поле " + codeFieldName, "BuildTree");
  // The name field is optional: without it inserted nodes simply get no name.
  name_ = set.FindSector(nameFieldName);
}

std::string TTreeMaker::CodeOf(RecBuf record) {
  // A null code reads as zeros throughout and so stands for the root.
  return PadLeft(code_.IsNull(record) ? std::string() : code_.AsString(record), codeLength_);
}

void TTreeMaker::FillInserted(RecBuf record, const std::string& code, RecBuf namedAfter, int) {
  code_.SetString(record, code);
  // An ancestor has no name of its own and borrows that of the record it was found missing for;
  // the root gets the fixed name.
  if (name_) name_.SetString(record, namedAfter == kNoBuffer ? std::string(kTreeRootName) : name_.AsString(namedAfter));
}

RecBuf TTreeMaker::AppendNode(const std::string& code, RecBuf namedAfter, int level, int word) {
  // Appends to the store itself, not through the set's Append and Post, so no pending change
  // arises.
  RecBuf record = GetStaticSet().Relation().AppendRecord();
  FillInserted(record, code, namedAfter, level);
  SetWord(record, word);
  return record;
}

void TTreeMaker::PadStringCodes() {
  // Codes of other types are padded on reading, by CodeOf. In the many-fields maker code_ is not
  // set, so this returns at once.
  if (!code_ || (code_.Type() != FieldType::String && code_.Type() != FieldType::WideString)) return;
  for (RecBuf record : GetStaticSet().RecordBuffers())
    if (!code_.IsNull(record)) {
      const std::string code = code_.AsString(record);
      // Text sorts by position, so unpadded codes would break the order that the walk relies on:
      // "1203" must stand as "001203" under six positions.
      const std::string padded = PadLeft(code, codeLength_);
      if (padded != code) code_.SetString(record, padded);
    }
}

void TTreeMaker::BuildTree(bool gotoFirst) {
  EnsureNodeFieldInIndex();
  // Throws for a missing field before BeginUpdate, so a failed lookup leaves no update open.
  FindSectors();
  TStaticSet& set = GetStaticSet();
  struct TClose {
    TTreeMaker& maker;
    bool gotoFirst;
    ~TClose() { maker.CloseBuild(gotoFirst); }
  };
  set.BeginUpdate();
  // From here on an exception also passes through CloseBuild, which ends the update and shows the
  // visible records.
  TClose close{*this, gotoFirst};
  PadStringCodes();
  if (!set.RecordBuffers().empty() && levelCount_ > 0) BuildByCodes();
}

void TTreeMaker::ReadCode(RecBuf record, std::u32string& chars) {
  const std::string code = CodeOf(record);
  if (std::all_of(code.begin(), code.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
    // For pure ASCII one byte is one character, so the bytes are copied straight over and the
    // buffer is reused from record to record.
    chars.resize(code.size());
    std::copy(code.begin(), code.end(), chars.begin());  // widened in place, no text of its own
  } else {
    chars = ToCodePoints(code);
  }
}

// Example under "9.99.999": code "100000" followed by "123456". They share group 1, so the record
// is a collapsed parent with word 1101, and "123000" is added as the missing ancestor of level 2.
int TTreeMaker::WordBefore(std::u32string_view code, int level, RecBuf nextRecord, std::u32string_view next,
                           int nextLevel, std::vector<Inserted>& missing) const {
  const bool hasNext = nextRecord != kNoBuffer;
  // The next record in code order settles whether this one has children: it must be deeper and
  // share the groups down to this level. Whatever follows the root lies under it.
  const bool parent = hasNext && nextLevel > level && (level == 0 || SharesGroups(code, next, level));
  const int state = !parent ? NodeState::Leaf : level > 0 ? NodeState::Collapsed : NodeState::Expanded;
  if (hasNext)
    for (int up = nextLevel - 1; up >= 1; --up) {
      if (level >= up && SharesGroups(code, next, up)) break;
      missing.push_back({AncestorCode(next, up), nextRecord, up});
    }
  // Levels 0 and 1 start visible because the root starts expanded and level 1 collapsed.
  return level * 1000 + state * 100 + (level < 2 ? 1 : 0);
}

int TTreeMaker::WalkCodes(const std::vector<RecBuf>& order, std::vector<Inserted>& missing) {
  const std::u32string zeros(static_cast<size_t>(codeLength_), U'0');
  // From the last record to the first: a record's word and the ancestors missing between it and
  // the next record follow from the two codes alone, so only two codes are held at a time.
  std::u32string code, next;
  int nextLevel = 0;
  bool hasRoot = false;
  for (size_t i = order.size(); i-- > 0;) {
    ReadCode(order[i], code);
    const int level = LevelOfChars(code);
    hasRoot = hasRoot || code == zeros;
    const RecBuf nextRecord = i + 1 < order.size() ? order[i + 1] : kNoBuffer;
    SetWord(order[i], WordBefore(code, level, nextRecord, next, nextLevel, missing));
    // Swapping hands this code to the preceding record as its `next` and keeps both buffers for
    // reuse.
    code.swap(next);
    nextLevel = level;
  }
  // 0 can mean "no root to insert" because a root's word is at least 201.
  if (hasRoot) return 0;
  // The root goes before the first record when no record has its code.
  return WordBefore(zeros, 0, order.empty() ? kNoBuffer : order.front(), next, nextLevel, missing);
}

void TTreeMaker::BuildByCodes() {
  std::vector<Inserted> missing;
  int rootWord;
  {
    // The walk reads the set's own view, not a copy of it: it writes node words only.
    TStaticSet& set = GetStaticSet();
    // The guard's block ends before the first node is appended, since the walk holds a reference
    // into the set's own list.
    TViewGuard view(set);
    rootWord = WalkCodes(EveryRecordInOrder(set), missing);
  }
  // The store grows once for every inserted node, not once per node.
  TRelation& store = GetStaticSet().Relation();
  store.Reserve(store.RecordCount() + missing.size() + (rootWord != 0 ? 1 : 0));
  // The root takes the word from the walk, 201 when records follow, with synthesized digit 0; the
  // ancestors below get 110 added, which is collapsed and synthesized.
  if (rootWord != 0) AppendNode(FromCodePoints(std::u32string(static_cast<size_t>(codeLength_), U'0')), kNoBuffer, 0, rootWord);
  for (const Inserted& m : missing)
    AppendNode(m.code, m.namedAfter, m.level, m.level * 1000 + 110 + (m.level < 2 ? 1 : 0));
}

void TTreeMaker::CloseBuild(bool gotoFirst) {
  TStaticSet& set = GetStaticSet();
  // A record filter set by someone else is kept. RemoveSynthesizedNodes clears the filter, so the
  // next build installs this one again.
  if (!set.OnFilterRecord()) set.SetOnFilterRecord([this](TStaticSet&, RecBuf record) { return IsVisible(Word(record)); });
  set.SetFiltered(true);
  set.Synchronize();
  set.EndUpdate();
  if (gotoFirst && set.Active()) set.First();
}

// Descendants keep their own state, so reopening a node brings back the shape it had. Expanding a
// level 1 node over 2100, 3300, 2300 gives 2101, 3300, 2301: the record under the collapsed 2100
// stays hidden.
void TTreeMaker::SetStateAt(const std::vector<RecBuf>& order, size_t at, int state) {
  const int level = LevelOf(Word(order[at]));
  SetWord(order[at], WithState(Word(order[at]), state));
  int skipBelow = INT_MAX;  // the level of a collapsed descendant whose subtree keeps its words
  for (size_t j = at + 1; j < order.size(); ++j) {
    const int word = Word(order[j]);
    const int depth = LevelOf(word);
    // The subtree ends at the first record that is not deeper than the node.
    if (depth <= level) break;
    if (depth > skipBelow) continue;
    skipBelow = INT_MAX;
    SetWord(order[j], WithVisible(word, state == NodeState::Expanded));
    // What lies under a collapsed node is hidden already and must stay so in both directions.
    if (StateOf(word) != NodeState::Expanded) skipBelow = depth;
  }
}

void TTreeMaker::ChangeNodeState(int state) {
  if (state != NodeState::Collapsed && state != NodeState::Expanded) return;
  TStaticSet& set = GetStaticSet();
  // Read before AllInOrder resets the view for a while.
  const RecBuf record = set.ActiveBuffer();
  const std::vector<RecBuf> order = AllInOrder();
  const auto at = std::find(order.begin(), order.end(), record);
  if (at == order.end()) return;
  SetStateAt(order, static_cast<size_t>(at - order.begin()), state);
  set.Synchronize();
}

void TTreeMaker::CollapseNodes(bool all) {
  TStaticSet& set = GetStaticSet();
  TPositionGuard position(set, true);
  const std::vector<RecBuf> order = AllInOrder();
  size_t from = 0, to = order.size();
  if (!all) {
    const auto at = std::find(order.begin(), order.end(), set.CurrentRecord());
    if (at == order.end()) return;
    const int word = Word(*at);
    if (StateOf(word) == NodeState::Leaf) return;
    from = static_cast<size_t>(at - order.begin());
    to = from + 1;
    while (to < order.size() && LevelOf(Word(order[to])) > LevelOf(word)) ++to;
  }
  // Goes from the bottom up, so that inner nodes are still visible when their turn comes. From the
  // top down, collapsing the outer node would hide them and the visibility test would pass them
  // over, still expanded.
  for (size_t i = to; i-- > from;)
    if (StateOf(Word(order[i])) == NodeState::Expanded && (IsVisible(Word(order[i])) || i == from))
      SetStateAt(order, i, NodeState::Collapsed);
  set.Synchronize();
}

void TTreeMaker::ExpandNodes(bool all) {
  TStaticSet& set = GetStaticSet();
  TPositionGuard position(set, true);
  const std::vector<RecBuf> order = AllInOrder();
  size_t from = 0, to = order.size();
  if (!all) {
    const auto at = std::find(order.begin(), order.end(), set.CurrentRecord());
    if (at == order.end() || StateOf(Word(*at)) == NodeState::Leaf) return;
    from = static_cast<size_t>(at - order.begin());
    to = from + 1;
    while (to < order.size() && LevelOf(Word(order[to])) > LevelOf(Word(*at))) ++to;
  }
  // Goes from the top down: expanding a node makes its children visible, so the loop then finds
  // and expands them as well.
  for (size_t i = from; i < to; ++i)
    if (StateOf(Word(order[i])) == NodeState::Collapsed && (IsVisible(Word(order[i])) || i == from))
      SetStateAt(order, i, NodeState::Expanded);
  set.Synchronize();
}

int TTreeMaker::GetExpandedDepth() {
  int depth = 0;
  for (RecBuf record : AllInOrder()) {
    const int word = Word(record);
    // A visible expanded root alone gives 1, a visible node with word 1201 gives 2. Expanded nodes
    // inside a collapsed one are hidden and do not count.
    if (IsVisible(word) && StateOf(word) == NodeState::Expanded) depth = std::max(depth, LevelOf(word) + 1);
  }
  return depth;
}

void TTreeMaker::RevealCurrent() {
  TStaticSet& set = GetStaticSet();
  const RecBuf current = set.CurrentRecord();
  if (current == kNoBuffer) return;
  {
    TSetUpdateBracket updating(set);
    const std::vector<RecBuf> order = AllInOrder();
    auto at = std::find(order.begin(), order.end(), current);
    size_t i = static_cast<size_t>(at - order.begin());
    while (at != order.end() && !IsVisible(Word(order[i]))) {
      // In index order the parent is the nearest earlier record one level up. Each round expands
      // it and goes on from there, until a visible ancestor is reached or none is found.
      const int wanted = LevelOf(Word(order[i])) - 1;
      size_t j = i;
      while (j > 0 && LevelOf(Word(order[j - 1])) != wanted) --j;
      if (j == 0) break;
      i = j - 1;
      SetStateAt(order, i, NodeState::Expanded);
    }
    set.Synchronize();
  }
  // Comes after the update bracket has closed, when the record is part of the view again.
  set.GotoRecord(current);
}

void TTreeMaker::RemoveSynthesizedNodes(bool filtered) {
  TStaticSet& set = GetStaticSet();
  // The visibility filter has to go first, or inserted nodes under collapsed parents would be out
  // of Clear's reach.
  set.SetOnFilterRecord({});
  // A maker without levels, the ID/parent one, inserts nothing, so there is nothing to clear.
  if (levelCount_ > 0 && set.Active()) {
    TFilterTextGuard restore(set);
    char filter[96];
    std::snprintf(filter, sizeof filter, kSynthesizedFilter, nodeField_.FieldName().c_str());
    set.SetFilter(filter);
    set.SetFiltered(true);
    set.Clear();
  }
  set.SetFiltered(filtered);
}

// --- TIDParentIDTreeMaker ---

TIDParentIDTreeMaker::TIDParentIDTreeMaker(TCoolGridColumn& nodeColumn, TField& nodeField)
    : TTreeMaker(nodeColumn, std::string(), nodeField) {}

void TIDParentIDTreeMaker::BuildTree(bool gotoFirst) {
  EnsureNodeFieldInIndex();
  TStaticSet& set = GetStaticSet();
  node_ = set.FindSector(nodeField_.FieldName());
  if (!node_) throw EBaseException(kSender, "Дерево не создано : сектор с именем " + nodeField_.FieldName() + " не найден", "BuildTree");
  const TSector id = set.FindSector("ID_"), parent = set.FindSector("ParentID");
  if (!id || !parent) throw EBaseException(kSender, "Немогу построить дерево, т.к. не заданы поля ID, ParentID", "BuildTree");
  struct TClose {
    TIDParentIDTreeMaker& maker;
    TStaticSet& set;
    bool gotoFirst;
    // Runs on normal return and on an exception; the controls come back after the update has
    // ended.
    ~TClose() {
      maker.CloseBuild(gotoFirst);
      set.EnableControls();
    }
  };
  set.DisableControls();
  set.BeginUpdate();
  TClose close{*this, set, gotoFirst};
  const std::vector<RecBuf> order = AllInOrder();
  if (order.empty()) return;
  // Resets words of an earlier build, so that a record no parent leads to ends up hidden with word
  // 0.
  for (RecBuf record : order) SetWord(record, 0);
  SetWord(order.front(), 201);
  auto link = [this](RecBuf record, const std::vector<RecBuf>& children, const auto& parents, const auto& keyOf) {
    // The parent's word must be final by now, because the child's level is counted from it; hence
    // the rule that parents precede children in the index.
    const int level = LevelOf(Word(record));
    for (RecBuf child : children) {
      const bool hasChildren = parents.count(keyOf(child)) > 0;
      // A child of the root with children of its own gets 1000 + 100 + 1 = 1101, a leaf below that
      // 2000 + 300 = 2300.
      SetWord(child, (level + 1) * 1000 + (hasChildren ? 1 : 3) * 100 + (level == 0 ? 1 : 0));
    }
  };
  // Whole numbers are hashed as numbers; if either field has another type, both are compared as
  // text.
  if (IsWholeNumber(id.Type()) && IsWholeNumber(parent.Type())) {
    auto read = [](TSector sector, RecBuf record) { return sector.AsInteger(record); };
    // A null id needs a key that no ordinary ParentID holds, so that the record reads as a leaf.
    auto keyOf = [&](RecBuf child) { return id.IsNull(child) ? INT64_MIN : id.AsInteger(child); };
    LinkChildren<int64_t>(order, id, parent, read, [&](RecBuf r, const std::vector<RecBuf>& c, const std::unordered_set<int64_t>& p) {
      link(r, c, p, keyOf);
    });
  } else {
    auto read = [](TSector sector, RecBuf record) { return sector.AsString(record); };
    auto keyOf = [&](RecBuf child) { return id.IsNull(child) ? std::string("\x01") : id.AsString(child); };
    LinkChildren<std::string>(order, id, parent, read,
                              [&](RecBuf r, const std::vector<RecBuf>& c, const std::unordered_set<std::string>& p) {
                                link(r, c, p, keyOf);
                              });
  }
}

// --- TTreeMakerByManyFields ---

namespace {

// "9.99;999" (levels separated by ";", dots inside a level ignored) as "99.999".
std::string LevelsMask(const std::string& mask) {
  // ComputeTails splits at dots, so the dots inside a level have to go and ";" takes their place:
  // "99;9.99" becomes "99.999".
  std::string out;
  for (char c : mask)
    if (c != '.') out += c == ';' ? '.' : c;
  return out;
}

}  // namespace

TTreeMakerByManyFields::TTreeMakerByManyFields(TCoolGridColumn& nodeColumn, const std::string& mask,
                                               const std::string& nameFields, const std::string& codeFields,
                                               TField& nodeField)
    : TTreeMaker(nodeColumn, LevelsMask(mask), nodeField),
      codeFields_(SplitText(codeFields, ';')),
      nameFields_(SplitText(nameFields, ';')) {
  nameFieldName = "_Name";
}

int TTreeMakerByManyFields::Width(int level) const {
  // With "99.999" tails_ is {5, 3, 0}, so level 1 is 5 - 3 = 2 wide and level 2 is 3 - 0 = 3.
  return tails_[static_cast<size_t>(level - 1)] - tails_[static_cast<size_t>(level)];
}

void TTreeMakerByManyFields::FindSectors() {
  TStaticSet& set = GetStaticSet();
  node_ = set.FindSector(nodeField_.FieldName());
  if (!node_) throw EBaseException(kSender, "Дерево не создано : сектор с именем " + nodeField_.FieldName() + " не найден", "BuildTree");
  // Emptied first, because each build calls this again.
  codeSectors_.clear();
  nameSectors_.clear();
  for (size_t i = 0; i < codeFields_.size(); ++i) {
    TSector code = set.FindSector(Trim(codeFields_[i]));
    if (!code) throw EBaseException(kSender, "Не могу построить дерево классификации: не найдено поле " + codeFields_[i], "BuildTree");
    codeSectors_.push_back(code);
    // A level without a name field still gets an empty sector, so that both lists keep the same
    // index for a level.
    nameSectors_.push_back(i < nameFields_.size() && !Trim(nameFields_[i]).empty() ? set.FindSector(Trim(nameFields_[i])) : TSector());
  }
  name_ = set.FindSector(nameFieldName);
}

std::string TTreeMakerByManyFields::CodeOf(RecBuf record) {
  std::string code;
  for (size_t i = 0; i < codeSectors_.size() && static_cast<int>(i) < levelCount_; ++i) {
    const TSector& sector = codeSectors_[i];
    // Widths 2 and 3 with values "7" and "12" give "07012". A null second field gives "07000",
    // which puts the record on level 1.
    code += PadLeft(sector.IsNull(record) ? std::string() : sector.AsString(record), Width(static_cast<int>(i) + 1));
  }
  return code;
}

void TTreeMakerByManyFields::FillInserted(RecBuf record, const std::string& code, RecBuf namedAfter, int level) {
  // The reverse of CodeOf: "07000" is cut by level widths into "07" and "000", one piece per code
  // field.
  const std::u32string chars = ToCodePoints(code);
  size_t from = 0;
  for (size_t i = 0; i < codeSectors_.size() && static_cast<int>(i) < levelCount_; ++i) {
    const size_t width = static_cast<size_t>(Width(static_cast<int>(i) + 1));
    codeSectors_[i].SetString(record, FromCodePoints(chars.substr(from, width)));
    from += width;
  }
  std::string name = kTreeRootName;
  if (namedAfter != kNoBuffer && level >= 1 && static_cast<size_t>(level) <= nameSectors_.size()) {
    const TSector& levelName = nameSectors_[static_cast<size_t>(level - 1)];
    // An ancestor's name comes from the name field of its own level, not from that of the deeper
    // record's level; without such a field it is empty.
    name = levelName ? levelName.AsString(namedAfter) : std::string();
    if (levelName) levelName.SetString(record, name);
  }
  if (name_) name_.SetString(record, name);
}

}  // namespace mv

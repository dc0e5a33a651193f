/*
 * Turns a nested IF-THEN-ELSE formula text into a tree of values and conditions, writes the tree
 * back as text and computes where its pieces go on a drawing surface. Reading strips blanks beside
 * parentheses, cuts out the outermost parenthesised stretch, splits it into top-level groups, and
 * then ReadCondition and ReadPart call each other down the nesting. Items taken out of the
 * manager's tree move to a discarded list that the next BuildFormula empties, so pointers to them
 * last until then. Layout fills the rectangles stored in the items and has to run again after the
 * tree or a text changes.
 */
#include "devtools/formulas/uIFStruct.h"

#include <algorithm>
#include <utility>

namespace mv::devtools {

namespace {

// Deeper nesting than an editor can show is refused as unreadable rather than read recursively
// without end.
constexpr int kMaxDepth = 64;
// A condition needs at least "(c)?(t):(e)"-like text; anything this short is a value.
constexpr size_t kShortestCondition = 7;

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
bool IsParen(char c) { return c == '(' || c == ')'; }

// The running depth may not drop below zero, so ")(" is refused although its counts match.
// Parentheses inside quoted values count like the others.
bool Balanced(std::string_view text) {
  int depth = 0;
  for (char c : text) {
    if (c == '(') ++depth;
    if (c == ')' && --depth < 0) return false;
  }
  return depth == 0;
}

// Expects a group as ExtractGroup returns it, with its own parentheses at both ends: "(a)" gives
// "a" and "()" gives an empty text.
std::string Inner(const std::string& group) { return group.size() >= 2 ? group.substr(1, group.size() - 2) : group; }

// Each end is completed separately: a and 'a both become 'a'. The size test handles a text that is
// a single quote, where front and back are the same character: it becomes '' just as an empty text
// does. A value read with its quotes is therefore not quoted twice when written.
std::string QuotedValue(std::string text) {
  if (text.empty() || text.front() != '\'') text.insert(text.begin(), '\'');
  if (text.size() < 2 || text.back() != '\'') text.push_back('\'');
  return text;
}

// Declared ahead because ReadPart and ReadCondition call each other.
std::unique_ptr<TIFStruct> ReadCondition(std::string_view text, size_t position, size_t& end, int depth);

// The pieces of one group's inner text: plain characters gather into values, a condition form
// becomes a nested condition.
bool ReadPart(TIFStruct& condition, TIFStruct::Part part, std::string_view inner, int depth) {
  std::string value;
  size_t i = 0;
  while (i < inner.size()) {
    size_t end = 0;
    // A "(" that does not start a full condition is ordinary text, so "f(x)" stays one value. The
    // inner text "ab(c)?(d):(e)f" gives three pieces: the value "ab", a condition and the value
    // "f".
    if (inner[i] == '(' && ifstring::IsConditionAt(inner, i, end)) {
      // The text gathered so far goes in first to keep the pieces in reading order; the exchange
      // leaves `value` empty for what follows the condition.
      if (!value.empty()) condition.Append(part, TIFStruct::MakeValue(std::exchange(value, {})));
      auto nested = ReadCondition(inner, i, end, depth + 1);
      if (!nested) return false;
      condition.Append(part, std::move(nested));
      i = end;
      continue;
    }
    value += inner[i++];
  }
  // An empty inner text adds no piece at all, so the part stays empty and Build writes it as "()".
  if (!value.empty()) condition.Append(part, TIFStruct::MakeValue(std::move(value)));
  return true;
}

std::unique_ptr<TIFStruct> ReadCondition(std::string_view text, size_t position, size_t& end, int depth) {
  // ParseFormula starts at depth 1, so 64 nested levels are read and the 65th gives nullptr, which
  // passes up through every level and fails the whole parse. IsConditionAt also sets `end` for the
  // caller here.
  if (depth > kMaxDepth || !ifstring::IsConditionAt(text, position, end)) return nullptr;
  auto condition = TIFStruct::MakeCondition();
  size_t at = position;
  for (int part = 0; part < 3; ++part) {
    size_t next = 0;
    const std::string group = ifstring::ExtractGroup(text, at, next);
    if (!ReadPart(*condition, static_cast<TIFStruct::Part>(part), Inner(group), depth)) return nullptr;
    // `next` already lies past the "?" or ":" after the group, so `at` points to the next opening
    // parenthesis.
    at = next;
  }
  return condition;
}

// A whole text in condition form.
bool IsWholeCondition(std::string_view text) {
  // A condition followed by more text, such as "(a)?(b):(c)d", is not whole, because `end` stops
  // before the "d".
  size_t end = 0;
  return ifstring::IsConditionAt(text, 0, end) && end == text.size();
}

// The text split into groups joined by "+"; empty when it is not such a chain.
std::vector<std::string> ChainOfGroups(std::string_view text) {
  std::vector<std::string> groups;
  size_t at = 0;
  while (at < text.size()) {
    size_t next = 0;
    std::string group = ifstring::ExtractGroup(text, at, next);
    if (group.empty()) return {};
    // For "(a)+(b)" the first group ends before index 3, where the "+" is, and `next` is 4, the
    // second "(". In "(c)?(t):(e)" index 3 holds "?", so the result is empty and ParseFormula
    // tries the text as a bare condition.
    const size_t separator = at + group.size();
    if (separator < text.size() && text[separator] != '+') return {};
    groups.push_back(std::move(group));
    at = next;
  }
  return groups;
}

// Lays out the pieces of a part from (x, line); answers the right end and the last line used.
std::pair<int, int> LayoutPart(const std::vector<std::unique_ptr<TIFStruct>>& pieces, int x, int line);

// Lays out a condition at (x, y); answers the right end of its condition line and its last line.
std::pair<int, int> LayoutCondition(TIFStruct& item, int x, int y) {
  item.ifLabel = {x, y, 2 * kCharWidth};
  item.openLabel = {x + 2 * kCharWidth, y, kCharWidth};
  auto [conditionEnd, conditionLast] = LayoutPart(item.Pieces(TIFStruct::ConditionPart), x + 3 * kCharWidth, y);
  item.closeLabel = {conditionEnd, y, kCharWidth};
  // THEN goes below the lowest line of the condition part, not simply below y, since a nested
  // condition there takes several lines.
  const int thenLine = conditionLast + kLineHeight;
  item.thenLabel = {x + kCharWidth, thenLine, 4 * kCharWidth};
  const int thenLast = LayoutPart(item.Pieces(TIFStruct::ThenPart), x + 6 * kCharWidth, thenLine).second;
  const int elseLine = thenLast + kLineHeight;
  item.elseLabel = {x + kCharWidth, elseLine, 4 * kCharWidth};
  item.bottom = LayoutPart(item.Pieces(TIFStruct::ElsePart), x + 6 * kCharWidth, elseLine).second;
  return {conditionEnd + kCharWidth, item.bottom};
}

std::pair<int, int> LayoutPart(const std::vector<std::unique_ptr<TIFStruct>>& pieces, int x, int line) {
  int last = line;
  for (const auto& piece : pieces) {
    if (piece->IsCondition()) {
      auto [right, bottom] = LayoutCondition(*piece, x, line);
      // The next piece continues on the same first line, right after the nested condition's ")";
      // the width of its THEN and ELSE lines is not taken into account.
      x = right;
      last = std::max(last, bottom);
    } else {
      piece->valueRect = {x, line, kCharWidth * static_cast<int>(piece->Text().size())};
      piece->bottom = line;
      x += piece->valueRect.width;
    }
  }
  return {x, last};
}

}  // namespace

// --- TIFStruct --------------------------------------------------------------------------------

std::unique_ptr<TIFStruct> TIFStruct::MakeValue(std::string text) {
  // The constructor is private, so make_unique cannot reach it and the item is created with new.
  std::unique_ptr<TIFStruct> item(new TIFStruct(Kind::Value));
  item->text_ = std::move(text);
  return item;
}

std::unique_ptr<TIFStruct> TIFStruct::MakeCondition() { return std::unique_ptr<TIFStruct>(new TIFStruct(Kind::Condition)); }

TIFStruct& TIFStruct::Append(Part part, std::unique_ptr<TIFStruct> piece) {
  // Takes ownership and sets the back pointer that TIFStructManager uses to find an item's
  // siblings. The returned reference outlives growth of the vector, because the vector holds
  // pointers and not the items.
  piece->parent_ = this;
  parts_[part].push_back(std::move(piece));
  return *parts_[part].back();
}

std::unique_ptr<TIFStruct> TIFStruct::Remove(const TIFStruct& piece) {
  for (auto& part : parts_) {
    auto found = std::find_if(part.begin(), part.end(), [&](const auto& p) { return p.get() == &piece; });
    if (found == part.end()) continue;
    // The pointer is moved out before the erase, which would otherwise destroy the piece. Clearing
    // the parent makes the piece count as top-level if it is appended to the manager again.
    std::unique_ptr<TIFStruct> taken = std::move(*found);
    part.erase(found);
    taken->parent_ = nullptr;
    return taken;
  }
  return nullptr;
}

namespace {
void MoveAmong(std::vector<std::unique_ptr<TIFStruct>>& list, const TIFStruct& item, int step) {
  auto found = std::find_if(list.begin(), list.end(), [&](const auto& p) { return p.get() == &item; });
  if (found == list.end()) return;
  const auto from = static_cast<size_t>(found - list.begin());
  // Signed arithmetic lets a step of -1 from index 0 become -1 and be refused, where an unsigned
  // index would wrap round.
  const auto to = static_cast<long>(from) + step;
  if (to < 0 || to >= static_cast<long>(list.size())) return;
  std::swap(list[from], list[static_cast<size_t>(to)]);
}
}  // namespace

void TIFStruct::Move(const TIFStruct& piece, int step) {
  // A piece sits in one part, so the other two lists find no match and change nothing; a piece
  // cannot cross from one part to another.
  for (auto& part : parts_) MoveAmong(part, piece, step);
}

bool TIFStruct::HasEmptyValue() const {
  // A part without pieces does not count as an empty value; the search looks at existing value
  // items.
  if (!IsCondition()) return text_.empty();
  for (const auto& part : parts_)
    for (const auto& piece : part)
      if (piece->HasEmptyValue()) return true;
  return false;
}

std::string TIFStruct::Build() const {
  if (!IsCondition()) return text_;
  // Pieces are joined without a separator, so neighbouring values "ab" and "cd" in one part read
  // back as the single value "abcd".
  std::string parts[3];
  for (int p = 0; p < 3; ++p)
    for (const auto& piece : parts_[p]) parts[p] += piece->Build();
  return "(" + parts[0] + ")?(" + parts[1] + "):(" + parts[2] + ")";
}

// --- TIFStructManager -------------------------------------------------------------------------

TIFStruct& TIFStructManager::Append(std::unique_ptr<TIFStruct> item) {
  // The parent is not set here: Delete and Move take a null parent to mean a top-level item, so
  // the item handed in must have none.
  items_.push_back(std::move(item));
  return *items_.back();
}

void TIFStructManager::Delete(const TIFStruct& item) {
  if (TIFStruct* parent = item.Parent()) {
    if (auto taken = parent->Remove(item)) discarded_.push_back(std::move(taken));
    return;
  }
  auto found = std::find_if(items_.begin(), items_.end(), [&](const auto& p) { return p.get() == &item; });
  if (found == items_.end()) return;
  discarded_.push_back(std::move(*found));
  items_.erase(found);
}

void TIFStructManager::Move(const TIFStruct& item, int step) {
  if (TIFStruct* parent = item.Parent()) parent->Move(item, step);
  else MoveAmong(items_, item, step);
}

void TIFStructManager::Clear() {
  for (auto& item : items_) discarded_.push_back(std::move(item));
  items_.clear();
}

bool TIFStructManager::ParseFormula(std::string_view text) {
  const std::string outer = ifstring::ExtractOuterParens(ifstring::RemoveBlanksAroundParens(text));
  if (outer.empty() || !Balanced(outer)) return false;
  // Everything is read into a separate list, so each early return leaves the present items
  // untouched.
  std::vector<std::unique_ptr<TIFStruct>> read;
  const std::vector<std::string> groups = ChainOfGroups(outer);
  if (!groups.empty()) {
    for (const std::string& group : groups) {
      const std::string inner = Inner(group);
      if (IsWholeCondition(inner)) {
        size_t end = 0;
        auto condition = ReadCondition(inner, 0, end, 1);
        if (!condition) return false;
        read.push_back(std::move(condition));
      } else {
        read.push_back(TIFStruct::MakeValue(inner));
      }
    }
  } else if (IsWholeCondition(outer)) {
    size_t end = 0;
    auto condition = ReadCondition(outer, 0, end, 1);
    if (!condition) return false;
    read.push_back(std::move(condition));
  } else {
    return false;
  }
  Clear();
  items_ = std::move(read);
  return true;
}

std::string TIFStructManager::BuildFormula() {
  // From here on, references to items deleted or replaced earlier are invalid, so controls showing
  // them must be gone before this call.
  discarded_.clear();
  std::string text;
  for (const auto& item : items_) {
    if (!text.empty()) text += " + ";
    text += "(" + (item->IsCondition() ? item->Build() : QuotedValue(item->Text())) + ")";
  }
  return "\"" + text + "\"";
}

void TIFStructManager::Layout() {
  int top = drawingTop_;
  for (const auto& item : items_) {
    if (item->IsCondition()) {
      LayoutCondition(*item, kLeftMargin, top);
    } else {
      item->valueRect = {kLeftMargin, top, kCharWidth * static_cast<int>(item->Text().size())};
      item->bottom = top;
    }
    // `bottom` is the top of the item's last line, so two line heights leave one empty line
    // between items: a value at 0 puts the next item at 26.
    top = item->bottom + kLineHeight + kLineHeight;
  }
}

// --- Text functions ---------------------------------------------------------------------------

namespace ifstring {

std::string RemoveBlanksAroundParens(std::string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (IsBlank(text[i])) {
      // The whole run of blanks is judged at once, and kept unchanged when no parenthesis touches
      // it: "(a) + (b c)" becomes "(a)+(b c)".
      size_t next = i;
      while (next < text.size() && IsBlank(text[next])) ++next;
      const bool afterParen = !out.empty() && IsParen(out.back());
      const bool beforeParen = next < text.size() && IsParen(text[next]);
      if (!afterParen && !beforeParen) out.append(text.substr(i, next - i));
      i = next - 1;
      continue;
    }
    out += text[i];
  }
  return out;
}

std::string ExtractOuterParens(std::string_view text) {
  // This also drops the double quotes that BuildFormula puts around the text. The stretch found
  // may still be unbalanced, which ParseFormula checks next.
  const size_t first = text.find('(');
  const size_t last = text.rfind(')');
  if (first == std::string_view::npos || last == std::string_view::npos || last < first) return {};
  return std::string(text.substr(first, last - first + 1));
}

std::string ExtractGroup(std::string_view text, size_t position, size_t& next) {
  if (position >= text.size() || text[position] != '(') return {};
  int depth = 0;
  for (size_t i = position; i < text.size(); ++i) {
    if (text[i] == '(') ++depth;
    if (text[i] == ')' && --depth == 0) {
      // Skips the closing parenthesis and the one-character separator after it. For a group that
      // ends the text, `next` is size + 1, so callers must compare it with the size before
      // indexing. On failure it keeps its old value.
      next = i + 2;
      return std::string(text.substr(position, i - position + 1));
    }
  }
  return {};
}

bool IsConditionAt(std::string_view text, size_t position, size_t& end) {
  size_t next = 0;
  const std::string condition = ExtractGroup(text, position, next);
  // `next - 1` is the character right after the group. For "(c)?(t):(e)" the "?" is found at 3,
  // the ":" at 7, and `end` becomes 11.
  if (condition.empty() || next - 1 >= text.size() || text[next - 1] != '?') return false;
  const size_t thenAt = next;
  const std::string thenGroup = ExtractGroup(text, thenAt, next);
  if (thenGroup.empty() || next - 1 >= text.size() || text[next - 1] != ':') return false;
  const std::string elseGroup = ExtractGroup(text, next, next);
  if (elseGroup.empty()) return false;
  end = next - 1;
  return end - position > kShortestCondition;
}

}  // namespace ifstring

}  // namespace mv::devtools

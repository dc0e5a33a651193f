#include "platform/zelmar5/uParsers.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>

#include "platform/belmaro/uText.h"
#include "platform/com/uDateTime.h"
#include "platform/zelmar5/uExprCompiler.h"
#include "platform/zelmar5/uExprNodes.h"
#include "platform/zelmar5/uExprParser.h"

namespace mv {

namespace {

// A date-time as the language reads it back, milliseconds included.
std::string DateTimeLiteralText(double value) {
  std::string text = DateTimeToText(value);
  if (const int ms = DecodeDateTime(value).millisecond; ms != 0) {
    char buf[8];
    std::snprintf(buf, sizeof buf, ".%03d", ms);
    text += buf;
  }
  return text;
}

}  // namespace

EExpressionError::EExpressionError(const std::string& text, int position, const std::string& detail)
    : EBaseException("Parsers",
                     "Ошибка в выражении \"" + text + "\"" +
                         (position > 0 ? " (позиция " + std::to_string(position) + ")" : std::string()) + ": " + detail,
                     "CreateExpressionList", E_INVALIDARG),
      TextErrorPlace(text, position, detail) {}

void IExprBinder::Fail(int position, const std::string& detail) const {
  throw EExpressionError(text_ ? *text_ : std::string(), position, detail);
}

ExprNodePtr IExprBinder::BindAggregate(const std::string& name, std::vector<ExprNodePtr>, int position) {
  Fail(position, "агрегатная функция " + name + " допустима только при группировке данных");
}

int32_t DateEx(double date) {
  const DateParts p = DecodeDateTime(date);
  return p.year * 10000 + p.month * 100 + p.day;
}

int32_t StringToDateEx(std::string_view text) {
  const std::string_view t = TrimView(text);
  if (t.empty()) return 0;
  if (t.size() == 8 && std::all_of(t.begin(), t.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    const int v = std::stoi(std::string(t));
    return IsValidDate(v / 10000, v / 100 % 100, v % 100) ? v : 0;
  }
  if (auto d = TryTextToDateTime(t)) return DateEx(*d);
  return 0;
}

std::string QuoteExprString(std::string_view text) {
  std::string out = "'";
  for (char c : text) {
    if (c == '\'') out += '\'';
    out += c;
  }
  out += '\'';
  return out;
}

std::string ExprLiteral(const Variant& value) {
  switch (value.Type()) {
    case VarType::Empty:
    case VarType::Null: return "null";
    case VarType::Boolean: return value.AsBool() ? "1" : "0";
    case VarType::Int32:
    case VarType::Int64: return std::to_string(value.AsInt64());
    case VarType::Double:
    case VarType::Currency: {
      const double v = value.AsDouble();
      // The language has no literal for these, and their text would read as a field name.
      if (!std::isfinite(v))
        throw EBaseException("Parsers", "Значение \"" + FormatDouble(v, '.') + "\" не является конечным числом",
                             "ExprLiteral", E_INVALIDARG);
      return FormatDouble(v, '.');
    }
    case VarType::Date: return QuoteExprString(DateTimeLiteralText(value.AsDate()));
    default: return QuoteExprString(value.AsString());
  }
}

ExprNodePtr TRelationBinder::BindIdentifier(const std::string& name, bool, int position) {
  const int i = relation_.FindColumn(name);
  if (i < 0) Fail(position, "поле \"" + name + "\" не найдено");
  return MakeColumnNode(relation_.ColumnAt(i));
}

std::unique_ptr<TExpression> TExpression::Compile(std::string_view text, IExprBinder& binder) {
  std::unique_ptr<TExpression> e(new TExpression());
  e->text_ = std::make_shared<const std::string>(text);
  binder.SetText(e->text_.get());
  const expr::AstPtr tree = expr::ParseExpression(*e->text_);
  e->root_ = expr::CompileExpression(*e->text_, *tree, binder, e->items_);
  binder.SetText(nullptr);
  return e;
}

std::vector<std::string> TExpression::FieldNames() const {
  std::vector<std::string> names;
  for (const ExprItem& item : items_) {
    if (item.kind != ExprItemKind::FieldRef || item.name.empty()) continue;
    if (std::none_of(names.begin(), names.end(), [&](const std::string& n) { return SameText(n, item.name); }))
      names.push_back(item.name);
  }
  return names;
}

Variant TExpression::Evaluate(RecBuf buffer) {
  EvalContext ctx;
  ctx.buffer = buffer;
  return ExprToVariant(root_->Eval(ctx));
}

bool TExpression::Test(RecBuf buffer) {
  EvalContext ctx;
  ctx.buffer = buffer;
  return root_->Test(ctx);
}

size_t TExpression::Select(const RecBuf* in, size_t n, RecBuf* out) {
  EvalContext ctx;
  // A run of consecutive buffers goes column by column where every node can.
  if (expr::IsRun(in, n)) {
    if (mask_.size() < n) mask_.resize(n);
    if (root_->Mask(ctx, in[0], n, mask_.data())) return expr::Compress(in[0], n, mask_.data(), out);
  }
  return root_->Select(ctx, in, n, out);
}

// ---------------------------------------------------------------------------------------------
// CreateExpressionList / CalcExpressionList

namespace {

class CallbackIdentNode : public ExprNode {
 public:
  explicit CallbackIdentNode(ExprIdentifier& id) : ExprNode(StaticType::Any), id_(id) {}
  ExprScalar Eval(EvalContext& ctx) override {
    const auto* cb = static_cast<const ValueCallback*>(ctx.user);
    if (!cb || !*cb) return ExprScalar::Null();
    value_.kind = id_.kind;
    value_.number = 0;
    value_.text.clear();
    (*cb)(id_, value_);
    switch (value_.kind) {
      case ExprValueKind::Number:
      case ExprValueKind::IsNullTest: return ExprScalar::Number(value_.number);
      case ExprValueKind::String: return ExprScalar::String(value_.text);
      case ExprValueKind::None: return ExprScalar::Null();
    }
    return ExprScalar::Null();
  }
  bool GivesNullFlag() const override { return id_.kind == ExprValueKind::IsNullTest; }

 private:
  ExprIdentifier& id_;
  ExprValue value_;
};

class CallbackBinder : public IExprBinder {
 public:
  CallbackBinder(std::vector<std::unique_ptr<ExprIdentifier>>& ids, const IdentifierCallback& cb) : ids_(ids), cb_(cb) {}
  ExprNodePtr BindIdentifier(const std::string& name, bool isNullTest, int) override {
    const std::string key = FoldCase(name) + (isNullTest ? "\x01" : "");
    auto it = byName_.find(key);
    ExprIdentifier* id;
    if (it != byName_.end()) {
      id = it->second;
    } else {
      ids_.push_back(std::make_unique<ExprIdentifier>());
      id = ids_.back().get();
      id->name = name;
      id->kind = isNullTest ? ExprValueKind::IsNullTest : ExprValueKind::Number;
      byName_.emplace(key, id);
      if (cb_) cb_(*id);
      if (isNullTest) id->kind = ExprValueKind::IsNullTest;
    }
    return std::make_unique<CallbackIdentNode>(*id);
  }

 private:
  std::vector<std::unique_ptr<ExprIdentifier>>& ids_;
  const IdentifierCallback& cb_;
  std::map<std::string, ExprIdentifier*> byName_;
};

}  // namespace

std::vector<ExprIdentifier*> TExpressionList::Identifiers() const {
  std::vector<ExprIdentifier*> out;
  for (const auto& id : identifiers_) out.push_back(id.get());
  return out;
}

std::unique_ptr<TExpressionList> CreateExpressionList(std::string_view text, const IdentifierCallback& onIdentifier) {
  auto list = std::make_unique<TExpressionList>();
  CallbackBinder binder(list->identifiers_, onIdentifier);
  list->expression_ = TExpression::Compile(text, binder);
  return list;
}

ExprValue CalcExpressionList(TExpressionList& list, const ValueCallback& onValue) {
  EvalContext ctx;
  ctx.user = &onValue;
  const ExprScalar v = list.Expression().Eval(ctx);
  ExprValue out;
  switch (v.kind) {
    case ExprKind::Number:
      out.kind = ExprValueKind::Number;
      out.number = v.num;
      break;
    case ExprKind::String:
      out.kind = ExprValueKind::String;
      out.text.assign(v.str);
      break;
    case ExprKind::Null: out.kind = ExprValueKind::None; break;
  }
  return out;
}

}  // namespace mv

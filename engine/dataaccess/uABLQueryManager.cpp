/*
 * Answers a SELECT by running a script instead of querying a database. ProcessQueryResult takes
 * the statement apart and hands a SELECT to OpenSource, which fills a variables object with the
 * criteria, runs the macro with it and reads the answer back from the same object.
 * RecordsetOfAnswer brings a text or an object to one recordset interface, from which TakeRows
 * gets the rows. A text is parsed only when its rows are copied, so an empty one raises there and
 * not when it is wrapped.
 */
#include "engine/dataaccess/uABLQueryManager.h"

#include <algorithm>

#include "engine/components/uProjectUtils.h"
#include "engine/fields/uCommonUtils.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uText.h"
#include "platform/tarvel5/uVariables.h"

namespace mv {

namespace {

std::string Unquoted(const std::string& value) {
  // The length check leaves a lone quote as it is, since its front and back are the same
  // character.
  if (value.size() >= 2 && (value.front() == '\'' || value.front() == '"') && value.back() == value.front())
    return value.substr(1, value.size() - 2);
  return value;
}

// The rows of a text answer: separated by line breaks or "|" (script texts hold no line break).
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find_first_of("\r\n|", start);
    if (end == std::string::npos) end = text.size();
    // Empty pieces, such as the one between \r and \n, are dropped and make no row:
    // "A;B\r\n1;2|3;4" gives three lines.
    if (end > start) lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

// The rows of a text answer: a line of column names, then one line per row.
class TTextRecordset : public ComImplements<ComObjectRoot, IPlanningRecordset> {
 public:
  explicit TTextRecordset(std::string text) : text_(std::move(text)) {}
  void CopyTo(TStaticSet& target) override {
    const std::vector<std::string> lines = Lines(text_);
    if (lines.empty()) throw EBaseException("TABLQManager", "Недопустимое значение параметра Данные", "OpenSource");
    const std::vector<std::string> names = SplitText(lines[0], ';');
    for (const std::string& name : names) target.AddField(Trim(name), FieldType::String, 0);
    target.Open();
    for (size_t row = 1; row < lines.size(); ++row) {
      const std::vector<std::string> values = SplitText(lines[row], ';');
      target.Append();
      // A short row leaves its last columns unset and values beyond the named columns are ignored:
      // under the names A;B the row 1;2;3 keeps 1 and 2.
      for (size_t column = 0; column < names.size() && column < values.size(); ++column)
        target.Fields(static_cast<int>(column)).SetAsString(values[column]);
      target.Post();
    }
  }
  void Close() override {}

 private:
  std::string text_;
};

ComPtr<IPlanningRecordset> RecordsetOfAnswer(const Variant& data) {
  if (data.IsString()) return MakeCom<TTextRecordset>(data.AsString());
  // An object without IPlanningRecordset falls through to the exception below.
  if (data.IsUnknown())
    if (auto recordset = data.AsUnknown().As<IPlanningRecordset>()) return recordset;
  throw EBaseException("TABLQManager", "Недопустимое значение параметра", "OpenSource");
}

}  // namespace

TABLQManager::TABLQManager() {
  if (!GetProjectServer())
    throw EBaseException(ClassName(), "Нет проекта рабочего места для выполнения сценариев", "Connect");
}

bool TABLQManager::ProcessQueryResult(bool open, const std::string& sql) {
  if (!open) return true;
  const TStatementTarget target = AnalyzeStatement(sql);
  if (target.source.empty()) return false;
  if (target.kind == StatementKind::Update) {
    UpdateRecord(target.source, BuildXmlRecord(ParamTexts()));
    return true;
  }
  if (target.kind != StatementKind::Select) return false;
  if (!OpenSource(target.source, FilterToCriteria(WhereToFilter(sql))))
    throw EBaseException(ClassName(), "TABLQManager.ProcessQueryResult: получить источник данных не удалось!",
                         "ProcessQueryResult");
  return true;
}

bool TABLQManager::OpenSource(const std::string& source, const std::string& criteria) {
  ComPtr<IVariables> variables = CoVariables::Create();
  for (const std::string& item : SplitQuotedList(criteria, ',')) {
    const std::string name = Trim(ExtractPairName(item));
    // Trimmed before unquoting, because Unquoted compares the very first and last characters.
    if (!name.empty()) variables->Set(name, Variant(Unquoted(Trim(ExtractPairValue(item, false)))));
  }
  variables->Set("Критерии", Variant(criteria));
  std::string script = source;
  const size_t colon = source.find(':');
  // The resource is cut off before dots become backslashes, so its own dots stay:
  // "Branch.Sub.Macro:a.b" runs Macro of Branch\Sub with the resource a.b. Only the first colon
  // splits.
  if (colon != std::string::npos) {
    script = source.substr(0, colon);
    variables->Set("ИмяРесурса", Variant(source.substr(colon + 1)));
  }
  std::replace(script.begin(), script.end(), '.', '\\');
  const size_t last = script.rfind('\\');
  const std::string branch = last == std::string::npos ? "%root%" : script.substr(0, last);
  const std::string macro = last == std::string::npos ? script : script.substr(last + 1);
  ExecABL(branch, macro, {Variant(variables)}, false);
  if (!variables->Has("Данные")) return false;
  // The temporary pointer holds the recordset only until the end of this statement.
  TakeRows(*RecordsetOfAnswer(variables->Get("Данные")));
  return true;
}

}  // namespace mv

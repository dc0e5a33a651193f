// Checks a field's text against the regular expression in its description and raises when the two
// disagree. Execute takes the layer and field from the parameters, RegExpToPattern turns the
// stored expression into a pattern, and RegExpMatchesWhole compiles and runs it through PCRE2 on
// each call, keeping nothing between calls. An empty pattern or value ends the check early. The
// width macro must stand before pcre2.h, which uses it to map its generic names to the 8-bit
// forms.
#define PCRE2_CODE_UNIT_WIDTH 8
#include "engine/manager/uValidateFieldByRegExp.h"

#include <pcre2.h>

#include <memory>

#include "engine/layer/uLayerItf.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uObjectFactory.h"
#include "platform/belmaro/uText.h"
#include "platform/com/uObjectHandles.h"
#include "platform/orvanta/uController.h"

namespace mv {

namespace {
constexpr const char* kSender = "TValidateFieldByRegExp";
constexpr std::string_view kListStart = "Символы[[";
constexpr std::string_view kListEnd = "]]";
// A hostile pattern must not hold the host: matching stops after this many steps.
constexpr uint32_t kMatchLimit = 1'000'000;
// Bounds the nesting of backtracking, and with it the memory one match can take.
constexpr uint32_t kDepthLimit = 10'000;
constexpr int32_t kAppliedTypeSubstituted = 1;  // bit of "FieldFlags"

// The search resumes after the inserted text, so a replacement is not scanned again. `from` must
// not be empty, or the loop would not end.
std::string ReplaceAll(std::string text, std::string_view from, std::string_view to) {
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

struct CodeFree {
  void operator()(pcre2_code* code) const { pcre2_code_free(code); }
};
struct MatchDataFree {
  void operator()(pcre2_match_data* data) const { pcre2_match_data_free(data); }
};
struct MatchContextFree {
  void operator()(pcre2_match_context* context) const { pcre2_match_context_free(context); }
};

std::string PcreMessage(int code) {
  PCRE2_UCHAR buffer[256];
  pcre2_get_error_message(code, buffer, sizeof buffer);
  return reinterpret_cast<const char*>(buffer);
}
}  // namespace

std::string RegExpToPattern(const std::string& expression) {
  const size_t start = expression.find(kListStart);
  if (start == std::string::npos) return expression;
  // A pattern after "]]" wins over the list: "Символы[[a..z]]\d+" gives "\d+", while
  // "Символы[[a..z0..9]]" gives "[a-z0-9]*".
  const size_t end = expression.find(kListEnd);
  const std::string after = end == std::string::npos ? std::string() : expression.substr(end + kListEnd.size());
  if (!after.empty()) return after;
  const size_t listStart = start + kListStart.size();
  const size_t listEnd = expression.find(kListEnd, listStart);
  // Without a closing "]]" the list runs to the end of the expression.
  const std::string list = expression.substr(listStart, listEnd == std::string::npos ? std::string::npos : listEnd - listStart);
  return "[" + ReplaceAll(list, "..", "-") + "]*";
}

// With both ends anchored the engine backtracks until the whole text is used: "a|ab" accepts "ab"
// but not "abc".
bool RegExpMatchesWhole(const std::string& pattern, const std::string& text) {
  int error = 0;
  PCRE2_SIZE errorOffset = 0;
  std::unique_ptr<pcre2_code, CodeFree> code(
      pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()), pattern.size(),
                    PCRE2_UTF | PCRE2_ANCHORED | PCRE2_ENDANCHORED, &error, &errorOffset, nullptr));
  // PCRE2 gives the offset in bytes from zero, so the reported position counts bytes from one.
  if (!code)
    throw EBaseException(kSender,
                         "Ошибка в регулярном выражении " + pattern + " (позиция " + std::to_string(errorOffset + 1) +
                             "): " + PcreMessage(error),
                         "Perform");
  std::unique_ptr<pcre2_match_context, MatchContextFree> context(pcre2_match_context_create(nullptr));
  pcre2_set_match_limit(context.get(), kMatchLimit);
  pcre2_set_depth_limit(context.get(), kDepthLimit);
  std::unique_ptr<pcre2_match_data, MatchDataFree> data(pcre2_match_data_create_from_pattern(code.get(), nullptr));
  const int result =
      pcre2_match(code.get(), reinterpret_cast<PCRE2_SPTR>(text.data()), text.size(), 0, 0, data.get(), context.get());
  // A match returns the highest captured group plus one, so 1 without groups. Negative codes other
  // than "no match", such as a reached limit or invalid UTF-8, raise below instead of passing for
  // a mismatch.
  if (result >= 0) return true;
  if (result == PCRE2_ERROR_NOMATCH) return false;
  throw EBaseException(kSender, "Не удалось проверить значение по регулярному выражению " + pattern + ": " + PcreMessage(result),
                       "Perform");
}

void TValidateFieldByRegExp::Execute(IParamValues* params) {
  CheckRequiredParams(ClassName(), params, {"Слой", "Поле"});
  auto layer = params->Get_Value("Слой").AsInterface<ILayer>();
  auto* field = ResolveHandleAs<TField>(params->Get_Value("Поле").AsInt64Or(0));
  if (!layer || !field) throw EIllegalArgumentException(ClassName(), "В параметрах нет слоя или поля", "Perform");
  ILayerFieldsDescription* description = layer->GetDescription()->Fields()->FindByName(field->FieldName());
  const std::string pattern = RegExpToPattern(description->Get_RegExpress());
  const std::string text = field->AsString();
  // An empty value passes even where a pattern such as "\d+" would refuse it.
  if (pattern.empty() || text.empty() || RegExpMatchesWhole(pattern, text)) return;
  std::string message;
  // The applied type's message is used only if the flag is set, the object is created and the
  // trimmed text is not empty; otherwise the general message is raised.
  if (description->Get_FieldFlags() & kAppliedTypeSubstituted)
    if (auto source = CreateObjectAs<IAppliedTypeMessages>("TLayersManager"))
      message = Trim(source->GetAppliedTypeErrorMessage(description->Get_FieldTypeRef()));
  if (!message.empty())
    throw EBaseException(ClassName(), message + "\n\rВыражение: " + pattern + "\r\nЗначение: " + text, "Perform");
  throw EBaseException(ClassName(),
                       "TValidateFieldByRegExp.Perform: Введенные данные не соответствуют регулярному выражению " +
                           pattern + "\r\nЗначение: " + text,
                       "Perform");
}

}  // namespace mv

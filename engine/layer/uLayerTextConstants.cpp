/*
 * Fills a text in successive passes over one working string: context macros, then each constant in
 * list order, then expression segments, then whatever marked segments are left. The three segment
 * passes share one scanner and differ in the matcher, which says whether a segment is theirs, what
 * its value is and where the scan goes on. The order matters: the last pass accepts any segment,
 * so run earlier it would use up those meant for constants and expressions.
 */
#include "engine/layer/uLayerTextConstants.h"

#include <functional>
#include <optional>

#include "engine/components/uControllersStd.h"
#include "engine/components/uProjectUtils.h"
#include "engine/components/uVariablesUtils.h"
#include "platform/belmaro/uParamValues.h"
#include "platform/belmaro/uText.h"
#include "platform/orvanta/uController.h"
#include "platform/orvanta/uControllerCaller.h"

namespace mv {

namespace {

constexpr std::string_view kSegmentOpen = "<!--";
constexpr std::string_view kDashes = "--";
constexpr std::string_view kExpressionOpen = "<!--%";
constexpr std::string_view kExpressionClose = "%--";

bool HasText(const Variant& value) { return !value.IsNullOrEmpty() && !value.AsString().empty(); }

// Whether `name` stands at `at` (letter case aside; case variants of Latin and Cyrillic letters
// have the same length).
bool NameAt(std::string_view text, size_t at, std::string_view name) {
  return at + name.size() <= text.size() && SameText(text.substr(at, name.size()), name);
}

// Every "<name>" replaced in one pass.
std::string ReplaceNameTags(const std::string& text, std::string_view name, const std::string& value) {
  std::string out;
  size_t from = 0;
  for (size_t at = text.find('<'); at != std::string::npos; at = text.find('<', at + 1)) {
    // In "a<Sum>b" with the name "Sum" the "<" is at 1, so the ">" must stand at 1 + 1 + 3 = 5 and
    // copying resumes at 6.
    const size_t close = at + 1 + name.size();
    if (!NameAt(text, at + 1, name) || close >= text.size() || text[close] != '>') continue;
    out.append(text, from, at - from).append(value);
    from = close + 1;
    // Searching goes on behind the tag in the source text, so an inserted value is not scanned
    // again in this pass.
    at = close;
  }
  return out.append(text, from);
}

// What a marked segment starting at some "<!--" is replaced with: its value, and where the scan
// for its end and its default text starts.
struct SegmentMatch {
  size_t scan;
  Variant value;
};
using SegmentMatcher = std::function<std::optional<SegmentMatch>(const std::string& text, size_t start)>;

// The segment runs from its "<!--" to the first ">" after the scan start; the first "--" after
// the scan start opens its default text, which ends before a "--" right before the ">". A value
// with text replaces the segment, else the default text, else nothing.
std::string ReplaceMarkedSegments(const std::string& text, const SegmentMatcher& match) {
  std::string out;
  size_t from = 0;
  for (size_t at = text.find(kSegmentOpen); at != std::string::npos; at = text.find(kSegmentOpen, at + 1)) {
    // This opening lies inside a segment already replaced.
    if (at < from) continue;
    const std::optional<SegmentMatch> segment = match(text, at);
    if (!segment) continue;
    const size_t end = text.find('>', segment->scan);
    // No ">" follows, so no later segment can end either; the rest of the text is kept as it is.
    if (end == std::string::npos) break;
    std::string replacement;
    if (HasText(segment->value)) {
      replacement = segment->value.AsString();
    } else if (const size_t dashes = text.find(kDashes, segment->scan); dashes != std::string::npos && dashes < end) {
      const size_t begin = dashes + kDashes.size();
      // In "<!--Sum--none-->" scanned from 4, the dashes are at 7, begin is 9 and end is 15; the
      // closing "--" at 13 leaves "none". In "<!--Sum-->" begin and end are both 9: the length
      // test keeps the same dashes from counting as the closing pair, and the replacement stays
      // empty.
      const bool closed = end >= begin + kDashes.size() && text.compare(end - kDashes.size(), kDashes.size(), kDashes) == 0;
      if (end > begin) replacement = text.substr(begin, (closed ? end - kDashes.size() : end) - begin);
    }
    out.append(text, from, at - from).append(replacement);
    from = end + 1;
  }
  return out.append(text, from);
}

std::string ReplaceConstant(const std::string& text, const std::string& name, const Variant& value) {
  // Only the plain tag turns an empty value into two quotes; the segment pass gets the raw value,
  // so that its default text can apply.
  const std::string tagValue = HasText(value) ? value.AsString() : "''";
  std::string result = ReplaceNameTags(text, name, tagValue);
  return ReplaceMarkedSegments(result, [&](const std::string& t, size_t at) -> std::optional<SegmentMatch> {
    const size_t nameAt = at + kSegmentOpen.size();
    // The dashes must follow the name at once, so "Sum" does not take the segment of "Sum2".
    if (!NameAt(t, nameAt, name) || t.compare(nameAt + name.size(), kDashes.size(), kDashes) != 0) return std::nullopt;
    return SegmentMatch{nameAt, value};
  });
}

// Evaluates "<!--%expression%--" segments through a controller-call condition in value mode.
class TExpressionEvaluator {
 public:
  TExpressionEvaluator(ILayer& layer, const std::string& text) : layer_(layer), text_(text) {}

  Variant Evaluate(const std::string& expression) {
    if (!triedCompiler_) {
      // Set before the lookup, so a compiler that is not found is not looked for again at the next
      // expression.
      triedCompiler_ = true;
      compiler_ = FindController(kConditionCompilerName);
    }
    try {
      auto caller = MakeCom<TStdControllerCaller>(ComPtr<IObject>(static_cast<IObject*>(&layer_)), "", compiler_);
      caller->AddCondition("=" + expression);
      auto params = MakeCom<TParamValues>();
      params->Set_AsBoolean("ПодстановкаКонстант", true);
      // The text as the caller passed it, not the partly replaced working string.
      params->Set_AsString("Строка", text_);
      params->Set_Value("Слой", ComPtr<ILayer>(&layer_));
      return caller->ConditionValue(params.Get());
    } catch (const std::exception&) {
      // Null has no text, so a failed expression falls back to the segment's default.
      return Variant::Null();
    }
  }

 private:
  ILayer& layer_;
  const std::string& text_;
  ComPtr<IController> compiler_;
  bool triedCompiler_ = false;
};

}  // namespace

std::string ReplaceConstsInText(ILayer& layer, const std::string& text) {
  std::string result = text;
  ComPtr<IVariables> constants = layer.GetExtendedContext();
  if (constants && constants->Count() > 0) {
    ExpandContextMacros(result, static_cast<IParamValues*>(MakeCom<TVariablesObject>(constants).Get()));
    // A value that itself holds a tag or segment of a constant later in the list is filled by that
    // constant's turn; one of an earlier constant is not.
    for (int32_t i = 0; i < constants->Count(); ++i) {
      const std::string name = constants->NameAt(i);
      // An empty name would match "<>".
      if (name.empty()) continue;
      const Variant value = constants->ValueAt(i);
      result = ReplaceConstant(result, name, value);
      // "$Sum" also serves "<Sum>"; the size test keeps a lone "$" from becoming an empty name.
      if (name.front() == '$' && name.size() > 1) result = ReplaceConstant(result, name.substr(1), value);
    }
  }
  TExpressionEvaluator evaluator(layer, text);
  // Constants are already in place here, so an expression may contain their tags.
  result = ReplaceMarkedSegments(result, [&](const std::string& t, size_t at) -> std::optional<SegmentMatch> {
    if (t.compare(at, kExpressionOpen.size(), kExpressionOpen) != 0) return std::nullopt;
    const size_t begin = at + kExpressionOpen.size();
    const size_t close = t.find(kExpressionClose, begin);
    if (close == std::string::npos || Trim(std::string_view(t).substr(begin, close - begin)).empty()) return std::nullopt;
    // Scanning from the closing "%--" keeps a ">" inside the expression from ending the segment:
    // "<!--%a > 0%--no-->" closes at 10 and ends at 17, with "no" as its default.
    return SegmentMatch{close, evaluator.Evaluate(t.substr(begin, close - begin))};
  });
  return ReplaceMarkedSegments(result, [](const std::string&, size_t at) -> std::optional<SegmentMatch> {
    return SegmentMatch{at + kSegmentOpen.size(), Variant::Null()};
  });
}

}  // namespace mv

/*
 * Composes the messages of script failures and passes a run-time failure outwards through nested
 * runs. Each outer script adds its place to the list of callers, and the message is built again
 * from the bare detail, so no place appears twice in it.
 */
#include "platform/host/uAblErrors.h"

#include <fmt/format.h>

namespace mv {

namespace {
constexpr const char* kSender = "АБЛ";
}

// The base is initialised first, so the message is formatted before the strings are moved into the
// members.
EAblSyntaxError::EAblSyntaxError(std::string module, int line, int column, std::string detail)
    : EBaseException(kSender, fmt::format("Синтаксическая ошибка: {} [модуль \"{}\", строка {}, позиция {}]", detail,
                                          module, line, column)),
      module_(std::move(module)),
      line_(line),
      column_(column),
      detail_(std::move(detail)) {}

namespace {

std::string Shown(const TAblPlace& place) {
  return fmt::format("[процедура \"{}\", модуль \"{}\", строка {}]", place.routine, place.module, place.line);
}

// The place and the callers; of a long chain of callers, the innermost and the outermost few.
std::string RuntimeMessage(const std::string& detail, const TAblPlace& place, const std::vector<TAblPlace>& callers) {
  constexpr size_t kShownAtEachEnd = 4;
  std::string message = detail + " " + Shown(place);
  for (size_t i = 0; i < callers.size(); ++i) {
    // Up to 8 callers are all shown. With 11, entries 0-3 are printed, then a count of 3 left out,
    // and `i` jumps to 7 to print 7-10.
    if (i == kShownAtEachEnd && callers.size() > 2 * kShownAtEachEnd) {
      message += fmt::format("; … ещё вызовов: {}", callers.size() - 2 * kShownAtEachEnd);
      i = callers.size() - kShownAtEachEnd;
    }
    message += "; вызов из " + Shown(callers[i]);
  }
  return message;
}

}  // namespace

EAblRuntimeError::EAblRuntimeError(std::string routine, std::string module, int line, std::string detail, HRESULT code,
                                   std::exception_ptr inner, std::vector<TAblPlace> callers)
    : EBaseException(kSender, RuntimeMessage(detail, {routine, module, line}, callers), routine, code),
      module_(std::move(module)),
      line_(line),
      detail_(std::move(detail)),
      inner_(std::move(inner)),
      callers_(std::move(callers)) {}

std::vector<TAblPlace> EAblRuntimeError::CallersWith(TAblPlace caller) const {
  std::vector<TAblPlace> callers = callers_;
  // Appended last because the list runs from the innermost caller outwards.
  callers.push_back(std::move(caller));
  return callers;
}

std::exception_ptr EAblRuntimeError::CalledFrom(TAblPlace caller) const {
  return std::make_exception_ptr(
      EAblRuntimeError(Routine(), module_, line_, detail_, Code(), inner_, CallersWith(std::move(caller))));
}

// Overridden to keep the class: the outer run recognises a stop by its type, and as a plain
// runtime error it would not be marked as one there.
std::exception_ptr EAblRunStopped::CalledFrom(TAblPlace caller) const {
  return std::make_exception_ptr(
      EAblRunStopped(Routine(), Module(), Line(), Detail(), Code(), Inner(), CallersWith(std::move(caller))));
}

EAblError::EAblError(const std::string& message, HRESULT code) : EBaseException(kSender, message, {}, code) {}

}  // namespace mv

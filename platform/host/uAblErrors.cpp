#include "platform/host/uAblErrors.h"

#include <fmt/format.h>

namespace mv {

namespace {
constexpr const char* kSender = "АБЛ";
}

EAblSyntaxError::EAblSyntaxError(std::string module, int line, int column, std::string detail)
    : EBaseException(kSender, fmt::format("Синтаксическая ошибка: {} [модуль \"{}\", строка {}, позиция {}]", detail,
                                          module, line, column)),
      module_(std::move(module)),
      line_(line),
      column_(column),
      detail_(std::move(detail)) {}

EAblRuntimeError::EAblRuntimeError(std::string routine, std::string module, int line, std::string detail, HRESULT code,
                                   std::exception_ptr inner)
    : EBaseException(kSender,
                     fmt::format("{} [процедура \"{}\", модуль \"{}\", строка {}]", detail, routine, module, line),
                     routine, code),
      module_(std::move(module)),
      line_(line),
      detail_(std::move(detail)),
      inner_(std::move(inner)) {}

EAblError::EAblError(const std::string& message, HRESULT code) : EBaseException(kSender, message, {}, code) {}

}  // namespace mv

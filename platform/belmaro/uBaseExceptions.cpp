/*
 * Each constructor here passes its sender, message and method name down to EBaseException and
 * fixes the result code of its kind. EBaseException hands code, message and sender on to EComError
 * and keeps only the method name itself. ExceptionMessage goes the other way, from a captured
 * failure back to text.
 */
#include "platform/belmaro/uBaseExceptions.h"

namespace mv {

EBaseException::EBaseException(std::string sender, const std::string& message, std::string methodName, HRESULT code)
    : EComError(code, message, std::move(sender)), methodName_(std::move(methodName)) {}

ENotImplemented::ENotImplemented(std::string sender, const std::string& message, std::string methodName)
    : EBaseException(std::move(sender), message, std::move(methodName), E_NOTIMPL) {}

EIllegalArgumentException::EIllegalArgumentException(std::string sender, const std::string& message,
                                                     std::string methodName)
    : EBaseException(std::move(sender), message, std::move(methodName), E_INVALIDARG) {}

EIndexOutOfBoundsException::EIndexOutOfBoundsException(std::string sender, const std::string& message,
                                                       std::string methodName)
    : EBaseException(std::move(sender), message, std::move(methodName), DISP_E_BADINDEX) {}

EClassNotSupported::EClassNotSupported(const std::string& className)
    : EBaseException("ObjectFactory", "Класс \"" + className + "\" не поддерживается", "GetChild",
                     CLASS_E_CLASSNOTAVAILABLE),
      className_(className) {}

EClassNotSupported::EClassNotSupported(const std::string& className, const std::string& message)
    : EBaseException("ObjectFactory", message, "GetChild", CLASS_E_CLASSNOTAVAILABLE), className_(className) {}

// Shares its result code with EClassNotSupported, so only the type, the message and the method
// name tell the two apart.
ECreateObjectNotSupported::ECreateObjectNotSupported(const std::string& className)
    : EBaseException("ObjectFactory", "Создание объекта \"" + className + "\" не поддерживается", "CreateObject",
                     CLASS_E_CLASSNOTAVAILABLE),
      className_(className) {}

// The pointer must hold an exception: rethrowing a null one is undefined behaviour.
std::string ExceptionMessage(const std::exception_ptr& failure) {
  try {
    // Rethrowing is how the captured object's type becomes visible to the handlers below.
    std::rethrow_exception(failure);
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    // Reached for thrown values not derived from std::exception, such as an int.
    return "неизвестная ошибка";
  }
}

}  // namespace mv

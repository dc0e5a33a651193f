/*
 * Carries failures across HRESULT boundaries and back. HResultFromCurrentException turns an
 * exception into a code and stores its text for the thread; CheckHResult turns a failed code back
 * into EComError with that text. Both must run on the same thread, before another call replaces
 * the stored text.
 */
#include "platform/com/uHResult.h"

#include <cstdio>
#include <exception>
#include <new>

namespace mv {

namespace {
thread_local ErrorInfo currentErrorInfo;
}

EComError::EComError(HRESULT code, const std::string& message, std::string source)
    : std::runtime_error(message), code_(code), source_(std::move(source)) {}

void SetErrorInfo(ErrorInfo info) { currentErrorInfo = std::move(info); }

void ClearErrorInfo() { currentErrorInfo = {}; }

ErrorInfo TakeErrorInfo() {
  // A moved-from string has unspecified content, hence the explicit reset below.
  ErrorInfo info = std::move(currentErrorInfo);
  currentErrorInfo = {};
  return info;
}

// Call only inside a catch handler: a bare throw with no active exception terminates. EComError
// and bad_alloc must be caught before std::exception, their base.
HRESULT HResultFromCurrentException() noexcept {
  try {
    throw;
  } catch (const EComError& e) {
    SetErrorInfo({e.Source(), e.what()});
    // An exception carrying a success code must still report failure, so E_FAIL replaces it.
    return Failed(e.Code()) ? e.Code() : E_FAIL;
  } catch (const std::bad_alloc&) {
    SetErrorInfo({{}, "Недостаточно памяти"});
    return E_OUTOFMEMORY;
  } catch (const std::exception& e) {
    SetErrorInfo({{}, e.what()});
    return E_FAIL;
  } catch (...) {
    SetErrorInfo({{}, "Неизвестная ошибка"});
    return E_UNEXPECTED;
  }
}

void CheckHResult(HRESULT hr) {
  if (Succeeded(hr)) return;
  // Taking clears the record, so this message cannot attach itself to a later failure.
  ErrorInfo info = TakeErrorInfo();
  if (info.description.empty()) info.description = HResultText(hr);
  throw EComError(hr, info.description, info.source);
}

std::string HResultText(HRESULT hr) {
  switch (hr) {
    case E_NOTIMPL: return "Операция не реализована";
    case E_NOINTERFACE: return "Интерфейс не поддерживается";
    case E_POINTER: return "Неверный указатель";
    case E_ABORT: return "Операция прервана";
    case E_INVALIDARG: return "Неверный аргумент";
    case E_OUTOFMEMORY: return "Недостаточно памяти";
    case DISP_E_MEMBERNOTFOUND: return "Член не найден";
    case DISP_E_PARAMNOTFOUND: return "Параметр не найден";
    case DISP_E_TYPEMISMATCH: return "Несоответствие типов";
    case DISP_E_UNKNOWNNAME: return "Неизвестное имя";
    case DISP_E_BADINDEX: return "Неверный индекс";
    case DISP_E_BADPARAMCOUNT: return "Неверное число параметров";
    case CLASS_E_CLASSNOTAVAILABLE: return "Класс недоступен";
    case REGDB_E_CLASSNOTREG: return "Класс не зарегистрирован";
    default: break;
  }
  char buf[48];
  std::snprintf(buf, sizeof buf, "Ошибка 0x%08X", static_cast<unsigned>(hr));
  return buf;
}

}  // namespace mv

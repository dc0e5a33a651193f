#pragma once
// Result codes at object boundaries, the error information that travels with them,
// and the conversion of exceptions into codes and back.

#include <cstdint>
#include <stdexcept>
#include <string>

namespace mv {

using HRESULT = int32_t;

constexpr HRESULT S_OK = 0;
constexpr HRESULT S_FALSE = 1;
constexpr HRESULT E_NOTIMPL = static_cast<HRESULT>(0x80004001u);
constexpr HRESULT E_NOINTERFACE = static_cast<HRESULT>(0x80004002u);
constexpr HRESULT E_POINTER = static_cast<HRESULT>(0x80004003u);
constexpr HRESULT E_ABORT = static_cast<HRESULT>(0x80004004u);
constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005u);
constexpr HRESULT E_UNEXPECTED = static_cast<HRESULT>(0x8000FFFFu);
constexpr HRESULT E_ACCESSDENIED = static_cast<HRESULT>(0x80070005u);
constexpr HRESULT E_OUTOFMEMORY = static_cast<HRESULT>(0x8007000Eu);
constexpr HRESULT E_INVALIDARG = static_cast<HRESULT>(0x80070057u);
constexpr HRESULT DISP_E_UNKNOWNINTERFACE = static_cast<HRESULT>(0x80020001u);
constexpr HRESULT DISP_E_MEMBERNOTFOUND = static_cast<HRESULT>(0x80020003u);
constexpr HRESULT DISP_E_PARAMNOTFOUND = static_cast<HRESULT>(0x80020004u);
constexpr HRESULT DISP_E_TYPEMISMATCH = static_cast<HRESULT>(0x80020005u);
constexpr HRESULT DISP_E_UNKNOWNNAME = static_cast<HRESULT>(0x80020006u);
constexpr HRESULT DISP_E_EXCEPTION = static_cast<HRESULT>(0x80020009u);
constexpr HRESULT DISP_E_OVERFLOW = static_cast<HRESULT>(0x8002000Au);
constexpr HRESULT DISP_E_BADINDEX = static_cast<HRESULT>(0x8002000Bu);
constexpr HRESULT DISP_E_BADPARAMCOUNT = static_cast<HRESULT>(0x8002000Eu);
constexpr HRESULT CLASS_E_NOAGGREGATION = static_cast<HRESULT>(0x80040110u);
constexpr HRESULT CLASS_E_CLASSNOTAVAILABLE = static_cast<HRESULT>(0x80040111u);
constexpr HRESULT REGDB_E_CLASSNOTREG = static_cast<HRESULT>(0x80040154u);

constexpr bool Succeeded(HRESULT hr) { return hr >= 0; }
constexpr bool Failed(HRESULT hr) { return hr < 0; }

// The base of every exception that knows which result code it stands for at a boundary.
class EComError : public std::runtime_error {
 public:
  EComError(HRESULT code, const std::string& message, std::string source = {});
  HRESULT Code() const { return code_; }
  const std::string& Source() const { return source_; }

 private:
  HRESULT code_;
  std::string source_;
};

// What a failed call leaves behind for its caller (one per thread, like the original error objects).
struct ErrorInfo {
  std::string source;
  std::string description;
};

void SetErrorInfo(ErrorInfo info);
void ClearErrorInfo();
// Takes the current thread's error information and clears it.
ErrorInfo TakeErrorInfo();

// To be called inside a catch block at a boundary: records the exception's message as error
// information and answers its code (E_FAIL for exceptions that carry none).
HRESULT HResultFromCurrentException() noexcept;

// Runs `body` and answers S_OK, or the code of what it raised.
template <class Body>
HRESULT ComBoundary(Body&& body) noexcept {
  try {
    body();
    return S_OK;
  } catch (...) {
    return HResultFromCurrentException();
  }
}

// The other direction: a failed code becomes an EComError carrying the recorded message.
void CheckHResult(HRESULT hr);

// A short description of a result code for messages.
std::string HResultText(HRESULT hr);

}  // namespace mv

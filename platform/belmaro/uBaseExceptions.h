#pragma once
// The exception family of the system. Every failure is one of these (or derives from one);
// at an object boundary they turn into result codes with their message as error information.

#include <exception>
#include <string>

#include "platform/com/uHResult.h"

namespace mv {

// Sender (the class or object that failed), a Russian message and the method name.
class EBaseException : public EComError {
 public:
  EBaseException(std::string sender, const std::string& message, std::string methodName = {},
                 HRESULT code = E_FAIL);
  const std::string& Sender() const { return Source(); }
  std::string Message() const { return what(); }
  const std::string& MethodName() const { return methodName_; }

 private:
  std::string methodName_;
};

class ENotImplemented : public EBaseException {
 public:
  ENotImplemented(std::string sender, const std::string& message, std::string methodName = {});
};

class EIllegalArgumentException : public EBaseException {
 public:
  EIllegalArgumentException(std::string sender, const std::string& message, std::string methodName = {});
};

class EIndexOutOfBoundsException : public EBaseException {
 public:
  EIndexOutOfBoundsException(std::string sender, const std::string& message, std::string methodName = {});
};

// Nothing in a factory answers the class name.
class EClassNotSupported : public EBaseException {
 public:
  explicit EClassNotSupported(const std::string& className);
  // The same failure told in the caller's own words.
  EClassNotSupported(const std::string& className, const std::string& message);
  const std::string& ClassName() const { return className_; }

 private:
  std::string className_;
};

// A factory knows the name but cannot create an object of it.
class ECreateObjectNotSupported : public EBaseException {
 public:
  explicit ECreateObjectNotSupported(const std::string& className);
  const std::string& ClassName() const { return className_; }

 private:
  std::string className_;
};

// Where a text that does not parse (a filter, a condition) went wrong; exceptions about such
// texts carry it beside their message.
class TextErrorPlace {
 public:
  // position: the character (code point) position in the text, from 1; 0 when unknown.
  TextErrorPlace(std::string text, int position, std::string detail)
      : text_(std::move(text)), position_(position), detail_(std::move(detail)) {}
  const std::string& Text() const { return text_; }
  int Position() const { return position_; }
  const std::string& Detail() const { return detail_; }

 private:
  std::string text_;
  int position_;
  std::string detail_;
};

// The text of a caught failure: its message, or "неизвестная ошибка" for one that is no exception.
std::string ExceptionMessage(const std::exception_ptr& failure);

}  // namespace mv

#pragma once
// The bytes script values hold, as the memory limit of script runs counts them: a text by its
// length, an array by its items, the collections scripts make and fill (the platform's lists,
// maps by string key or by object, variables collections) by their entries and what the entries
// hold. Other objects (layers, the host's own, collections the engine keeps behind interfaces of
// its own) are the engine's, not the script's, and count nothing; an object reached twice counts
// once.
//
// The walk keeps a work list of its own (collections nested however deep need no C++
// recursion) and ends early once the count passes the cap it was given: past the cap the
// count only says "over".

#include <cstddef>
#include <unordered_set>
#include <vector>

#include "platform/com/uVariant.h"

namespace mv {

class TAblFootprint {
 public:
  explicit TAblFootprint(size_t cap) : cap_(cap) {}

  // Adds the value and everything it holds (not what was added before).
  void Add(const Variant& value);
  size_t Bytes() const { return bytes_; }
  bool Over() const { return bytes_ > cap_; }

 private:
  void Count(const Variant& value);
  void CountObject(IUnknown* object);

  size_t cap_;
  size_t bytes_ = 0;
  std::vector<Variant> work_;
  std::unordered_set<IUnknown*> seen_;
};

}  // namespace mv

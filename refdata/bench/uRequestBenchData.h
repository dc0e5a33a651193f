#pragma once
// What the request benchmarks share: their SQL scripts read whole, and the numbers 1..count as a
// select the server makes itself (a join of two short recursions: the server stops a recursion
// at 1,024 levels).

#include <fstream>
#include <sstream>
#include <string>

namespace mv::bench {

inline std::string ReadScript(const char* path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Numbers 1..count as a recursive select of "n".
inline std::string Numbers(int count) {
  return "with recursive r (n) as (select 0 from rdb$database union all select n + 1 from r where n < 999), "
         "m (n) as (select a.n * 1000 + b.n + 1 from r a cross join r b where a.n * 1000 < " +
         std::to_string(count) + ") ";
}

}  // namespace mv::bench

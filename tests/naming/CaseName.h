// Names of the cases of parameterised tests, as test listings show them:
// gtest takes letters, digits and '_' only, and a name once per suite.
#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <string_view>

namespace testnaming {

// The text's letters and digits, a number's minus sign as "minus",
// every run of other characters as one '_', then "_" and the case's index,
// which keeps equal texts apart.
inline std::string CaseName(std::string_view a_Text, size_t a_Index) {
  std::string name;
  for (size_t i = 0; i < a_Text.size(); ++i) {
    const char c = a_Text[i];
    const bool sign = c == '-' && (i == 0 || std::isalnum(static_cast<unsigned char>(a_Text[i - 1])) == 0) &&
                      i + 1 < a_Text.size() && std::isdigit(static_cast<unsigned char>(a_Text[i + 1])) != 0;
    if (sign) {
      name += "minus";
    } else if (std::isalnum(static_cast<unsigned char>(c)) != 0) {
      name += c;
    } else if (!name.empty() && name.back() != '_') {
      name += '_';
    }
  }
  if (!name.empty() && name.back() != '_') name += '_';
  return name + std::to_string(a_Index);
}

}  // namespace testnaming

// Prints the table of every pair of identifiers from -1 to 23, for the oracle
// script: one line per pair, "source target" and the 512 bytes of the block
// in hexadecimal.
#include <cstdio>

#include "base/CCodePageConverter.h"

int main() {
  for (int32_t t_Source = -1; t_Source <= 23; ++t_Source) {
    for (int32_t t_Target = -1; t_Target <= 23; ++t_Target) {
      const CCodePageConverter t_Converter(t_Source, t_Target);
      printf("%d %d ", t_Source, t_Target);
      for (int i = 0; i < 512; ++i) printf("%02X", t_Converter.GetTable()[i]);
      printf("\n");
    }
  }
  return 0;
}

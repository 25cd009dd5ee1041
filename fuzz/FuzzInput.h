// A fuzzer's input read from the front, byte by byte or in blocks; past its
// end every byte is 0 and every block empty.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace fuzz {

class Input {
 public:
  Input(const uint8_t* a_pData, size_t a_Size) : m_pData(a_pData), m_Size(a_Size) {}
  bool done() const { return m_Offset >= m_Size; }
  uint8_t byte() { return m_Offset < m_Size ? m_pData[m_Offset++] : 0; }
  // The next a_Count bytes (fewer at the end).
  std::vector<uint8_t> block(size_t a_Count) {
    const size_t t_Count = std::min(a_Count, m_Size - m_Offset);
    std::vector<uint8_t> t_Block(m_pData + m_Offset, m_pData + m_Offset + t_Count);
    m_Offset += t_Count;
    return t_Block;
  }

 private:
  const uint8_t* m_pData;
  size_t m_Size;
  size_t m_Offset = 0;
};

}  // namespace fuzz

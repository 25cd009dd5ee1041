// The page records of the print engine (and of the engines that pass the
// same), filled from a callback script: the record fields in record order in
// `values`, the key/value texts from `pairs`, no record with `nullRecord`.
#pragma once

#include <string>
#include <vector>

#include "tests/engines/StandIn.h"
#include "wrappers/print/PrintEngineExports.h"

namespace standin {

class ScriptedPage {
 public:
  explicit ScriptedPage(const Script& a_Script) : m_Null(a_Script.args.nullRecord != 0) {
    const int32_t* v = a_Script.args.values;
    m_Page.ActPageNr = v[0];
    m_Page.unnamed1 = v[1];
    m_Page.unnamed2 = v[2];
    m_Page.PageCount = v[3];
    m_Page.PrevPos = v[4];
    m_Page.NextPos = v[5];
    m_Page.StartPageMetaPos = v[6];
    m_Page.unnamed3 = static_cast<int16_t>(v[7]);
    m_Page.StateMultiDoc = v[8];
    for (const std::string& p : a_Script.pairs) m_Pairs.push_back(p.c_str());
    m_List = {0, static_cast<int32_t>(m_Pairs.size() / 2), m_Pairs.data()};
  }
  ScriptedPage(const ScriptedPage&) = delete;
  ScriptedPage& operator=(const ScriptedPage&) = delete;

  const print_engine::StartPageObject* Record() const { return m_Null ? nullptr : &m_Page; }
  const print_engine::PageKeyValueList* List() const { return &m_List; }

 private:
  bool m_Null;
  print_engine::StartPageObject m_Page{};
  std::vector<const char*> m_Pairs;
  print_engine::PageKeyValueList m_List{};
};

}  // namespace standin

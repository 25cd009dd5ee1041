/*
 * Pins down how the property types convert, guard, copy, trace and split their values, largely as
 * tables of inputs and expected results. The tests on the fixture register their properties in its
 * set and read messages through TakeError and NewLines. Both consume what they return, so an error
 * or a line that is not taken turns up in a later check, and the order of the steps matters. The
 * page range, prefix and atol_zub tests call functions that need no property object and so do
 * without the fixture.
 */
#include "base/Property.h"

#include <gtest/gtest.h>
#include <locale.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/PropertySet.h"
#include "base/TestErrorState.h"

namespace {

// Null becomes an empty text, since std::string cannot be built from a null pointer.
std::string Text(const CEString& a_String) {
  const char* t_p = a_String;
  return t_p == nullptr ? std::string() : std::string(t_p, a_String.GetLength());
}

// Starts from an empty text, so a property that refuses to be read would show as "" and not as
// something left over.
std::string ValueText(const CProperty& a_Property) {
  CEString t_Text;
  a_Property.GetValueText(t_Text);
  return Text(t_Text);
}

class PropertyTest : public TestErrorState {
 protected:
  // Outlives the properties, which are locals of the tests. Properties of the same name simply
  // replace one another in it, so a test can use the name "p" again and again.
  CPropertySet m_Set{17};
};

// The type picks the class in Make, the result is what SetValueText returns, and valueText is what
// the property holds afterwards, which is the old value where the text was refused.
struct TextCase {
  const char* type;
  const char* text;
  int32_t result;
  const char* valueText;
};

// Each type starts with its own form of 5, so a refused text can be told from one that was read as
// 0. A type that matches none of the names makes a string property.
std::unique_ptr<CProperty> Make(const std::string& a_Type, CPropertySet* a_pSet) {
  if (a_Type == "bool") return std::make_unique<CBoolProperty>("p", a_pSet, 5);
  if (a_Type == "long") return std::make_unique<CLongProperty>("p", a_pSet, 5);
  if (a_Type == "double") return std::make_unique<CDoubleProperty>("p", a_pSet, 5.0);
  if (a_Type == "ptr") return std::make_unique<CPtrProperty>("p", a_pSet, reinterpret_cast<void*>(0x5));
  return std::make_unique<CStringProperty>("p", a_pSet, "5");
}

TEST_F(PropertyTest, TextConversionsBothWays) {
  // A text without a number is accepted and stores 0, so result 0 means a whole number out of
  // range or a type that takes no text. 4294967297 is 2 to the power of 32 plus 1 and would become
  // 1 if it were cut to 32 bits. 1e39 is above the largest float, about 3.4e38, and so becomes
  // inf.
  const TextCase t_Cases[] = {
      // Whole numbers are read as atol reads them; TRUE is no number.
      {"bool", "1", 1, "1"},
      {"bool", "TRUE", 1, "0"},
      {"bool", " -7x", 1, "-7"},
      {"long", "42", 1, "42"},
      {"long", "+8", 1, "8"},
      {"long", "+-8", 1, "0"},
      {"long", "abc", 1, "0"},
      {"long", "-2147483648", 1, "-2147483648"},
      {"long", nullptr, 1, "0"},
      // Numbers beyond 32 bits are refused, not wrapped; the value stays.
      {"long", "2147483648", 0, "5"},
      {"long", "-2147483649", 0, "5"},
      {"long", "-99999999999", 0, "5"},
      {"bool", "4294967297", 0, "5"},
      // Doubles carry single precision and print with six decimals.
      {"double", "2.5", 1, "2.500000"},
      {"double", "0.1", 1, "0.100000"},
      {"double", "x", 1, "0.000000"},
      {"double", nullptr, 1, "0.000000"},
      {"double", "1e39", 1, "inf"},
      {"ptr", "0x10", 0, "0x5"},
      {"string", "any text", 1, "any text"},
      {"string", nullptr, 1, ""},
  };
  for (const TextCase& t_Case : t_Cases) {
    std::unique_ptr<CProperty> t_pProperty = Make(t_Case.type, &m_Set);
    EXPECT_EQ(t_pProperty->SetValueText(t_Case.text), t_Case.result) << t_Case.type << " " << (t_Case.text ? t_Case.text : "null");
    EXPECT_EQ(ValueText(*t_pProperty), t_Case.valueText) << t_Case.type << " " << (t_Case.text ? t_Case.text : "null");
  }
  CDoubleProperty t_Double("d", &m_Set, 0.0);
  t_Double.SetValueText("0.1");
  // The text passes through a float, so the stored value is 0.1f widened to double. It differs
  // from the double 0.1, although both print as 0.100000.
  EXPECT_EQ(t_Double.GetDouble(), static_cast<double>(0.1f));
}

TEST_F(PropertyTest, NameValueTextsAndPointersOf64Bits) {
  CBoolProperty t_Bool("b", &m_Set, 1);
  CDoubleProperty t_Double("d", &m_Set, -1.25);
  // Needs more than 32 bits; a pointer cut short would print as 0x12345678.
  void* t_pHigh = reinterpret_cast<void*>(uintptr_t{0x7f0012345678});
  CPtrProperty t_Ptr("p", &m_Set, t_pHigh);
  CStringProperty t_String("s", &m_Set, "v w");
  // An empty name is printed as (null), as the last case expects.
  CLongProperty t_Unnamed("", &m_Set, 3);
  CEString t_Text;
  const std::pair<const CProperty*, const char*> t_Cases[] = {
      {&t_Bool, "b 1"}, {&t_Double, "d -1.250000"}, {&t_Ptr, "p 0x7f0012345678"}, {&t_String, "s v w"}, {&t_Unnamed, "(null) 3"}};
  for (const auto& [t_pProperty, t_pExpected] : t_Cases) {
    t_pProperty->GetNameValueText(t_Text);
    EXPECT_EQ(Text(t_Text), t_pExpected);
  }
  void* t_pRead = nullptr;
  // Four bytes are too few for a pointer of eight, so the read is refused and not cut short.
  EXPECT_EQ(t_Ptr.GetValue(&t_pRead, 4), 0);
  ASSERT_EQ(t_Ptr.GetValue(&t_pRead, sizeof t_pRead), 1);
  EXPECT_EQ(t_pRead, t_pHigh);
  void* t_pOther = reinterpret_cast<void*>(uintptr_t{0xffff800000000001});
  // A pointer property takes the argument itself as its new value, where the number types read the
  // value it points to.
  EXPECT_EQ(t_Ptr.SetValue(t_pOther), 1);
  EXPECT_EQ(t_Ptr.GetPtr(), t_pOther);
}

TEST_F(PropertyTest, TypedGettersConvertOnlyWhereTheTypeSaysSo) {
  CBoolProperty t_Bool("b", &m_Set, 1);
  CStringProperty t_String("s", &m_Set, "2.5");
  // A boolean does not convert to a number, so GetLong gives 0 although the value is 1. GetString
  // gives the property's name, not its value.
  EXPECT_EQ(t_Bool.GetLong(), 0);
  EXPECT_EQ(t_Bool.GetString(), "b");
  // The string type does not convert to double and gives 0.0 for "2.5", while GetLong reads the
  // digits up to the point and gives 2.
  EXPECT_EQ(t_String.GetDouble(), 0.0);
  EXPECT_EQ(t_String.GetLong(), 2);
  // The smallest value has no positive counterpart in 32 bits, so writing its digits is the edge
  // case.
  t_String.SetLong(INT32_MIN);
  EXPECT_EQ(Text(t_String.GetValueString()), "-2147483648");
  t_String.SetBool(1);
  EXPECT_EQ(Text(t_String.GetValueString()), "1");
  EXPECT_STREQ(t_String.GetCStr(), "1");
  // Assign goes through the target's own reader of the other.
  CLongProperty t_Long("l", &m_Set, 0);
  CStringProperty t_Number("n", &m_Set, "77");
  t_Long.Assign(t_Number);
  EXPECT_EQ(t_Long.GetLong(), 77);
  // The string target reads the boolean through GetString, which gives the name, so the text
  // becomes "b" and not "1".
  t_Number.Assign(t_Bool);
  EXPECT_EQ(Text(t_Number.GetValueString()), "b");
}

TEST_F(PropertyTest, StringBooleans) {
  struct Case {
    const char* text;
    int32_t value;
  };
  // A leading number decides for "9x", "-1" and " 1", whereas "truex" shows that the word must
  // match as a whole. The byte E4 lies above 127 and is negative where char is signed; it has to
  // come out as false like other unknown text.
  const Case t_Cases[] = {{"yes", 1},   {"Ja", 1},    {"1", 1},  {"9x", 1},    {"true", 1}, {"TRUE", 1}, {"no", 0},
                          {"nein", 0},  {"0", 0},     {"", 0},   {"false", 0}, {"-1", 1},   {" 1", 1},   {"maybe", 0},
                          {"\xE4", 0},  {"truex", 0}};
  for (const Case& t_Case : t_Cases) {
    CStringProperty t_Property("s", &m_Set, t_Case.text);
    EXPECT_EQ(t_Property.GetBool(), t_Case.value) << t_Case.text;
    EXPECT_EQ(t_Property.IsTrue(), t_Case.value) << t_Case.text;
  }
}

TEST_F(PropertyTest, GetValueSizes) {
  CStringProperty t_String("s", &m_Set, "abc");
  char t_Buffer[16];
  memset(t_Buffer, 'x', sizeof t_Buffer);
  // The text "abc" needs four bytes with its closing zero. With room for three it is refused with
  // error 47, and the buffer is not filled even in part.
  EXPECT_EQ(t_String.GetValue(t_Buffer, 3), 0);
  EXPECT_EQ(TakeError(), 47);
  EXPECT_EQ(t_Buffer[0], 'x');
  EXPECT_EQ(t_String.GetValue(nullptr, 10), 0);
  EXPECT_EQ(TakeError(), 29);
  EXPECT_EQ(t_String.GetValue(t_Buffer, 4), 1);
  EXPECT_EQ(TakeError(), 0);
  EXPECT_STREQ(t_Buffer, "abc");

  // Size 0 asks for the length as a decimal text.
  CStringProperty t_Twelve("t", &m_Set, "123456789012");
  memset(t_Buffer, 'x', sizeof t_Buffer);
  NewLines();
  // The text has 12 characters, so "12" and a closing zero are written. These are three bytes
  // although the size passed is 0, so the caller must provide room for them.
  EXPECT_EQ(t_Twelve.GetValue(t_Buffer, 0), 1);
  EXPECT_EQ(std::string(t_Buffer, 3), std::string("12\0", 3));
  EXPECT_EQ(t_Buffer[3], 'x');
  EXPECT_EQ(NewLines(), std::vector<std::string>{"deprecated Feature used: Stringproperties with GetProperty and length 0"});

  CStringProperty t_Empty("e", &m_Set, nullptr);
  // A null value reads as an empty text, for which one byte is enough to hold the closing zero.
  EXPECT_EQ(t_Empty.GetValue(t_Buffer, 1), 1);
  EXPECT_EQ(t_Buffer[0], '\0');

  CLongProperty t_Long("l", &m_Set, -9);
  int32_t t_Value = 0;
  // A long needs 4 bytes and the double below needs 8. One byte less is refused with the same
  // error 47 as a string buffer that is too short.
  EXPECT_EQ(t_Long.GetValue(&t_Value, 3), 0);
  EXPECT_EQ(TakeError(), 47);
  EXPECT_EQ(t_Long.GetValue(nullptr, 4), 0);
  EXPECT_EQ(TakeError(), 29);
  EXPECT_EQ(t_Long.GetValue(&t_Value, 4), 1);
  EXPECT_EQ(t_Value, -9);
  CDoubleProperty t_Double("d", &m_Set, 0.5);
  double t_Read = 0;
  EXPECT_EQ(t_Double.GetValue(&t_Read, 7), 0);
  EXPECT_EQ(TakeError(), 47);
  EXPECT_EQ(t_Double.GetValue(&t_Read, 8), 1);
  EXPECT_EQ(t_Read, 0.5);
}

// Null is a valid argument here and clears the property: numbers become 0 and strings empty, and
// IsEmpty reports both as empty.
TEST_F(PropertyTest, SetValueOfNullStoresZero) {
  CLongProperty t_Long("l", &m_Set, 4);
  CBoolProperty t_Bool("b", &m_Set, 1);
  CDoubleProperty t_Double("d", &m_Set, 4.0);
  CStringProperty t_String("s", &m_Set, "x");
  for (CProperty* t_pProperty : std::initializer_list<CProperty*>{&t_Long, &t_Bool, &t_Double, &t_String}) {
    EXPECT_EQ(t_pProperty->SetValue(nullptr), 1);
    EXPECT_EQ(t_pProperty->IsEmpty(), 1);
  }
  const int32_t t_Seven = 7;
  EXPECT_EQ(t_Long.SetValue(&t_Seven), 1);
  EXPECT_EQ(t_Long.GetLong(), 7);
}

TEST_F(PropertyTest, AccessFlags) {
  CStringProperty t_ReadOnly("r", &m_Set, "old");
  t_ReadOnly.SetAccess(CProperty::kReadable);
  NewLines();
  // Error 3 answers a write without the writable flag; further down, error 2 answers a read
  // without the readable flag.
  EXPECT_EQ(t_ReadOnly.SetValue("new"), 0);
  EXPECT_EQ(TakeError(), 3);
  const std::vector<std::string> t_Lines = NewLines();
  ASSERT_EQ(t_Lines.size(), 1u);
  // Only the start of the message is compared, and what follows the bracket is left open.
  EXPECT_EQ(t_Lines[0].rfind("Error: Setting error 3 in ..\\Property(", 0), 0u) << t_Lines[0];
  EXPECT_EQ(t_ReadOnly.SetValueText("new"), 0);
  EXPECT_EQ(TakeError(), 3);
  EXPECT_EQ(t_ReadOnly.SetValueLong(3), 0);
  EXPECT_EQ(TakeError(), 3);
  EXPECT_EQ(Text(t_ReadOnly.GetValueString()), "old");
  // The raw setters and Assign do not ask.
  t_ReadOnly.SetString("raw");
  EXPECT_EQ(Text(t_ReadOnly.GetValueString()), "raw");
  CStringProperty t_Source("src", &m_Set, "assigned");
  t_ReadOnly.Assign(t_Source);
  EXPECT_EQ(Text(t_ReadOnly.GetValueString()), "assigned");

  CStringProperty t_Secret("pw", &m_Set, "secret");
  t_Secret.SetAccess(CProperty::kWritable);
  char t_Buffer[16] = "untouched";
  EXPECT_EQ(t_Secret.GetValue(t_Buffer, sizeof t_Buffer), 0);
  EXPECT_EQ(TakeError(), 2);
  EXPECT_STREQ(t_Buffer, "untouched");
  // Preset to show that a refused read leaves the caller's text alone. CPropertySet::GetText and
  // TraceParameters rely on this and empty their texts before each read.
  CEString t_Text("kept");
  NewLines();
  t_Secret.GetValueText(t_Text);
  t_Secret.GetNameValueText(t_Text);
  t_Secret.Trace();
  EXPECT_EQ(Text(t_Text), "kept");
  // One line for each of the three calls, and none of them gives away the name or the value.
  EXPECT_EQ(NewLines(), std::vector<std::string>(3, "Protected Property = Kein Zugriff"));
  EXPECT_EQ(t_Secret.GetProtectedText(t_Text), 1);
  EXPECT_EQ(Text(t_Text), "ProtectedProperty Kein Zugriff");
  // The result is 1 for a readable property too, but its text is emptied, so the text and not the
  // result tells whether the property is protected.
  EXPECT_EQ(t_Source.GetProtectedText(t_Text), 1);
  EXPECT_EQ(Text(t_Text), "");
  CLongProperty t_Number("n", &m_Set, 1);
  // With no flag set, the read fails with error 2 and then the write with error 3; the check below
  // finds the 2.
  t_Number.SetAccess(0);
  int32_t t_Value = 0;
  EXPECT_EQ(t_Number.GetValue(&t_Value, 4), 0);
  EXPECT_EQ(t_Number.SetValue(&t_Value), 0);
  // The first error of a sequence stays the current one.
  EXPECT_EQ(TakeError(), 2);

  // A thread without an error state gets the same results and no message.
  delete g_ErrorThreadVar.Get();
  // The slot has to be cleared as well, or the calls below would work on the deleted state.
  g_ErrorThreadVar.Set(nullptr);
  EXPECT_EQ(t_Number.GetValue(&t_Value, 4), 0);
  EXPECT_EQ(t_ReadOnly.SetValue("x"), 0);
  t_Secret.Trace();
  EXPECT_EQ(CStringProperty("b", &m_Set, "maybe").GetBool(), 0);
}

TEST_F(PropertyTest, TraceLines) {
  // The value 2 is traced as TRUE, so the trace does not ask for exactly 1.
  CBoolProperty t_Bool("b", &m_Set, 2);
  CBoolProperty t_False("f", &m_Set, 0);
  CLongProperty t_Long("l", &m_Set, -3);
  CDoubleProperty t_Double("d", &m_Set, 1.5);
  // Nine hex digits need more than 32 bits, so a pointer cut short would be noticed in the line.
  CPtrProperty t_Ptr("p", &m_Set, reinterpret_cast<void*>(uintptr_t{0x1234abcd9}));
  // The %s has to come out unchanged, which shows that the value is not used as a format.
  CStringProperty t_String("s", &m_Set, "a %s text");
  CStringProperty t_Empty("", &m_Set, nullptr);
  CStringProperty t_Long449("x", &m_Set, std::string(449, 'y').c_str());
  // These 454 characters are cut to 450 followed by three dots, while the 449 of the property
  // before are traced whole.
  CStringProperty t_Long450("z", &m_Set, (std::string(450, 'y') + "tail").c_str());
  NewLines();
  for (const CProperty* t_pProperty : std::initializer_list<const CProperty*>{
           &t_Bool, &t_False, &t_Long, &t_Double, &t_Ptr, &t_String, &t_Empty, &t_Long449, &t_Long450})
    t_pProperty->Trace();
  EXPECT_EQ(NewLines(), (std::vector<std::string>{"Property b = TRUE", "Property f = FALSE", "Property l = -3",
                                                  "Property d = 1.500000", "Property p = 0x1234abcd9",
                                                  "Property s = a %s text", "Property (null) = (null)",
                                                  "Property x = " + std::string(449, 'y'),
                                                  "Property z = " + std::string(450, 'y') + "..."}));

  // The text counts as true and is still reported as an invalid boolean value; its message is the
  // first line expected below.
  CStringProperty t_Odd("odd", &m_Set, "-1");
  EXPECT_EQ(t_Odd.GetBool(), 1);
  CLongProperty t_Number("n", &m_Set, 1);
  t_Number.SetValueText(nullptr);
  CBoolProperty t_Flag("g", &m_Set, 1);
  t_Flag.SetValueText(nullptr);
  EXPECT_EQ(atol_zub(nullptr), 0);
  // The lines follow the order of the calls: the long property reads null through atol_zub, the
  // boolean through atoi_zub, and the direct call adds the last one.
  EXPECT_EQ(NewLines(), (std::vector<std::string>{"Property 'odd' with invalid boolean value '-1'!",
                                                  "atol_zub called with NULL", "atoi_zub called with NULL",
                                                  "atol_zub called with NULL"}));
}

TEST_F(PropertyTest, ClonesKeepValueAndAccess) {
  // A store, so that the clones registered in it are deleted at the end of the test.
  CPropertyStore t_Target(17);
  CBoolProperty t_Bool("b", &m_Set, 1);
  CLongProperty t_Long("l", &m_Set, -3);
  CDoubleProperty t_Double("d", &m_Set, 1.5);
  CPtrProperty t_Ptr("p", &m_Set, &t_Target);
  CStringProperty t_Password("pw", &m_Set, "secret");
  t_Password.SetAccess(CProperty::kWritable);
  CSeparatedStringProperty t_Quoted("q", &m_Set, "\"a;b\";c", 1);
  CSeparatedEscapedStringProperty t_Escaped("e", &m_Set);
  t_Escaped.SetString("{x}");
  for (const CProperty* t_pProperty :
       std::initializer_list<const CProperty*>{&t_Bool, &t_Long, &t_Double, &t_Ptr, &t_Password, &t_Quoted, &t_Escaped}) {
    CProperty* t_pClone = t_pProperty->Clone(&t_Target);
    // The clone has registered itself in the target under the name of the original, so the caller
    // need not add it.
    EXPECT_EQ(t_Target.GetProperty(t_pProperty->GetName()), t_pClone);
    EXPECT_NE(t_pClone, t_pProperty);
    EXPECT_EQ(t_pClone->GetAccess(), t_pProperty->GetAccess()) << t_pProperty->GetName();
    // Each reader is compared, not only the one that fits the type, so a clone must also give the
    // same answers where its type does not convert.
    EXPECT_EQ(Text(t_pClone->GetString()), Text(t_pProperty->GetString()));
    EXPECT_EQ(t_pClone->GetLong(), t_pProperty->GetLong());
    EXPECT_EQ(t_pClone->GetDouble(), t_pProperty->GetDouble());
    EXPECT_EQ(t_pClone->GetBool(), t_pProperty->GetBool());
    EXPECT_EQ(t_pClone->GetPtr(), t_pProperty->GetPtr());
  }
  // A password stays unreadable through its clone.
  char t_Buffer[16] = "";
  EXPECT_EQ(t_Target.GetProperty("pw")->GetValue(t_Buffer, sizeof t_Buffer), 0);
  EXPECT_STREQ(t_Buffer, "");
  // A separated text is cloned without quote mode, an escaped one as plain text.
  auto* t_pQuoted = dynamic_cast<CSeparatedStringProperty*>(t_Target.GetProperty("q"));
  ASSERT_NE(t_pQuoted, nullptr);
  // Without quote mode the quotes are ordinary characters, so the text splits at both semicolons
  // into three parts. In quote mode the first semicolon belongs to a part.
  EXPECT_EQ(t_pQuoted->GetPartCount(), 3);
  EXPECT_EQ(dynamic_cast<CSeparatedEscapedStringProperty*>(t_Target.GetProperty("e")), nullptr);
  EXPECT_NE(dynamic_cast<CStringProperty*>(t_Target.GetProperty("e")), nullptr);
}

TEST_F(PropertyTest, SeparatedParts) {
  CSeparatedStringProperty t_Property("s", &m_Set, "x;y", 0);
  EXPECT_EQ(t_Property.GetPartCount(), 2);
  EXPECT_EQ(Text(t_Property.GetPart(1)), "y");
  // An index past the last part gives an empty text and not an error.
  EXPECT_EQ(Text(t_Property.GetPart(5)), "");
  t_Property.SetValue("1;42;z");
  // The parts belong to the new text; the old second part "y" is gone.
  EXPECT_EQ(t_Property.GetPartLong(1), 42);
  EXPECT_EQ(t_Property.GetPartInt(2), 0);

  struct Case {
    const char* text;
    int32_t quoted;
    std::vector<std::string> parts;
  };
  // A leading or doubled semicolon makes an empty part, but one at the end does not, and an empty
  // text has no parts at all. In quote mode a semicolon between quotes belongs to the part and the
  // quotes are dropped, also where they are doubled as in the last row.
  const Case t_Cases[] = {
      {"a;;b", 0, {"a", "", "b"}},
      {"a;", 0, {"a"}},
      {";a", 0, {"", "a"}},
      {"", 0, {}},
      {"\"a;b\";\"c\";d", 1, {"a;b", "c", "d"}},
      {"\"a;b\";c;d", 1, {"a;b", "c", "d"}},
      {"a;b", 1, {"a", "b"}},
      {"\"\"x\"\";y", 1, {"x", "y"}},
  };
  for (const Case& t_Case : t_Cases) {
    CSeparatedStringProperty t_Parts("p", &m_Set, t_Case.text, t_Case.quoted);
    std::vector<std::string> t_Got;
    for (int32_t i = 0; i < t_Parts.GetPartCount(); ++i) t_Got.push_back(Text(t_Parts.GetPart(i)));
    EXPECT_EQ(t_Got, t_Case.parts) << t_Case.text;
  }
}

TEST_F(PropertyTest, EscapedGroups) {
  struct Case {
    const char* text;
    std::vector<std::vector<std::string>> groups;
  };
  // Text without braces forms a single group. Inside braces a backslash makes the next character
  // literal, so an escaped semicolon stays in its part, and an inner pair of braces is kept whole
  // with its semicolons. Blanks between groups are skipped, a semicolon before the closing brace
  // adds no part, and a group left open ends with the text.
  const Case t_Cases[] = {
      {"", {}},
      {"a;b", {{"a", "b"}}},
      {"{a;b}{c\\;d;e\\\\f}", {{"a", "b"}, {"c;d", "e\\f"}}},
      {"{a;{b;c};d} {x;}", {{"a", "{b;c}", "d"}, {"x"}}},
      {"{;a}", {{"", "a"}}},
      {"{open;end", {{"open", "end"}}},
  };
  CSeparatedEscapedStringProperty t_Property("e", &m_Set);
  for (const Case& t_Case : t_Cases) {
    // The same property serves all cases, so parsing must also drop the groups of the case before.
    t_Property.SetString(t_Case.text);
    EXPECT_EQ(t_Property.Parse(), 1);
    std::vector<std::vector<std::string>> t_Got;
    for (int32_t i = 0; i < t_Property.GetGroupCount(); ++i) {
      const CEStringArray* t_pGroup = t_Property.GetGroup(i);
      t_Got.emplace_back();
      for (int32_t j = 0; j < t_pGroup->GetSize(); ++j) t_Got.back().push_back(Text(t_pGroup->GetAt(j)));
    }
    EXPECT_EQ(t_Got, t_Case.groups) << t_Case.text;
  }
}

TEST(PropertyUnitTest, PageRanges) {
  struct Case {
    int32_t first;
    int32_t count;
    const char* text;
    std::vector<int32_t> marked;
  };
  // The first number is an offset: 3 with a count of 3 covers pages 4 to 6. Numbers in the text
  // are absolute, so 5 marks page 5 and 1 lies outside. A range that runs backwards or begins at 0
  // marks nothing, and "2-3-4" marks only 2. Such entries are passed over and the result is still
  // 1.
  const Case t_Cases[] = {
      {0, 5, "All", {1, 2, 3, 4, 5}},
      {0, 5, "even", {2, 4}},
      {0, 5, "Odd", {1, 3, 5}},
      {0, 5, "NoLast", {1, 2, 3, 4}},
      {0, 5, "NoFirst", {2, 3, 4, 5}},
      {0, 5, "First, Last", {1, 5}},
      {0, 5, "2-4", {2, 3, 4}},
      {0, 5, "4-2, 0-3", {}},
      {0, 5, "2-3-4", {2}},
      {0, 5, " 3 , 9,-1", {3}},
      {3, 3, "All", {4, 5, 6}},
      {3, 3, "First, 1, 5", {5}},
      {0, 0, "All", {}},
  };
  for (const Case& t_Case : t_Cases) {
    CIntArray t_Marks;
    EXPECT_EQ(ParsePageRange(t_Case.first, t_Case.count, t_Case.text, t_Marks), 1) << t_Case.text;
    std::vector<int32_t> t_Got;
    for (int32_t i = 0; i < t_Marks.GetSize(); ++i) {
      // The index is the page number itself, without an offset.
      if (t_Marks.GetAt(i) == 1) t_Got.push_back(i);
    }
    EXPECT_EQ(t_Got, t_Case.marked) << t_Case.first << " " << t_Case.count << " " << t_Case.text;
  }
  // NoLast unmarks the last page even when a word before marked it.
  CIntArray t_Marks;
  ParsePageRange(0, 3, "All,NoLast", t_Marks);
  EXPECT_EQ(t_Marks.GetAt(3), 0);
  // Index 0 belongs to no page, so three pages take four entries.
  EXPECT_EQ(t_Marks.GetSize(), 4);
  // Page numbers that would leave 32 bits are refused.
  EXPECT_EQ(ParsePageRange(INT32_MAX - 1, 5, "All", t_Marks), 0);
}

TEST(PropertyUnitTest, PrefixedEntriesAndAtol) {
  CEStringArray t_Array;
  t_Array.Add("  Size = 5 ");
  t_Array.Add(" color: red ");
  // Upper and lower case are treated alike, and blanks around the entry and its value are dropped.
  // With false the entry stays in the array.
  EXPECT_EQ(Text(CProperty::FindPrefixedEntry(t_Array, "COLOR:", false)), "red");
  EXPECT_EQ(t_Array.GetSize(), 2);
  // With true the entry found is removed, so the count falls from 2 to 1.
  EXPECT_EQ(Text(CProperty::FindPrefixedEntry(t_Array, "size =", true)), "5");
  EXPECT_EQ(t_Array.GetSize(), 1);
  // A prefix that is not found gives an empty text and removes nothing, even with true.
  EXPECT_EQ(Text(CProperty::FindPrefixedEntry(t_Array, "none", true)), "");
  EXPECT_EQ(t_Array.GetSize(), 1);
  EXPECT_EQ(atol_zub(" -12abc"), -12);
  EXPECT_EQ(atol_zub(nullptr), 0);
}

TEST_F(PropertyTest, NumberTextsIgnoreADecimalComma) {
  const char* t_pSet = nullptr;
  // The name of such a locale differs between systems, so the first one that is installed is
  // taken.
  for (const char* t_pName : {"de_DE.UTF-8", "de_DE.utf8", "de_DE", "fr_FR.UTF-8"}) {
    if ((t_pSet = setlocale(LC_ALL, t_pName)) != nullptr) break;
  }
  // A failed setlocale changes nothing, so the test can be skipped here without putting a locale
  // back.
  if (t_pSet == nullptr) GTEST_SKIP() << "no locale with a decimal comma installed";
  CDoubleProperty t_Double("d", &m_Set, 0.0);
  t_Double.SetValueText("2.75");
  const std::string t_Text = ValueText(t_Double);
  CEString t_NameValue;
  t_Double.GetNameValueText(t_NameValue);
  // A comma where this locale has its decimal sign; reading a whole number has to stop there and
  // give 1.
  CStringProperty t_Number("n", &m_Set, "1,5");
  const int32_t t_Long = t_Number.GetLong();
  NewLines();
  t_Double.Trace();
  const std::vector<std::string> t_Lines = NewLines();
  // The locale holds for the whole process. It is put back after the last conversion and before
  // the checks, so that later tests do not run with a decimal comma.
  setlocale(LC_ALL, "C");
  EXPECT_EQ(t_Lines, std::vector<std::string>{"Property d = 2.750000"});
  EXPECT_EQ(t_Double.GetDouble(), 2.75);
  EXPECT_EQ(t_Text, "2.750000");
  EXPECT_EQ(Text(t_NameValue), "d 2.750000");
  EXPECT_EQ(t_Long, 1);
}

}  // namespace

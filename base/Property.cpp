/*
 * Implements named, typed values with access flags, plus the text splitting and page selection
 * that work on such values. A property joins its set on construction; after that, GetValue,
 * SetValue and the text methods test the access flags, while the raw setters and typed getters go
 * straight to the stored value. Text input for numbers is converted first and then handed to
 * SetValue, so that the write check sits in one place. String properties funnel their writes
 * through the virtual SetString, where derived classes hang their side effects: splitting into
 * parts or switching the trace file. Brace groups, by contrast, are built only when Parse is
 * called.
 */
#include "base/Property.h"

#include <charconv>
#include <cinttypes>
#include <cstring>
#include <memory>
#include <system_error>

#include "base/CError.h"
#include "base/PropertySet.h"

namespace {

const char kSource[] = "..\\Property";
const char kProtected[] = "Protected Property = Kein Zugriff";

// The constant 0 lets callers raise and leave in one statement: it is the failure result of the
// int32_t methods and turns into false in CheckGetValue.
int32_t RaiseError(int32_t a_Number, int32_t a_Line) {
  CError::SetError(a_Number, kSource, a_Line, nullptr);
  return 0;
}

// Gives a plain char pointer, since a CEString object cannot itself be passed to "%s" in a
// variable argument list; an empty text shows as "(null)".
const char* OrNull(const CEString& a_Text) { return a_Text.GetLength() == 0 ? "(null)" : static_cast<const char*>(a_Text); }

// SetValueText of the whole-number types: the text's number through SetValue.
int32_t SetNumberText(CProperty& a_Property, const char* a_pText, const char* a_pNullLine) {
  // Stays 0 for a null text, which is therefore stored as 0 after the INFO line rather than
  // refused.
  int32_t t_Value = 0;
  if (a_pText == nullptr) {
    CError::Info("%s", a_pNullLine);
  } else if (!CEString(a_pText).ToLongChecked(t_Value)) {
    // A text that does not convert leaves the property's old value in place, because SetValue is
    // not reached.
    CError::Warning("Property '%s': '%s' is not a 32-bit number", OrNull(a_Property.GetName()), a_pText);
    return 0;
  }
  // SetValue is virtual and makes the write check, so a property that is not writable raises error
  // 3 here as well. Its type must hold an int32_t, as SetValue copies the bytes t_Value points to.
  return a_Property.SetValue(&t_Value);
}

}  // namespace

CProperty::CProperty(const char* a_pName, CPropertySet* a_pSet, int32_t a_Access)
    : m_Name(a_pName), m_pSet(a_pSet), m_Access(a_Access) {
  // Runs while only the base part of the object exists, so Add may store the pointer and read the
  // name but must not call the pure virtual methods.
  m_pSet->Add(this);
}

// Refuses the text without raising an error. CPtrProperty keeps this version; the other value
// types here override it.
int32_t CProperty::SetValueText(const char*) { return 0; }

const char* CProperty::NameText() const { return OrNull(m_Name); }

bool CProperty::CheckReadable() const {
  if (IsReadable()) return true;
  CError::Info("%s", kProtected);
  return false;
}

bool CProperty::CheckWritable(int32_t a_Line) const {
  if (IsWritable()) return true;
  // The line number comes from the caller's __LINE__, so the error is reported with the line of
  // the method that was called and not of this helper.
  RaiseError(3, a_Line);
  return false;
}

// The order of the tests decides which error is reported when several apply: access, then size,
// then a null buffer.
bool CProperty::CheckGetValue(const void* a_pBuffer, int32_t a_Size, uint32_t a_Needed, int32_t a_Line) const {
  if (!IsReadable()) return RaiseError(2, a_Line);
  // Compared in 64 bits because a negative size would turn into a huge unsigned number: -1 must
  // count as smaller than 4 and give error 47, not pass as 4294967295.
  if (a_Size < static_cast<int64_t>(a_Needed)) return RaiseError(47, a_Line);
  if (a_pBuffer == nullptr) return RaiseError(29, a_Line);
  return true;
}

int32_t CProperty::GetProtectedText(CEString& a_Text) const {
  a_Text = "";
  if (!IsReadable()) a_Text = "ProtectedProperty Kein Zugriff";
  return 1;
}

CEString CProperty::FindPrefixedEntry(CEStringArray& a_Array, const char* a_pPrefix, bool a_Remove) {
  const int32_t t_PrefixLength = a_pPrefix == nullptr ? 0 : static_cast<int32_t>(strnlen(a_pPrefix, INT32_MAX));
  for (int32_t i = 0; i < a_Array.GetSize(); ++i) {
    // Works on a copy, so trimming changes neither the array's own strings nor those of entries
    // that do not match. With the prefix "mode:", the entry " Mode: fast " becomes "Mode: fast",
    // and the part from index 5 on, trimmed again, gives "fast".
    CEString t_Entry(a_Array.GetAt(i));
    t_Entry.Trim();
    if (!t_Entry.StartsWithNoCase(a_pPrefix, t_PrefixLength)) continue;
    CEString t_Rest = t_Entry.Mid(t_PrefixLength);
    t_Rest.Trim();
    // Removing inside the loop is harmless to the index because the method returns right after;
    // t_Rest was already cut out of the copy.
    if (a_Remove) a_Array.RemoveAt(i);
    return t_Rest;
  }
  return CEString();
}

int32_t atol_zub(const char* a_pText) {
  if (a_pText == nullptr) {
    CError::Info("atol_zub called with NULL");
    return 0;
  }
  // Unlike SetNumberText, this uses the unchecked conversion and writes no warning about a text
  // that is not a number.
  return CEString(a_pText).ToLong();
}

// ---- CBoolProperty

CBoolProperty::CBoolProperty(const char* a_pName, CPropertySet* a_pSet, int32_t a_Value)
    : CProperty(a_pName, a_pSet, kReadable | kWritable), m_Value(a_Value) {}

void CBoolProperty::Trace() const {
  // The value is not normalized when stored: 5 is traced as TRUE here, while GetValueText writes
  // "5" and GetBool returns 5.
  if (CheckReadable()) CError::Info("Property %s = %s", NameText(), m_Value != 0 ? "TRUE" : "FALSE");
}

void CBoolProperty::GetNameValueText(CEString& a_Text) const {
  // When the property is not readable, a_Text keeps whatever the caller had in it; the other text
  // getters behave the same way.
  if (CheckReadable()) a_Text.Format("%s %d", NameText(), m_Value);
}

void CBoolProperty::GetValueText(CEString& a_Text) const { if (CheckReadable()) a_Text.Format("%d", m_Value); }

int32_t CBoolProperty::GetValue(void* a_pBuffer, int32_t a_Size) const {
  return CopyValueOut(m_Value, a_pBuffer, a_Size, __LINE__);
}

int32_t CBoolProperty::SetValueText(const char* a_pText) {
  // Expects a number, as GetValueText writes it; the word parsing for texts such as "Yes" belongs
  // to CStringProperty::GetBool.
  return SetNumberText(*this, a_pText, "atoi_zub called with NULL");
}

int32_t CBoolProperty::SetValue(const void* a_pValue) { return StoreValueFrom(m_Value, a_pValue, __LINE__); }

CProperty* CBoolProperty::Clone(CPropertySet* a_pSet) const {
  // The constructor registers the clone in a_pSet as readable and writable; WithAccessOf then puts
  // this property's flags in their place. The other Clone methods take the same two steps.
  return WithAccessOf(new CBoolProperty(GetName(), a_pSet, GetBool()));
}

// ---- CLongProperty

CLongProperty::CLongProperty(const char* a_pName, CPropertySet* a_pSet, int32_t a_Value)
    : CProperty(a_pName, a_pSet, kReadable | kWritable), m_Value(a_Value) {}

void CLongProperty::Trace() const {
  if (CheckReadable()) CError::Info("Property %s = %d", NameText(), m_Value);
}

void CLongProperty::GetNameValueText(CEString& a_Text) const {
  if (CheckReadable()) a_Text.Format("%s %d", NameText(), m_Value);
}

void CLongProperty::GetValueText(CEString& a_Text) const { if (CheckReadable()) a_Text.Format("%d", m_Value); }

int32_t CLongProperty::GetValue(void* a_pBuffer, int32_t a_Size) const {
  // Accepts a buffer larger than needed and still writes just the four bytes of the int32_t.
  return CopyValueOut(m_Value, a_pBuffer, a_Size, __LINE__);
}

int32_t CLongProperty::SetValueText(const char* a_pText) {
  return SetNumberText(*this, a_pText, "atol_zub called with NULL");
}

int32_t CLongProperty::SetValue(const void* a_pValue) { return StoreValueFrom(m_Value, a_pValue, __LINE__); }

CProperty* CLongProperty::Clone(CPropertySet* a_pSet) const {
  return WithAccessOf(new CLongProperty(GetName(), a_pSet, GetLong()));
}

// ---- CDoubleProperty

CDoubleProperty::CDoubleProperty(const char* a_pName, CPropertySet* a_pSet, double a_Value)
    : CProperty(a_pName, a_pSet, kReadable | kWritable), m_Value(a_Value) {}

void CDoubleProperty::Trace() const {
  if (CheckReadable()) CError::Info("Property %s = %f", NameText(), m_Value);
}

void CDoubleProperty::GetNameValueText(CEString& a_Text) const {
  if (CheckReadable()) a_Text.Format("%s %f", NameText(), m_Value);
}

void CDoubleProperty::GetValueText(CEString& a_Text) const { if (CheckReadable()) a_Text.Format("%f", m_Value); }

int32_t CDoubleProperty::GetValue(void* a_pBuffer, int32_t a_Size) const {
  // The buffer must hold a whole double, so a size of 4, enough for the whole-number types, gives
  // error 47 here.
  return CopyValueOut(m_Value, a_pBuffer, a_Size, __LINE__);
}

int32_t CDoubleProperty::SetValueText(const char* a_pText) {
  // No text is refused at this point: whatever ToFloat yields goes on to SetValue, which only
  // checks the access.
  const double t_Value = CEString(a_pText).ToFloat();
  return SetValue(&t_Value);
}

int32_t CDoubleProperty::SetValue(const void* a_pValue) { return StoreValueFrom(m_Value, a_pValue, __LINE__); }

CProperty* CDoubleProperty::Clone(CPropertySet* a_pSet) const {
  return WithAccessOf(new CDoubleProperty(GetName(), a_pSet, GetDouble()));
}

// ---- CPtrProperty

CPtrProperty::CPtrProperty(const char* a_pName, CPropertySet* a_pSet, void* a_pValue)
    : CProperty(a_pName, a_pSet, kReadable | kWritable), m_pValue(a_pValue) {}

void CPtrProperty::Trace() const {
  // PRIxPTR supplies the format letters that match uintptr_t on the platform; a fixed "%x" would
  // read the wrong width where pointers have 64 bits.
  if (CheckReadable()) CError::Info("Property %s = 0x%" PRIxPTR, NameText(), reinterpret_cast<uintptr_t>(m_pValue));
}

void CPtrProperty::GetNameValueText(CEString& a_Text) const {
  if (CheckReadable()) a_Text.Format("%s 0x%" PRIxPTR, NameText(), reinterpret_cast<uintptr_t>(m_pValue));
}

void CPtrProperty::GetValueText(CEString& a_Text) const {
  if (CheckReadable()) a_Text.Format("0x%" PRIxPTR, reinterpret_cast<uintptr_t>(m_pValue));
}

int32_t CPtrProperty::GetValue(void* a_pBuffer, int32_t a_Size) const {
  // Copies out the pointer itself, not what it points to. The two directions differ: SetValue(p)
  // takes p directly, while GetValue needs the address of a pointer variable to fill.
  return CopyValueOut(m_pValue, a_pBuffer, a_Size, __LINE__);
}

int32_t CPtrProperty::SetValue(const void* a_pValue) {
  if (!CheckWritable(__LINE__)) return 0;
  // Null is an ordinary value here and is stored as such, whereas the number types read a null
  // argument as 0. The const is cast away only to store the pointer.
  m_pValue = const_cast<void*>(a_pValue);
  return 1;
}

CProperty* CPtrProperty::Clone(CPropertySet* a_pSet) const {
  return WithAccessOf(new CPtrProperty(GetName(), a_pSet, GetPtr()));
}

// ---- CStringProperty

CStringProperty::CStringProperty(const char* a_pName, CPropertySet* a_pSet, const char* a_pText)
    : CProperty(a_pName, a_pSet, kReadable | kWritable), m_Value(a_pText) {}

void CStringProperty::Trace() const {
  // Must agree with the ".450" in the format below. A text of 449 characters is written whole;
  // from 450 on, the first 450 characters are followed by dots.
  constexpr uint32_t kShown = 450;
  if (!CheckReadable()) return;
  if (m_Value.GetLength() < kShown)
    CError::Info("Property %s = %s", NameText(), OrNull(m_Value));
  else
    CError::Info("Property %s = %.450s...", NameText(), static_cast<const char*>(m_Value));
}

void CStringProperty::GetNameValueText(CEString& a_Text) const {
  if (!CheckReadable()) return;
  // Built by appending, so the text's length is not bound by any format; an empty value leaves the
  // name and one trailing blank.
  a_Text = NameText();
  a_Text += ' ';
  a_Text += m_Value;
}

void CStringProperty::GetValueText(CEString& a_Text) const {
  if (CheckReadable()) a_Text = m_Value;
}

int32_t CStringProperty::GetValue(void* a_pBuffer, int32_t a_Size) const {
  if (!IsReadable()) return RaiseError(2, __LINE__);
  // Has to come before the size test, which would answer a size of 0 with error 47. A size of 0
  // with a null buffer does fall through to that error.
  if (a_Size == 0 && a_pBuffer != nullptr) {
    // The deprecated length query: the caller's buffer holds 11 bytes.
    char t_Length[11];
    // Ten digits are enough for the largest 32-bit length, 4294967295; the eleventh byte is kept
    // back for the NUL, which to_chars does not write.
    const std::to_chars_result t_End = std::to_chars(t_Length, t_Length + sizeof t_Length - 1, m_Value.GetLength());
    *t_End.ptr = '\0';
    // Copies only the digits and the NUL: for a text of 5 characters that is "5" and NUL, two
    // bytes.
    memcpy(a_pBuffer, t_Length, static_cast<size_t>(t_End.ptr - t_Length) + 1);
    CError::Info("deprecated Feature used: Stringproperties with GetProperty and length 0");
    return 1;
  }
  // Equality fails too, because the NUL needs a byte of its own: a text of 5 characters requires a
  // size of at least 6.
  if (a_Size <= static_cast<int64_t>(m_Value.GetLength())) return RaiseError(47, __LINE__);
  if (a_pBuffer == nullptr || a_Size < 1) return RaiseError(29, __LINE__);
  const uint32_t t_Length = m_Value.GetLength();
  if (t_Length > 0) memcpy(a_pBuffer, static_cast<const char*>(m_Value), t_Length);
  static_cast<char*>(a_pBuffer)[t_Length] = '\0';
  return 1;
}

int32_t CStringProperty::SetValue(const void* a_pValue) {
  if (!CheckWritable(__LINE__)) return 0;
  // Virtual, so that a derived class reacts to the new text: CSeparatedStringProperty splits it
  // again and CErrorTraceProperty switches the trace file.
  SetString(static_cast<const char*>(a_pValue));
  return 1;
}

int32_t CStringProperty::GetBool() const {
  CEString t_Text(m_Value);
  t_Text.MakeUpper();
  const char t_First = t_Text.GetAt(0);
  // The first character alone decides for Y, J and 1 to 9, so "yes", "Ja" and "10" are all true,
  // while TRUE must match as a whole word. Upper-casing the copy makes the test independent of
  // case and leaves m_Value as it is.
  if (t_First == 'Y' || t_First == 'J' || (t_First >= '1' && t_First <= '9') || t_Text.Equals("TRUE")) return 1;
  if (t_Text.GetLength() == 0 || t_First == 'N' || t_First == '0' || t_Text.Equals("FALSE")) return 0;
  CError::Warning("Property '%s' with invalid boolean value '%s'!", NameText(), OrNull(m_Value));
  // Reached by a text such as "-5": it warns, and since its number is not 0 the answer is 1.
  return GetLong() != 0 ? 1 : 0;
}

void CStringProperty::SetLong(int32_t a_Value) {
  CEString t_Text;
  t_Text.SetNumber(a_Value);
  // Goes through the virtual SetString, as SetValue does, so parts and trace file follow a number
  // too.
  SetString(t_Text);
}

int32_t CStringProperty::SetValueLong(int32_t a_Value) {
  if (!CheckWritable(__LINE__)) return 0;
  SetLong(a_Value);
  return 1;
}

CProperty* CStringProperty::Clone(CPropertySet* a_pSet) const {
  return WithAccessOf(new CStringProperty(GetName(), a_pSet, GetString()));
}

// ---- CSeparatedStringProperty

CSeparatedStringProperty::CSeparatedStringProperty(const char* a_pName, CPropertySet* a_pSet, const char* a_pText,
                                                   int32_t a_QuoteMode)
    : CStringProperty(a_pName, a_pSet, nullptr), m_QuoteMode(a_QuoteMode) {
  // The base was given a null text and only now gets the real one, because the splitting needs
  // m_Parts and m_QuoteMode to be constructed.
  CSeparatedStringProperty::SetString(a_pText);
}

void CSeparatedStringProperty::SetString(const char* a_pText) {
  // The text is stored first because the split reads it back through GetValueString; m_Parts thus
  // matches the stored text after each call.
  CStringProperty::SetString(a_pText);
  if (m_QuoteMode != 0)
    SplitQuoted(m_Parts, GetValueString(), ";");
  else
    SplitList(m_Parts, GetValueString(), ";");
}

CProperty* CSeparatedStringProperty::Clone(CPropertySet* a_pSet) const {
  return WithAccessOf(new CSeparatedStringProperty(GetName(), a_pSet, GetString(), 0));
}

void CSeparatedStringProperty::SplitList(CEStringArray& a_Array, const char* a_pText, const char* a_pSeparator) {
  a_Array.RemoveAll();
  // A copy: the text may be one of the array's strings.
  const CEString t_Text(a_pText);
  if (t_Text.GetLength() == 0) return;
  // The bound keeps the length within int32_t, so the cast cannot overflow; a null separator
  // counts as an empty one.
  const int32_t t_SeparatorLength = a_pSeparator == nullptr ? 0 : static_cast<int32_t>(strnlen(a_pSeparator, INT32_MAX));
  int32_t t_Start = 0;
  // For "a;;b;" the starts are 0, 2 and 3, giving "a", "" and "b". The last separator moves the
  // start to 5, the text's length, and the loop ends without an empty last piece.
  while (t_Start < static_cast<int32_t>(t_Text.GetLength())) {
    // An empty separator is treated as not found, which makes the whole text one piece; a hit of
    // length 0 would never move t_Start forward.
    const int32_t t_Hit = t_SeparatorLength == 0 ? -1 : t_Text.Find(a_pSeparator, t_Start);
    if (t_Hit < 0) {
      a_Array.Add(t_Text.Mid(t_Start));
      return;
    }
    a_Array.Add(t_Text.Mid(t_Start, t_Hit - t_Start));
    t_Start = t_Hit + t_SeparatorLength;
  }
}

void CSeparatedStringProperty::SplitQuoted(CEStringArray& a_Array, const char* a_pText, const char* a_pSeparator) {
  CEStringArray t_Pieces;
  // Cuts first at a quote followed by the separator, which is where a quoted part ends. The text
  // "a;b";c;d, with quotes around a;b, falls into the pieces "a;b and c;d; the first keeps its
  // semicolon, the second is split further into c and d.
  SplitList(t_Pieces, a_pText, CEString("\"") + a_pSeparator);
  // Emptied only after the text has been cut into t_Pieces, so a_pText may point into a_Array.
  a_Array.RemoveAll();
  CEStringArray t_Parts;
  for (int32_t i = 0; i < t_Pieces.GetSize(); ++i) {
    CEString& t_Piece = t_Pieces.GetAt(i);
    // Drops empty pieces and also keeps the index of the last character below from becoming -1.
    if (t_Piece.GetLength() == 0) continue;
    if (t_Piece.GetAt(0) == '"' || t_Piece.GetAt(static_cast<int32_t>(t_Piece.GetLength()) - 1) == '"') {
      t_Piece.Trim('"');
      a_Array.Add(t_Piece);
      continue;
    }
    // SplitList empties t_Parts at each call, so nothing from an earlier piece is appended twice.
    SplitList(t_Parts, t_Piece, a_pSeparator);
    a_Array.Append(t_Parts);
  }
}

// ---- CSeparatedEscapedStringProperty

CSeparatedEscapedStringProperty::CSeparatedEscapedStringProperty(const char* a_pName, CPropertySet* a_pSet)
    : CStringProperty(a_pName, a_pSet, nullptr) {}

CSeparatedEscapedStringProperty::~CSeparatedEscapedStringProperty() { DeleteGroups(); }

void CSeparatedEscapedStringProperty::DeleteGroups() {
  // This object owns the arrays, but m_Groups holds them as untyped pointers; without the cast
  // their destructors would not run. RemoveAll must follow, or a later Parse or the destructor
  // would delete them again.
  for (int32_t i = 0; i < m_Groups.GetSize(); ++i) delete static_cast<CEStringArray*>(m_Groups.GetAt(i));
  m_Groups.RemoveAll();
}

CProperty* CSeparatedEscapedStringProperty::Clone(CPropertySet* a_pSet) const {
  return WithAccessOf(new CStringProperty(GetName(), a_pSet, GetString()));
}

namespace {

// The groups of a text: all of it when it does not start with '{', else
// the contents of each top-level brace group (an unclosed one runs to the end).
void CutGroups(const CEString& a_Text, CEStringArray& a_Groups) {
  const int32_t t_Length = static_cast<int32_t>(a_Text.GetLength());
  int32_t t_Start = 0;
  while (t_Start < t_Length) {
    // Can hold only on the first pass, since later passes start at a '{' that Find located.
    if (a_Text.GetAt(t_Start) != '{') {
      a_Groups.Add(a_Text.Mid(t_Start));
      return;
    }
    int32_t t_Depth = 0;
    int32_t t_End = t_Start;
    for (; t_End < t_Length; ++t_End) {
      const char t_Char = a_Text.GetAt(t_End);
      if (t_Char == '{') ++t_Depth;
      // Inner braces only change the depth, so "{a{b}c}" is one group with the contents "a{b}c".
      // Without a closing brace the loop ends with t_End at the text's length.
      if (t_Char == '}' && --t_Depth == 0) break;
    }
    // For "{}" t_End is t_Start + 1, which adds an empty group rather than dropping it, so the
    // positions of later groups hold.
    a_Groups.Add(t_End > t_Start + 1 ? a_Text.Mid(t_Start + 1, t_End - t_Start - 1) : CEString());
    // Text between two groups is skipped: "{a;b}x{c}" gives "a;b" and "c".
    t_Start = a_Text.Find('{', t_End);
    if (t_Start < 0) return;
  }
}

// The entries of a group: ';' ends an entry outside braces unless a backslash
// escapes it; a_Depth runs on from group to group.
void SplitEntries(const CEString& a_Group, int32_t& a_Depth, CEStringArray& a_Entries) {
  bool t_Escape = false;
  int32_t t_Start = 0;
  const int32_t t_Length = static_cast<int32_t>(a_Group.GetLength());
  for (int32_t i = 0; i < t_Length; ++i) {
    const char t_Char = a_Group.GetAt(i);
    if (t_Char == '\\') {
      t_Escape = !t_Escape;
    } else if (t_Char == '{') {
      ++a_Depth;
    } else if (t_Char == '}') {
      --a_Depth;
    } else if (t_Char == ';') {
      // An escaped ';' uses up the escape and stays in the entry together with its backslash,
      // which Parse removes later. In "a\;b;c" the cut is at the second semicolon, giving "a\;b"
      // and "c".
      if (t_Escape) {
        t_Escape = false;
      } else if (a_Depth == 0) {
        a_Entries.Add(a_Group.Mid(t_Start, i - t_Start));
        t_Start = i + 1;
      }
    }
  }
  // Adds the last entry, which has no semicolon after it; a group that ends with ';' gets no empty
  // entry for it.
  if (t_Start < t_Length) a_Entries.Add(a_Group.Mid(t_Start));
}

}  // namespace

// Must be called again after the text changes: this class does not override SetString, so the
// groups stay those of the last Parse. Pointers obtained from GetGroup become invalid here,
// because the old arrays are deleted first.
int32_t CSeparatedEscapedStringProperty::Parse() {
  DeleteGroups();
  if (GetValueString().GetLength() == 0) return 1;
  CEStringArray t_Groups;
  CutGroups(GetValueString(), t_Groups);
  int32_t t_Depth = 0;
  for (int32_t i = 0; i < t_Groups.GetSize(); ++i) {
    auto t_pEntries = std::make_unique<CEStringArray>();
    SplitEntries(t_Groups.GetAt(i), t_Depth, *t_pEntries);
    for (int32_t j = 0; j < t_pEntries->GetSize(); ++j) {
      t_pEntries->GetAt(j).Replace("\\;", ";");
      t_pEntries->GetAt(j).Replace("\\\\", "\\");
    }
    // The array is released only after Add has returned, so that it is still freed if Add throws;
    // from then on DeleteGroups is responsible for it.
    m_Groups.Add(t_pEntries.get());
    t_pEntries.release();
  }
  CError::Trace("Parse [%s] property, value=%s, OK.", NameText(), static_cast<const char*>(GetValueString()));
  return 1;
}

// ---- CErrorTraceProperty

CErrorTraceProperty::CErrorTraceProperty(const char* a_pName, CPropertySet* a_pSet, const char* a_pText)
    : CStringProperty(a_pName, a_pSet, a_pText) {}

void CErrorTraceProperty::SetString(const char* a_pText) {
  CStringProperty::SetString(a_pText);
  // The order matters: the text is stored, the trace file is switched to it, and only then is the
  // system report requested, so that the request follows the switch.
  CError::SwitchTraceFile(GetValueString());
  CError::TraceOsReport();
}

CProperty* CErrorTraceProperty::Clone(CPropertySet* a_pSet) const {
  // Goes through the constructor, which does not call SetString, so cloning leaves the trace file
  // alone.
  return WithAccessOf(new CErrorTraceProperty(GetName(), a_pSet, GetString()));
}

// ---- ParsePageRange

int32_t ParsePageRange(int32_t a_First, int32_t a_Count, const char* a_pText, CIntArray& a_Marks) {
  // Page numbers are first + 1 to first + count and must stay 32-bit.
  if (a_First < 0 || int64_t{a_First} + a_Count > INT32_MAX) return 0;
  // With a_First 2 and a_Count 3 this holds 3, 4 and 5. A count of 0 or less leaves it empty, and
  // then no word marks anything.
  CIntArray t_Pages;
  for (int32_t i = 1; i <= a_Count; ++i) t_Pages.Add(a_First + i);
  const int32_t t_PageCount = t_Pages.GetSize();
  const int32_t t_Last = t_PageCount > 0 ? t_Pages.GetAt(t_PageCount - 1) : 0;
  // The page number itself is the slot, and the array grows as needed. a_Marks is not emptied
  // first, so earlier marks remain and the words act one after another, a later one overriding an
  // earlier one.
  auto Mark = [&](int32_t a_Page, int32_t a_Value) { a_Marks.SetAtGrow(a_Page, a_Value); };
  auto MarkWhere = [&](auto a_Selected) {
    for (int32_t i = 0; i < t_PageCount; ++i) {
      if (a_Selected(t_Pages.GetAt(i))) Mark(t_Pages.GetAt(i), 1);
    }
  };

  CEStringArray t_Words;
  CEString(a_pText).Split(t_Words, ',', true);
  for (int32_t w = 0; w < t_Words.GetSize(); ++w) {
    const CEString& t_Word = t_Words.GetAt(w);
    const int32_t t_Minus = t_Word.Find('-');
    if (t_Word.EqualsNoCase("All")) {
      MarkWhere([](int32_t) { return true; });
    } else if (t_Word.EqualsNoCase("Even") || t_Word.EqualsNoCase("Odd")) {
      const int32_t t_Rest = t_Word.EqualsNoCase("Even") ? 0 : 1;
      MarkWhere([t_Rest](int32_t a_Page) { return a_Page % 2 == t_Rest; });
    } else if (t_Word.EqualsNoCase("NoLast")) {
      MarkWhere([t_Last](int32_t a_Page) { return a_Page != t_Last; });
      // Writes a 0 and does not merely skip the page, so a mark set by an earlier word is taken
      // back: for pages 1 to 5, "All,NoLast" leaves 1 to 4.
      if (t_PageCount > 0) Mark(t_Last, 0);
    } else if (t_Word.EqualsNoCase("NoFirst")) {
      if (a_First < t_PageCount) Mark(t_Pages.GetAt(a_First), 0);
      MarkWhere([](int32_t a_Page) { return a_Page != 1; });
    } else if (t_Word.EqualsNoCase("First")) {
      if (a_First < t_PageCount && t_Pages.GetAt(a_First) == 1) Mark(1, 1);
    } else if (t_Word.EqualsNoCase("Last")) {
      if (t_PageCount > 0) Mark(t_Last, 1);
    } else if (t_Minus >= 0 && t_Word.Find('-', t_Minus + 1) < 0) {
      const int32_t t_From = t_Word.Left(t_Minus).ToLong();
      const int32_t t_To = t_Word.Mid(t_Minus + 1).ToLong();
      // A bad range such as "5-3" is warned about and skipped; the remaining words still count and
      // the result stays 1.
      if (t_From < 1 || t_To < 1 || t_From > t_To) {
        CError::Warning("Warning: invalid pages range '%s'.", static_cast<const char*>(t_Word));
      } else {
        // Only pages in t_Pages are tested, so a range is clipped to them: "4-9" with pages 3 to 5
        // marks 4 and 5.
        MarkWhere([t_From, t_To](int32_t a_Page) { return a_Page >= t_From && a_Page <= t_To; });
      }
    } else {
      const int32_t t_Page = t_Word.ToLong();
      // A number outside the pages is ignored without a warning; the lookup also keeps a huge
      // number from growing a_Marks.
      if (t_Page > 0 && t_Pages.Find(t_Page) >= 0) Mark(t_Page, 1);
    }
  }
  return 1;
}

// Typed properties: named values with access flags that register themselves
// in a property set (PropertySet.h) when they are constructed.
//
// A property is read and written three ways: in its stored form through a
// caller buffer (GetValue, SetValue, which check the access flags and raise
// errors 2, 3, 29 and 47 on the calling thread's error state), as text
// (GetValueText, SetValueText), and through the typed getters and raw
// setters, which convert between the types and never check access. Number
// texts never follow the process locale.
#pragma once

#include <cstdint>
#include <cstring>

#include "base/CEString.h"
#include "base/CEStringArray.h"
#include "base/CPointerArray.h"

class CPropertySet;

class CProperty {
 public:
  static constexpr int32_t kReadable = 1;
  static constexpr int32_t kWritable = 2;

  // Registers the property in a_pSet (which must not be null) under its
  // name, replacing any property of that name there.
  CProperty(const char* a_pName, CPropertySet* a_pSet, int32_t a_Access);
  // Does not unregister: the owner removes the set or the name first.
  virtual ~CProperty() = default;
  CProperty(const CProperty&) = delete;
  CProperty& operator=(const CProperty& a_Other) {
    Assign(a_Other);
    return *this;
  }

  // Writes the property's INFO line to the calling thread's trace.
  virtual void Trace() const = 0;
  virtual void GetNameValueText(CEString& a_Text) const = 0;
  virtual void GetValueText(CEString& a_Text) const = 0;
  virtual int32_t IsEmpty() const = 0;
  // 1 when the value was copied into the buffer.
  virtual int32_t GetValue(void* a_pBuffer, int32_t a_Size) const = 0;
  virtual int32_t SetValueText(const char* a_pText);
  // 1 when stored; 0 with error 3 when the property is not writable.
  virtual int32_t SetValue(const void* a_pValue) = 0;
  virtual void Assign(const CProperty& a_Other) = 0;
  // A new property of the same class, name, value and access flags in a_pSet.
  virtual CProperty* Clone(CPropertySet* a_pSet) const = 0;

  virtual const CEString& GetString() const { return m_Name; }
  virtual void* GetPtr() const { return nullptr; }
  virtual int32_t GetLong() const { return 0; }
  virtual double GetDouble() const { return 0.0; }
  virtual int32_t GetBool() const { return 0; }
  // The raw setters: no access check.
  virtual void SetString(const char*) {}
  virtual void SetPtr(void*) {}
  virtual void SetLong(int32_t) {}
  virtual void SetDouble(double) {}
  virtual void SetBool(int32_t) {}
  virtual int32_t CheckValue(const void*) const { return 1; }
  virtual CEString GetExtraText() const { return CEString(); }

  const CEString& GetName() const { return m_Name; }
  CPropertySet* GetSet() const { return m_pSet; }
  int32_t GetAccess() const { return m_Access; }
  bool IsReadable() const { return (m_Access & kReadable) != 0; }
  bool IsWritable() const { return (m_Access & kWritable) != 0; }
  void SetAccess(int32_t a_Access) { m_Access = a_Access; }

  bool operator==(const char* a_pText) const { return GetString().Equals(a_pText); }
  bool operator!=(const char* a_pText) const { return !(*this == a_pText); }
  // "ProtectedProperty Kein Zugriff" for a property that cannot be read, else
  // empty; answers 1.
  int32_t GetProtectedText(CEString& a_Text) const;

  // The rest of the first entry that starts with a_pPrefix (ignoring case,
  // both trimmed), removing that entry when a_Remove is set; else empty.
  static CEString FindPrefixedEntry(CEStringArray& a_Array, const char* a_pPrefix, bool a_Remove);
  static CEString EmptyText(const void*) { return CEString(); }

 protected:
  // The name as the trace writes it.
  const char* NameText() const;
  // The INFO line written in place of a value that may not be read; false then.
  bool CheckReadable() const;
  // Error 3 when the property may not be written; false then.
  bool CheckWritable(int32_t a_Line) const;
  bool CheckGetValue(const void* a_pBuffer, int32_t a_Size, uint32_t a_Needed, int32_t a_Line) const;
  // GetValue of the fixed-size types: errors 2, 47 and 29, in that order.
  template <typename T>
  int32_t CopyValueOut(const T& a_Value, void* a_pBuffer, int32_t a_Size, int32_t a_Line) const {
    if (!CheckGetValue(a_pBuffer, a_Size, sizeof(T), a_Line)) return 0;
    memcpy(a_pBuffer, &a_Value, sizeof(T));
    return 1;
  }
  // SetValue of the number types: the value a_pValue points to, 0 for null.
  template <typename T>
  int32_t StoreValueFrom(T& a_Value, const void* a_pValue, int32_t a_Line) {
    if (!CheckWritable(a_Line)) return 0;
    a_Value = T{};
    if (a_pValue != nullptr) memcpy(&a_Value, a_pValue, sizeof(T));
    return 1;
  }
  // Clones keep the access flags: a property that may not be read stays so.
  CProperty* WithAccessOf(CProperty* a_pClone) const {
    a_pClone->SetAccess(m_Access);
    return a_pClone;
  }

 private:
  CEString m_Name;
  CPropertySet* m_pSet;
  int32_t m_Access;
};

class CBoolProperty : public CProperty {
 public:
  CBoolProperty(const char* a_pName, CPropertySet* a_pSet, int32_t a_Value);
  void Trace() const override;
  void GetNameValueText(CEString& a_Text) const override;
  void GetValueText(CEString& a_Text) const override;
  int32_t IsEmpty() const override { return m_Value == 0; }
  int32_t GetValue(void* a_pBuffer, int32_t a_Size) const override;
  int32_t SetValueText(const char* a_pText) override;
  int32_t SetValue(const void* a_pValue) override;
  void Assign(const CProperty& a_Other) override { SetBool(a_Other.GetBool()); }
  CProperty* Clone(CPropertySet* a_pSet) const override;
  int32_t GetBool() const override { return m_Value; }
  void SetBool(int32_t a_Value) override { m_Value = a_Value; }

 private:
  int32_t m_Value;
};

class CLongProperty : public CProperty {
 public:
  CLongProperty(const char* a_pName, CPropertySet* a_pSet, int32_t a_Value);
  void Trace() const override;
  void GetNameValueText(CEString& a_Text) const override;
  void GetValueText(CEString& a_Text) const override;
  int32_t IsEmpty() const override { return m_Value == 0; }
  int32_t GetValue(void* a_pBuffer, int32_t a_Size) const override;
  int32_t SetValueText(const char* a_pText) override;
  int32_t SetValue(const void* a_pValue) override;
  void Assign(const CProperty& a_Other) override { SetLong(a_Other.GetLong()); }
  CProperty* Clone(CPropertySet* a_pSet) const override;
  int32_t GetLong() const override { return m_Value; }
  void SetLong(int32_t a_Value) override { m_Value = a_Value; }

 private:
  int32_t m_Value;
};

class CDoubleProperty : public CProperty {
 public:
  CDoubleProperty(const char* a_pName, CPropertySet* a_pSet, double a_Value);
  void Trace() const override;
  void GetNameValueText(CEString& a_Text) const override;
  void GetValueText(CEString& a_Text) const override;
  int32_t IsEmpty() const override { return m_Value == 0.0; }
  int32_t GetValue(void* a_pBuffer, int32_t a_Size) const override;
  // Through CEString::ToFloat, so the value carries single precision.
  int32_t SetValueText(const char* a_pText) override;
  int32_t SetValue(const void* a_pValue) override;
  void Assign(const CProperty& a_Other) override { SetDouble(a_Other.GetDouble()); }
  CProperty* Clone(CPropertySet* a_pSet) const override;
  double GetDouble() const override { return m_Value; }
  void SetDouble(double a_Value) override { m_Value = a_Value; }

 private:
  double m_Value;
};

// Holds a pointer-sized value unchanged; never dereferences or owns it.
class CPtrProperty : public CProperty {
 public:
  CPtrProperty(const char* a_pName, CPropertySet* a_pSet, void* a_pValue);
  void Trace() const override;
  void GetNameValueText(CEString& a_Text) const override;
  void GetValueText(CEString& a_Text) const override;
  int32_t IsEmpty() const override { return m_pValue == nullptr; }
  int32_t GetValue(void* a_pBuffer, int32_t a_Size) const override;
  // SetValueText stays the base's: pointers are not taken from text.
  // SetValue takes the pointer itself.
  int32_t SetValue(const void* a_pValue) override;
  void Assign(const CProperty& a_Other) override { SetPtr(a_Other.GetPtr()); }
  CProperty* Clone(CPropertySet* a_pSet) const override;
  void* GetPtr() const override { return m_pValue; }
  void SetPtr(void* a_pValue) override { m_pValue = a_pValue; }

 private:
  void* m_pValue;
};

class CStringProperty : public CProperty {
 public:
  CStringProperty(const char* a_pName, CPropertySet* a_pSet, const char* a_pText);
  void Trace() const override;
  void GetNameValueText(CEString& a_Text) const override;
  void GetValueText(CEString& a_Text) const override;
  int32_t IsEmpty() const override { return m_Value.GetLength() == 0; }
  // A buffer with size 0 receives the text's length as a decimal text (the
  // caller provides 11 bytes); otherwise the text and its NUL.
  int32_t GetValue(void* a_pBuffer, int32_t a_Size) const override;
  int32_t SetValueText(const char* a_pText) override { return SetValue(a_pText); }
  int32_t SetValue(const void* a_pValue) override;
  void Assign(const CProperty& a_Other) override { SetString(a_Other.GetString()); }
  CProperty* Clone(CPropertySet* a_pSet) const override;
  const CEString& GetString() const override { return m_Value; }
  int32_t GetLong() const override { return m_Value.ToLong(); }
  // Yes, Ja, 1 to 9 and TRUE are true; No, Nein, 0, FALSE and the empty text
  // false; any other text warns and is true when its number is not 0.
  int32_t GetBool() const override;
  void SetString(const char* a_pText) override { m_Value = a_pText; }
  void SetLong(int32_t a_Value) override;
  void SetBool(int32_t a_Value) override { SetLong(a_Value); }

  virtual int32_t SetValueLong(int32_t a_Value);
  virtual int32_t ParseLong() const { return GetLong(); }
  virtual const char* GetCStr() const { return m_Value; }
  virtual int32_t IsTrue() const { return GetBool() == 1; }
  virtual int32_t GetAsLong() const { return GetLong(); }
  virtual int32_t GetAsInt() const { return GetLong(); }

  const CEString& GetValueString() const { return m_Value; }

 private:
  CEString m_Value;
};

// A text of parts separated by ";"; with quote mode on, parts in double
// quotes may hold the separator.
class CSeparatedStringProperty : public CStringProperty {
 public:
  CSeparatedStringProperty(const char* a_pName, CPropertySet* a_pSet, const char* a_pText, int32_t a_QuoteMode);
  void SetString(const char* a_pText) override;
  CProperty* Clone(CPropertySet* a_pSet) const override;

  // A miss gives the emptied spare string of the parts.
  virtual CEString& GetPart(int32_t a_Index) const { return m_Parts.GetAt(a_Index); }
  virtual int32_t GetPartLong(int32_t a_Index) const { return GetPart(a_Index).ToLong(); }
  virtual int32_t GetPartInt(int32_t a_Index) const { return GetPart(a_Index).ToLong(); }
  virtual int32_t GetPartCount() const { return m_Parts.GetSize(); }

  // Empties the array, then adds the pieces of a_pText between separators
  // (empty pieces too, but no empty last piece).
  static void SplitList(CEStringArray& a_Array, const char* a_pText, const char* a_pSeparator);
  // As SplitList, but a piece in double quotes keeps the separators in it.
  static void SplitQuoted(CEStringArray& a_Array, const char* a_pText, const char* a_pSeparator);

 private:
  CEStringArray m_Parts;
  int32_t m_QuoteMode;
};

// A text of brace groups, each a list of ";"-separated entries in which "\;"
// stands for ";" and "\\" for "\".
class CSeparatedEscapedStringProperty : public CStringProperty {
 public:
  CSeparatedEscapedStringProperty(const char* a_pName, CPropertySet* a_pSet);
  ~CSeparatedEscapedStringProperty() override;
  CProperty* Clone(CPropertySet* a_pSet) const override;
  // Replaces the groups by those of the present text; answers 1.
  int32_t Parse();
  int32_t GetGroupCount() const { return m_Groups.GetSize(); }
  // Null for an index out of range.
  const CEStringArray* GetGroup(int32_t a_Index) const {
    return static_cast<const CEStringArray*>(m_Groups.GetAt(a_Index));
  }

 private:
  void DeleteGroups();

  CPointerArray m_Groups;
};

// Its text is the calling thread's trace file name: every SetString switches
// the trace file to it.
class CErrorTraceProperty : public CStringProperty {
 public:
  // Stores the text without touching the trace file.
  CErrorTraceProperty(const char* a_pName, CPropertySet* a_pSet, const char* a_pText);
  void SetString(const char* a_pText) override;
  CProperty* Clone(CPropertySet* a_pSet) const override;
};

// atol of the text; a null text writes an INFO line and gives 0.
int32_t atol_zub(const char* a_pText);

// Marks the selected pages of first + 1 to first + count in a_Marks (slot n
// for page n) by a comma-separated list of words: All, Even, Odd, First,
// Last, NoFirst, NoLast, page numbers and ranges "m-n". Answers 1; 0 and
// nothing marked when the page numbers would leave the 32-bit range.
int32_t ParsePageRange(int32_t a_First, int32_t a_Count, const char* a_pText, CIntArray& a_Marks);

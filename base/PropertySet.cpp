/*
 * Maps names to property pointers in a hash table and builds value copying, sorted listings and
 * traces on that index. The plain set holds bare pointers; the store adds their deletion, and the
 * backup clones properties into itself on Save and writes their values back in its destructor. A
 * walk starts at GetStartPosition and goes on through GetNextProperty until the position is 0,
 * while texts and traces take the names from GetNames to get a sorted order. CopyValues is the
 * step shared by assignment, copy construction and restoring.
 */
#include "base/PropertySet.h"

#include <cstring>

#include "base/CError.h"
#include "base/Property.h"

namespace {

constexpr int32_t kNodesPerBlock = 10;
constexpr int32_t kGrowPercent = 75;

// The words that stand for a password that may not be read.
struct PasswordRole {
  const char* name;
  const char* role;
};
constexpr PasswordRole kPasswordRoles[] = {
    {"EncryptOwnerPassword", "owner"}, {"OutputOwnerPassword", "owner"},     {"EncryptUserPassword", "user"},
    {"OutputUserPassword", "user"},    {"EncryptEnhancedPdfPassword", "epdf"},
};

// Null means that the name has no role, which TraceParameters takes as the sign to leave an
// unreadable property out.
const char* PasswordRoleOf(const CEString& a_Name) {
  for (const PasswordRole& t_Role : kPasswordRoles) {
    if (a_Name.Equals(t_Role.name)) return t_Role.role;
  }
  return nullptr;
}

CProperty* AsProperty(CHashTable::Value a_Value) { return reinterpret_cast<CProperty*>(a_Value); }

}  // namespace

CPropertySet::CPropertySet(uint32_t a_BucketCount) : m_Table(kNodesPerBlock) {
  m_Table.InitHashTable(a_BucketCount, true);
  m_Table.SetAutoGrow(true, kGrowPercent);
}

CPropertySet::CPropertySet(const CPropertySet& a_Other) : m_Table(kNodesPerBlock) {
  const int32_t t_Count = a_Other.GetCount();
  // The bucket count is kept at 1 or more: an empty source gives 1, a source with two entries
  // gives 2.
  m_Table.InitHashTable(t_Count < 1 ? 1 : static_cast<uint32_t>(t_Count), true);
  CopyValues(a_Other);
}

// The index stays as it is, with the same names and pointers; only values of properties change.
CPropertySet& CPropertySet::operator=(const CPropertySet& a_Other) {
  CopyValues(a_Other);
  return *this;
}

CProperty* CPropertySet::Add(CProperty* a_pProperty) {
  m_Table.SetAt(a_pProperty->GetName(), reinterpret_cast<CHashTable::Value>(a_pProperty));
  return a_pProperty;
}

// Both sets then point to the same objects. Called on a CPropertyStore, this also hands that store
// their deletion.
void CPropertySet::AddAll(const CPropertySet& a_Other) { m_Table.AddAll(a_Other.m_Table); }

bool CPropertySet::HasProperty(const char* a_pName) const {
  CHashTable::Value t_Value;
  return m_Table.Lookup(a_pName, t_Value);
}

CProperty* CPropertySet::GetProperty(const char* a_pName) const {
  CHashTable::Value t_Value = 0;
  return m_Table.Lookup(a_pName, t_Value) ? AsProperty(t_Value) : nullptr;
}

int32_t CPropertySet::RemoveProperty(const char* a_pName) { return m_Table.RemoveKey(a_pName); }

CProperty* CPropertySet::GetNextProperty(Position& a_Position) const {
  const char* t_pName = nullptr;
  CHashTable::Value t_Value = 0;
  m_Table.GetNextAssoc(a_Position, t_pName, t_Value);
  return AsProperty(t_Value);
}

void CPropertySet::GetNames(CEStringArray& a_Names) const {
  m_Table.GetKeys(a_Names);
  a_Names.Sort();
}

int32_t CPropertySet::CopyValues(const CPropertySet& a_Source) {
  int32_t t_Result = 0;
  Position t_Position = a_Source.GetStartPosition();
  while (t_Position != 0) {
    const CProperty* t_pSource = a_Source.GetNextProperty(t_Position);
    CProperty* t_pTarget = GetProperty(t_pSource->GetName());
    t_Result = t_pTarget != nullptr ? 1 : 0;
    // A property is its own namesake when a set is copied onto itself.
    if (t_pTarget != nullptr && t_pTarget != t_pSource) t_pTarget->Assign(*t_pSource);
  }
  return t_Result;
}

void CPropertySet::Trace() const {
  // Without an open trace file the sorting and the lookups are spared as well.
  if (!CError::IsTraceOpen()) return;
  CError::Info("propertyset hashtablesize %u hashtableentries %d", GetHashTableSize(), GetCount());
  CEStringArray t_Names;
  GetNames(t_Names);
  // The names have just been read from this set, so each lookup finds a property and needs no null
  // check.
  for (int32_t i = 0; i < t_Names.GetSize(); ++i) GetProperty(t_Names.GetAt(i))->Trace();
  CError::Info("End of propertyset %p", static_cast<const void*>(this));
}

void CPropertySet::GetText(CEString& a_Text) const {
  a_Text = "";
  CEStringArray t_Names;
  GetNames(t_Names);
  CEString t_Line;
  for (int32_t i = 0; i < t_Names.GetSize(); ++i) {
    // Emptied each time, because a property that may not be read leaves the text as it is;
    // otherwise the line before would appear twice.
    t_Line = "";
    GetProperty(t_Names.GetAt(i))->GetNameValueText(t_Line);
    a_Text += t_Line;
    a_Text += '\n';
  }
}

void CPropertySet::TraceParameters(const CPropertySet& a_Reference) const {
  CEString t_Line("ZUBRSH Parameters: ");
  CEStringArray t_Names;
  GetNames(t_Names);
  CEString t_Value;
  CEString t_ReferenceValue;
  for (int32_t i = 0; i < t_Names.GetSize(); ++i) {
    CProperty* t_pProperty = GetProperty(t_Names.GetAt(i));
    if (!t_pProperty->IsWritable()) continue;
    const char* t_pRole = nullptr;
    const int32_t t_Access = t_pProperty->GetAccess();
    if (!t_pProperty->IsReadable()) {
      // Only passwords of a known role are listed, and then by that role.
      t_pRole = PasswordRoleOf(t_pProperty->GetName());
      if (t_pRole == nullptr) continue;
      // An unreadable property gives no value text, so the readable flag is lent for this one
      // read.
      t_pProperty->SetAccess(t_Access | CProperty::kReadable);
    }
    t_Value = "";
    t_pProperty->GetValueText(t_Value);
    // Must come before the next continue, or a password with an empty value would stay readable.
    t_pProperty->SetAccess(t_Access);
    // Tested ahead of the comparison, so a value that is empty here is left out even where the
    // reference has one.
    if (t_Value.GetLength() == 0) continue;
    if (CProperty* t_pReference = a_Reference.GetProperty(t_pProperty->GetName())) {
      t_ReferenceValue = "";
      const int32_t t_ReferenceAccess = t_pReference->GetAccess();
      // The reference may hold the password unreadable too; without the lent flag an unchanged
      // password would count as different.
      t_pReference->SetAccess(t_ReferenceAccess | CProperty::kReadable);
      t_pReference->GetValueText(t_ReferenceValue);
      t_pReference->SetAccess(t_ReferenceAccess);
      if (t_ReferenceValue.Equals(t_Value)) continue;
    }
    t_Line += t_pProperty->GetName();
    t_Line += "=\"";
    // The password itself was needed only for the comparison; the line gets the role, as in
    // OutputOwnerPassword="owner".
    t_Line += t_pRole != nullptr ? CEString(t_pRole) : t_Value;
    t_Line += "\" ";
  }
  CError::WriteLine(t_Line);
}

CPropertyStore::~CPropertyStore() {
  // The position has moved on before each delete, so the walk does not go through a deleted
  // property. Everything registered must come from new and belong to one store only, or it would
  // be deleted twice.
  Position t_Position = GetStartPosition();
  while (t_Position != 0) delete GetNextProperty(t_Position);
}

CPropertySetBackup::CPropertySetBackup(CPropertySet* a_pSource)
    : CPropertyStore(a_pSource->GetHashTableSize()), m_pSource(a_pSource) {}

// Runs before the base destructor deletes the clones, so the saved values still exist. They go
// back by name, and a name the source has lost in the meantime is passed over.
CPropertySetBackup::~CPropertySetBackup() {
  if (GetCount() > 0) m_pSource->CopyValues(*this);
}

int32_t CPropertySetBackup::Save(const CPropertySet& a_Names) {
  int32_t t_Result = 0;
  Position t_Position = a_Names.GetStartPosition();
  while (t_Position != 0) {
    const CProperty* t_pName = a_Names.GetNextProperty(t_Position);
    const CProperty* t_pSource = m_pSource->GetProperty(t_pName->GetName());
    t_Result = 0;
    // The first save of a name wins. Saving again after a change keeps the older value, so the
    // restore goes back to the state before the change.
    if (t_pSource != nullptr && !HasProperty(t_pName->GetName())) {
      // The clone registers itself in this store, which then owns it, so the returned pointer can
      // be dropped.
      t_pSource->Clone(this);
      t_Result = 1;
    }
  }
  return t_Result;
}

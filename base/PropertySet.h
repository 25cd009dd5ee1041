// Property sets: the name index of a group of properties (Property.h).
//
// CPropertySet maps names (case-sensitive) to properties it does not own;
// properties register themselves in it when they are constructed.
// CPropertyStore owns what is registered in it, and CPropertySetBackup saves
// values of another set and writes them back when it is destroyed. Sets hand
// out their properties in the hash table's iteration order; the texts and
// traces list them in name order.
#pragma once

#include <cstdint>

#include "base/CEString.h"
#include "base/CEStringArray.h"
#include "base/CHashTable.h"

class CProperty;

class CPropertySet {
 public:
  using Position = CHashTable::Position;

  // A set with its buckets allocated at once and growth at 75 percent.
  explicit CPropertySet(uint32_t a_BucketCount);
  // An empty set sized for the other's entries, without growth: the values
  // copied from the other find no namesakes here.
  CPropertySet(const CPropertySet& a_Other);
  // Copies the values of namesakes (CopyValues).
  CPropertySet& operator=(const CPropertySet& a_Other);
  // The properties are neither deleted nor told.
  ~CPropertySet() = default;

  // Replaces the pointer of a property of the same name, which stays alive.
  CProperty* Add(CProperty* a_pProperty);
  void AddAll(const CPropertySet& a_Other);
  bool HasProperty(const char* a_pName) const;
  CProperty* GetProperty(const char* a_pName) const;
  int32_t RemoveProperty(const char* a_pName);
  uint32_t GetHashTableSize() const { return m_Table.GetHashTableSize(); }
  int32_t GetCount() const { return m_Table.GetCount(); }

  Position GetStartPosition() const { return m_Table.GetStartPosition(); }
  // The property at a_Position; the position moves on (0 after the last).
  CProperty* GetNextProperty(Position& a_Position) const;
  // Adds every name, sorted in byte order.
  void GetNames(CEStringArray& a_Names) const;

  // For every property of a_Source with a namesake here, in a_Source's
  // order: the namesake takes its value (CProperty::Assign, no access
  // check). Nonzero when the property visited last had a namesake.
  int32_t CopyValues(const CPropertySet& a_Source);
  // The set's INFO lines, when the calling thread's trace file is open.
  void Trace() const;
  // Every property's name and value, a line feed after each, in name order.
  void GetText(CEString& a_Text) const;
  // One trace line "ZUBRSH Parameters: " with the writable properties whose
  // value differs from a_Reference's; passwords are shown by their role only.
  void TraceParameters(const CPropertySet& a_Reference) const;

 private:
  CHashTable m_Table;
};

class CPropertyStore : public CPropertySet {
 public:
  explicit CPropertyStore(uint32_t a_BucketCount) : CPropertySet(a_BucketCount) {}
  CPropertyStore(const CPropertyStore&) = delete;
  CPropertyStore& operator=(const CPropertyStore&) = delete;
  // Deletes every registered property.
  virtual ~CPropertyStore();
};

// Saves values of a source set (which must outlive it) and gives them back
// when it is destroyed: a scope object around a temporary change.
class CPropertySetBackup : public CPropertyStore {
 public:
  explicit CPropertySetBackup(CPropertySet* a_pSource);
  ~CPropertySetBackup() override;

  // Saves the source's present value of every name of a_Names that the
  // source has and that is not saved yet. Nonzero when the last step saved.
  int32_t Save(const CPropertySet& a_Names);

 private:
  CPropertySet* m_pSource;
};

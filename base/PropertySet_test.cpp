/*
 * Checks how sets index, replace, walk, copy, own, back up and trace properties. The properties
 * register themselves in the set given to their constructor; those on the stack need no owner,
 * while those made with new end up in a CPropertyStore that deletes them. The trace tests use the
 * files and line readers that come with TestErrorState, and reading the new lines also consumes
 * them, so the order of the calls matters there.
 */
#include "base/PropertySet.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "base/Property.h"
#include "base/TestErrorState.h"

namespace {

// Null becomes an empty text, since std::string cannot be built from a null pointer. The explicit
// length keeps zero bytes inside the text.
std::string Text(const CEString& a_String) {
  const char* t_p = a_String;
  return t_p == nullptr ? std::string() : std::string(t_p, a_String.GetLength());
}

// Keeps the order of the hash table's walk, where SortedNames shows the order that GetNames makes.
std::vector<std::string> Names(const CPropertySet& a_Set) {
  std::vector<std::string> t_Names;
  CPropertySet::Position t_Position = a_Set.GetStartPosition();
  while (t_Position != 0) t_Names.push_back(Text(a_Set.GetNextProperty(t_Position)->GetName()));
  return t_Names;
}

std::vector<std::string> SortedNames(const CPropertySet& a_Set) {
  CEStringArray t_Array;
  a_Set.GetNames(t_Array);
  std::vector<std::string> t_Names;
  for (int32_t i = 0; i < t_Array.GetSize(); ++i) t_Names.push_back(Text(t_Array.GetAt(i)));
  return t_Names;
}

// Counts how many of its kind were destroyed.
class CCountedProperty : public CLongProperty {
 public:
  CCountedProperty(const char* a_pName, CPropertySet* a_pSet, int* a_pDeleted)
      : CLongProperty(a_pName, a_pSet, 0), m_pDeleted(a_pDeleted) {}
  ~CCountedProperty() override { ++*m_pDeleted; }

 private:
  // The counter belongs to the test and must outlive the property, whose destructor writes to it.
  int* m_pDeleted;
};

TEST(CPropertySetTest, NamesAndOrder) {
  CPropertySet t_Set(17);
  EXPECT_EQ(t_Set.GetStartPosition(), 0);
  // Position 0 is the end mark, and asking on from there gives null rather than a property.
  CPropertySet::Position t_End = 0;
  EXPECT_EQ(t_Set.GetNextProperty(t_End), nullptr);
  // "a" and "r" share bucket 12 of 17 (97 and 114), "b" is in 13: each
  // bucket hands out its newest property first.
  CStringProperty t_A("a", &t_Set, "1");
  CStringProperty t_B("b", &t_Set, "2");
  CStringProperty t_R("r", &t_Set, "3");
  CStringProperty t_UpperB("B", &t_Set, "4");
  // The walk takes the buckets in rising order: r and a from 12, b from 13, and B from 15, as 66
  // leaves 15 when divided by 17.
  EXPECT_EQ(Names(t_Set), (std::vector<std::string>{"r", "a", "b", "B"}));
  // Byte order puts the capital B (66) before a (97).
  EXPECT_EQ(SortedNames(t_Set), (std::vector<std::string>{"B", "a", "b", "r"}));
  EXPECT_TRUE(t_Set.HasProperty("B"));
  EXPECT_FALSE(t_Set.HasProperty("A"));
  EXPECT_EQ(t_Set.GetProperty("r"), &t_R);
  EXPECT_EQ(t_Set.GetProperty("x"), nullptr);
  // Removal takes out the index entry only; t_R itself lives on, and a second removal finds
  // nothing and returns 0.
  EXPECT_EQ(t_Set.RemoveProperty("r"), 1);
  EXPECT_EQ(t_Set.RemoveProperty("r"), 0);
  EXPECT_EQ(t_Set.GetCount(), 3);
  CEString t_Text;
  t_Set.GetText(t_Text);
  EXPECT_EQ(Text(t_Text), "B 4\na 1\nb 2\n");
}

TEST(CPropertySetTest, ANamesakeReplacesTheFirstAndBothStayAlive) {
  int t_Deleted = 0;
  // Held by a pointer, so that the set can be destroyed while both properties still exist.
  auto t_pSet = std::make_unique<CPropertySet>(17);
  CCountedProperty t_First("same", t_pSet.get(), &t_Deleted);
  CCountedProperty t_Second("same", t_pSet.get(), &t_Deleted);
  EXPECT_EQ(t_pSet->GetProperty("same"), &t_Second);
  EXPECT_EQ(t_pSet->GetCount(), 1);
  t_pSet.reset();
  EXPECT_EQ(t_Deleted, 0);
  // The property that was replaced in the index and has lost its set must still take and give a
  // value.
  t_First.SetLong(3);
  EXPECT_EQ(t_First.GetLong(), 3);
}

TEST(CPropertySetTest, CopyValuesTakesNamesakesOnly) {
  CPropertySet t_Target(17);
  CPropertySet t_Source(17);
  CLongProperty t_Shared("shared", &t_Target, 1);
  CStringProperty t_OnlyHere("here", &t_Target, "kept");
  t_Shared.SetAccess(CProperty::kReadable);  // read-only properties take values too
  // A text for a target that holds a long: Assign lets the target read it as a number, so "42"
  // arrives as 42.
  CStringProperty t_SourceShared("shared", &t_Source, "42");
  CStringProperty t_OnlyThere("there", &t_Source, "x");
  t_Target.CopyValues(t_Source);
  EXPECT_EQ(t_Shared.GetLong(), 42);
  EXPECT_EQ(Text(t_OnlyHere.GetValueString()), "kept");
  EXPECT_FALSE(t_Target.HasProperty("there"));

  // The result tells whether the property visited last had a namesake.
  CPropertySet t_Empty(17);
  EXPECT_EQ(t_Target.CopyValues(t_Empty), 0);
  CPropertySet t_One(17);
  CLongProperty t_OneShared("shared", &t_One, 5);
  EXPECT_EQ(t_Target.CopyValues(t_One), 1);
  t_Target.CopyValues(t_Target);
  // The 5 came from t_One, and copying the set onto itself has left it alone.
  EXPECT_EQ(t_Shared.GetLong(), 5);

  // A copied set is sized for the other's entries and finds no namesakes.
  CPropertySet t_Copy(t_Target);
  EXPECT_EQ(t_Copy.GetCount(), 0);
  // Two entries in t_Target make two buckets; for the empty set below, the count is raised from 0
  // to 1.
  EXPECT_EQ(t_Copy.GetHashTableSize(), 2u);
  CPropertySet t_CopyOfEmpty(t_Empty);
  EXPECT_EQ(t_CopyOfEmpty.GetHashTableSize(), 1u);

  CPropertySet t_All(17);
  t_All.AddAll(t_Target);
  // The same object and not a copy, since AddAll shares the pointers.
  EXPECT_EQ(t_All.GetProperty("here"), &t_OnlyHere);
}

TEST(CPropertySetTest, StoreDeletesWhatIsRegisteredInIt) {
  int t_Deleted = 0;
  {
    CPropertyStore t_Store(17);
    // The constructor registers the property in the store, so the pointer from new need not be
    // kept. Thirty entries are well above 75 percent of 17 buckets, which is 12.75, so the table
    // has to grow and must lose no entry on the way.
    for (int i = 0; i < 30; ++i) new CCountedProperty(("p" + std::to_string(i)).c_str(), &t_Store, &t_Deleted);
    EXPECT_EQ(t_Store.GetCount(), 30);
    EXPECT_GT(t_Store.GetHashTableSize(), 17u);
  }
  EXPECT_EQ(t_Deleted, 30);
}

TEST(CPropertySetTest, BackupRestoresEveryTypeAndLeavesTheRest) {
  CPropertySet t_Set(127);
  int t_Target = 0;
  CBoolProperty t_Bool("Bool", &t_Set, 1);
  CLongProperty t_Long("Long", &t_Set, 10);
  CDoubleProperty t_Double("Double", &t_Set, 2.5);
  CPtrProperty t_Ptr("Ptr", &t_Set, &t_Target);
  CStringProperty t_String("String", &t_Set, "text");
  CSeparatedStringProperty t_Parts("Parts", &t_Set, "a;b", 0);
  CStringProperty t_Password("Password", &t_Set, "secret");
  // Not readable, to show that saving and restoring work without regard to the access flags.
  t_Password.SetAccess(CProperty::kWritable);
  // Its name is not among those saved below, so its change must survive the backup.
  CStringProperty t_Untouched("B", &t_Set, "b");

  CPropertySet t_Names(17);
  // Only the names count here, so null values will do. NotThere has no counterpart in t_Set, which
  // is why seven of the eight names are saved.
  for (const char* t_pName : {"Bool", "Long", "Double", "Ptr", "String", "Parts", "Password", "NotThere"})
    new CStringProperty(t_pName, &t_Names, nullptr);
  {
    CPropertySetBackup t_Backup(&t_Set);
    EXPECT_EQ(t_Backup.GetHashTableSize(), 127u);
    t_Backup.Save(t_Names);
    EXPECT_EQ(t_Backup.GetCount(), 7);
    t_Bool.SetBool(0);
    t_Long.SetLong(-1);
    t_Double.SetDouble(0.0);
    t_Ptr.SetPtr(nullptr);
    t_String.SetString("changed");
    t_Parts.SetString("x");
    t_Password.SetString("other");
    t_Untouched.SetString("changed too");
    // A second save keeps the first value.
    t_Backup.Save(t_Names);
    EXPECT_EQ(t_Backup.GetCount(), 7);
    // The clone carries the access flags along, so a saved password is no more readable than the
    // original.
    EXPECT_EQ(t_Backup.GetProperty("Password")->GetAccess(), CProperty::kWritable);
  }
  // The backup was destroyed at the end of the block, which put back the saved values.
  EXPECT_EQ(t_Bool.GetBool(), 1);
  EXPECT_EQ(t_Long.GetLong(), 10);
  EXPECT_EQ(t_Double.GetDouble(), 2.5);
  EXPECT_EQ(t_Ptr.GetPtr(), &t_Target);
  EXPECT_EQ(Text(t_String.GetValueString()), "text");
  // The parts follow the restored text: "a;b" makes two, where the changed "x" made one.
  EXPECT_EQ(t_Parts.GetPartCount(), 2);
  EXPECT_EQ(Text(t_Password.GetValueString()), "secret");
  EXPECT_EQ(Text(t_Untouched.GetValueString()), "changed too");

  // Deletes the name properties the loop above made.
  CPropertyStore t_Owner(17);
  // t_Names never deletes what it lists, so this store takes the same pointers. It is destroyed
  // before t_Names, whose destructor does not touch the properties.
  t_Owner.AddAll(t_Names);
}

class CPropertySetTraceTest : public TestErrorState {};

TEST_F(CPropertySetTraceTest, TraceListsByNameAndHidesPasswords) {
  CPropertySet t_Set(17);
  CStringProperty t_B("b", &t_Set, "x");
  CLongProperty t_A("a", &t_Set, 7);
  CStringProperty t_Hidden("Secret", &t_Set, "s");
  t_Hidden.SetAccess(CProperty::kWritable);
  // Reads away earlier lines, so that the next call returns only what Trace writes.
  NewLines();
  t_Set.Trace();
  char t_End[64];
  snprintf(t_End, sizeof t_End, "End of propertyset %p", static_cast<void*>(&t_Set));
  // Secret comes first because capitals sort before small letters, and its line shows neither its
  // name nor its value.
  EXPECT_EQ(NewLines(), (std::vector<std::string>{"propertyset hashtablesize 17 hashtableentries 3",
                                                  "Protected Property = Kein Zugriff", "Property a = 7",
                                                  "Property b = x", t_End}));

  CPropertySet t_Defaults(17);
  CStringProperty t_DefaultB("b", &t_Defaults, "x");
  CStringProperty t_Format("Format", &t_Set, "PDF");
  CStringProperty t_Empty("Empty", &t_Set, "");
  CStringProperty t_ReadOnly("Fixed", &t_Set, "v");
  t_ReadOnly.SetAccess(CProperty::kReadable);
  CStringProperty t_Owner("OutputOwnerPassword", &t_Set, "owner-secret");
  CStringProperty t_User("EncryptUserPassword", &t_Set, "user-secret");
  CStringProperty t_Epdf("EncryptEnhancedPdfPassword", &t_Set, "epdf-secret");
  for (CProperty* t_pPassword : std::initializer_list<CProperty*>{&t_Owner, &t_User, &t_Epdf})
    t_pPassword->SetAccess(CProperty::kWritable);
  t_Set.TraceParameters(t_Defaults);
  // Five of the nine properties appear. The property b equals its default, Empty has no value,
  // Fixed is not writable, and Secret is unreadable without a known role.
  EXPECT_EQ(NewLines(), std::vector<std::string>{
                            "ZUBRSH Parameters: EncryptEnhancedPdfPassword=\"epdf\" EncryptUserPassword=\"user\" "
                            "Format=\"PDF\" OutputOwnerPassword=\"owner\" a=\"7\" "});
  // The readable flag lent for the comparison has been taken back.
  EXPECT_EQ(t_Owner.GetAccess(), CProperty::kWritable);
}

TEST_F(CPropertySetTraceTest, CopyingATraceNameSwitchesTheTraceFile) {
  CPropertySet t_Set(17);
  CErrorTraceProperty t_Trace("TraceFilename", &t_Set, "not switched");
  // Constructing the property has only stored the name; the trace still goes to the file of the
  // fixture.
  EXPECT_EQ(CError::Get()->GetTraceFile().GetPath(), m_Trace.string().c_str());
  CPropertySet t_Source(17);
  const std::string t_Other = (m_Dir / "other.trc").string();
  CStringProperty t_Name("TraceFilename", &t_Source, t_Other.c_str());
  CStringProperty t_Unrelated("Unrelated", &t_Source, "x");
  // Assigning the new name is what switches the file. Unrelated has no namesake in t_Set and is
  // passed over.
  t_Set.CopyValues(t_Source);
  EXPECT_EQ(Text(t_Trace.GetValueString()), t_Other);
  CError::Info("in the new file");
  const std::vector<std::string> t_Lines = Lines(t_Other);
  // The new file already holds at least one line before the message.
  ASSERT_GE(t_Lines.size(), 2u);
  EXPECT_EQ(t_Lines.back(), "in the new file");
  // A clone holds the name without switching.
  CPropertyStore t_Store(17);
  CProperty* t_pClone = t_Trace.Clone(&t_Store);
  EXPECT_NE(dynamic_cast<CErrorTraceProperty*>(t_pClone), nullptr);
  // An unchanged number of lines shows that cloning wrote nothing to the file.
  EXPECT_EQ(Lines(t_Other).size(), t_Lines.size());
}

}  // namespace

/*
 * Pins down how a glyph run stores, bounds and copies its glyphs. The tests write through setGlyph
 * and read the raw records, the cluster list and the count of non-empty glyphs back. Several of
 * them also read the record after the last glyph, since a write past the run would damage the end
 * mark there.
 */
#include "renderer/fonts/Glyphs.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

TEST(GlyphsTest, ARunHasZeroedRecordsAnEndMarkAndEmptyClusters) {
  Glyphs t_Run(3);
  ASSERT_TRUE(t_Run.hasRecords());
  EXPECT_EQ(t_Run.count(), 3);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(t_Run.records()[i].index, 0u);
    EXPECT_EQ(t_Run.records()[i].x, 0.0);
    EXPECT_EQ(t_Run.records()[i].y, 0.0);
  }
  EXPECT_EQ(t_Run.records()[3].index, 0xFFFFFFFFu);
  EXPECT_EQ(t_Run.clusterCount(), 4u);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(t_Run.cluster(i), 0);
  }
}

TEST(GlyphsTest, CountsWithoutRecords) {
  // Too large a count keeps its value, so that a glyph-box query with
  // another count is refused, but has no records and no cluster list.
  const int32_t t_Counts[] = {0, -1, -89478484, Glyphs::kMaxCount + 1, INT32_MAX};
  // With kMaxCount + 1 glyphs the records would take (89478485 + 1) * 24 = 2147483664 bytes, just
  // past 2^31 = 2147483648, so it is the smallest count refused for its size.
  for (int32_t t_Count : t_Counts) {
    Glyphs t_Run(t_Count);
    EXPECT_FALSE(t_Run.hasRecords()) << t_Count;
    EXPECT_EQ(t_Run.count(), t_Count < 0 ? 0 : t_Count) << t_Count;
    // On a run with records this call would set the cluster to 32 and the non-empty count to 1, so
    // the zeros below show that it was ignored.
    t_Run.setGlyph(0, 65, 0, 1, 2, true);
    EXPECT_EQ(t_Run.cluster(0), 0) << t_Count;
    EXPECT_EQ(t_Run.nonEmptyCount(), 0u) << t_Count;
  }
  EXPECT_EQ(Glyphs().clusterCount(), 250u);
}

TEST(GlyphsTest, SetGlyphWritesRecordAndCluster) {
  const struct {
    uint16_t code;
    uint16_t index;
    bool wordSpace;
    unsigned long record;
    uint16_t cluster;
    bool spaced;
  } t_Cases[] = {
      {65, 0, false, 65u << 8, 65, false},  // no glyph index: the code stands in
      {65, 36, false, 36, 65, false},
      {32, 3, false, 3, 32, true},   // a space receives word spacing
      {0, 3, true, 3, 32, true},     // so does a glyph marked as word space
      {0, 3, false, 3, 0, false},    // no code, no mark: cluster untouched
      {0, 0, false, 0, 0, false},
      {0xFFFF, 0xFFFF, false, 0xFFFF, 0xFFFF, false},
  };
  for (const auto& t_Case : t_Cases) {
    Glyphs t_Run(2);
    // Glyph 1 is the last of the two, which puts the write right beside the end mark checked
    // below.
    t_Run.setGlyph(1, t_Case.code, t_Case.index, 1.5, -2.5, t_Case.wordSpace);
    EXPECT_EQ(t_Run.records()[1].index, t_Case.record) << t_Case.code << "/" << t_Case.index;
    EXPECT_EQ(t_Run.records()[1].x, 1.5);
    EXPECT_EQ(t_Run.records()[1].y, -2.5);
    EXPECT_EQ(t_Run.cluster(1), t_Case.cluster);
    EXPECT_EQ(t_Run.receivesWordSpacing(1), t_Case.spaced);
    EXPECT_EQ(t_Run.nonEmptyCount(), t_Case.record != 0 && t_Case.record != 0xFFFF ? 1u : 0u);
    EXPECT_EQ(t_Run.records()[2].index, 0xFFFFFFFFu);
  }
}

TEST(GlyphsTest, GlyphNumbersOutsideTheRunAreIgnored) {
  Glyphs t_Run(2);
  for (int32_t t_Glyph : {-1, 2, 3, INT32_MIN, INT32_MAX}) {
    // Number 2 is the nearest miss: that record exists, but it is the end mark.
    t_Run.setGlyph(t_Glyph, 65, 7, 1, 1, true);
  }
  EXPECT_EQ(t_Run.records()[0].index, 0u);
  EXPECT_EQ(t_Run.records()[1].index, 0u);
  EXPECT_EQ(t_Run.records()[2].index, 0xFFFFFFFFu);
  EXPECT_EQ(t_Run.clusterCount(), 3u);
  EXPECT_EQ(t_Run.nonEmptyCount(), 0u);
}

TEST(GlyphsTest, CharacterCodeOfARecord) {
  Glyphs t_Run(3);
  t_Run.setGlyph(0, 65, 0, 0, 0, false);
  // 200 >> 8 is 0, so the 66 expected below can come from the cluster entry alone.
  t_Run.setGlyph(1, 66, 200, 0, 0, false);
  // The record's index is 0 here, so charCode gives 0 although the cluster entry holds the
  // word-space code 32.
  t_Run.setGlyph(2, 0, 0, 0, 0, true);
  EXPECT_EQ(t_Run.charCode(0), 65);
  EXPECT_EQ(t_Run.charCode(1), 66);  // a glyph index below 256: the cluster entry
  EXPECT_EQ(t_Run.charCode(2), 0);
  // Read as a glyph, the end mark would give 0xFFFF.
  EXPECT_EQ(t_Run.charCode(3), 0);
}

TEST(GlyphsTest, ACloneOwnsItsCopy) {
  auto t_pVector = std::make_unique<ZubRendererImplGlyphVector>(2);
  t_pVector->setGlyph(0, 72, 43, 0.5, 0, false);
  t_pVector->setGlyph(1, 0, 9, 0.25, 1, true);
  std::unique_ptr<ZubRendererGlyphVector> t_pClone(t_pVector->clone());
  // Changing the source and then destroying it shows that the clone shares no storage with it.
  t_pVector->setGlyph(0, 73, 44, 9, 9, false);
  const Glyphs& t_Copy = static_cast<ZubRendererImplGlyphVector&>(*t_pClone).glyphs();
  t_pVector.reset();

  ASSERT_TRUE(t_Copy.hasRecords());
  ASSERT_EQ(t_Copy.count(), 2);
  EXPECT_EQ(t_Copy.records()[0].index, 43u);
  EXPECT_EQ(t_Copy.records()[0].x, 0.5);
  EXPECT_EQ(t_Copy.records()[1].index, 9u);
  EXPECT_EQ(t_Copy.records()[1].y, 1.0);
  EXPECT_EQ(t_Copy.records()[2].index, 0xFFFFFFFFu);
  EXPECT_EQ(t_Copy.cluster(0), 72);
  EXPECT_TRUE(t_Copy.receivesWordSpacing(1));
  EXPECT_EQ(t_Copy.nonEmptyCount(), 2u);

  // A clone of a vector without records has none either.
  ZubRendererImplGlyphVector t_Empty(0);
  std::unique_ptr<ZubRendererGlyphVector> t_pEmptyClone(t_Empty.clone());
  EXPECT_FALSE(static_cast<ZubRendererImplGlyphVector&>(*t_pEmptyClone).glyphs().hasRecords());
}

TEST(GlyphsTest, AssignmentReplacesRecordsAndClusters) {
  Glyphs t_Run(5);
  t_Run.setGlyph(4, 80, 0, 0, 0, false);
  Glyphs t_Other(1);
  t_Other.setGlyph(0, 32, 5, 2, 0, false);
  t_Run = t_Other;
  EXPECT_EQ(t_Run.count(), 1);
  EXPECT_EQ(t_Run.records()[0].index, 5u);
  EXPECT_EQ(t_Run.records()[1].index, 0xFFFFFFFFu);
  // One glyph has two entries, so the six of the old run are gone, and cluster(4) below reads
  // beyond the list.
  EXPECT_EQ(t_Run.clusterCount(), 2u);
  EXPECT_TRUE(t_Run.receivesWordSpacing(0));
  EXPECT_EQ(t_Run.cluster(4), 0);
  const Glyphs& t_Same = t_Run;
  // Without the early return for self-assignment the records would be freed before they were
  // copied.
  t_Run = t_Same;
  EXPECT_EQ(t_Run.records()[0].index, 5u);
}

}  // namespace

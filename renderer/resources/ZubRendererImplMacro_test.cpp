/*
 * Checks what a macro keeps of the calls made to it, by replaying it into a CallLog and comparing
 * lines of text. The first test sends one Script both straight into a log and through a macro, so
 * the direct log is the expected result. The others cover calls that leave no command, blend modes
 * in knockout groups, the ownership of an image object, and the panel that hands out a macro as
 * its recorder.
 */
#include "renderer/resources/ZubRendererImplMacro.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "renderer/resources/Resources.h"
#include "renderer/resources/testing/CallLog.h"

namespace {

using testing_calls::CallLog;

using testing_calls::Script;

TEST(ZubRendererImplMacro, EveryRecordedCallReplaysAsTheSameCallWithItsOwnCopies) {
  Script t_Script;
  CallLog t_Direct;
  t_Script.play(t_Direct);

  ZubRendererImplMacro t_Macro;
  t_Script.play(t_Macro);
  // Has to stand between recording and replay: a macro that kept the caller's pointers would now
  // replay 99 as the first dash and 'Xallo' as the text, and the comparison below would fail.
  t_Script.scribble();
  EXPECT_EQ(t_Macro.commandCount(), t_Direct.calls.size());
  CallLog t_Replayed;
  t_Macro.replay(&t_Replayed);
  EXPECT_EQ(t_Replayed.calls, t_Direct.calls);
  // A recording is replayed as often as it is drawn.
  t_Macro.replay(&t_Replayed);
  // ASSERT rather than EXPECT, because std::equal below reads a whole second run from where the
  // first ends and would pass the end of a shorter log.
  ASSERT_EQ(t_Replayed.calls.size(), 2 * t_Direct.calls.size());
  EXPECT_TRUE(std::equal(t_Direct.calls.begin(), t_Direct.calls.end(), t_Replayed.calls.begin() + t_Direct.calls.size()));
  t_Macro.replay(nullptr);
}

TEST(ZubRendererImplMacro, DocumentResourceAndGlyphCallsAreNotRecorded) {
  ZubRendererImplMacro t_Macro;
  ZubRendererImplPanel t_Panel;
  EXPECT_EQ(t_Macro.setProperty("OutputFormat", "PDF"), 0);
  char t_Buffer[8];
  EXPECT_EQ(t_Macro.getProperty("OutputFormat", t_Buffer, sizeof t_Buffer), 0);
  t_Macro.reset();
  EXPECT_EQ(t_Macro.createResource(1), nullptr);
  t_Macro.startResource(&t_Panel);
  t_Macro.endResource(&t_Panel);
  t_Macro.setResourceCallback(nullptr);
  t_Macro.startDoc(100, 100);
  t_Macro.startPage(1, 0, 0, 10, 10, 0, 0);
  t_Macro.endPage();
  t_Macro.setImageWriter(nullptr);
  t_Macro.endDoc();
  t_Macro.discardPath();
  EXPECT_EQ(t_Macro.createGlyphVector(3), nullptr);
  EXPECT_EQ(t_Macro.getGlyphBoxes(nullptr, 0, nullptr), 0);
  t_Macro.doDrawGlyphs(nullptr, 0);
  t_Macro.doDrawGlyphsWithKernings(nullptr, 0);
  uint16_t t_Unicode = 0;
  uint16_t t_Glyph = 0;
  EXPECT_EQ(t_Macro.mapCharacter("A", 65, &t_Unicode, &t_Glyph), 0);
  t_Macro.drawImage(uintptr_t{1}, uintptr_t{2});
  t_Macro.setResources(77);
  EXPECT_EQ(t_Macro.commandCount(), 0u);
  EXPECT_EQ(t_Macro.resources(), 77u);
}

TEST(ZubRendererImplMacro, BlendModesInsideAKnockoutGroupAreNotRecorded) {
  const char* t_Names[1] = {"Multiply"};
  ZubRendererImplMacro t_Macro;
  t_Macro.beginTransparencyGroup(0, 1);
  // Dropped, because the second argument 1 opened a knockout group. The same call after that group
  // ends, and in a group opened with 1 0, is kept, so two of the three appear in the replay.
  t_Macro.setBlendModes(t_Names, 1);
  t_Macro.endTransparencyGroup(0, 1);
  t_Macro.setBlendModes(t_Names, 1);
  t_Macro.beginTransparencyGroup(1, 0);
  t_Macro.setBlendModes(t_Names, 1);
  CallLog t_Replayed;
  t_Macro.replay(&t_Replayed);
  EXPECT_EQ(t_Replayed.calls,
            (std::vector<std::string>{"beginTransparencyGroup 0 1", "endTransparencyGroup 0 1",
                                      "setBlendModes [ 'Multiply' ] 1", "beginTransparencyGroup 1 0",
                                      "setBlendModes [ 'Multiply' ] 1"}));
}

TEST(ZubRendererImplMacro, AnInlineImageBelongsToTheRecording) {
  ZubRendererImplMacro t_Macro;
  auto* t_pImage = new ZubRendererImplImage(true);
  t_Macro.drawImage(t_pImage);
  // Null adds no command: the two replays below give two lines, not four.
  t_Macro.drawImage(static_cast<ZubRendererImageResource*>(nullptr));
  CallLog t_Replayed;
  t_Macro.replay(&t_Replayed);
  t_Macro.replay(&t_Replayed);
  EXPECT_EQ(t_Replayed.calls, (std::vector<std::string>{"drawImage object", "drawImage object"}));
  // The recording deletes it (a leak shows under the sanitizers).
}

TEST(ZubRendererImplPanel, CreatePanelSetsTheBoxAndKeepsTheRecording) {
  ZubRendererImplPanel t_Panel;
  EXPECT_EQ(t_Panel.recorder(), nullptr);
  // The arguments pair up as 10 with 0 and 20 with 5: the smaller values give the origin (0, 5),
  // the differences the size 10 by 15.
  t_Panel.createPanel(10, 20, 0, 5);
  EXPECT_EQ(t_Panel.box().x, 0.0);
  EXPECT_EQ(t_Panel.box().y, 5.0);
  EXPECT_EQ(t_Panel.box().width, 10.0);
  EXPECT_EQ(t_Panel.box().height, 15.0);
  ZubRendererImplMacro* t_pRecorder = t_Panel.recorder();
  ASSERT_NE(t_pRecorder, nullptr);
  t_pRecorder->doLineWidth(1.0);
  t_Panel.createPanel(0, 0, 1, 1);
  EXPECT_EQ(t_Panel.recorder(), t_pRecorder);
  EXPECT_EQ(t_pRecorder->commandCount(), 1u);
  EXPECT_EQ(t_Panel.box().width, 1.0);
}

}  // namespace

// ActivityLogMacTest.cpp - the activity log and the printer text as the
// engine reaches them: the 255-character cut that keeps the line end, the
// oldest 50 lines dropped past 500, the log kept only while its view is
// shown, CR LF line ends with the pending CR, dropped control characters,
// and saving and copying the printer text.
#include "ServerAppFixture.h"

#include "app/ActivityLog.h"

#include "carbon/MacErrors.h"
#include "carbon/Scrap.h"
#include "standin/StandinFiles.h"

#include <fstream>
#include <iterator>

namespace {

void Print(ServerContext *context, std::string_view bytes) {
  for (char c : bytes)
    RecordPrinterChar(&context->engine, int8_t(c));
}

TEST_F(ServerAppTest, LogTextIsCutAt255CharactersKeepingItsLineEnd) {
  ClickTab(kServerViewActivity);
  ASSERT_EQ(context_->view, kServerViewActivity);
  const std::string longText(300, 'x');
  LogOut(&context_->engine, "%s\r", longText.c_str());
  LogOut(&context_->engine, "next\r");
  EXPECT_EQ(ActivityText(), std::string(254, 'x') + "\rnext\r");
  EXPECT_EQ(CountTextLines(window_), 3);
}

TEST_F(ServerAppTest, LogDropsItsOldest50LinesOnceALineCompletesBeyond500) {
  ClickTab(kServerViewActivity);
  for (int i = 0; i < 500; ++i)
    LogOut(&context_->engine, "L%d\r", i);
  ASSERT_EQ(ActivityText().substr(0, 3), "L0\r");
  // A text without a line end drops nothing; the line it starts does.
  LogOut(&context_->engine, "  Prepare Block  ");
  EXPECT_EQ(ActivityText().substr(0, 3), "L0\r");
  LogOut(&context_->engine, "done\r");
  const std::string text = ActivityText();
  EXPECT_EQ(text.substr(0, 4), "L50\r");
  EXPECT_EQ(text.substr(text.size() - 27), "L499\r  Prepare Block  done\r");
  EXPECT_EQ(CountTextLines(window_), 452);
}

TEST_F(ServerAppTest, LogIsKeptOnlyWhileTheActivityViewIsShown) {
  LogOut(&context_->engine, "lost\r"); // the Directories view is shown
  ClickTab(kServerViewActivity);
  EXPECT_EQ(ActivityText(), "");
  LogOut(&context_->engine, "kept\r");
  EXPECT_EQ(ActivityText(), "kept\r");
  ClickTab(kServerViewPrinter);
  EXPECT_EQ(context_->activityText, nullptr);
  ClickTab(kServerViewActivity);
  EXPECT_EQ(ActivityText(), "");
}

TEST_F(ServerAppTest, PrinterTextEndsEveryLineInCRLFAndHoldsTheLastCRBack) {
  struct Case {
    const char *name;
    int16_t view;
  } const kCases[] = {{"printer view shown", kServerViewPrinter},
                      {"directories view shown", kServerViewDirectories}};
  for (const Case &c : kCases) {
    SCOPED_TRACE(c.name);
    ClickTab(c.view);
    MemFree(context_->printerText);
    context_->printerText = AllocHandle(nullptr, 0);
    ClickTab(c.view == kServerViewPrinter ? kServerViewActivity : kServerViewPrinter);
    ClickTab(c.view);
    Print(context_, "A\r\nB\r");
    EXPECT_EQ(PrinterText(), "A\r\nB");
    EXPECT_EQ(context_->pendingCR, 1);
    // CR CR gives two line ends, a lone LF stays, 0-8 and 0x80-0xFF are dropped.
    Print(context_, "\rC\n\x01\x08\x80\xFF" "D");
    EXPECT_EQ(PrinterText(), "A\r\nB\r\n\r\nC\nD");
    EXPECT_EQ(context_->pendingCR, 0);
  }
}

TEST_F(ServerAppTest, PrintedTextAppearsInThePrinterViewAndEnablesSaveAndCopy) {
  Print(context_, "HELLO\r");
  ClickTab(kServerViewPrinter);
  EXPECT_EQ(CountTextLines(window_), 1); // the pending CR is not written yet
  EXPECT_TRUE(StripItemEnabled(kItemSavePrinterText));
  EXPECT_TRUE(StripItemEnabled(kItemCopyPrinterText));
  Print(context_, "X");
  EXPECT_EQ(CountTextLines(window_), 2);
  EXPECT_EQ(context_->revealCountdown, kPrinterRevealTicks);
  Poll(kPrinterRevealTicks);
  EXPECT_EQ(context_->revealCountdown, 0);

  // Clear empties it and turns the buttons off again.
  ASSERT_EQ(StandinChooseMenuCommand(kVXCmdClear), noErr);
  RunEvents();
  EXPECT_EQ(PrinterText(), "");
  EXPECT_FALSE(StripItemEnabled(kItemSavePrinterText));
  EXPECT_FALSE(StripItemEnabled(kItemCopyPrinterText));
  Print(context_, "Y");
  EXPECT_TRUE(StripItemEnabled(kItemSavePrinterText));
}

TEST_F(ServerAppTest, SavePrinterTextWritesItWithThePendingLineEnd) {
  ClickTab(kServerViewPrinter);
  Print(context_, "A\r\nB\r");
  AnswerSaveDialog(temp_.hostPath().string(), "out.txt");
  ClickStripItem(kItemSavePrinterText);
  ASSERT_FALSE(StandinNavDialogsShown().empty());
  EXPECT_EQ(StandinNavDialogsShown().back().windowTitle, "Save Printer Output");
  EXPECT_EQ(StandinNavDialogsShown().back().saveName, "Printer.txt");
  EXPECT_EQ(temp_.readText("out.txt"), "A\r\nB\r\n");
  EXPECT_EQ(context_->engine.printerSaveFlag, 0);
  // The view goes on at the text's end.
  Print(context_, "C");
  EXPECT_EQ(PrinterText(), "A\r\nB\r\nC");
}

TEST_F(ServerAppTest, FailedSaveIsShownOnceAndKeepsTheOldFile) {
  ClickTab(kServerViewPrinter);
  Print(context_, "NEW\r");
  temp_.write("out.txt", "OLD");
  AnswerSaveDialog(temp_.hostPath().string(), "out.txt");
  const size_t alerts = StandinAlertsShown().size();
  StandinFailNextCall("FSWriteFork", dskFulErr);
  ClickStripItem(kItemSavePrinterText);
  StandinFailNextCall("FSWriteFork", noErr);
  ASSERT_EQ(StandinAlertsShown().size(), alerts + 1);
  EXPECT_EQ(StandinAlertsShown().back().error.rfind("Error:  ", 0), 0u);
  EXPECT_EQ(temp_.readText("out.txt"), "OLD");
  EXPECT_EQ(temp_.names(), std::vector<std::string>{"out.txt"});
  EXPECT_EQ(PrinterText(), "NEW\r\n");
  EXPECT_EQ(context_->engine.printerSaveFlag, 0);
}

TEST_F(ServerAppTest, CopyPrinterTextPutsItOnTheClipboard) {
  ClickTab(kServerViewPrinter);
  Print(context_, "LIST\r");
  ClickStripItem(kItemCopyPrinterText);
  std::vector<uint8_t> data;
  ASSERT_TRUE(StandinScrapFlavor(kScrapFlavorTypeText, &data));
  EXPECT_EQ(std::string(data.begin(), data.end()), "LIST\r\n");
}

} // namespace

// ShellMessagesMacTest.cpp - open-document and other shell requests wait while a modal loop runs or a modal window is in front, then arrive in order.
#include "FrameworkFixture.h"

#include "framework/window/ShellMessages.h"

#include "carbon/Files.h"
#include "carbon/MacErrors.h"
#include "../support/StandinVolume.h"

#include <fstream>
#include <string>

namespace {

// One call made to a shell procedure. The index counts from 0 within a batch of count documents; a
// quit carries 0 for both.
struct Delivery {
  std::string what;   // "odoc name", "quit"
  int32_t index;
  int32_t count;
};
std::vector<Delivery> gDelivered;

std::string nameOf(const FileSpec *spec) {
  return std::string(spec->name);
}

void openDocument(const FileSpec *spec, int32_t index, int32_t count) {
  gDelivered.push_back({"odoc " + nameOf(spec), index, count});
}
void printDocument(const FileSpec *spec, int32_t index, int32_t count) {
  gDelivered.push_back({"pdoc " + nameOf(spec), index, count});
}
void quitApplication() { gDelivered.push_back({"quit", 0, 0}); }

// Puts recording procedures in the place of the application's own, so a test can compare what was
// delivered, and in which order, with the Apple events it sent. The files it names live on a
// volume of the test's own.
class ShellMessagesTest : public FrameworkWindowsTest {
protected:
  void SetUp() override {
    FrameworkWindowsTest::SetUp();
    ASSERT_TRUE(volume_.ok());
    gDelivered.clear();
    VXSetShellMessageProcs(nullptr, openDocument, printDocument, quitApplication, nullptr);
  }

  FSRef File(const char *name) {
    // The file has to exist before its path can be turned into an FSRef. The tests look at its
    // name, not at its text.
    std::ofstream(volume_.root() / name) << "10 PRINT\n";
    std::string path = (volume_.root() / name).string();
    FSRef ref;
    EXPECT_EQ(FSPathMakeRef(reinterpret_cast<const UInt8 *>(path.c_str()), &ref, nullptr), noErr);
    return ref;
  }

  FSRef Folder() {
    FSRef ref;
    std::string path = volume_.root().string();
    EXPECT_EQ(FSPathMakeRef(reinterpret_cast<const UInt8 *>(path.c_str()), &ref, nullptr), noErr);
    return ref;
  }

  StandinVolume volume_;
};

// Shared between the test and the timer that runs inside the modal loop. The test is blocked in
// that loop, so the timer takes the count of deliveries for it.
struct ModalScript {
  ShellMessagesTest *test;
  WindowRef dialog;
  std::vector<FSRef> files;
  int idle = 0;
  size_t deliveredInside = 0;
};

// Inside the modal loop: three files dropped on the application, then the
// dialog ends (a timer of the loop).
void dropThenEnd(CXTimer *, void *data) {
  auto *s = static_cast<ModalScript *>(data);
  // The first firing sends the files and returns, which gives the loop a chance to deliver them
  // wrongly. The second firing counts and ends the loop.
  if (++s->idle == 1) {
    EXPECT_EQ(StandinSendAppleEvent(kCoreEventClass, kAEOpenDocuments, s->files.data(), 3), noErr);
    return; // the loop waits again
  }
  // Counted before the loop is told to end, so that deliveries made after it cannot be mixed in.
  s->deliveredInside = gDelivered.size();
  CXKillEventLoop(-1, 0);
}

TEST_F(ShellMessagesTest, DocumentsDroppedDuringAModalLoopArriveAfterItInOrder) {
  VXWindow *doc = OpenDocument();
  VXWindow *dialog = NewWindow(kVXClassDialog, 2, {200, 200, 300, 400});
  ASSERT_TRUE(doc && dialog);
  VXShowWindow(dialog);
  SelectWindow(dialog->cxWindow->window);
  RunEvents();
  ModalScript script{this, dialog->cxWindow->window, {File("A.bas"), File("B.bas"), File("C.bas")}};
  CXTimer *timer = nullptr;
  ASSERT_EQ(CXInstallTimer(100, 0, dropThenEnd, &script, &timer), noErr);
  // Blocks until the timer's second firing ends the loop, so the files are sent while this call is
  // on the stack.
  EXPECT_EQ(CXBeginEventLoop(dialog->cxWindow->window, &dialog->modalLoopId, 1), nullptr);
  // The timer holds a pointer to the local script and would fire again in the RunEvents calls
  // below, so it is removed first.
  CXKillTimer(timer);
  EXPECT_EQ(script.deliveredInside, 0u) << "nothing is delivered inside the modal loop";
  // The alert is still in front: the queue waits for it to go.
  (void)StandinPostKey('x', 7, 0);
  RunEvents();
  EXPECT_TRUE(gDelivered.empty());
  VXDestroyWindow(dialog);
  (void)StandinPostKey('x', 7, 0); // the next dispatch unwinds to the free application loop
  RunEvents();
  ASSERT_EQ(gDelivered.size(), 3u);
  const char *names[] = {"odoc A.bas", "odoc B.bas", "odoc C.bas"};
  // The three files came in one event, so each delivery gives its place, 0 to 2, and the full
  // count of 3.
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(gDelivered[k].what, names[k]);
    EXPECT_EQ(gDelivered[k].index, k);
    EXPECT_EQ(gDelivered[k].count, 3);
  }
  EXPECT_EQ(gShellMsgQueueHead, nullptr);
}

TEST_F(ShellMessagesTest, ABatchOfDocumentsStaysTogetherAroundOtherRequests) {
  // Queued while a dispatch is under way, delivered when it unwinds.
  FSRef a = File("A.bas"), b = File("B.bas"), folder = Folder();
  {
    // Holds the dispatch open to the end of this block. The requests must be sent inside the
    // braces and the deliveries checked after them.
    DispatchDepthGuard dispatching;
    EXPECT_EQ(StandinSendAppleEvent(kCoreEventClass, kAEOpenDocuments, &a, 1), noErr);
    EXPECT_EQ(StandinSendAppleEvent(kCoreEventClass, kAEQuitApplication, nullptr, 0), noErr);
    EXPECT_EQ(StandinSendAppleEvent(kCoreEventClass, kAEOpenDocuments, &b, 1), noErr);
    EXPECT_EQ(StandinSendAppleEvent(kCoreEventClass, kAEPrintDocuments, &folder, 1), noErr);
    // An event with no handler is refused at once and not queued.
    EXPECT_EQ(StandinSendAppleEvent(kCoreEventClass, 0x7A7A7A7A, nullptr, 0), errAEEventNotHandled);
    EXPECT_TRUE(gDelivered.empty());
  }
  ASSERT_EQ(gDelivered.size(), 3u) << "a folder is never printed";
  EXPECT_EQ(gDelivered[0].what, "odoc A.bas");
  EXPECT_EQ(gDelivered[1].what, "odoc B.bas");
  // A.bas and B.bas came in separate events with a quit between them, yet they count as one batch
  // of two: B.bas has index 1, and the quit comes after both.
  EXPECT_EQ(gDelivered[1].index, 1);
  EXPECT_EQ(gDelivered[1].count, 2);
  EXPECT_EQ(gDelivered[2].what, "quit");
}

TEST_F(ShellMessagesTest, AQuitRequestWithoutAQuitProcedureQuits) {
  VXSetShellMessageProcs(nullptr, openDocument, nullptr, nullptr, nullptr);
  // Makes the application's loop count as the main one, so that its end shows as the id going back
  // to 0.
  gMainEventLoopID = app_->id;
  EXPECT_EQ(StandinSendAppleEvent(kCoreEventClass, kAEQuitApplication, nullptr, 0), noErr);
  EXPECT_EQ(gMainEventLoopID, 0) << "VXQuit ended the main loop";
}

} // namespace

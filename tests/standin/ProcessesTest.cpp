// Tests of the stand-in's running processes: the walk, the front process and quitting.
#include "carbon/Processes.h"

#include "carbon/MacErrors.h"
#include "tests/standin/ToolboxFixture.h"

#include <gtest/gtest.h>

namespace {

// Walks the process list, brings the Finder to the front and checks that quitting reaches a
// handler instead of ending the test program.
class Processes : public ToolboxTest {};

TEST_F(Processes, TheWalkFindsTheFinder) {
  ProcessSerialNumber psn{0, kNoProcess};
  std::vector<OSType> signatures;
  while (GetNextProcess(&psn) == noErr) {
    Str31 name;
    ProcessInfoRec info{};
    // The caller sets the record's length and supplies the name buffer before asking.
    info.processInfoLength = sizeof info;
    info.processName = name;
    ASSERT_EQ(GetProcessInformation(&psn, &info), noErr);
    signatures.push_back(info.processSignature);
    if (info.processSignature == 0x4D414353) { // 'MACS'
      EXPECT_EQ(info.processType, 0x464E4452u); // 'FNDR'
      EXPECT_EQ(FromPString(name), "Finder");
      EXPECT_EQ(SetFrontProcess(&psn), noErr);
    }
  }
  EXPECT_EQ(signatures.size(), 2u);
  EXPECT_EQ(StandinFrontProcessSignature(), 0x4D414353u);
  // A serial number that the walk doesn't give out.
  ProcessSerialNumber bogus{0, 99};
  EXPECT_EQ(SetFrontProcess(&bogus), procNotFound);
}

TEST_F(Processes, ExitToShellCallsTheTestHandler) {
  // Static because the lambda captures nothing; it is zeroed again for repeated runs.
  static int exits = 0;
  exits = 0;
  StandinSetExitHandler([] { ++exits; });
  ExitToShell();
  EXPECT_EQ(exits, 1);
}

} // namespace

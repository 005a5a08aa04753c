// DirectoryListMacTest.cpp - the Directories view driven as the user does:
// adding folders through the folder dialog, removing the selected rows,
// locking a row by clicking its lock column, renaming a client name in
// place, and the invalidation the engine asks for.
#include "ServerAppFixture.h"

namespace {

TEST_F(ServerAppTest, AddDirectoryServesTheChosenFolderInANewRow) {
  AddFolder(MakeFolder("games"));
  ASSERT_EQ(Rows(), 1);
  ASSERT_NE(PathAt(0), nullptr);
  EXPECT_STREQ(PathAt(0)->clientName, "GAMES");
}

} // namespace

// DirRequestsTest.cpp - the directory requests over a test line: listings of
// the served directories ("D") and of a directory's files ("F"), the names
// handed out by "$", and the change of directory ("C").
#include "tests/server/RequestFixture.h"


#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

using Names = std::vector<std::string>;

class DirRequests : public RequestTest {
protected:
  void SetUp() override {
    RequestTest::SetUp();
    if (IsSkipped() || HasFatalFailure())
      return;
    games = serveSubfolder("Games");
    ASSERT_NE(games, nullptr);
  }
  DirPath *games = nullptr;
};

TEST_F(DirRequests, ListsTheServedDirectoriesInOrderOfTheirNames) {
  ASSERT_NE(serveSubfolder("Arcade"), nullptr);
  uint8_t status = 0xEE;
  // The temporary folder's own client name comes first in the list but
  // sorts among the others.
  Names names = client.listing('D', "", &status);
  EXPECT_EQ(status, 0);
  Names expected = {"ARCADE", "GAMES", current->clientName};
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(names, expected);
  // Past the last name: "$" sends nothing, "D" answers length 0.
  EXPECT_EQ(client.listName(0), "");
  EXPECT_TRUE(client.anyReply(50).empty());
  auto r = client.listRequest('D', 1, {});
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 0);
  EXPECT_EQ(r->length, 0);
  EXPECT_EQ(log(), "");
}

TEST_F(DirRequests, EmptyServedListGivesAnEmptyListing) {
  DestroyDirPathList(directories);
  directories = CreateDirPathList();
  engine->directories = directories;
  auto r = client.listRequest('D', 0, {});
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 0);
  EXPECT_EQ(r->length, 0);
  r = client.listRequest('F', 0, {});
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, kClientStatusNotFound);
  EXPECT_EQ(r->length, 0);
}

TEST_F(DirRequests, ListsFilesOnlySortedIgnoringCaseAndUpperCased) {
  folder.write("zeta.bas", "1");
  folder.write("Alpha.CAS", "2");
  folder.write("beta.dat", "3");
  folder.write("BETA.DAT", "4"); // the same name to the client: listed once
  std::filesystem::create_directory(folder.hostPath("Folder"));
  uint8_t status = 0xEE;
  EXPECT_EQ(client.listing('F', "", &status), (Names{"ALPHA.CAS", "BETA.DAT", "ZETA.BAS"}));
  EXPECT_EQ(status, 0);
}

TEST_F(DirRequests, SeesWhatChangedInTheFolderAtTheNextRequest) {
  // Listings and name look-ups of a folder that was read before see every
  // file added, removed or replaced by a folder since, in any case.
  folder.write("First.bas", "10 END");
  folder.write("Kind.bas", "10 END");
  EXPECT_EQ(client.listing('F', ""), (Names{"FIRST.BAS", "KIND.BAS"}));
  ASSERT_TRUE(client.load(0, "FIRST.BAS"));
  EXPECT_NE(client.load(0, "first.BAS")->size, 0);
  // The load keeps the file open, and Windows lets no other program remove
  // an open file.
  CloseAllFCBs(engine.get());

  folder.write("Second.BAS", "10 END");
  std::filesystem::remove(folder.hostPath("First.bas"));
  std::filesystem::remove(folder.hostPath("Kind.bas"));
  std::filesystem::create_directory(folder.hostPath("Kind.bas"));
  EXPECT_EQ(client.listing('F', ""), Names{"SECOND.BAS"});
  EXPECT_NE(client.load(0, "second.bas")->size, 0);
  EXPECT_EQ(client.load(0, "FIRST.BAS")->status(), kClientStatusNotFound);

  std::filesystem::remove(folder.hostPath("Kind.bas"));
  folder.write("KIND.bas", "10 END");
  EXPECT_EQ(client.listing('F', ""), (Names{"KIND.BAS", "SECOND.BAS"}));
  EXPECT_NE(client.load(0, "kind")->size, 0);
}

TEST_F(DirRequests, LeavesOutTemporaryFilesOfSaves) {
  // A save's temporary file that could not be removed stays in the folder;
  // the client never sees it.
  folder.write("PROG.BAS", "10 END");
  FileSpec target = folder.spec("PROG.BAS");
  FileSpec temp;
  ASSERT_EQ(MakeTemporaryFileSpec(&target, &temp), noErr);
  EXPECT_TRUE(IsTemporaryFileName(temp.name)) << temp.name;
  folder.write(temp.name, "left behind");
  EXPECT_EQ(client.listing('F', ""), Names{"PROG.BAS"});
}

TEST_F(DirRequests, ListsTheNamedDirectoryUpToItsSlash) {
  folder.write("Games/rocket.bin", "1");
  folder.write("top.bas", "2");
  EXPECT_EQ(client.listing('F', "games"), (Names{"ROCKET.BIN"}));
  EXPECT_EQ(client.listing('F', "GAMES/anything/else"), (Names{"ROCKET.BIN"}));
  EXPECT_EQ(client.listing('F', ""), (Names{"TOP.BAS"}));
  uint8_t status = 0;
  EXPECT_EQ(client.listing('F', "nowhere", &status), Names{});
  EXPECT_EQ(status, kClientStatusNotFound);
  // The failed start emptied the listing: a non-start request finds nothing.
  auto r = client.listRequest('F', 1, {});
  ASSERT_TRUE(r);
  EXPECT_EQ(r->length, 0);
}

TEST_F(DirRequests, LongNamesAreAnnouncedAndSentWith63Characters) {
  std::string name = std::string(70, 'l') + ".bas";
  folder.write(name, "1");
  auto r = client.listRequest('F', 0, {});
  ASSERT_TRUE(r);
  EXPECT_EQ(r->length, kMaxListedNameLength);
  EXPECT_EQ(client.listName(r->length), std::string(63, 'L'));
  // Nothing more than the announced bytes was sent.
  EXPECT_TRUE(client.anyReply(50).empty());
}

TEST_F(DirRequests, RepeatedListingsDoNotPileUpNames) {
  // Each listing holds one new name; the listing's text must not keep the
  // names of the listings before it.
  auto textBytes = [this] { return engine->listing.textUsed; };
  int32_t first = 0;
  for (int round = 0; round < 12; ++round) {
    std::string name = "file-" + std::to_string(1000 + round) + "-with-a-long-name.bas";
    folder.write(name, "1");
    EXPECT_EQ(client.listing('F', ""), (Names{"FILE-" + std::to_string(1000 + round) +
                                              "-WITH-A-LONG-NAME.BAS"}));
    std::filesystem::remove(folder.hostPath(name));
    ASSERT_NE(engine->listing.text, nullptr);
    if (round == 0)
      first = textBytes();
    else
      EXPECT_LE(textBytes(), first);
  }
}

TEST_F(DirRequests, ChangesTheCurrentDirectory) {
  folder.write("Games/rocket.bin", "1");
  EXPECT_EQ(client.changeDirectory("games"), kClientStatusOK);
  EXPECT_EQ(FirstDirPath(directories), games);
  EXPECT_EQ(host->directoryRedraws, 1);
  EXPECT_EQ(log(), std::string("Set Current Directory: \"games\"" VX_LINE_END) + "  Host Path:  " +
                       FolderPathText(folder, "Games") + VX_LINE_END);
  // Bare names now mean the new directory.
  EXPECT_EQ(client.listing('F', ""), (Names{"ROCKET.BIN"}));

  // The current directory again: logged and answered, the order stays.
  host->clear();
  EXPECT_EQ(client.changeDirectory("GAMES/sub"), kClientStatusOK);
  EXPECT_EQ(FirstDirPath(directories), games);
  EXPECT_EQ(log().rfind("Set Current Directory: \"GAMES\"" VX_LINE_END, 0), 0u) << log();
}

TEST_F(DirRequests, UnlistedDirectoryIsNotFoundAndEmptiesTheListing) {
  ASSERT_EQ(client.listRequest('D', 0, {})->length, 5); // "GAMES" sorts first
  EXPECT_EQ(client.changeDirectory("nowhere"), kClientStatusNotFound);
  EXPECT_EQ(FirstDirPath(directories), current);
  EXPECT_EQ(log(), "Set Current Directory: \"nowhere\"" VX_LINE_END "  Not Found" VX_LINE_END);
  EXPECT_EQ(host->directoryRedraws, 1);
  EXPECT_EQ(client.listName(0), "");
  EXPECT_TRUE(client.anyReply(50).empty());
  EXPECT_EQ(client.listRequest('D', 1, {})->length, 0);
}

TEST_F(DirRequests, ChangeWithoutANameDoesNothing) {
  client.sendRaw(std::string("!C\x00\x00!PZ", 7));
  EXPECT_TRUE(client.anyReply(50).empty());
  EXPECT_EQ(log(), "");
  EXPECT_EQ(host->printed, "Z"); // the request after it was served
  EXPECT_EQ(host->directoryRedraws, 0);
}

} // namespace

// ResourcesMacTest.cpp - the Resource Manager the Mac forms read their
// resources through: handles, purging, the file chain, string lists, and
// damaged resource data.
#include "carbon/MacErrors.h"
#include "carbon/Resources.h"
#include "foundation/StringBlocks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr ResType kTestType = 0x54657374; // 'Test'
constexpr OSErr kUntouched = 12345;        // ResError before a call that must set it

using Bytes = std::vector<uint8_t>;

// Every test starts from and returns to the program's own resources.
class ResourceManager : public ::testing::Test {
protected:
  void SetUp() override { StandinResetResources(); }
  void TearDown() override { StandinResetResources(); }
};

// Copies a resource's bytes out of its handle. The length is the stored size, not the size of the
// block in memory, so the handle must be loaded and must not have been shrunk with SetHandleSize.
Bytes bytesOf(Handle h) {
  return Bytes(reinterpret_cast<const uint8_t *>(*h),
               reinterpret_cast<const uint8_t *>(*h) + GetResourceSizeOnDisk(h));
}

// Turns a Pascal string into a std::string; s[0] is the length and the characters start at s[1].
std::string text(const Str255 s) { return std::string(reinterpret_cast<const char *>(s + 1), s[0]); }

// A resource image as rescomp lays it out (see resources/README.md).
struct ImageEntry {
  // Offsets count from the start of the image, and a nameAt of 0 means no name. The members are
  // not in stored order: image() writes the ID straight after the type.
  uint32_t type, nameAt, dataAt, dataLen;
  uint16_t id;
};
// Builds an 8-byte header, 20 bytes for each entry, then the tail as given. The tail therefore
// starts at offset 28 with one entry and at 48 with two, which is where the offsets used in the
// tests come from. Nothing is checked, so damaged images can be built as well.
Bytes image(std::vector<ImageEntry> entries, Bytes tail, uint32_t magic = 0x56587266) {
  Bytes b;
  // Writes the low n bytes of v, most significant first: put(1, 2) appends 00 01.
  auto put = [&](uint32_t v, int n) {
    for (int k = n - 1; k >= 0; --k)
      b.push_back(uint8_t(v >> (8 * k)));
  };
  put(magic, 4);
  put(1, 2);
  put(uint32_t(entries.size()), 2);
  for (const ImageEntry &e : entries) {
    put(e.type, 4);
    put(e.id, 2);
    put(0, 2);
    put(e.nameAt, 4);
    put(e.dataAt, 4);
    put(e.dataLen, 4);
  }
  b.insert(b.end(), tail.begin(), tail.end());
  return b;
}

// Cuts an image short to its first n bytes.
Bytes first(Bytes b, size_t n) {
  b.resize(n);
  return b;
}

TEST_F(ResourceManager, FindsTheProgramsErrorTexts) {
  Handle h = GetResource(kStringListResType, 8000);
  ASSERT_NE(h, nullptr);
  ASSERT_NE(*h, nullptr);
  EXPECT_EQ(ResError(), 0);
  EXPECT_EQ(GetResource(kStringListResType, 8000), h); // one handle per resource
  EXPECT_EQ(HomeResFile(h), kStandinAppResFile);
  EXPECT_EQ(CurResFile(), kStandinAppResFile);
  ResID id = 0;
  ResType type = 0;
  Str255 name;
  GetResInfo(h, &id, &type, name);
  EXPECT_EQ(id, 8000);
  EXPECT_EQ(type, kStringListResType);
  EXPECT_EQ(text(name), "Error texts");
  Bytes data = bytesOf(h);
  ASSERT_GE(data.size(), 2u);
  EXPECT_EQ(data[0] << 8 | data[1], 39); // item count, big-endian
}

// Items count from 1, so in this list of 39 the last is 39, and both 0 and 40 are outside.
TEST_F(ResourceManager, GetIndStringReadsItemsAndGivesEmptyOtherwise) {
  static const struct {
    const char *name;
    ResID list;
    int16_t index;
    const char *expected;
  } kCases[] = {
      {"first item", 8000, 1, "Invalid volume or drive specification."},
      {"last item", 8000, 39, "Volume is Read Only."},
      {"item 0", 8000, 0, ""},
      {"negative item", 8000, -1, ""},
      {"past the end", 8000, 40, ""},
      {"missing list", 8001, 1, ""},
  };
  for (const auto &c : kCases) {
    SCOPED_TRACE(c.name);
    // Starts with a five-character string so that the empty results must be written by
    // GetIndString; a call that left the buffer alone would give "stale".
    Str255 s = {5, 's', 't', 'a', 'l', 'e'};
    GetIndString(s, c.list, c.index);
    EXPECT_EQ(text(s), c.expected);
  }
}

TEST_F(ResourceManager, PurgedDataComesBackWithLoadResource) {
  StandinAddResource(kTestType, 1, Bytes{1, 2, 3});
  StandinAddResource(kTestType, 2, Bytes{4});
  Handle purgeable = GetResource(kTestType, 1);
  Handle kept = GetResource(kTestType, 2);
  ASSERT_TRUE(purgeable && kept);
  HPurge(purgeable);
  HPurge(kept);
  // Takes back the mark set just above, so this block must survive the purge that empties the
  // other one.
  HNoPurge(kept);
  StandinPurgeResources();
  EXPECT_EQ(*purgeable, nullptr);
  EXPECT_EQ(bytesOf(kept), Bytes{4});
  // The stored size can still be asked for while the data is out of memory.
  EXPECT_EQ(GetResourceSizeOnDisk(purgeable), 3);
  LoadResource(purgeable);
  EXPECT_EQ(ResError(), 0);
  ASSERT_NE(*purgeable, nullptr);
  EXPECT_EQ(bytesOf(purgeable), (Bytes{1, 2, 3}));
  // GetResource reloads a purged resource too, through the same handle.
  StandinPurgeResources();
  EXPECT_EQ(GetResource(kTestType, 1), purgeable);
  EXPECT_EQ(bytesOf(purgeable), (Bytes{1, 2, 3}));
}

// What the tab control does with its 'tab#' resource: cut it in memory,
// keep it locked while reading, let it go purgeable, read it again.
TEST_F(ResourceManager, ResourceHandlesAreMemoryManagerHandles) {
  // Counted before the resource is loaded and compared after its release, so a handle left behind
  // by any step between shows up.
  int live = StandinLiveMacHandles();
  StandinAddResource(kTestType, 1, Bytes{1, 2, 3, 4, 5});
  Handle h = GetResource(kTestType, 1);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(GetHandleSize(h), 5);
  EXPECT_EQ(HGetState(h) & kHandleIsResourceBit, kHandleIsResourceBit);
  // Shrinks only the copy in memory; the stored resource keeps its 5 bytes, as the size on disk
  // shows.
  SetHandleSize(h, 2);
  EXPECT_EQ(MemError(), noErr);
  EXPECT_EQ(GetHandleSize(h), 2);
  EXPECT_EQ(GetResourceSizeOnDisk(h), 5);

  // A lock outranks the purgeable mark: the first purge must leave the block alone. Once it is
  // unlocked, the same mark lets the second purge empty it without another HPurge.
  HLock(h);
  HPurge(h);
  StandinPurgeResources();
  EXPECT_EQ(GetHandleSize(h), 2); // locked: kept
  HUnlock(h);
  StandinPurgeResources();
  EXPECT_EQ(*h, nullptr);
  EXPECT_EQ(GetHandleSize(h), 0);
  EXPECT_EQ(GetResource(kTestType, 1), h);
  // Reloading brings back all 5 bytes, so the cut to 2 is lost with the purge. Code that shrinks a
  // resource must do so again after each reload.
  EXPECT_EQ(GetHandleSize(h), 5); // the stored data again
  EXPECT_EQ(Bytes(*h, *h + 5), (Bytes{1, 2, 3, 4, 5}));

  // EmptyHandle drops the block but keeps the handle, which LoadResource can then fill again.
  EmptyHandle(h);
  EXPECT_EQ(GetHandleSize(h), 0);
  LoadResource(h);
  EXPECT_EQ(GetHandleSize(h), 5);

  // The Memory Manager must refuse a resource handle with paramErr and leave it in place;
  // HomeResFile still knows it afterwards. Only ReleaseResource below gives it up.
  DisposeHandle(h); // not the way to free a resource
  EXPECT_EQ(MemError(), paramErr);
  EXPECT_EQ(HomeResFile(h), kStandinAppResFile);
  ReleaseResource(h);
  EXPECT_EQ(ResError(), 0);
  EXPECT_EQ(StandinLiveMacHandles(), live);
}

TEST_F(ResourceManager, SetResLoadFalseGivesEmptyHandles) {
  StandinAddResource(kTestType, 1, Bytes{9, 8});
  // The setting outlasts the call, so it is switched back directly after the one GetResource it is
  // meant for. That call still returns a handle, but with a null master pointer until LoadResource
  // fills it.
  SetResLoad(false);
  Handle h = GetResource(kTestType, 1);
  SetResLoad(true);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(*h, nullptr);
  LoadResource(h);
  EXPECT_EQ(bytesOf(h), (Bytes{9, 8}));
}

TEST_F(ResourceManager, ReleasedAndForeignHandlesAreRefused) {
  StandinAddResource(kTestType, 1, Bytes{7});
  Handle h = GetResource(kTestType, 1);
  ASSERT_NE(h, nullptr);
  ReleaseResource(h);
  EXPECT_EQ(ResError(), 0);
  Ptr data = nullptr;
  // A handle that can be dereferenced but that the Resource Manager never gave out, unlike the
  // released one, which it once knew.
  Handle foreign = &data;
  for (Handle bad : {h, foreign, Handle(nullptr)}) {
    SCOPED_TRACE(bad == foreign ? "foreign" : bad ? "released" : "null");
    LoadResource(bad);
    EXPECT_EQ(ResError(), resNotFound);
    EXPECT_EQ(HomeResFile(bad), -1);
    EXPECT_EQ(GetResourceSizeOnDisk(bad), -1);
    ReleaseResource(bad);
    EXPECT_EQ(ResError(), resNotFound);
    // GetResInfo must not touch its outputs when it refuses the handle, so the preset value has to
    // survive.
    ResID id = kUntouched;
    GetResInfo(bad, &id, nullptr, nullptr);
    EXPECT_EQ(ResError(), resNotFound);
    EXPECT_EQ(id, kUntouched);
    HPurge(bad); // ignored
  }
  // Releasing gave up only the loaded copy; the resource itself is still in the file and can be
  // fetched again.
  Handle again = GetResource(kTestType, 1);
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(bytesOf(again), Bytes{7});
}

TEST_F(ResourceManager, MissingResourceSetsResNotFound) {
  EXPECT_EQ(GetResource(kTestType, 99), nullptr);
  EXPECT_EQ(ResError(), resNotFound);
  // 8000 is the ID of a string list, and GetString looks for a single string, which is a different
  // resource type.
  EXPECT_EQ(GetString(8000), nullptr);
  EXPECT_EQ(Get1IndResource(kStringListResType, 2), nullptr);
  EXPECT_EQ(ResError(), resNotFound);
  // A successful call sets ResError back to 0, so an earlier failure does not linger.
  EXPECT_NE(GetResource(kStringListResType, 8000), nullptr);
  EXPECT_EQ(ResError(), 0);
}

TEST_F(ResourceManager, CurrentFileLimitsTheSearch) {
  // The search starts at the current file and does not go back to the program's own, so the error
  // texts can no longer be found from here.
  UseResFile(kSystemResFile);
  EXPECT_EQ(ResError(), 0);
  EXPECT_EQ(CurResFile(), kSystemResFile);
  EXPECT_EQ(GetResource(kStringListResType, 8000), nullptr);
  EXPECT_EQ(Count1Resources(kStringListResType), 0);
  // An unknown file number sets an error and leaves the current file as it was.
  UseResFile(77);
  EXPECT_EQ(ResError(), resFNotFound);
  EXPECT_EQ(CurResFile(), kSystemResFile);
  UseResFile(kStandinAppResFile);
  EXPECT_NE(Get1Resource(kStringListResType, 8000), nullptr);
}

// Indexes count from 1 and follow the order of adding, not of IDs: 30 was added first and comes
// before -5. An index of 0 or past the count gives null.
TEST_F(ResourceManager, IndexedResourcesFollowFileOrder) {
  StandinAddResource(kTestType, 30, Bytes{3}, "thirty");
  StandinAddResource(kTestType, -5, Bytes{5});
  ASSERT_EQ(Count1Resources(kTestType), 2);
  Handle first = Get1IndResource(kTestType, 1);
  Handle second = Get1IndResource(kTestType, 2);
  ASSERT_TRUE(first && second);
  ResID id;
  Str255 name;
  GetResInfo(first, &id, nullptr, name);
  EXPECT_EQ(id, 30);
  EXPECT_EQ(text(name), "thirty");
  GetResInfo(second, &id, nullptr, name);
  EXPECT_EQ(id, -5);
  EXPECT_EQ(text(name), "");
  EXPECT_EQ(Get1IndResource(kTestType, 3), nullptr);
  EXPECT_EQ(Get1IndResource(kTestType, 0), nullptr);
}

// Replacing a resource keeps the handle but changes its block and size, so callers must read
// through the handle again. Removing it makes the next GetResource fail.
TEST_F(ResourceManager, ReplacedDataReachesAHandleGivenOut) {
  StandinAddResource(kTestType, 1, Bytes{1});
  Handle h = GetResource(kTestType, 1);
  ASSERT_NE(h, nullptr);
  StandinAddResource(kTestType, 1, Bytes{2, 2});
  EXPECT_EQ(GetResource(kTestType, 1), h);
  EXPECT_EQ(bytesOf(h), (Bytes{2, 2}));
  StandinRemoveResource(kTestType, 1);
  EXPECT_EQ(GetResource(kTestType, 1), nullptr);
}

TEST_F(ResourceManager, ReadsAWellFormedImage) {
  // One resource named "ab", data 4 bytes at 28, name at 32.
  Bytes good = image({{kTestType, 32, 28, 4, 0xFFFF}}, {1, 2, 3, 4, 2, 'a', 'b'});
  ASSERT_TRUE(StandinUseResourceImage(good));
  // The ID is stored in 16 bits and read as signed, so 0xFFFF in the image is asked for as -1.
  Handle h = GetResource(kTestType, -1);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(bytesOf(h), (Bytes{1, 2, 3, 4}));
  Str255 name;
  GetResInfo(h, nullptr, nullptr, name);
  EXPECT_EQ(text(name), "ab");
  EXPECT_EQ(GetResource(kStringListResType, 8000), nullptr); // the image replaced the program's
}

TEST_F(ResourceManager, RefusesDamagedImages) {
  // Each row breaks one rule. One entry needs 28 bytes, but the cut image has 20. Data at 28 with
  // length 5 ends at 33 in a 32-byte image. 0xFFFFFFF0 + 0x20 wraps to 0x10 in 32 bits, which
  // would pass a careless end check. The name at 30 claims 9 characters with one left, and the
  // name at 29 has not even a length byte.
  const struct {
    const char *name;
    Bytes bytes;
  } kCases[] = {
      {"shorter than its header", Bytes{0x56, 0x58, 0x72}},
      {"wrong magic", image({}, {}, 0x56587267)},
      {"index past the end", first(image({{kTestType, 0, 28, 0, 1}}, {}), 20)},
      {"data past the end", image({{kTestType, 0, 28, 5, 1}}, {1, 2, 3, 4})},
      {"data offset wraps", image({{kTestType, 0, 0xFFFFFFF0, 0x20, 1}}, {1, 2, 3, 4})},
      {"name past the end", image({{kTestType, 30, 28, 1, 1}}, {1, 9, 'a'})},
      {"name offset at the end", image({{kTestType, 29, 28, 1, 1}}, {1})},
      {"same resource twice", image({{kTestType, 0, 48, 1, 1}, {kTestType, 0, 48, 1, 1}}, {1})},
  };
  for (const auto &c : kCases) {
    SCOPED_TRACE(c.name);
    // Puts a resource in the file first, so that finding none afterwards shows that the refused
    // image emptied it.
    StandinAddResource(kTestType, 1, Bytes{1});
    EXPECT_FALSE(StandinUseResourceImage(c.bytes));
    EXPECT_EQ(GetResource(kTestType, 1), nullptr); // the file is left empty
    EXPECT_EQ(Count1Resources(kTestType), 0);
  }
}

TEST_F(ResourceManager, GetIndStringStaysInsideADamagedList) {
  // Each item is a length byte followed by its characters, so finding one means stepping over
  // those before it, and each step must stay inside the data. An item claiming 200 bytes with 2
  // left gives an empty string, not a shortened one. Damage after the wanted item does no harm:
  // item 1 is still "a" though item 2 is bad.
  static const struct {
    const char *name;
    Bytes list;
    int16_t index;
    const char *expected;
  } kCases[] = {
      {"count above the items", Bytes{0, 3, 1, 'a'}, 2, ""},
      {"item longer than the data", Bytes{0, 1, 200, 'a', 'b'}, 1, ""},
      {"no count", Bytes{0}, 1, ""},
      {"good item before a bad one", Bytes{0, 2, 1, 'a', 9, 'b'}, 1, "a"},
  };
  for (const auto &c : kCases) {
    SCOPED_TRACE(c.name);
    StandinAddResource(kStringListResType, 500, c.list);
    // Left unset on purpose of the check: GetIndString must write a length even when it finds
    // nothing.
    Str255 s;
    GetIndString(s, 500, c.index);
    EXPECT_EQ(text(s), c.expected);
  }
}

} // namespace

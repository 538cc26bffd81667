/*
 * Tests the device registry kept in wxlist<account>.dat, a UTF-16LE XML file declared GBK whose
 * row elements each hold a device's ids, name and daily dish counters. Load reads the rows, resets
 * counters dated before today and skips bad names. AddMobile and PostValid change rows and write
 * the file, and lookups by UID, name or id select a device for the getters that take no argument.
 * An unreadable file is kept aside rather than overwritten.
 */
#include "waiterhub/registry/mobile_mgr.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/files.h"
#include "registry_test_support.h"
#include "support/gbk.h"
#include "support/temp_folder.h"

namespace orvanta::waiterhub::registry {
namespace {

using testing::G;
using testing::RegistryXml;
using testing::Utf16;

class MobileMgrTest : public ::testing::Test {
 protected:
  // The fixed clock makes 20240315 today for the counter reset.
  platform::LocalTime today_{2024, 3, 15};
  testing::TempFolder dir_;

  TMobileMgr Make(std::int64_t account = 0) {
    // The account number goes into the file name, so account 0 uses wxlist0.dat.
    return TMobileMgr(dir_.Path(), account, platform::FixedClock(today_));
  }
  void WriteRows(std::string_view rowsUtf8) {
    dir_.Write("wxlist0.dat", Utf16(RegistryXml(rowsUtf8)));
  }
  std::string FileBytes() { return platform::ReadFile(dir_ / "wxlist0.dat").value_or(""); }
};

TEST_F(MobileMgrTest, LoadResetsOldCountersAndSkipsEmptyAndDuplicateNames) {
  // Row 3 is dropped for repeating the name 0001 and row 4 for its empty name, and the non-row
  // element is ignored, which leaves two devices.
  WriteRows(R"(<row id="1" uid="A" prouid="" name="0001" DishCount="6" Date="20240315">3,4,</row>)"
            R"(<row id="2" uid="B" prouid="" name="0002" DishCount="9" Date="20240314">7,</row>)"
            R"(<row id="3" uid="C" prouid="" name="0001" DishCount="2" Date="20240315"/>)"
            R"(<row id="4" uid="D" prouid="" name="" DishCount="2" Date="20240315"/>)"
            R"(<other id="5" uid="E" name="0005"/>)");
  TMobileMgr mgr = Make();
  ASSERT_TRUE(mgr.Load());
  ASSERT_EQ(mgr.Count(), 2);
  EXPECT_EQ(mgr.At(0).DishCount, 6);
  EXPECT_EQ(mgr.At(0).LostDishID, "3,4,");
  EXPECT_EQ(mgr.At(1).UID, "B");
  // Row 2 is dated 20240314, a day before today, so its DishCount of 9 goes back to 1, its lost
  // list is cleared and its date becomes today.
  EXPECT_EQ(mgr.At(1).DishCount, 1);  // yesterday's counters start again
  EXPECT_EQ(mgr.At(1).LostDishID, "");
  EXPECT_EQ(mgr.At(1).DishDate, "20240315");
  EXPECT_EQ(mgr.Selected(), -1);
}

TEST_F(MobileMgrTest, SaveAndLoadRoundTripGbkNamesThroughUtf16File) {
  TMobileMgr mgr = Make();
  ASSERT_TRUE(mgr.Load());
  // The id becomes a four-digit name, so id 1 gives 0001.
  ASSERT_EQ(mgr.AddMobile("UID-1", "ALT-1", 1), 0);
  ASSERT_EQ(mgr.AddMobile("UID-2", "", 2), 1);
  mgr.SetUidAndName(1, "UID-2", G("吧台,12,08,密,码"));
  mgr.Save();

  const std::string bytes = FileBytes();
  // The file starts with '<' followed by a zero byte, which is little-endian UTF-16 with no
  // byte-order mark.
  EXPECT_EQ(bytes.substr(0, 2), std::string("<\0", 2));  // UTF-16LE, no byte-order mark
  EXPECT_NE(text::Utf16LeToUtf8(bytes).find("encoding=\"GBK\""), std::string::npos);

  TMobileMgr again = Make();
  ASSERT_TRUE(again.Load());
  ASSERT_EQ(again.Count(), 2);
  EXPECT_EQ(again.At(0).Name, "0001");
  EXPECT_EQ(again.At(0).ProUID, "ALT-1");
  EXPECT_EQ(again.At(1).Name, G("吧台,12,08,密,码"));
  EXPECT_EQ(again.GetName("UID-2"), G("吧台"));
  // GetName("UID-2") selected that device, so GetPasswd with no argument reads its name, and the
  // password part keeps its comma.
  EXPECT_EQ(again.GetPasswd(), G("密,码"));
}

TEST_F(MobileMgrTest, PostValidStoresTheSelectedDevicesCounters) {
  TMobileMgr mgr = Make();
  mgr.Load();
  mgr.AddMobile("A", "", 1);
  mgr.AddMobile("B", "", 2);
  ASSERT_EQ(mgr.SetIndexOfID("B"), 1);
  // Numbers 1, 2 and 5 are accepted, and 2 again is refused. The counter ends at 6, one past 5,
  // and the skipped 3 and 4 are kept as lost.
  for (int n : {1, 2, 5}) EXPECT_TRUE(mgr.bIfValid(std::to_string(n)));
  EXPECT_FALSE(mgr.bIfValid("2"));
  EXPECT_EQ(mgr.GetFDishCount(), 6);
  // PostValid writes the selected device's counters to the file, while device A keeps its counter
  // of 1.
  mgr.PostValid();

  TMobileMgr again = Make();
  again.Load();
  EXPECT_EQ(again.At(again.IndexOfUID("B")).DishCount, 6);
  EXPECT_EQ(again.At(again.IndexOfUID("B")).LostDishID, "3,4,");
  EXPECT_EQ(again.At(again.IndexOfUID("A")).DishCount, 1);
}

TEST_F(MobileMgrTest, NameParts) {
  struct Case {
    std::string name;
    std::string device, desk, user, password;
  };
  // The name splits at commas into device, desk and user parts. The password is everything after
  // the third comma, commas included, and empty parts stay empty.
  const Case cases[] = {
      {"0001", "0001", "", "", ""},           {"0001,12", "0001", "12", "", ""},
      {"0001,12,u1", "0001", "12", "u1", ""}, {"0001,12,u1,pa,ss", "0001", "12", "u1", "pa,ss"},
      {",12,,x", "", "12", "", "x"},
  };
  TMobileMgr mgr = Make();
  mgr.Load();
  mgr.AddMobile("U", "", 1);
  for (const Case& c : cases) {
    mgr.SetUidAndName(0, "U", c.name);
    EXPECT_EQ(mgr.GetName("U"), c.device) << c.name;
    EXPECT_EQ(mgr.GetDeskID("U"), c.desk) << c.name;
    EXPECT_EQ(mgr.GetUserID("U"), c.user) << c.name;
    EXPECT_EQ(mgr.GetPasswd("U"), c.password) << c.name;
  }
}

TEST_F(MobileMgrTest, LookupsAndSelection) {
  WriteRows(R"(<row id="1" uid="T1" prouid="" name="#12,x" DishCount="1" Date="20240315"/>)"
            R"(<row id="2" uid="T2" prouid="ALT" name="#12" DishCount="1" Date="20240315"/>)"
            R"(<row id="3" uid="T3" prouid="" name="#123" DishCount="1" Date="20240315"/>)");
  TMobileMgr mgr = Make();
  ASSERT_TRUE(mgr.Load());
  // Only T2, whose whole name is #12, matches desk 12; neither #12,x nor #123 does, and desk 1
  // matches no name.
  EXPECT_EQ(mgr.FindSrcidByDesk("12"), "T2");
  EXPECT_EQ(mgr.FindSrcidByDesk("1"), "");
  // IndexOfUID also matches the second UID, so ALT finds T2.
  EXPECT_EQ(mgr.IndexOfUID("ALT"), 1);
  EXPECT_EQ(mgr.IndexOfUID(""), -1);  // an empty UID never matches an empty second UID
  EXPECT_EQ(mgr.IndexOfID(3), 2);
  EXPECT_EQ(mgr.IndexOfName("#12"), 1);

  // A lookup by UID also selects the device, and a failed lookup clears the selection.
  EXPECT_EQ(mgr.GetName("T3"), "#123");
  EXPECT_EQ(mgr.Selected(), 2);
  EXPECT_EQ(mgr.GetName(), "#123");  // empty argument: the selected device
  EXPECT_EQ(mgr.GetName("nobody"), "");
  EXPECT_EQ(mgr.Selected(), -1);
  EXPECT_EQ(mgr.GetName(), "");
  // With no device selected, every number is accepted.
  EXPECT_TRUE(mgr.bIfValid("1"));  // no selection: nothing to book
}

TEST_F(MobileMgrTest, OpenUuidAndSendXmlLiveInMemory) {
  TMobileMgr mgr = Make();
  mgr.Load();
  mgr.AddMobile("A", "", 1);
  mgr.SetIndexOfID("A");
  mgr.SetOpenUUID("session-1");
  mgr.SetSendXML("A", "<answer/>");
  // Setting the send text for an unknown UID is dropped.
  mgr.SetSendXML("unknown", "<lost/>");
  EXPECT_EQ(mgr.GetOpenUUID(), "session-1");
  EXPECT_EQ(mgr.GetSendXML("A"), "<answer/>");
  EXPECT_EQ(mgr.GetSendXML("unknown"), "");

  // The session id and send text are kept in memory only, so a second registry loading the same
  // file sees neither.
  TMobileMgr again = Make();
  again.Load();
  again.SetIndexOfID("A");
  EXPECT_EQ(again.GetOpenUUID(), "");
  EXPECT_EQ(again.GetSendXML("A"), "");
}

TEST_F(MobileMgrTest, AddMobileUpdatesAKnownDeviceAndRefusesANameClash) {
  TMobileMgr mgr = Make();
  mgr.Load();
  EXPECT_EQ(mgr.AddMobile("A", "", 7), 0);
  mgr.SetIndexOfID("A");
  mgr.bIfValid("4");
  // Adding a known UID again updates its name from the new id and its second UID. It also puts its
  // counter back to 1, although 4 was booked above.
  EXPECT_EQ(mgr.AddMobile("A", "A2", 8), 0);
  EXPECT_EQ(mgr.Count(), 1);
  EXPECT_EQ(mgr.At(0).Name, "0008");
  EXPECT_EQ(mgr.At(0).ProUID, "A2");
  EXPECT_EQ(mgr.At(0).DishCount, 1);
  // B would take the name 0008 that A already holds, so it is refused; an empty UID is refused
  // too.
  EXPECT_EQ(mgr.AddMobile("B", "", 8), -1);
  EXPECT_EQ(mgr.AddMobile("", "", 9), -1);
  EXPECT_EQ(mgr.Count(), 1);
}

TEST_F(MobileMgrTest, FileNameFollowsTheAccountAndMatchesWithoutCase) {
  EXPECT_EQ(Make(0).GetdatFileName(), dir_ / "wxlist0.dat");
  EXPECT_EQ(Make(4711).GetdatFileName(), dir_ / "wxlist4711.dat");
  // The file is found even though its name is spelled in another case, and that spelling is then
  // used.
  dir_.Write("WXLIST5.DAT", Utf16(RegistryXml(R"(<row id="1" uid="A" name="x"/>)")));
  TMobileMgr mgr = Make(5);
  EXPECT_EQ(mgr.GetdatFileName(), dir_ / "WXLIST5.DAT");
  EXPECT_TRUE(mgr.Load());
  EXPECT_EQ(mgr.Count(), 1);
}

TEST_F(MobileMgrTest, CorruptFileIsNotOverwrittenByLoadAndIsKeptBeforeTheNextWrite) {
  const std::string garbage = Utf16("<orvanta><data><row id=");
  dir_.Write("wxlist0.dat", garbage);
  TMobileMgr mgr = Make();
  // Load fails on a truncated document and leaves the file untouched.
  const platform::Loaded<> loaded = mgr.Load();
  EXPECT_FALSE(loaded);
  EXPECT_NE(loaded.Reason(), "");
  EXPECT_EQ(mgr.Count(), 0);
  EXPECT_EQ(FileBytes(), garbage);

  mgr.AddMobile("A", "", 1);
  // AddMobile writes the file itself. After a failed load, it first keeps the unreadable bytes in
  // wxlist0.dat.bad and then writes a registry that loads again.
  EXPECT_EQ(platform::ReadFile(dir_ / "wxlist0.dat.bad").value_or(""), garbage);
  TMobileMgr again = Make();
  EXPECT_TRUE(again.Load());
  EXPECT_EQ(again.Count(), 1);
}

TEST_F(MobileMgrTest, ForeignRootAndOversizedFileAreCorrupt) {
  dir_.Write("wxlist0.dat", Utf16("<?xml version=\"1.0\"?><other/>"));
  // A document whose root is not the registry's also counts as a failed load.
  EXPECT_FALSE(Make().Load());
  const auto path = dir_.Write("wxlist0.dat", Utf16(RegistryXml("")));
  // Just over 16 MiB: the size alone makes Load fail, with a reason that mentions the size.
  std::filesystem::resize_file(path, (16u << 20) + 2);
  TMobileMgr mgr = Make();
  const platform::Loaded<> loaded = mgr.Load();
  EXPECT_FALSE(loaded);
  EXPECT_NE(loaded.Reason().find("larger"), std::string::npos);
}

TEST_F(MobileMgrTest, LeftoverTemporaryFileDoesNotDisturbLoadOrSave) {
  WriteRows(R"(<row id="1" uid="A" prouid="" name="0001" DishCount="3" Date="20240315">1,</row>)");
  // A leftover temporary file beside the registry is neither read nor in the way of the next save.
  dir_.Write("wxlist0.dat.tmp99999", "half a file");
  TMobileMgr mgr = Make();
  ASSERT_TRUE(mgr.Load());
  EXPECT_EQ(mgr.At(0).DishCount, 3);
  mgr.Save();
  TMobileMgr again = Make();
  ASSERT_TRUE(again.Load());
  EXPECT_EQ(again.At(0).LostDishID, "1,");
}

TEST_F(MobileMgrTest, SaveKeepsOtherElementsOfTheDocument) {
  WriteRows(R"(<note text="kept"/><row id="1" uid="A" prouid="" name="0001"/>)");
  TMobileMgr mgr = Make();
  ASSERT_TRUE(mgr.Load());
  // Save rewrites the rows but keeps the other elements of the loaded document.
  mgr.Save();
  const std::string text = text::Utf16LeToUtf8(FileBytes());
  EXPECT_NE(text.find("<note text=\"kept\""), std::string::npos);
  EXPECT_NE(text.find("uid=\"A\""), std::string::npos);
}

}  // namespace
}  // namespace orvanta::waiterhub::registry

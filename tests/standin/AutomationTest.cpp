// Tests of driving the stand-in from outside: a client on the automation
// socket lists what the program shows and acts as its user, while a small
// event loop runs the program.
#include "standin/StandinTest.h"

#include "carbon/CarbonEvents.h"
#include "carbon/Controls.h"
#include "carbon/Events.h"
#include "carbon/MacWindows.h"
#include "carbon/Menus.h"
#include "tests/standin/ToolboxFixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

// What the program heard: keys as character, code and modifiers, commands,
// mouse presses at their global point.
std::vector<std::string> gHeard;

OSStatus hear(EventHandlerCallRef, EventRef event, void *) {
  if (GetEventClass(event) == kEventClassKeyboard) {
    char ch = 0;
    UInt32 code = 0, modifiers = 0;
    GetEventParameter(event, kEventParamKeyMacCharCodes, typeChar, nullptr, 1, nullptr, &ch);
    GetEventParameter(event, kEventParamKeyCode, typeUInt32, nullptr, sizeof code, nullptr, &code);
    GetEventParameter(event, kEventParamKeyModifiers, typeUInt32, nullptr, sizeof modifiers, nullptr,
                      &modifiers);
    gHeard.push_back("key " + std::to_string(int(ch)) + " " + std::to_string(code) + " " +
                     std::to_string(modifiers));
  } else if (GetEventClass(event) == kEventClassMouse) {
    Point where{};
    GetEventParameter(event, kEventParamMouseLocation, typeQDPoint, nullptr, sizeof where, nullptr,
                      &where);
    gHeard.push_back("press " + std::to_string(where.h) + "," + std::to_string(where.v));
  } else {
    HICommand command{};
    GetEventParameter(event, kEventParamDirectObject, typeHICommand, nullptr, sizeof command, nullptr,
                      &command);
    gHeard.push_back("command " + std::to_string(command.commandID));
  }
  return eventNotHandledErr;
}

bool viewText(WindowRef, const char *view, std::string *text) {
  if (std::string(view) != "activity")
    return false;
  *text = "Load \"GAME\"\r\xA5 done";
  return true;
}

class Automation : public ToolboxTest {
protected:
  void SetUp() override {
    ToolboxTest::SetUp();
    gHeard.clear();
    char pattern[] = "/tmp/automation-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    folder = pattern;
    socketPath = (folder / "socket").string();
    setenv("STANDIN_AUTOMATION", socketPath.c_str(), 1);
    pump(); // the wait starts listening
  }
  void TearDown() override {
    if (client >= 0)
      close(client);
    unsetenv("STANDIN_AUTOMATION");
    pump(); // the wait stops listening
    StandinSetViewTextHook(nullptr);
    if (handler)
      RemoveEventHandler(handler);
    fs::remove_all(folder);
    ToolboxTest::TearDown();
  }

  // One pass of an event loop: waits up to 10 ms, dispatches what came.
  static void pump() {
    EventRef event = nullptr;
    if (ReceiveNextEvent(0, nullptr, 0.01, true, &event) == noErr) {
      SendEventToEventTarget(event, GetEventDispatcherTarget());
      ReleaseEvent(event);
    }
  }

  bool connectClient() {
    client = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strcpy(address.sun_path, socketPath.c_str());
    return connect(client, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0;
  }

  // Sends command lines and runs the loop until each has its answer: a
  // last line "ok" or "error ...".
  std::string ask(const std::string &lines, int answers = 1) {
    std::string command = lines + "\n";
    EXPECT_EQ(send(client, command.data(), command.size(), 0), ssize_t(command.size()));
    std::string got;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < deadline) {
      int complete = 0;
      for (size_t start = 0, end; (end = got.find('\n', start)) != std::string::npos; start = end + 1) {
        std::string line = got.substr(start, end - start);
        complete += line == "ok" || line.rfind("error", 0) == 0;
      }
      if (complete >= answers)
        return got;
      pump();
      pollfd p{client, POLLIN, 0};
      if (poll(&p, 1, 0) > 0) {
        char buffer[4096];
        ssize_t n = recv(client, buffer, sizeof buffer, 0);
        if (n <= 0)
          break;
        got.append(buffer, size_t(n));
      }
    }
    ADD_FAILURE() << "no complete answer to " << lines << ": " << got;
    return got;
  }

  WindowRef makeWindow() {
    Rect content{100, 50, 300, 450};
    WindowRef window = nullptr;
    EXPECT_EQ(CreateNewWindow(kDocumentWindowClass, kWindowStandardHandlerAttribute, &content, &window), 0);
    SetWTitle(window, PString("Automation"));
    ShowWindow(window);
    return window;
  }

  // Menu 200 in the menu bar, with "Save Printer Text" carrying command 205.
  static MenuRef makeFileMenu() {
    MenuRef file = NewMenu(200, PString("File"));
    AppendMenu(file, PString("Save Printer Text"));
    SetMenuItemCommandID(file, 1, 205);
    InsertMenu(file, 0);
    return file;
  }

  fs::path folder;
  std::string socketPath;
  int client = -1;
  EventHandlerRef handler = nullptr;
};

TEST_F(Automation, ListsWindowsControlsAndMenus) {
  WindowRef window = makeWindow();
  Rect button{10, 20, 30, 100};
  NewControl(window, &button, PString("Go"), true, 0, 0, 1, kControlPushButtonProc, nullptr);
  MenuRef file = makeFileMenu();
  AppendMenu(file, PString("Quit"));
  DisableMenuItem(file, 2);
  ASSERT_TRUE(connectClient());

  EXPECT_EQ(ask("windows"), "window 0 title=\"Automation\" class=" + std::to_string(kDocumentWindowClass) +
                                " visible=1 active=1 modal=0 content=50,100,450,300\nok\n");
  std::string controls = ask("controls \"Automation\"");
  EXPECT_NE(controls.find("control 0 kind=button proc=368 title=\"Go\" value=0 min=0 max=1 enabled=1 "
                          "visible=1 bounds=20,10,100,30\n"),
            std::string::npos)
      << controls;
  EXPECT_EQ(ask("menus"), "menu 200 title=\"File\" enabled=1\n"
                          "item 200 1 text=\"Save Printer Text\" command=205 enabled=1 marked=0\n"
                          "item 200 2 text=\"Quit\" command=0 enabled=0 marked=0\nok\n");
  EXPECT_EQ(ask("controls 3"), "error no window \"3\"\n");
  EXPECT_EQ(ask("controls 0 \"Stop\""), "error usage\n");
  EXPECT_EQ(ask("fly away"), "error unknown command \"fly\"\n");
  EXPECT_EQ(ask("windows \"unclosed"), "error bad quoting\n");
}

TEST_F(Automation, ActsAsTheUserThroughTheEventLoop) {
  WindowRef window = makeWindow();
  MenuRef ports = NewMenu(130, PString("Ports"));
  AppendMenu(ports, PString("No Connection;/dev/pts/7;/dev/ttyUSB0"));
  InsertMenu(ports, kHierarchicalMenu);
  Rect popupBounds{40, 20, 60, 220};
  ControlRef popup = NewControl(window, &popupBounds, PString(""), true, 1, 130, 0,
                                kControlPopupButtonProc, nullptr);
  Rect buttonBounds{70, 20, 90, 100};
  NewControl(window, &buttonBounds, PString("Add"), true, 0, 0, 1, kControlPushButtonProc, nullptr);
  makeFileMenu();
  const EventTypeSpec heard[] = {{kEventClassKeyboard, kEventRawKeyDown},
                                 {kEventClassCommand, kEventCommandProcess}};
  ASSERT_EQ(InstallEventHandler(GetApplicationEventTarget(), hear, 2, heard, nullptr, &handler), noErr);
  ASSERT_TRUE(connectClient());

  // The popup entry is chosen by a click on the popup, which the standard
  // window handler tracks; "sync" answers once the loop has handled it.
  EXPECT_EQ(ask("choose-popup 0 0 2"), "ok\n");
  EXPECT_EQ(ask("sync"), "ok\n");
  EXPECT_EQ(GetControl32BitValue(popup), 2);
  // Lines sent at once are answered in order, each after what came before
  // it was handled.
  EXPECT_EQ(ask("sync\nchoose-popup 0 0 3\nsync\ncontrols 0", 4),
            "ok\nok\nok\ncontrol 0 kind=popup proc=400 title=\"\" value=3 min=1 max=3 enabled=1 visible=1 "
            "bounds=20,40,220,60\ncontrol 1 kind=button proc=368 title=\"Add\" value=0 min=0 max=1 "
            "enabled=1 visible=1 bounds=20,70,100,90\nok\n");
  EXPECT_EQ(ask("choose-popup 0 0 9"), "error no entry 9\n");
  EXPECT_EQ(ask("choose-popup 0 \"Add\" 1"), "error not a popup\n");

  EXPECT_EQ(ask("type \"Hi\""), "ok\n");
  EXPECT_EQ(ask("key return cmd"), "ok\n");
  EXPECT_EQ(ask("menu-command 205"), "ok\n");
  EXPECT_EQ(ask("sync"), "ok\n");
  EXPECT_EQ(gHeard, (std::vector<std::string>{"key 72 4 " + std::to_string(shiftKey), "key 105 34 0",
                                              "key 13 36 " + std::to_string(cmdKey), "command 205"}));
  EXPECT_EQ(ask("key nowhere"), "error no key \"nowhere\"\n");

  // Answers for the next alert and file dialog, as the user will give them.
  EXPECT_EQ(ask("alert 2"), "ok\n");
  AlertStdAlertParamRec params{};
  SInt16 item = 0;
  StandardAlert(kAlertStopAlert, PString("Unable to open the selected port."), nullptr, &params, &item);
  EXPECT_EQ(item, 2);
  EXPECT_EQ(ask("nav-save \"" + folder.string() + "\" \"Printer.txt\""), "ok\n");
  EXPECT_EQ(ask("nav-open /no/such/file"), "error no such item \"/no/such/file\"\n");

  // Texts: a view's through the program's hook, a control's own.
  EXPECT_EQ(ask("text 0 activity"), "error no view \"activity\"\n");
  StandinSetViewTextHook(viewText);
  EXPECT_EQ(ask("text 0 activity"), "text \"Load \\\"GAME\\\"\\r\\xA5 done\"\nok\n");
  EXPECT_EQ(ask("text 0 printer"), "error no view \"printer\"\n");

  std::string picture = (folder / "window.png").string();
  EXPECT_EQ(ask("png \"Automation\" " + picture), "ok\n");
  EXPECT_TRUE(fs::exists(picture));
}

// A point local to the window is the window's own, at the port's standard
// origin: a program that left its port moved to a scrolled pane's origin
// (as lazy drawing does between events) gets the click where the user
// would have made it.
TEST_F(Automation, ClicksAtWindowPointsWhateverTheCurrentPortOrigin) {
  WindowRef window = makeWindow(); // content 50,100 to 450,300
  const EventTypeSpec presses[] = {{kEventClassMouse, kEventMouseDown}};
  ASSERT_EQ(InstallEventHandler(GetEventDispatcherTarget(), hear, 1, presses, nullptr, &handler), noErr);
  ASSERT_TRUE(connectClient());
  SetPortWindowPort(window);
  for (Point origin : {Point{0, 0}, Point{-103, -7}, Point{40, 12}}) {
    SetOrigin(origin.h, origin.v);
    gHeard.clear();
    EXPECT_EQ(ask("click-window 0 30 27\nsync", 2), "ok\nok\n");
    EXPECT_EQ(gHeard, std::vector<std::string>{"press 80,127"}) << origin.h << "," << origin.v;
  }
  SetOrigin(0, 0);
}

// The socket exists only while the variable names it, and only its user
// may use it.
TEST_F(Automation, ListensOnlyWhileTheVariableIsSet) {
  struct stat info {};
  ASSERT_EQ(stat(socketPath.c_str(), &info), 0);
  EXPECT_TRUE(S_ISSOCK(info.st_mode));
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  ASSERT_TRUE(connectClient());
  EXPECT_EQ(ask("ping"), "ok\n");

  unsetenv("STANDIN_AUTOMATION");
  pump();
  EXPECT_FALSE(fs::exists(socketPath));
  char byte;
  pollfd p{client, POLLIN, 0};
  ASSERT_EQ(poll(&p, 1, 5000), 1);
  EXPECT_EQ(recv(client, &byte, 1, 0), 0); // the client was closed

  // A file that is not a socket is left alone.
  { std::ofstream(socketPath) << "mine"; }
  setenv("STANDIN_AUTOMATION", socketPath.c_str(), 1);
  pump();
  EXPECT_TRUE(fs::is_regular_file(socketPath));
}

} // namespace
